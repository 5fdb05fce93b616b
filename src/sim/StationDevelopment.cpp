/*
 * Grows and decays the buildings and roads around stations as game time passes. Advance feeds
 * elapsed game time into accumulators: a second serves one station slot, one map cell and one
 * density column, an hour serves one station's traffic and road growth, and a day steps the
 * underground stations and, weekly, the passenger mixes. The steps share currentStation,
 * currentRecord and scratch, which have to be set before the rules or tile values are asked for.
 * Density and area counts are double paged, so readers see a finished pass while the next one
 * collects. Placement and removal notices keep the catchment and road influence maps in step with
 * the grid.
 */
#include "sim/StationDevelopment.h"

#include "core/LifecycleTrace.h"
#include "core/Random.h"
#include "core/SingletonTable.h"
#include "world/CostTable.h"
#include "sim/GameClock.h"
#include "world/Brushes.h"
#include "world/CellRules.h"
#include "world/ConstructionMap.h"
#include "world/Land.h"
#include "world/LandMinimap.h"
#include "world/StationRecord.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <bit>
#include <utility>
#include <cmath>
#include <numeric>

// One row per template, one column per class, in percent. ChooseStationTemplate scales a row by
// 0.01 and RuleContext hands out the row of the current mode. The rows need not add up to 100 (the
// first gives 95, the fourth 103), so a reader must not take the mix for a normalised one.
const std::array<std::array<std::int32_t, kDevelopmentClasses>, 7> StationTemplateTable = {{
    {35, 0, 15, 15, 5, 10, 15},
    {0, 35, 25, 15, 5, 5, 15},
    {0, 0, 33, 22, 10, 10, 25},
    {0, 0, 15, 40, 8, 10, 30},
    {0, 0, 15, 20, 30, 20, 15},
    {0, 0, 15, 15, 10, 35, 25},
    {10, 0, 10, 15, 10, 10, 35},
}};

// Both orders are file-wide and are rebuilt by Reset. An entry e stands for column e % side and
// row e / side of the station area or the map.
std::array<std::uint16_t, kAreaCells> AreaVisitOrder{};
std::array<std::uint16_t, kDevelopmentMapCells> CellVisitOrder{};

namespace {

constexpr std::int64_t kSecondMs = 1'000;
constexpr std::int64_t kMinuteMs = 60'000;
constexpr std::int64_t kHourMs = 3'600'000;
constexpr std::int64_t kDayMs = 86'400'000;
constexpr int kDaysPerWeek = 7;
constexpr int kTimerStep = 240; // timer units per factor, and the width of the random part
constexpr float kEvenShare = 1.0f / kDevelopmentClasses;

// Template numbers per dominant class, -1 ending a list; class 6 has none
// (any template at random).
constexpr int kNoTemplateList = 2147483647;
// The second row has no -1 because its fifth entry, 0, is a real template. A row is walked from
// the left, so earlier entries are likelier.
constexpr std::array<std::array<int, 5>, 7> TemplateChoiceTable = {{
    {2, 6, 4, 5, -1},
    {6, 2, 3, 5, 0},
    {3, 5, 6, 0, -1},
    {2, 6, 4, -1, -1},
    {5, 2, 6, -1, -1},
    {6, -1, -1, -1, -1},
    {kNoTemplateList, 0, 0, 0, 0},
}};
// Indexed by the dominant class of the area shares; WeeklyReblend divides the area's size by it to
// get the week's starting sample.
constexpr std::array<int, 7> WeeklyDivisorTable = {2, 1, 4, 6, 4, 4, 6};
// Indexed by the timer factor. From factor 1 on an entry is kTimerStep * (factor + 1), for example
// 240 * 4 = 960 for factor 3, while factor 0 gives no target at all. Factors above 10 have no
// entry.
constexpr std::array<int, 11> TimerTargetTable = {0, 480, 720, 960, 1200, 1440, 1680, 1920, 2160, 2400, 2640};

// Catchment brushes by station kind (ground, elevated, underground).
constexpr std::array<int, 3> kCatchmentBrush = {13, 16, 10};
constexpr int kRoadInfluenceBrush = 6;
constexpr int kLowestStationLevel = 2;

// A level crossing is stored as track, so its subtype has to be tested too or its cell would be
// left out of road influence and road upkeep.
constexpr bool IsRoadOrCrossing(int category, int subtype) {
    return category == CategoryRoad ||
        (category == CategoryTrack && subtype >= kLevelCrossingRaised && subtype <= kLevelCrossingLowered);
}
constexpr bool IsStationAnchor(int category, int subtype) {
    return category == CategoryStation && subtype >= 0 && subtype <= 4;
}
// The structures whose timers grow and shrink with their place.
constexpr bool HasAreaTimer(int category) {
    return (category >= 15 && category <= 24) || category == 26 || category == 29 || category == 31 || category == 33 ||
        category == 35 || category == 41;
}
// The structures a fresh placement gives a timer.
constexpr bool TakesFreshTimer(int category) {
    return category == 11 || category == 13 || (category >= 15 && category <= 26) || category == 29 || category == 31 ||
        category == 33 || category == 35 || category == 37 || category == 39;
}
// The categories whose density brush is subtracted: track, the airports and
// factories, and the company's industrial building.
constexpr bool SubtractsDensity(int category, int subtype) {
    return category == CategoryTrack || category == CategoryHighSpeedTrack || category == CategoryMaglevTrack ||
        category == CategoryAirport || category == CategoryFactory ||
        (category == CategoryCompanyBuildings && subtype == 4);
}
// The structures that feed the houses around them on the map-wide visit.
constexpr bool FeedsHouses(const CellRecord& cell) {
    return cell.category == CategoryLowRiseBuildings ||
        (cell.category == CategoryConvenienceStores && cell.subtype == 0) ||
        cell.category == CategoryFamilyRestaurant || cell.category == CategoryDepartmentStores;
}

// The neighbour count as a divisor: 1 below 1, 10 from 100 on.
int TrafficDivisor(int neighbours) {
    if (neighbours < 1) return 1;
    if (neighbours >= 100) return 10;
    return neighbours;
}

// The products are made in double, so large offsets cannot overflow an int.
double Distance(int dx, int dy) { return std::sqrt(double(dx) * dx + double(dy) * dy); }

// clamp(33 - trunc(d), 0, 255)
int ClosenessAt(int dx, int dy) { return std::clamp(33 - int(Distance(dx, dy)), 0, 255); }

const CLand* Land() { return SingletonTable.land; }
CWorldGrid* Grid() { return SingletonTable.worldGrid; }
int GroundLevel(int x, int y) {
    const CLand* land = Land();
    return land ? land->GetCellHeight(x, y) : 0;
}
int Variation(int x, int y) {
    const CLand* land = Land();
    return land ? land->GetCellVariation(x, y) : 0;
}
// The ground level of an on-map column while a grid holds a cell there, else -1.
int GroundCellLevel(int x, int y) {
    // The caller checks that the column is on the map. The result is either -1 or a level that can
    // index the grid, which is why the two cell readers below test nothing but the sign.
    if (!Grid()) return -1;
    const int level = GroundLevel(x, y);
    return level >= 0 && level < CWorldGrid::kLevels ? level : -1;
}
// The cell at the ground level of an on-map column; null without a grid.
// The visits only read it, through the const grid: a writable access would
// move the grid's stamp and make the column's level mask due again.
const CellRecord* GroundCell(int x, int y) {
    const int level = GroundCellLevel(x, y);
    return level < 0 ? nullptr : std::as_const(*Grid()).CellAt(level, x, y);
}
// The same cell writable, for the rules that build on it.
CellRecord* WritableGroundCell(int x, int y) {
    const int level = GroundCellLevel(x, y);
    return level < 0 ? nullptr : Grid()->CellAt(level, x, y);
}

// The ceiling is tested before the addition, so a timer one below it that is raised by 2 ends one
// above it. The ceiling therefore has to leave room in 16 bits for the largest raise.
void RaiseTimer(std::uint16_t& timer, int by) {
    if (timer < kTimerCeiling) timer = std::uint16_t(timer + by);
}
// The subtraction is made as int and floored at 0: a timer of 3 lowered by 5 becomes 0 and does
// not wrap to 65534.
void LowerTimer(std::uint16_t& timer, int by) { timer = std::uint16_t(std::max(0, int(timer) - by)); }

std::span<std::int32_t> GridSpan(std::array<std::int32_t, kDevelopmentMapCells>& grid) { return grid; }

// Saves the shared scratch of the development and puts it back when the
// caller from outside the seconds step is done.
class ScratchGuard {
public:
    // The scratch is copied by value while the station and record are kept as pointers. What the
    // guarded code writes into a record or a timer therefore stays; just the selection and the
    // scratch go back.
    explicit ScratchGuard(CStationDevelopment& d)
        : d_(d), station_(d.currentStation), record_(d.currentRecord), scratch_(d.scratch) {}
    ~ScratchGuard() {
        d_.currentStation = station_;
        d_.currentRecord = record_;
        d_.scratch = scratch_;
    }
    // A copied guard would restore the same state a second time, possibly over newer values.
    ScratchGuard(const ScratchGuard&) = delete;
    ScratchGuard& operator=(const ScratchGuard&) = delete;

private:
    CStationDevelopment& d_;
    StationRecord* station_;
    StationDevelopmentRecord* record_;
    DevelopmentScratch scratch_;
};

// Calls f(x, y) for every on-map cell of the record's area, raster order.
template<class F>
void ForEachAreaCell(const StationDevelopmentRecord& record, F f) {
    // The area is a square around the record's centre, and near a map edge part of it falls
    // outside; those cells are skipped, so f may index the maps without a test of its own.
    for (int dy = 0; dy < kAreaSide; ++dy)
        for (int dx = 0; dx < kAreaSide; ++dx) {
            const int x = record.centre[0] - kAreaHalf + dx, y = record.centre[1] - kAreaHalf + dy;
            if (CStationDevelopment::OnMap(x, y)) f(x, y);
        }
}

// The station in use anchored exactly at the cell and its index in the
// station list; null (index -1) when there is none.
StationRecord* StationAnchoredAt(int x, int y, int level, int& index) {
    // The index comes from the station's place in the list, so it is valid for the records too as
    // long as it is below kDevelopmentStations. Callers test that bound themselves.
    const std::span<StationRecord> stations = GameStationRecords();
    StationRecord* station = FindStationAnchoredAt(stations, x, y, level);
    index = station ? int(station - stations.data()) : -1;
    return station;
}

// Calls f(k) for every station k in use anchored at (x, y) on the levels
// stations may stand on.
template<class F>
void ForEachStationAnchorAt(int x, int y, F f) {
    const CWorldGrid* grid = Grid();
    if (!grid || GameStationRecords().empty()) return;
    for (int level = kLowestStationLevel; level < CWorldGrid::kLevels; ++level) {
        const CellRecord& c = *grid->CellAt(level, x, y);
        // The cheap test on the cell comes first, so the station list is searched for anchor cells
        // and not for each level of each column.
        if (!IsStationAnchor(c.category, c.subtype)) continue;
        int k = -1;
        (void)StationAnchoredAt(x, y, level, k);
        // An anchor on the grid without a station record gives -1 and is passed over, as is a
        // station beyond the records this class keeps.
        if (k >= 0 && k < kDevelopmentStations) f(k);
    }
}

} // namespace

// Negative means a goes before b, so higher scores come first. Comparing rather than subtracting
// avoids overflow for scores far apart.
int CompareStationScoreDesc(const StationScoreEntry& a, const StationScoreEntry& b) {
    if (a.score > b.score) return -1;
    if (a.score < b.score) return 1;
    return 0;
}

// Candidate -1 accepts any station. Otherwise it has to be the class with the largest weight, and
// a tie goes to the lower class: for {4, 9, 9, 0, 0, 0, 0} class 1 passes and class 2 does not. A
// negative first weight takes class 0 out of the comparison.
int IsDominantWeight(std::span<const std::int32_t, 7> weights, int candidate) {
    if (candidate == -1) return 1;
    int best = weights[0] >= 0 ? 0 : -1;
    for (int i = 1; i < int(weights.size()); ++i)
        if (best < 0 || weights[std::size_t(i)] > weights[std::size_t(best)]) best = i;
    return candidate == best ? 1 : 0;
}

// The strict comparison gives ties to the lowest class, so seven even shares of 1/7 yield class 0.
// Class 0 is also the answer when no value exceeds -1, so the result can always index the tables.
int DominantClass(std::span<const float, kDevelopmentClasses> values) {
    int best = 0;
    float top = -1.0f;
    for (int k = 0; k < kDevelopmentClasses; ++k)
        if (values[std::size_t(k)] > top) {
            top = values[std::size_t(k)];
            best = k;
        }
    return best;
}

// Derives two totals for each brush from its weights. Both start from zero, so calling it again is
// harmless. Weights {1, 0, 2, -1} give a count of 3 and a sum of 2, since negative weights count
// as cells but lower the sum.
void CountPatternTableCells() {
    for (BrushRecord& brush : BrushTable) {
        brush.nonZeroCount = 0;
        brush.weightSum = 0;
        // A brush without a weight table keeps the two zeros just written.
        if (!brush.weights) continue;
        for (int i = 0; i < brush.side * brush.side; ++i) {
            const int w = brush.weights[i];
            brush.nonZeroCount += w != 0;
            brush.weightSum += w;
        }
    }
}

// ------------------------------------------------------------ life

CStationDevelopment::CStationDevelopment() {
    TraceLifecycle("+CStationDevelopment");
    for (StationDevelopmentRecord& record : records) {
        // ResetStation leaves the mode and the area step alone, so they are given their start
        // values here.
        record.mode = 0;
        record.areaStep = 0;
        ResetStation(record);
    }
    Reset();
}

CStationDevelopment::~CStationDevelopment() { TraceLifecycle("-CStationDevelopment"); }

// Clears time, density, catchments, influence and station records, and draws new visit orders. The
// structure timers are not touched; ResetTimers deals with those.
void CStationDevelopment::Reset() {
    secondsAccumulator = minutesAccumulator = hoursAccumulator = daysAccumulator = 0;
    secondsStation = hoursStation = dayOfWeek = 0;
    densityPage = 0;
    cellVisitIndex = densityScanIndex = 0;
    for (auto& page : density) page.fill(0);
    // Forgets the brushes noted in the unfinished pass. The kept density sum and the list of
    // brushes it contains are left as they are: they agree with each other, and the next finished
    // pass mends them column by column.
    passBrushes_.fill(kColumnNotScanned);
    catchment.fill(0);
    roadInfluence.fill(0);
    records.fill(StationDevelopmentRecord{});
    catchments_.fill(Catchment{});
    CountPatternTableCells();
    // Counting up from 0 first puts each area cell into the order once before the order is
    // perturbed.
    std::iota(AreaVisitOrder.begin(), AreaVisitOrder.end(), std::uint16_t{0});
    RandomPerturbGrid(AreaVisitOrder);
    std::iota(CellVisitOrder.begin(), CellVisitOrder.end(), std::uint16_t{0});
    RandomPerturbGrid(CellVisitOrder);
    resetTime = PlayState.gameTime;
    minimapSwitch = 1;
}

// Empties what was gathered for a station but keeps its centre, mode and area step, which the
// caller sets if needed.
void CStationDevelopment::ResetStation(StationDevelopmentRecord& record) {
    record.passengerStock = record.sampleCount = record.lastAmount = 0;
    record.rowPage = 0;
    for (auto& row : record.rows) row.fill(0);
    record.scores.fill(0);
    record.neighbourCount = 0;
    record.means.fill(kEvenShare);
    record.lastSample.fill(kEvenShare);
    // With both rows empty this leaves all scores at 0 and the shares even at 1/7, so the derived
    // fields agree with the cleared rows.
    EndAreaPass(record);
}

// ------------------------------------------------------------ stations

StationRecord* CStationDevelopment::StationAt(int index) const {
    // Two bounds are needed because the station list and the records have sizes of their own: the
    // index has to fit both. Null stands for no such slot.
    const std::span<StationRecord> stations = GameStationRecords();
    if (index < 0 || index >= kDevelopmentStations || std::size_t(index) >= stations.size()) return nullptr;
    return &stations[std::size_t(index)];
}

bool CStationDevelopment::IsStationInUse(int station) const {
    const StationRecord* record = StationAt(station);
    return record && record->InUse();
}

// Blends a sample into the running means, weighted by passengers. With 100 counted at a mean of
// 0.2, a sample of 50 at 0.5 gives (50 * 0.5 + 100 * 0.2) / 150 = 0.3. The mode then follows the
// largest mean. The passenger stock is left to the caller.
void CStationDevelopment::AverageSample(
    StationDevelopmentRecord& record, std::span<const float, kDevelopmentClasses> mix, std::int32_t amount) {
    std::copy(mix.begin(), mix.end(), record.lastSample.begin());
    record.lastAmount = amount;
    // The amount may be negative, which takes a sample back out. If nothing is left the means
    // become 0, which avoids dividing by zero and makes class 0 the mode.
    const std::int64_t n = std::int64_t(record.sampleCount) + amount;
    for (std::size_t k = 0; k < kDevelopmentClasses; ++k)
        record.means[k] =
            n >= 1 ? float((double(amount) * mix[k] + double(record.sampleCount) * record.means[k]) / double(n)) : 0.0f;
    record.sampleCount = std::int32_t(n);
    record.mode = DominantClass(std::span<const float, kDevelopmentClasses>(record.means.data(), kDevelopmentClasses));
}

void CStationDevelopment::AddStationSample(
    int station, std::span<const float, kDevelopmentClasses> mix, std::int32_t amount) {
    // In use implies that the index is within the records, so the access below needs no further
    // test.
    if (amount == 0 || !IsStationInUse(station)) return;
    StationDevelopmentRecord& record = records[std::size_t(station)];
    AverageSample(record, mix, amount);
    // The stock never goes below zero: 30 in stock and an amount of -50 leave 0. The sum is made
    // in 64 bits before it is floored.
    record.passengerStock = std::int32_t(std::max<std::int64_t>(0, std::int64_t(record.passengerStock) + amount));
}

// Picks a template by the dominant class of the area and writes its percentages as fractions. The
// number of random draws varies from call to call, which matters to whoever relies on the random
// sequence.
void CStationDevelopment::ChooseStationTemplate(
    const StationDevelopmentRecord& record, std::span<float, kDevelopmentClasses> mix) const {
    const int b = DominantClass(record.shares);
    const auto& row = TemplateChoiceTable[std::size_t(b)];
    int m = 0;
    // The marker in the first entry means that the class has no list, so one of the seven
    // templates is drawn evenly.
    if (row[0] == kNoTemplateList) {
        m = GameRandom() % 7;
    } else {
        std::size_t i = 0;
        // Each draw below 61 moves one entry on, so the walk stops at the first entry in 39
        // percent of cases and at the second in about 24. For class 4, {5, 2, 6, -1, -1}, no step
        // gives template 5, one gives 2, two give 6, and three or four reach -1 and draw any
        // template. Five steps run off the row and fall back to the first entry.
        while (GameRandom() % 100 < 61) {
            if (++i == row.size()) {
                i = 0;
                break;
            }
        }
        m = row[i];
        if (m == -1) m = GameRandom() % 7;
    }
    for (std::size_t k = 0; k < kDevelopmentClasses; ++k)
        mix[k] = float(StationTemplateTable[std::size_t(m)][k]) * 0.01f;
}

void CStationDevelopment::GetBoardingMix(int station, std::span<float, kDevelopmentClasses> mix) {
    // The even mix is the answer for a station that is not in use, so the caller gets usable
    // values in any case.
    std::fill(mix.begin(), mix.end(), kEvenShare);
    if (IsStationInUse(station)) ChooseStationTemplate(records[std::size_t(station)], mix);
}

// Starts the week from what stands around the station instead of from past passengers. With class
// 2 dominant and a finished size of 1000, n is 1000 / 4 = 250; as the sample count is 0 by then,
// the means become exactly the area shares. When n is 0 the means stay even and the old mode
// remains. The passenger stock starts at zero either way.
void CStationDevelopment::WeeklyReblend(StationDevelopmentRecord& record) {
    record.means.fill(kEvenShare);
    record.lastSample.fill(kEvenShare);
    record.sampleCount = record.passengerStock = record.lastAmount = 0;
    const int d = DominantClass(record.shares);
    const std::int32_t n = record.FinishedRow()[7] / WeeklyDivisorTable[std::size_t(d)];
    if (n > 0) AverageSample(record, record.shares, n);
}

void CStationDevelopment::EndAreaPass(StationDevelopmentRecord& record) {
    // The row of the old page is emptied before the flip, so that the next pass collects from
    // zero. After the flip this line would wipe the counts just gathered.
    record.rows[std::size_t(record.rowPage & 1)].fill(0);
    record.rowPage ^= 1;
    const auto& finished = record.FinishedRow();
    std::int64_t m = 0;
    for (int k = 0; k < kDevelopmentClasses; ++k) m = std::max<std::int64_t>(m, finished[std::size_t(k)]);
    // At least 1, so an empty area can be divided by it.
    m = std::max<std::int64_t>(m, 1);
    float sum = 0.0f;
    for (std::size_t k = 0; k < kDevelopmentClasses; ++k) {
        record.scores[k] = std::int32_t(std::int64_t(finished[k]) * 10'000 / m);
        float level = float(record.scores[k]) * 0.01f;
        // No score exceeds 10000, so a level can leave the range just on the negative side: a
        // weight of -20 against a largest of 1 gives a level of -2000, which counts as 0.
        if (level >= 1000.0f || level <= -1000.0f) level = 0.0f;
        record.levels[k] = level;
        sum += level;
    }
    for (std::size_t k = 0; k < kDevelopmentClasses; ++k)
        record.shares[k] = sum == 0.0f ? kEvenShare : record.levels[k] / sum;
}

// ------------------------------------------------------------ the steps

void CStationDevelopment::Tick() { Advance(PlayState.frameAdvance); }

// A large advance is caught up unit by unit and not interleaved: a whole day runs its 86400 second
// steps first, then 24 hour steps, then the day step.
void CStationDevelopment::Advance(std::int64_t advance) {
    StepSeconds(advance);
    minutesAccumulator = (minutesAccumulator + advance) % kMinuteMs;
    StepHours(advance);
    StepDays(advance);
}

void CStationDevelopment::StepSeconds(std::int64_t advance) {
    // The remainder is carried over, so the number of steps does not depend on how time is sliced:
    // 400 ms and then 700 ms make one step and leave 100 ms.
    secondsAccumulator += advance;
    while (secondsAccumulator >= kSecondMs) {
        secondsAccumulator -= kSecondMs;
        StepOneSecond();
    }
}

// One station slot has its turn per second, used or not, so a station is served once in
// kDevelopmentStations seconds and needs kAreaCells such turns for a full area pass.
void CStationDevelopment::StepOneSecond() {
    const int i = secondsStation;
    if (StationRecord* station = StationAt(i); station && station->InUse()) {
        // These two stay set after the step. When a slot is empty, the cell visit below still
        // works with the station served last.
        currentStation = station;
        currentRecord = &records[std::size_t(i)];
        TryAreaTile();
        AdjustAreaTileTimer();
        CountAreaTile();
        // The step moves on after all three calls, since the first two have to look up the same
        // entry of the visit order.
        if (++currentRecord->areaStep >= kAreaCells) {
            currentRecord->areaStep = 0;
            EndAreaPass(*currentRecord);
        }
    }
    secondsStation = (i + 1) % kDevelopmentStations;
    StepCellVisit();
    StepDensityScan();
}

void CStationDevelopment::StepHours(std::int64_t advance) {
    hoursAccumulator += advance;
    // Returning early spares the copy of the scratch that the guard below makes.
    if (hoursAccumulator < kHourMs) return;
    // The loop selects other stations, and the seconds step's selection has to be back in place
    // afterwards.
    ScratchGuard guard(*this);
    while (hoursAccumulator >= kHourMs) {
        hoursAccumulator -= kHourMs;
        const int j = hoursStation;
        if (StationRecord* station = StationAt(j); station && station->InUse()) {
            currentStation = station;
            currentRecord = &records[std::size_t(j)];
            const int d = TrafficDivisor(currentRecord->neighbourCount);
            // The size of the area is shared among the stations that count each other as
            // neighbours: 900 with a count of 3 gives 300. A negative size is cut to 0 first, as
            // it would become a huge number when made unsigned.
            SpawnStationAreaTraffic(std::uint32_t(std::max(0, currentRecord->FinishedRow()[7] / d)));
            // Roads grow from the exits just for a station with more than 100 passengers in stock
            // and materials nearby.
            if (currentRecord->passengerStock > 100 && HasMaterialsNearStation(RuleContext()))
                if (CWorldGrid* grid = Grid()) CRoadGrowth(*grid, RoadScratch()).GrowRoadsFromExits();
        }
        hoursStation = (j + 1) % kDevelopmentStations;
    }
}

void CStationDevelopment::StepDays(std::int64_t advance) {
    daysAccumulator += advance;
    if (daysAccumulator < kDayMs) return;
    ScratchGuard guard(*this);
    while (daysAccumulator >= kDayMs) {
        daysAccumulator -= kDayMs;
        dayOfWeek = (dayOfWeek + 1) % kDaysPerWeek;
        // The blend runs before the underground step and sets the stock to zero, so on the first
        // day of the week the underground stations are passed over until new passengers are
        // counted.
        if (dayOfWeek == 0)
            for (int i = 0; i < kDevelopmentStations; ++i)
                if (IsStationInUse(i)) WeeklyReblend(records[std::size_t(i)]);
        for (int i = 0; i < kDevelopmentStations; ++i) {
            StationRecord* station = StationAt(i);
            if (station && station->InUse() && station->Kind == kStationUnderground &&
                records[std::size_t(i)].passengerStock > 0) {
                currentStation = station;
                currentRecord = &records[std::size_t(i)];
                DevelopmentRuleContext ctx = RuleContext();
                StepUndergroundMall(ctx);
            }
        }
    }
}

// ------------------------------------------------------------ the area pass

void CStationDevelopment::TryAreaTile() {
    StationDevelopmentRecord& record = *currentRecord;
    // Without passengers in stock nothing is tried in the area.
    if (record.passengerStock <= 0) return;
    switch (currentStation->Kind) {
    // A ground station chooses between modes 0 and 1 alone, by the means of the same two classes,
    // and a tie gives 1. An elevated station keeps the mode of its largest mean, and an
    // underground one does not develop its surroundings here.
    case kStationAtGround: record.mode = record.means[0] <= record.means[1] ? 1 : 0; break;
    case kStationElevated: break;
    default: return;
    }
    // The area is taken in the shuffled order, so development does not sweep over it row by row.
    const int e = AreaVisitOrder[std::size_t(record.areaStep)];
    const int x = record.centre[0] - kAreaHalf + e % kAreaSide;
    const int y = record.centre[1] - kAreaHalf + e / kAreaSide;
    if (OnMap(x, y)) ProcessAreaTile(x, y);
}

// Tries up to five places, each a random jump from the last one towards the station and beyond it.
// At most one is developed, and the timer of the last usable place is then drawn towards its
// target.
void CStationDevelopment::ProcessAreaTile(int x, int y) {
    StationDevelopmentRecord& record = *currentRecord;
    scratch.centreX = record.centre[0];
    scratch.centreY = record.centre[1];
    scratch.centreGroundLevel = GroundLevel(scratch.centreX, scratch.centreY);
    // A negative x after the loop means that no attempt landed on a map cell inside a catchment.
    scratch.x = scratch.y = scratch.level = -1;
    // For a tile 10 columns left of the centre the span is 22, so the first jump is 0 to 21 and
    // lands between 10 columns left and 11 right of it.
    const int spanX = 2 * std::abs(scratch.centreX - x) + 2;
    const int spanY = 2 * std::abs(scratch.centreY - y) + 2;
    // The direction is fixed by the starting tile. A later attempt goes on the same way even after
    // passing the centre, and a tile in the centre's column stays in that column.
    const bool belowX = x<scratch.centreX, aboveX = x> scratch.centreX;
    const bool belowY = y<scratch.centreY, aboveY = y> scratch.centreY;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int dx = GameRandom() % spanX;
        const int dy = GameRandom() % spanY;
        if (belowX) x += dx;
        if (aboveX) x -= dx;
        if (belowY) y += dy;
        if (aboveY) y -= dy;
        // A place outside the catchment uses up the attempt, but x and y keep the jump, so the
        // next attempt starts from there.
        if (!OnMap(x, y) || catchment[Cell(x, y)] <= 0) continue;
        const int level = GroundLevel(x, y);
        scratch.x = x;
        scratch.y = y;
        scratch.level = level;
        scratch.cell = WritableGroundCell(x, y);
        scratch.closeness = ClosenessAt(x - scratch.centreX, y - scratch.centreY);
        // TileValue measures from the scratch centre, which is why the centre is set before the
        // loop.
        scratch.cellValue = TileValue(x, y);
        // At the centre the closeness is 33, so the first draw passes in 33 of 64 cases; where it
        // fails, the tile value gives a second chance out of 800. The second number is drawn just
        // when the first test fails.
        if (level >= 2 && level <= 11 &&
            (GameRandom() % 64 < scratch.closeness || GameRandom() % 800 < scratch.cellValue)) {
            DevelopmentRuleContext ctx = RuleContext();
            DispatchDevelopment(ctx);
            break;
        }
    }
    if (scratch.x < 0) return;
    const CWorldGrid* grid = Grid();
    if (!grid || scratch.level < 0 || scratch.level >= CWorldGrid::kLevels) return;
    // The cell is read again because the development may have just changed it.
    const CellRecord& cell = *grid->CellAt(scratch.level, scratch.x, scratch.y);
    if (!HasAreaTimer(cell.category)) return;
    const int target = TimerTarget(cell.category, cell.subtype, scratch.x, scratch.y);
    std::uint16_t& timer = timers[Cell(scratch.x, scratch.y)];
    // The second test sees the raised timer. With a target of 100, a timer of 99 goes to 102 and
    // then down to 97, so timers hover around the target instead of resting on it.
    if (timer < target && timer < kTimerCeiling) timer = std::uint16_t(timer + 3);
    if (timer > target) LowerTimer(timer, 5);
}

// Adds road influence (up to 33), half the closeness (up to 16) and road access (6), 55 at most.
// An influence of 400 gives 20, an offset of (3, 4) has distance 5 and gives 28 / 2 = 14, and with
// access the value is 40. It depends on the scratch centre being that of the current station.
int CStationDevelopment::TileValue(int x, int y) const {
    const int dx = x - scratch.centreX, dy = y - scratch.centreY;
    const std::int32_t influence = OnMap(x, y) ? roadInfluence[Cell(x, y)] : 0;
    const int road = influence > 0 ? std::min(33, int(std::sqrt(double(influence)))) : 0;
    return road + ClosenessAt(dx, dy) / 2 + (HasRoadAccess(x, y, 1, 1) ? 6 : 0);
}

int CStationDevelopment::TimerTarget(int category, int subtype, int x, int y) const {
    return TimerTargetFor(category, subtype, x, y, TileValue(x, y));
}

// The divisor 55 is the largest tile value, so the best place reaches the full table entry. Factor
// 3 with tile value 40 gives 40 * 960 / 55 = 698; a density of 200 adds 20 and a variation of 5
// adds 10, 728 in all. A negative factor counts as 0.
int CStationDevelopment::TimerTargetFor(int category, int subtype, int x, int y, int tileValue) const {
    const int f = DevelopmentTimerFactor(category, subtype);
    const int value = Density(densityPage, x, y) / 10 + tileValue * TimerTargetTable[std::size_t(std::max(f, 0))] / 55 +
        2 * Variation(x, y);
    return std::max(0, value);
}

// Moves the timer of the structure on the tile that TryAreaTile started from, according to how
// well it suits its place and whether it earns. A visit that fails on all points lowers the timer
// by 5 + 3 + 2 + 5 = 15.
void CStationDevelopment::AdjustAreaTileTimer() {
    const StationDevelopmentRecord& record = *currentRecord;
    const int e = AreaVisitOrder[std::size_t(record.areaStep)];
    const int x = record.centre[0] - kAreaHalf + e % kAreaSide;
    const int y = record.centre[1] - kAreaHalf + e / kAreaSide;
    if (!OnMap(x, y)) return;
    // Set here as well because TryAreaTile may have returned before setting the centre, and the
    // tile value would then be measured from another station.
    scratch.centreX = record.centre[0];
    scratch.centreY = record.centre[1];
    scratch.variation = Variation(x, y);
    scratch.cellValue = TileValue(x, y);
    const CellRecord* cell = GroundCell(x, y);
    if (!cell || cell->category == CategoryEmpty) return;
    const int level = GroundLevel(x, y);
    if (IsOwnedStructureCell(x, y, level) || !HasAreaTimer(cell->category)) return;
    // Tall buildings are left alone until their construction has come far enough; the sites are
    // consulted if there is a construction map.
    if (cell->category == CategoryHighRiseBuildings || cell->category == CategorySkyscrapers) {
        const CConstructionMap* sites = SingletonTable.constructionMap;
        if (sites && !IsConstructionStageReached(x, y, level, *sites)) return;
    }
    std::uint16_t& timer = timers[Cell(x, y)];
    if (PassesGrade(RuleContext(), GetDevelopmentRule(cell->category, cell->subtype).grade, x, y))
        RaiseTimer(timer, kTimerLargestRaise);
    else
        LowerTimer(timer, 5);
    // A heavily negative property value lowers the timer in addition to the income test that
    // follows.
    if (PropertyNetValueAt(x, y) < -10'000'000) LowerTimer(timer, 3);
    if (PropertyIncomeAt(x, y) > PropertyCostsAt(x, y))
        RaiseTimer(timer, 2);
    else
        LowerTimer(timer, 2);
    // Nothing above wrote the grid or the road influence: the cell's value
    // taken at the start still holds.
    if (timer > TimerTargetFor(cell->category, cell->subtype, x, y, scratch.cellValue)) LowerTimer(timer, 5);
}

// The ground cell of (x, y) into the record's collecting row: its type's 7
// class weights and its size value (a continuation cell counts as subtype 0
// of its own category, which carries nothing).
void CStationDevelopment::CountCell(StationDevelopmentRecord& record, int x, int y) {
    if (!OnMap(x, y)) return;
    const CellRecord* cell = GroundCell(x, y);
    if (!cell || cell->category == CategoryEmpty) return;
    const int subtype = cell->category == CategoryContinuation ? 0 : cell->subtype;
    const CostRecord& cost = GetCostRecord(cell->category, subtype);
    // Entries 0 to 6 of a row hold class weights and entry 7 the size. The traffic, the weekly
    // blend and the rankings all read entry 7 by that layout.
    auto& row = record.CollectingRow();
    for (std::size_t k = 0; k < kDevelopmentClasses; ++k)
        row[k] += cost.fields[std::size_t(kCostFieldClassWeight0) + k];
    row[7] += cost.fields[kCostFieldSize];
}

// The counting pass walks the area in raster order.
void CStationDevelopment::CountAreaTile() {
    // Each step value is one offset, so a pass counts each cell once. Offsets outside the map use
    // up a step and add nothing.
    StationDevelopmentRecord& record = *currentRecord;
    CountCell(record, record.centre[0] - kAreaHalf + record.areaStep % kAreaSide,
        record.centre[1] - kAreaHalf + record.areaStep / kAreaSide);
}

// Counts the whole area at once, between two page ends: the first gives an empty row to collect
// in, the second publishes it. Along the way it counts the station anchors found in the area.
void CStationDevelopment::RecountArea(StationDevelopmentRecord& record, int countFlag) {
    EndAreaPass(record);
    // Works by address, so the record has to be an element of records and not a copy.
    const int self = int(&record - records.data());
    ForEachAreaCell(record, [&](int x, int y) {
        ForEachStationAnchorAt(x, y, [&](int k) {
            // With flag 1 the record counts just for itself, because in a map scan the other
            // stations are told in their own turn. Otherwise a new station is also added to the
            // neighbours it finds. If B is placed near A, whose count is 1, A goes to 2 and B gets
            // 1 for itself and 1 for A.
            if (countFlag == 1) {
                ++record.neighbourCount;
            } else {
                // This already covers the station's own anchor, so the line below leaves it out to
                // avoid counting it twice.
                ++records[std::size_t(k)].neighbourCount;
                if (k != self) ++record.neighbourCount;
            }
        });
        CountCell(record, x, y);
    });
    EndAreaPass(record);
}

// ------------------------------------------------------------ map-wide visits

bool CStationDevelopment::IsOwnedStructureCell(int x, int y, int level) const {
    return IsCompanyStructureCell(x, y, level);
}

void CStationDevelopment::StepCellVisit() {
    // The visit order jumps across the map, so every visit would wait for
    // its cells to come from memory. The cells of the visits some steps ahead
    // are asked for now: the land, catchment and timer cells first, the
    // grid's ground cell later, once its land cell (which names the level)
    // has come in. (Written here and not in a function of its own: a call
    // that only prefetches counts as free of effects and is dropped.)
    if (const CLand* land = Land(); land && Grid() && land->cells.size() == kDevelopmentMapCells) {
        // The grid's cell is asked for 8 steps ahead and the land's 16, so the land cell has 8
        // steps to arrive before its ground level is read.
        constexpr int kAheadLand = 16, kAheadGrid = 8;
        const auto visit = [&](int ahead) {
            return std::size_t(CellVisitOrder[std::size_t((cellVisitIndex + ahead) % int(kDevelopmentMapCells))]);
        };
        // A land of the grid's size holds column (x, y) at the same index.
        const std::size_t far = visit(kAheadLand);
        __builtin_prefetch(&land->cells[far]);
        __builtin_prefetch(&catchment[far]);
        __builtin_prefetch(&timers[far]);
        const std::size_t near = visit(kAheadGrid);
        const int level = land->cells[near].groundLevel;
        // A level outside the grid is not turned into an address.
        if (level < CWorldGrid::kLevels)
            __builtin_prefetch(
                std::as_const(*Grid()).CellAt(level, int(near % kDevelopmentMapSide), int(near / kDevelopmentMapSide)));
    }
    const int e = CellVisitOrder[std::size_t(cellVisitIndex)];
    const int x = e % kDevelopmentMapSide, y = e / kDevelopmentMapSide;
    const CellRecord* cell = GroundCell(x, y);
    // Just cells that no catchment reaches are treated here: away from the stations, structures
    // lose their timers and may decay.
    if (catchment[Cell(x, y)] == 0 && cell && cell->category != CategoryEmpty) {
        const int level = GroundLevel(x, y);
        std::uint16_t& timer = timers[Cell(x, y)];
        if (timer > 0) {
            LowerTimer(timer, 2);
            // While its own timer was still above 0, such a structure helps houses nearby. Four
            // random offsets of 0 to 9 columns and rows are tried, and each one that hits a house
            // raises its timer by 2.
            if (FeedsHouses(*cell))
                for (int i = 0; i < 4; ++i) {
                    const int hx = x + GameRandom() % 10;
                    const int hy = y + GameRandom() % 10;
                    if (!OnMap(hx, hy)) continue;
                    const CellRecord* house = GroundCell(hx, hy);
                    if (house && house->category == CategoryHouses) RaiseTimer(timers[Cell(hx, hy)], 2);
                }
        }
        // The company's own structures do not decay.
        if (!IsOwnedStructureCell(x, y, level)) {
            DevelopmentRuleContext ctx = RuleContext();
            DecayDevelopmentCell(ctx, x, y);
        }
        // The decay may have cleared the cell: the upkeep reads it afresh.
        if (IsRoadOrCrossing(cell->category, cell->subtype))
            CRoadGrowth(*Grid(), RoadScratch()).RoadUpkeep(x, y, *cell);
    }
    // One cell per second, so a round takes as many game seconds as the map has cells.
    cellVisitIndex = (cellVisitIndex + 1) % int(kDevelopmentMapCells);
}

// The brush a column adds to the density: its topmost cell that is not
// empty (a continuation cell stands for its anchor) decides; kNoDensityBrush
// where that cell adds nothing.
int CStationDevelopment::ColumnDensityBrush(int x, int y) {
    CWorldGrid* grid = Grid();
    if (!grid) return kNoDensityBrush;
    // The grid's mask of occupied levels spares the reads of the empty ones.
    const std::uint16_t occupied = grid->OccupiedLevels(x, y);
    if (occupied == 0) return kNoDensityBrush;
    // The highest set bit is the topmost occupied level: a mask with bits 2 and 5 set has a bit
    // width of 6 and gives level 5.
    const int level = std::bit_width(unsigned(occupied)) - 1;
    const CellRecord* cell = std::as_const(*grid).CellAt(level, x, y);
    if (cell->category == CategoryContinuation) {
        // The offsets of a continuation cell lead to its anchor, which holds the category and
        // subtype that the rule is looked up by.
        const int ax = x + cell->offsetX, ay = y + cell->offsetY;
        if (!OnMap(ax, ay)) return kNoDensityBrush;
        cell = std::as_const(*grid).CellAt(level, ax, ay);
    }
    if (cell->category < 1 || cell->category > CategoryCompanyBuildings) return kNoDensityBrush;
    const int brush = GetDevelopmentRule(cell->category, cell->subtype).densityBrush;
    if (brush < 0 || brush >= kBrushCount) return kNoDensityBrush;
    // The key carries brush and direction in one number. One is added so that brush 0 can have a
    // sign too: brush 4 becomes 5 when added and -5 when subtracted.
    return SubtractsDensity(cell->category, cell->subtype) ? -(brush + 1) : brush + 1;
}

// Adds when key and sign agree and subtracts when they differ. Taking back key -5 with sign -1
// therefore adds brush 4, which undoes its earlier subtraction.
void CStationDevelopment::ApplyDensityBrush(std::span<std::int32_t> grid, int key, int x, int y, int sign) {
    if (key == kNoDensityBrush) return;
    const int brush = std::abs(key) - 1;
    if ((key > 0) == (sign > 0))
        (void)AddBrushToGrid(brush, grid, kDevelopmentMapSide, kDevelopmentMapSide, x, y);
    else
        (void)SubtractBrushFromGrid(brush, grid, kDevelopmentMapSide, kDevelopmentMapSide, x, y);
}

// A pass collects the brushes of all columns on the page it builds. Most
// columns hold the same brush pass after pass, so the first scan of a column
// in a pass only notes its brush, and the pass's end adds a kept sum of the
// noted brushes, mended where a column's brush changed. The sums wrap like
// the brushes themselves, so the order of the additions does not matter.
void CStationDevelopment::ScanColumn(int x, int y, int page) {
    const int key = ColumnDensityBrush(x, y);
    const std::size_t c = Cell(x, y);
    // A column met again before the pass ends, or scanned for the finished page, has its brush
    // written straight to that page.
    if (page == (densityPage ^ 1) && passBrushes_[c] == kColumnNotScanned) {
        // The key has to fit 8 bits and differ from the not-scanned mark, which limits how many
        // brushes there can be.
        passBrushes_[c] = std::int8_t(key);
        return;
    }
    ApplyDensityBrush(GridSpan(density[std::size_t(page & 1)]), key, x, y, 1);
}

// Brings the kept sum up to date with the brushes noted in this pass and adds it to the page being
// built. A column that changed from key 5 to -3 has brush 4 taken out and brush 2 subtracted.
void CStationDevelopment::FinishDensityPass() {
    for (int y = 0; y < kDevelopmentMapSide; ++y)
        for (int x = 0; x < kDevelopmentMapSide; ++x) {
            const std::size_t c = Cell(x, y);
            const std::int8_t noted = passBrushes_[c];
            const std::int8_t wanted = noted == kColumnNotScanned ? std::int8_t(kNoDensityBrush) : noted;
            // The mark is set back before the unchanged columns are skipped, or the next pass
            // would take their old notes for new ones.
            passBrushes_[c] = kColumnNotScanned;
            if (wanted == summedBrushes_[c]) continue;
            ApplyDensityBrush(densitySum_, summedBrushes_[c], x, y, -1);
            ApplyDensityBrush(densitySum_, wanted, x, y, 1);
            summedBrushes_[c] = wanted;
        }
    auto& page = density[std::size_t((densityPage ^ 1) & 1)];
    // Added and not assigned, since the page may already hold brushes that were written to it
    // directly. The unsigned sum wraps where a signed one would be undefined.
    for (std::size_t c = 0; c < kDevelopmentMapCells; ++c)
        page[c] = std::int32_t(std::uint32_t(page[c]) + std::uint32_t(densitySum_[c]));
}

void CStationDevelopment::StepDensityScan() {
    const int c = densityScanIndex;
    ScanColumn(c % kDevelopmentMapSide, c / kDevelopmentMapSide, densityPage ^ 1);
    if (++densityScanIndex >= int(kDevelopmentMapCells)) {
        // This has to come before the flip because it writes to the page that is still being
        // built. After the flip the former finished page is emptied for the next pass.
        FinishDensityPass();
        densityScanIndex = 0;
        densityPage ^= 1;
        density[std::size_t(densityPage ^ 1)].fill(0);
    }
}

// Runs a whole density pass at once and publishes it, so readers need not wait for the scan to go
// round the map second by second.
void CStationDevelopment::InitFromMap() {
    for (int y = 0; y < kDevelopmentMapSide; ++y)
        for (int x = 0; x < kDevelopmentMapSide; ++x) ScanColumn(x, y, densityPage ^ 1);
    FinishDensityPass();
    densityPage ^= 1;
    densityScanIndex = 0;
    density[std::size_t(densityPage ^ 1)].fill(0);
}

std::int32_t CStationDevelopment::GetLandPriceDensity(int x, int y) const {
    if (!OnMap(x, y)) return 0;
    // The offset of 10 keeps slightly negative places above zero: a density of -4 gives 6, and -10
    // or less gives 0.
    return std::max(0, Density(densityPage, x, y) + 10);
}

// ------------------------------------------------------------ timers

int CStationDevelopment::Timer(int x, int y) const { return OnMap(x, y) ? timers[Cell(x, y)] : 0; }

void CStationDevelopment::SetTimer(int x, int y, int value) {
    // The limit here is what 16 bits can hold, not the ceiling that RaiseTimer keeps to.
    if (OnMap(x, y)) timers[Cell(x, y)] = std::uint16_t(std::clamp(value, 0, 0xFFFF));
}

// Gives a new structure its starting timer. Categories without one get 0, while company buildings
// other than subtype 4 leave the cell's timer as it was.
void CStationDevelopment::InitTileTimer(int category, int subtype, int x, int y) {
    if (!OnMap(x, y)) return;
    if (category == CategoryCompanyBuildings) {
        if (subtype != 4) return;
    } else if (!TakesFreshTimer(category)) {
        timers[Cell(x, y)] = 0;
        return;
    }
    // Factor 3 gives 240 * 3 plus 0 to 239, that is 720 to 959. The random part keeps structures
    // placed together from expiring together.
    timers[Cell(x, y)] =
        std::uint16_t(kTimerStep * DevelopmentTimerFactor(category, subtype) + GameRandom() % kTimerStep);
}

void CStationDevelopment::ResetTimers() {
    timers.fill(0);
    for (int y = 0; y < kDevelopmentMapSide; ++y)
        for (int x = 0; x < kDevelopmentMapSide; ++x) {
            const CellRecord* cell = GroundCell(x, y);
            if (!cell || cell->category == CategoryEmpty) continue;
            InitTileTimer(cell->category, cell->subtype, x, y);
            // Structures already on the map start 240 to 479 higher than new ones, so factor 3
            // ends between 960 and 1438. Occupied cells of categories without a starting timer get
            // this part as well.
            timers[Cell(x, y)] = std::uint16_t(timers[Cell(x, y)] + kTimerStep + GameRandom() % kTimerStep);
        }
}

// ------------------------------------------------------------ notifications

void CStationDevelopment::ApplyCatchment(Catchment& applied, int sign) {
    // A negative brush marks a catchment that is not applied. Adding and removing both work from
    // the stored brush and footprint, so a removal takes out what was put in even if the station
    // has changed since.
    if (applied.brush < 0) return;
    for (int i = 0; i < applied.depth; ++i)
        for (int j = 0; j < applied.width; ++j) {
            const int cx = applied.x + j, cy = applied.y + i;
            if (!OnMap(cx, cy)) continue;
            if (sign > 0)
                (void)AddBrushToGrid(applied.brush, catchment, kDevelopmentMapSide, kDevelopmentMapSide, cx, cy);
            else
                (void)SubtractBrushFromGrid(applied.brush, catchment, kDevelopmentMapSide, kDevelopmentMapSide, cx, cy);
        }
    // Clearing the entry makes a second removal do nothing.
    if (sign < 0) applied = Catchment{};
}

void CStationDevelopment::AddStationCatchment(int index, const StationRecord& station) {
    Catchment& applied = catchments_[std::size_t(index)];
    ApplyCatchment(applied, -1); // a station placed again leaves its old area first
    // A kind without a brush leaves the station with no catchment; the old one has already been
    // taken out.
    if (station.Kind < 0 || station.Kind >= int(kCatchmentBrush.size())) return;
    applied.brush = kCatchmentBrush[std::size_t(station.Kind)];
    const StationFootprint footprint = GetStationFootprint(station);
    applied.x = footprint.x;
    applied.y = footprint.y;
    applied.width = footprint.width;
    applied.depth = footprint.depth;
    ApplyCatchment(applied, 1);
}

void CStationDevelopment::OnTilePlaced(int category, int subtype, int x, int y, int level, int countFlag) {
    if (!OnMap(x, y)) return;
    // A road needs no record: it just strengthens the influence around it. OnTileRemoved subtracts
    // the same brush.
    if (IsRoadOrCrossing(category, subtype)) {
        (void)AddBrushToGrid(kRoadInfluenceBrush, roadInfluence, kDevelopmentMapSide, kDevelopmentMapSide, x, y);
        return;
    }
    if (!IsStationAnchor(category, subtype)) return;
    int index = -1;
    StationRecord* station = StationAnchoredAt(x, y, level, index);
    if (!station || index >= kDevelopmentStations) return;
    AddStationCatchment(index, *station);
    ScratchGuard guard(*this);
    currentStation = station;
    currentRecord = &records[std::size_t(index)];
    // The order matters: the recount adds to a neighbour count that has to be zero and walks the
    // area around the new centre, and the blend then reads the shares and size which the recount
    // has finished.
    ResetStation(*currentRecord);
    currentRecord->centre = {station->AnchorX, station->AnchorY, station->AnchorLevel};
    RecountArea(*currentRecord, countFlag);
    WeeklyReblend(*currentRecord);
}

// Takes back the neighbour counts of the stations found around a centre. It reads the centre from
// the record, so it has to run before the slot is given to another station.
void CStationDevelopment::ForgetNeighbourStation(const StationDevelopmentRecord& record) {
    ForEachAreaCell(record,
        [&](int x, int y) { ForEachStationAnchorAt(x, y, [&](int k) { --records[std::size_t(k)].neighbourCount; }); });
}

void CStationDevelopment::OnTileRemoved(int x, int y, int level) {
    CWorldGrid* grid = Grid();
    if (!grid || !OnMap(x, y) || level < 0 || level >= CWorldGrid::kLevels) return;
    // The category comes from the grid, so a road has to be still standing when this is called, or
    // its influence stays on the map.
    const CellRecord* cell = grid->CellAt(level, x, y);
    if (cell->category == CategoryContinuation) {
        // Any cell of a larger structure may be named; the work is done for its anchor.
        x += cell->offsetX;
        y += cell->offsetY;
        if (!OnMap(x, y)) return;
        cell = grid->CellAt(level, x, y);
    }
    if (IsRoadOrCrossing(cell->category, cell->subtype)) {
        (void)SubtractBrushFromGrid(kRoadInfluenceBrush, roadInfluence, kDevelopmentMapSide, kDevelopmentMapSide, x, y);
        return;
    }
    // A station is told after its block may already have left the grid: its
    // record, still anchored here, says that it was one.
    int index = -1;
    if (!StationAnchoredAt(x, y, level, index) || index >= kDevelopmentStations) return;
    ScratchGuard guard(*this);
    // The stored catchment is used, so this does not depend on the station's block still being on
    // the grid.
    ApplyCatchment(catchments_[std::size_t(index)], -1);
    ForgetNeighbourStation(records[std::size_t(index)]);
}

// Reports what stands on the map as if it had just been placed. Road influence is added on top of
// what is there, so the maps should be cleared by Reset first. Flag 1 keeps each pair of stations
// from being counted twice.
void CStationDevelopment::ScanMap() {
    const CWorldGrid* grid = Grid();
    if (!grid) return;
    for (int y = 0; y < kDevelopmentMapSide; ++y)
        for (int x = 0; x < kDevelopmentMapSide; ++x)
            for (int level = CWorldGrid::kLevels - 1; level >= 0; --level) {
                const CellRecord& cell = *grid->CellAt(level, x, y);
                if (cell.category != CategoryEmpty) OnTilePlaced(cell.category, cell.subtype, x, y, level, 1);
            }
}

// ------------------------------------------------------------ queries

int CStationDevelopment::ListRankedStations(std::span<StationRecord*> out, int c) {
    std::array<StationScoreEntry, kDevelopmentStations> entries{};
    int count = 0;
    for (int i = 0; i < kDevelopmentStations; ++i) {
        if (!IsStationInUse(i)) continue;
        const StationDevelopmentRecord& record = records[std::size_t(i)];
        const auto& row = record.FinishedRow();
        if (!IsDominantWeight(std::span<const std::int32_t, 7>(row.data(), 7), c)) continue;
        entries[std::size_t(count++)] = {i, row[7] / TrafficDivisor(record.neighbourCount)};
    }
    // The stable sort keeps stations with equal scores in slot order, so the list does not change
    // from call to call.
    std::stable_sort(entries.begin(), entries.begin() + count,
        [](const StationScoreEntry& a, const StationScoreEntry& b) { return CompareStationScoreDesc(a, b) < 0; });
    // A short output span receives the best entries, and the return value is what was written, not
    // what was found.
    const int written = std::min(count, int(out.size()));
    for (int i = 0; i < written; ++i) out[std::size_t(i)] = StationAt(entries[std::size_t(i)].id);
    return written;
}

// Compares plain sizes, not divided by the neighbours as in the ranked list. A station of size 0
// is never chosen and a tie goes to the lower slot. When it returns 0, the outputs are left as
// they were.
int CStationDevelopment::FindTopStation(int c, int& x, int& y, int& level) {
    const StationRecord* best = nullptr;
    std::int32_t top = 0;
    for (int i = 0; i < kDevelopmentStations; ++i) {
        if (!IsStationInUse(i)) continue;
        const auto& row = records[std::size_t(i)].FinishedRow();
        if (!IsDominantWeight(std::span<const std::int32_t, 7>(row.data(), 7), c)) continue;
        if (row[7] > top) {
            top = row[7];
            best = StationAt(i);
        }
    }
    if (!best) return 0;
    x = best->AnchorX;
    y = best->AnchorY;
    level = best->AnchorLevel;
    return 1;
}

// Collects road cells near the current station: first at its exits, then by random tries around
// the anchor. The same cell may be listed more than once.
int CStationDevelopment::FindTrafficCells(std::span<RoadPoint> out) {
    if (!currentStation) return 0;
    const int most = std::min<int>(kMostTrafficCells, int(out.size()));
    int found = 0;
    const auto take = [&](int x, int y) {
        out[std::size_t(found++)] = {std::int16_t(x), std::int16_t(y), std::int16_t(GroundLevel(x, y))};
    };
    std::array<StationExit, kMaxStationExits> exits{};
    const int exitCount = CurrentStationExits(exits);
    for (int i = 0; i < exitCount && found < most; ++i) {
        const int ex = exits[std::size_t(i)].x, ey = exits[std::size_t(i)].y;
        if (!OnMap(ex, ey)) continue;
        const CellRecord* cell = GroundCell(ex, ey);
        // A plain road at the exit itself is taken directly; otherwise a small brush around the
        // exit is searched for one.
        if (cell && cell->category == CategoryRoad && cell->subtype == 0) {
            take(ex, ey);
            continue;
        }
        int rx = 0, ry = 0;
        if (FindBestCellInBrush(1, ex, ey, CategoryRoad, 0, rx, ry) && OnMap(rx, ry)) take(rx, ry);
    }
    if (found <= 5) {
        // Fixed before the loop because found grows inside it. With 2 cells found there are 4
        // tries, and a failed one is not repeated, so fewer than 6 cells may come back.
        const int tries = 6 - found;
        for (int i = 0; i < tries && found < most; ++i) {
            // The offset runs from -5 to 4.
            const int px = currentStation->AnchorX + GameRandom() % 10 - 5;
            const int py = currentStation->AnchorY + GameRandom() % 10 - 5;
            int rx = 0, ry = 0;
            if (FindBestCellInBrush(1, px, py, CategoryRoad, 0, rx, ry) && OnMap(rx, ry)) take(rx, ry);
        }
    }
    return found;
}

// ------------------------------------------------------------ the rules and road growth

DevelopmentRuleContext CStationDevelopment::RuleContext() {
    // Bundles the current selection for the rules. It holds pointers into this object, so a
    // context is made right before use and not kept across a change of station.
    DevelopmentRuleContext ctx;
    ctx.host = &host_;
    ctx.station = currentStation;
    if (currentRecord) {
        StationDevelopmentRecord& record = *currentRecord;
        // The mode comes from seven classes but also indexes the district types, so it is clamped
        // to their range.
        ctx.mode = std::clamp(record.mode, 0, kDistrictTypes - 1);
        // Passed by address, so that rules can change the station's stock directly.
        ctx.passengerStock = &record.passengerStock;
        ctx.classShares = record.shares;
        ctx.templateTargets = StationTemplateTable[std::size_t(ctx.mode)];
        ctx.centreX = record.centre[0];
        ctx.centreY = record.centre[1];
        ctx.centreLevel = record.centre[2];
    }
    ctx.attempt = &scratch;
    ctx.density = density[std::size_t(densityPage & 1)];
    ctx.roadInfluence = roadInfluence;
    ctx.timers = timers;
    ctx.minimapSwitch = minimapSwitch;
    return ctx;
}

// A snapshot by value: what road growth changes in it does not come back into the shared scratch.
RoadGrowthScratch CStationDevelopment::RoadScratch() const {
    RoadGrowthScratch road;
    road.minimapSwitch = minimapSwitch;
    if (currentStation) road.stationKind = currentStation->Kind;
    if (currentRecord) {
        road.centreX = currentRecord->centre[0];
        road.centreY = currentRecord->centre[1];
    }
    road.closeness = scratch.closeness;
    road.score = scratch.score;
    road.variation = scratch.variation;
    return road;
}

int CStationDevelopment::CurrentStationExits(std::array<StationExit, kMaxStationExits>& out) const {
    // The count is clamped to the array's size, so callers can loop or copy up to it without a
    // test of their own.
    return currentStation ? std::clamp(FindStationExits(*currentStation, out), 0, kMaxStationExits) : 0;
}

int StationDevelopmentRuleHost::TimerTarget(int category, int subtype, int x, int y) {
    return development_.TimerTarget(category, subtype, x, y);
}
void StationDevelopmentRuleHost::InitTileTimer(int category, int subtype, int x, int y) {
    development_.InitTileTimer(category, subtype, x, y);
}
int StationDevelopmentRuleHost::TileValue(int x, int y) { return development_.TileValue(x, y); }
int StationDevelopmentRuleHost::TileCloseness(int x, int y) {
    // Measured from the centre in the shared scratch, so the answer belongs to the station that
    // was processed last.
    return ClosenessAt(x - development_.scratch.centreX, y - development_.scratch.centreY);
}
bool StationDevelopmentRuleHost::IsOwnedStructureCell(int x, int y, int level) {
    return development_.IsOwnedStructureCell(x, y, level);
}
void StationDevelopmentRuleHost::GrowRoadAt(int level, int x, int y) {
    // The growth object is made for this one call from the current scratch; without a grid nothing
    // grows.
    if (CWorldGrid* grid = Grid())
        CRoadGrowth(*grid, development_.RoadScratch()).GrowRoadAt(development_.roadCursor, level, x, y);
}
void StationDevelopmentRuleHost::RedrawMinimapRect(int x, int y, int width, int height) {
    RedrawDevelopmentMinimap(x, y, width, height);
}
void StationDevelopmentRuleHost::RedrawMinimapCell(int x, int y) { RedrawDevelopmentMinimap(x, y, 1, 1); }
