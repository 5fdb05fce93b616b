#pragma once
// A small world for the ambient kinds' tests: a land that is all open sea
// at height 0, an empty world grid, a map view the tests may put on screen,
// fixed calendar and random seed, a manager with its own objects, and the
// manager tests' recording neighbours.
#include <gtest/gtest.h>

#include "core/Random.h"
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "sim/AmbientJet.h"
#include "sim/AmbientKinds.h"
#include "sim/AmbientObjectManager.h"
#include "AmbientObjectManagerTestSupport.h"
#include "sim/AmbientWhale.h"
#include "sim/Calendar.h"
#include "world/Land.h"
#include "world/WorldGrid.h"

#include <array>
#include <memory>
#include <vector>

namespace kvtest {

// A landing's booked income: units, cell x, cell y.
using Income = std::array<int, 3>;

class AmbientWorldFixture : public ::testing::Test {
protected:
    void SetUp() override {
        land_->heights.assign(kLandHeightCount, 0);
        land_->cells.assign(kLandCellCount, LandCell{});
        for (LandCell& c : land_->cells) c.waterClass = kLandUnderWater;
        SingletonTable.land = land_.get();
        SingletonTable.worldGrid = grid_.get();
        view_->zoom = 1.0f;
        neighbours_.view = view_.get();
        GameCalendar = GameCalendarRecord{};
        GameCalendar.month = 1;
        GameCalendar.day = 10;
        GameCalendar.hour = 10;
        SeedRandom(1);
        manager_ = std::make_unique<CAmbientObjectManager>();
        manager_->SetNeighbours(&neighbours_);
    }
    void TearDown() override {
        manager_.reset();
        SingletonTable.worldGrid = nullptr;
        SingletonTable.land = nullptr;
        GameCalendar = GameCalendarRecord{};
    }

    template<typename Kind>
    Kind& Idle(int kind) {
        Kind* object = dynamic_cast<Kind*>(manager_->GetIdleObject(kind));
        EXPECT_NE(object, nullptr);
        return *object;
    }
    // Marks a cell of the ambient grid (a structure there).
    void Block(int x, int y, int level) { manager_->CellAt(x, y, level)->flags |= kAmbientStructure; }
    void ClearGrid() {
        for (int level = 0; level < kAmbientLevels; ++level)
            for (int y = 0; y < kAmbientSide; ++y)
                for (int x = 0; x < kAmbientSide; ++x) manager_->CellAt(x, y, level)->flags = 0;
    }
    // Level-0 cells of a rectangle (inclusive) made solid ground.
    void Ground(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) manager_->CellAt(x, y, 0)->flags |= kAmbientSolid;
    }
    // Steps an object one step at a time until the predicate holds; false
    // when it has not after `most` steps (or the object ended first).
    template<typename Predicate>
    bool StepUntil(CAmbientObject& object, Predicate done, int most = 20'000) {
        for (int i = 0; i < most; ++i) {
            if (done()) return true;
            if (!object.Step(1)) return done();
        }
        return done();
    }

    // An object's saved record, and a record read back from its bytes.
    static std::vector<uint8_t> SavedRecord(const CAmbientObject& object) {
        std::vector<uint8_t> bytes(object.GetSaveSize());
        EXPECT_EQ(object.Save(bytes), bytes.size());
        return bytes;
    }
    static AmbientObjectRecord ReadRecord(const std::vector<uint8_t>& bytes) {
        AmbientObjectRecord record;
        EXPECT_EQ(record.Read(bytes), bytes.size());
        return record;
    }

    std::unique_ptr<CLand> land_ = std::make_unique<CLand>();
    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    std::unique_ptr<CMapView> view_ = std::make_unique<CMapView>();
    RecordingAmbientNeighbours neighbours_;
    std::unique_ptr<CAmbientObjectManager> manager_;
};

} // namespace kvtest
