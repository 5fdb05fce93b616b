/*
 * Moves vehicles from cell to cell and keeps the linked lists of entries through which vehicles
 * sharing a cell see one another. A vehicle owns two entry slots used as a ring: a head in its
 * current cell and, briefly after a change of cell, a tail in the one it left. Step runs Advance
 * or Wait by state; Advance reaches MoveHead through Drive, and FinishEntries then drops worn-out
 * entries. Trucks override the hooks that choose exits and react to a new cell, so that they
 * follow a stored route and park at its ends. Saved records leave out the links, which loading
 * rebuilds.
 */
#include "transport/RoadVehicle.h"

#include "core/Random.h"
#include "platform/os/ByteIO.h"
#include "platform/os/Saturating.h"
#include "transport/RoadTraffic.h"

#include <algorithm>

namespace {

// {length, start position} of the entry a vehicle puts on a cell it enters,
// by [the previous turn is 1][new turn].
struct NewEntry {
    std::uint8_t length;
    std::uint8_t start;
};
constexpr NewEntry kNewEntry[2][3] = {{{6, 1}, {6, 1}, {7, 1}}, {{6, 0}, {6, 0}, {7, 0}}};
// A left-turning vehicle changes cell one position early (LookAheadMargin) and its next entry
// starts at 0 instead of 1, so the two differences balance. The clamp keeps the column inside the
// table for other turn values.
const NewEntry& NewEntryFor(int previousTurn, int turn) {
    return kNewEntry[previousTurn == kTurnLeft ? 1 : 0][std::clamp(turn, 0, 2)];
}

// How many positions before the end of its cell a vehicle picks its way on.
int LookAheadMargin(int turn) { return turn == kTurnLeft ? 2 : 1; }

// The junction waiting rule: a vehicle held before a junction this long
// tries again whatever the signal.
constexpr std::int32_t kJunctionWaitLimit = 40;
// An entry closer than this to the start of the next cell keeps vehicles
// behind it out.
constexpr int kClearance = 4;

// The six orders in which a crossing's three candidates are weighed.
constexpr int kCrossingOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
constexpr int kJunctionOrders[2][2] = {{0, 1}, {1, 0}};

// Wraps into 0 to 3, so 4 becomes 0 and -1 becomes 3; side tables can then be indexed with the
// result.
int Side(int value) { return value & 3; }

RoadPoint Neighbour(RoadPoint p, int side) {
    return {std::int16_t(p.x + kRoadSideDx[std::size_t(Side(side))]),
        std::int16_t(p.y + kRoadSideDy[std::size_t(Side(side))]), p.level};
}

bool IsTraffic(const RoadTrafficCell* c) { return c && c->category == kRoadTrafficCategory; }

// The exit of a cell entered through a side: exit side, turn and choice;
// result 1 when the cell beyond has an exit facing back.
struct ExitChoice {
    int exitSide = -1;
    int turn = kTurnStraight;
    int index = 0;
    int result = 0;
};

// CanExit is given level, y, x, the reverse of the field order in RoadPoint, so the arguments must
// not be swapped when calls are copied.
bool LeadsBack(CRoadTraffic& traffic, RoadPoint from, const RoadMove& move) {
    const RoadPoint n = Neighbour(from, move.exitSide);
    return traffic.CanExit(n.level, n.y, n.x, OppositeSide(move.exitSide)) == 1;
}

// Dereferences c without a test, so callers check IsTraffic first.
const RoadMoves& MovesOf(const RoadTrafficCell* c, int entrySide) {
    return GetRoadMoves(c->shape, c->direction, Side(entrySide));
}

ExitChoice Pick(const RoadMoves& moves, int index, int result) {
    const RoadMove& m = moves.moves[std::size_t(index)];
    return {m.exitSide, m.turn, index, result};
}

// Candidates whose far cell has an exit facing back are preferred, and a wish decides only among
// those. With no traffic cell or no moves the result keeps exitSide -1, which ChooseEnteredExit
// turns into driving straight on.
ExitChoice ChooseExit(CRoadTraffic& traffic, const RoadTrafficCell* c, int entrySide, int wish) {
    if (!IsTraffic(c)) return {};
    const RoadMoves& moves = MovesOf(c, entrySide);
    if (moves.count == 0) return {};
    const RoadPoint at{c->x, c->y, c->level};
    if (moves.count == 1) return Pick(moves, 0, LeadsBack(traffic, at, moves.moves[0]) ? 1 : 0);
    // Holds indices into moves.moves, so a cell may offer three moves at the most.
    int counting[3];
    int n = 0;
    for (int i = 0; i < moves.count; ++i)
        if (LeadsBack(traffic, at, moves.moves[std::size_t(i)])) counting[n++] = i;
    // No candidate leads back, yet a move is still returned so that the vehicle has an exit;
    // result 0 marks it, and TurnAround refuses such a choice.
    if (n == 0) return Pick(moves, moves.count == 2 ? (GameRandom() & 1) : GameRandom() % 3, 0);
    if (wish != kNoTurnWish)
        for (int k = 0; k < n; ++k)
            if (moves.moves[std::size_t(counting[k])].turn == wish) return Pick(moves, counting[k], 1);
    return Pick(moves, counting[GameRandom() % n], 1);
}

// The move a vehicle on cell c makes with its current choice.
const RoadMove* CurrentMove(const RoadTrafficCell* c, int entrySide, int choice) {
    if (!IsTraffic(c)) return nullptr;
    const RoadMoves& moves = MovesOf(c, entrySide);
    if (moves.count == 0) return nullptr;
    // A choice outside the list, for example the one kept from a cell with more moves, falls back
    // to the first move.
    return &moves.moves[std::size_t(choice >= 0 && choice < moves.count ? choice : 0)];
}

// The first move of cell c (entered through entrySide) that reaches target
// and whose cell there has an exit facing back.
bool RouteMove(CRoadTraffic& traffic, const RoadTrafficCell* c, int entrySide, RoadPoint target, ExitChoice& out) {
    if (!IsTraffic(c)) return false;
    const RoadMoves& moves = MovesOf(c, entrySide);
    const RoadPoint at{c->x, c->y, c->level};
    for (int i = 0; i < moves.count; ++i) {
        const RoadMove& m = moves.moves[std::size_t(i)];
        const RoadPoint n = Neighbour(at, m.exitSide);
        // Only x and y are compared, since Neighbour keeps the level of the cell. When no move
        // fits, out is left untouched and the caller keeps its earlier choice.
        if (n.x == target.x && n.y == target.y && LeadsBack(traffic, at, m)) {
            out = Pick(moves, i, 1);
            return true;
        }
    }
    return false;
}

} // namespace

CRoadVehicle::CRoadVehicle(CRoadTraffic& owner, std::int32_t vehicleKind) : traffic(owner), kind(vehicleKind) {}

void CRoadVehicle::Reset() {
    state = kRoadVehicleFree;
    turn = kNoTurnWish;
    heading = 0;
    exitSide = 0;
    entries[0] = {};
    entries[1] = {};
    entryCount = 0;
    ringStart = 0;
    cell = {-1, -1, -1};
    lifetime = 0;
    choice = 0;
    waitCounter = 0;
    sampleSum = 0;
    sampleCount = 0;
    wishedTurn = kNoTurnWish;
    nextExitSide = -1;
    nextChoice = -1;
}

// Appends to the end of the cell's list. The entry's cell must be set beforehand, and the list
// points straight into the vehicle, so a vehicle must stay at its address while linked. If the
// cell does not exist, vehicle stays null and UnlinkEntry later does nothing.
void CRoadVehicle::LinkEntry(RoadCellEntry& entry) {
    RoadTrafficCell* c = traffic.CellAt(entry.cell);
    if (!c) return;
    entry.vehicle = this;
    entry.next = nullptr;
    entry.previous = c->tail;
    if (c->tail)
        c->tail->next = &entry;
    else
        c->head = &entry;
    c->tail = &entry;
    ++c->entryCount;
}

void CRoadVehicle::UnlinkEntry(RoadCellEntry& entry) {
    if (!entry.vehicle) return;
    if (RoadTrafficCell* c = traffic.CellAt(entry.cell)) {
        if (entry.previous)
            entry.previous->next = entry.next;
        else if (c->head == &entry)
            c->head = entry.next;
        if (entry.next)
            entry.next->previous = entry.previous;
        else if (c->tail == &entry)
            c->tail = entry.previous;
        c->entryCount = std::max(0, c->entryCount - 1);
    }
    // Clears the links as well as the data, so a second unlink of the same slot stops at the null
    // vehicle.
    entry = {};
}

void CRoadVehicle::UnlinkAll() {
    for (int i = 0; i < entryCount; ++i) UnlinkEntry(entries[std::size_t((ringStart + i) & 1)]);
    entryCount = 0;
}

// The order matters: Reset blanks the entries without touching the cell lists and sets cell to -1,
// so unlinking and the block count must come first. Returns 1 if the vehicle was in use.
int CRoadVehicle::Remove() {
    if (state == kRoadVehicleFree) return 0;
    UnlinkAll();
    traffic.EraseActive(this);
    traffic.AddBlockCount(cell.x, cell.y, -1);
    Reset();
    return 1;
}

// Puts a single entry at position 2 of 6 on the cell. choice, lifetime and the block count are not
// touched here and remain the caller's business.
void CRoadVehicle::StartOnCell(RoadPoint at, int newHeading, int newExit, int newTurn) {
    // A parked truck read from a file may still stand on the road.
    UnlinkAll();
    state = kRoadVehicleMoving;
    cell = at;
    turn = newTurn;
    heading = newHeading;
    exitSide = newExit;
    ringStart = 0;
    entries[0] = {};
    entries[1] = {};
    entries[0].position = 2;
    entries[0].length = 6;
    entries[0].heading = std::uint8_t(newHeading);
    entries[0].exitSide = std::uint8_t(newExit);
    entries[0].turn = newTurn;
    entries[0].appearance = appearance;
    entries[0].cell = at;
    LinkEntry(entries[0]);
    entryCount = 1;
}

bool CRoadVehicle::OffScreen() const { return !traffic.Neighbours().IsCellVisible(cell.x, cell.y); }

// r = 1,000..2,000 and vanish from 1,997 up, compared as integers.
bool CRoadVehicle::StuckVanishDraw() { return GameRandom() % 1001 + 1000 >= 1997; }

// The counters come from the saved game as they were written, so a file from
// outside may hold any value in them: the sums stop at the type's ends.
void CRoadVehicle::AddLifetimeSample() {
    sampleSum = os::SaturatingAdd(sampleSum, traffic.Neighbours().LifetimeSample(cell.x, cell.y));
    sampleCount = os::SaturatingAdd(sampleCount, 1);
    // After four cells the average of their samples is added to the lifetime: samples of 100, 200,
    // 300 and 400 add 250.
    if (sampleCount >= 4) {
        lifetime = os::SaturatingAdd(lifetime, sampleSum / 4);
        sampleSum = 0;
        sampleCount = 0;
    }
}

// ------------------------------------------------------------ lane tests

bool RoadFreeAhead(const CRoadTraffic& traffic, const RoadCellEntry& entry) {
    const RoadTrafficCell* c = traffic.CellAt(entry.cell.level, entry.cell.x, entry.cell.y);
    if (!c) return true;
    // Drive raises the position before MoveHead asks, while Wait asks with the position already
    // given back. An entry at 2 behind one at 4 therefore passes the test in Wait, but is raised
    // to 3 and held in MoveHead if the other has not moved on.
    for (const RoadCellEntry* r = c->head; r; r = r->next) {
        if (r == &entry) continue;
        if (r->heading == entry.heading && r->turn == entry.turn && r->position == entry.position + 1) return false;
        // An entry from another direction that is making for the same exit blocks once it is past
        // position 2, where the two paths come together.
        if (r->heading != entry.heading && r->exitSide == entry.exitSide && r->position > 2) return false;
    }
    return true;
}

// s is the side the vehicle entered its present cell by, e the side it leaves by, and w its wished
// turn. Since e becomes the heading in the next cell, entries there with that heading are ahead in
// the same lane. A missing move or traffic cell gives true, because MoveHead deals with that case
// afterwards through OnNextCellMissing.
bool CanEnterNextRoadCell(CRoadTraffic& traffic, const RoadTrafficCell* c, int s, int choice, int e, int w) {
    const RoadMove* move = CurrentMove(c, s, choice);
    if (!move) return true;
    const RoadPoint at = Neighbour({c->x, c->y, c->level}, move->exitSide);
    const RoadTrafficCell* n = traffic.CellAt(at);
    if (!IsTraffic(n)) return true;
    const bool junction = traffic.IsJunction(n);
    // OppositeSide(s) is the vehicle's heading, as callers pass the opposite of the heading for s.
    if (junction && traffic.junctionPhase[std::size_t(OppositeSide(s))] == 0) return false;
    if (n->crossing && n->light != kCrossingClear) return false;
    for (const RoadCellEntry* r = n->head; r; r = r->next) {
        if (r->heading == Side(e)) {
            if (r->position < kClearance) return false;
            // Past the clearance, a standing vehicle still keeps others out of a junction, so that
            // they do not queue up inside it.
            if (junction && r->vehicle &&
                (r->vehicle->state == kRoadVehicleWaitingAtEnd || r->vehicle->state == kRoadVehicleWaitingBehind))
                return false;
        } else if (junction && w != kNoTurnWish && r->heading == OppositeSide(e)) {
            // A right turn yields to oncoming entries near the start of the cell unless they turn
            // left. Going straight or left yields to an oncoming right turn that has moved past
            // position 0.
            if (w == kTurnRight && r->turn != kTurnLeft && r->position < kClearance) return false;
            if ((w == kTurnStraight || w == kTurnLeft) && r->turn == kTurnRight && r->position > 0) return false;
        }
    }
    return true;
}

// ------------------------------------------------------------ stepping

int CRoadVehicle::Step(int n) {
    // One round is one Advance or one Wait. A vehicle released by Wait does not move until the
    // next round, and 0 means it has left the road.
    for (int i = 0; i < n; ++i) {
        if (state == kRoadVehicleFree) return 0;
        const int stays = state == kRoadVehicleMoving ? Advance() : Wait();
        if (stays == 0) return 0;
    }
    return 1;
}

int CRoadVehicle::TurnAround() {
    // Treats the side it was about to leave by as the side it comes in through. The head entry is
    // rewritten in place and so stays linked in the same cell; just its data changes.
    const ExitChoice ch = ChooseExit(traffic, traffic.CellAt(cell), exitSide, kNoTurnWish);
    if (ch.result != 1) return 0;
    heading = OppositeSide(exitSide);
    exitSide = ch.exitSide;
    turn = ch.turn;
    choice = ch.index;
    RoadCellEntry& head = Head();
    head.length = NewEntryFor(kTurnStraight, ch.turn).length;
    head.position = 2;
    head.heading = std::uint8_t(heading);
    head.exitSide = std::uint8_t(exitSide);
    head.turn = ch.turn;
    head.appearance = appearance;
    return 1;
}

// Roaming: the next cell's exit by the queues behind its candidates.
bool CRoadVehicle::ChooseNextExit() {
    const RoadTrafficCell* c = traffic.CellAt(cell);
    const RoadMove* move = CurrentMove(c, OppositeSide(heading), choice);
    if (!move) return true;
    const RoadPoint at = Neighbour(cell, move->exitSide);
    const RoadTrafficCell* n = traffic.CellAt(at);
    if (!IsTraffic(n)) return true;
    const RoadMoves& moves = MovesOf(n, OppositeSide(move->exitSide));
    if (moves.count == 0) return true;
    // Stores the turn for the cell ahead before it is entered: CanEnterNextRoadCell judges
    // oncoming traffic by wishedTurn, and ChooseEnteredExit uses it as the wish.
    const auto take = [&](int index) {
        const RoadMove& m = moves.moves[std::size_t(index)];
        wishedTurn = m.turn;
        nextExitSide = m.exitSide;
        nextChoice = index;
    };
    if (moves.count == 1) {
        take(0);
        return true;
    }
    // A T junction's candidates in one of their two orders, a crossing's in
    // one of six.
    const int* order = moves.count == 2 ? kJunctionOrders[GameRandom() & 1] : kCrossingOrders[GameRandom() % 6];
    int best = -1;
    int bestQueue = 0;
    for (int k = 0; k < moves.count; ++k) {
        const RoadMove& m = moves.moves[std::size_t(order[k])];
        // This test must come before the queue count, which dereferences the candidate's cell
        // without a null check.
        if (!LeadsBack(traffic, at, m)) continue;
        int queue = 0;
        for (const RoadCellEntry* r = traffic.CellAt(Neighbour(at, m.exitSide))->head; r; r = r->next)
            if (r->heading == m.exitSide) ++queue;
        // The comparison is strict, so among equal queues the first in the drawn order wins. With
        // queues 2, 1, 1 for candidates 0, 1, 2 and the order 2, 1, 0, candidate 2 is taken.
        if (best < 0 || queue < bestQueue) {
            best = order[k];
            bestQueue = queue;
        }
    }
    take(best >= 0 ? best : (moves.count == 2 ? (GameRandom() & 1) : GameRandom() % 3));
    return true;
}

int CRoadVehicle::ChooseEnteredExit() {
    // Relies on heading already being the direction of travel in the new cell, as MoveHead sets it
    // before calling.
    const ExitChoice ch = ChooseExit(traffic, traffic.CellAt(cell), OppositeSide(heading), wishedTurn);
    exitSide = ch.exitSide < 0 ? heading : ch.exitSide;
    choice = ch.index;
    return ch.turn;
}

int CRoadVehicle::OnNextCellMissing() {
    if (TurnAround()) return 1;
    Remove();
    return 0;
}

void CRoadVehicle::OnCellEntered() { AddLifetimeSample(); }

CRoadVehicle::HeadResult CRoadVehicle::MoveHead() {
    RoadCellEntry& head = Head();
    // With length 6 and margin 1, positions up to 4 stay within the cell (6 - 4 = 2), and at 5 the
    // way on is chosen. With margin 2 that happens at 4.
    if (head.length - head.position > LookAheadMargin(head.turn)) {
        if (RoadFreeAhead(traffic, head)) return HeadResult::Moved;
        state = kRoadVehicleWaitingBehind;
        // Takes back the increment made by Drive, so the next attempt starts from the same
        // position. The refusal at the end of the cell does the same.
        --head.position;
        return HeadResult::Held;
    }
    if (!ChooseNextExit()) return HeadResult::Held; // a truck parked
    const RoadTrafficCell* c = traffic.CellAt(cell);
    if (!CanEnterNextRoadCell(traffic, c, OppositeSide(heading), choice, exitSide, wishedTurn)) {
        state = kRoadVehicleWaitingAtEnd;
        --head.position;
        return HeadResult::Held;
    }
    // The next cell: the move of the current choice, with an exit facing back.
    const RoadMove* move = CurrentMove(c, OppositeSide(heading), choice);
    const RoadPoint next = move ? Neighbour(cell, move->exitSide) : cell;
    // Reached also when CanEnterNextRoadCell found no traffic cell ahead. Held here means the
    // vehicle has turned round, Left that it has been removed and must not be used further.
    if (!move || traffic.CanExit(next.level, next.y, next.x, OppositeSide(move->exitSide)) != 1)
        return OnNextCellMissing() ? HeadResult::Held : HeadResult::Left;
    // The block count follows the head at once, even though the old entry remains linked in the
    // cell behind as the tail.
    traffic.AddBlockCount(cell.x, cell.y, -1);
    traffic.AddBlockCount(next.x, next.y, 1);
    cell = next;
    heading = move->exitSide;
    // cell and heading have to be updated first. The truck's override moves routeIndex on here,
    // and ChooseEnteredExit then looks for the point after that one.
    OnCellEntered();
    const int newTurn = std::clamp(ChooseEnteredExit(), 0, 2);
    const int slot = 1 - ringStart;
    // The other slot is free by now in every run of the lanes; a record that
    // left it in use gives it up rather than be linked twice.
    if (entryCount == 2) {
        UnlinkEntry(entries[std::size_t(slot)]);
        --entryCount;
    }
    ringStart = slot;
    // turn still holds the turn made in the old cell, which decides the start position, so it is
    // overwritten only after the entry is built.
    const NewEntry& shape = NewEntryFor(turn, newTurn);
    RoadCellEntry& entry = entries[std::size_t(slot)];
    entry = {};
    entry.position = shape.start;
    entry.length = shape.length;
    entry.heading = std::uint8_t(heading);
    entry.exitSide = std::uint8_t(Side(exitSide));
    entry.turn = newTurn;
    entry.appearance = appearance;
    entry.cell = cell;
    LinkEntry(entry);
    ++entryCount;
    turn = newTurn;
    waitCounter = 0;
    return HeadResult::Entered;
}

// hadTail and headSlot describe the ring as it was before MoveHead, which may have switched
// ringStart to the other slot.
void CRoadVehicle::FinishEntries(bool hadTail, bool headEntered, int headSlot) {
    const auto atEnd = [&](int slot) {
        RoadCellEntry& e = entries[std::size_t(slot)];
        const RoadCellEntry& other = entries[std::size_t(1 - slot)];
        const bool otherTurning = entryCount == 2 && other.turn == kTurnLeft;
        // Behind a vehicle turning left in the next cell, the entry stays
        // one position longer.
        if (otherTurning &&
            (((e.turn == kTurnStraight || e.turn == kTurnLeft) && e.length < 7) ||
                (e.turn == kTurnRight && e.length < 8))) {
            ++e.length;
            return;
        }
        UnlinkEntry(e);
        entryCount = std::max(0, entryCount - 1);
        // If the head itself ran out, the remaining entry becomes the head.
        if (slot == ringStart && entryCount == 1) ringStart = 1 - slot;
    };
    // After entering a cell the old head is the tail and has moved; a tail
    // still in use then gave its slot to the new head.
    if (headEntered) return;
    const int tailSlot = 1 - headSlot;
    RoadCellEntry& head = entries[std::size_t(headSlot)];
    if (head.vehicle && head.position >= head.length) atEnd(headSlot);
    if (hadTail) {
        RoadCellEntry& tail = entries[std::size_t(tailSlot)];
        if (tail.vehicle) {
            ++tail.position;
            if (tail.position >= tail.length) atEnd(tailSlot);
        }
    }
}

int CRoadVehicle::Advance() {
    // At zero the vehicle stays for as long as its cell is visible, with the test repeated on
    // later steps. Samples added on entering cells can raise the lifetime again meanwhile.
    lifetime = os::SaturatingAdd(lifetime, -1);
    if (lifetime < 1) {
        lifetime = 0;
        if (OffScreen()) {
            Remove();
            return 0;
        }
    }
    return Drive();
}

int CRoadVehicle::Drive() {
    // Without entries there is nothing to move, and Head() would give a blank slot.
    if (entryCount == 0) return 1;
    const int headSlot = ringStart;
    const bool hadTail = entryCount == 2;
    RoadCellEntry& head = Head();
    ++head.position;
    bool entered = false;
    if (head.position < head.length) {
        switch (MoveHead()) {
        // A held vehicle skips FinishEntries, so its tail stands still together with the head.
        case HeadResult::Held: return 1;
        case HeadResult::Left: return 0;
        case HeadResult::Entered: entered = true; break;
        case HeadResult::Moved: break;
        }
    }
    FinishEntries(hadTail, entered, headSlot);
    return 1;
}

int CRoadVehicle::Wait() {
    const RoadTrafficCell* c = traffic.CellAt(cell);
    if (state == kRoadVehicleWaitingAtEnd) {
        if (CanEnterNextRoadCell(traffic, c, OppositeSide(heading), choice, exitSide, wishedTurn)) {
            state = kRoadVehicleMoving;
        } else {
            waitCounter = os::SaturatingAdd(waitCounter, 1);
            const RoadMove* move = CurrentMove(c, OppositeSide(heading), choice);
            const RoadTrafficCell* n = move ? traffic.CellAt(Neighbour(cell, move->exitSide)) : nullptr;
            // Moving again does not skip the signal: MoveHead draws a new wished turn and asks
            // CanEnterNextRoadCell once more. The counter is cleared only on entering a cell, so
            // after 41 refusals waiting and trying alternate.
            if (traffic.IsJunction(n) && waitCounter > kJunctionWaitLimit) state = kRoadVehicleMoving;
        }
    } else if (entryCount > 0 && RoadFreeAhead(traffic, Head())) {
        state = kRoadVehicleMoving;
    } else {
        waitCounter = os::SaturatingAdd(waitCounter, 1);
    }
    // The draw succeeds for remainders 997 to 1000, 4 of 1,001. It comes before the screen test,
    // so a random number is used up for visible vehicles too.
    if (waitCounter > kRoadWaitLimit && StuckVanishDraw() && OffScreen()) {
        Remove();
        return 0;
    }
    return 1;
}

// ------------------------------------------------------------ saved records

namespace {

void WriteEntry(os::ByteWriter& out, const RoadCellEntry& e) {
    out.u8(e.position);
    out.u8(e.length);
    out.u8(e.heading);
    out.u8(e.exitSide);
    out.i32(e.turn);
    out.i32(e.appearance);
    out.i16(e.cell.x);
    out.i16(e.cell.y);
    out.i16(e.cell.level);
    out.zeros(2 + 12); // padding and the links, which mean nothing in a file
}

void ReadEntry(os::ByteReader& in, RoadCellEntry& e) {
    e = {};
    e.position = in.u8();
    e.length = in.u8();
    e.heading = in.u8();
    e.exitSide = in.u8();
    e.turn = in.i32();
    e.appearance = in.i32();
    e.cell.x = in.i16();
    e.cell.y = in.i16();
    e.cell.level = in.i16();
    in.skip(2 + 12);
}

} // namespace

void CRoadVehicle::SaveTo(std::span<std::uint8_t> destination) const {
    os::ByteWriter out(destination.first(kRoadVehicleRecordSize));
    // GetSaveSize gives the full size including what a truck appends, and LoadFrom returns this
    // value as the length of the record.
    out.u32(static_cast<std::uint32_t>(GetSaveSize()));
    out.i32(kind);
    out.i32(appearance);
    out.i32(state);
    out.i32(turn);
    out.i32(heading);
    out.i32(exitSide);
    for (const RoadCellEntry& e : entries) WriteEntry(out, e);
    out.i32(entryCount);
    out.i32(ringStart);
    out.i16(cell.x);
    out.i16(cell.y);
    out.i16(cell.level);
    out.zeros(2);
    for (std::int32_t v : {lifetime, choice, waitCounter, sampleSum, sampleCount, wishedTurn, nextExitSide, nextChoice})
        out.i32(v);
    // The fields before this take 140 bytes: 28, two entries of 32, 8 for the ring, 8 for the cell
    // and 32 for the counters. These last 20 are where a truck writes its own five values.
    out.zeros(20);
}

std::size_t CRoadVehicle::LoadFrom(std::span<const std::uint8_t> source) {
    os::ByteReader in(source);
    const std::uint32_t size = in.u32();
    kind = in.i32();
    appearance = in.i32();
    state = in.i32();
    turn = in.i32();
    heading = in.i32();
    exitSide = in.i32();
    RoadCellEntry saved[2];
    for (RoadCellEntry& e : saved) ReadEntry(in, e);
    entryCount = in.i32();
    ringStart = in.i32();
    cell.x = in.i16();
    cell.y = in.i16();
    cell.level = in.i16();
    in.skip(2);
    for (std::int32_t* v :
        {&lifetime, &choice, &waitCounter, &sampleSum, &sampleCount, &wishedTurn, &nextExitSide, &nextChoice})
        *v = in.i32();
    // The slots are blanked without unlinking, so the vehicle must not be linked in a cell when it
    // is loaded. Slots outside the ring stay blank.
    entries[0] = {};
    entries[1] = {};
    for (int i = 0; i < entryCount; ++i) {
        const std::size_t slot = std::size_t((ringStart + i) & 1);
        entries[slot] = saved[slot];
        LinkEntry(entries[slot]);
    }
    return size;
}

// ------------------------------------------------------------ cars

int CRoadVehicleB::Place(RoadPoint at, std::uint32_t amount) {
    appearance = 2 + (GameRandom() & 1);
    const RoadTrafficCell* c = traffic.CellAt(at);
    if (!c) return 0;
    const bool alongY = c->direction == 0 || c->direction == 2;
    // Directions 0 and 2 give heading 0 or 2, other directions 1 or 3, so the car starts along the
    // road, either way.
    const int newHeading = alongY ? ((GameRandom() & 1) ? 0 : 2) : ((GameRandom() & 1) ? 1 : 3);
    const RoadPoint next = Neighbour(at, newHeading);
    if (traffic.CanExit(next.level, next.y, next.x, OppositeSide(newHeading)) != 1) return 0;
    StartOnCell(at, newHeading, newHeading, kTurnStraight);
    choice = 0;
    traffic.AddBlockCount(at.x, at.y, 1);
    // An amount of 12,500 gives (12 + 4) * 480 = 7,680 plus a draw of 0 to 3,840. The cap of 31
    // limits the fixed part to 16,800.
    lifetime = GameRandom() % 3841 + (static_cast<std::int32_t>(std::min<std::uint32_t>(amount / 1000, 31)) + 4) * 480;
    return 1;
}

// ------------------------------------------------------------ trucks

void CRoadVehicleA::Reset() {
    CRoadVehicle::Reset();
    kind = kRoadVehicleTruck;
    mode = kTruckRoaming;
    route.clear();
}

std::size_t CRoadVehicleA::GetSaveSize() const { return kRoadVehicleRecordSize + kRoadRoutePointSize * route.size(); }

void CRoadVehicleA::SaveTo(std::span<std::uint8_t> destination) const {
    // Must run first, because it fills the bytes from 140 on with zeros, which the truck's values
    // then replace.
    CRoadVehicle::SaveTo(destination);
    os::ByteWriter out(destination.subspan(140, GetSaveSize() - 140));
    out.i32(mode);
    out.i32(static_cast<std::int32_t>(route.size()));
    out.i32(routeIndex);
    out.i32(parkCounter);
    out.i32(trips);
    for (const RoadPoint& p : route) {
        out.i16(p.x);
        out.i16(p.y);
        out.i16(p.level);
    }
}

std::size_t CRoadVehicleA::LoadFrom(std::span<const std::uint8_t> source) {
    const std::size_t size = CRoadVehicle::LoadFrom(source);
    os::ByteReader in(source.first(size));
    in.seek(140);
    mode = in.i32();
    const std::int32_t points = in.i32();
    routeIndex = in.i32();
    parkCounter = in.i32();
    trips = in.i32();
    route.clear();
    // The stored count alone does not decide the loop; it also ends once the reader is no longer
    // ok.
    for (std::int32_t i = 0; i < points && in.ok(); ++i) {
        RoadPoint p;
        p.x = in.i16();
        p.y = in.i16();
        p.level = in.i16();
        route.push_back(p);
    }
    return size;
}

// Returns 1 when started, 0 when the cell ahead has no exit facing back, so that a retry may work,
// and -1 when the route cannot be driven. mode, routeIndex and the entries change only on success,
// which leaves a parked truck parked after a 0. A null newRoute reuses the stored points.
int CRoadVehicleA::StartRoute(const std::vector<RoadPoint>* newRoute, bool forward) {
    if (newRoute) route = *newRoute;
    appearance = forward ? 1 : 0;
    if (route.size() < 2) return -1;
    // For five points, forward starts at 0 toward 1 and backward at 4 toward 3.
    const int b = forward ? 0 : static_cast<int>(route.size()) - 1;
    const int c = forward ? 1 : b - 1;
    const RoadPoint start = route[std::size_t(b)];
    const RoadPoint ahead = route[std::size_t(c)];
    if (!traffic.IsRoadCell(start.level, start.y, start.x)) return -1;
    int d = -1;
    for (int side = 0; side < kRoadSides; ++side)
        if (Neighbour(start, side) == ahead) d = side;
    // The first two points must be direct neighbours, or no heading can be derived.
    if (d < 0) return -1;
    if (traffic.CanExit(start.level, start.y, start.x, OppositeSide(d)) != 1) return -1;
    if (traffic.CanExit(ahead.level, ahead.y, ahead.x, OppositeSide(d)) != 1) return 0;
    StartOnCell(start, d, d, kTurnStraight);
    // At a junction the lane toward the next point is the one taken.
    ExitChoice ch;
    choice = RouteMove(traffic, traffic.CellAt(start), OppositeSide(d), ahead, ch) ? ch.index : 0;
    routeIndex = b;
    lifetime = -1;
    mode = forward ? kTruckForward : kTruckBackward;
    return 1;
}

void CRoadVehicleA::Park(std::int32_t parkedMode) {
    // Takes the truck out of the cell lists so that others can pass, but state stays moving and
    // cell is kept. Step recognises a parked truck by that state together with the mode.
    UnlinkAll();
    ringStart = 0;
    mode = parkedMode;
    parkCounter = 2;
}

int CRoadVehicleA::ParkedCountdown() {
    // Starting from 2, the first step only counts down and the second one tries to start.
    if (--parkCounter > 0) return 1;
    parkCounter = 0;
    int started = 0;
    if (mode == kTruckParkedAtEnd) {
        started = StartRoute(nullptr, false);
    } else {
        // Parked with 2 trips, the truck sets out with 1 left; parked with 1, it is removed. A
        // start that returns 0 gives the trip back, otherwise the next try would find 1 and remove
        // the truck.
        const std::int32_t before = trips--;
        if (before < 2) {
            Remove();
            return 0;
        }
        started = StartRoute(nullptr, true);
        if (started == 0) ++trips;
    }
    if (started < 0) {
        Remove();
        return 0;
    }
    if (started == 0) parkCounter = 1; // the first cell is taken: try again next step
    return 1;
}

int CRoadVehicleA::Step(int n) {
    for (int i = 0; i < n; ++i) {
        if (state == kRoadVehicleFree) return 0;
        int stays = 0;
        if ((mode == kTruckParkedAtStart || mode == kTruckParkedAtEnd) && state == kRoadVehicleMoving)
            stays = ParkedCountdown();
        else
            stays = state == kRoadVehicleMoving ? Advance() : Wait();
        if (stays == 0) return 0;
    }
    return 1;
}

bool CRoadVehicleA::ChooseNextExit() {
    if (!OnRoute()) return CRoadVehicle::ChooseNextExit();
    const int last = static_cast<int>(route.size()) - 1;
    // These two tests also keep the index into route below within range: with five points, a
    // forward truck at index 4 parks instead of looking for a sixth.
    if (mode == kTruckBackward && routeIndex <= 0) {
        Park(kTruckParkedAtStart);
        return false;
    }
    if (mode == kTruckForward && routeIndex >= last) {
        Park(kTruckParkedAtEnd);
        return false;
    }
    ExitChoice ch;
    if (RouteMove(
            traffic, traffic.CellAt(cell), OppositeSide(heading), route[std::size_t(routeIndex + RouteStep())], ch)) {
        // Replaces the choice for the present cell, since MoveHead reads choice and exitSide right
        // after this call to test and make the move.
        choice = ch.index;
        exitSide = ch.exitSide;
        wishedTurn = ch.turn;
    }
    return true;
}

int CRoadVehicleA::ChooseEnteredExit() {
    const int last = static_cast<int>(route.size()) - 1;
    const int target = routeIndex + RouteStep();
    ExitChoice ch;
    // On the last point there is no further target, so the general choice supplies an exit, and
    // ChooseNextExit parks the truck before it is used.
    if (OnRoute() && target >= 0 && target <= last &&
        RouteMove(traffic, traffic.CellAt(cell), OppositeSide(heading), route[std::size_t(target)], ch)) {
        exitSide = ch.exitSide;
        choice = ch.index;
        return ch.turn;
    }
    return CRoadVehicle::ChooseEnteredExit();
}

int CRoadVehicleA::OnNextCellMissing() {
    if (OnRoute()) {
        mode = kTruckRoaming;
        // On the route lifetime was -1, which would make the countdown in CRoadVehicle::Advance
        // remove an off-screen truck on its next step. This gives it some time to roam.
        lifetime = kRoadWaitLimit;
    }
    return CRoadVehicle::OnNextCellMissing();
}

void CRoadVehicleA::OnCellEntered() {
    if (!OnRoute()) {
        CRoadVehicle::OnCellEntered();
        return;
    }
    // The clamp needs at least one point in the route; StartRoute insists on two.
    routeIndex = std::clamp(routeIndex + RouteStep(), 0, static_cast<int>(route.size()) - 1);
}

int CRoadVehicleA::Advance() {
    if (!OnRoute()) return CRoadVehicle::Advance();
    const int stays = Drive();
    if (stays != 1) return stays;
    // OnRoute is asked again because Drive may have parked the truck or sent it roaming.
    // waitCounter can still be high here, as it is cleared only on entering a cell.
    if (OnRoute() && waitCounter > kRoadWaitLimit && OffScreen()) {
        Remove();
        return 0;
    }
    return 1;
}

int CRoadVehicleA::Wait() {
    if (!OnRoute()) return CRoadVehicle::Wait();
    // Unlike the general Wait, this counts the step that ends the waiting too, and has no earlier
    // retry at junctions.
    waitCounter = os::SaturatingAdd(waitCounter, 1);
    if (state == kRoadVehicleWaitingAtEnd) {
        if (CanEnterNextRoadCell(traffic, traffic.CellAt(cell), OppositeSide(heading), choice, exitSide, wishedTurn))
            state = kRoadVehicleMoving;
    } else if (entryCount > 0 && RoadFreeAhead(traffic, Head())) {
        state = kRoadVehicleMoving;
    }
    if (waitCounter > kRoadWaitLimit && StuckVanishDraw() && OffScreen()) {
        Remove();
        return 0;
    }
    return 1;
}
