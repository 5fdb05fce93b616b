// The section table: one row per entry in entry order with the sizes and
// size rules the file format has, placeholder rows whose written form their
// own checks take, the size rule and required flag applied in front of every
// check, and checks that see the other staged sections.
#include "SaveLoadTestSupport.h"

#include "save/SaveSectionTable.h"

#include <algorithm>
#include <span>
#include <vector>

namespace kvtest {
namespace {

constexpr std::uint64_t kAnySize = ~std::uint64_t{0}; // section 0: measured by its owner
constexpr std::uint64_t k64MiB = std::uint64_t{64} << 20;

struct RowCase {
    std::uint64_t size;    // what the row's size function reports in a running world
    std::uint64_t maxSize; // the largest size a file may hold
    SectionSizeRule rule;
    bool required;
};

// Entry i at position i.
constexpr RowCase kRows[kSaveSectionCount] = {
    {kAnySize, 65'536, SectionSizeRule::Variable, false},
    {1'800, 1'800, SectionSizeRule::Fixed, true},
    {1'432, 1'432, SectionSizeRule::Fixed, true},
    {20'952, 20'952, SectionSizeRule::Fixed, true},
    {21'880, 21'880, SectionSizeRule::Fixed, true},
    {34'808, 34'808, SectionSizeRule::Fixed, true},
    {2'528, 2'528, SectionSizeRule::Fixed, true},
    {1'836'712, 1'836'712, SectionSizeRule::Fixed, true},
    {9'832, 9'832, SectionSizeRule::Fixed, true},
    {852'481, 852'481, SectionSizeRule::Fixed, true},
    {8'388'608, 8'388'608, SectionSizeRule::Fixed, true},
    {65'536, 65'536, SectionSizeRule::Fixed, true},
    {51'720, 51'720, SectionSizeRule::Fixed, true},
    {69'376, 69'376, SectionSizeRule::Fixed, true},
    {5'408'000, 5'408'000, SectionSizeRule::Fixed, true},
    {54'000, 54'000, SectionSizeRule::Fixed, true},
    {5'790'000, 5'790'000, SectionSizeRule::Fixed, true},
    {65'548, 65'548 + 40 * 65'536, SectionSizeRule::Counted, false},
    {16, k64MiB, SectionSizeRule::Variable, false},
    {52, k64MiB, SectionSizeRule::Variable, false},
    {56, k64MiB, SectionSizeRule::Variable, false},
    {4, k64MiB, SectionSizeRule::Variable, false},
    {131'080, 131'080, SectionSizeRule::Fixed, false},
    {20, k64MiB, SectionSizeRule::Variable, false},
    {4, 4, SectionSizeRule::Fixed, false},
};

using SaveSectionTableTest = SaveWorld;

TEST_F(SaveSectionTableTest, CoversEveryEntryInOrderWithItsSizes) {
    const auto& rows = SaveSectionRows();
    for (int i = 0; i < kSaveSectionCount; ++i) {
        SCOPED_TRACE(::testing::Message() << "row " << i);
        const SaveSectionRow& row = rows[std::size_t(i)];
        const RowCase& c = kRows[i];
        EXPECT_EQ(row.index, i);
        EXPECT_NE(std::string(row.name), "");
        EXPECT_EQ(row.maxSize, c.maxSize);
        EXPECT_EQ(row.sizeRule, c.rule);
        EXPECT_EQ(row.required, c.required);
        std::uint64_t size = 0;
        ASSERT_EQ(row.size(row, size), 1);
        if (c.size != kAnySize) {
            EXPECT_EQ(size, c.size);
        }
        EXPECT_LE(size, row.maxSize);
        EXPECT_EQ(FindSaveSectionRow(i), &row);
        EXPECT_EQ(GetSectionMaxSize(i), c.maxSize);
    }
    // Entries past the table have no row and the general limit.
    for (std::int64_t index : {std::int64_t{-1}, std::int64_t{kSaveSectionCount}, std::int64_t{1'000}}) {
        EXPECT_EQ(FindSaveSectionRow(index), nullptr) << index;
        EXPECT_EQ(GetSectionMaxSize(index), k64MiB) << index;
    }
}

TEST_F(SaveSectionTableTest, RowsOfTheMapNeedTheirOwners) {
    SingletonTable.land = nullptr;
    SingletonTable.worldGrid = nullptr;
    SingletonTable.pointsSchedule = nullptr;
    SingletonTable.stationList = nullptr;
    SingletonTable.stationTimetable = nullptr;
    for (int i : {9, 10, 11, 14, 15, 16}) {
        const SaveSectionRow& row = SaveSectionRows()[std::size_t(i)];
        std::uint64_t size = 0;
        EXPECT_EQ(row.size(row, size), 0) << i;
        Bytes out(row.maxSize, 0);
        EXPECT_EQ(row.write(row, out), 0) << i;
        if (row.view) {
            EXPECT_TRUE(row.view(row).empty()) << i;
        }
    }
}

// A row that lets a save read its owner's memory offers exactly the bytes it
// writes, at the size it reports; the others are written into staging.
TEST_F(SaveSectionTableTest, RowsOfferingTheirOwnersMemoryOfferWhatTheyWrite) {
    std::vector<int> offering;
    for (const SaveSectionRow& row : SaveSectionRows()) {
        if (!row.view) continue;
        offering.push_back(row.index);
        SCOPED_TRACE(::testing::Message() << "row " << row.index);
        std::uint64_t size = 0;
        ASSERT_EQ(row.size(row, size), 1);
        Bytes written(std::size_t(size), 0);
        ASSERT_EQ(row.write(row, written), 1);
        const std::span<const std::uint8_t> offered = row.view(row);
        ASSERT_EQ(offered.size(), size);
        EXPECT_TRUE(std::equal(offered.begin(), offered.end(), written.begin()));
    }
    EXPECT_EQ(offering, (std::vector<int>{10, 14, 16})); // the grid, the points schedule, the timetables
}

// What every placeholder row writes, its own check takes; a file without the
// section is taken too, and a size past the row's maximum is not.
TEST_F(SaveSectionTableTest, PlaceholderRowsTakeTheFormTheyWrite) {
    for (int i = 12; i < kSaveSectionCount; ++i) {
        if (i >= 12 && i <= 16)
            continue; // the trains, the points schedule, the stations and the timetables have owners
        SCOPED_TRACE(::testing::Message() << "row " << i);
        const SaveSectionRow& row = SaveSectionRows()[std::size_t(i)];
        std::uint64_t size = 0;
        ASSERT_EQ(row.size(row, size), 1);
        Bytes written(size, 0);
        ASSERT_EQ(row.write(row, written), 1);
        if (row.listVersion != 0) {
            EXPECT_EQ(U32(written, 0), row.listVersion);
            EXPECT_EQ(U32(written, 4), size);
        }
        Bytes wrongSize(size + 1, 0);
        EXPECT_EQ(row.write(row, wrongSize), 0);

        StagedSections staged(1);
        staged.At(i).bytes = written;
        EXPECT_EQ(CheckStagedSection(row, staged), 1);
        staged.At(i).bytes = {};
        EXPECT_EQ(CheckStagedSection(row, staged), 1);
    }
}

// The owners' rows take what they write, and the station records' row takes
// the size of the file's format only.
TEST_F(SaveSectionTableTest, StationRowsTakeTheirOwnFormsAndTheFilesFormatSize) {
    ShapeGame(21);
    for (int i : {14, 15, 16}) {
        SCOPED_TRACE(::testing::Message() << "row " << i);
        const SaveSectionRow& row = SaveSectionRows()[std::size_t(i)];
        std::uint64_t size = 0;
        ASSERT_EQ(row.size(row, size), 1);
        Bytes written(size, 0);
        ASSERT_EQ(row.write(row, written), 1);
        StagedSections staged(1);
        staged.At(i).bytes = written;
        EXPECT_EQ(CheckStagedSection(row, staged), 1);
        staged.At(i).bytes = {};
        EXPECT_EQ(CheckStagedSection(row, staged), 0) << "a file without the section";
    }
    const SaveSectionRow& stations = SaveSectionRows()[15];
    struct Case {
        std::size_t size;
        int wide, taken;
    };
    for (const Case& c : {Case{54'000, 1, 1}, Case{41'200, 0, 1}, Case{41'200, 1, 0}, Case{54'000, 0, 0}, Case{0, 0, 0},
             Case{54'001, 1, 0}}) {
        const Bytes bytes(c.size, 0);
        StagedSections staged(c.wide);
        staged.At(15).bytes = bytes;
        EXPECT_EQ(CheckStagedSection(stations, staged), c.taken) << c.size << " wide " << c.wide;
    }
}

// --- checks over the staged sections ---

// Two rows of a made-up format: a vehicle list (a count, then 8 bytes a
// vehicle) and a train list whose 4-byte records name vehicles by number.
std::uint32_t CountAt(std::span<const std::uint8_t> bytes) {
    return bytes.size() < 4 ? 0 : std::uint32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24);
}

int CheckVehicles(const SaveSectionRow& row, const StagedSections& staged) {
    const auto bytes = staged.Bytes(row.index);
    return bytes.size() == 4 + 8 * std::uint64_t{CountAt(bytes)} ? 1 : 0;
}

int CheckTrains(const SaveSectionRow& row, const StagedSections& staged) {
    const auto bytes = staged.Bytes(row.index);
    const std::uint32_t vehicles = CountAt(staged.Bytes(0));
    if (bytes.size() % 4 != 0) return 0;
    for (std::size_t at = 0; at < bytes.size(); at += 4)
        if (CountAt(bytes.subspan(at, 4)) >= vehicles) return 0;
    return 1;
}

Bytes Words(std::initializer_list<std::uint32_t> words) {
    Bytes out;
    for (std::uint32_t w : words)
        for (int b = 0; b < 4; ++b) out.push_back(std::uint8_t(w >> (8 * b)));
    return out;
}

TEST(SaveSectionChecks, ARowsCheckSeesTheOtherStagedSections) {
    SaveSectionRow rows[2];
    rows[0] = {.index = 0, .name = "vehicles", .sizeRule = SectionSizeRule::Variable, .maxSize = 1'000};
    rows[0].check = CheckVehicles;
    rows[1] = {.index = 1, .name = "trains", .sizeRule = SectionSizeRule::Variable, .maxSize = 16};
    rows[1].check = CheckTrains;

    const Bytes twoVehicles = Words({2, 0, 0, 0, 0});
    struct Case {
        const char* name;
        Bytes vehicles, trains;
        int taken;
    } cases[] = {
        {"TrainsNameStagedVehicles", twoVehicles, Words({0, 1}), 1},
        {"ATrainNamesAVehiclePastTheList", twoVehicles, Words({0, 2}), 0},
        {"TrainsWithoutVehicles", {}, Words({0}), 0},
        {"NoTrains", twoVehicles, {}, 1},
        {"TrainsPastTheirRowsMaximum", twoVehicles, Words({0, 0, 0, 0, 0}), 0},
        {"BrokenVehicleList", Words({3}), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StagedSections staged(1);
        staged.At(0).bytes = c.vehicles;
        staged.At(1).bytes = c.trains;
        EXPECT_EQ(CheckStagedSections(rows, staged), c.taken);
    }
}

TEST(SaveSectionChecks, RequiredRowsRefuseAMissingSectionBeforeTheirCheck) {
    SaveSectionRow row = {.index = 5, .name = "always taken", .maxSize = 8, .required = true};
    row.check = [](const SaveSectionRow&, const StagedSections&) { return 1; };
    const Bytes some(8, 1);
    StagedSections staged(1);
    EXPECT_EQ(CheckStagedSection(row, staged), 0);
    staged.At(5).bytes = some;
    EXPECT_EQ(CheckStagedSection(row, staged), 1);
    row.required = false;
    staged.At(5).bytes = {};
    EXPECT_EQ(CheckStagedSection(row, staged), 1);
}

} // namespace
} // namespace kvtest
