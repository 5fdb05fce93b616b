#pragma once
// Vehicle catalogue files for the tests: a valid catalogue record to start
// from, the two stored forms of a catalogue file and of a user vehicle file,
// and the small catalogue every installed test game gets.
#include "TestSupport.h"

#include "platform/os/ByteIO.h"
#include "transport/VehicleCatalogFiles.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvtest {

template<std::size_t N>
void SetAscii(std::array<char16_t, N>& field, std::string_view text) {
    field.fill(0);
    for (std::size_t i = 0; i < text.size() && i + 1 < N; ++i) field[i] = char16_t(text[i]);
}

// A record that enters the catalogue: kind 0, formations 1 to 3 (2 first),
// one part without models, folder "Veh".
inline CatalogueRecord TestCatalogueRecord() {
    CatalogueRecord r;
    r.availability = 1;
    r.minFormation = 1;
    r.defaultFormation = 2;
    r.maxFormation = 3;
    r.topSpeed = 120;
    r.baseFare = 150;
    for (int c = 0; c < kMaxFormationCars; ++c) {
        r.capacity[std::size_t(c)] = 100 + c;
        r.runningCost[std::size_t(c)] = 200 + 2 * c;
        r.value[std::size_t(c)] = 1'000 * (c + 1);
    }
    SetAscii(r.name, "Test");
    SetAscii(r.folder, "Veh");
    r.partCount = 1;
    return r;
}

// A user vehicle record that is taken from a folder of that name.
inline VehicleRecord TestUserRecord(int32_t id, std::string_view folder) {
    VehicleRecord r;
    r.Availability = 1;
    r.VehicleId = id;
    r.MinFormation = 1;
    r.DefaultFormation = 1;
    r.MaxFormation = 2;
    r.PartCount = 1;
    SetAscii(r.Folder, folder);
    return r;
}

inline void WriteCatalogueFile(const std::string& path, std::span<const CatalogueRecord> records) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(WriteFile(path, EncodeCatalogueFile(records)));
}

inline void WriteUserVehicle(const std::string& root, const std::string& folder, const VehicleRecord& record) {
    const std::string dir = root + "/Train/User/" + folder;
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(WriteFile(dir + "/TrainForm.dat", EncodeUserVehicleFile(record)));
}

// The catalogue of an installed test game: a few vehicles, one of each of
// three kinds.
inline void InstallSmallCatalogue(const std::string& root) {
    std::vector<CatalogueRecord> records(3, TestCatalogueRecord());
    records[1].kind = 6;
    records[2].kind = 8;
    WriteCatalogueFile(root + "/Train/TrainData.dat", records);
}

} // namespace kvtest
