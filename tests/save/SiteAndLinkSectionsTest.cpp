// The construction sites (section 17) and the map-edge lines' bytes in
// section 13 through the saved-game file: a save, load and save gives the
// same sections, and a file whose sites or lines are outside the format is
// refused before anything of the running game changes.
#include "SaveLoadTestSupport.h"

#include "world/ConstructionMap.h"
#include "world/MapEdgeLinks.h"
#include "support/ThreadedSuites.h"

KV_THREADED_SUITE(SiteAndLinkSectionsTest);

namespace kvtest {
namespace {

class SiteAndLinkSectionsTest : public SaveWorld {
protected:
    void SetUp() override {
        SaveWorld::SetUp();
        (void)sites_.Init();
        (void)links_.Create();
        SingletonTable.constructionMap = &sites_;
        SingletonTable.mapEdgeLinks = &links_;
    }
    void TearDown() override {
        SingletonTable.constructionMap = nullptr;
        SingletonTable.mapEdgeLinks = nullptr;
        SaveWorld::TearDown();
    }
    // Sites with time accumulated and a completed line with a train.
    void ShapeSitesAndLines(int seed) {
        sites_.Clear();
        (void)sites_.Init();
        sites_.StartSite(10 + seed, 20, 2, 10'800'000);
        sites_.StartSite(200, 5 + seed, 3, 10'800'000);
        sites_.Job(200, 5 + seed)->accumulator = 1'000 * seed;
        (void)links_.Create();
        links_.StartLink(0, 30 + seed, 1);
        MapEdgeLinkRecord& r = links_.records[0];
        r.progress = kLinkComplete;
        r.train[2] = 64;
        r.cars[2] = 12;
        r.active[2] = 1;
        r.x[2] = 4'000 + seed;
        links_.StartLink(1, 7, 0);
    }

    CConstructionMap sites_;
    CMapEdgeLinks links_;
};

TEST_F(SiteAndLinkSectionsTest, SaveLoadSaveKeepsTheSitesAndTheLines) {
    ShapeSitesAndLines(1);
    const GameSnapshot saved = SnapshotGame();
    ASSERT_EQ(saved[17].size(), 65'548u + 2 * 40);
    ASSERT_EQ(saved[13].size(), 69'376u);
    EXPECT_EQ(U32(saved[13], 7'440 + 32 + 8), 64u);
    const std::string path = Save("sites.kvd");
    ShapeSitesAndLines(2);
    ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << HeldMessage();
    EXPECT_TRUE(SnapshotGame() == saved);
    EXPECT_EQ(sites_.Job(200, 6)->accumulator, 1'000);
    EXPECT_EQ(links_.records[0].x[2], 4'001);
}

TEST_F(SiteAndLinkSectionsTest, OutsideSitesOrLinesRefuseTheFileAndChangeNothing) {
    ShapeSitesAndLines(1);
    const GameSnapshot goodSections = SnapshotGame();
    const Bytes good = ReadFileBytes(Save("good.kvd"));
    ShapeSitesAndLines(3);
    const GameSnapshot running = SnapshotGame();
    struct Case {
        const char* name;
        int section;
        std::size_t at;
        std::uint32_t value;
    };
    for (const Case& c : {Case{"site off the map", 17, 65'548, 300}, Case{"count past the records", 17, 65'544, 3},
             Case{"line row 255", 13, 7'440, 255}, Case{"maglev train on the high-speed line", 13, 7'440 + 40, 72}}) {
        std::vector<RawEntry> entries = EntriesOf(good);
        ASSERT_EQ(entries.size(), 25u);
        // The section stored as it is, with one field spoilt.
        Bytes section = goodSections[std::size_t(c.section)];
        PutU32(section, c.at, c.value);
        entries[std::size_t(c.section)] = {section.size(), section.size(), section};
        const std::string path = tmp_.File(std::string(c.name) + ".kvd");
        ASSERT_TRUE(WriteFile(path, ComposeFile(good, entries)));
        EXPECT_EQ(saveLoad_->ReadFile(path, 1), 0) << c.name;
        EXPECT_TRUE(SnapshotGame() == running) << c.name;
    }
}

} // namespace
} // namespace kvtest
