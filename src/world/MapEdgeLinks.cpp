/*
 * Grows two double-track lines inward from opposite map edges and then runs trains along them,
 * with the state of both kept in CMapEdgeLinks::records. Create comes first, to idle the records
 * and fill the travel times. StartLink then arms a record, each Grow call lays one more cell pair
 * at both ends, and the step that finishes a line starts its opening trains. From then on
 * AdvanceTrains moves the trains, submits their cars for drawing and restarts an empty track when
 * its timer runs out. The purchase data lives apart as raw bytes in ClockCarry, which Grow updates
 * through GetLinkGoal and SetLinkGoal.
 */
#include "world/MapEdgeLinks.h"

#include "core/ClockRecords.h"
#include "core/LifecycleTrace.h"
#include "core/OptionTable.h"
#include "core/Random.h"
#include "core/SingletonTable.h"
#include "platform/os/ByteIO.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/WorldGrid.h"
#include "world/CellRules.h"

#include <algorithm>

// The first twelve rows serve slots 60..71, from which record 0 draws at random; the last two
// serve slots 72 and 73, one for each track of record 1. A count may not exceed 16, or CheckBytes
// would refuse a save made while that train runs.
const std::array<LinkTrainEntry, kLinkTrainSlots> LinkTrainTable = {{
    {33, 10},
    {34, 16},
    {35, 8},
    {38, 12},
    {42, 12},
    {43, 12},
    {44, 12},
    {45, 7},
    {51, 7},
    {53, 6},
    {67, 16},
    {70, 10},
    {100, 16},
    {100, 16},
}};

namespace {

// Positions are in 1/32 cell.
constexpr int32_t kStepsPerCell = 32;
constexpr int32_t kMapSpan = kMapSide * kStepsPerCell; // 8,192
// Cars within this band of positions are placed on the map.
constexpr int32_t kPlacedLow = 16;
// 8,192 − 17 = 8,175. With kPlacedLow this limits PlaceCar to positions at least half a cell
// inside the map; cars further out are just submitted for drawing.
constexpr int32_t kPlacedHigh = kMapSpan - 17;
// The levels and heights (1/32 level) of the two lines.
constexpr std::array<int, kLinkLines> kLineLevel = {5, 6};
constexpr std::array<int, kLinkLines> kLineCategory = {CategoryHighSpeedTrack, CategoryMaglevTrack};
// The line's level times 32: 5 × 32 = 160 and 6 × 32 = 192. A change of kLineLevel needs the same
// change here.
constexpr std::array<int, kLinkLines> kCarHeight = {160, 192};
// Track pieces and piers of both line categories.
constexpr int kTrackA = 0, kTrackB = 1, kPierTopA = 2, kPierTopB = 3, kPierA = 4, kPierB = 5;
// Piers stand where the coordinate along the line divides by 5: 0, 5, 10 and so on up to 255.
constexpr int kPierSpacing = 5;
// The high-speed line's trains are drawn from slots 60..71.
constexpr int kHighSpeedTrainSlots = 12;
// Timers: a little over an hour at creation, five hours between trains,
// each with a spread of a few ms.
constexpr int32_t kFirstTrainTimer = 3'600'005;
constexpr int32_t kNextTrainTimer = 18'000'000;
constexpr int kTimerSpread = 4;
// Upper bound of a grade. A higher grade means more ms for each step, hence a slower train.
constexpr int kSlowestGrade = 20;
// The quote record's int fields from byte 4 on and its amounts, aligned at
// byte 40.
constexpr std::size_t kQuoteIntsOffset = 4, kQuoteAmountsOffset = 40;

// (0, 0) gives 0, (0, 1) gives 1, (1, 0) gives 2 and (1, 1) gives 3. CheckBytes goes back from
// entry to track with e / 2.
constexpr int Entry(int track, int slot) { return track * 2 + slot; }


bool IsRail(int category) {
    return category == CategoryStation || category == CategoryTrack || category == CategoryHighSpeedTrack ||
        category == CategoryMaglevTrack;
}

MapEdgeNeighbours g_gameNeighbours;
// Never null, because SetMapEdgeNeighbours turns null into the game's own object. The pointer owns
// nothing, so a replacement must live for as long as it is set.
MapEdgeNeighbours* g_neighbours = &g_gameNeighbours;

// A view into ClockCarry, not a copy, so writes through it change the clock's block directly. The
// link is not checked here; each caller tests it first.
std::span<uint8_t> GoalBytes(int link) {
    return std::span<uint8_t>(ClockCarry.linkGoalRecords)
        .subspan(std::size_t(link) * kLinkGoalRecordSize, kLinkGoalRecordSize);
}

} // namespace

// --- neighbours ---

void SetMapEdgeNeighbours(MapEdgeNeighbours* neighbours) { g_neighbours = neighbours ? neighbours : &g_gameNeighbours; }
MapEdgeNeighbours& GetMapEdgeNeighbours() { return *g_neighbours; }

// --- project records ---

EdgeLinkQuoteRecord ReadEdgeLinkQuote(int link) {
    EdgeLinkQuoteRecord q;
    if (link < 0 || link >= kLinkLines) return q;
    os::ByteReader in(GoalBytes(link));
    // The flag takes one byte, and the seek then passes bytes 1 to 3 to reach the ints.
    q.bought = in.u8();
    (void)in.seek(kQuoteIntsOffset);
    q.positionA = in.i32();
    q.positionB = in.i32();
    q.side = in.i32();
    q.year = in.i32();
    q.month = in.i32();
    q.day = in.i32();
    q.state = in.i32();
    // The eighth int ends at byte 4 + 8 × 4 = 36, so a second seek is needed to reach the amounts
    // at 40.
    q.countdown = in.i32();
    (void)in.seek(kQuoteAmountsOffset);
    q.baseCost = in.i64();
    q.equipmentCost = in.i64();
    q.landPrice = in.i64();
    q.fee = in.i64();
    q.total = in.i64();
    return q;
}

// Overwrites just the bytes that ReadEdgeLinkQuote decodes: 0, 4 to 35 and 40 to 79. The gaps and
// the tail up to byte 207 keep their content, so a read followed by a write loses nothing. Both
// value lists must stay in the reader's order.
void WriteEdgeLinkQuote(int link, const EdgeLinkQuoteRecord& q) {
    if (link < 0 || link >= kLinkLines) return;
    const std::span<uint8_t> bytes = GoalBytes(link);
    bytes[0] = q.bought;
    os::ByteWriter ints(bytes.subspan(kQuoteIntsOffset, kQuoteAmountsOffset - kQuoteIntsOffset));
    for (const int32_t v : {q.positionA, q.positionB, q.side, q.year, q.month, q.day, q.state, q.countdown})
        ints.i32(v);
    os::ByteWriter amounts(bytes.subspan(kQuoteAmountsOffset, 5 * sizeof(int64_t)));
    for (const int64_t v : {q.baseCost, q.equipmentCost, q.landPrice, q.fee, q.total}) amounts.i64(v);
}

LinkGoalFields GetLinkGoal(int link) {
    const EdgeLinkQuoteRecord q = ReadEdgeLinkQuote(link);
    LinkGoalFields f;
    f.taken = q.bought;
    f.state = q.state;
    f.year = q.year;
    f.month = q.month;
    f.day = q.day;
    f.countdown = q.countdown;
    f.value = q.total;
    return f;
}

// Reads the whole quote first and lays the goal's fields over it. A goal lacks the positions, the
// side and the four partial amounts, and writing without the read would zero them.
void SetLinkGoal(int link, const LinkGoalFields& f) {
    EdgeLinkQuoteRecord q = ReadEdgeLinkQuote(link);
    q.bought = uint8_t(f.taken);
    q.state = f.state;
    q.year = f.year;
    q.month = f.month;
    q.day = f.day;
    q.countdown = f.countdown;
    q.total = f.value;
    WriteEdgeLinkQuote(link, q);
}

// Zeroes all 208 bytes, including those that WriteEdgeLinkQuote leaves alone.
void ClearLinkGoal(int link) {
    if (link >= 0 && link < kLinkLines) std::ranges::fill(GoalBytes(link), uint8_t{0});
}

// --- the lines ---

CMapEdgeLinks::CMapEdgeLinks() { TraceLifecycle("+CMapEdgeLinks"); }

CMapEdgeLinks::~CMapEdgeLinks() { TraceLifecycle("-CMapEdgeLinks"); }

// msPerStep is not among the saved bytes and LoadFrom does not touch it, so Create has to run for
// a loaded world too.
int CMapEdgeLinks::Create() {
    MapEdgeNeighbours& n = GetMapEdgeNeighbours();
    MakeIdle();
    // An option value of 1 gives a divisor of 2, which halves the grade and with it the ms for
    // each step.
    const int divisor = OptionValue(OptionId::HalfSpeed) + 1;
    for (int i = 0; i < kLinkTrainSlots; ++i) {
        const LinkTrainEntry& t = LinkTrainTable[std::size_t(i)];
        n.PrepareTrainModel(kFirstLinkTrainSlot + i, t.vehicleId);
        // Integer division can turn a grade of 1 into 0, which the clamp raises to 1 again. The
        // inner max keeps the divisor from being zero or negative.
        const int grade = std::clamp(n.SpeedGrade(t.vehicleId) / std::max(divisor, 1), 1, kSlowestGrade);
        // A grade is the game minutes a train needs for one cell of 32 steps: grade 8 gives 8 ×
        // 60,000 / 32 = 15,000 ms a step.
        msPerStep[std::size_t(i)] = grade * kMsPerMinute / kStepsPerCell;
    }
    return 1;
}

namespace {

// Both lines idle, no train; each timer a little over an hour plus what
// `spread` gives it.
template<typename Spread>
void MakeRecordsIdle(std::array<MapEdgeLinkRecord, kLinkLines>& records, Spread spread) {
    for (MapEdgeLinkRecord& r : records) {
        // The two unused fields are not reset here. SaveIdleTo starts from zeroed records, so its
        // output holds zeros there.
        r.row = r.orientation = r.progress = 0;
        for (int e = 0; e < kLinkEntries; ++e) {
            r.active[std::size_t(e)] = 0;
            // The mark has to be -1, because IsLineTrain refuses a 0 and a save holding one among
            // other data would not load.
            r.train[std::size_t(e)] = kNoLinkTrain;
            r.cars[std::size_t(e)] = 0;
            r.x[std::size_t(e)] = r.y[std::size_t(e)] = 0;
            r.timer[std::size_t(e)] = kFirstTrainTimer + spread();
        }
    }
}

// The order of the fields is the saved layout and must mirror ReadRecords. A record takes 16 + 8 +
// 8 + 5 × 16 = 112 bytes, so two fill the 224 that the size test asks for.
int WriteRecords(const std::array<MapEdgeLinkRecord, kLinkLines>& records, std::span<std::uint8_t> destination) {
    if (destination.size() != CMapEdgeLinks::kSavedSize) return 0;
    os::ByteWriter out(destination);
    for (const MapEdgeLinkRecord& r : records) {
        out.i32(r.row);
        out.i32(r.orientation);
        out.i32(r.progress);
        out.i32(r.unused12);
        for (const int16_t a : r.active) out.i16(a);
        out.bytes(r.unused24.data(), r.unused24.size());
        for (const auto* field : {&r.train, &r.cars, &r.x, &r.y, &r.timer})
            for (const int32_t v : *field) out.i32(v);
    }
    return out.ok() && out.pos() == CMapEdgeLinks::kSavedSize ? 1 : 0;
}

} // namespace

void CMapEdgeLinks::MakeIdle() {
    MakeRecordsIdle(records, [] { return int32_t(GameRandom() % kTimerSpread); });
}

int CMapEdgeLinks::SaveIdleTo(std::span<std::uint8_t> destination) {
    std::array<MapEdgeLinkRecord, kLinkLines> idle{};
    // A spread of 0 draws no random number, so repeated calls give equal bytes, with each timer at
    // 3,600,005.
    MakeRecordsIdle(idle, [] { return int32_t(0); });
    return WriteRecords(idle, destination);
}

// Goes through the slot numbers and not the records, so slots without a train are cleared as well.
// The records are left as they are.
void CMapEdgeLinks::Release() {
    MapEdgeNeighbours& n = GetMapEdgeNeighbours();
    for (int slot = kFirstLinkTrainSlot; slot < kFirstLinkTrainSlot + kLinkTrainSlots; ++slot) {
        n.ClearTrainSlot(slot);
        n.ReleaseTrainModel(slot);
    }
}

void CMapEdgeLinks::Reset() {
    for (int r = 0; r < kLinkLines; ++r) {
        MapEdgeLinkRecord& record = records[std::size_t(r)];
        // StartLinkTrain is called for completed lines alone, so progress tells whether there can
        // be trains to remove.
        if (record.progress == kLinkComplete)
            for (int e = 0; e < kLinkEntries; ++e)
                if (record.train[std::size_t(e)] >= kFirstLinkTrainSlot) RemoveLinkTrain(r, e);
        // Progress may go to 0 only after the test above has used it. The timers keep their
        // values, and track already on the grid is not touched.
        record.row = record.orientation = record.progress = 0;
        ClearLinkGoal(r);
    }
}

void CMapEdgeLinks::StartLink(int record, int row, int orientation) {
    if (record < 0 || record >= kLinkLines) return;
    MapEdgeLinkRecord& r = records[std::size_t(record)];
    // A growing or completed line ignores further starts until its record is idle again.
    if (r.progress != 0) return;
    // The second track lies at row + 1, so 254 is the highest row that keeps both on the 256-cell
    // map.
    r.row = std::clamp(row, 0, kHighestLinkRow);
    r.orientation = orientation & 1;
    // Progress names the step to lay next. Nothing is on the grid until Grow runs.
    r.progress = 1;
}

int CanLinkUseCell(int record, int x, int y) {
    const CWorldGrid* grid = SingletonTable.worldGrid;
    if (record < 0 || record >= kLinkLines || !OnMap(x, y)) return 0;
    const int level = kLineLevel[std::size_t(record)];
    // Ground may reach level 3 under record 0 and level 4 under record 1. This leaves the level
    // right below the track free for the pier tops.
    if (GroundLevelAt(x, y) > level - 2) return 0;
    if (grid) {
        const int category = grid->GetCellCategory(level, x, y);
        // Other categories pass, among them a maglev pier in the way of the high-speed line, which
        // LayLinkTrackPair clears.
        if (category == CategoryStation || category == CategoryTrack) return 0;
    }
    return 1;
}

int CanLinkExtend(int record, int row, int orientation) {
    for (int i = 0; i < kMapSide; ++i)
        for (int side = 0; side < 2; ++side) {
            // With orientation 1, i runs along x and the two sides are rows; with 0 the roles
            // swap. Row 255 fails, since its second side would be 256, off the map.
            const int x = orientation & 1 ? i : row + side;
            const int y = orientation & 1 ? row + side : i;
            if (!CanLinkUseCell(record, x, y)) return 0;
        }
    return 1;
}

void CMapEdgeLinks::Grow() {
    MapEdgeNeighbours& n = GetMapEdgeNeighbours();
    for (int ri = 0; ri < kLinkLines; ++ri) {
        MapEdgeLinkRecord& r = records[std::size_t(ri)];
        const int p = r.progress;
        if (p == 0 || p == kLinkComplete) continue;
        const bool alongX = r.orientation == 1;
        // The first cell of the pair at the near and the far front.
        const int nearAlong = p - 1, farAlong = kMapSide - p;
        const auto cellX = [&](int along, int side) { return alongX ? along : r.row + side; };
        const auto cellY = [&](int along, int side) { return alongX ? r.row + side : along; };
        bool clear = true;
        for (const int along : {nearAlong, farAlong})
            for (int side = 0; side < 2; ++side)
                clear = clear && CanLinkUseCell(ri, cellX(along, side), cellY(along, side));
        // One blocked cell holds up both ends. Progress and countdown stay as they are, and the
        // next call tries the same step again.
        if (!clear) continue;
        for (const int along : {nearAlong, farAlong}) {
            LayLinkTrackPair(ri, cellX(along, 0), cellY(along, 0), r.orientation);
            if (alongX)
                n.RefreshMinimapRect(along, 1, r.row, 2);
            else
                n.RefreshMinimapRect(r.row, 2, along, 1);
        }
        // Laying step 128 makes progress 129, which becomes -1. Both tracks get a train at once,
        // without waiting for their timers.
        if (++r.progress > kLinkSteps) {
            r.progress = kLinkComplete;
            StartLinkTrain(ri, 1, 0);
            StartLinkTrain(ri, 0, 0);
        }
        LinkGoalFields goal = GetLinkGoal(ri);
        // The test sees the value before the decrement, so a countdown of 1 completes the goal.
        // One that begins at 128 falls once for each laid step and ends together with the growth.
        if (goal.countdown-- <= 1) {
            goal.year = GameCalendar.year;
            goal.month = GameCalendar.month;
            goal.day = GameCalendar.day;
            goal.countdown = 0;
            goal.state = kLinkGoalCompleted;
        }
        SetLinkGoal(ri, goal);
    }
}

void CMapEdgeLinks::LayLinkTrackPair(int record, int x, int y, int orientation) {
    CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid) return;
    const int level = kLineLevel[std::size_t(record)];
    const int category = kLineCategory[std::size_t(record)];
    // The second track lies at x + 1 on a line along y and at y + 1 on one along x: (10, 0) pairs
    // with (11, 0) or with (10, 1).
    const std::array<std::array<int, 2>, 2> columns = {
        {{x, y}, {orientation == 0 ? x + 1 : x, orientation == 0 ? y : y + 1}}};
    for (const auto& c : columns)
        if (!OnMap(c[0], c[1])) return;

    // The high-speed line clears a maglev line crossing it at its level.
    if (record == 0)
        for (const auto& c : columns) {
            // The maglev track itself runs at level 6, so what it has at level 5 is a pier top.
            // The loop below then empties the column from the ground up, so that no part of the
            // pier is left.
            if (grid->CellAt(level, c[0], c[1])->category != CategoryMaglevTrack) continue;
            for (int l = GroundLevelAt(c[0], c[1]); l <= level; ++l)
                if (grid->CellAt(l, c[0], c[1])->category != CategoryEmpty) (void)grid->ClearObject(c[0], c[1], l, 1);
        }
    (void)grid->PutObject(category, kTrackA, orientation, columns[0][0], columns[0][1], level, 0, 0);
    (void)grid->PutObject(category, kTrackB, orientation, columns[1][0], columns[1][1], level, 0, 0);

    const int along = orientation == 0 ? y : x;
    if (along % kPierSpacing != 0) {
        // Between piers: what stands on the ground and reaches the line goes.
        const CStructureTable* types = SingletonTable.structureTable;
        for (const auto& c : columns) {
            const int ground = GroundLevelAt(c[0], c[1]);
            if (ground < 0 || ground >= CWorldGrid::kLevels) continue;
            const int owner = grid->GetCellCategory(ground, c[0], c[1]);
            if (owner == CategoryEmpty || owner == CategoryStation || owner == CategoryTrack) continue;
            const int height = types ? types->GetHeightLevels(owner, grid->GetCellSubtype(ground, c[0], c[1])) : 1;
            // An object of height h on ground g fills levels g to g + h − 1. On ground 1, height 5
            // reaches level 5 and is cleared for record 0, while height 4 ends at 4 and stays.
            if (ground + height - 1 >= level) (void)grid->ClearObject(c[0], c[1], ground, 1);
        }
        return;
    }
    // A pier cell: no piers over rail below the line.
    for (const auto& c : columns)
        for (int l = std::max(GroundLevelAt(c[0], c[1]), 0); l <= level - 1; ++l)
            if (IsRail(grid->CellAt(l, c[0], c[1])->category)) return;
    // Rail under either track has already ended the call, so both piers are set or neither. For
    // record 0 on ground 1 the shafts fill levels 1 to 3 and the top takes level 4.
    for (int k = 0; k < 2; ++k) {
        const auto& c = columns[std::size_t(k)];
        for (int l = std::max(GroundLevelAt(c[0], c[1]), 0); l <= level - 2; ++l)
            (void)grid->PutObject(category, k == 0 ? kPierA : kPierB, orientation, c[0], c[1], l, 0, 0);
        (void)grid->PutObject(category, k == 0 ? kPierTopA : kPierTopB, orientation, c[0], c[1], level - 1, 0, 0);
    }
}

void CMapEdgeLinks::StartLinkTrain(int record, int track, int slot) {
    MapEdgeLinkRecord& r = records[std::size_t(record)];
    const int e = Entry(track, slot);
    // An entry that still holds a train is left alone, so its fleet slot is not lost track of.
    if (r.train[std::size_t(e)] >= kFirstLinkTrainSlot) return;
    int f = 0;
    if (record == 0) {
        f = kFirstLinkTrainSlot + GameRandom() % kHighSpeedTrainSlots;
        const int other = 1 - track;
        // Two trains must not share a fleet slot. On a clash the next one is taken, with 71
        // wrapping to 60: a draw of 65 that is in use becomes 66.
        if (f == r.train[std::size_t(Entry(other, 0))] || f == r.train[std::size_t(Entry(other, 1))])
            f = f + 1 == kFirstMaglevTrainSlot ? kFirstLinkTrainSlot : f + 1;
    } else {
        f = kFirstMaglevTrainSlot + track;
    }
    MapEdgeNeighbours& n = GetMapEdgeNeighbours();
    n.ClearTrainSlot(f);
    const int32_t cars = LinkTrainTable[std::size_t(f - kFirstLinkTrainSlot)].cars;
    r.cars[std::size_t(e)] = cars;
    r.active[std::size_t(e)] = 1;
    r.train[std::size_t(e)] = f;
    // The middle of the track's cell: row 10 and track 1 give 11 × 32 + 16 = 368.
    const int32_t across = (r.row + track) * kStepsPerCell + kStepsPerCell / 2;
    if (r.orientation == 1) {
        // The position is that of car 0, and the other cars trail toward smaller x. With 10 cars,
        // track 1 starts at (10 + 255) × 32 = 8,480, which puts its leading car, the last one, at
        // 8,192, just off the map.
        r.x[std::size_t(e)] = track == 0 ? -kStepsPerCell : cars * kStepsPerCell + kMapSpan - kStepsPerCell;
        r.y[std::size_t(e)] = across;
    } else {
        r.x[std::size_t(e)] = across;
        r.y[std::size_t(e)] = track == 0 ? cars * kStepsPerCell + kMapSpan - kStepsPerCell : -cars * kStepsPerCell;
    }
    n.StartTrain(f, cars, track == 0 ? 0 : 1);
}

void CMapEdgeLinks::RemoveLinkTrain(int record, int e) {
    MapEdgeLinkRecord& r = records[std::size_t(record)];
    MapEdgeNeighbours& n = GetMapEdgeNeighbours();
    // The slot number is needed by both calls below, so it is read before the entry is emptied.
    // The timer stays, and the next wait starts from it.
    const int f = r.train[std::size_t(e)];
    n.DropCarRenderRecords(f);
    n.ClearTrainSlot(f);
    r.train[std::size_t(e)] = kNoLinkTrain;
    r.active[std::size_t(e)] = 0;
    r.cars[std::size_t(e)] = 0;
}

void CMapEdgeLinks::AdvanceTrains() {
    MapEdgeNeighbours& n = GetMapEdgeNeighbours();
    const int64_t advance = PlayState.frameAdvance;
    for (int ri = 0; ri < kLinkLines; ++ri) {
        MapEdgeLinkRecord& r = records[std::size_t(ri)];
        if (r.progress != kLinkComplete) continue;
        for (int track = 0; track < 2; ++track) {
            const std::size_t e = std::size_t(Entry(track, 0));
            const int f = r.train[e];
            if (f < kFirstLinkTrainSlot || f >= kFirstLinkTrainSlot + kLinkTrainSlots) {
                // The timer runs only while the track is empty, so a wait counts from the last
                // train's departure. The 64-bit difference is held at INT32_MIN so that a long
                // frame cannot wrap it.
                r.timer[e] = int32_t(std::max<int64_t>(int64_t(r.timer[e]) - advance, INT32_MIN));
                if (r.timer[e] <= 0) {
                    // Reloaded at the start of a train, for the wait that follows that train.
                    r.timer[e] = kNextTrainTimer + GameRandom() % kTimerSpread;
                    StartLinkTrain(ri, track, 0);
                }
                continue;
            }
            const int32_t perStep = MsPerStep(f);
            // One 1/32 cell a step along the train's direction.
            const int dx = r.orientation == 1 ? (track == 0 ? 1 : -1) : 0;
            const int dy = r.orientation == 1 ? 0 : (track == 0 ? -1 : 1);
            const int32_t cars = r.cars[e];
            bool gone = false;
            // A part of a step counts as a whole one: an advance of 20,000 ms at 15,000 a step
            // moves two steps. An advance of 0 moves none.
            for (int64_t left = advance; left > 0 && !gone; left -= perStep) {
                r.x[e] += dx;
                r.y[e] += dy;
                // Both axes can be tested without asking for the orientation, because the
                // coordinate across the line stays on the map and meets neither limit. With 10
                // cars along x, track 0 ends at 266 × 32 = 8,512, when its last car is at 8,224.
                gone = track == 0 ? (r.x[e] >= (cars + kMapSide) * kStepsPerCell || r.y[e] <= -cars * kStepsPerCell)
                                  : (r.x[e] <= -kStepsPerCell || r.y[e] > kMapSpan - 1);
            }
            if (gone) {
                // Removed before the car loop, so a train that has left submits no more cars.
                RemoveLinkTrain(ri, int(e));
                continue;
            }
            for (int k = 0; k < cars; ++k) {
                // Car k lies k cells from car 0, toward smaller x on a line along x and toward
                // larger y on one along y, whichever way the train runs.
                const int32_t cx = r.x[e] - (r.orientation == 1 ? k * kStepsPerCell : 0);
                const int32_t cy = r.y[e] + (r.orientation == 1 ? 0 : k * kStepsPerCell);
                n.SubmitCarRenderRecords(f, k, cx, cy, kCarHeight[std::size_t(ri)]);
                if (cx >= kPlacedLow && cx <= kPlacedHigh && cy >= kPlacedLow && cy <= kPlacedHigh)
                    n.PlaceCar(f, k, cx, cy, kCarHeight[std::size_t(ri)], r.orientation);
            }
        }
    }
}

int CMapEdgeLinks::FindLinkCarCount(int trainSlot) const {
    for (const MapEdgeLinkRecord& r : records)
        for (int e = 0; e < kLinkEntries; ++e)
            if (r.train[std::size_t(e)] == trainSlot) return r.cars[std::size_t(e)];
    return 16;
}

void CMapEdgeLinks::GetLinkEndPosition(int record, int track, int slot, int& x, int& y, int& level) const {
    const MapEdgeLinkRecord& r = records[std::size_t(record & 1)];
    const std::size_t e = std::size_t(Entry(track & 1, slot & 1));
    // The division cuts toward zero, so positions -31 to -1 give cell 0.
    x = r.x[e] / kStepsPerCell;
    y = r.y[e] / kStepsPerCell;
    // On track 1 the last car leads, so the front is cars − 1 cells from the stored position: cell
    // 200 with 10 cars along x gives 191.
    if ((track & 1) == 1) {
        if (r.orientation == 1)
            x -= r.cars[e] - 1;
        else
            y += r.cars[e] - 1;
    }
    level = kLineLevel[std::size_t(record & 1)];
}

int32_t CMapEdgeLinks::MsPerStep(int trainSlot) const {
    const int i = trainSlot - kFirstLinkTrainSlot;
    // At least 1 ms, or the step loop in AdvanceTrains would not end. Other slots get the slowest
    // pace, 20 × 60,000 / 32 = 37,500.
    return i >= 0 && i < kLinkTrainSlots ? std::max(msPerStep[std::size_t(i)], 1)
                                         : kSlowestGrade * kMsPerMinute / kStepsPerCell;
}

// --- saved bytes ---

int CMapEdgeLinks::SaveTo(std::span<std::uint8_t> destination) const { return WriteRecords(records, destination); }

namespace {

// The records as the bytes hold them; false when the bytes are too short.
bool ReadRecords(std::span<const std::uint8_t> source, std::array<MapEdgeLinkRecord, kLinkLines>& records) {
    // Tested before the first assignment, so bytes of a wrong size leave the records unchanged.
    if (source.size() != CMapEdgeLinks::kSavedSize) return false;
    os::ByteReader in(source);
    for (MapEdgeLinkRecord& r : records) {
        r.row = in.i32();
        r.orientation = in.i32();
        r.progress = in.i32();
        r.unused12 = in.i32();
        for (int16_t& a : r.active) a = in.i16();
        (void)in.bytes(r.unused24.data(), r.unused24.size());
        for (auto* field : {&r.train, &r.cars, &r.x, &r.y, &r.timer})
            for (int32_t& v : *field) v = in.i32();
    }
    return in.ok();
}

// A train slot that may run on a line's track: 60..71 on the high-speed
// line, 72 + track on the maglev line.
bool IsLineTrain(int record, int track, int32_t slot) {
    if (slot == kNoLinkTrain) return true;
    if (record == 0) return slot >= kFirstLinkTrainSlot && slot < kFirstMaglevTrainSlot;
    return slot == kFirstMaglevTrainSlot + track;
}

// Files saved before the lines were kept hold zeros in their place.
bool IsBlank(std::span<const std::uint8_t> source) {
    // all_of is true for an empty range, so the size has to be tested first, as CheckBytes does.
    return std::all_of(source.begin(), source.end(), [](std::uint8_t b) { return b == 0; });
}

} // namespace

int CMapEdgeLinks::CheckBytes(std::span<const std::uint8_t> source) {
    // Zeros need this rule of their own, because the train test below refuses slot 0.
    if (source.size() == kSavedSize && IsBlank(source)) return 1;
    // Decodes into a local copy, so a check changes no live record. Positions, timers and the
    // unused fields are not tested.
    std::array<MapEdgeLinkRecord, kLinkLines> read{};
    if (!ReadRecords(source, read)) return 0;
    for (int ri = 0; ri < kLinkLines; ++ri) {
        const MapEdgeLinkRecord& r = read[std::size_t(ri)];
        if (r.row < 0 || r.row > kHighestLinkRow || (r.orientation != 0 && r.orientation != 1)) return 0;
        if (r.progress != kLinkComplete && (r.progress < 0 || r.progress > kLinkSteps)) return 0;
        for (int e = 0; e < kLinkEntries; ++e) {
            const std::size_t i = std::size_t(e);
            if (!IsLineTrain(ri, e / 2, r.train[i])) return 0;
            if (r.cars[i] < 0 || r.cars[i] > 16) return 0;
            if (r.active[i] != 0 && r.active[i] != 1) return 0;
        }
    }
    return 1;
}

int CMapEdgeLinks::LoadFrom(std::span<const std::uint8_t> source) {
    // Validation comes before any write, so refused bytes leave the running lines as they were.
    if (!CheckBytes(source)) return 0;
    if (IsBlank(source)) {
        MakeIdle(); // no line commissioned, no train
        return 1;
    }
    return ReadRecords(source, records) ? 1 : 0;
}
