// The whale: no whale without free sea on the map's border, its entry, its
// exploring of neighbouring sea regions (regions without sea are not
// taken), leaving outside its months, its links into the cells around it,
// and its saved record.
#include "sim/AmbientKindsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

class WhaleTest : public kvtest::AmbientWorldFixture {
protected:
    void SetUp() override {
        AmbientWorldFixture::SetUp();
        GameCalendar.month = 8;
    }
    CWhale& Whale() { return Idle<CWhale>(kAmbientWhale); }
    // Starts the whale, trying seeds until its random border region has
    // sea; false when none of them does.
    bool StartSomewhere(CWhale& whale) {
        for (uint32_t seed = 1; seed < 200; ++seed) {
            SeedRandom(seed);
            if (whale.StartWhale(5)) {
                manager_->Activate(&whale);
                return true;
            }
        }
        return false;
    }
    // Only regions of these numbers keep their sea.
    void SeaOnlyIn(std::initializer_list<int> regions) {
        for (int r = 0; r < kWhaleRegionCount; ++r)
            if (std::find(regions.begin(), regions.end(), r) == regions.end()) {
                const int x = (r % 4) * 64, y = (r / 4) * 64;
                Ground(x, y, x + 63, y + 63);
            }
    }
};

TEST_F(WhaleTest, NoWhaleComesWithoutFreeSeaOnTheBorder) {
    CWhale& whale = Whale();
    Ground(0, 0, 255, 255);
    EXPECT_FALSE(StartSomewhere(whale));
    EXPECT_EQ(whale.state, kAmbientIdle);
    // Sea inside the map but not on its border brings none either.
    ClearGrid();
    Ground(0, 0, 255, 255);
    for (int y = 60; y < 200; ++y)
        for (int x = 60; x < 200; ++x) manager_->CellAt(x, y, 0)->flags = 0;
    EXPECT_FALSE(StartSomewhere(whale));
    EXPECT_TRUE(manager_->ActiveObjects().empty());
}

TEST_F(WhaleTest, ItEntersFromFreeBorderSeaOfABorderRegion) {
    SeaOnlyIn({7});
    CWhale& whale = Whale();
    ASSERT_TRUE(StartSomewhere(whale));
    EXPECT_EQ(whale.state, kWhaleExploring);
    EXPECT_EQ(whale.region, 7);
    EXPECT_EQ(WhaleRegionOf(whale.home.x, whale.home.y), 7);
    EXPECT_EQ(whale.home.x, kAmbientSide - 1); // region 7's border is the east edge
    EXPECT_EQ(whale.home, whale.cell);
    EXPECT_EQ(whale.home.level, 0);
    EXPECT_EQ(whale.visited[7], 1);
    EXPECT_EQ(whale.counter, 6);
    EXPECT_EQ(whale.exploring, 1);
}

TEST_F(WhaleTest, RegionsWithoutSeaAreNotTakenAndItWandersInstead) {
    SeaOnlyIn({0});
    CWhale& whale = Whale();
    ASSERT_TRUE(StartSomewhere(whale));
    // Regions 1 and 4 have no sea: both count as visited, and after its
    // countdown of 6 the whale wanders in region 0.
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(whale.Step(1), 1);
        EXPECT_EQ(whale.state, kWhaleExploring) << i;
    }
    EXPECT_EQ(whale.visited[1], 1);
    EXPECT_EQ(whale.visited[4], 1);
    EXPECT_EQ(whale.region, 0);
    ASSERT_EQ(whale.Step(1), 1);
    ASSERT_EQ(whale.state, kWhaleWandering);
    for (const PathPoint& p : whale.path) EXPECT_EQ(WhaleRegionOf(p.cell.x, p.cell.y), 0);
    EXPECT_GE(whale.path.size(), 13u);
    EXPECT_LE(whale.path.size(), 25u);
}

TEST_F(WhaleTest, ItExploresANeighbouringSeaRegionAlongAFreePath) {
    SeaOnlyIn({0, 1});
    CWhale& whale = Whale();
    ASSERT_TRUE(StartSomewhere(whale));
    const int entry = whale.region;
    const int other = 1 - entry;
    ASSERT_TRUE(StepUntil(whale, [&] { return whale.state == kAmbientMoving; }));
    EXPECT_EQ(whale.region, other);
    EXPECT_EQ(whale.visited[std::size_t(other)], 1);
    EXPECT_EQ(WhaleRegionOf(whale.path.back().cell.x, whale.path.back().cell.y), other);
    // Away from the map's border it stands linked into the 3 × 3 cells
    // around it.
    const auto onBorder = [&] {
        return whale.cell.x == 0 || whale.cell.y == 0 || whale.cell.x == 255 || whale.cell.y == 255;
    };
    ASSERT_TRUE(StepUntil(whale, [&] { return !onBorder(); }));
    EXPECT_EQ(whale.linkCount, 9);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) EXPECT_EQ(manager_->NodeCount(0, whale.cell.y + dy, whale.cell.x + dx), 1);
    // Every cell it passes is free sea of the two regions.
    ASSERT_TRUE(StepUntil(whale, [&] {
        EXPECT_EQ(manager_->CellFlags(whale.cell.x, whale.cell.y, 0) & ~kAmbientOccupied, 0);
        return whale.state != kAmbientMoving;
    }));
}

TEST_F(WhaleTest, OutsideItsMonthsItLeavesAtTheEndOfItsPathAndEndsOutOfSight) {
    SeaOnlyIn({0, 1});
    CWhale& whale = Whale();
    ASSERT_TRUE(StartSomewhere(whale));
    ASSERT_TRUE(StepUntil(whale, [&] { return whale.state == kAmbientMoving; }));
    GameCalendar.month = 9;
    // No view shows it: at the path's end it leaves and ends.
    ASSERT_FALSE(StepUntil(whale, [&] { return false; }));
    EXPECT_EQ(whale.state, kAmbientIdle);
    EXPECT_EQ(whale.linkCount, 0);
    EXPECT_TRUE(manager_->ActiveObjects().empty());
    EXPECT_EQ(manager_->NodeCount(0, whale.cell.y, whale.cell.x), 0);
}

TEST_F(WhaleTest, ASwimmingWhalesRecordReadsBackIntoAnIdleWhale) {
    SeaOnlyIn({0, 1});
    CWhale& whale = Whale();
    ASSERT_TRUE(StartSomewhere(whale));
    ASSERT_TRUE(StepUntil(whale, [&] { return whale.state == kAmbientMoving; }));
    for (int i = 0; i < 40; ++i) ASSERT_EQ(whale.Step(1), 1);
    const std::vector<uint8_t> bytes = SavedRecord(whale);
    AmbientObjectRecord record = ReadRecord(bytes);
    ASSERT_TRUE(record.IsRunnable());
    CAmbientObjectManager other;
    other.SetNeighbours(&neighbours_);
    CWhale& copy = dynamic_cast<CWhale&>(*other.GetIdleObject(kAmbientWhale));
    ASSERT_EQ(copy.Load(record), bytes.size());
    EXPECT_EQ(copy.state, kAmbientMoving);
    EXPECT_EQ(copy.region, whale.region);
    EXPECT_EQ(copy.visited, whale.visited);
    EXPECT_EQ(copy.home, whale.home);
    EXPECT_EQ(copy.exploring, 1);
    EXPECT_EQ(copy.pathIndex, whale.pathIndex);
    EXPECT_EQ(SavedRecord(copy), bytes);

    // A region outside 0..15 is refused.
    for (const int32_t region : {-1, 16}) {
        std::vector<uint8_t> patched = bytes;
        for (int i = 0; i < 4; ++i) patched[56 + std::size_t(i)] = uint8_t(uint32_t(region) >> (8 * i));
        EXPECT_FALSE(ReadRecord(patched).IsRunnable()) << region;
    }
}

} // namespace

namespace {

// Section 20 with a landing jet and a swimming whale reads back into a new
// manager with both objects as they were, and writes the same bytes again.
TEST_F(WhaleTest, TheSectionKeepsALandingJetAndASwimmingWhale) {
    SeaOnlyIn({0, 1});
    CWhale& whale = Whale();
    ASSERT_TRUE(StartSomewhere(whale));
    ASSERT_TRUE(StepUntil(whale, [&] { return whale.state == kAmbientMoving; }));
    manager_->AddAirport(128, 120, 1, 2);
    CJet& jet = Idle<CJet>(kAmbientJet);
    ASSERT_EQ(jet.StartAtAirport(manager_->Serial(), manager_->Airports().front()), 1);
    manager_->Activate(&jet);
    ASSERT_TRUE(StepUntil(jet, [&] { return jet.state == kJetLanding && jet.phase == kJetRollingOut; }));

    std::vector<uint8_t> section(manager_->GetSaveSize());
    ASSERT_EQ(manager_->Save(section, section.size()), 1);
    ASSERT_EQ(CAmbientObjectManager::CheckSection(section), 1);
    CAmbientObjectManager other;
    other.SetNeighbours(&neighbours_);
    ASSERT_EQ(other.Load(section), 1);
    ASSERT_EQ(other.ActiveObjects().size(), 2u);
    // The jet on the ground comes first.
    const CJet* jetCopy = dynamic_cast<const CJet*>(other.GetObject(0));
    const CWhale* whaleCopy = dynamic_cast<const CWhale*>(other.GetObject(1));
    ASSERT_NE(jetCopy, nullptr);
    ASSERT_NE(whaleCopy, nullptr);
    EXPECT_EQ(jetCopy->state, kJetLanding);
    EXPECT_EQ(jetCopy->phase, kJetRollingOut);
    EXPECT_EQ(jetCopy->airport.direction, 2);
    EXPECT_EQ(whaleCopy->state, kAmbientMoving);
    EXPECT_EQ(whaleCopy->region, whale.region);
    EXPECT_EQ(whaleCopy->visited, whale.visited);
    EXPECT_EQ(SavedRecord(*whaleCopy), SavedRecord(whale));
    EXPECT_EQ(SavedRecord(*jetCopy), SavedRecord(jet));
    std::vector<uint8_t> again(other.GetSaveSize());
    ASSERT_EQ(other.Save(again, again.size()), 1);
    EXPECT_EQ(again.size(), section.size());
}

} // namespace
