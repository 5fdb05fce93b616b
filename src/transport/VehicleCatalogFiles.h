#pragma once
// The vehicle catalogue's files: the catalogue files ("TRDT": the main
// catalogue and the two kits' catalogues) and the user vehicle files
// ("TUDT", one "TrainForm.dat" per user vehicle folder).
//
// Both are outside input. The parsers here take a whole file's bytes, check
// every count against what is there before anything is reserved, and fill
// their output only when the whole file was good. The checks that decide
// whether a record may enter the catalogue (CheckVehicleRecord) keep every
// index a record holds inside its arrays and every name it gives a plain
// file name, so that nothing built from a record reaches outside the
// vehicle's folder.
#include "transport/VehicleRecord.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

inline constexpr std::array<uint8_t, 4> kCatalogueMagic = {'T', 'R', 'D', 'T'};
inline constexpr std::array<uint8_t, 4> kUserVehicleMagic = {'T', 'U', 'D', 'T'};
inline constexpr std::size_t kCatalogueHeaderBytes = 12;
inline constexpr std::size_t kUserVehicleHeaderBytes = 12;
// Format 0 of both files holds one-byte ANSI texts; every other format
// UTF-16 texts.
inline constexpr uint32_t kAnsiFormat = 0;
inline constexpr uint32_t kWideFormat = 1;
inline constexpr std::size_t kCatalogueRecordBytes = 7'012;
inline constexpr std::size_t kAnsiCatalogueRecordBytes = 3'660;
inline constexpr std::size_t kAnsiUserRecordBytes = 8'604;
// Car-part entries of a catalogue record.
inline constexpr int kCataloguePartSlots = 32;
// Lengths of the catalogue record's own texts in UTF-16 units.
inline constexpr std::size_t kCatalogueFolderUnits = 24;
// The largest catalogue file read: one record per vehicle id.
inline constexpr uint64_t kMaxCatalogueFileBytes =
    kCatalogueHeaderBytes + uint64_t(kLastVehicleId + 1) * kCatalogueRecordBytes;
// The largest user vehicle file read (its record and some room).
inline constexpr uint64_t kMaxUserVehicleFileBytes = 1 << 20;

// A catalogue record in its 7,012-byte form.
struct CatalogueRecord {
    int32_t availability = 0;
    int32_t unusedId = 0; // the id is assigned on loading
    int32_t kind = 0;
    int32_t companyIndex = 0;
    int32_t listOrder = 0;
    std::array<int32_t, 4> extraValues{};
    int32_t minFormation = 0;
    int32_t maxFormation = 0;
    int32_t defaultFormation = 0;
    int32_t topSpeed = 0;
    int32_t baseFare = 0;
    // Per car type 0 to 6.
    std::array<int32_t, kMaxFormationCars> capacity{};
    std::array<int32_t, kMaxFormationCars> runningCost{};
    std::array<int32_t, kMaxFormationCars> value{};
    VehicleName name{};
    VehicleName name2{};
    VehicleName unusedName3{};
    VehicleName unusedName4{};
    std::array<char16_t, kVehicleDescriptionUnits> description{};
    std::array<char16_t, kVehicleDescriptionUnits> description2{};
    std::array<char16_t, kCatalogueFolderUnits> folder{};
    int32_t partCount = 0;
    // For a train of n cars: carPart[n − 1] and carTurned[n − 1] per position.
    std::array<std::array<uint8_t, kMaxFormationCars>, kMaxFormationCars> carPart{};
    std::array<std::array<uint8_t, kMaxFormationCars>, kMaxFormationCars> carTurned{};
    std::array<CarPartEntry, kCataloguePartSlots> parts{};
    uint16_t unusedTail = 0;
};

enum class CatalogueFileStatus {
    Ok = 0,
    ShortHeader,  // fewer than 12 bytes
    BadMagic,     // not "TRDT"
    ShortRecords, // the file ends before its count of records
};
const char* DescribeCatalogueFile(CatalogueFileStatus status);

// Parses a catalogue file. count is the header's record count whenever the
// header was good (also when the records then fail), else 0. The records
// (format 0 converted to the 7,012-byte form) are set only on Ok.
[[nodiscard]] CatalogueFileStatus ParseCatalogueFile(
    std::span<const uint8_t> bytes, std::vector<CatalogueRecord>& records, uint32_t& count);

enum class UserVehicleFileStatus {
    Ok = 0,
    Short,    // the file ends before its header or its record
    BadMagic, // not "TUDT"
};
// Parses a user vehicle file (format 0 converted); the record is set only on Ok.
[[nodiscard]] UserVehicleFileStatus ParseUserVehicleFile(std::span<const uint8_t> bytes, VehicleRecord& record);

// Why a record may not enter the catalogue.
enum class RecordRefusal {
    None = 0,
    Formation,  // not 1 <= MinFormation <= DefaultFormation <= MaxFormation <= 7
    PartCount,  // PartCount outside 0 to the form's part slots
    CarPart,    // a car of a formation of 1 to MaxFormation cars names no part slot
    TurnedPart, // a used part's stand-in names no part slot
    Folder,     // Folder is not one plain file name
    ModelName,  // a used part's model name is not empty nor one plain file name
};
const char* DescribeRecordRefusal(RecordRefusal refusal);
// maxParts: 32 for a catalogue record, 96 for a user vehicle.
[[nodiscard]] RecordRefusal CheckVehicleRecord(const VehicleRecord& record, int maxParts);
// True for one plain file name: not empty, not "." or "..", and without a
// separator or a drive colon.
[[nodiscard]] bool IsPlainFileName(std::u16string_view name);

// The car type whose values the car at position i of a train of n cars takes.
int CarTypeOfPosition(int32_t vehicleId, int n, int i, int32_t maxFormation);

// Writing the files (the install-data builder, tests, benchmarks).
std::vector<uint8_t> EncodeCatalogueFile(std::span<const CatalogueRecord> records);
void WriteCatalogueRecord(os::ByteWriter& out, const CatalogueRecord& record);
std::vector<uint8_t> EncodeUserVehicleFile(const VehicleRecord& record);
