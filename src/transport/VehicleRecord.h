#pragma once
// One vehicle type of the catalogue, as the catalogue keeps it and as a user
// vehicle file stores it byte for byte (16,252 bytes, little-endian).
//
// The record is held decoded; EncodeVehicleRecord and DecodeVehicleRecord
// give and take its stored bytes, padding included, so that the checksum the
// train fleet keeps with each train is the sum of exactly those bytes.
#include "platform/os/ByteIO.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

// Cars of the longest train; also the number of formation blocks and of
// car types of a catalogue record.
inline constexpr int kMaxFormationCars = 7;
// Car-part entries a record has room for.
inline constexpr int kVehiclePartSlots = 96;
// Vehicle kinds 0 to 9.
inline constexpr int kVehicleKindCount = 10;
// The special (material) vehicle kinds.
inline constexpr int kMaterialKindA = 6;
inline constexpr int kMaterialKindB = 7;
// Vehicle ids in use lie in 0 to 9,999.
inline constexpr int32_t kFirstVehicleId = 0;
inline constexpr int32_t kLastVehicleId = 9'999;

// Lengths of the record's texts in UTF-16 units.
inline constexpr std::size_t kVehicleNameUnits = 32;
inline constexpr std::size_t kVehicleDescriptionUnits = 416;
inline constexpr std::size_t kModelNameUnits = 24;
inline constexpr std::size_t kThirdModelNameUnits = 26;

inline constexpr std::size_t kVehicleRecordBytes = 16'252;
// The checksum covers everything but the texts at the end.
inline constexpr std::size_t kVehicleChecksumBytes = 15'164;
inline constexpr std::size_t kFormationBlockBytes = 100;
inline constexpr std::size_t kCarPartEntryBytes = 150;

using VehicleName = std::array<char16_t, kVehicleNameUnits>;

// Formation block n − 1 describes a train of n cars, car positions 0 to n − 1.
struct FormationBlock {
    std::array<uint8_t, kMaxFormationCars> CarPart{};   // index into Parts
    std::array<uint8_t, kMaxFormationCars> CarTurned{}; // 1: the car is turned round
    std::array<uint8_t, 2> padding{};
    std::array<int32_t, kMaxFormationCars> CarValue{};
    std::array<int32_t, kMaxFormationCars> CarCapacity{};
    std::array<int32_t, kMaxFormationCars> CarRunningCost{};
};

// One car part: the entry that stands in for it when the car is turned
// round, and its three model names (empty: no model).
struct CarPartEntry {
    uint8_t TurnedPart = 0;
    uint8_t padding = 0;
    std::array<char16_t, kModelNameUnits> ModelA{};
    std::array<char16_t, kModelNameUnits> ModelB{};
    std::array<char16_t, kThirdModelNameUnits> ModelC{};
};

struct VehicleRecord {
    int32_t Availability = 0; // 1: offered for sale
    int32_t VehicleId = 0;
    int32_t Kind = 0;         // 0 to 9; 6 and 7 are the material vehicles
    int32_t CompanyIndex = 0; // 1,000 and above: user companies
    int32_t ListOrder = 0;    // order within its company in the vehicle list
    int32_t TopSpeed = 0;
    int32_t SpeedClass = 0; // one of the values of SpeedClassTable
    int32_t BaseFare = 0;
    int32_t MinFormation = 0;
    int32_t MaxFormation = 0;
    int32_t DefaultFormation = 0;
    std::array<int32_t, 4> ExtraValues{};
    int32_t PartCount = 0;
    std::array<FormationBlock, kMaxFormationCars> Formations{};
    std::array<CarPartEntry, kVehiclePartSlots> Parts{};
    VehicleName Name{};
    VehicleName Name2{};
    VehicleName CompanyName{};
    VehicleName Folder{};
    std::array<char16_t, kVehicleDescriptionUnits> Description{};
};

// The stored bytes of a record.
using VehicleRecordBytes = std::array<uint8_t, kVehicleRecordBytes>;
void EncodeVehicleRecord(const VehicleRecord& record, VehicleRecordBytes& out);
// Reads kVehicleRecordBytes from the reader; false (and the record left as
// it was) when they are not all there.
[[nodiscard]] bool DecodeVehicleRecord(os::ByteReader& in, VehicleRecord& record);

// The sum of the first 15,164 stored bytes as unsigned bytes; 0 for no record.
uint32_t VehicleRecordChecksum(const VehicleRecord* record);

// Reading and writing the parts of a stored record that the other stored
// forms share.
void ReadFormationBlock(os::ByteReader& in, FormationBlock& block);
void WriteFormationBlock(os::ByteWriter& out, const FormationBlock& block);
void ReadCarPartEntry(os::ByteReader& in, CarPartEntry& entry);
void WriteCarPartEntry(os::ByteWriter& out, const CarPartEntry& entry);
// A fixed field of little-endian UTF-16 units, read or written in one piece.
template<std::size_t N>
void ReadUnits(os::ByteReader& in, std::array<char16_t, N>& text) {
    const std::span<const uint8_t> bytes = in.view(2 * N);
    if (bytes.empty()) {
        text.fill(0);
        return;
    }
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(text.data(), bytes.data(), 2 * N);
    } else {
        for (std::size_t i = 0; i < N; ++i) text[i] = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
}
template<std::size_t N>
void WriteUnits(os::ByteWriter& out, const std::array<char16_t, N>& text) {
    std::array<uint8_t, 2 * N> bytes;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(bytes.data(), text.data(), 2 * N);
    } else {
        for (std::size_t i = 0; i < N; ++i) {
            bytes[2 * i] = uint8_t(text[i]);
            bytes[2 * i + 1] = uint8_t(text[i] >> 8);
        }
    }
    out.bytes(bytes.data(), bytes.size());
}

// The text of a fixed field: up to its first NUL or its end.
template<std::size_t N>
std::u16string_view FieldText(const std::array<char16_t, N>& field) {
    std::size_t n = 0;
    while (n < N && field[n] != 0) ++n;
    return std::u16string_view(field.data(), n);
}
// Puts a text into a fixed field: at most N − 1 units, the rest NUL, so the
// field always ends in NUL.
template<std::size_t N>
void SetFieldText(std::array<char16_t, N>& field, std::u16string_view text) {
    field.fill(0);
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    for (std::size_t i = 0; i < n; ++i) field[i] = text[i];
}
// Cuts a field's text at its last unit, so that it ends in NUL.
template<std::size_t N>
void TerminateField(std::array<char16_t, N>& field) {
    field[N - 1] = 0;
}
