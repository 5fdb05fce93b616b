/*
 * Pins the track code lookups and the placement tests that build on them. Many tests walk codes 0
 * to 255 and check that separate lookups agree with one another; the rest compare chosen codes
 * with exact answers. Rotation, family, group, points, set and crossing lookups depend on the code
 * alone. The placement tests at the end also need a world, so a small fake context answers what a
 * cell holds and how the land lies, and the overlay rows decide which track pieces may share a
 * cell.
 */
#include "world/TypeClassification.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Turned codes need not come in rising order: 59 goes to 62, 60, 61 and then back. A row by 3 also
// fixes a single turn, since four turns end where they began: 170 by 3 is 166, so 166 by 1 is 170.
TEST(TypeClassificationRotate, KnownTurns) {
    struct Case {
        int code, turns, expected;
    };
    const Case cases[] = {
        {8, 1, 14},
        {26, 1, 8},
        {199, 1, 211},
        {52, 3, 52},
        {199, 2, 207},
        {199, 3, 203},
        {59, 1, 62},
        {59, 2, 60},
        {59, 3, 61},
        {155, 1, 159},
        {163, 1, 167},
        {170, 3, 166},
        {171, 1, 179},
        {182, 3, 174},
        {32, 1, 37},
        {64, 1, 71},
        {92, 2, 106},
        {123, 3, 147},
        {1, 2, 1},
        {215, 1, 215},
        {120, 1, 120},
    };
    for (const Case& c : cases) EXPECT_EQ(RotateTypeCode(c.code, c.turns), c.expected) << c.code << " by " << c.turns;
}

TEST(TypeClassificationRotate, FourQuarterTurnsAreTheIdentity) {
    for (int code = 0; code <= 255; ++code) {
        int turned = code;
        for (int i = 0; i < 4; ++i) turned = RotateTypeCode(turned, 1);
        EXPECT_EQ(turned, code);
        // Ties the turn count to repeated single turns. At t = 0 it holds only if zero turns
        // change nothing, because single turns are one-to-one. At t = 3 it asks for four turns in
        // one call, so a count of 4 has to work as a full circle.
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(RotateTypeCode(RotateTypeCode(code, t), 1), RotateTypeCode(code, t + 1)) << code;
    }
}

TEST(TypeClassificationRotate, OneTurnIsABijectionWithinEachFamily) {
    std::map<int, std::set<int>> families, turned;
    for (int code = 0; code <= 255; ++code) {
        int family = GetTrackTypeInfo(code).family;
        if (family < 0) continue;
        int r = RotateTypeCode(code, 1);
        families[family].insert(code);
        // A set drops duplicates: if two codes of a family turned into the same one, the turned
        // set would be smaller than the family and the comparison at the end would fail.
        turned[family].insert(r);
        EXPECT_EQ(GetTrackTypeInfo(r).family, family) << code;
        EXPECT_EQ(GetTrackGroupCellCount(r), GetTrackGroupCellCount(code)) << code;
        EXPECT_EQ(IsPointsTrackType(r), IsPointsTrackType(code)) << code;
        EXPECT_EQ(IsTrackTypeInSetA(r), IsTrackTypeInSetA(code)) << code;
    }
    // Families 0 to 10. Without this count the comparison below would also pass if the lookup gave
    // no code a family.
    EXPECT_EQ(families.size(), 11u);
    for (auto& [family, codes] : families) EXPECT_EQ(turned[family], codes) << "family " << family;
}

TEST(TypeClassificationFamilies, InfoAndLowestCode) {
    struct Case {
        int code, family, index;
    };
    // The index counts groups, not codes, so the members of a group share it. Family 1 has three
    // codes a group from 8 on, which puts 13 at (13 - 8) / 3 = 1 and 31 at 7. A code without a
    // family also answers index 0, so test the family before using the index.
    const Case cases[] = {{13, 1, 1}, {8, 1, 0}, {31, 1, 7}, {32, 0, 0}, {34, 0, 1}, {51, 0, 11}, {70, 2, 1},
        {91, 2, 7}, {92, 3, 0}, {119, 3, 7}, {58, 4, 0}, {62, 4, 2}, {154, 5, 7}, {162, 6, 1}, {163, 7, 0}, {182, 8, 1},
        {198, 9, 3}, {199, 10, 0}, {7, -1, 0}, {215, -1, 0}};
    for (const Case& c : cases) {
        TrackTypeInfo info = GetTrackTypeInfo(c.code);
        EXPECT_EQ(info.family, c.family) << c.code;
        EXPECT_EQ(info.index, c.index) << c.code;
    }
    EXPECT_EQ(TrackTypeForKind(1, 1), 11); // the lowest code of the group, not its anchor 13
    EXPECT_EQ(TrackTypeForKind(9, 1), 35); // family 1 answers for any index
    EXPECT_EQ(TrackTypeForKind(12, 0), -1);
    EXPECT_EQ(TrackTypeForKind(0, 11), -1);
    // The lowest code of every group maps back to the group.
    for (int code = 0; code <= 255; ++code) {
        TrackTypeInfo info = GetTrackTypeInfo(code);
        if (info.family < 0) continue;
        int lowest = TrackTypeForKind(info.index, info.family);
        ASSERT_GE(lowest, 0) << code;
        EXPECT_LE(lowest, code);
        EXPECT_EQ(GetTrackTypeInfo(lowest).index, info.index);
        EXPECT_EQ(GetTrackTypeInfo(lowest).family, info.family);
    }
}

TEST(TypeClassificationGroups, AnchorsEndsAndCellCounts) {
    struct Case {
        int code, anchor, end, cells;
    };
    // An anchor and a single cell both answer -1 as their anchor; the cell count tells them apart.
    // The end depends on who asks: the members listed answer their own code, such as 9 or 176,
    // while anchor 8 answers 10, anchor 13 the lower code 11, and anchors 123, 155 and 171 answer
    // -1.
    const Case cases[] = {
        {8, -1, 10, 3},
        {9, 8, 9, 3},
        {11, 13, 11, 3},
        {13, -1, 11, 3},
        {32, -1, -1, 1},
        {33, -1, 34, 2},
        {34, 33, 34, 2},
        {59, -1, 60, 2},
        {58, -1, -1, 1},
        {67, -1, 69, 4},
        {70, 67, 70, 4},
        {64, -1, 66, 3},
        {123, -1, -1, 4},
        {126, 123, 126, 4},
        {171, -1, -1, 6},
        {176, 171, 176, 6},
        {155, -1, -1, 4},
        {214, 211, 214, 4},
        {52, -1, -1, 1},
        {121, -1, -1, 1},
        {3, -1, -1, 1},
        {230, -1, -1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetTrackGroupAnchor(c.code), c.anchor) << c.code;
        EXPECT_EQ(GetTrackGroupEnd(c.code), c.end) << c.code;
        EXPECT_EQ(GetTrackGroupCellCount(c.code), c.cells) << c.code;
    }
    // Each multi-cell group has as many codes as cells: the anchor and its members.
    std::map<int, int> members;
    for (int code = 0; code <= 255; ++code) {
        int anchor = GetTrackGroupAnchor(code);
        // Anchors answer -1 and are not counted here, hence the 1 added below: 171 has five
        // members and six cells.
        if (anchor >= 0) ++members[anchor];
    }
    for (auto [anchor, n] : members) EXPECT_EQ(n + 1, GetTrackGroupCellCount(anchor)) << anchor;
    std::set<int> curveEnds;
    for (int code = 0; code <= 255; ++code)
        if (IsCurveGroupEnd(code)) curveEnds.insert(code);
    // One code from each of the eight groups of family 1, by turns its lowest and its highest: 8
    // from 8 to 10, then 13 from 11 to 13. GetTrackGroupEnd names other codes for these two
    // groups, 10 and 11.
    EXPECT_EQ(curveEnds, (std::set<int>{8, 13, 14, 19, 20, 25, 26, 31}));
    EXPECT_EQ(IsMultiCellTrackCode(121), 0);
    // 58 answers 1 although its cell count above is 1, so this test is not the same as asking for
    // a count above 1.
    EXPECT_EQ(IsMultiCellTrackCode(58), 1);
    EXPECT_EQ(IsMultiCellTrackCode(214), 1);
}

TEST(TypeClassificationPoints, CodesGroupsAndLegs) {
    int points = 0;
    for (int code = 0; code <= 255; ++code) {
        if (!IsPointsTrackType(code)) continue;
        ++points;
        EXPECT_EQ(GetPointsGroupCode(code), code);
        EXPECT_EQ(IsTrackTypeInSetA(code), 1) << code;
        int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
        int h0 = GetPointsLegGeometry(code, 0, &x0, &y0, &x1, &y1);
        EXPECT_EQ(h0, GetPointsStraightHeading(code)) << code;
        int heading = -1;
        EXPECT_EQ(IsTrackTypeInSetB(code, &heading), 1);
        EXPECT_EQ(heading, h0);
        for (int leg = 0; leg < 2; ++leg) {
            int a = -1, b = -1, c = -1, d = -1, e = -1, f = -1, g = -1, h = -1;
            GetPointsLegGeometry(code, leg, &a, &b, &c, &d);
            // The leg comes before the code, the reverse of GetPointsLegGeometry, and a swap would
            // still compile because both are ints. ASSERT is used because a refusal leaves the
            // four outputs at -1.
            ASSERT_EQ(GetPieceCellExtents(leg, code, &e, &f, &g, &h), 1);
            EXPECT_EQ((std::vector<int>{a, b, c, d}), (std::vector<int>{e, f, g, h})) << code;
        }
    }
    EXPECT_EQ(points, 40);

    struct Leg {
        int code, leg, heading, ex, ey, xx, xy;
    };
    const Leg legs[] = {{83, 1, 0, 8, 8, 0, 31}, {64, 1, 24, 0, 16, 31, 0}, {94, 0, 56, 24, 24, 16, 31},
        {171, 1, 40, 31, 16, 0, 0}, {214, 1, 8, 0, 16, 31, 31}, {186, 0, 0, 16, 0, 16, 31}};
    for (const Leg& l : legs) {
        int ex, ey, xx, xy;
        EXPECT_EQ(GetPointsLegGeometry(l.code, l.leg, &ex, &ey, &xx, &xy), l.heading) << l.code;
        EXPECT_EQ((std::vector<int>{ex, ey, xx, xy}), (std::vector<int>{l.ex, l.ey, l.xx, l.xy})) << l.code;
    }
    EXPECT_EQ(GetPointsStraightHeading(85), 0);
    int untouched = 77, heading = 77;
    // A refused call returns 0 and writes nothing, yet 0 is also a real heading, as for leg 0 of
    // 186. A caller has to know that the code is points before it can use the result.
    EXPECT_EQ(GetPointsLegGeometry(65, 0, &untouched, &untouched, &untouched, &untouched), 0);
    EXPECT_EQ(IsTrackTypeInSetB(65, &heading), 0);
    EXPECT_EQ(GetPieceCellExtents(2, 64, &untouched, &untouched, &untouched, &untouched), 0);
    EXPECT_EQ(untouched, 77);
    EXPECT_EQ(heading, 77);

    struct Group {
        int code, points;
    };
    // The points code may lie above the member, as 69 for 67, or below it, as 64 for 65. One group
    // can hold two: 172 leads to 171 and 175 to 174. Sharing the group is not enough, since 70
    // belongs to anchor 67 and still answers -1.
    const Group groups[] = {{65, 64}, {67, 69}, {68, 69}, {70, -1}, {92, 94}, {157, 158}, {172, 171}, {175, 174},
        {185, 186}, {183, -1}, {213, 214}, {8, -1}};
    for (const Group& g : groups) EXPECT_EQ(GetPointsGroupCode(g.code), g.points) << g.code;
}

TEST(TypeClassificationSets, Membership) {
    struct Case {
        int code, a, e, road;
    };
    const Case cases[] = {{64, 1, 0, 0}, {66, 0, 1, 0}, {69, 1, 1, 0}, {155, 1, 0, 0}, {183, 0, 0, 0}, {185, 1, 0, 0},
        {10, 0, 1, 0}, {33, 0, 1, 0}, {34, 0, 0, 0}, {153, 0, 1, 0}, {32, 0, 0, 1}, {37, 0, 0, 1}, {42, 0, 0, 1},
        {47, 0, 0, 1}, {52, 0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsTrackTypeInSetA(c.code), c.a) << c.code;
        EXPECT_EQ(IsTrackTypeInSetE(c.code), c.e) << c.code;
        EXPECT_EQ(IsRoadCrossableTrack(c.code), c.road) << c.code;
    }
}

// The four named straights are one single-cell straight turned a quarter at
// a time; each is a group of one cell and a road may cross it.
TEST(TypeClassificationSets, TheNamedStraightsAreOnePieceInItsFourRotations) {
    // The first four rows fix the codes 32, 37, 42 and 47. The last three tie the names to them:
    // one turn takes kStraightYHalfTurn to 32, so it is 47, and working back in the same way makes
    // kStraightXHalfTurn 42 and kStraightY 37.
    const struct {
        int code, turns, expected;
    } cases[] = {{track::kStraightX, 0, 32}, {track::kStraightX, 1, 37}, {track::kStraightX, 2, 42},
        {track::kStraightX, 3, 47}, {track::kStraightY, 1, track::kStraightXHalfTurn},
        {track::kStraightXHalfTurn, 1, track::kStraightYHalfTurn}, {track::kStraightYHalfTurn, 1, track::kStraightX}};
    for (const auto& c : cases) {
        EXPECT_EQ(RotateTypeCode(c.code, c.turns), c.expected) << c.code << " by " << c.turns;
        EXPECT_EQ(GetTrackGroupCellCount(c.expected), 1) << c.expected;
        EXPECT_EQ(IsRoadCrossableTrack(c.expected), 1) << c.expected;
    }
}

TEST(TypeClassificationCrossings, HeadingsAndMembers) {
    int a = -1, b = -1;
    EXPECT_EQ(GetCrossingHeadings(61, &a, &b), 1);
    EXPECT_EQ(a, 40);
    EXPECT_EQ(b, 56);
    EXPECT_EQ(GetCrossingHeadings(58, &a, &b), 0);
    struct Case {
        int code;
        int members[8];
    };
    // Entry i answers heading 8 * i, and the code asked need not be the one returned: 125 gives
    // 123 at heading 0 and itself only at heading 56.
    const Case cases[] = {{60, {60, 59, 60, 60, 60, 60, 60, 59}}, {125, {123, 123, 124, 126, 123, 123, 123, 125}},
        {137, {136, 138, 135, 136, 136, 137, 136, 136}}, {154, {151, 153, 152, 151, 151, 154, 151, 151}}};
    for (const Case& c : cases)
        for (int i = 0; i < 8; ++i) EXPECT_EQ(GetCrossingMemberForHeading(8 * i, c.code), c.members[i]) << c.code;
    EXPECT_EQ(GetCrossingMemberForHeading(0, 58), -1);
    EXPECT_EQ(GetCrossingMemberForHeading(0, 155), -1);
}

TEST(TypeClassificationOverlay, TableShapeAndLookups) {
    int rows = 0;
    while (TrackOverlayTable[rows].key != 255) ++rows;
    EXPECT_EQ(rows, 148);
    std::set<int> keys;
    for (int i = 0; i < rows; ++i) keys.insert(TrackOverlayTable[i].key);
    EXPECT_EQ(keys.size(), 148u); // one row per key
    const TrackOverlayRow* row = FindTrackOverlayRow(66);
    ASSERT_NE(row, nullptr);
    std::vector<int> codes;
    for (std::uint8_t c : row->codes) {
        if (c == 255) break;
        codes.push_back(c);
    }
    EXPECT_EQ(codes, (std::vector<int>{35, 46, 10, 11, 61, 69, 84, 98, 130, 145}));
    ASSERT_NE(FindTrackOverlayRow(183), nullptr);
    // An empty row and a missing row mean different things to the placement test: 183 may go on an
    // empty cell but not on track, while 32 is refused even on an empty cell.
    EXPECT_EQ(FindTrackOverlayRow(183)->codes[0], 255);
    EXPECT_EQ(FindTrackOverlayRow(32), nullptr);
}

// A small world: cells by (level, x, y), everything else flat and dry.
class FakeWorld : public TrackCellContext {
public:
    std::map<std::tuple<int, int, int>, CellRecord> cells;
    std::map<std::tuple<int, int, int>, int> owners;
    int inStructure = 0;
    int landClass = 4;
    int groundLevel = 2;
    int relation = 2;

    CellRecord RawCell(int level, int x, int y) const override {
        auto it = cells.find({level, x, y});
        return it == cells.end() ? CellRecord{} : it->second;
    }
    int OwnerCategory(int level, int x, int y) const override {
        auto it = owners.find({level, x, y});
        return it != owners.end() ? it->second : RawCell(level, x, y).category;
    }
    int IsLevelInStructure(int, int, int) const override { return inStructure; }
    int LandClassByte(int, int) const override { return landClass; }
    int LandGroundLevel(int, int) const override { return groundLevel; }
    int LevelRelation(int, int, int) const override { return relation; }

    void PutTrack(int level, int x, int y, int a, int b = 255, int c = 255) {
        CellRecord cell;
        cell.category = CategoryTrack;
        cell.subtype = static_cast<std::uint8_t>(a);
        cell.extraPiece1 = static_cast<std::uint8_t>(b);
        cell.extraPiece2 = static_cast<std::uint8_t>(c);
        cells[{level, x, y}] = cell;
    }
};

TEST(TypeClassificationCellTests, WhatATrackMemberMayBeLaidOn) {
    FakeWorld world;
    EXPECT_EQ(CanTrackPieceUseCell(world, 3, 10, 10, 183), 1); // empty cell, land below
    EXPECT_EQ(CanTrackPieceUseCell(world, 3, 10, 10, 32), 0);  // no overlay row: never
    EXPECT_EQ(CanTrackPieceUseCell(world, 3, 256, 10, 183), 0);
    world.PutTrack(3, 10, 10, 42);
    EXPECT_EQ(CanTrackPieceUseCell(world, 3, 10, 10, 183), 0); // its row is empty
    EXPECT_EQ(CanTrackPieceUseCell(world, 3, 10, 10, 189), 1); // 42 may stay under 189
    world.PutTrack(3, 10, 10, 42, 32);
    EXPECT_EQ(CanTrackPieceUseCell(world, 3, 10, 10, 189), 1);
    world.PutTrack(3, 10, 10, 42, 32, 37);
    EXPECT_EQ(CanTrackPieceUseCell(world, 3, 10, 10, 189), 0); // all three pieces must be allowed

    struct Owner {
        int raw, owner, expected;
    };
    // The owner decides, not the cell's own category: a continuation cell is refused when it
    // belongs to a station or to track and accepted when it belongs to houses.
    const Owner owners[] = {{CategoryContinuation, CategoryStation, 0}, {CategoryContinuation, CategoryTrack, 0},
        {CategoryHighSpeedTrack, CategoryHighSpeedTrack, 0}, {CategoryRoad, CategoryRoad, 1},
        {CategoryContinuation, CategoryHouses, 1}};
    for (const Owner& o : owners) {
        FakeWorld w;
        CellRecord cell;
        cell.category = static_cast<std::uint8_t>(o.raw);
        w.cells[{3, 5, 5}] = cell;
        w.owners[{3, 5, 5}] = o.owner;
        EXPECT_EQ(CanTrackPieceUseCell(w, 3, 5, 5, 183), o.expected) << o.raw << "/" << o.owner;
    }

    struct Land {
        int inStructure, landClass, ground, level, relation, expected;
    };
    const Land lands[] = {
        {1, 4, 2, 3, 2, 0}, // inside another structure
        {0, 1, 1, 2, 2, 0}, // water, level 2 at or above the ground
        {0, 2, 2, 2, 2, 0}, // shore
        {0, 1, 3, 2, 2, 1}, // water but the level lies below the ground level
        {0, 1, 1, 3, 2, 1}, // above level 2
        {0, 4, 2, 2, 1, 0}, // the slope reaches into the level
        {0, 4, 2, 2, 3, 0},
        {0, 4, 2, 2, 0, 1},
    };
    // The cell is empty, so the empty overlay row of 183 does not matter and only the structure
    // and land answers decide. Relations 1 and 3 refuse; 0 and 2 both occur in accepted rows.
    for (const Land& l : lands) {
        FakeWorld w;
        w.inStructure = l.inStructure;
        w.landClass = l.landClass;
        w.groundLevel = l.ground;
        w.relation = l.relation;
        EXPECT_EQ(CanTrackPieceUseCell(w, l.level, 7, 7, 183), l.expected);
    }
}

TEST(TypeClassificationCellTests, AGroupNeedsEveryCell) {
    FakeWorld world;
    // The level comes last here, whereas CanTrackPieceUseCell takes it ahead of x and y.
    EXPECT_EQ(CanPlaceTrackGroup(world, 155, 20, 20, 3), 1);
    // 155's members lie at (1,0), (1,-1), (2,-1); its overlay allows 32 and 42 only.
    world.PutTrack(3, 22, 19, 37);
    EXPECT_EQ(CanPlaceTrackGroup(world, 155, 20, 20, 3), 0);
    world.PutTrack(3, 22, 19, 42);
    EXPECT_EQ(CanPlaceTrackGroup(world, 155, 20, 20, 3), 1);
    EXPECT_EQ(CanPlaceTrackGroup(world, 155, 254, 20, 3), 0); // a member off the map
    EXPECT_EQ(CanPlaceTrackGroup(world, 8, 20, 20, 3), 1);    // not a checked anchor
    world.PutTrack(3, 19, 20, 32);
    EXPECT_EQ(CanPlaceTrackGroup(world, 171, 20, 20, 3), 1); // 172 at (-1,0) may lie on 32
    world.PutTrack(3, 20, 19, 37);
    EXPECT_EQ(CanPlaceTrackGroup(world, 171, 20, 20, 3), 0); // 174 at (0,-1) may not lie on 37
}

} // namespace
