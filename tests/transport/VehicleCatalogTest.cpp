// The vehicle catalogue: loading the files in their order with their ids,
// the user folders, the name tables, the lookups and the vehicle list.
#include <gtest/gtest.h>

#include "core/InstalledGame.h"
#include "core/InstalledProducts.h"
#include "core/OptionTable.h"
#include "gfx/GfxTestSupport.h"
#include "platform/gpux/ImageFile.h"
#include "platform/os/Path.h"
#include "platform/os/TextCodec.h"
#include "transport/CatalogueFiles.h"
#include "transport/VehicleCatalog.h"
#include "core/SingletonTable.h"
#include "ui/contents/IconCaches.h"
#include "support/ThreadedSuites.h"

#include <climits>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

KV_THREADED_SUITE(CatalogueTest);

namespace {

using kvtest::SetAscii;
using kvtest::TestCatalogueRecord;
using kvtest::TestUserRecord;

// A game folder with product records for the game and, when asked, the two
// kits that bring catalogues; the catalogue reads its name files there too.
class CatalogueTest : public ::testing::Test {
protected:
    // The base state has neither kit. Tests that need one call Install again, which replaces the
    // product store and everything made from it.
    void SetUp() override { Install(false, false); }
    // Runs before the fixture's members are destroyed, so the application lets go of products_
    // while it still exists. Options, selection and list count are globals and would otherwise
    // carry over into the next test.
    void TearDown() override {
        SetGameCurrentFolder("");
        SetAppInstalledProducts(nullptr);
        ResetOptionTable();
        VehicleListSelection = VehicleListSelectionRecord{};
        VehicleListCount = 0;
    }

    void Install(bool vehicleKit, bool timetableKit) {
        std::string store = kvtest::ProductRecord("Kelvoria", root_);
        if (vehicleKit) store += kvtest::ProductRecord("KV-LocoKit", root_);
        if (timetableKit) store += kvtest::ProductRecord("KV-ScheduleKit", root_);
        ASSERT_TRUE(kvtest::WriteFile(root_ + "/products.ini", store));
        // The previous override ends before the next begins. The new product object is made only
        // after the variable names the file just written.
        env_.reset();
        env_.emplace("KELVORIA_PRODUCTS", root_ + "/products.ini");
        // This assignment destroys the object of an earlier Install, to which the application was
        // given a pointer. The next line must follow at once, before anything asks for the
        // installed products.
        products_ = std::make_unique<CInstalledProducts>(1);
        SetAppInstalledProducts(products_.get());
        SetGameCurrentFolder(root_);
        catalog_.SetNameFileFolder(root_);
    }

    // A catalogue file of count records; each record's list order is its
    // place in the file, and mark is kept in its first extra value.
    void WriteCatalogue(const std::string& name, int count, int32_t mark = 0) {
        // Every record is the same except for its list order, so tests tell records of different
        // files apart by the mark alone.
        std::vector<CatalogueRecord> records(std::size_t(count), TestCatalogueRecord());
        for (int i = 0; i < count; ++i) {
            records[std::size_t(i)].listOrder = i;
            records[std::size_t(i)].extraValues[0] = mark;
        }
        kvtest::WriteCatalogueFile(root_ + "/Train/" + name, records);
    }

    // The declaration order matters: root_ is taken from tmp_, so tmp_ must come first. As members
    // are destroyed in reverse, the folder also outlives the products and the catalogue.
    kvtest::TempFolder tmp_{"catalogue"};
    const std::string root_ = tmp_.path();
    std::optional<kvtest::ScopedEnv> env_;
    std::unique_ptr<CInstalledProducts> products_;
    CVehicleCatalog catalog_;
};

// --------------------------------------------------------------- loading

TEST_F(CatalogueTest, LoadFailsWithoutAGoodMainCatalogueAndKeepsWhatWasThere) {
    EXPECT_EQ(catalog_.Load(), 0); // no file
    EXPECT_EQ(catalog_.GetRecordList().size(), 0u);

    WriteCatalogue("TrainData.dat", 2);
    ASSERT_EQ(catalog_.Load(), 1);
    ASSERT_NE(catalog_.FindRecord(1), nullptr);

    const std::string path = root_ + "/Train/TrainData.dat";
    // Both kinds of damage strike after a good load. The catalogue must then still hold its two
    // records and the chosen formation of 2, so a load may not clear the old state before the main
    // file has proved good.
    for (const char* damage : {"magic", "short"}) {
        SCOPED_TRACE(damage);
        std::vector<uint8_t> bytes = kvtest::ReadFileBytes(path);
        if (std::string(damage) == "magic")
            bytes[0] = 'X';
        else
            bytes.resize(bytes.size() - 1);
        // The good file is set aside and renamed back over the damaged one at the end of the pass,
        // so the second damage starts from whole bytes again.
        std::filesystem::rename(path, path + ".good");
        ASSERT_TRUE(kvtest::WriteFile(path, bytes));
        EXPECT_EQ(catalog_.Load(), 0);
        EXPECT_EQ(catalog_.GetRecordList().size(), 2u);
        EXPECT_NE(catalog_.FindRecord(1), nullptr);
        EXPECT_EQ(catalog_.GetSelectedFormation(1), 2);
        std::filesystem::rename(path + ".good", path);
    }
}

TEST_F(CatalogueTest, KitVehiclesTakeTheirIdsAfterTheMainCatalogue) {
    enum class Kit { Absent, Missing, Good, ShortBody, BadMagic };
    struct Case {
        const char* what;
        int main;
        Kit vehicleKit;
        int vehicleKitCount;
        int32_t timetableKitFirstId;
    };
    // The cases fit one rule: the timetable kit starts at the main count plus the vehicle kit's
    // header count, but not below 168. So 150 + 30 gives 180, and 100 + 10 is raised to 168. A kit
    // cut short still moves the start by its claimed 40, to 190, while a file that is absent or
    // has another magic adds nothing. Without the vehicle kit the main count enters twice: 120 +
    // 120 = 240, and 60 + 60 is raised to 168.
    const Case cases[] = {
        {"120 vehicles, no vehicle kit", 120, Kit::Absent, 0, 240},
        {"60 vehicles, no vehicle kit", 60, Kit::Absent, 0, 168},
        {"vehicle kit without its file", 150, Kit::Missing, 0, 168},
        {"vehicle kit of another magic", 150, Kit::BadMagic, 0, 168},
        {"vehicle kit of 30", 150, Kit::Good, 30, 180},
        {"vehicle kit of 10", 100, Kit::Good, 10, 168},
        {"vehicle kit cut short after its header", 150, Kit::ShortBody, 40, 190},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files of the case before must go, or a case whose kit file should be absent would find
        // the old one.
        std::filesystem::remove_all(root_ + "/Train");
        Install(c.vehicleKit != Kit::Absent, true);
        WriteCatalogue("TrainData.dat", c.main, 1);
        WriteCatalogue("SCAT.DAT", 2, 3);
        const std::string kit = root_ + "/Train/LCAT.DAT";
        if (c.vehicleKit != Kit::Absent && c.vehicleKit != Kit::Missing) {
            // The marks are 1 for the main file, 2 for the vehicle kit and 3 for the timetable
            // kit. Cases with a damaged kit write a single record, which must not turn up in the
            // catalogue.
            WriteCatalogue("LCAT.DAT", c.vehicleKit == Kit::Good ? c.vehicleKitCount : 1, 2);
            std::vector<uint8_t> bytes = kvtest::ReadFileBytes(kit);
            if (c.vehicleKit == Kit::BadMagic) bytes[3] = 'X';
            // Changes only the lowest byte of the count, enough for 40. The header then claims 40
            // records where one is stored.
            if (c.vehicleKit == Kit::ShortBody) bytes[8] = uint8_t(c.vehicleKitCount);
            ASSERT_TRUE(kvtest::WriteFile(kit, bytes));
        }
        // A catalogue of its own for each case, since a failed load keeps earlier records and
        // these could answer for the present case.
        CVehicleCatalog catalog;
        ASSERT_EQ(catalog.Load(), 1);
        const auto markOf = [&](int32_t id) {
            const VehicleRecord* r = catalog.FindRecord(id);
            return r ? r->ExtraValues[0] : -1;
        };
        EXPECT_EQ(markOf(c.main - 1), 1);
        // Only a good kit file adds vehicles. A short one shifts the ids after it without filling
        // them.
        const int kitVehicles = c.vehicleKit == Kit::Good ? c.vehicleKitCount : 0;
        for (int i = 0; i < kitVehicles; ++i) EXPECT_EQ(markOf(c.main + i), 2) << i;
        // Where the start was raised or moved, the ids in between belong to no vehicle. With 100 +
        // 10 vehicles, id 110 must be unknown although 168 is taken.
        if (c.timetableKitFirstId != c.main + kitVehicles) {
            EXPECT_EQ(catalog.FindRecord(c.main + kitVehicles), nullptr);
        }
        EXPECT_EQ(markOf(c.timetableKitFirstId), 3);
        EXPECT_EQ(markOf(c.timetableKitFirstId + 1), 3);
        EXPECT_EQ(catalog.GetRecordList().size(), std::size_t(c.main + kitVehicles + 2));
    }
}

TEST_F(CatalogueTest, KitFilesAreReadOnlyForInstalledKits) {
    // SetUp has installed the game without kits, so both kit files lie in the folder and must
    // still be ignored.
    WriteCatalogue("TrainData.dat", 4, 1);
    WriteCatalogue("LCAT.DAT", 2, 2);
    WriteCatalogue("SCAT.DAT", 2, 3);
    ASSERT_EQ(catalog_.Load(), 1);
    EXPECT_EQ(catalog_.GetRecordList().size(), 4u);
}

TEST_F(CatalogueTest, KitVehiclesBeyondTheIdRangeAreLeftOut) {
    // A vehicle kit whose header claims four billion records pushes the
    // timetable kit's ids past 9,999.
    Install(true, true);
    WriteCatalogue("TrainData.dat", 4, 1);
    WriteCatalogue("LCAT.DAT", 1, 2);
    const std::string kit = root_ + "/Train/LCAT.DAT";
    std::vector<uint8_t> bytes = kvtest::ReadFileBytes(kit);
    // 4 + 4,294,967,295 needs more than 32 bits. Cut to 32 it would be 3, which the lower limit
    // would lift to 168, and the timetable kit's two vehicles would be let in.
    std::fill(bytes.begin() + 8, bytes.begin() + 12, uint8_t(0xFF));
    ASSERT_TRUE(kvtest::WriteFile(kit, bytes));
    WriteCatalogue("SCAT.DAT", 2, 3);
    ASSERT_EQ(catalog_.Load(), 1);
    EXPECT_EQ(catalog_.GetRecordList().size(), 4u);
    for (const auto& r : catalog_.GetRecordList()) EXPECT_LE(r->VehicleId, kLastVehicleId);
}

TEST_F(CatalogueTest, RefusedRecordsAreLeftOutAndKeepTheirIds) {
    std::vector<CatalogueRecord> records(3, TestCatalogueRecord());
    // Eight cars are one more than a record can describe. The refused record still uses up id 1,
    // so the third record stays id 2 and does not move up, and the refused id has no chosen
    // formation.
    records[1].maxFormation = 8;
    kvtest::WriteCatalogueFile(root_ + "/Train/TrainData.dat", records);
    ASSERT_EQ(catalog_.Load(), 1);
    EXPECT_NE(catalog_.FindRecord(0), nullptr);
    EXPECT_EQ(catalog_.FindRecord(1), nullptr);
    EXPECT_NE(catalog_.FindRecord(2), nullptr);
    EXPECT_EQ(catalog_.GetSelectedFormation(1), -1);
}

// --------------------------------------------------------------- values of the cars

TEST_F(CatalogueTest, RunningCostsAreHalvedAndAFifthOfThatForMaterialTrains) {
    const int32_t kinds[] = {0, 5, 6, 7, 8, 9};
    // The odd cost of 101 shows the rounding: 101 / 2 gives 50, and for kinds 6 and 7 a further 50
    // / 5 gives 10. Both divisions drop the remainder, and the halving applies to every kind
    // tested.
    const int32_t costs[] = {50, 50, 10, 10, 50, 50};
    std::vector<CatalogueRecord> records;
    for (int32_t kind : kinds) {
        CatalogueRecord r = TestCatalogueRecord();
        r.kind = kind;
        r.runningCost.fill(101);
        records.push_back(r);
    }
    kvtest::WriteCatalogueFile(root_ + "/Train/TrainData.dat", records);
    ASSERT_EQ(catalog_.Load(), 1);
    for (int id = 0; id < 6; ++id) {
        SCOPED_TRACE(kinds[id]);
        EXPECT_EQ(catalog_.FindRecord(id)->Formations[2].CarRunningCost[2], costs[id]);
        EXPECT_EQ(catalog_.SumCarRunningCosts(id, 3), 3 * costs[id]);
    }
}

TEST_F(CatalogueTest, CarsTakeTheValuesOfTheirCarTypes) {
    // Values 1,000 × (type + 1), capacities 100 + type; three cars at most,
    // so the last car of every train is car type 2.
    std::vector<CatalogueRecord> records(91, TestCatalogueRecord());
    // Ids follow the place in the file, so 91 records are needed to reach id 90, the one with a
    // table of car types of its own.
    records[90].maxFormation = 7;
    kvtest::WriteCatalogueFile(root_ + "/Train/TrainData.dat", records);
    ASSERT_EQ(catalog_.Load(), 1);
    const VehicleRecord* r = catalog_.FindRecord(0);
    ASSERT_NE(r, nullptr);
    struct Case {
        int n;
        int64_t value;
        int32_t capacity;
    };
    // One car is type 2 alone: 3,000 and 102. Two cars are types 0 and 2: 1,000 + 3,000 and 100 +
    // 102. Three are types 0, 1 and 2: 6,000 and 303. No cars, or more than the maximum of three,
    // give -1 and not a sum of 0.
    for (const Case& c :
        {Case{0, -1, -1}, Case{1, 3'000, 102}, Case{2, 4'000, 202}, Case{3, 6'000, 303}, Case{4, -1, -1}}) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(CVehicleCatalog::SumCarValues(c.n, r), c.value);
        EXPECT_EQ(catalog_.GetFormationPrice(0, c.n), c.value);
        EXPECT_EQ(catalog_.SumFormationValue(0, c.n), c.capacity);
    }
    EXPECT_EQ(CVehicleCatalog::SumCarValues(1, nullptr), -1);
    EXPECT_EQ(catalog_.SumFormationValue(500, 1), -1);
    EXPECT_EQ(catalog_.SumCarRunningCosts(500, 1), -1);
    // Vehicle 90, the container train: cars of types 0, 1, 5 and 6 for four.
    EXPECT_EQ(catalog_.GetFormationPrice(90, 4), 1'000 + 2'000 + 6'000 + 7'000);
    // In the container train's table three cars are all type 0, hence three times 1,000. The
    // ordinary rule with a maximum of seven would give types 0, 1 and 6, which is 10,000.
    EXPECT_EQ(catalog_.GetFormationPrice(90, 3), 3 * 1'000);
}

TEST_F(CatalogueTest, SumsBeyondTheInt32RangeStopAtItsEnd) {
    std::vector<CatalogueRecord> records(1, TestCatalogueRecord());
    records[0].runningCost.fill(INT32_MAX);
    records[0].capacity.fill(INT32_MAX);
    records[0].value.fill(INT32_MAX);
    kvtest::WriteCatalogueFile(root_ + "/Train/TrainData.dat", records);
    ASSERT_EQ(catalog_.Load(), 1);
    // Even after halving, three cars cost 3 × 1,073,741,823 = 3,221,225,469, beyond int32_t.
    // Running costs and capacity stop at INT32_MAX instead of turning negative, while the price is
    // summed in 64 bits and stays exact.
    EXPECT_EQ(catalog_.SumCarRunningCosts(0, 3), INT32_MAX);
    EXPECT_EQ(catalog_.SumFormationValue(0, 3), INT32_MAX);
    EXPECT_EQ(catalog_.GetFormationPrice(0, 3), 3 * int64_t(INT32_MAX));
}

// --------------------------------------------------------------- speeds

TEST(SpeedClass, IsTheLargestTableSpeedBelowTheTopSpeed) {
    struct Case {
        int32_t topSpeed, speedClass;
    };
    // The comparison is strict: a top speed of 59 gives 54, and only 60 gives 59. At or below the
    // lowest speed there is nothing smaller to take, so 35 is the answer, for negative speeds too.
    const Case cases[] = {
        {-5, 35},
        {0, 35},
        {35, 35},
        {36, 35},
        {37, 35},
        {38, 37},
        {42, 39},
        {43, 42},
        {59, 54},
        {60, 59},
        {117, 100},
        {118, 117},
        {700, 350},
        {701, 700},
        {100'000, 700},
    };
    for (const Case& c : cases) EXPECT_EQ(CVehicleCatalog::SpeedClassOf(c.topSpeed), c.speedClass) << c.topSpeed;
}

TEST_F(CatalogueTest, SpeedGradesComeFromTheTable) {
    WriteCatalogue("TrainData.dat", 1);
    struct Case {
        int32_t speedClass;
        int grade;
    };
    // 42 and 59 are the table's speeds of grades 17 and 12 (700 / grade
    // rounded would give 41 and 58, which are no grade's speed).
    const Case cases[] = {{700, 1}, {350, 2}, {35, 20}, {37, 19}, {42, 17}, {41, 20}, {59, 12}, {58, 20}, {0, 20}};
    // Ids count up from 2,000 in the order of the cases, and the second loop starts from the same
    // number to meet each case again. The folder name on disk and in the record must agree, or the
    // vehicle would not be taken.
    int32_t id = 2'000;
    for (const Case& c : cases) {
        VehicleRecord r = TestUserRecord(id, "S" + std::to_string(id));
        r.SpeedClass = c.speedClass;
        kvtest::WriteUserVehicle(root_, "S" + std::to_string(id), r);
        ++id;
    }
    ASSERT_EQ(catalog_.Load(), 1);
    id = 2'000;
    for (const Case& c : cases) EXPECT_EQ(catalog_.GetSpeedGrade(id++), c.grade) << c.speedClass;
    // An unknown vehicle gets grade 20, the same as a speed that is in no grade, so this result
    // does not tell whether the vehicle exists.
    EXPECT_EQ(catalog_.GetSpeedGrade(9'999), 20);
}

// --------------------------------------------------------------- user vehicles

TEST_F(CatalogueTest, UserFoldersGiveTheirVehicles) {
    WriteCatalogue("TrainData.dat", 3);
    struct Case {
        const char* folder;
        const char* recordFolder;
        int32_t id;
        bool taken;
    };
    const Case cases[] = {
        {"Abc", "ABC", 3'000, true},  // folder names compare without regard to case
        {"Xyz", "Xya", 3'001, false}, // another folder's vehicle
        {"SixteenLettersAb", "SixteenLettersAb", 3'002, true},
        {"SeventeenLettersA", "SeventeenLettersA", 3'003, false},            // not opened
        {"Dup", "Dup", 1, false},                                            // taken by the main catalogue
        {"Early", "Early", 3'004, true},                                     // listed before "Late"
        {"Late", "Late", 3'004, false},                                      // same id
        {"Over", "Over", 10'000, false},                                     // beyond the id range
        {"Under", "Under", -1, false}, {".hidden", ".hidden", 3'005, false}, // a dot folder is not looked into
        {"Bad", "Bad", 3'006, false},                                        // a record that fails its checks
    };
    for (const Case& c : cases) {
        VehicleRecord r = TestUserRecord(c.id, c.recordFolder);
        // The mark 9 tells a user record from the main catalogue's, whose mark is 0. Without it,
        // "Dup" would look as if it had been taken, since id 1 does exist.
        r.ExtraValues[0] = 9;
        if (std::string(c.folder) == "Bad") r.PartCount = 97;
        kvtest::WriteUserVehicle(root_, c.folder, r);
    }
    // A cut file and a file where a folder should be are passed over.
    kvtest::WriteUserVehicle(root_, "Short", TestUserRecord(3'007, "Short"));
    // The file was good before the cut, so its length is the only reason to pass it over. Neither
    // it nor the loose file may stop the load or the folders that follow.
    std::filesystem::resize_file(root_ + "/Train/User/Short/TrainForm.dat", 100);
    ASSERT_TRUE(kvtest::WriteFile(root_ + "/Train/User/Loose", "x"));

    // Loading has to leave the process's current folder as it found it, because relative paths
    // used later depend on it.
    std::string before, after;
    ASSERT_TRUE(os::GetCurrentFolder(before));
    ASSERT_EQ(catalog_.Load(), 1);
    ASSERT_TRUE(os::GetCurrentFolder(after));
    EXPECT_EQ(after, before);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const VehicleRecord* r = catalog_.FindRecord(c.id);
        // Mark and folder are both needed: "Early" and "Late" share id 3,004, and only the folder
        // shows which of them was kept. The text compared is the record's own spelling, "ABC", not
        // the name on disk.
        const bool fromFolder = r && r->ExtraValues[0] == 9 && FieldText(r->Folder) == os::Utf8ToUtf16(c.recordFolder);
        EXPECT_EQ(fromFolder, c.taken);
    }
    EXPECT_EQ(catalog_.FindRecord(3'007), nullptr);
    // Three vehicles of the main file, and from the folders only "Abc", "SixteenLettersAb" and
    // "Early".
    EXPECT_EQ(catalog_.GetRecordList().size(), 3u + 3u);
    EXPECT_EQ(catalog_.GetSelectedFormation(3'000), 1);
}

// The catalogue's own records take their folder from their id; a vehicle
// read from a user folder keeps that folder whatever free id it took.
TEST_F(CatalogueTest, VehicleFoldersFollowTheIdButUserVehiclesKeepTheirOwn) {
    WriteCatalogue("TrainData.dat", 1);
    kvtest::WriteUserVehicle(root_, "Five", TestUserRecord(500, "Five"));
    kvtest::WriteUserVehicle(root_, "Big", TestUserRecord(2'000, "Big"));
    ASSERT_EQ(catalog_.Load(), 1);
    // Catalogue records at both sides of the id rule.
    ASSERT_EQ(catalog_.AddFileRecord({TestCatalogueRecord(), TestCatalogueRecord()}, 999), 1);
    // Catalogue records change folder between 999 and 1,000, while user vehicles 500 and 2,000
    // keep theirs on either side of it. An unknown id gives the start of the path for its range
    // with no vehicle folder after it.
    const struct {
        int32_t id;
        const char* folder;
    } cases[] = {
        {500, "Train\\User\\Five"},
        {2'000, "Train\\User\\Big"},
        {999, "train\\Veh"},
        {1'000, "Train\\User\\Veh"},
        {0, "train\\Veh"},
        {5, "train\\"}, // unknown
        {5'000, "Train\\User\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(catalog_.GetVehicleFolder(c.id), c.folder) << c.id;
}

TEST_F(CatalogueTest, IconsComeFromTheVehiclesFolder) {
    // The device is made before any icon is loaded, because an icon becomes a texture. Being
    // local, it is gone at the end of the test.
    gfxtest::EngineDevice device;
    ASSERT_EQ(device.created(), 1);
    WriteCatalogue("TrainData.dat", 1);
    kvtest::WriteUserVehicle(root_, "Thousand", TestUserRecord(1'000, "Thousand"));
    const std::vector<uint32_t> pixels(8 * 4, 0xFF336699u);
    const std::vector<uint8_t> icon = gpux::EncodeTga32(pixels.data(), 8, 4);
    std::filesystem::create_directories(root_ + "/Train/Veh");
    // The size is the last letter of the file name: s, m or l. Each vehicle here gets one file
    // only, so a request for a size without a file has to give null and not another size's icon.
    ASSERT_TRUE(kvtest::WriteFile(root_ + "/Train/Veh/tricons.tga", icon));
    ASSERT_TRUE(kvtest::WriteFile(root_ + "/Train/User/Thousand/triconl.tga", icon));
    kvtest::WriteUserVehicle(root_, "Five", TestUserRecord(500, "Five"));
    ASSERT_TRUE(kvtest::WriteFile(root_ + "/Train/User/Five/triconm.tga", icon));
    ASSERT_EQ(catalog_.Load(), 1);
    EXPECT_NE(catalog_.LoadIcon(500, int(VehicleIconSize::Medium)), nullptr) << "a user vehicle below id 1,000";
    EXPECT_NE(catalog_.LoadIcon(0, int(VehicleIconSize::Small)), nullptr);
    EXPECT_EQ(catalog_.LoadIcon(0, int(VehicleIconSize::Medium)), nullptr); // no such file
    EXPECT_NE(catalog_.LoadIcon(1'000, int(VehicleIconSize::Large)), nullptr);
    // Three sizes exist, numbered from 0, so 3 and -1 lie just outside on either side and must
    // give null.
    EXPECT_EQ(catalog_.LoadIcon(1'000, 3), nullptr);
    EXPECT_EQ(catalog_.LoadIcon(1'000, -1), nullptr);
    EXPECT_EQ(catalog_.LoadIcon(5, int(VehicleIconSize::Small)), nullptr); // unknown vehicle
}

// The catalogue rows' icon cache with the game's own source: a user vehicle
// whose id lies below the user range finds its medium icon in its own user
// folder.
TEST_F(CatalogueTest, TheIconCacheFindsAUserVehiclesIconsBelowTheUserRange) {
    gfxtest::EngineDevice device;
    ASSERT_EQ(device.created(), 1);
    WriteCatalogue("TrainData.dat", 1);
    const std::vector<uint32_t> pixels(8 * 4, 0xFF336699u);
    kvtest::WriteUserVehicle(root_, "Five", TestUserRecord(500, "Five"));
    ASSERT_TRUE(kvtest::WriteFile(root_ + "/Train/User/Five/triconm.tga", gpux::EncodeTga32(pixels.data(), 8, 4)));
    ASSERT_EQ(catalog_.Load(), 1);
    // The cache is not handed the catalogue; the game's own icon source has to reach it through
    // this table. It is set back to null at the end because catalog_ goes with the fixture.
    SingletonTable.vehicleCatalog = &catalog_;
    SetIconSource(nullptr);
    // The id list is global, so it is copied here and put back below. For this test it holds
    // vehicle 500 alone, with -1 everywhere else.
    const auto saved = VehicleIdList;
    VehicleIdList.fill(-1);
    VehicleIdList[0] = 500;
    UiIconCache& cache = IconCacheB(); // the catalogue's medium rows
    const int slot = cache.FindOrLoad(500);
    EXPECT_EQ(cache.GetSlot(slot).key, 500);
    EXPECT_NE(cache.GetSlot(slot).texture, nullptr);
    // The cache outlives this test, but the device does not, so the textures are released first.
    // The keys are then cleared, or a later search for 500 could hit a slot that has no texture.
    cache.ReleaseTextures();
    for (int k = 0; k < cache.SlotCount(); ++k) cache.GetSlot(k).key = -1;
    VehicleIdList = saved;
    SingletonTable.vehicleCatalog = nullptr;
}

// --------------------------------------------------------------- names

TEST_F(CatalogueTest, NameFilesFillTheNameTables) {
    // No catalogue has been written yet, so the folder for the name files has to be made here.
    std::filesystem::create_directories(root_ + "/Train");
    ASSERT_TRUE(kvtest::WriteFile(root_ + "/Train/TrainDataJ.ini",
        "[Railroad Company]\nSYSTEM=3\nUSER=1\n#0000=Kita\n#0001=\"Minami\"\n#1000=Jibun\n"
        "[Train Type]\nDATA=2\n#0000=Tokkyu\n#0001=Futsu\n"));
    ASSERT_TRUE(kvtest::WriteFile(root_ + "/Train/TrainDataE.ini",
        "[Railroad Company]\nSYSTEM=2\n#0000=North\n#0001=South\n[Train Type]\nDATA=1\n#0000=Express\n"));
    std::vector<CatalogueRecord> records(3, TestCatalogueRecord());
    records[1].companyIndex = 1;
    records[2].companyIndex = 1'005;
    kvtest::WriteCatalogueFile(root_ + "/Train/TrainData.dat", records);
    ASSERT_EQ(catalog_.Load(), 1);

    struct Case {
        int language;
        int32_t index;
        std::u16string company;
    };
    // The count, not the keys, sets the table's length: SYSTEM=3 with two keys gives "ERR" at 2
    // and nothing at 3. Past the table, 500 gives nothing, but 1,000 and 1,005 give "User", even
    // for language 1, whose file is absent. Quotes around a name are not part of it, and a
    // language out of range gives an empty text.
    const Case companies[] = {
        {0, 0, u"Kita"},
        {0, 1, u"Minami"},
        {0, 2, u"ERR"}, // a missing key
        {0, 3, u""},
        {0, 500, u""},
        {0, 1'005, u"User"},
        {0, -1, u""},
        {2, 1, u"South"},
        {1, 0, u""}, // a missing file
        {1, 1'000, u"User"},
        {9, 0, u""},
        {-1, 0, u""},
    };
    for (const Case& c : companies)
        EXPECT_EQ(catalog_.GetCompanyName(c.language, c.index), c.company) << c.language << " " << c.index;
    EXPECT_EQ(catalog_.GetTypeName(0, 1), u"Futsu");
    EXPECT_EQ(catalog_.GetTypeName(2, 0), u"Express");
    EXPECT_EQ(catalog_.GetTypeName(2, 1), u"");
    EXPECT_EQ(catalog_.GetTypeName(0, -1), u"");
    EXPECT_EQ(catalog_.GetTypeNameOf(0, catalog_.FindRecord(0)), u"Tokkyu");
    EXPECT_EQ(catalog_.GetCompanyNameOf(2, catalog_.FindRecord(1)), u"South");
    EXPECT_EQ(catalog_.GetCompanyNameOf(2, nullptr), u"");
    // The records carry the Japanese company names.
    EXPECT_EQ(FieldText(catalog_.FindRecord(1)->CompanyName), u"Minami");
    EXPECT_EQ(FieldText(catalog_.FindRecord(2)->CompanyName), u"User");
}

TEST_F(CatalogueTest, ANameFileCountIsReadNoFurtherThanItsKeysGo) {
    std::filesystem::create_directories(root_ + "/Train");
    // Keys have four digits, so the last possible one is 9,999 and two billion entries must not be
    // set up. Index 9,998 is inside the table without a key and gives "ERR"; 10,000 is past it and
    // gives "User". A negative count is an empty table.
    ASSERT_TRUE(kvtest::WriteFile(
        root_ + "/Train/TrainDataJ.ini", "[Railroad Company]\nSYSTEM=2000000000\n#9999=Last\n[Train Type]\nDATA=-4\n"));
    WriteCatalogue("TrainData.dat", 1);
    ASSERT_EQ(catalog_.Load(), 1);
    EXPECT_EQ(catalog_.GetCompanyName(0, 9'998), u"ERR");
    EXPECT_EQ(catalog_.GetCompanyName(0, 9'999), u"Last");
    EXPECT_EQ(catalog_.GetCompanyName(0, 10'000), u"User");
    EXPECT_EQ(catalog_.GetTypeName(0, 0), u"");
}

TEST_F(CatalogueTest, LookupsOfUnknownVehiclesGiveTheirDefaults) {
    WriteCatalogue("TrainData.dat", 1);
    ASSERT_EQ(catalog_.Load(), 1);
    EXPECT_EQ(catalog_.FindRecord(7), nullptr);
    EXPECT_EQ(catalog_.GetName(7, 0), u"");
    // Even for an unknown vehicle the view must point at something, so that callers which pass on
    // data() do not pass null.
    EXPECT_NE(catalog_.GetName(7, 1).data(), nullptr);
    EXPECT_EQ(catalog_.GetDescription(7), u"");
    EXPECT_EQ(catalog_.GetName(0, 0), u"Test");
    EXPECT_EQ(catalog_.GetKind(7), -1);
    EXPECT_EQ(catalog_.GetTopSpeed(7), -1);
    EXPECT_EQ(catalog_.GetTopSpeed(0), 120);
    EXPECT_EQ(catalog_.GetMinFormation(7), -1);
    EXPECT_EQ(catalog_.GetMaxFormation(7), -1);
    EXPECT_EQ(catalog_.GetMaxFormation(0), 3);
    // This one answers 0 where the other lookups of numbers give -1, so a caller may use it
    // directly as a yes or no.
    EXPECT_EQ(catalog_.IsOrdinaryKind(7), 0);
    EXPECT_EQ(catalog_.GetVehicleFlag(7), -1);
}

TEST_F(CatalogueTest, OrdinaryKindsAreTheKindsOfPassengerTrains) {
    std::vector<CatalogueRecord> records(kVehicleKindCount, TestCatalogueRecord());
    // Each vehicle's kind equals its id, so the loop below can use k for both. Kinds 6, 7 and 9
    // are the ones that do not count as ordinary.
    for (int k = 0; k < kVehicleKindCount; ++k) records[std::size_t(k)].kind = k;
    kvtest::WriteCatalogueFile(root_ + "/Train/TrainData.dat", records);
    ASSERT_EQ(catalog_.Load(), 1);
    const int ordinary[kVehicleKindCount] = {1, 1, 1, 1, 1, 1, 0, 0, 1, 0};
    for (int k = 0; k < kVehicleKindCount; ++k) {
        EXPECT_EQ(catalog_.IsOrdinaryKind(k), ordinary[k]) << k;
        EXPECT_EQ(catalog_.GetKind(k), k);
    }
}

TEST_F(CatalogueTest, TheChosenFormationStartsAtTheDefault) {
    WriteCatalogue("TrainData.dat", 2);
    ASSERT_EQ(catalog_.Load(), 1);
    EXPECT_EQ(catalog_.GetSelectedFormation(0), 2);
    // The vehicle flag and the chosen formation are one value under two names: what one sets, the
    // other reads. It is kept by id and not in the record, so id 50 can hold a value although no
    // vehicle has it.
    catalog_.SetVehicleFlag(0, 3);
    EXPECT_EQ(catalog_.GetSelectedFormation(0), 3);
    EXPECT_EQ(catalog_.GetVehicleFlag(1), 2);
    catalog_.SetSelectedFormation(50, 1);
    EXPECT_EQ(catalog_.GetVehicleFlag(50), 1);
}

// --------------------------------------------------------------- the vehicle list

class VehicleListTest : public CatalogueTest {
protected:
    struct Vehicle {
        int32_t kind, company, order, speed;
        int32_t availability = 1;
    };
    // Adds the vehicles with ids from firstId on, in this order.
    void Add(const std::vector<Vehicle>& vehicles, int64_t firstId) {
        // Goes around the files and hands the records straight to the catalogue. Ids are then free
        // to choose, and several calls can load them in an order that differs from the ids.
        std::vector<CatalogueRecord> records;
        for (const Vehicle& v : vehicles) {
            CatalogueRecord r = TestCatalogueRecord();
            r.kind = v.kind;
            r.companyIndex = v.company;
            r.listOrder = v.order;
            r.topSpeed = v.speed;
            r.availability = v.availability;
            records.push_back(r);
        }
        ASSERT_EQ(catalog_.AddFileRecord(records, firstId), 1);
    }
    static std::vector<int32_t> List() {
        // Only the first VehicleListCount entries belong to the present list; those behind may be
        // left from an earlier one.
        return std::vector<int32_t>(VehicleIdList.begin(), VehicleIdList.begin() + VehicleListCount);
    }
};

TEST_F(VehicleListTest, HoldsTheFirst400VehiclesOnOfferInLoadOrder) {
    std::vector<Vehicle> vehicles(450, Vehicle{0, 0, 0, 100});
    // Only availability 1 is on offer; 0 and 2 are both left out. That leaves 448 vehicles, of
    // which the list takes 400: ids 0 to 2 and 5 to 401.
    vehicles[3].availability = 0;
    vehicles[4].availability = 2;
    Add(vehicles, 0);
    catalog_.BuildVehicleList(-1);
    std::vector<int32_t> expected = {0, 1, 2};
    for (int32_t id = 5; expected.size() < 400; ++id) expected.push_back(id);
    EXPECT_EQ(List(), expected);
}

TEST_F(VehicleListTest, SortsByTheModesKeysAndKeepsTheLoadOrderOfEqualKeys) {
    // ids 10 to 15 first, then 0 and 1.
    Add({{2, 1, 0, 90}, {1, 2, 0, 80}, {1, 1, 5, 90}, {1, 1, 5, 70}, {0, 3, 1, 80}, {1, 1, 2, 90}}, 10);
    Add({{1, 1, 5, 60}, {0, 0, 0, 100}}, 0);
    struct Case {
        int mode;
        std::vector<int32_t> ids;
    };
    // Mode 0 goes by kind, company and list order; 12, 13 and 0 are equal in all three and stay as
    // loaded. Mode 1 goes by speed first: at 90, vehicle 15 comes before 12 because its list order
    // is 2 against 5. Mode 2 goes by company and then list order, mode 3 by id, and mode 4 keeps
    // the load order.
    const Case cases[] = {
        {0, {1, 14, 15, 12, 13, 0, 11, 10}},
        {1, {0, 13, 11, 14, 10, 15, 12, 1}},
        {2, {1, 10, 15, 12, 13, 0, 11, 14}},
        {3, {0, 1, 10, 11, 12, 13, 14, 15}},
        {4, {10, 11, 12, 13, 14, 15, 0, 1}},
    };
    for (const Case& c : cases) {
        catalog_.BuildVehicleList(c.mode);
        EXPECT_EQ(List(), c.ids) << c.mode;
    }
    // Turns the finished order round, shown here with the ids of mode 3. TearDown resets the
    // option for the tests that follow.
    Option(OptionId::CatalogueReversed).value = 1;
    catalog_.BuildVehicleList(3);
    EXPECT_EQ(List(), (std::vector<int32_t>{15, 14, 13, 12, 11, 10, 1, 0}));
}

TEST_F(VehicleListTest, TheSelectionFollowsItsVehicle) {
    // An empty list has no last vehicle to fall back on, so index and id both become -1.
    catalog_.BuildVehicleList(0);
    EXPECT_EQ(VehicleListCount, 0);
    EXPECT_EQ(VehicleListSelection.index, -1);
    EXPECT_EQ(VehicleListSelection.vehicleId, -1);

    Add({{3, 0, 0, 50}, {2, 0, 0, 60}, {1, 0, 0, 70}}, 0);
    catalog_.BuildVehicleList(3);
    // Nothing was selected: the last vehicle is.
    EXPECT_EQ(VehicleListSelection.index, 2);
    EXPECT_EQ(VehicleListSelection.vehicleId, 2);
    // Vehicle 0 is selected at index 0. Mode 0 sorts kinds 3, 2 and 1 into ids 2, 1, 0, so the
    // selection keeps its id and its index moves to 2.
    VehicleListSelection = {0, 0};
    catalog_.BuildVehicleList(0);
    EXPECT_EQ(VehicleListSelection.index, 2);
    EXPECT_EQ(VehicleListSelection.vehicleId, 0);
    // Id 77 is not in the list, so the last entry is taken again. The result equals the one above,
    // but here it comes from the fallback and not from following a vehicle.
    VehicleListSelection = {0, 77};
    catalog_.BuildVehicleList(0);
    EXPECT_EQ(VehicleListSelection.index, 2);
    EXPECT_EQ(VehicleListSelection.vehicleId, 0);
}

} // namespace
