// The fireworks' launch sites (section 23) through the saved-game file: a
// save, load and save gives the same sections, a file without the section
// or of another version loads without sites, and one whose sites are
// outside the format is refused before anything of the running game changes.
#include "SaveLoadTestSupport.h"

#include "sim/Fireworks.h"
#include "support/ThreadedSuites.h"

KV_THREADED_SUITE(FireworksSectionTest);

namespace kvtest {
namespace {

class FireworksSectionTest : public SaveWorld {
protected:
    void SetUp() override {
        SaveWorld::SetUp();
        fireworks_ = std::make_unique<CFireworks>();
        SingletonTable.fireworks = fireworks_.get();
    }
    void TearDown() override {
        SingletonTable.fireworks = nullptr;
        fireworks_.reset();
        SaveWorld::TearDown();
    }
    void ShapeSites(int seed) {
        ASSERT_EQ(fireworks_->Load({}), 1);
        fireworks_->AddLaunchSite(10 + seed, 20, 2);
        fireworks_->AddLaunchSite(200, 5 + seed, 3);
        fireworks_->AddLaunchSite(255, 255, 15);
        fireworks_->RemoveLaunchSite(10 + seed, 20, 2);
    }
    // The good file with section 23 replaced, stored as it is.
    std::string WithSection(const Bytes& good, const Bytes& section, const std::string& name) {
        std::vector<RawEntry> entries = EntriesOf(good);
        entries[23] = {section.size(), 0, section};
        const std::string path = tmp_.File(name + ".kvd");
        EXPECT_TRUE(WriteFile(path, ComposeFile(good, entries)));
        return path;
    }

    std::unique_ptr<CFireworks> fireworks_;
};

TEST_F(FireworksSectionTest, SaveLoadSaveKeepsTheSitesAndTheSelection) {
    ShapeSites(1);
    const GameSnapshot saved = SnapshotGame();
    ASSERT_EQ(saved[23].size(), 20u + 2 * 12);
    const std::string path = Save("fireworks.kvd");
    ShapeSites(2);
    ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << HeldMessage();
    EXPECT_TRUE(SnapshotGame() == saved);
    EXPECT_EQ(fireworks_->selected, 1);
    EXPECT_EQ(fireworks_->nextNumber, 3);
    ASSERT_NE(fireworks_->SelectedSite(), nullptr);
    EXPECT_EQ(fireworks_->SelectedSite()->y, 6);
}

TEST_F(FireworksSectionTest, AFileWithoutSitesOrOfAnotherVersionLoadsWithout) {
    ShapeSites(1);
    const GameSnapshot shaped = SnapshotGame();
    const Bytes good = ReadFileBytes(Save("good.kvd"));
    Bytes otherVersion(20, 0);
    PutU32(otherVersion, 0, 2);
    for (const Bytes& section : {Bytes{}, otherVersion}) {
        SCOPED_TRACE(section.size());
        ShapeSites(3);
        ASSERT_EQ(saveLoad_->ReadFile(WithSection(good, section, "other"), 1), 1) << HeldMessage();
        EXPECT_TRUE(fireworks_->sites.empty());
    }
    // The section as it was saved, stored so, is taken.
    ShapeSites(4);
    ASSERT_EQ(saveLoad_->ReadFile(WithSection(good, shaped[23], "same"), 1), 1) << HeldMessage();
    EXPECT_EQ(fireworks_->sites.size(), 2u);
}

TEST_F(FireworksSectionTest, OutsideSitesRefuseTheFileAndChangeNothing) {
    ShapeSites(1);
    const GameSnapshot goodSections = SnapshotGame();
    const Bytes good = ReadFileBytes(Save("good.kvd"));
    ShapeSites(3);
    const GameSnapshot running = SnapshotGame();
    struct Case {
        const char* name;
        std::size_t at;
        std::uint32_t value;
    };
    for (const Case& c : {Case{"x off the map", 20, 0x0000'0100}, Case{"level 16", 24, 16}, Case{"size word", 4, 45},
             Case{"count past the sites", 8, 3}}) {
        Bytes section = goodSections[23];
        PutU32(section, c.at, c.value);
        EXPECT_EQ(saveLoad_->ReadFile(WithSection(good, section, c.name), 1), 0) << c.name;
        EXPECT_TRUE(SnapshotGame() == running) << c.name;
    }
}

} // namespace
} // namespace kvtest
