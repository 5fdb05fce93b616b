// Saved-game section 19: round trips, old versions, and the refusals of the
// check that runs before any owner reads.
#include "transport/ShipTestSupport.h"

#include "platform/os/ByteIO.h"
#include "save/SaveSectionTable.h"
#include "support/Bytes.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

using kvtest::SeaFixture;

// The fixture has two sources of sections: Save asks a manager for its size and lets it fill a
// buffer of that size, and MidCurve builds one known scene whose bytes other tests load or edit. A
// loaded manager is mostly judged by saving it again and comparing the bytes, so a written member
// that Load drops shows up as a difference.
class ShipSection : public SeaFixture {
protected:
    std::vector<uint8_t> Save(const CShipManager& ships) {
        uint64_t size = 0;
        ships.GetSaveSize(size);
        // The buffer is exactly as long as GetSaveSize announced. The section also carries its own
        // length in a size word, and the check refuses a section where the two differ.
        std::vector<uint8_t> bytes(size);
        EXPECT_EQ(ships.Save(bytes, size), 1);
        return bytes;
    }
    // What the running ships write passes the check and reads back to the
    // same bytes.
    void ExpectWrittenReadsBack() {
        const std::vector<uint8_t> bytes = Save(*ships_);
        ASSERT_EQ(CShipManager::CheckSection(bytes), 1);
        // A second manager reads the bytes, so nothing the running ships still hold in memory can
        // fill a gap in the section.
        CShipManager loaded;
        loaded.SetNeighbours(&neighbours_);
        ASSERT_EQ(loaded.Load(bytes), 1);
        EXPECT_EQ(Save(loaded), bytes);
    }
    // Two ports and the container ship in the middle of a curve.
    std::vector<uint8_t> MidCurve() {
        ships_->RegisterPort(100, 100, 1);
        ships_->RegisterPort(120, 100, 3);
        // Ports are numbered from 0 in the order they register, so this is the second one. The
        // flag is cleared before the ship takes its copy of the port below, so the copy agrees
        // with the list.
        ships_->SetPortCargoFlag(1, 0);
        ships_->voyageCounter = 5;
        ships_->schedule[3] = 1;
        CContainerShip& ship = Container();
        ship.port = ships_->Ports()[1];
        ship.containers = 3;
        ship.cargoTimer = 17;
        // The one corner turns these three cells into five route points: start, curve start,
        // control point, curve end and goal. The legs are then segment 0, the curve from 1, and
        // the last line from 3.
        Launch(ship, {{10, 10}, {20, 10}, {20, 20}}, 4);
        while (ship.segment != 1) ship.Step(1);
        // A curve takes 128 steps, so 30 of them leave the blend near 30 / 128, about 0.23. Being
        // neither 0 nor 1, it cannot be mistaken for a reset value after loading.
        for (int i = 0; i < 30; ++i) ship.Step(1);
        return Save(*ships_);
    }
};

TEST_F(ShipSection, AShipInTheMiddleOfACurveContinuesItAfterLoading) {
    const std::vector<uint8_t> bytes = MidCurve();
    // The length is a plain sum: the header, one entry for each of the two ports, then one ship
    // record, which grows with its route, here five points.
    EXPECT_EQ(bytes.size(), kShipSectionHeaderSize + 2 * kPortEntrySize + kShipRecordBaseSize + 5 * kRoutePointSize);
    ASSERT_EQ(CShipManager::CheckSection(bytes), 1);

    CShipManager loaded;
    loaded.SetNeighbours(&neighbours_);
    ASSERT_EQ(loaded.Load(bytes), 1);
    EXPECT_EQ(Save(loaded), bytes);
    ASSERT_EQ(loaded.ShipsAtSea(), 1u);
    EXPECT_EQ(loaded.voyageCounter, 5);
    EXPECT_EQ(loaded.schedule[3], 1);
    ASSERT_EQ(loaded.Ports().size(), 2u);
    EXPECT_EQ(loaded.Ports()[1].direction, 3);
    EXPECT_EQ(loaded.Ports()[1].cargoFlag, 0);

    CContainerShip& original = Container();
    auto& copy = static_cast<CContainerShip&>(*loaded.GetShip(0));
    EXPECT_EQ(copy.port.id, 1);
    EXPECT_EQ(copy.containers, 3);
    EXPECT_EQ(copy.cargoTimer, 17);
    // The record holds the bits of the float, not a rounded form, so exact equality is right. It
    // stays right after the steps below, since both ships do the same arithmetic on the same
    // values.
    EXPECT_EQ(copy.blend, original.blend);
    // About 98 steps of the curve are left, so 100 steps take both ships over its end and onto the
    // last line. A route that was restored wrongly beyond the current curve would part them there.
    for (int i = 0; i < 100; ++i) {
        original.Step(1);
        copy.Step(1);
    }
    EXPECT_EQ(copy.segment, original.segment);
    EXPECT_EQ(copy.position, original.position);
    EXPECT_EQ(copy.viewPos[2].x, original.viewPos[2].x);
}

TEST_F(ShipSection, AShipTurningAtTheBerthAfterItsLastLegSavesASectionThatLoads) {
    ships_->RegisterPort(11, 10, 1);
    CContainerShip& ship = Container();
    ship.port = ships_->Ports()[0];
    // Launch marks the voyage as outbound, which makes the end of this route a berthing. Two
    // points give one leg, segment 0; a segment moved on to 1 on arrival would be at the last
    // point, which the check refuses.
    Launch(ship, {{10, 10}, {11, 10}});
    while (ship.state == kShipSailing) ship.Step(1);
    ASSERT_EQ(ship.state, kShipBerthing);
    for (int i = 0; i < 3; ++i) ship.Step(1); // aimed at the quay, turning
    ASSERT_EQ(ship.state, kShipBerthing);
    ExpectWrittenReadsBack();
}

// A cruising ship that takes a new, shorter route turns towards it still
// holding the finished route's segment; the turn starts the new route at 0.
TEST_F(ShipSection, AShipTurningOntoAShorterRouteSavesASectionThatLoads) {
    CShipType2& ship = Cruiser();
    Launch(ship, {{40, 40}, {60, 40}}, 9);
    ship.state = kShipTurning;
    ship.segment = 7; // the last leg of a longer route before
    const std::vector<uint8_t> bytes = Save(*ships_);
    // Two points have only leg 0, so the 7 in the member fits no leg of the route. The section of
    // a turning ship has to pass all the same, because the ship itself can carry on from this
    // state.
    ASSERT_EQ(CShipManager::CheckSection(bytes), 1);
    CShipManager loaded;
    loaded.SetNeighbours(&neighbours_);
    ASSERT_EQ(loaded.Load(bytes), 1);
    auto& copy = static_cast<CShipType2&>(*loaded.FleetShip(1));
    // The blend of a turn grows by only 0.000025 a step, so a turn takes many steps. The limit
    // merely keeps a turn that never ends from hanging the test; the state is checked after the
    // loop.
    for (int i = 0; i < 100000 && copy.state == kShipTurning; ++i) (void)copy.Step(1);
    EXPECT_EQ(copy.state, kShipSailing);
    EXPECT_EQ(copy.segment, 0);
    EXPECT_EQ(CShipManager::CheckSection(Save(loaded)), 1);
}

// A container ship leaving its berth plans its way out on a straight line:
// the new route has two points, and the segment of the longer route it came
// in on must not be written with it.
TEST_F(ShipSection, AShipLeavingItsBerthOnAShortRouteSavesASectionThatLoads) {
    ships_->RegisterPort(60, 40, 1);
    CContainerShip& ship = Container();
    ship.port = ships_->Ports()[0];
    Launch(ship, {{10, 40}, {30, 40}, {30, 60}, {50, 60}, {58, 40}}, 3);
    ship.start = {20, 40}; // due west, the way home is one leg
    ship.state = kShipUnberthing;
    // Sub-phase 0 is where the way out is planned: one step from here replaces the route and moves
    // on to sub-phase 1. The 3 set below belongs to the old route and lies beyond the single leg
    // of the new one, so planning has to set it back to 0.
    ship.subPhase = 0;
    ship.segment = 3;
    ship.PlaceAt(ship.CellPoint(58, 40));
    ASSERT_EQ(ship.Step(1), 1);
    ASSERT_EQ(ship.subPhase, 1);
    ASSERT_EQ(ship.route.size(), 2u);
    EXPECT_EQ(ship.segment, 0);
    ExpectWrittenReadsBack();
}

// A ship blocked in the cell its route ends in, by another ship lying
// there, looks for a way to that same cell: whatever it finds, what it
// writes then passes the check.
TEST_F(ShipSection, AShipBlockedAtItsRoutesEndSavesASectionThatLoads) {
    CContainerShip& ship = Container();
    Launch(ship, {{10, 10}, {11, 10}}, 2);
    // At half a unit a step, 40 steps are 20 units. Cells are 32 units wide and the ship starts at
    // the centre of cell 10, so it is 4 units past the edge, inside cell 11 but short of the
    // route's end.
    for (int i = 0; i < 40; ++i) ship.Step(1); // into the last cell
    ASSERT_EQ(ship.cell, (SeaPoint{11, 10}));
    CShipType2& other = Cruiser();
    Launch(other, {{12, 10}, {40, 10}}, 5);
    other.Step(0);
    ship.Step(1);
    ASSERT_EQ(ship.state, kShipBlocked);
    // It looks again on every 121st step: read back after each of the two.
    for (int i = 0; i < 2 * 121; ++i) {
        ship.Step(1);
        // i starts at 0, so this holds at i = 120 and i = 241, which are the 121st and the 242nd
        // step.
        if (i % 121 == 120) ExpectWrittenReadsBack();
    }
}

TEST_F(ShipSection, TheFleetOneShipKeepsItsAreas) {
    CShipType2& ship = Cruiser();
    Launch(ship, {{40, 40}, {60, 40}}, 9);
    ship.state = kShipLyingOff;
    // Areas are 64 cells square, four to a row, so the ship's cell (40, 40) lies in area 0. Area 6
    // can therefore not be worked out again from the position; it has to come from the record.
    ship.area = 6;
    ship.visited[6] = ship.visited[2] = 1;
    const std::vector<uint8_t> bytes = Save(*ships_);
    ASSERT_EQ(CShipManager::CheckSection(bytes), 1);
    CShipManager loaded;
    ASSERT_EQ(loaded.Load(bytes), 1);
    auto& copy = static_cast<CShipType2&>(*loaded.FleetShip(1));
    EXPECT_EQ(copy.state, kShipLyingOff);
    EXPECT_EQ(copy.area, 6);
    EXPECT_EQ(copy.visited, ship.visited);
    // FleetShip picks a ship by its fleet, GetShip by its place among the ships at sea. With no
    // container ship out, the fleet-1 ship is number 0 there.
    EXPECT_EQ(loaded.GetShip(0), &copy);
}

TEST_F(ShipSection, EmptyAndOlderSectionsLoadAsNoShipsAndNoPorts) {
    std::vector<uint8_t> older = MidCurve();
    // Byte 0 holds the version. The rest remains a full section with two ports and a ship, so if
    // the version were ignored, the counts below would not be zero.
    older[0] = 6;
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{}, older}) {
        SCOPED_TRACE(bytes.size());
        EXPECT_EQ(CShipManager::CheckSection(bytes), 1);
        CShipManager loaded;
        // The manager starts with a port and a raised port number, so the zeros below show that
        // Load clears what was there rather than leaving a new manager as it was.
        loaded.RegisterPort(1, 1, 0);
        loaded.SetNextPortId(8);
        EXPECT_EQ(loaded.Load(bytes), 1);
        EXPECT_EQ(loaded.ShipsAtSea(), 0u);
        EXPECT_TRUE(loaded.Ports().empty());
        EXPECT_EQ(loaded.NextPortId(), 0);
    }
}

TEST_F(ShipSection, TheFreshFormIsWhatTheTableWritesWithoutAManager) {
    const SaveSectionRow& row = *FindSaveSectionRow(19);
    uint64_t size = 0;
    ASSERT_EQ(row.size(row, size), 1);
    std::vector<uint8_t> fresh(size);
    ASSERT_EQ(row.write(row, fresh), 1);
    CShipManager ships;
    // The table writes its fresh form without a manager, so there are two writers of the same
    // empty section. They must agree byte for byte, or a game saved with no ships would differ by
    // which of them wrote it.
    EXPECT_EQ(Save(ships), fresh);
    EXPECT_EQ(fresh.size(), kShipSectionHeaderSize);
    EXPECT_EQ(fresh[0], kShipSectionVersion);
}

// Puts four bytes together, lowest first. Two 16-bit fields side by side read as one value with
// the first in the low half, so the cell (12, 13) is 12 | 13 << 16. The four bytes must lie inside
// the vector; no bounds are checked.
uint32_t U32At(const std::vector<uint8_t>& b, std::size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Each field of a ship has its own place in the record, and loading puts it
// back into the member it came from.
TEST_F(ShipSection, EveryFieldOfAShipHasItsPlaceInTheRecord) {
    // Neighbouring fields get different values, so two that change places in the record are
    // caught. The ship is written by SaveTo alone and never put to sea, as the check of a whole
    // section plays no part here.
    CContainerShip& ship = Container();
    ship.state = kShipBlocked;
    ship.voyageId = 0x0102'0304;
    ship.counter = 11;
    ship.start = {12, 13};
    ship.outbound = 1;
    ship.position = {1.5f, 2.5f, -3.5f};
    ship.cell = {14, 15};
    ship.viewPos = {{{1.0f, 2.0f}, {3.0f, 4.0f}, {5.0f, 6.0f}, {7.0f, 8.0f}}};
    ship.viewOffset = {{{9.0f, 10.0f}, {11.0f, 12.0f}, {13.0f, 14.0f}, {15.0f, 16.0f}}};
    ship.yaw = {0.25f, 0.5f, 0.75f, 1.25f};
    ship.targetYaw = {-0.25f, -0.5f, -0.75f, -1.25f};
    ship.lookAhead = {17.0f, 18.0f, -19.0f};
    ship.blend = 0.375f;
    ship.segment = 1;
    ship.route.assign(3, RoutePoint{});
    ship.route[2].X = 20.5f;
    ship.route[2].cellY = 21;
    // The size depends on the number of route points, so it can only be asked for once the route
    // is set.
    std::vector<uint8_t> bytes(ship.GetSaveSize());
    os::ByteWriter out(bytes);
    ship.SaveTo(out);
    ASSERT_EQ(bytes.size(), kShipRecordBaseSize + 3 * kRoutePointSize);

    const auto f = [](float v) { return std::bit_cast<uint32_t>(v); };
    // Floats are compared by their bits. For the arrays the first and last elements pin the
    // layout: four yaws from 156 put the last at 156 + 3 * 4 = 168, and four x, y pairs from 92
    // put the last y at 92 + 3 * 8 + 4 = 120. The bytes from 28 to 75 hold the part that differs
    // between the two classes and are left to other tests.
    const struct {
        const char* field;
        std::size_t at;
        uint32_t value;
    } cases[] = {
        {"size", 0, uint32_t(bytes.size())},
        {"fleet", 4, 0},
        {"state", 8, uint32_t(kShipBlocked)},
        {"voyage id", 12, 0x0102'0304},
        {"counter", 16, 11},
        {"start cell", 20, 12 | 13 << 16},
        {"outbound", 24, 1},
        {"position X", 76, f(1.5f)},
        {"position Z", 84, f(-3.5f)},
        {"cell", 88, 14 | 15 << 16},
        {"view 0 x", 92, f(1.0f)},
        {"view 3 y", 120, f(8.0f)},
        {"view offset 0 x", 124, f(9.0f)},
        {"view offset 3 y", 152, f(16.0f)},
        {"yaw 0", 156, f(0.25f)},
        {"yaw 3", 168, f(1.25f)},
        {"target yaw 0", 172, f(-0.25f)},
        {"target yaw 3", 184, f(-1.25f)},
        {"look-ahead X", 188, f(17.0f)},
        {"look-ahead Z", 196, f(-19.0f)},
        {"blend", 200, f(0.375f)},
        {"route points", 204, 3},
        {"segment", 208, 1},
        {"third point X", 212 + 2 * kRoutePointSize, f(20.5f)},
        {"third point cell y, control", 212 + 2 * kRoutePointSize + 46, 21},
    };
    for (const auto& c : cases) EXPECT_EQ(U32At(bytes, c.at), c.value) << c.field;

    ShipRecord record;
    os::ByteReader in(bytes);
    ASSERT_TRUE(record.Read(in));
    CShipManager other;
    other.SetNeighbours(&neighbours_);
    CShip& copy = *other.FleetShip(0);
    // LoadFrom takes a record that is already parsed, so reading the bytes and filling the ship
    // are two steps, and this one runs without a manager's Load.
    copy.LoadFrom(record);
    EXPECT_EQ(copy.state, ship.state);
    EXPECT_EQ(copy.voyageId, ship.voyageId);
    EXPECT_EQ(copy.counter, ship.counter);
    EXPECT_EQ(copy.start, ship.start);
    EXPECT_EQ(copy.outbound, ship.outbound);
    EXPECT_EQ(copy.position, ship.position);
    EXPECT_EQ(copy.cell, ship.cell);
    for (std::size_t v = 0; v < std::size_t(kViewCount); ++v) {
        EXPECT_EQ(copy.viewPos[v].x, ship.viewPos[v].x) << v;
        EXPECT_EQ(copy.viewOffset[v].y, ship.viewOffset[v].y) << v;
    }
    EXPECT_EQ(copy.yaw, ship.yaw);
    EXPECT_EQ(copy.targetYaw, ship.targetYaw);
    EXPECT_EQ(copy.lookAhead, ship.lookAhead);
    EXPECT_EQ(copy.blend, ship.blend);
    EXPECT_EQ(copy.segment, ship.segment);
    ASSERT_EQ(copy.route.size(), 3u);
    EXPECT_EQ(copy.route[2].X, 20.5f);
    EXPECT_EQ(copy.route[2].cellY, 21);
}

// Offsets into the section MidCurve writes.
constexpr std::size_t kShip = kShipSectionHeaderSize + 2 * kPortEntrySize;
constexpr std::size_t kFirstPoint = kShip + kShipRecordBaseSize;
// A NaN compares false with any number, so a test of the form v < low || v > high lets it through.
// The cases that use it need a check that looks for it separately or asks for the range the other
// way round.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

using kvtest::PutU32;
void PutF32(std::vector<uint8_t>& b, std::size_t at, float f) {
    // The bits are copied unchanged, so a NaN or an infinity reaches the section as it is.
    uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    PutU32(b, at, v);
}
void PutI16(std::vector<uint8_t>& b, std::size_t at, int16_t v) {
    // Low byte first. A negative value is stored in two's complement: -3 becomes 0xFFFD, written
    // as FD FF.
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(uint16_t(v) >> 8);
}
// The section's size word follows the bytes.
void Resize(std::vector<uint8_t>& b, std::size_t size) {
    b.resize(size);
    // Without this a cut or lengthened section would be refused for its size word, which is a case
    // of its own, and the fault meant would go untested.
    PutU32(b, 4, uint32_t(size));
}

// Each case starts from a fresh copy of a valid section and applies one edit, so a refusal can be
// put down to that edit. Both the manager's check and the staged check of the section table must
// refuse it, and the running ships must still save the same bytes afterwards.
TEST_F(ShipSection, MalformedSectionsAreRefusedAndTheRunningShipsStay) {
    const std::vector<uint8_t> valid = MidCurve();
    using Edit = std::function<void(std::vector<uint8_t>&)>;
    struct Case {
        const char* what;
        Edit edit;
    };
    // Ports start at 52, after the header; a ship record's class part starts at its offset 28.
    // Cells run from 0 to 255 and directions from 0 to 3. With five route points the last leg
    // starts at point 3 at most, so segment 4 is refused. Z runs from 0 downwards, so 10.0 is off
    // the map. Values below zero are given as their unsigned bits: 0xFFFFFFFE is a cargo timer of
    // -2, one below the lowest allowed.
    const Case cases[] = {
        {"shorter than its header", [](auto& b) { Resize(b, 40); }},
        {"a size word that is not the size", [](auto& b) { PutU32(b, 4, uint32_t(b.size() + 1)); }},
        {"ports past the end", [](auto& b) { PutU32(b, 12, 0x10000000u); }},
        {"a port off the map", [](auto& b) { PutI16(b, 52, 256); }},
        {"a port direction of 4", [](auto& b) { b[52 + 8] = 4; }},
        {"a record longer than the bytes left", [](auto& b) { PutU32(b, kShip, uint32_t(b.size())); }},
        {"a record size that is not its points", [](auto& b) { PutU32(b, kShip + 204, 4); }},
        {"a trailing byte", [](auto& b) { Resize(b, b.size() + 1); }},
        {"a record missing", [](auto& b) { PutU32(b, 8, 2); }},
        {"fleet 2", [](auto& b) { PutU32(b, kShip + 4, 2); }},
        {"state 0", [](auto& b) { PutU32(b, kShip + 8, 0); }},
        {"state 9", [](auto& b) { PutU32(b, kShip + 8, 9); }},
        {"sub-phase 4", [](auto& b) { PutU32(b, kShip + 28 + 24, 4); }},
        {"the segment at the last point", [](auto& b) { PutU32(b, kShip + 208, 4); }},
        {"a negative segment", [](auto& b) { PutU32(b, kShip + 208, 0xFFFFFFFFu); }},
        {"the port copy off the map", [](auto& b) { PutI16(b, kShip + 28, -1); }},
        {"the start cell off the map", [](auto& b) { PutI16(b, kShip + 20, 300); }},
        {"the cell off the map", [](auto& b) { PutI16(b, kShip + 90, -3); }},
        {"a position that is not a number", [](auto& b) { PutF32(b, kShip + 76, kNaN); }},
        {"a position off the map", [](auto& b) { PutF32(b, kShip + 84, 10.0f); }},
        {"an infinite yaw", [](auto& b) { PutF32(b, kShip + 160, kInfinity); }},
        {"a blend that is not a number", [](auto& b) { PutF32(b, kShip + 200, kNaN); }},
        {"a blend below 0", [](auto& b) { PutF32(b, kShip + 200, -4.0e6f); }},
        {"a blend above 1", [](auto& b) { PutF32(b, kShip + 200, 1.5f); }},
        {"a route cell off the map", [](auto& b) { PutI16(b, kFirstPoint + 44, 256); }},
        {"a route point off the map", [](auto& b) { PutF32(b, kFirstPoint, -1.0f); }},
        {"a step counter below 0", [](auto& b) { PutU32(b, kShip + 16, 0xFFFFFFFFu); }},
        {"a step counter past a blocked ship's wait", [](auto& b) { PutU32(b, kShip + 16, 121); }},
        {"a step counter at the top of its type", [](auto& b) { PutU32(b, kShip + 16, 0x7FFFFFFFu); }},
        {"containers below 0", [](auto& b) { PutI16(b, kShip + 28 + 12, -1); }},
        {"containers past a full load", [](auto& b) { PutI16(b, kShip + 28 + 12, 5); }},
        {"a cargo timer below -1", [](auto& b) { PutU32(b, kShip + 28 + 16, 0xFFFFFFFEu); }},
        {"a cargo timer at the bottom of its type", [](auto& b) { PutU32(b, kShip + 28 + 16, 0x80000000u); }},
        {"a cargo timer past a container's steps", [](auto& b) { PutU32(b, kShip + 28 + 16, 61); }},
    };
    const std::vector<uint8_t> running = Save(*ships_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = valid;
        c.edit(bytes);
        EXPECT_EQ(CShipManager::CheckSection(bytes), 0);
        StagedSections staged(1);
        staged.At(19).bytes = bytes;
        EXPECT_EQ(CheckStagedSection(*FindSaveSectionRow(19), staged), 0);
        EXPECT_EQ(Save(*ships_), running);
    }
}

// The ends of the counters' ranges load: a blocked ship about to look
// again, an empty and a full ship, a cargo timer run out and one just set.
TEST_F(ShipSection, TheEndsOfTheCountersRangesAreTaken) {
    const std::vector<uint8_t> valid = MidCurve();
    const struct {
        const char* what;
        std::size_t at;
        // The width of the field, 2 or 4. Containers take two bytes, and a four-byte write would
        // also overwrite the two that follow.
        int bytes;
        int32_t value;
    } cases[] = {
        {"step counter 0", kShip + 16, 4, 0},
        {"step counter 120", kShip + 16, 4, 120},
        {"no containers", kShip + 28 + 12, 2, 0},
        {"a full load", kShip + 28 + 12, 2, 4},
        {"a cargo timer run out", kShip + 28 + 16, 4, -1},
        {"a cargo timer just set", kShip + 28 + 16, 4, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = valid;
        if (c.bytes == 2)
            PutI16(bytes, c.at, int16_t(c.value));
        else
            PutU32(bytes, c.at, uint32_t(c.value));
        EXPECT_EQ(CShipManager::CheckSection(bytes), 1);
        CShipManager loaded;
        loaded.SetNeighbours(&neighbours_);
        EXPECT_EQ(loaded.Load(bytes), 1);
    }
}

// A saved game may hold any port number: past the top of its type the
// numbers run on below 0, and the one before "none" is followed by 0.
TEST_F(ShipSection, PortNumbersRunOnPastTheTopOfTheirType) {
    const struct {
        int32_t next;
        // -1 stands for "none" and is skipped, which is why -2 is followed by 0. The lowest 32-bit
        // value is written as a subtraction because 2147483648 does not fit an int.
        int32_t after;
    } cases[] = {{2'147'483'647, -2'147'483'647 - 1}, {-2, 0}, {7, 8}};
    for (const auto& c : cases) {
        CShipManager ships;
        ships.SetNextPortId(c.next);
        ships.RegisterPort(100, 100, 1);
        EXPECT_EQ(ships.Ports().back().id, c.next);
        EXPECT_EQ(ships.NextPortId(), c.after) << c.next;
    }
}

TEST_F(ShipSection, OneRecordAFleetAndFleetOneStatesEndAtSix) {
    CShipType2& cruiser = Cruiser();
    Launch(cruiser, {{40, 40}, {60, 40}}, 1);
    std::vector<uint8_t> bytes = Save(*ships_);
    ASSERT_EQ(CShipManager::CheckSection(bytes), 1);
    const std::size_t record = kShipSectionHeaderSize;
    // State 7 is refused here although container ships have states beyond six, so the check must
    // read the fleet before it judges the state.
    PutU32(bytes, record + 8, 7);
    EXPECT_EQ(CShipManager::CheckSection(bytes), 0);
    PutU32(bytes, record + 8, 1);
    PutU32(bytes, record + 28 + 28, 16); // an area past the sixteen
    EXPECT_EQ(CShipManager::CheckSection(bytes), 0);
    PutU32(bytes, record + 28 + 28, 0);

    // The same record twice: two ships of one fleet.
    std::vector<uint8_t> twice = bytes;
    // No ports are registered, so the record runs from the end of the header to the end of the
    // section, and appending that range doubles it. The size word and the record count are then
    // brought into line, leaving the repeated fleet as the fault.
    twice.insert(twice.end(), bytes.begin() + std::ptrdiff_t(record), bytes.end());
    PutU32(twice, 4, uint32_t(twice.size()));
    PutU32(twice, 8, 2);
    EXPECT_EQ(CShipManager::CheckSection(twice), 0);
    CShipManager loaded;
    EXPECT_EQ(loaded.Load(twice), 0);
    // A refused Load leaves no ship at sea, not even the first, which was readable by itself.
    EXPECT_EQ(loaded.ShipsAtSea(), 0u);
}

} // namespace
