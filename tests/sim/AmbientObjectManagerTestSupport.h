#pragma once
// A small world for the ambient object tests: a land that is all open water
// (dry rectangles and heights on request), an empty world grid, a map view,
// fixed calendar and random seed, neighbours that record what the objects
// and the manager ask of the game, and objects that record their starts and
// steps.
#include <gtest/gtest.h>

#include "core/Random.h"
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "platform/os/ByteIO.h"
#include "sim/AmbientObject.h"
#include "sim/AmbientObjectManager.h"
#include "sim/Calendar.h"
#include "sound/PointSoundPlayer.h"
#include "world/Land.h"
#include "world/WorldGrid.h"

#include <memory>
#include <vector>

namespace kvtest {

struct AmbientCharge {
    int x, y, level;
    friend bool operator==(const AmbientCharge&, const AmbientCharge&) = default;
};

class RecordingAmbientNeighbours : public AmbientNeighbours {
public:
    const CMapView* View() override { return view; }
    std::vector<AmbientCellPos> RankedStations(int count, int c) override {
        rankedAsked.push_back({count, c});
        std::vector<AmbientCellPos> out = stations;
        if (out.size() > std::size_t(count)) out.resize(std::size_t(count));
        return out;
    }
    bool TopStation(int c, AmbientCellPos& out) override {
        topAsked.push_back(c);
        for (const auto& [classNumber, cell] : topStations)
            if (classNumber == c) {
                out = cell;
                return true;
            }
        return false;
    }
    void ChargeAirportEventCost(int x, int y, int level) override { charges.push_back({x, y, level}); }
    int32_t PassengersAt(int, int) override { return passengers; }
    void EarnAirportIncome(int32_t count, int x, int y) override { income.push_back({count, x, y}); }
    PlacedSounds* PointSounds() override { return nullptr; }
    void PlayMusic(int32_t track) override { music.push_back(track); }

    const CMapView* view = nullptr;
    std::vector<AmbientCellPos> stations;
    std::vector<std::pair<int, AmbientCellPos>> topStations;
    std::vector<std::array<int, 2>> rankedAsked;
    std::vector<int> topAsked;
    std::vector<AmbientCharge> charges;
    int32_t passengers = 0;
    std::vector<std::array<int, 3>> income;
    std::vector<int32_t> music;
};

// An object of a kind without a model that records what is asked of it.
// Its starts succeed unless told otherwise; the jet keeps the airport it
// was sent to in its kind area as the saved record holds it.
class RecordingAmbientObject : public CAmbientObject {
public:
    RecordingAmbientObject(int objectKind, CAmbientObjectManager& owner) : CAmbientObject(owner), ownKind(objectKind) {
        RecordingAmbientObject::Reset();
    }
    ~RecordingAmbientObject() override { End(); }

    void Reset() override {
        ResetBase();
        kind = ownKind;
        overlay = kind == kAmbientWhale ? 0 : 1;
        speed = 1.0f;
        airportId = -1;
    }
    int Step(int count) override {
        steps.push_back(count);
        if (endOnStep) {
            End();
            return 0;
        }
        return CAmbientObject::Step(count);
    }
    void Draw(int viewDirection, float) override { draws.push_back(viewDirection); }
    int Start(int32_t serial, const std::vector<AmbientRoutePoint>& route, int mode) override {
        starts.push_back({serial, mode});
        routes.push_back(route);
        if (!startSucceeds) return 0;
        return CAmbientObject::Start(serial, route, mode);
    }
    // The whale swims a straight line of its own.
    int StartWhale(int32_t serial) override {
        starts.push_back({serial, -1});
        if (!startSucceeds) return 0;
        return CAmbientObject::Start(serial, {{10, 10, 0}, {40, 10, 0}}, 0);
    }
    int StartAtAirport(int32_t serial, const AmbientAirportRecord& record) override {
        starts.push_back({serial, -2});
        airportsAsked.push_back(record.id);
        if (!startSucceeds) return 0;
        state = kAmbientMoving;
        id = serial;
        airportId = record.id;
        return 1;
    }
    int ShowsOnMinimap() const override { return kind == kAmbientJet ? 1 : 0; }
    void DrawModel(float heading) override { models.push_back(heading); }
    int LoadModel() override { return 0; }
    void ReleaseModel() override {}

    int ownKind;
    bool startSucceeds = true;
    bool endOnStep = false;
    int32_t airportId = -1;
    std::vector<std::array<int32_t, 2>> starts; // serial, mode (−1 whale, −2 airport)
    std::vector<std::vector<AmbientRoutePoint>> routes;
    std::vector<int32_t> airportsAsked;
    std::vector<int> steps;
    std::vector<int> draws;
    std::vector<float> models;

protected:
    void SaveKindFields(AmbientKindFields area) const override {
        std::fill(area.begin(), area.end(), uint8_t(0));
        if (kind != kAmbientJet) return;
        os::ByteWriter out(area.subspan(kJetAirportIdField, 4));
        out.i32(airportId);
    }
    void LoadKindFields(AmbientConstKindFields area) override {
        if (kind != kAmbientJet) return;
        os::ByteReader in(area.subspan(kJetAirportIdField, 4));
        airportId = in.i32();
    }
};

// A block of section 20's layout with the records given: no serial, no
// chosen airport, event day 5, no whale visits.
inline std::vector<uint8_t> BlockOf(
    const std::vector<AmbientAirportRecord>& airports, const std::vector<AmbientObjectRecord>& objects) {
    os::ByteWriter out;
    out.u32(kAmbientSectionLayout);
    out.u32(0);
    out.u32(uint32_t(objects.size()));
    out.u32(uint32_t(airports.size()));
    out.i32(0);  // serial
    out.i32(0);  // next airport id
    out.i32(-1); // chosen airport id
    out.i32(5);  // event day
    out.zeros(24);
    for (const AmbientAirportRecord& a : airports) WriteAirportRecord(out, a);
    std::vector<uint8_t> bytes = out.take();
    for (const AmbientObjectRecord& r : objects) {
        const std::size_t at = bytes.size();
        bytes.resize(at + r.Size());
        r.Write(std::span<uint8_t>(bytes).subspan(at));
    }
    return bytes;
}

// A record of an object of a kind flying a path of three cells.
inline AmbientObjectRecord RecordOf(int kind) {
    AmbientObjectRecord r;
    r.kind = kind;
    r.state = kAmbientMoving;
    r.cell = {10, 10, 12};
    r.path.resize(3);
    for (std::size_t i = 0; i < r.path.size(); ++i) r.path[i].cell = {int16_t(10 + i), 10, 12};
    // A jet serves an airport whose approach and lift-off points lie on the
    // map, as a started jet's do.
    if (kind == kAmbientJet) {
        os::ByteWriter out(std::span<uint8_t>(r.kindFields).first(4));
        out.i16(100); // airport x
        out.i16(100); // airport y
    }
    return r;
}

class AmbientFixture : public ::testing::Test {
protected:
    void SetUp() override {
        land_->cells.assign(kLandCellCount, LandCell{});
        land_->heights.assign(kLandHeightCount, 0);
        for (LandCell& c : land_->cells) c.waterClass = kLandUnderWater;
        SingletonTable.land = land_.get();
        SingletonTable.worldGrid = grid_.get();
        view_->zoom = 1.0f;
        GameCalendar = GameCalendarRecord{};
        SeedRandom(1);
        manager_ = std::make_unique<CAmbientObjectManager>();
        manager_->SetNeighbours(&neighbours_);
        for (int kind = 0; kind < kAmbientKindCount; ++kind) {
            auto object = std::make_unique<RecordingAmbientObject>(kind, *manager_);
            objects_[std::size_t(kind)] = object.get();
            manager_->ReplaceObject(kind, std::move(object));
        }
    }
    void TearDown() override {
        manager_.reset();
        SingletonTable.worldGrid = nullptr;
        SingletonTable.land = nullptr;
        GameCalendar = GameCalendarRecord{};
    }

    // Gives the objects a map view to place and draw themselves in.
    void UseView(int direction = 0) {
        view_->direction = direction;
        neighbours_.view = view_.get();
    }
    // Dry land over a rectangle of cells (inclusive), its corners at a
    // height.
    void Dry(int x0, int y0, int x1, int y1, int height = 12) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                Land(x, y).waterClass = kLandDry;
                SetCorners(x, y, height);
            }
    }
    void SetCorners(int x, int y, int height) {
        for (const int offset : {0, 1, int(kLandCorners), int(kLandCorners) + 1})
            land_->heights[std::size_t(y) * kLandCorners + std::size_t(x) + std::size_t(offset)] = uint8_t(height);
    }
    // Each cell's lowest corner from the heights set, as the land keeps it.
    void SettleLand() {
        for (int y = 0; y < kLandCells; ++y)
            for (int x = 0; x < kLandCells; ++x) {
                const std::size_t at = std::size_t(y) * kLandCorners + std::size_t(x);
                uint8_t lowest = 0;
                for (uint8_t k = 1; k < 4; ++k)
                    if (land_->heights[at + std::size_t(kCornerOffsets[k])] <
                        land_->heights[at + std::size_t(kCornerOffsets[lowest])])
                        lowest = k;
                Land(x, y).lowestCorner = lowest;
            }
    }
    void Rebuild() {
        SettleLand();
        manager_->RebuildGrid();
    }
    void UpdateRect(int x, int y, int width, int height) {
        SettleLand();
        manager_->UpdateGridRect(x, y, width, height);
    }
    LandCell& Land(int x, int y) { return land_->cells[std::size_t(y) * kLandCells + std::size_t(x)]; }
    RecordingAmbientObject& Object(int kind) { return *objects_[std::size_t(kind)]; }
    std::vector<int> ActiveKinds() const {
        std::vector<int> kinds;
        for (const CAmbientObject* o : manager_->ActiveObjects()) kinds.push_back(o->kind);
        return kinds;
    }
    // A structure cell written into the world grid and reported.
    void PutStructure(int category, int subtype, int direction, int x, int y, int level) {
        CellRecord& c = *grid_->CellAt(level, x, y);
        c = CellRecord{};
        c.category = uint8_t(category);
        c.subtype = uint8_t(subtype);
        c.direction = uint8_t(direction);
        manager_->OnStructurePlaced(x, y, level);
    }
    void RemoveStructure(int count, int x, int y, int level) {
        manager_->OnStructureRemoved(count, x, y, level);
        *grid_->CellAt(level, x, y) = CellRecord{};
    }

    std::unique_ptr<CLand> land_ = std::make_unique<CLand>();
    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    std::unique_ptr<CMapView> view_ = std::make_unique<CMapView>();
    RecordingAmbientNeighbours neighbours_;
    std::unique_ptr<CAmbientObjectManager> manager_;
    std::array<RecordingAmbientObject*, kAmbientKindCount> objects_{};
};

} // namespace kvtest
