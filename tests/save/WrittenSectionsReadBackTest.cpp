// What the game writes, its own check accepts. For every section whose owner
// steps in the game, each seed of the section's fuzz corpus that the check
// takes is read, the owner is stepped through the hours of a day and the days
// of a month, and what it writes after each hour of the first day and after
// each day is handed to the same check, which must take it. Loading is all or
// nothing, so a section the game writes and cannot read again loses the whole
// saved game. Seeds that patch a valid section are applied to the owner's
// own fixture, written as the fuzz target writes its valid section.
#include "FleetSeedFixture.h"
#include "FuzzSection.h"
#include "core/Random.h"
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "save/SaveSectionTable.h"
#include "sim/AmbientObjectManager.h"
#include "sim/Calendar.h"
#include "sim/Fireworks.h"
#include "sim/GameClock.h"
#include "sim/StationDevelopment.h"
#include "sim/Weather.h"
#include "transport/RoadTraffic.h"
#include "transport/ShipManager.h"
#include "world/ConstructionMap.h"
#include "world/Land.h"
#include "world/MapEdgeLinks.h"
#include "world/WorldGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int64_t kHourMs = 3'600'000;
constexpr int kHoursADay = 24;
constexpr int kDaysAMonth = 30;
// The fireworks' month is stepped for a week, which holds its display night.
constexpr int kDaysAWeek = 7;
// A frame of play: the game steps its owners at about this rate.
constexpr int kFramesAnHour = 60;
constexpr std::int64_t kFrameMs = kHourMs / kFramesAnHour;

// An owner as the harness drives it: its scene, how it reads, steps and
// writes, and the check its writing must pass.
class Owner {
public:
    virtual ~Owner() = default;
    // 1 when the check takes the bytes; then they are read, which must work.
    virtual int Take(std::span<const std::uint8_t> bytes) = 0;
    // A seed of the mode given, its mode byte taken off: 1 when taken. Mode
    // 0 holds the section's bytes; the other modes patch a valid section and
    // are taken only by owners whose fixture writes that valid section.
    virtual int TakeSeed(int mode, std::span<const std::uint8_t> body) { return mode == 0 ? Take(body) : 0; }
    // One game hour of the calendar date given.
    virtual void Hour(const GameCalendarRecord& date) = 0;
    virtual Bytes Written() = 0;
    virtual int Check(std::span<const std::uint8_t> bytes) = 0;
};

// An owner read and written through its row of the section table.
class RowOwner : public Owner {
public:
    explicit RowOwner(int section) : row_(SaveSectionRows()[std::size_t(section)]) {}
    int Take(std::span<const std::uint8_t> bytes) override {
        if (Check(bytes) != 1) return 0;
        StagedSections staged(1);
        staged.At(row_.index).bytes = bytes;
        EXPECT_EQ(row_.read(row_, staged.At(row_.index)), 1) << row_.name << ": checked bytes not read";
        return 1;
    }
    Bytes Written() override {
        std::uint64_t size = 0;
        EXPECT_EQ(row_.size(row_, size), 1);
        Bytes bytes(size);
        EXPECT_EQ(row_.write(row_, bytes), 1);
        return bytes;
    }
    int Check(std::span<const std::uint8_t> bytes) override {
        StagedSections staged(1);
        staged.At(row_.index).bytes = bytes;
        return CheckStagedSection(row_, staged);
    }

protected:
    const SaveSectionRow& row_;
};

// Frames of an hour at the frame advance given, each through `frame`.
void Frames(const std::function<void()>& frame) {
    PlayState.frameAdvance = kFrameMs;
    for (int f = 0; f < kFramesAnHour; ++f) {
        frame();
        PlayState.gameTime += kFrameMs;
    }
}

// ------------------------------------------------------------ the owners

// Open water over the whole map, a port, neighbours that take and give
// containers.
class SeaNeighbours final : public ShipNeighbours {
public:
    int MoveContainer(int, int, int, int) override { return 1; }
    const CMapView* View() override { return &view; }
    CMapView view;
};

class Ships final : public RowOwner {
public:
    Ships() : RowOwner(19) {
        land_->cells.assign(kLandCellCount, LandCell{});
        for (LandCell& c : land_->cells) c.waterClass = kLandUnderWater;
        SingletonTable.land = land_.get();
        SingletonTable.worldGrid = grid_.get();
        neighbours_.view.zoom = 1.0f;
        ships_ = std::make_unique<CShipManager>();
        ships_->SetNeighbours(&neighbours_);
        SingletonTable.shipManager = ships_.get();
    }
    ~Ships() override {
        ships_.reset();
        SingletonTable.shipManager = nullptr;
        SingletonTable.worldGrid = nullptr;
        SingletonTable.land = nullptr;
    }
    void Hour(const GameCalendarRecord& date) override {
        ships_->OnHour(date.month, date.hour);
        Frames([&] { ships_->AccumulateTime(kFrameMs); });
    }

private:
    std::unique_ptr<CLand> land_ = std::make_unique<CLand>();
    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    SeaNeighbours neighbours_;
    std::unique_ptr<CShipManager> ships_;
};

// Level 0 built over but for a channel of sea along the edges and a bay.
class Ambient final : public RowOwner {
public:
    Ambient() : RowOwner(20) {
        constexpr int kChannel = 3, kBay = 24, kLast = CWorldGrid::kSide - 1;
        for (int y = 0; y < CWorldGrid::kSide; ++y)
            for (int x = 0; x < CWorldGrid::kSide; ++x) {
                const int fromEdge = std::min(std::min(x, y), std::min(kLast - x, kLast - y));
                if (fromEdge >= kChannel && !(x < kBay && y < kBay)) grid_->CellAt(0, x, y)->category = CategoryHouses;
            }
        SingletonTable.worldGrid = grid_.get();
        ambient_ = std::make_unique<CAmbientObjectManager>();
        ambient_->RebuildGrid();
        ambient_->AddAirport(7, 9, 0, 2);
        SingletonTable.ambientObjects = ambient_.get();
    }
    ~Ambient() override {
        ambient_.reset();
        SingletonTable.ambientObjects = nullptr;
        SingletonTable.worldGrid = nullptr;
    }
    void Hour(const GameCalendarRecord& date) override {
        ambient_->OnHour(date.month, date.day, date.hour);
        Frames([&] { ambient_->Update(kFrameMs); });
    }

private:
    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    std::unique_ptr<CAmbientObjectManager> ambient_;
};

class Fireworks final : public RowOwner {
public:
    Fireworks() : RowOwner(23) { SingletonTable.fireworks = fireworks_.get(); }
    ~Fireworks() override { SingletonTable.fireworks = nullptr; }
    void Hour(const GameCalendarRecord& date) override {
        fireworks_->OnHour(date.month, date.hour, date.weekday);
        Frames([&] { fireworks_->Update(kFrameMs); });
    }

private:
    std::unique_ptr<CFireworks> fireworks_ = std::make_unique<CFireworks>();
};

class Clouds final : public RowOwner {
public:
    Clouds() : RowOwner(21) { SingletonTable.land = land_.get(); }
    ~Clouds() override { SingletonTable.land = nullptr; }
    void Hour(const GameCalendarRecord&) override {
        Frames([&] { land_->clouds.Advance(PlayState.gameTime, kFrameMs, 0); });
    }

private:
    std::unique_ptr<CLand> land_ = std::make_unique<CLand>(1);
};

// A screen the drops fall on.
class WeatherScreen final : public WeatherWorld {
public:
    int ViewDirection() override { return 1; }
    float Zoom() override { return 1.0f; }
    void ViewPosition(float& x, float& y) override { x = y = 0.0f; }
    int ScreenWidth() override { return 1'024; }
    int ScreenHeight() override { return 768; }
    bool OpeningSequenceRunning() override { return false; }
    int LightTintAlpha() override { return 200; }
    void DrawSprite(const WeatherSpriteDraw&) override {}
    void PlaySound(int) override {}
};

class Weather final : public RowOwner {
public:
    Weather() : RowOwner(4) {
        SetWeatherWorld(&screen_);
        ResetWeather();
    }
    ~Weather() override {
        ResetWeather();
        SetWeatherWorld(nullptr);
    }
    void Hour(const GameCalendarRecord&) override {
        UpdateWeatherHourly(PlayState.gameTime);
        Frames([] {
            UpdatePrecipitation();
            UpdateTimedEvent();
            UpdateScreenPrecipitation();
        });
    }

private:
    WeatherScreen screen_;
};

// Nobody looks, so stuck vehicles may vanish.
class BlindStreets final : public RoadTrafficNeighbours {
public:
    bool IsCellVisible(int, int) override { return false; }
    int CollectRoadCells(std::span<RoadPoint>) override { return 0; }
    std::int32_t LifetimeSample(int, int) override { return 0; }
};

// The streets of the road traffic's fuzz corpus: a street along y = 10 with
// a junction, a crossing, a level crossing and side streets.
class Roads final : public RowOwner {
public:
    Roads() : RowOwner(18) {
        SingletonTable.worldGrid = grid_.get();
        for (int x = 2; x <= 40; ++x) *grid_->CellAt(0, x, 10) = CellRecord{CategoryRoad, 0, 1};
        *grid_->CellAt(0, 12, 10) = CellRecord{CategoryRoad, 3, 0};
        *grid_->CellAt(0, 20, 10) = CellRecord{CategoryRoad, 2, 0};
        *grid_->CellAt(0, 30, 10) = CellRecord{CategoryTrack, kLevelCrossingRaised, 0};
        *grid_->CellAt(0, 41, 10) = CellRecord{CategoryRoad, 1, 1};
        for (int y = 2; y <= 18; ++y)
            if (y != 10) *grid_->CellAt(0, 12, y) = CellRecord{CategoryRoad, 0, 0};
        for (int y = 2; y < 10; ++y) *grid_->CellAt(0, 20, y) = CellRecord{CategoryRoad, 0, 0};
        for (int y = 0; y < 10; ++y) *grid_->CellAt(0, 41, y) = CellRecord{CategoryRoad, 0, 0};
        traffic_->SetNeighbours(&blind_);
        traffic_->RebuildGrid();
        SingletonTable.roadTraffic = traffic_.get();
    }
    ~Roads() override {
        SingletonTable.roadTraffic = nullptr;
        SingletonTable.worldGrid = nullptr;
    }
    void Hour(const GameCalendarRecord&) override {
        Frames([&] { traffic_->Tick(kFrameMs); });
    }

private:
    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    std::unique_ptr<CRoadTraffic> traffic_ = std::make_unique<CRoadTraffic>();
    BlindStreets blind_;
};

class Sites final : public RowOwner {
public:
    Sites() : RowOwner(17) {
        SingletonTable.worldGrid = grid_.get();
        EXPECT_EQ(sites_->Init(), 1);
        SingletonTable.constructionMap = sites_.get();
    }
    ~Sites() override {
        SingletonTable.constructionMap = nullptr;
        SingletonTable.worldGrid = nullptr;
    }
    void Hour(const GameCalendarRecord&) override {
        PlayState.frameAdvance = kFrameMs;
        sites_->Step();
    }

private:
    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    std::unique_ptr<CConstructionMap> sites_ = std::make_unique<CConstructionMap>();
};

// The development of an empty map: its timers are what the section holds,
// set to values across their range and past the ceiling, as a valid section
// of the fuzz target's seeds holds them.
class Development final : public RowOwner {
public:
    Development() : RowOwner(22) {
        SingletonTable.worldGrid = grid_.get();
        for (std::size_t i = 0; i < kDevelopmentMapCells; ++i)
            development_->timers[i] = std::uint16_t(i * 53 % (kTimerCeiling + 200));
        SingletonTable.stationDevelopment = development_.get();
    }
    ~Development() override {
        SingletonTable.stationDevelopment = nullptr;
        SingletonTable.worldGrid = nullptr;
    }
    // Mode 1: patches to the valid section; mode 2: the same to the section
    // cut short or drawn out by the signed byte before them.
    int TakeSeed(int mode, std::span<const std::uint8_t> body) override {
        if (mode == 0) return Take(body);
        Bytes image = Written();
        if (mode == 2 && !body.empty()) {
            image.resize(std::size_t(std::ptrdiff_t(image.size()) + std::int8_t(body[0])));
            body = body.subspan(1);
        }
        ApplyWordPatches(image, body);
        return Take(image);
    }
    void Hour(const GameCalendarRecord&) override {
        Frames([&] { development_->Advance(kFrameMs); });
    }

private:
    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    std::unique_ptr<CStationDevelopment> development_ = std::make_unique<CStationDevelopment>();
};

// Trains and cars: sections 12 and 13 side by side, checked together as a
// load checks them.
class Trains final : public Owner {
public:
    int Take(std::span<const std::uint8_t> bytes) override {
        if (Check(bytes) != 1) return 0;
        EXPECT_EQ(fixture_.fleet->LoadBlock12(bytes.first(kFleetSection12Size)), 1);
        EXPECT_EQ(fixture_.fleet->LoadBlock13(bytes.subspan(kFleetSection12Size)), 1);
        return 1;
    }
    // Mode 0: the bytes as section 12 beside the valid section 13; mode 1:
    // patches to the valid section 12; mode 2: patches to the valid 13.
    int TakeSeed(int mode, std::span<const std::uint8_t> body) override {
        Bytes first = fixture_.image12, second = fixture_.image13;
        if (mode == 0) first.assign(body.begin(), body.end());
        if (mode == 1) ApplyWordPatches(first, body);
        if (mode == 2) ApplyWordPatches(second, body);
        // The reader takes section 12 at its size only.
        if (first.size() != kFleetSection12Size) return 0;
        first.insert(first.end(), second.begin(), second.end());
        return Take(first);
    }
    void Hour(const GameCalendarRecord&) override {
        Frames([&] { fixture_.fleet->Tick(); });
    }
    Bytes Written() override {
        Bytes bytes(kFleetSection12Size + kFleetSection13Size);
        const std::span<std::uint8_t> all(bytes);
        EXPECT_EQ(fixture_.fleet->SaveBlock12(all.first(kFleetSection12Size)), 1);
        EXPECT_EQ(fixture_.fleet->SaveBlock13(all.subspan(kFleetSection12Size)), 1);
        return bytes;
    }
    int Check(std::span<const std::uint8_t> bytes) override {
        if (bytes.size() < kFleetSection12Size) return 0;
        return CheckFleetSections(bytes.first(kFleetSection12Size), bytes.subspan(kFleetSection12Size));
    }

private:
    FleetSeedFixture fixture_;
};

// The map-edge lines ride in the fleet's section; their own bytes have their
// own check.
class EdgeLines final : public Owner {
public:
    EdgeLines() {
        SingletonTable.worldGrid = grid_.get();
        SingletonTable.mapEdgeLinks = links_.get();
    }
    ~EdgeLines() override {
        SingletonTable.mapEdgeLinks = nullptr;
        SingletonTable.worldGrid = nullptr;
    }
    int Take(std::span<const std::uint8_t> bytes) override {
        if (Check(bytes) != 1) return 0;
        EXPECT_EQ(links_->LoadFrom(bytes), 1);
        return 1;
    }
    void Hour(const GameCalendarRecord&) override {
        links_->Grow();
        Frames([&] { links_->AdvanceTrains(); });
    }
    Bytes Written() override {
        Bytes bytes(CMapEdgeLinks::kSavedSize);
        EXPECT_EQ(links_->SaveTo(bytes), 1);
        return bytes;
    }
    int Check(std::span<const std::uint8_t> bytes) override { return CMapEdgeLinks::CheckBytes(bytes); }

private:
    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    std::unique_ptr<CMapEdgeLinks> links_ = std::make_unique<CMapEdgeLinks>();
};

// ------------------------------------------------------------ the harness

struct Section {
    const char* what;
    const char* corpus; // the fuzz target's seed folder
    // The seeds of targets that read several kinds of input start with a
    // mode byte, taken modulo this, which the owner's TakeSeed reads; 0:
    // every seed is the section's bytes.
    int modes;
    std::function<std::unique_ptr<Owner>()> make;
};

void PrintTo(const Section& section, std::ostream* out) { *out << section.what; }

std::vector<std::filesystem::path> Seeds(const char* corpus) {
    std::vector<std::filesystem::path> files;
    // The fixtures folder's folder's folder is the source tree.
    const std::filesystem::path folder =
        std::filesystem::path(KV_FIXTURES_DIR).parent_path().parent_path() / "fuzz" / "corpus" / corpus;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The calendar of hour `h` of a month that starts on a Sunday.
GameCalendarRecord DateOfHour(int month, int h) {
    GameCalendarRecord date;
    date.month = month;
    date.day = h / kHoursADay + 1;
    date.hour = h % kHoursADay;
    date.weekday = (h / kHoursADay) % 7;
    date.holiday = date.weekday == 0 ? 1 : 0;
    return date;
}

// Steps a read seed through the days given; the hour at which the owner
// first wrote what its check refuses, or -1.
int FirstRefusedHour(Owner& owner, int month, int days) {
    for (int h = 0; h < kHoursADay * days; ++h) {
        GameCalendar = DateOfHour(month, h);
        owner.Hour(GameCalendar);
        const bool looked = h < kHoursADay || (h + 1) % kHoursADay == 0;
        if (looked && owner.Check(owner.Written()) != 1) return h;
    }
    return -1;
}

class WrittenSectionsReadBack : public ::testing::TestWithParam<Section> {
protected:
    void SetUp() override {
        savedCalendar_ = GameCalendar;
        savedPlay_ = PlayState;
    }
    void TearDown() override {
        GameCalendar = savedCalendar_;
        PlayState = savedPlay_;
    }
    GameCalendarRecord savedCalendar_;
    PlayStateRecord savedPlay_;
};

TEST_P(WrittenSectionsReadBack, EveryTakenSeedSteppedThroughAMonthWritesWhatItsCheckTakes) {
    const Section& section = GetParam();
    int taken = 0;
    for (const std::filesystem::path& file : Seeds(section.corpus)) {
        Bytes bytes = ReadFile(file);
        int mode = 0;
        if (section.modes != 0) {
            if (bytes.empty()) continue;
            mode = bytes[0] % section.modes;
            bytes.erase(bytes.begin());
        }
        SCOPED_TRACE(file.filename().string());
        // A month of the ships' voyages, and a week of the fireworks' month,
        // in which the ships leave.
        for (const auto& [month, days] : {std::pair{1, kDaysAMonth}, std::pair{kFireworksMonth, kDaysAWeek}}) {
            SeedRandom(7);
            PlayState = PlayStateRecord{};
            PlayState.gameTime = 5 * kHourMs;
            const std::unique_ptr<Owner> owner = section.make();
            if (owner->TakeSeed(mode, bytes) != 1) break;
            if (month == 1) ++taken;
            EXPECT_EQ(owner->Check(owner->Written()), 1) << "as read";
            const int refused = FirstRefusedHour(*owner, month, days);
            EXPECT_EQ(refused, -1) << "written in a form its check refuses after hour " << refused << " of month "
                                   << month;
        }
    }
    EXPECT_GT(taken, 0) << "no seed of " << section.corpus << " is taken";
}

INSTANTIATE_TEST_SUITE_P(Owners, WrittenSectionsReadBack,
    ::testing::Values(Section{"Ships", "fuzz_section19", 0, [] { return std::make_unique<Ships>(); }},
        Section{"AmbientObjects", "fuzz_section20", 0, [] { return std::make_unique<Ambient>(); }},
        Section{"Fireworks", "fuzz_section23", 0, [] { return std::make_unique<Fireworks>(); }},
        Section{"RoadTraffic", "fuzz_section18", 2, [] { return std::make_unique<Roads>(); }},
        Section{"Clouds", "fuzz_section21", 0, [] { return std::make_unique<Clouds>(); }},
        Section{"Weather", "fuzz_section4", 0, [] { return std::make_unique<Weather>(); }},
        Section{"ConstructionSites", "fuzz_section13_17", 3, [] { return std::make_unique<Sites>(); }},
        Section{"MapEdgeLines", "fuzz_section13_17", 3, [] { return std::make_unique<EdgeLines>(); }},
        Section{"Development", "fuzz_section22", 3, [] { return std::make_unique<Development>(); }},
        Section{"TrainsAndCars", "fuzz_section12_13", 3, [] { return std::make_unique<Trains>(); }}),
    [](const ::testing::TestParamInfo<Section>& info) { return std::string(info.param.what); });

} // namespace
