// The saved-game file: its layout, the files it refuses, compression, safe
// replacement and round trips.
#include "SaveLoadTestSupport.h"

#include "save/SaveInfo.h"
#include "save/SectionDeflate.h"
#include "save/SaveSections.h"
#include "sim/AmbientObjectManagerTestSupport.h"
#include "support/CoastlineFile.h"
#include "text/StringResources.h"
#include "transport/TrainFleetSave.h"
#include "sim/StationDevelopment.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "support/ThreadedSuites.h"

KV_THREADED_SUITE(KeptStagingDamageTest);
KV_THREADED_SUITE(SafeReplaceTest);
KV_THREADED_SUITE(SaveLayoutTest);
KV_THREADED_SUITE(SaveRefusalTest);
KV_THREADED_SUITE(SaveWorld);

namespace kvtest {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::uint64_t, kSaveSectionCount> kSectionSizes = {
    0 /* section 0: the identification text, measured by its owner */, 1'800, 1'432, 20'952, 21'880, 34'808, 2'528,
    1'836'712, 9'832, 852'481, 8'388'608, 65'536, 51'720, 69'376, 5'408'000, 54'000, 5'790'000, 65'548, 16, 52, 56, 4,
    131'080, 20, 4};

std::size_t FilesIn(const std::string& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
}

// --- layout ---

struct LayoutCase {
    const char* name;
    const char* gameName;
    std::uint32_t userHeaderSize;
    std::array<std::uint32_t, 4> positions;
};

class SaveLayoutTest : public SaveWorld, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(SaveLayoutTest, MatchesTheContainerAndInfoTables) {
    const LayoutCase& c = GetParam();
    GameInfo.gameName = c.gameName;
    GameInfo.scenarioNumber = 7;
    const Bytes file = ReadFileBytes(Save("layout.kvd"));
    ASSERT_GT(file.size(), 100'000u);

    // Container header.
    const std::uint32_t u = c.userHeaderSize;
    const std::uint64_t directoryOffset = BlockFileAlign8(32 + u);
    const std::uint64_t dataOffset = directoryOffset + BlockFileAlign8(24 + 32 * 25);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "TKBD");
    EXPECT_EQ(U32(file, 4), 32 + u);
    EXPECT_EQ(U32(file, 8) | std::uint64_t(U32(file, 12)) << 32, file.size());
    EXPECT_EQ(U32(file, 16), directoryOffset);
    EXPECT_EQ(U32(file, 20), dataOffset);
    EXPECT_EQ(U32(file, 28), u);

    // Directory: 25 entries, sums and compression flags, sections in order,
    // each at an offset aligned to 8 right after the one before.
    EXPECT_EQ(U32(file, directoryOffset), 24u + 32u * 25u);
    EXPECT_EQ(U32(file, directoryOffset + 4), 25u);
    EXPECT_EQ(U32(file, directoryOffset + 8), kBlockFileHasSums | kBlockFileCompressed);
    std::uint64_t expectedOffset = 0;
    for (std::uint32_t i = 0; i < 25; ++i) {
        BlockFileEntry entry;
        ASSERT_TRUE(ReadBlockFileEntry(file, i, entry));
        if (i > 0) {
            EXPECT_EQ(entry.size, kSectionSizes[i]) << "section " << i;
        }
        EXPECT_EQ(entry.offset % 8, 0u) << "section " << i;
        if (entry.size == 0) continue;
        EXPECT_EQ(entry.offset, expectedOffset) << "section " << i;
        expectedOffset = BlockFileAlign8(entry.offset + GetBlockFileStoredLength(entry, kBlockFileCompressed));
    }
    EXPECT_EQ(dataOffset + expectedOffset, file.size());

    // Save info header.
    const std::size_t b = 32;
    EXPECT_EQ(std::string(file.begin() + b, file.begin() + b + 4), "KVAI");
    const std::array<std::uint32_t, 7> header = {32, u, 1, 1, 1, 0, 0};
    for (std::size_t i = 0; i < header.size(); ++i) EXPECT_EQ(U32(file, b + 4 + 4 * i), header[i]) << "field " << i;

    // Bitmap file and info headers over the TGA's pixels.
    EXPECT_EQ(std::string(file.begin() + b + 32, file.begin() + b + 34), "BM");
    EXPECT_EQ(U32(file, b + 34), 65'608u);
    EXPECT_EQ(U32(file, b + 38), 0u);
    EXPECT_EQ(U32(file, b + 42), 72u);
    const std::array<std::uint32_t, 3> info = {40, 128, 128};
    for (std::size_t i = 0; i < info.size(); ++i) EXPECT_EQ(U32(file, b + 46 + 4 * i), info[i]);
    EXPECT_EQ(U16(file, b + 58), 1u);
    EXPECT_EQ(U16(file, b + 60), 32u);
    EXPECT_EQ(U32(file, b + 62), 0u);
    EXPECT_EQ(U32(file, b + 78), 0x1000000u);

    // TGA header and footer.
    const std::size_t tga = b + 86;
    EXPECT_EQ(file[tga + 2], 2u);
    EXPECT_EQ(U16(file, tga + 12), 128u);
    EXPECT_EQ(U16(file, tga + 14), 128u);
    EXPECT_EQ(file[tga + 16], 32u);
    EXPECT_EQ(file[tga + 17], 8u);
    const std::size_t footer = tga + 18 + 65'536;
    EXPECT_EQ(U32(file, footer), 0u);
    EXPECT_EQ(U32(file, footer + 4), 0u);
    EXPECT_EQ(
        std::string(file.begin() + footer + 8, file.begin() + footer + 26), std::string("TRUEVISION-XFILE.\0", 18));
    EXPECT_EQ(U16(file, b + 65'666), 0u);

    // The info record.
    const std::size_t record = b + 65'668;
    EXPECT_EQ(U32(file, record), u - 65'668u);
    EXPECT_EQ(U32(file, record + 4), 7u);
    EXPECT_EQ(U32(file, record + 8), 0u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(U32(file, record + 48 + 4 * i), c.positions[i]) << "position " << i;
}

INSTANTIATE_TEST_SUITE_P(Names, SaveLayoutTest,
    ::testing::Values(
        LayoutCase{"Empty", "", 65'740, {0, 1, 2, 3}}, LayoutCase{"GameName", "abc", 65'746, {0, 4, 5, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- files that are refused ---

struct RefusalCase {
    const char* name;
    int message;    // the message left in the buffer
    bool namesPath; // the message names the file
    void (*damage)(Bytes& file);
};

void AddToTotal(Bytes& f, std::int64_t d) { PutU64(f, 8, std::uint64_t(std::int64_t(U32(f, 8)) + d)); }

// The stored bytes of an entry, found through the directory.
std::size_t StoredAt(const Bytes& f, std::uint32_t index) {
    BlockFileHeader header;
    BlockFileEntry entry;
    EXPECT_TRUE(ReadBlockFileHeader(f, header));
    EXPECT_TRUE(ReadBlockFileEntry(f, index, entry));
    return std::size_t(header.dataOffset + entry.offset);
}

// A section as a compressed entry.
RawEntry Deflated(const Bytes& section) {
    Bytes stream(compressBound(section.size()));
    uLongf length = stream.size();
    compress2(stream.data(), &length, section.data(), section.size(), 1);
    stream.resize(length);
    return RawEntry{section.size(), stream.size(), stream};
}

// An empty grid but for one cell of a category past the last.
Bytes GridWithABadCell() {
    Bytes grid(CWorldGrid::GetSection10Size(), 0);
    for (std::size_t i = 0; i < grid.size(); i += sizeof(CellRecord)) grid[i + 6] = grid[i + 7] = 0xFF;
    grid[CWorldGrid::CellIndex(3, 100, 200) * sizeof(CellRecord)] = CategoryShoreWorks + 1;
    return grid;
}

// Section 12 of a fleet of free slots.
Bytes FreeTrainFleet() {
    Bytes fleet(51'720, 0);
    EXPECT_EQ(SaveFleetSection12(fleet), 1);
    return fleet;
}

Bytes Recomposed(const Bytes& f, void (*edit)(std::vector<RawEntry>&)) {
    std::vector<RawEntry> entries = EntriesOf(f);
    edit(entries);
    return ComposeFile(f, entries);
}

const RefusalCase kRefusals[] = {
    {"TotalOneMore", 22, true, [](Bytes& f) { AddToTotal(f, 1); }},
    {"TotalOneLess", 22, true, [](Bytes& f) { AddToTotal(f, -1); }},
    {"FlippedStoredByte", 22, true, [](Bytes& f) { f[StoredAt(f, 10) + 5] ^= 0x40; }},
    {"NoSums", 22, true,
        [](Bytes& f) {
            BlockFileDirectory d;
            ASSERT_TRUE(ReadBlockFileDirectory(f, d));
            d.flags &= ~kBlockFileHasSums;
            ASSERT_TRUE(WriteBlockFileDirectory(f, d));
        }},
    {"NotCompressedFlag", 22, true,
        [](Bytes& f) {
            BlockFileDirectory d;
            ASSERT_TRUE(ReadBlockFileDirectory(f, d));
            d.flags &= ~kBlockFileCompressed;
            ASSERT_TRUE(WriteBlockFileDirectory(f, d));
        }},
    {"NotABlockFile", 22, true, [](Bytes& f) { f[0] = 'X'; }},
    {"InfoVersionField", 23, true, [](Bytes& f) { PutU32(f, 32 + 12, 2); }},
    {"AnotherUserHeader", 23, true, [](Bytes& f) { std::memcpy(f.data() + 32, "WAVE", 4); }},
    {"TruncatedEntry", 22, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                e[10].stored.resize(e[10].stored.size() / 2);
                e[10].storedSize = e[10].stored.size();
            });
        }},
    {"EntryShorterThanStated", 22, true,
        [](Bytes& f) { f = Recomposed(f, [](std::vector<RawEntry>& e) { e[17].size += 8; }); }},
    {"EntryLongerThanStated", 22, true,
        [](Bytes& f) { f = Recomposed(f, [](std::vector<RawEntry>& e) { e[11].size -= 1; }); }},
    {"EntryBeyondItsSectionsMaximum", 23, true,
        [](Bytes& f) { f = Recomposed(f, [](std::vector<RawEntry>& e) { e[22].size = std::uint64_t{1} << 40; }); }},
    {"LandOfTheWrongSize", 23, true,
        [](Bytes& f) { f = Recomposed(f, [](std::vector<RawEntry>& e) {
                           e[9] = RawEntry{100, 0, Bytes(100, 0)};
                       }); }},
    {"LandAboveTheHighestHeight", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                Bytes land(kLandBlockSize, 0);
                land.back() = kLandMaxHeight + 1;
                e[9] = RawEntry{land.size(), 0, land};
            });
        }},
    {"BrokenUnknownEntry", 22, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                e.push_back(RawEntry{1000, 4, Bytes{0x78, 0xDA, 0x01, 0x02}});
            });
        }},
    {"MissingLand", 23, true, [](Bytes& f) { f = Recomposed(f, [](std::vector<RawEntry>& e) { e.resize(9); }); }},
    // The grid is checked in the array it would be handed over in, whether
    // the file holds it compressed or as it is.
    {"GridWithABadCell", 23, true,
        [](Bytes& f) { f = Recomposed(f, [](std::vector<RawEntry>& e) { e[10] = Deflated(GridWithABadCell()); }); }},
    {"GridStoredAsItIsWithABadCell", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                const Bytes grid = GridWithABadCell();
                e[10] = RawEntry{grid.size(), 0, grid};
            });
        }},
    // Sections that no owner keeps yet are still run through in full.
    {"PlaceholderOneWordShort", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) { e[14] = Deflated(Bytes(5'408'000 - 4, 0)); });
        }},
    // The points schedule, the stations and the timetables: each whole, of
    // its size, and its records in use ones the game can run.
    {"MissingPointsSchedule", 23, true,
        [](Bytes& f) { f = Recomposed(f, [](std::vector<RawEntry>& e) { e.resize(14); }); }},
    {"MissingStationRecords", 23, true,
        [](Bytes& f) { f = Recomposed(f, [](std::vector<RawEntry>& e) { e[15] = RawEntry{}; }); }},
    {"MissingTimetables", 23, true,
        [](Bytes& f) { f = Recomposed(f, [](std::vector<RawEntry>& e) { e[16] = RawEntry{}; }); }},
    {"PointsOnAPieceWithoutPoints", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                Bytes points(kPointsSectionSize, 0);
                points[0] = 1;  // in use
                points[2] = 32; // a straight piece
                e[14] = Deflated(points);
            });
        }},
    {"StationAnchoredOffTheMap", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                Bytes stations(kStationSectionSize, 0);
                PutU32(stations, 4, 2);    // lines
                PutU32(stations, 8, 1);    // in use
                PutU32(stations, 12, 256); // x
                PutU32(stations, 360, 5);  // platform
                e[15] = Deflated(stations);
            });
        }},
    {"StationRecordsOfTheOlderSizeInACurrentFile", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) { e[15] = Deflated(Bytes(kOldStationSectionSize, 0)); });
        }},
    // A stream whose check value at its very end is wrong: found only once
    // the whole section is decompressed.
    {"TimetablesStreamCheckValueWrong", 22, true,
        [](Bytes& f) { f = Recomposed(f, [](std::vector<RawEntry>& e) { e[16].stored.back() ^= 1; }); }},
    {"TimetablesOneByteShort", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) { e[16] = Deflated(Bytes(kTimetableSectionSize - 1, 0)); });
        }},
    // The development timers: the block of their size and version only.
    {"DevelopmentTimersOfAnotherVersion", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                Bytes timers(kTimerBlockSize, 0);
                PutU32(timers, 0, 2);
                PutU32(timers, 4, std::uint32_t(kTimerBlockSize));
                e[22] = Deflated(timers);
            });
        }},
    {"DevelopmentTimersOneByteShort", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                Bytes timers(kTimerBlockSize - 1, 0);
                PutU32(timers, 0, 1);
                e[22] = Deflated(timers);
            });
        }},
    // The train fleet: both parts whole, their slots ones the fleet can run,
    // and only vehicles that are installed (this world has no catalogue).
    {"MissingTrainFleet", 23, true,
        [](Bytes& f) { f = Recomposed(f, [](std::vector<RawEntry>& e) { e.resize(12); }); }},
    {"TrainFleetSecondPartOneByteShort", 23, true,
        [](Bytes& f) { f = Recomposed(f, [](std::vector<RawEntry>& e) { e[13] = Deflated(Bytes(69'376 - 1, 0)); }); }},
    {"TrainWithEightCars", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                Bytes fleet = FreeTrainFleet();
                fleet[0] = 1;   // vehicle 1
                fleet[120] = 8; // cars
                e[12] = Deflated(fleet);
            });
        }},
    {"TrainOfAVehicleNotInstalled", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                Bytes fleet = FreeTrainFleet();
                fleet[0] = 1;   // vehicle 1
                fleet[120] = 2; // cars
                e[12] = Deflated(fleet);
            });
        }},
    // The weather: its shown and history codes 0 to 3, its live drops of
    // size classes 0 to 2.
    {"WeatherShownCodeBeyondSnow", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                Bytes weather(kWeatherSectionSize, 0);
                PutU32(weather, 4, 4); // shown precipitation
                e[4] = Deflated(weather);
            });
        }},
    {"WeatherHistoryCodeBelowFine", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                Bytes weather(kWeatherSectionSize, 0);
                PutU32(weather, 21'744 + 4 * 10, 0xFFFFFFFFu);
                e[4] = Deflated(weather);
            });
        }},
    {"WeatherLiveDropOfSizeClassThree", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                Bytes weather(kWeatherSectionSize, 0);
                PutU32(weather, 72 + 4 * 17, 1);    // drop 17 live
                PutU32(weather, 7'272 + 4 * 17, 3); // of size class 3
                e[4] = Deflated(weather);
            });
        }},
    // The property block: the business step on the map, and every registered
    // cell a structure the appraisal can look up.
    {"PropertyBusinessStepOffTheMap", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                Bytes property(kPropertyBlockSize, 0);
                PutU32(property, kPropertyBusinessOffset, 256);
                e[7] = Deflated(property);
            });
        }},
    {"PropertyCellOfNoStructureType", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                Bytes property(kPropertyBlockSize, 0);
                const std::size_t at = PropertyIndex(3, 4) * sizeof(PropertyCell);
                property[at] = 1;                        // registered
                property[at + 1] = CategoryContinuation; // no structure type
                e[7] = Deflated(property);
            });
        }},
    {"PropertyCellFacingPastTheLastDirection", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                Bytes property(kPropertyBlockSize, 0);
                const std::size_t at = PropertyIndex(3, 4) * sizeof(PropertyCell);
                property[at] = 1;
                property[at + 1] = CategoryMaterialYard;
                property[at + 2] = 14; // a 3 x 3 yard
                property[at + 3] = 4;
                e[7] = Deflated(property);
            });
        }},
    // The fireworks' launch sites: as many as the section's size holds,
    // each on the map.
    {"FireworksSiteOffTheMap", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                Bytes fireworks(20 + 12, 0);
                PutU32(fireworks, 0, 1);    // version
                PutU32(fireworks, 4, 32);   // size
                PutU32(fireworks, 8, 1);    // sites
                PutU32(fireworks, 20, 256); // x 256, y 0
                e[23] = Deflated(fireworks);
            });
        }},
    {"FireworksCountPastTheSites", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                Bytes fireworks(20 + 12, 0);
                PutU32(fireworks, 0, 1);
                PutU32(fireworks, 4, 32);
                PutU32(fireworks, 8, 2);
                e[23] = Deflated(fireworks);
            });
        }},
    // The ambient objects: airports on the map facing one of the four
    // directions, and object records the objects can run.
    {"AmbientAirportOffTheMap", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                e[20] = Deflated(BlockOf({AmbientAirportRecord{256, 40, 2, 0, 0, 0}}, {}));
            });
        }},
    {"AmbientAirportFacingPastTheLastDirection", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                e[20] = Deflated(BlockOf({AmbientAirportRecord{30, 40, 2, 0, 4, 0}}, {}));
            });
        }},
    {"AmbientObjectPathIndexBeyondItsPath", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                AmbientObjectRecord r = RecordOf(kAmbientGull);
                r.pathIndex = std::int32_t(r.path.size());
                e[20] = Deflated(BlockOf({}, {r}));
            });
        }},
    {"AmbientObjectCellOffTheGrid", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                AmbientObjectRecord r = RecordOf(kAmbientAirship);
                r.cell.x = 256;
                e[20] = Deflated(BlockOf({}, {r}));
            });
        }},
    {"AmbientJetAirportFacingPastTheLastDirection", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                AmbientObjectRecord r = RecordOf(kAmbientJet);
                r.kindFields[kJetAirportDirectionField] = 4;
                e[20] = Deflated(BlockOf({}, {r}));
            });
        }},
    {"AmbientWhaleRegionPastTheLast", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                AmbientObjectRecord r = RecordOf(kAmbientWhale);
                r.kindFields[kWhaleRegionField] = kWhaleRegionCount;
                e[20] = Deflated(BlockOf({}, {r}));
            });
        }},
    {"AmbientObjectCountPastTheBlock", 23, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                Bytes block = BlockOf({}, {RecordOf(kAmbientGull)});
                PutU32(block, 8, 2);
                e[20] = Deflated(block);
            });
        }},
    {"BrokenPlaceholderStream", 22, true,
        [](Bytes& f) {
            f = Recomposed(f, [](std::vector<RawEntry>& e) {
                e[16].stored.resize(e[16].stored.size() / 2);
                e[16].storedSize = e[16].stored.size();
            });
        }},
};

class SaveRefusalTest : public SaveWorld, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SaveRefusalTest, RefusesWithItsMessageAndLeavesTheGameAsItWas) {
    const RefusalCase& c = GetParam();
    ShapeGame(1);
    Bytes file = ReadFileBytes(SaveKept("good.kvd"));
    c.damage(file);
    const std::string path = tmp_.File("bad.kvd");
    ASSERT_TRUE(WriteFile(path, file));

    ShapeGame(2); // the running game differs from the file
    GameInfo.gameRunning = 1;
    const GameSnapshot before = SnapshotGame();
    EXPECT_EQ(saveLoad_->ReadFile(path, 1), 0);
    EXPECT_EQ(HeldMessage(), ExpectedMessage(c.message, {path}));
    EXPECT_TRUE(SnapshotGame() == before);
    EXPECT_EQ(GameInfo.gameRunning, 1);
}

// With the staging memory kept, the memory holds the good file's sections
// when the damaged one comes: it is refused all the same, changes nothing,
// and the good file then reads to the game it holds.
TEST_P(SaveRefusalTest, IsRefusedAfterTheGoodFileWithTheStagingMemoryKept) {
    const RefusalCase& c = GetParam();
    saveLoad_->KeepStagingMemory(true);
    ShapeGame(1);
    const std::string good = SaveKept("good.kvd");
    Bytes file = ReadFileBytes(good);
    c.damage(file);
    const std::string path = tmp_.File("bad.kvd");
    ASSERT_TRUE(WriteFile(path, file));

    ShapeGame(2);
    GameInfo.gameRunning = 1;
    ASSERT_EQ(saveLoad_->ReadFile(good, 1), 1);
    const GameSnapshot before = SnapshotGame();
    EXPECT_EQ(saveLoad_->ReadFile(path, 1), 0);
    EXPECT_EQ(HeldMessage(), ExpectedMessage(c.message, {path}));
    EXPECT_TRUE(SnapshotGame() == before);
    EXPECT_EQ(GameInfo.gameRunning, 1);

    ShapeGame(2);
    ASSERT_EQ(saveLoad_->ReadFile(good, 1), 1);
    EXPECT_TRUE(SnapshotGame() == before);
    saveLoad_->KeepStagingMemory(false);
}

INSTANTIATE_TEST_SUITE_P(Files, SaveRefusalTest, ::testing::ValuesIn(kRefusals),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveWorld, AMissingFileIsAFailedReadNotAFileHeldOpen) {
    const std::string path = tmp_.File("none.kvd");
    EXPECT_EQ(saveLoad_->ReadFile(path, 1), 0);
    EXPECT_EQ(HeldMessage(),
        ExpectedMessage(24, {path, TableText(16)}) + "\n" + FileFailureCauseText(os::FileFailureCause::FileMissing));
}

// A file that cannot be read or written for a cause the player can act on
// is said with that cause after the failure, in the table's language.
TEST_F(SaveWorld, AFailedFileSaysTheCause) {
    ShapeGame(3);
    ASSERT_TRUE(WriteFile(tmp_.File("plain"), std::string_view("a file, not a folder")));
    struct Case {
        std::string path;
        bool writing;
        os::FileFailureCause cause;
    };
    const Case cases[] = {
        {tmp_.File("missing/none.kvd"), false, os::FileFailureCause::FileMissing},
        {tmp_.File("plain/none.kvd"), false, os::FileFailureCause::FileMissing},
        {tmp_.File("missing/new.kvd"), true, os::FileFailureCause::FolderMissing},
        {tmp_.File("plain/new.kvd"), true, os::FileFailureCause::FolderMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.writing ? saveLoad_->SafeWrite(c.path) : saveLoad_->ReadFile(c.path, 1), 0);
        const std::string cause = FileFailureCauseText(c.cause);
        ASSERT_FALSE(cause.empty());
        EXPECT_EQ(HeldMessage(), ExpectedMessage(24, {c.path, TableText(c.writing ? 15 : 16)}) + "\n" + cause);
    }
    // Each cause has its words in the program's own table.
    for (unsigned n = 1; n <= kFileCauseTextCount; ++n)
        EXPECT_FALSE(FileFailureCauseText(os::FileFailureCause(n)).empty()) << n;
    EXPECT_EQ(FileFailureCauseText(os::FileFailureCause::Other), "");
}

// A save into a read-only folder says so. Read-only permissions do not stop
// root: as root the folder is a read-only mount, where one can be made.
TEST_F(SaveWorld, ASaveIntoAReadOnlyFolderSaysTheFolderIsReadOnly) {
    ShapeGame(4);
    const std::string folder = tmp_.File("locked");
    fs::create_directories(folder);
    bool mounted = false;
    if (::geteuid() == 0) {
        if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0) {
            GTEST_SKIP() << "root, and no read-only folder can be made here (mount: " << std::strerror(errno) << ")";
        }
        mounted = true;
    } else {
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    }
    const std::string path = folder + "/SaveData.kvd";
    const int saved = saveLoad_->SafeWrite(path);
    const std::string message = HeldMessage();
    if (mounted) {
        EXPECT_EQ(::umount(folder.c_str()), 0);
    }
    (void)::chmod(folder.c_str(), 0755);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(message,
        ExpectedMessage(24, {path, TableText(15)}) + "\n" + FileFailureCauseText(os::FileFailureCause::ReadOnly));
    EXPECT_FALSE(fs::exists(path));
}

TEST(SaveFileFailure, TheSystemsReasonChoosesTheMessage) {
    struct Case {
        int error;
        int writing; // the message when the file is created
        int reading; // the message when the file is opened
    };
    const Case cases[] = {
        {0, 19, 22},
        {ENOSPC, 19, 19},
        {EDQUOT, 19, 19},
        {EFBIG, 19, 19},
        {ENOMEM, 17, 17},
        {EBUSY, 21, 21},
        {ETXTBSY, 21, 21},
        {EAGAIN, 21, 21},
        {EACCES, 24, 24},
        {EPERM, 24, 24},
        {EROFS, 24, 24},
        {ENOENT, 24, 24},
        {ENOTDIR, 24, 24},
        {EISDIR, 24, 24},
        {ENAMETOOLONG, 24, 24},
        {EIO, 24, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(SaveFileFailureMessage(c.error, true), c.writing);
        EXPECT_EQ(SaveFileFailureMessage(c.error, false), c.reading);
    }
}

TEST_F(SaveWorld, AFileWithTwentyEntriesHandsTheRestEmpty) {
    ShapeGame(3);
    const Bytes saved = ReadFileBytes(Save("full.kvd"));
    const GameSnapshot expected = SnapshotGame();
    std::vector<RawEntry> entries = EntriesOf(saved);
    entries.resize(20);
    const std::string path = tmp_.File("twenty.kvd");
    ASSERT_TRUE(WriteFile(path, ComposeFile(saved, entries)));
    ShapeGame(4);
    ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << HeldMessage();
    const GameSnapshot loaded = SnapshotGame();
    // The first twenty sections are the file's, the rest their owners'
    // empty forms, as the game saved had them.
    for (int i = 0; i < kSaveSectionCount; ++i)
        EXPECT_TRUE(loaded[std::size_t(i)] == expected[std::size_t(i)]) << "section " << i;
}

TEST_F(SaveWorld, AnEntryBeyondTheLastSectionIsReadAndIgnored) {
    ShapeGame(5);
    const Bytes saved = ReadFileBytes(Save("full.kvd"));
    const GameSnapshot expected = SnapshotGame();
    std::vector<RawEntry> entries = EntriesOf(saved);
    Bytes extra(5000, 7);
    Bytes stream(compressBound(extra.size()));
    uLongf length = stream.size();
    ASSERT_EQ(compress2(stream.data(), &length, extra.data(), extra.size(), 9), Z_OK);
    stream.resize(length);
    entries.push_back(RawEntry{extra.size(), stream.size(), stream});
    const std::string path = tmp_.File("more.kvd");
    ASSERT_TRUE(WriteFile(path, ComposeFile(saved, entries)));
    ShapeGame(6);
    ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << HeldMessage();
    EXPECT_TRUE(SnapshotGame() == expected);
}

TEST_F(SaveWorld, CheckingAFileChangesNothing) {
    ShapeGame(7);
    const std::string path = Save("check.kvd");
    ShapeGame(8);
    const GameSnapshot before = SnapshotGame();
    EXPECT_EQ(saveLoad_->ReadFile(path, 0), 1);
    EXPECT_TRUE(SnapshotGame() == before);
}

// A section the running game's owner refuses after the earlier ones were
// taken ends the game instead of leaving it half loaded.
TEST_F(SaveWorld, AnOwnerRefusingLateEndsTheSession) {
    ShapeGame(9);
    const std::string path = Save("late.kvd");
    SingletonTable.worldGrid = nullptr; // the grid's owner is gone: sections 10 and 11 are refused
    CWorldGrid* grid = grid_.get();
    GameInfo.gameRunning = 1;
    const int result = saveLoad_->ReadFile(path, 1);
    SingletonTable.worldGrid = grid;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(GameInfo.gameRunning, 0);
    EXPECT_EQ(HeldMessage(), ExpectedMessage(23, {path}));
}

// --- compression ---

// n random bytes followed by zeros, over 65,536 bytes.
Bytes NoiseThenZeros(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    Bytes out(65'536, 0);
    for (std::size_t i = 0; i < n; ++i) out[i] = std::uint8_t(random());
    return out;
}

// The length of the stream a save writes for the bytes.
std::uint64_t CompressedLength(const Bytes& b) {
    CSectionDeflater deflater;
    std::span<const std::uint8_t> stream;
    EXPECT_EQ(deflater.Deflate(b, stream), Z_OK);
    return stream.size();
}

// Flag grid contents whose saved stream is exactly as long as the grid.
bool FindEqualLengthGrid(Bytes& out) {
    for (unsigned seed = 1; seed < 20; ++seed) {
        std::size_t lo = 60'000, hi = 65'536; // CompressedLength(lo) < 65,536 <= at hi
        while (hi - lo > 1) {
            const std::size_t mid = (lo + hi) / 2;
            (CompressedLength(NoiseThenZeros(mid, seed)) < 65'536 ? lo : hi) = mid;
        }
        for (std::size_t n = hi > 40 ? hi - 40 : 0; n < std::min<std::size_t>(hi + 40, 65'536); ++n) {
            Bytes b = NoiseThenZeros(n, seed);
            if (CompressedLength(b) == 65'536) {
                out = std::move(b);
                return true;
            }
        }
    }
    return false;
}

TEST_F(SaveWorld, ASectionCompressedToItsOwnLengthStaysCompressed) {
    Bytes grid;
    ASSERT_TRUE(FindEqualLengthGrid(grid));
    std::copy(grid.begin(), grid.end(), grid_->cellFlags.Bytes().begin());
    const std::string path = Save("equal.kvd");
    const Bytes file = ReadFileBytes(path);
    BlockFileEntry entry;
    ASSERT_TRUE(ReadBlockFileEntry(file, 11, entry));
    EXPECT_EQ(entry.size, 65'536u);
    EXPECT_EQ(entry.storedSize, 65'536u);

    grid_->cellFlags.Clear();
    ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << HeldMessage();
    EXPECT_TRUE(std::equal(grid.begin(), grid.end(), grid_->cellFlags.Bytes().begin()));
}

TEST_F(SaveWorld, ASectionThatCompressionMakesLongerIsStoredAsItIs) {
    const Bytes noise = NoiseThenZeros(65'536, 3);
    std::copy(noise.begin(), noise.end(), grid_->cellFlags.Bytes().begin());
    const std::string path = Save("noise.kvd");
    const Bytes file = ReadFileBytes(path);
    BlockFileEntry entry;
    ASSERT_TRUE(ReadBlockFileEntry(file, 11, entry));
    EXPECT_EQ(entry.storedSize, 0u);
    std::span<const std::uint8_t> stored;
    ASSERT_TRUE(GetBlockFileEntryBytes(file, 11, stored));
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), noise.begin(), noise.end()));

    grid_->cellFlags.Clear();
    ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << HeldMessage();
    EXPECT_TRUE(std::equal(noise.begin(), noise.end(), grid_->cellFlags.Bytes().begin()));
}

// A tiny section whose stream does not fit its room is stored as it is
// rather than failing the save.
TEST(SaveSectionStore, AStreamLongerThanTheRoomStoresTheBytes) {
    const Bytes section = {1, 2, 3, 4};
    Bytes room(GetSectionStoreBound(section.size()), 0xEE);
    std::uint64_t stored = 99, used = 0;
    ASSERT_EQ(StoreSectionBytes(section, room, stored, used), Z_OK);
    EXPECT_EQ(stored, 0u);
    EXPECT_EQ(used, 4u);
    EXPECT_TRUE(std::equal(section.begin(), section.end(), room.begin()));
    EXPECT_TRUE(std::all_of(room.begin() + 4, room.end(), [](std::uint8_t b) { return b == 0; }));
}

// A grid the file holds as it is reaches the grid like a compressed one.
TEST_F(SaveWorld, AGridStoredAsItIsIsTaken) {
    ShapeGame(5);
    grid_->CellAt(2, 40, 50)->marks = 7;
    const GameSnapshot saved = SnapshotGame();
    const Bytes file = Recomposed(ReadFileBytes(Save("plain.kvd")), [](std::vector<RawEntry>& e) {
        Bytes grid(CWorldGrid::GetSection10Size());
        uLongf length = grid.size();
        ASSERT_EQ(uncompress(grid.data(), &length, e[10].stored.data(), e[10].stored.size()), Z_OK);
        e[10] = RawEntry{grid.size(), 0, grid};
    });
    const std::string path = tmp_.File("plain2.kvd");
    ASSERT_TRUE(WriteFile(path, file));
    ShapeGame(6);
    grid_->CellAt(2, 40, 50)->marks = 0;
    ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << HeldMessage();
    EXPECT_EQ(grid_->CellAt(2, 40, 50)->marks, 7);
    EXPECT_TRUE(SnapshotGame() == saved);
}

// --- round trip ---

// Files read one after another each give the game they hold, whichever file
// came before (the same file again, or one whose sections differ), with the
// reader remembering what it read or only reusing its memory, and across
// either change between the two.
TEST_F(SaveWorld, EachFileReadsAsItIsWithTheStagingMemoryKept) {
    std::vector<std::string> paths;
    std::vector<GameSnapshot> games;
    for (unsigned seed : {1u, 2u, 3u}) {
        ShapeGame(seed);
        paths.push_back(Save("game" + std::to_string(seed) + ".kvd"));
        games.push_back(SnapshotGame());
    }
    ASSERT_FALSE(games[0] == games[1]);
    ASSERT_FALSE(games[1] == games[2]);
    struct Step {
        std::size_t file;
        bool keep;
    };
    const Step steps[] = {{0, true}, {1, true}, {1, true}, {0, true}, {2, true}, {0, true}, {2, false}, {1, false},
        {1, false}, {0, false}, {0, true}, {0, true}, {2, false}, {2, true}, {1, true}};
    GameInfo.gameRunning = 1;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        saveLoad_->KeepStagingMemory(steps[i].keep);
        ShapeGame(unsigned(10 + i)); // the running game differs from every file
        ASSERT_EQ(saveLoad_->ReadFile(paths[steps[i].file], 1), 1) << i;
        EXPECT_TRUE(SnapshotGame() == games[steps[i].file]) << "step " << i;
    }
}

// Files whose timetables' streams differ only far into the section (another
// game, or the same one with a damaged end) are each read as they are, or
// refused without changing the game, in any order: with the reader
// remembering what it read, and with it only reusing its memory.
TEST_F(SaveWorld, ReadsOfStreamsThatDifferLateGiveEachFileItsOwn) {
    ShapeGame(1);
    const std::string first = Save("first.kvd");
    const GameSnapshot firstGame = SnapshotGame();
    CStationTimetable::SetDepartures(3, 0, 1, *timetables_->Record(kTimetableRecords - 1), 2, 9);
    const std::string second = Save("second.kvd");
    const GameSnapshot secondGame = SnapshotGame();
    ASSERT_FALSE(firstGame[16] == secondGame[16]);
    const std::string damaged = tmp_.File("damaged.kvd");
    ASSERT_TRUE(WriteFile(
        damaged, Recomposed(ReadFileBytes(second), [](std::vector<RawEntry>& e) { e[16].stored.back() ^= 1; })));

    GameInfo.gameRunning = 1;
    const std::string order[] = {first, damaged, first, second, damaged, second, first, damaged, second};
    for (const bool keep : {true, false}) {
        saveLoad_->KeepStagingMemory(keep);
        for (std::size_t i = 0; i < std::size(order); ++i) {
            SCOPED_TRACE(testing::Message() << "keep " << keep << ", read " << i);
            if (order[i] == damaged) {
                const GameSnapshot before = SnapshotGame();
                EXPECT_EQ(saveLoad_->ReadFile(damaged, 1), 0);
                EXPECT_TRUE(SnapshotGame() == before);
                EXPECT_EQ(GameInfo.gameRunning, 1);
            } else {
                ASSERT_EQ(saveLoad_->ReadFile(order[i], 1), 1) << HeldMessage();
                EXPECT_TRUE(SnapshotGame() == (order[i] == first ? firstGame : secondGame));
            }
        }
    }
    saveLoad_->KeepStagingMemory(false);
}

// With the staging memory kept, the grid is given the file's cells again
// after any write to it since the same file was read, by whatever way it
// was written; and when nothing wrote to it, it keeps them.
TEST_F(SaveWorld, TheGridGetsTheFileCellsBackAfterAnyWriteWithTheStagingMemoryKept) {
    saveLoad_->KeepStagingMemory(true);
    ShapeGame(1);
    *grid_->CellAt(2, 30, 40) = CellRecord{.category = CategoryHotels};
    *grid_->CellAt(2, 29, 40) = CellRecord{.category = CategoryContinuation, .offsetX = 1};
    *grid_->CellAt(2, 31, 40) = CellRecord{.category = CategoryHotels, .marks = 1};
    const std::string path = Save("grid.kvd");
    const GameSnapshot game = SnapshotGame();
    *grid_->CellAt(5, 1, 1) = CellRecord{.category = CategoryTrees};
    const std::string other = Save("other.kvd");

    struct Case {
        const char* name;
        std::function<void(CWorldGrid&)> write;
    };
    const Case cases[] = {
        {"nothing", [](CWorldGrid&) {}},
        {"a cell", [](CWorldGrid& g) { g.CellAt(2, 30, 40)->direction = 3; }},
        {"the span", [](CWorldGrid& g) { g.Cells()[5].category = CategoryTrees; }},
        {"the marks", [](CWorldGrid& g) { g.ClearMarks(); }},
        {"everything", [](CWorldGrid& g) { g.EraseAll(); }},
    };
    GameInfo.gameRunning = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << HeldMessage();
        c.write(*grid_);
        ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << HeldMessage();
        EXPECT_TRUE(SnapshotGame() == game);
    }
    // Another file's cells between two reads of the same file.
    ASSERT_EQ(saveLoad_->ReadFile(other, 1), 1) << HeldMessage();
    EXPECT_EQ(grid_->CellAt(5, 1, 1)->category, CategoryTrees);
    ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << HeldMessage();
    EXPECT_TRUE(SnapshotGame() == game);
    saveLoad_->KeepStagingMemory(false);
}

// With the staging memory kept, the land, the points schedule and the
// station timetables are given the file's section again after any write to
// them since the same file was read, by whatever way it was written; when
// nothing wrote to them, they keep what they hold.
TEST_F(SaveWorld, KeptReadsGiveTheOwnersTheFileBackAfterAnyWrite) {
    saveLoad_->KeepStagingMemory(true);
    ShapeGame(1);
    const std::string path = Save("owners.kvd");
    const GameSnapshot game = SnapshotGame();
    Bytes otherPoints(kPointsSectionSize, 0);
    ShapeGame(2);
    ASSERT_EQ(points_->WriteSection(otherPoints), 1);

    struct Case {
        const char* name;
        std::function<void()> write;
    };
    const Case cases[] = {
        {"nothing", [] {}},
        {"a points record", [&] { points_->Record(0)->TrainBitmaps[3][5] ^= 0x10; }},
        {"a points record added", [&] { ASSERT_EQ(points_->AddRecord(9, 9, 2, 64), 1); }},
        {"the points freed", [&] { points_->Init(); }},
        {"the points read", [&] { ASSERT_EQ(points_->ReadSection(otherPoints), 1); }},
        {"a timetable record", [&] { CStationTimetable::SetDepartures(3, 0, 1, *timetables_->Record(5), 2, 9); }},
        {"the timetables made fresh", [&] { timetables_->InitAll(); }},
        {"a land height", [&] { land_->Height(20, 30) = 40; }},
        {"a land cell", [&] { land_->Cell(7, 8).editLock = 1; }},
        {"the land taken from a block",
            [&] {
                Bytes block(kLandBlockSize, 0);
                ASSERT_EQ(land_->TakeCheckedBlock(block), 1);
            }},
    };
    GameInfo.gameRunning = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << HeldMessage();
        c.write();
        ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << HeldMessage();
        EXPECT_TRUE(SnapshotGame() == game);
    }
    saveLoad_->KeepStagingMemory(false);
}

// A section stored uncompressed is read from the file, not from the kept
// memory: a file whose land, points and timetables are stored so, read
// between reads of another file, gives its own, and the other file then
// gives its own again.
TEST_F(SaveWorld, KeptReadsTakeSectionsStoredAsTheyAreFromTheFile) {
    saveLoad_->KeepStagingMemory(true);
    ShapeGame(1);
    const std::string compressed = Save("compressed.kvd");
    const GameSnapshot first = SnapshotGame();
    ShapeGame(2);
    const GameSnapshot second = SnapshotGame();
    const Bytes file = Recomposed(ReadFileBytes(Save("plain.kvd")), [](std::vector<RawEntry>& e) {
        for (const std::size_t i : {9u, 14u, 16u}) {
            Bytes section(e[i].size);
            uLongf length = section.size();
            ASSERT_EQ(uncompress(section.data(), &length, e[i].stored.data(), e[i].stored.size()), Z_OK);
            e[i] = RawEntry{section.size(), 0, section};
        }
    });
    const std::string plain = tmp_.File("plain2.kvd");
    ASSERT_TRUE(WriteFile(plain, file));
    ASSERT_FALSE(first[9] == second[9]);
    ASSERT_FALSE(first[14] == second[14]);
    ASSERT_FALSE(first[16] == second[16]);

    GameInfo.gameRunning = 1;
    const std::string order[] = {compressed, plain, compressed, plain, plain, compressed};
    for (std::size_t i = 0; i < std::size(order); ++i) {
        ASSERT_EQ(saveLoad_->ReadFile(order[i], 1), 1) << HeldMessage();
        EXPECT_TRUE(SnapshotGame() == (order[i] == compressed ? first : second)) << "step " << i;
    }
    saveLoad_->KeepStagingMemory(false);
}

// The land's cells depend on the coastline table as well as on the block:
// with the staging memory kept, a file read again after the table changed
// gives the land a full read gives with the new table.
TEST_F(SaveWorld, KeptReadsRebuildTheLandForAChangedCoastline) {
    ShapeGame(1);
    // A flat stretch at the sea's surface with one corner below it: the
    // cell to its lower right has the shore shape of key 41,760.
    for (int y = 40; y <= 60; ++y)
        for (int x = 40; x <= 60; ++x) land_->Height(x, y) = 8;
    land_->Height(50, 50) = 7;
    const std::string path = Save("shore.kvd");
    land_->coastline.LoadFromBytes(CoastlineFileBytes({{83520, 1, 1, 0}}));
    GameInfo.gameRunning = 1;

    saveLoad_->KeepStagingMemory(true);
    ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << HeldMessage();
    const GameSnapshot withoutShore = SnapshotGame();
    land_->coastline.LoadFromBytes(CoastlineFileBytes({{83520, 1, 1, 0}, {41760, 3, 1, 1}}));
    ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << HeldMessage();
    const GameSnapshot kept = SnapshotGame();

    saveLoad_->KeepStagingMemory(false);
    ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << HeldMessage();
    const GameSnapshot full = SnapshotGame();
    ASSERT_FALSE(full[9] == withoutShore[9]);
    EXPECT_TRUE(kept == full);
}

// With the staging memory kept, a grid the check took from one file is
// checked again when another file's grid is refused, and each time the
// refused file comes again; the good file then reads as it is.
TEST_F(SaveWorld, KeptReadsCheckEveryNewGrid) {
    saveLoad_->KeepStagingMemory(true);
    ShapeGame(1);
    const std::string good = SaveKept("good.kvd");
    const GameSnapshot game = SnapshotGame();
    const Bytes badFile =
        Recomposed(ReadFileBytes(good), [](std::vector<RawEntry>& e) { e[10] = Deflated(GridWithABadCell()); });
    const std::string bad = tmp_.File("bad.kvd");
    ASSERT_TRUE(WriteFile(bad, badFile));

    GameInfo.gameRunning = 1;
    const std::string order[] = {good, good, bad, bad, good, bad, good};
    for (std::size_t i = 0; i < std::size(order); ++i) {
        if (order[i] == good) {
            ASSERT_EQ(saveLoad_->ReadFile(good, 1), 1) << HeldMessage();
        } else {
            EXPECT_EQ(saveLoad_->ReadFile(bad, 1), 0) << "step " << i;
            EXPECT_EQ(HeldMessage(), ExpectedMessage(23, {bad})) << "step " << i;
        }
        EXPECT_TRUE(SnapshotGame() == game) << "step " << i;
    }
    saveLoad_->KeepStagingMemory(false);
}

// With the staging memory kept, a section's memory holds what its last
// stream decompressed to, as far as that stream went. Copies of a file
// damaged part-way through one section's stream (sums filled in again, so
// the damage reaches the decompression) are refused and change nothing,
// whichever file came before; the file itself, read between and after
// them, gives its game each time.
struct StreamDamage {
    const char* name;
    int section;
    std::size_t first, second; // where the two copies are damaged, in 64ths of the stream
};

class KeptStagingDamageTest : public SaveWorld, public ::testing::WithParamInterface<StreamDamage> {};

TEST_P(KeptStagingDamageTest, DamagedCopiesChangeNothingAndTheFileStillReads) {
    const StreamDamage& c = GetParam();
    saveLoad_->KeepStagingMemory(true);
    ShapeGame(1);
    const std::string good = SaveKept("good.kvd");
    const GameSnapshot game = SnapshotGame();
    const Bytes file = ReadFileBytes(good);
    const auto damagedCopy = [&](std::size_t at, const std::string& name) {
        std::vector<RawEntry> entries = EntriesOf(file);
        Bytes& stream = entries.at(std::size_t(c.section)).stored;
        stream[std::min(stream.size() - 1, stream.size() * at / 64)] ^= 0x5A;
        const std::string path = tmp_.File(name);
        EXPECT_TRUE(WriteFile(path, ComposeFile(file, entries)));
        return path;
    };
    const std::string first = damagedCopy(c.first, "first.kvd");
    const std::string second = damagedCopy(c.second, "second.kvd");

    GameInfo.gameRunning = 1;
    const std::string order[] = {good, first, good, second, first, good};
    for (std::size_t i = 0; i < std::size(order); ++i) {
        ShapeGame(unsigned(10 + i)); // the running game differs from the file
        const GameSnapshot before = SnapshotGame();
        if (order[i] == good) {
            ASSERT_EQ(saveLoad_->ReadFile(good, 1), 1) << i;
            EXPECT_TRUE(SnapshotGame() == game) << "step " << i;
        } else {
            EXPECT_EQ(saveLoad_->ReadFile(order[i], 1), 0) << i;
            EXPECT_EQ(HeldMessage(), ExpectedMessage(22, {order[i]})) << i;
            EXPECT_TRUE(SnapshotGame() == before) << "step " << i;
            EXPECT_EQ(GameInfo.gameRunning, 1);
        }
    }
    saveLoad_->KeepStagingMemory(false);
}

INSTANTIATE_TEST_SUITE_P(Streams, KeptStagingDamageTest,
    ::testing::Values(StreamDamage{"GridNearItsStartThenNearItsEnd", 10, 1, 63},
        StreamDamage{"GridLastByteThenTheMiddle", 10, 64, 32}, StreamDamage{"PointsSchedule", 14, 48, 16},
        StreamDamage{"Land", 9, 8, 56}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveWorld, SaveLoadSaveGivesTheSameSections) {
    ShapeGame(11);
    GameInfo.gameName = "Round Trip";
    const GameSnapshot saved = SnapshotGame();
    const std::string first = Save("first.kvd");
    ShapeGame(12);
    ASSERT_EQ(saveLoad_->ReadFile(first, 1), 1) << HeldMessage();
    EXPECT_TRUE(SnapshotGame() == saved);
    const std::string second = Save("second.kvd");
    const std::vector<RawEntry> a = EntriesOf(ReadFileBytes(first)), b = EntriesOf(ReadFileBytes(second));
    ASSERT_EQ(a.size(), 25u);
    ASSERT_EQ(b.size(), 25u);
    for (std::size_t i = 0; i < 25; ++i) {
        EXPECT_EQ(a[i].size, b[i].size) << "section " << i;
        EXPECT_TRUE(a[i].stored == b[i].stored) << "section " << i;
    }
}

// The ambient objects under way and the airports come back from the file
// as they were saved.
TEST_F(SaveWorld, AmbientObjectsRoundTripThroughTheFile) {
    ShapeGame(5);
    CAmbientObjectManager ambient;
    SingletonTable.ambientObjects = &ambient;
    ambient.AddAirport(30, 40, 2, 1);
    for (const int kind : {kAmbientGull, kAmbientAirship}) {
        CAmbientObject* object = ambient.GetIdleObject(kind);
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(object->Start(ambient.Serial(), {{10, 10, 12}, {200, 10, 12}, {200, 200, 12}}, 2), 1);
        ambient.Activate(object);
    }
    ambient.Update(kAmbientStepPeriod * 7);
    ambient.SetEventDay(17);
    std::vector<uint8_t> saved(std::size_t(ambient.GetSaveSize()));
    ASSERT_EQ(ambient.Save(saved, saved.size()), 1);
    const std::string path = Save("ambient.kvd");

    ambient.EndAll();
    ambient.RemoveAirport(30, 40, 2);
    ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << HeldMessage();
    ASSERT_EQ(ambient.ActiveObjects().size(), 2u);
    EXPECT_EQ(ambient.ActiveObjects()[0]->kind, kAmbientAirship);
    EXPECT_EQ(ambient.Airports().size(), 1u);
    EXPECT_EQ(ambient.EventDay(), 17);
    std::vector<uint8_t> again(std::size_t(ambient.GetSaveSize()));
    ASSERT_EQ(ambient.Save(again, again.size()), 1);
    EXPECT_EQ(again, saved);
    SingletonTable.ambientObjects = nullptr;
}

// --- safe replacement ---

struct FaultCase {
    const char* name;
    SaveWriteFaults faults;
    int message;
};

class SafeReplaceTest : public SaveWorld, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SafeReplaceTest, AFailingStepLeavesTheOldFileAndNoTemporaryFile) {
    const FaultCase& c = GetParam();
    ShapeGame(13);
    const std::string path = tmp_.File("SaveData.kvd");
    ASSERT_EQ(saveLoad_->SafeWrite(path), 1) << HeldMessage();
    const Bytes old = ReadFileBytes(path);
    const std::size_t files = FilesIn(tmp_.path());

    ShapeGame(14);
    SetSaveWriteFaults(c.faults);
    EXPECT_EQ(saveLoad_->SafeWrite(path), 0);
    SetSaveWriteFaults({});
    EXPECT_TRUE(ReadFileBytes(path) == old);
    EXPECT_EQ(FilesIn(tmp_.path()), files);
    if (c.message == 21)
        EXPECT_EQ(HeldMessage(), ExpectedMessage(21, {path}));
    else
        EXPECT_EQ(HeldMessage(), ExpectedMessage(c.message, {TableText(15)}));
}

INSTANTIATE_TEST_SUITE_P(Steps, SafeReplaceTest,
    ::testing::Values(FaultCase{"Move", {false, true}, 21}, FaultCase{"CutFlushClose", {true, false}, 19}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveWorld, ASaveKilledBeforeTheMoveLeavesTheOldSaveReadable) {
    ShapeGame(15);
    const GameSnapshot oldGame = SnapshotGame();
    const std::string path = tmp_.File("SaveData.kvd");
    ASSERT_EQ(saveLoad_->SafeWrite(path), 1);
    const Bytes old = ReadFileBytes(path);

    // A child saves another game and is killed once its temporary file is
    // written, before the move.
    ShapeGame(16);
    const GameSnapshot newGame = SnapshotGame();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        SetSaveWriteFaults({.killBeforeReplace = true});
        ::_exit(saveLoad_->SafeWrite(path) == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    // The old save is untouched; the new game is whole in the temporary file
    // beside it.
    EXPECT_TRUE(ReadFileBytes(path) == old);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(tmp_.path()))
        if (IsSaveTempName(e.path().filename().string())) left.push_back(e.path().string());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(fs::path(left[0]).parent_path(), fs::path(path).parent_path());
    ASSERT_EQ(saveLoad_->ReadFile(left[0], 1), 1) << HeldMessage();
    EXPECT_TRUE(SnapshotGame() == newGame);
    ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << HeldMessage();
    EXPECT_TRUE(SnapshotGame() == oldGame);

    // The next save removes the leftover and goes through.
    EXPECT_EQ(saveLoad_->SafeWrite(path), 1) << HeldMessage();
    EXPECT_FALSE(fs::exists(left[0]));
    EXPECT_EQ(FilesIn(tmp_.path()), 1u);
}

TEST_F(SaveWorld, TheTemporaryFileIsMadeForTheOwnerOnly) {
    std::string temp;
    ASSERT_EQ(MakeSaveTempName(tmp_.File("x.kvd"), temp), 1);
    ASSERT_EQ(saveLoad_->WriteFile(temp), 1);
    EXPECT_EQ(fs::status(temp).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // The writer never writes over a file it did not make.
    EXPECT_EQ(saveLoad_->WriteFile(temp), 0);
    EXPECT_TRUE(fs::exists(temp));
}

TEST(SaveTempName, NeedsAFolderAndFollowsThePattern) {
    std::string name;
    EXPECT_EQ(MakeSaveTempName("SaveData.kvd", name), 0);
    ASSERT_EQ(MakeSaveTempName("/saves/SaveData.kvd", name), 1);
    ASSERT_EQ(name.size(), std::string("/saves/").size() + 32 + 1);
    EXPECT_EQ(name.substr(0, 7), "/saves/");
    EXPECT_EQ(name[7 + 30], '.');
}

} // namespace
} // namespace kvtest
