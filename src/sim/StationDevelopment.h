#pragma once
// The station-area development: towns grow by themselves around the player's
// stations.
//
// Every station in use owns a development record. Passengers who alight at
// a station push its record toward the character of the places they came
// from; a slow round robin visits the 65 x 65 cells around each station,
// counts what stands there and now and then hands a visited cell to the
// development rules, which may build or remove a structure. A map-wide scan
// keeps a density grid (how much is built near each cell), a map-wide visit
// lets what lies outside every station area decay, and every map column
// carries a 16-bit development timer that grows while its place is good.
//
// One world object, stepped once per game frame on the main thread. Only the
// timer grid is saved (its own section of a saved game); everything else is
// rebuilt from the world grid and the station list when a game starts.
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>

#include "sim/DevelopmentRules.h"
#include "sim/RoadGrowth.h"
#include "world/RoadPoint.h"

struct CellRecord;
struct StationRecord;

inline constexpr int kDevelopmentStations = 100;
inline constexpr int kDevelopmentMapSide = 256;
inline constexpr std::size_t kDevelopmentMapCells = std::size_t(kDevelopmentMapSide) * kDevelopmentMapSide;
// The area around a station: 65 x 65 cells centred on its anchor.
inline constexpr int kAreaSide = 65;
inline constexpr int kAreaHalf = 32;
inline constexpr int kAreaCells = kAreaSide * kAreaSide; // 4,225
// Timers are not raised from this value on.
inline constexpr int kTimerCeiling = 4800;
// The largest single raise of a timer: one raised just below the ceiling
// ends this much less one above it, the highest a timer gets (a fresh timer
// starts well below the ceiling).
inline constexpr int kTimerLargestRaise = 5;
inline constexpr int kTimerHighest = kTimerCeiling - 1 + kTimerLargestRaise; // 4,804
// The saved block of the timers: a version word, the block size and the grid.
inline constexpr std::uint32_t kTimerBlockVersion = 1;
inline constexpr std::size_t kTimerBlockHeaderSize = 8;
inline constexpr std::size_t kTimerBlockSize = kTimerBlockHeaderSize + kDevelopmentMapCells * 2; // 131,080
// The most road cells FindTrafficCells hands out.
inline constexpr int kMostTrafficCells = 32;

struct StationDevelopmentRecord {
    std::int32_t mode;                                    // district type 0..6: the row of the rule table
    std::array<float, 8> means;                           // running mean of the arriving class mix (7 used)
    std::int32_t sampleCount;                             // sum of the amounts averaged in
    std::int32_t passengerStock;                          // never below 0; building spends it
    std::array<float, 8> lastSample;                      // the last mix averaged in (7 used)
    std::int32_t lastAmount;                              // its amount
    std::int32_t areaStep;                                // 0..4,224 within the area pass
    std::array<std::int32_t, 3> centre;                   // x, y, level of the station's anchor
    std::int32_t rowPage;                                 // which class row holds the finished pass
    std::array<std::array<std::int32_t, 8>, 2> rows;      // 7 class weight sums and the size total
    std::array<std::int32_t, kDevelopmentClasses> scores; // finished row scaled to a top of 10,000
    std::array<float, kDevelopmentClasses> levels;        // scores x 0.01
    std::array<float, kDevelopmentClasses> shares;        // levels over their sum (1/7 each for 0)
    std::int32_t neighbourCount;                          // stations in use anchored in this area

    const std::array<std::int32_t, 8>& FinishedRow() const { return rows[std::size_t(rowPage & 1)]; }
    std::array<std::int32_t, 8>& CollectingRow() { return rows[std::size_t((rowPage ^ 1) & 1)]; }
};

// What one examined cell leaves for the development rules to read: the
// rules' attempt record.
using DevelopmentScratch = DevelopmentAttempt;

// The district templates: target percentages per class.
extern const std::array<std::array<std::int32_t, kDevelopmentClasses>, 7> StationTemplateTable;
// The visit orders, process-wide and shuffled again at every Reset: a
// permutation of the area's raster positions and one of the map's cells.
extern std::array<std::uint16_t, kAreaCells> AreaVisitOrder;
extern std::array<std::uint16_t, kDevelopmentMapCells> CellVisitOrder;

// A station's score as the ranking sorts it.
struct StationScoreEntry {
    std::int32_t id;
    std::int32_t score;
};
// -1 when a scores above b, 1 when below, 0 for equal scores: the order of
// the ranking, larger first.
int CompareStationScoreDesc(const StationScoreEntry& a, const StationScoreEntry& b);
// 1 when candidate is -1 or the index of the largest of the seven weights
// (the first of equal maxima; weight 0 counts only when it is not negative).
int IsDominantWeight(std::span<const std::int32_t, 7> weights, int candidate);

// The index of the largest value; a later value must exceed the running
// maximum (the first maximum wins ties); 0 when none exceeds -1.
[[nodiscard]] int DominantClass(std::span<const float, kDevelopmentClasses> values);
// Fills the two counters of every brush of BrushTable.
void CountPatternTableCells();

class CStationDevelopment;

// The development as the rules see it: timers, tile values and ownership of
// the development, road growth with its road cursor, and the minimap.
class StationDevelopmentRuleHost final : public DevelopmentRuleHost {
public:
    explicit StationDevelopmentRuleHost(CStationDevelopment& development) : development_(development) {}
    [[nodiscard]] int TimerTarget(int category, int subtype, int x, int y) override;
    void InitTileTimer(int category, int subtype, int x, int y) override;
    [[nodiscard]] int TileValue(int x, int y) override;
    [[nodiscard]] int TileCloseness(int x, int y) override;
    [[nodiscard]] bool IsOwnedStructureCell(int x, int y, int level) override;
    void GrowRoadAt(int level, int x, int y) override;
    void RedrawMinimapRect(int x, int y, int width, int height) override;
    void RedrawMinimapCell(int x, int y) override;

private:
    CStationDevelopment& development_;
};

class CStationDevelopment {
public:
    CStationDevelopment();
    virtual ~CStationDevelopment();
    CStationDevelopment(const CStationDevelopment&) = delete;
    CStationDevelopment& operator=(const CStationDevelopment&) = delete;

    // Everything but the timers back to the start of a game; the visit
    // orders shuffled again.
    void Reset();
    // One record back to an empty pass with an even mix.
    void ResetStation(StationDevelopmentRecord& record);
    // Once per game frame with the clock's frame advance.
    void Tick();
    void Advance(std::int64_t advance);
    void StepSeconds(std::int64_t advance);
    void StepHours(std::int64_t advance);
    void StepDays(std::int64_t advance);

    // Passengers alighting at a station: their class mix averaged in and the
    // amount added to the stock. An index outside 0..99 is a station not in
    // use.
    void AddStationSample(int station, std::span<const float, kDevelopmentClasses> mix, std::int32_t amount);
    // The class mix boarding passengers carry: even, or a template chosen
    // from the station's class shares.
    void GetBoardingMix(int station, std::span<float, kDevelopmentClasses> mix);

    // A road, level crossing or station anchor was written at the cell;
    // countFlag 0 from the grid and the station list, 1 from ScanMap.
    void OnTilePlaced(int category, int subtype, int x, int y, int level, int countFlag);
    // A structure other than a station was removed at its anchor, or a
    // station left its anchor.
    void OnTileRemoved(int x, int y, int level);
    // The timer of a freshly placed structure.
    void InitTileTimer(int category, int subtype, int x, int y);
    // Timers of every column from what stands there (a new game).
    void ResetTimers();
    // Every cell of the map told to OnTilePlaced, and the density grid built
    // at once.
    void ScanMap();
    void InitFromMap();

    // The stations whose finished class row is led by class c (any for -1),
    // by traffic value, largest first; the number written (at most n).
    [[nodiscard]] int ListRankedStations(std::span<StationRecord*> out, int c);
    // The anchor of the matching station of the largest size total; 0 when
    // none has one above 0.
    [[nodiscard]] int FindTopStation(int c, int& x, int& y, int& level);
    // The road cells where road traffic of the current station starts.
    [[nodiscard]] int FindTrafficCells(std::span<RoadPoint> out);
    // The density the land prices read: the finished page at the cell plus
    // 10, never negative; 0 off the map.
    [[nodiscard]] std::int32_t GetLandPriceDensity(int x, int y) const;

    // The section of a saved game.
    [[nodiscard]] static std::size_t GetTimerSaveSize() { return kTimerBlockSize; }
    [[nodiscard]] int SaveTimers(std::span<std::uint8_t> block) const;
    // Empty: fresh timers, 1. Another version: fresh timers, 0. A timer
    // above kTimerHighest: 0, the timers unchanged. Else the grid is taken
    // (never more than the block holds).
    [[nodiscard]] int LoadTimers(std::span<const std::uint8_t> block);
    // What LoadTimers takes as it is: no block, or one of the size and
    // version with no timer above kTimerHighest.
    [[nodiscard]] static bool CheckTimerBlock(std::span<const std::uint8_t> block);

    // The parts of the steps, public for the rules and for tests.
    void StepOneSecond();
    void TryAreaTile();
    void ProcessAreaTile(int x, int y);
    void AdjustAreaTileTimer();
    void CountAreaTile();
    void EndAreaPass(StationDevelopmentRecord& record);
    void RecountArea(StationDevelopmentRecord& record, int countFlag);
    void WeeklyReblend(StationDevelopmentRecord& record);
    void StepCellVisit();
    void StepDensityScan();
    [[nodiscard]] int TileValue(int x, int y) const;
    [[nodiscard]] int TimerTarget(int category, int subtype, int x, int y) const;
    [[nodiscard]] bool IsOwnedStructureCell(int x, int y, int level) const;
    [[nodiscard]] bool IsStationInUse(int station) const;
    // The station's template percentages x 0.01.
    void ChooseStationTemplate(const StationDevelopmentRecord& record, std::span<float, kDevelopmentClasses> mix) const;

    // What the rules see of the current station, record and attempt.
    [[nodiscard]] DevelopmentRuleContext RuleContext();
    // What road growth reads of the current station and attempt.
    [[nodiscard]] RoadGrowthScratch RoadScratch() const;
    // The exits of the current station (none without one); their number.
    [[nodiscard]] int CurrentStationExits(std::array<StationExit, kMaxStationExits>& out) const;

    // Timer grid access (y, x); off the map reads 0 and writes nothing.
    [[nodiscard]] int Timer(int x, int y) const;
    void SetTimer(int x, int y, int value);
    [[nodiscard]] std::int32_t Density(int page, int x, int y) const {
        return density[std::size_t(page & 1)][Cell(x, y)];
    }

    static std::size_t Cell(int x, int y) { return std::size_t(y) * kDevelopmentMapSide + std::size_t(x); }
    static bool OnMap(int x, int y) { return x >= 0 && y >= 0 && x < kDevelopmentMapSide && y < kDevelopmentMapSide; }

    // --- state, in the order the design lists it ---
    std::int32_t minimapSwitch = 1;
    RoadCursor roadCursor{};
    std::array<StationDevelopmentRecord, kDevelopmentStations> records{};
    DevelopmentScratch scratch;
    std::int64_t resetTime = 0;
    std::int64_t secondsAccumulator = 0;
    std::int64_t minutesAccumulator = 0;
    std::int64_t hoursAccumulator = 0;
    std::int64_t daysAccumulator = 0;
    std::int32_t secondsStation = 0;
    std::int32_t hoursStation = 0;
    std::int32_t dayOfWeek = 0;
    StationRecord* currentStation = nullptr;
    StationDevelopmentRecord* currentRecord = nullptr;
    std::int32_t densityPage = 0;
    std::array<std::array<std::int32_t, kDevelopmentMapCells>, 2> density{};
    std::array<std::int32_t, kDevelopmentMapCells> catchment{};
    std::array<std::int32_t, kDevelopmentMapCells> roadInfluence{};
    std::int32_t cellVisitIndex = 0;
    std::int32_t densityScanIndex = 0;
    std::array<std::uint16_t, kDevelopmentMapCells> timers{};

private:
    // The catchment a station added when it joined, so that it leaves with
    // exactly that even when its block is already gone from the grid.
    struct Catchment {
        std::int32_t brush = -1; // -1: none added
        std::int32_t x = 0, y = 0, width = 0, depth = 0;
    };
    void ApplyCatchment(Catchment& applied, int sign);
    void AddStationCatchment(int index, const StationRecord& station);
    void ForgetNeighbourStation(const StationDevelopmentRecord& record);
    // The density brush of a column as a key: 0 none, b + 1 for brush b
    // added, -(b + 1) for it subtracted.
    static constexpr int kNoDensityBrush = 0;
    static constexpr std::int8_t kColumnNotScanned = INT8_MIN;
    static int ColumnDensityBrush(int x, int y);
    static void ApplyDensityBrush(std::span<std::int32_t> grid, int key, int x, int y, int sign);
    void ScanColumn(int x, int y, int page);
    // TimerTarget with the cell's TileValue already known.
    [[nodiscard]] int TimerTargetFor(int category, int subtype, int x, int y, int tileValue) const;
    // The noted brushes of the pass added to the page it builds.
    void FinishDensityPass();
    void CountCell(StationDevelopmentRecord& record, int x, int y);
    void AverageSample(
        StationDevelopmentRecord& record, std::span<const float, kDevelopmentClasses> mix, std::int32_t amount);
    StationRecord* StationAt(int index) const;
    std::array<Catchment, kDevelopmentStations> catchments_{};
    // The brush each column showed at its first scan in the running pass
    // (kColumnNotScanned before it), the brushes densitySum_ is the sum of,
    // and that sum.
    std::array<std::int8_t, kDevelopmentMapCells> passBrushes_{};
    std::array<std::int8_t, kDevelopmentMapCells> summedBrushes_{};
    std::array<std::int32_t, kDevelopmentMapCells> densitySum_{};
    StationDevelopmentRuleHost host_{*this};
};

// --- what the development calls of its neighbours built elsewhere ---
// Defined in sim/DevelopmentSeams.cpp unless named otherwise.

// The minimap redrawn over a rectangle of cells whose smallest corner is
// (x, y), after development or road growth changed them.
void RedrawDevelopmentMinimap(int x, int y, int width, int depth);
// A property's values at a cell in yen: its net value (0 where no property
// is registered), income and costs (sim/PropertyLinks.cpp).
[[nodiscard]] std::int64_t PropertyNetValueAt(int x, int y);
[[nodiscard]] std::int64_t PropertyIncomeAt(int x, int y);
[[nodiscard]] std::int64_t PropertyCostsAt(int x, int y);
// The road traffic places cars of the amount on the roads around the station
// the development is stepping (FindTrafficCells); nothing without road
// traffic (transport/RoadTraffic.cpp).
void SpawnStationAreaTraffic(std::uint32_t amount);
