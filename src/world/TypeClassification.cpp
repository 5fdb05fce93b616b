/*
 * Answers questions about track piece codes from constant tables and code ranges, and tests
 * whether a group of cells can be laid. Nothing here keeps state between calls. The points queries
 * all go through FindLegGeometry, while the group queries combine ranges with small lookup tables.
 * CanPlaceTrackGroup walks the cells of a group and asks CanTrackPieceUseCell about each; that
 * test joins the overlay table with what the TrackCellContext reports of the world. The same group
 * boundaries are written out in several tables and range lists, so a change to the numbering of a
 * group has to be made in all of them.
 */
#include "world/TypeClassification.h"

#include "world/TrackPieceParts.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The lowest main subtype whose members CanPlaceTrackGroup checks.
constexpr int kFirstCheckedGroup = 64;

// Both bounds are inclusive, as in every range table below.
bool In(int code, int lo, int hi) { return code >= lo && code <= hi; }

// Remainder that stays in 0..m-1 for negative a too, given a positive m: Mod(-4, 16) is 12, where
// the plain % gives -4. RotateTypeCode relies on this when it subtracts.
int Mod(int a, int m) { return ((a % m) + m) % m; }

// Quarter turns of the pieces that turn by table: code -> codes for t = 1, 2, 3.
struct TurnRow {
    int code;
    // Entry t - 1 holds the code after t quarter turns. The rows must agree with each other: one
    // turn takes 59 to 62, and one turn of 62 gives 60, which is also the second entry of row 59.
    int turned[3];
};
// These codes need a table because a quarter turn does not move them by a constant step: 155 goes
// to 159 (+4), but 159 goes to 158 (-1).
constexpr TurnRow kTurnTable[] = {
    {59, {62, 60, 61}},
    {60, {61, 59, 62}},
    {61, {59, 62, 60}},
    {62, {60, 61, 59}},
    {155, {159, 158, 162}},
    {156, {160, 157, 161}},
    {157, {161, 156, 160}},
    {158, {162, 155, 159}},
    {159, {158, 162, 155}},
    {160, {157, 161, 156}},
    {161, {156, 160, 157}},
    {162, {155, 159, 158}},
    {163, {167, 166, 170}},
    {164, {168, 165, 169}},
    {165, {169, 164, 168}},
    {166, {170, 163, 167}},
    {167, {166, 170, 163}},
    {168, {165, 169, 164}},
    {169, {164, 168, 165}},
    {170, {163, 167, 166}},
    {171, {179, 176, 180}},
    {172, {178, 175, 181}},
    {173, {177, 174, 182}},
    {174, {182, 173, 177}},
    {175, {181, 172, 178}},
    {176, {180, 171, 179}},
    {177, {174, 182, 173}},
    {178, {175, 181, 172}},
    {179, {176, 180, 171}},
    {180, {171, 179, 176}},
    {181, {172, 178, 175}},
    {182, {173, 177, 174}},
};

// Groups of the families 0 and 2..4 whose sizes vary: first code of each group.
constexpr int kStraightGroups[] = {32, 33, 35, 37, 38, 40, 42, 43, 45, 47, 48, 50};
// Group sizes alternate 3, 4 here: 64..66, 67..70, 71..73 and so on.
constexpr int kLeftPointsGroups[] = {64, 67, 71, 74, 78, 81, 85, 88};
// Group sizes alternate 4, 3 here, the reverse of the left-hand list: 92..95, 96..98, 99..102 and
// so on.
constexpr int kRightPointsGroups[] = {92, 96, 99, 103, 106, 110, 113, 117};
// 58 is a group of one code; 59 and 61 each start a pair.
constexpr int kCrossingGroups[] = {58, 59, 61};

// Finds the last group whose first code is not above the code, so the list must be ascending: 36
// among the straight groups passes 32, 33 and 35 and gives index 2. A code below the first entry
// also gives 0, which is why GetTrackTypeInfo checks the family range before calling.
template<std::size_t N>
int GroupIndex(const int (&firsts)[N], int code) {
    int index = 0;
    for (std::size_t i = 0; i < N; ++i)
        if (code >= firsts[i]) index = static_cast<int>(i);
    return index;
}

// Member -> anchor for the groups of families 0..4 (families 5..10 map to the
// first code of their group).
struct AnchorRange {
    // An inclusive code range and the code it maps to. kPointsGroups reuses the type, and there
    // the third value is the points code, which need not be the anchor of the group.
    int lo, hi, anchor;
};
// Anchors are left out on purpose, so that looking one up finds no row and yields -1. The anchor
// is not always the lowest code: 11 and 12 belong to 13.
constexpr AnchorRange kAnchors[] = {
    {9, 10, 8},
    {11, 12, 13},
    {15, 16, 14},
    {17, 18, 19},
    {21, 22, 20},
    {23, 24, 25},
    {27, 28, 26},
    {29, 30, 31},
    {34, 34, 33},
    {36, 36, 35},
    {39, 39, 38},
    {41, 41, 40},
    {44, 44, 43},
    {46, 46, 45},
    {49, 49, 48},
    {51, 51, 50},
    {60, 60, 59},
    {62, 62, 61},
    {65, 66, 64},
    {68, 70, 67},
    {72, 73, 71},
    {75, 77, 74},
    {79, 80, 78},
    {82, 84, 81},
    {86, 87, 85},
    {89, 91, 88},
    {93, 95, 92},
    {97, 98, 96},
    {100, 102, 99},
    {104, 105, 103},
    {107, 109, 106},
    {111, 112, 110},
    {114, 116, 113},
    {118, 119, 117},
};

// Pairs of anchor and far end. In the four-code points groups the end is the third code, not the
// last: 67 ends at 69, although 70 belongs to the group as well.
constexpr std::pair<int, int> kGroupEnds[] = {
    {8, 10},
    {13, 11},
    {14, 16},
    {19, 17},
    {20, 22},
    {25, 23},
    {26, 28},
    {31, 29},
    {33, 34},
    {35, 36},
    {38, 39},
    {40, 41},
    {43, 44},
    {45, 46},
    {48, 49},
    {50, 51},
    {59, 60},
    {61, 62},
    {64, 66},
    {67, 69},
    {71, 73},
    {74, 76},
    {78, 80},
    {81, 83},
    {85, 87},
    {88, 90},
    {92, 94},
    {96, 98},
    {99, 101},
    {103, 105},
    {106, 108},
    {110, 112},
    {113, 115},
    {117, 119},
};

// Must name the same codes as kLegRows; otherwise IsPointsTrackType and the leg queries would
// disagree about which codes carry points.
constexpr int kPointsCodes[] = {64, 69, 71, 76, 78, 83, 85, 90, 94, 96, 101, 103, 108, 110, 115, 117, 155, 158, 159,
    162, 163, 166, 167, 170, 171, 173, 174, 176, 177, 179, 180, 182, 186, 190, 194, 198, 202, 206, 210, 214};

// Covers only part of some groups: 64 and 65 map to 64, but 66 has no entry. The ranges together
// cover the same codes as IsTrackTypeInSetA, so the two must change together.
constexpr AnchorRange kPointsGroups[] = {
    {64, 65, 64},
    {67, 69, 69},
    {71, 72, 71},
    {74, 76, 76},
    {78, 79, 78},
    {81, 83, 83},
    {85, 86, 85},
    {88, 90, 90},
    {92, 94, 94},
    {96, 97, 96},
    {99, 101, 101},
    {103, 104, 103},
    {106, 108, 108},
    {110, 111, 110},
    {113, 115, 115},
    {117, 118, 117},
    {155, 156, 155},
    {157, 158, 158},
    {159, 160, 159},
    {161, 162, 162},
    {163, 164, 163},
    {165, 166, 166},
    {167, 168, 167},
    {169, 170, 170},
    {171, 172, 171},
    {173, 173, 173},
    {174, 175, 174},
    {176, 176, 176},
    {177, 178, 177},
    {179, 179, 179},
    {180, 181, 180},
    {182, 182, 182},
    {185, 186, 186},
    {189, 190, 190},
    {193, 194, 194},
    {197, 198, 198},
    {201, 202, 202},
    {205, 206, 206},
    {209, 210, 210},
    {213, 214, 214},
};

// Points legs: entry, then (heading, exit) of leg 0 and of leg 1.
struct LegGeometry {
    // Shared by both legs; positions are in 1/32 cell, 0..31.
    int entryX, entryY;
    // Headings count 64 steps to the full circle. By the rows below, 0 runs towards +y, 16 towards
    // +x, 32 towards -y and 48 towards -x.
    int heading0, exit0X, exit0Y;
    // In each row the diverging heading is 8 steps from heading0, to one side or the other,
    // wrapping at 64: code 83 has 56 and then 0.
    int heading1, exit1X, exit1Y;
};
struct LegRow {
    // The list does not own its elements. The arrays behind it live as long as kLegRows because
    // they are part of the initializer of that namespace-scope table; a LegRow filled from a
    // temporary list by assignment would dangle.
    std::initializer_list<int> codes;
    LegGeometry g;
};
// The values follow the field order of LegGeometry. Code 64 reads: entry (0,16); leg 0 with
// heading 16 to (31,16); leg 1 with heading 24 to (31,0). Codes that share a row have identical
// geometry.
const LegRow kLegRows[] = {
    {{64}, {0, 16, 16, 31, 16, 24, 31, 0}},
    {{69}, {24, 24, 24, 31, 16, 32, 31, 0}},
    {{71}, {16, 31, 32, 16, 0, 40, 0, 0}},
    {{76}, {24, 8, 40, 16, 0, 48, 0, 0}},
    {{78}, {31, 16, 48, 0, 16, 56, 0, 31}},
    {{83}, {8, 8, 56, 0, 16, 0, 0, 31}},
    {{85}, {16, 0, 0, 16, 31, 8, 31, 31}},
    {{90}, {8, 24, 8, 16, 31, 16, 31, 31}},
    {{94}, {24, 24, 56, 16, 31, 48, 0, 31}},
    {{96}, {16, 0, 0, 16, 31, 56, 0, 31}},
    {{101}, {24, 8, 8, 31, 16, 0, 31, 31}},
    {{103}, {0, 16, 16, 31, 16, 8, 31, 31}},
    {{108}, {8, 8, 24, 16, 0, 16, 31, 0}},
    {{110}, {16, 31, 32, 16, 0, 24, 31, 0}},
    {{115}, {8, 24, 40, 0, 16, 32, 0, 0}},
    {{117}, {31, 16, 48, 0, 16, 40, 0, 0}},
    {{155, 173, 190}, {0, 16, 16, 31, 16, 24, 31, 0}},
    {{158, 174, 198}, {31, 16, 48, 0, 16, 56, 0, 31}},
    {{159, 177, 194}, {16, 31, 32, 16, 0, 40, 0, 0}},
    {{162, 182, 186}, {16, 0, 0, 16, 31, 8, 31, 31}},
    {{163, 176, 214}, {0, 16, 16, 31, 16, 8, 31, 31}},
    {{166, 171, 206}, {31, 16, 48, 0, 16, 40, 0, 0}},
    {{167, 180, 210}, {16, 31, 32, 16, 0, 24, 31, 0}},
    {{170, 179, 202}, {16, 0, 0, 16, 31, 56, 0, 31}},
};

// Linear search; null means that the code carries no points. The result points into the constant
// table, so callers may keep it but never free it.
const LegGeometry* FindLegGeometry(int code) {
    for (const LegRow& row : kLegRows)
        for (int c : row.codes)
            if (c == code) return &row.g;
    return nullptr;
}

// An empty list matches nothing; the ranges may stand in any order.
bool InRanges(int code, std::initializer_list<std::pair<int, int>> ranges) {
    for (auto [lo, hi] : ranges)
        if (code >= lo && code <= hi) return true;
    return false;
}

// Crossing and slip groups: the member by heading 0, 8, .., 56.
struct CrossingRow {
    // Inclusive range of codes that share this row.
    int lo, hi;
    // Indexed by heading / 8, so entry 3 stands for heading 24.
    int member[8];
};
// Crossing codes have a row each, and a heading that belongs to neither track of the pair leaves
// the code unchanged. A slip group shares one row, so the member passed in does not matter, and
// headings without a member of their own fall back to a fixed one: heading 24 gives 126 for any of
// 123..126, heading 8 gives 123.
constexpr CrossingRow kCrossingMembers[] = {
    {59, 59, {59, 59, 59, 60, 59, 60, 59, 59}},
    {60, 60, {60, 59, 60, 60, 60, 60, 60, 59}},
    {61, 61, {61, 62, 61, 62, 61, 61, 61, 61}},
    {62, 62, {62, 62, 62, 62, 62, 61, 62, 61}},
    {123, 126, {123, 123, 124, 126, 123, 123, 123, 125}},
    {127, 130, {127, 127, 127, 129, 128, 127, 127, 130}},
    {131, 134, {131, 133, 131, 131, 132, 134, 131, 131}},
    {135, 138, {136, 138, 135, 136, 136, 137, 136, 136}},
    {139, 142, {142, 142, 139, 141, 142, 142, 142, 142}},
    {143, 146, {144, 144, 144, 146, 143, 144, 144, 145}},
    {147, 150, {148, 150, 148, 148, 147, 149, 148, 148}},
    {151, 154, {151, 153, 152, 151, 151, 154, 151, 151}},
};


} // namespace

// Most families are numbered so that a quarter turn is a constant step that wraps within the
// family: 91 turned once is (27 + 7) mod 28 + 64 = 70. The others use kTurnTable, and a code found
// in neither, such as 58, is returned unchanged.
int RotateTypeCode(int code, int t) {
    // Negative turns wrap as well: -1 becomes 3.
    t = Mod(t, 4);
    // Has to come before the table lookup, which indexes with t - 1.
    if (t == 0) return code;
    if (In(code, 8, 31)) return Mod(code - 8 + 6 * t, 24) + 8;
    if (In(code, 32, 51)) return Mod(code - 32 + 5 * t, 20) + 32;
    if (In(code, 64, 91)) return Mod(code - 64 + 7 * t, 28) + 64;
    if (In(code, 92, 119)) return Mod(code - 92 + 7 * t, 28) + 92;
    if (In(code, 123, 154)) return Mod(code - 123 + 8 * t, 32) + 123;
    if (In(code, 183, 198)) return Mod(code - 183 + 4 * t, 16) + 183;
    // This family is numbered against the turn, hence the minus: 199 turned once is Mod(-4, 16) +
    // 199 = 211.
    if (In(code, 199, 214)) return Mod(code - 199 - 4 * t, 16) + 199;
    for (const TurnRow& row : kTurnTable)
        if (row.code == code) return row.turned[t - 1];
    return code;
}

// Divides by the group size where a family has a uniform one and searches the list of first codes
// elsewhere. Code 12 is in family 1, index (12 - 8) / 3 = 1.
TrackTypeInfo GetTrackTypeInfo(int code) {
    if (In(code, 32, 51)) return {0, GroupIndex(kStraightGroups, code)};
    if (In(code, 8, 31)) return {1, (code - 8) / 3};
    if (In(code, 64, 91)) return {2, GroupIndex(kLeftPointsGroups, code)};
    if (In(code, 92, 119)) return {3, GroupIndex(kRightPointsGroups, code)};
    if (In(code, 58, 62)) return {4, GroupIndex(kCrossingGroups, code)};
    if (In(code, 123, 154)) return {5, (code - 123) / 4};
    if (In(code, 155, 162)) return {6, (code - 155) / 4};
    if (In(code, 163, 170)) return {7, (code - 163) / 4};
    if (In(code, 171, 182)) return {8, (code - 171) / 6};
    if (In(code, 183, 198)) return {9, (code - 183) / 4};
    if (In(code, 199, 214)) return {10, (code - 199) / 4};
    return {};
}

// Reverse of GetTrackTypeInfo at group level. The lists repeat kStraightGroups, the two points
// lists and kCrossingGroups and must stay equal to them. For family 1, index 1 the result is 11,
// whereas the anchor of that group is 13.
int TrackTypeForKind(int index, int family) {
    auto pick = [index](std::initializer_list<int> firsts) {
        if (index < 0 || index >= static_cast<int>(firsts.size())) return -1;
        return *(firsts.begin() + index);
    };
    switch (family) {
    case 0: return pick({32, 33, 35, 37, 38, 40, 42, 43, 45, 47, 48, 50});
    // Gives a curve code for index 0..7 only; index 2 gives 14.
    case 1: return 3 * index + 8;
    case 2: return pick({64, 67, 71, 74, 78, 81, 85, 88});
    case 3: return pick({92, 96, 99, 103, 106, 110, 113, 117});
    case 4: return pick({58, 59, 61});
    case 5: return In(index, 0, 7) ? 123 + 4 * index : -1;
    case 6: return pick({155, 159});
    case 7: return pick({163, 167});
    case 8: return pick({171, 177});
    case 9: return In(index, 0, 3) ? 183 + 4 * index : -1;
    case 10: return In(index, 0, 3) ? 199 + 4 * index : -1;
    default: return -1;
    }
}

// The tests run from specific to general, and the closing 4 takes whatever is left: the four-code
// points groups, the slips, the single crosses and the groups of 183..214. A new code therefore
// needs a test of its own above that line unless its group has four cells.
int GetTrackGroupCellCount(int code) {
    if (In(code, 8, 31) ||
        InRanges(code, {{64, 66}, {71, 73}, {78, 80}, {85, 87}, {96, 98}, {103, 105}, {110, 112}, {117, 119}}))
        return 3;
    if (InRanges(code, {{33, 36}, {38, 41}, {43, 46}, {48, 51}, {59, 62}})) return 2;
    if (IsRoadCrossableTrack(code) || In(code, 52, 58) || code == 63 || In(code, 120, 122) || code < 8 || code > 214)
        return 1;
    if (In(code, 171, 182)) return 6;
    return 4;
}

// Families 0..4 are looked up in kAnchors; the rest have equal-sized groups, so integer division
// finds the first code: 178 gives 171 + 7 / 6 * 6 = 177. As -1 stands for both an anchor and a
// code outside any group, callers cannot tell those two apart from the result alone.
int GetTrackGroupAnchor(int code) {
    for (const AnchorRange& r : kAnchors)
        if (In(code, r.lo, r.hi)) return r.anchor;
    if (In(code, 123, 170) || In(code, 183, 214)) {
        int first = In(code, 123, 170) ? 123 + (code - 123) / 4 * 4 : 183 + (code - 183) / 4 * 4;
        return code == first ? -1 : first;
    }
    if (In(code, 171, 182)) {
        int first = 171 + (code - 171) / 6 * 6;
        return code == first ? -1 : first;
    }
    return -1;
}

// 67 gives 69 through the table, and 70 gives itself because it has an anchor. Anchors from 123 on
// have no pair in kGroupEnds, so they give -1, as do single-cell codes.
int GetTrackGroupEnd(int code) {
    for (auto [anchor, end] : kGroupEnds)
        if (anchor == code) return end;
    if (GetTrackGroupAnchor(code) >= 0) return code;
    return -1;
}

// The anchor is the lowest code in one curve group and the highest in the next (8..10 has 8,
// 11..13 has 13), so the codes are listed instead of computed.
int IsCurveGroupEnd(int code) {
    switch (code) {
    case 8:
    case 13:
    case 14:
    case 19:
    case 20:
    case 25:
    case 26:
    case 31: return 1;
    default: return 0;
    }
}

// Tests whole families, so it also answers 1 for the single-cell codes 32, 37, 42, 47 and 58.
// GetTrackGroupCellCount gives the real size.
int IsMultiCellTrackCode(int code) {
    return (In(code, 8, 51) || In(code, 58, 62) || In(code, 64, 119) || In(code, 123, 214)) ? 1 : 0;
}

int IsPointsTrackType(int code) {
    return std::find(std::begin(kPointsCodes), std::end(kPointsCodes), code) != std::end(kPointsCodes) ? 1 : 0;
}

// 68 gives 69, while 70, in the same group, gives -1 because it lies outside the range 67..69.
int GetPointsGroupCode(int code) {
    for (const AnchorRange& r : kPointsGroups)
        if (In(code, r.lo, r.hi)) return r.anchor;
    return -1;
}

// 0 is also a real heading, for example of code 85, so use IsTrackTypeInSetB where the two cases
// must be told apart.
int GetPointsStraightHeading(int code) {
    const LegGeometry* g = FindLegGeometry(code);
    return g ? g->heading0 : 0;
}

// Any leg other than 0 is read as leg 1. For code 76 and leg 1 the entry is (24,8), the exit (0,0)
// and the result 48. A result of 0 can be a real heading too, as for leg 1 of code 83, so it does
// not prove that the outputs were left unset.
int GetPointsLegGeometry(int code, int leg, int* entryX, int* entryY, int* exitX, int* exitY) {
    const LegGeometry* g = FindLegGeometry(code);
    if (!g) return 0;
    *entryX = g->entryX;
    *entryY = g->entryY;
    *exitX = leg == 0 ? g->exit0X : g->exit1X;
    *exitY = leg == 0 ? g->exit0Y : g->exit1Y;
    return leg == 0 ? g->heading0 : g->heading1;
}

int IsTrackTypeInSetA(int code) {
    return InRanges(code,
               {{64, 65}, {67, 69}, {71, 72}, {74, 76}, {78, 79}, {81, 83}, {85, 86}, {88, 90}, {92, 94}, {96, 97},
                   {99, 101}, {103, 104}, {106, 108}, {110, 111}, {113, 115}, {117, 118}, {155, 182}, {185, 186},
                   {189, 190}, {193, 194}, {197, 198}, {201, 202}, {205, 206}, {209, 210}, {213, 214}})
        ? 1
        : 0;
}

// Unlike GetPointsStraightHeading, this keeps the yes/no answer apart from the heading, so heading
// 0 is unambiguous.
int IsTrackTypeInSetB(int code, int* entryHeading) {
    const LegGeometry* g = FindLegGeometry(code);
    if (!g) return 0;
    *entryHeading = g->heading0;
    return 1;
}

// Takes the far end of each curve and points-curve group, plus the fourth code where there is one
// (69 and 70), the anchor of each two-cell straight and crossing, and the last two codes of each
// slip group.
int IsTrackTypeInSetE(int code) {
    return InRanges(code,
               {{10, 11}, {16, 17}, {22, 23}, {28, 29}, {33, 33}, {35, 35}, {38, 38}, {40, 40}, {43, 43}, {45, 45},
                   {48, 48}, {50, 50}, {59, 59}, {61, 61}, {66, 66}, {69, 70}, {73, 73}, {76, 77}, {80, 80}, {83, 84},
                   {87, 87}, {90, 91}, {94, 95}, {98, 98}, {101, 102}, {105, 105}, {108, 109}, {112, 112}, {115, 116},
                   {119, 119}, {125, 126}, {129, 130}, {133, 134}, {137, 138}, {141, 142}, {145, 146}, {149, 150},
                   {153, 154}})
        ? 1
        : 0;
}

int IsRoadCrossableTrack(int code) {
    return (code == track::kStraightX || code == track::kStraightY || code == track::kStraightXHalfTurn ||
               code == track::kStraightYHalfTurn)
        ? 1
        : 0;
}

// Reads the same table as GetPointsLegGeometry, but rejects a path other than 0 and 1 and returns
// a plain success flag instead of the heading.
int GetPieceCellExtents(int path, int code, int* startX, int* startY, int* endX, int* endY) {
    if (path != 0 && path != 1) return 0;
    const LegGeometry* g = FindLegGeometry(code);
    if (!g) return 0;
    *startX = g->entryX;
    *startY = g->entryY;
    *endX = path == 0 ? g->exit0X : g->exit1X;
    *endY = path == 0 ? g->exit0Y : g->exit1Y;
    return 1;
}

// The members of a pair hold opposite headings: 59 has 8 and 56, and 60 has 40 and 24, each 32
// steps further round. The rows of kCrossingMembers depend on these values, so heading 40 on 59
// leads to 60.
int GetCrossingHeadings(int code, int* headingA, int* headingB) {
    int a, b;
    switch (code) {
    case 59:
        a = 8;
        b = 56;
        break;
    case 60:
        a = 24;
        b = 40;
        break;
    case 61:
        a = 40;
        b = 56;
        break;
    case 62:
        a = 8;
        b = 24;
        break;
    default: return 0;
    }
    *headingA = a;
    *headingB = b;
    return 1;
}

int GetCrossingMemberForHeading(int heading, int code) {
    for (const CrossingRow& row : kCrossingMembers) {
        if (!In(code, row.lo, row.hi)) continue;
        // Wraps the heading into 0..63 first, so -8 counts as 56 and picks entry 7. A heading
        // between multiples of 8 is rounded down.
        return row.member[Mod(heading, 64) / 8];
    }
    return -1;
}

namespace {

// Builds a row from a list of at most 33 codes, the capacity of the array. 255 cannot be one of
// them, since it ends the list.
constexpr TrackOverlayRow Row(int key, std::initializer_list<int> codes) {
    TrackOverlayRow r{static_cast<std::uint8_t>(key), {}};
    std::size_t i = 0;
    for (int c : codes) r.codes[i++] = static_cast<std::uint8_t>(c);
    // Without this fill the unused entries would stay 0, and RowAllows would read on past the list
    // and accept code 0.
    for (; i < r.codes.size(); ++i) r.codes[i] = 255;
    return r;
}

} // namespace

// Rows in the order of the game's table; several keys share a list.
const TrackOverlayRow TrackOverlayTable[149] = {
    Row(64, {32, 42, 8}),
    Row(65, {32, 42, 9}),
    Row(66, {35, 46, 10, 11, 61, 69, 84, 98, 130, 145}),
    Row(78, {32, 42, 20}),
    Row(79, {32, 42, 21}),
    Row(80, {36, 45, 22, 23, 62, 70, 83, 112, 129, 146}),
    Row(103, {32, 42, 19}),
    Row(104, {32, 42, 18}),
    Row(105, {39, 48, 17, 16, 61, 73, 101, 116, 134, 149}),
    Row(117, {32, 42, 31}),
    Row(118, {32, 42, 30}),
    Row(119, {38, 49, 29, 28, 62, 87, 102, 115, 133, 150}),
    Row(187, {}),
    Row(188, {}),
    Row(195, {}),
    Row(196, {}),
    Row(203, {}),
    Row(204, {}),
    Row(211, {}),
    Row(212, {}),
    Row(183, {}),
    Row(184, {}),
    Row(191, {}),
    Row(192, {}),
    Row(199, {}),
    Row(200, {}),
    Row(207, {}),
    Row(208, {}),
    Row(189, {32, 42}),
    Row(190, {32, 42}),
    Row(197, {32, 42}),
    Row(198, {32, 42}),
    Row(205, {32, 42}),
    Row(206, {32, 42}),
    Row(213, {32, 42}),
    Row(214, {32, 42}),
    Row(155, {32, 42}),
    Row(156, {32, 42}),
    Row(157, {32, 42}),
    Row(158, {32, 42}),
    Row(163, {32, 42}),
    Row(164, {32, 42}),
    Row(165, {32, 42}),
    Row(166, {32, 42}),
    Row(171, {32, 42}),
    Row(172, {32, 42}),
    Row(173, {32, 42}),
    Row(174, {32, 42}),
    Row(175, {32, 42}),
    Row(176, {32, 42}),
    Row(185, {37, 47}),
    Row(186, {37, 47}),
    Row(193, {37, 47}),
    Row(194, {37, 47}),
    Row(201, {37, 47}),
    Row(202, {37, 47}),
    Row(209, {37, 47}),
    Row(210, {37, 47}),
    Row(159, {37, 47}),
    Row(160, {37, 47}),
    Row(161, {37, 47}),
    Row(162, {37, 47}),
    Row(167, {37, 47}),
    Row(168, {37, 47}),
    Row(169, {37, 47}),
    Row(170, {37, 47}),
    Row(177, {37, 47}),
    Row(178, {37, 47}),
    Row(179, {37, 47}),
    Row(180, {37, 47}),
    Row(181, {37, 47}),
    Row(182, {37, 47}),
    Row(123, {32, 42, 34, 43, 35, 46}),
    Row(140, {32, 42, 34, 43, 35, 46}),
    Row(124, {32, 42, 36, 45, 33, 44}),
    Row(139, {32, 42, 36, 45, 33, 44}),
    Row(125, {36, 45, 33, 44, 23, 70, 83, 112, 62, 129, 146}),
    Row(142, {36, 45, 33, 44, 23, 70, 83, 112, 62, 129, 146}),
    Row(126, {35, 46, 34, 43, 11, 69, 84, 98, 61, 130, 142}),
    Row(141, {35, 46, 34, 43, 11, 69, 84, 98, 61, 130, 142}),
    Row(151, {32, 42, 40, 51, 39, 48}),
    Row(152, {32, 42, 38, 49, 41, 50}),
    Row(138, {40, 51, 39, 48, 29, 73, 101, 116, 61, 149, 134}),
    Row(153, {40, 51, 39, 48, 29, 73, 101, 116, 61, 149, 134}),
    Row(154, {41, 50, 38, 49, 28, 87, 115, 102, 62, 150, 133}),
    Row(137, {41, 50, 38, 49, 28, 87, 115, 102, 62, 150, 133}),
    Row(135, {32, 42, 41, 50, 38, 49}),
    Row(136, {32, 42, 39, 48, 40, 51}),
    Row(127, {37, 47, 36, 45, 33, 44}),
    Row(144, {37, 47, 36, 45, 33, 44}),
    Row(128, {37, 47, 34, 43, 35, 46}),
    Row(143, {37, 47, 34, 43, 35, 46}),
    Row(129, {33, 44, 36, 45, 22, 80, 108, 95, 59, 142, 125}),
    Row(146, {33, 44, 36, 45, 22, 80, 108, 95, 59, 142, 125}),
    Row(130, {34, 43, 35, 46, 10, 66, 94, 109, 60, 126, 141}),
    Row(145, {34, 43, 35, 46, 10, 66, 94, 109, 60, 126, 141}),
    Row(131, {37, 47, 39, 48, 40, 51}),
    Row(148, {37, 47, 39, 48, 40, 51}),
    Row(132, {37, 47, 41, 50, 38, 49}),
    Row(147, {37, 47, 41, 50, 38, 49}),
    Row(133, {38, 49, 41, 50, 29, 90, 77, 119, 60, 137, 154}),
    Row(150, {38, 49, 41, 50, 29, 90, 77, 119, 60, 137, 154}),
    Row(134, {39, 48, 40, 51, 17, 76, 91, 105, 59, 138, 153}),
    Row(149, {39, 48, 40, 51, 17, 76, 91, 105, 59, 138, 153}),
    Row(71, {37, 47, 14}),
    Row(72, {37, 47, 15}),
    Row(73, {40, 51, 16, 17, 59, 76, 91, 105, 138, 153}),
    Row(85, {37, 47, 26}),
    Row(86, {37, 47, 27}),
    Row(87, {41, 50, 28, 29, 60, 90, 77, 119, 154, 137}),
    Row(96, {37, 47, 13}),
    Row(97, {37, 47, 12}),
    Row(98, {34, 43, 11, 10, 60, 66, 94, 109, 126, 141}),
    Row(110, {37, 47, 25}),
    Row(111, {37, 47, 24}),
    Row(112, {33, 44, 23, 22, 59, 80, 108, 95, 125, 142}),
    Row(67, {13, 34, 35, 43, 46}),
    Row(68, {12, 33, 36, 44, 45}),
    Row(69, {11, 10, 66, 94, 109, 35, 46, 34, 43, 126, 141, 60}),
    Row(70, {22, 80, 108, 95, 36, 45, 33, 44, 125, 142, 59}),
    Row(92, {8, 34, 35, 43, 46}),
    Row(93, {9, 33, 36, 44, 45}),
    Row(94, {10, 11, 69, 84, 98, 35, 46, 34, 43, 130, 145, 59}),
    Row(95, {23, 83, 70, 112, 36, 45, 33, 44, 129, 146, 62}),
    Row(106, {20, 33, 36, 44, 45}),
    Row(107, {21, 34, 35, 43, 46}),
    Row(108, {22, 23, 83, 70, 112, 33, 36, 44, 45, 129, 146, 62}),
    Row(109, {11, 69, 84, 98, 34, 35, 43, 46, 130, 142, 59}),
    Row(81, {25, 33, 36, 44, 45}),
    Row(82, {24, 34, 35, 43, 46}),
    Row(83, {23, 22, 80, 108, 95, 33, 36, 44, 45, 125, 142, 59}),
    Row(84, {10, 80, 108, 95, 34, 35, 43, 46, 126, 141, 60}),
    Row(74, {19, 39, 40, 48, 51}),
    Row(75, {18, 38, 41, 49, 50}),
    Row(76, {17, 16, 73, 101, 116, 39, 40, 48, 51, 134, 149, 61}),
    Row(77, {22, 87, 102, 115, 38, 41, 49, 50, 133, 150, 62}),
    Row(88, {31, 38, 41, 49, 50}),
    Row(89, {30, 39, 40, 48, 51}),
    Row(90, {29, 28, 87, 115, 102, 38, 41, 49, 50, 133, 150, 62}),
    Row(91, {16, 73, 101, 116, 39, 40, 48, 51, 134, 149, 61}),
    Row(99, {14, 39, 40, 48, 51}),
    Row(100, {15, 38, 41, 49, 50}),
    Row(101, {16, 17, 76, 91, 105, 39, 40, 48, 51, 138, 153, 59}),
    Row(102, {29, 77, 90, 119, 38, 41, 49, 50, 137, 154, 60}),
    Row(113, {26, 38, 41, 49, 50}),
    Row(114, {27, 39, 40, 48, 51}),
    Row(115, {28, 29, 77, 90, 119, 38, 41, 49, 50, 137, 154, 60}),
    Row(116, {17, 76, 91, 105, 39, 40, 48, 51, 138, 153, 59}),
    Row(255, {}),
};

// Refuses 255 as a key because that value marks the closing row. A row with an empty list is still
// returned, so null means that the code has no row at all, not that nothing may share its cell.
const TrackOverlayRow* FindTrackOverlayRow(int key) {
    if (key < 0 || key >= 255) return nullptr;
    for (const TrackOverlayRow& row : TrackOverlayTable) {
        if (row.key == 255) break;
        if (row.key == key) return &row;
    }
    return nullptr;
}

namespace {

bool RowAllows(const TrackOverlayRow& row, int code) {
    // Has to precede the scan, where 255 means the end of the list. A slot holding 255 therefore
    // passes for every row, even an empty one.
    if (code == 255) return true;
    for (std::uint8_t c : row.codes) {
        if (c == 255) return false;
        if (c == code) return true;
    }
    return false;
}

} // namespace

// The checks go from the map limits (256 by 256 columns, 16 levels) to the overlay row, the
// present content of the cell and finally the land. World queries come after the range checks, so
// they never receive a position outside the map.
int CanTrackPieceUseCell(const TrackCellContext& world, int level, int x, int y, int code) {
    if (x < 0 || x > 255 || y < 0 || y > 255) return 0;
    if (level < 0 || level > 15) return 0;
    const TrackOverlayRow* row = FindTrackOverlayRow(code);
    // Codes without a row, such as the plain curves and straights, are refused everywhere.
    if (!row) return 0;
    CellRecord cell = world.RawCell(level, x, y);
    if (cell.category != CategoryEmpty) {
        // For a cell that holds track the table alone decides, and the structure and land tests
        // below are skipped. All three piece slots must be allowed: laying 64 over 32 passes if
        // both extra slots hold 255, while a 33 in any slot refuses it.
        if (cell.category == CategoryTrack) {
            bool all =
                RowAllows(*row, cell.subtype) && RowAllows(*row, cell.extraPiece1) && RowAllows(*row, cell.extraPiece2);
            return all ? 1 : 0;
        }
        // Occupied cells of other kinds are judged by their owner. Those not refused here are not
        // accepted yet; they go on to the structure and land tests.
        int owner = world.OwnerCategory(level, x, y);
        if (owner == CategoryStation || owner == CategoryHighSpeedTrack || owner == CategoryMaglevTrack) return 0;
        if (owner == CategoryTrack && cell.category == CategoryContinuation) return 0;
    }
    if (world.IsLevelInStructure(x, y, level) == 1) return 0;
    // With either low bit set, levels from the ground up to 2 are closed: with ground level 1,
    // levels 1 and 2 are refused, while level 3 goes on to the slope test.
    if ((world.LandClassByte(x, y) & 3) != 0 && level <= 2 && level >= world.LandGroundLevel(x, y)) return 0;
    int relation = world.LevelRelation(x, y, level);
    // Refuses the two cases where a slope reaches into or stays within a level; a level wholly
    // under the surface or clear of it is accepted.
    return (relation == 1 || relation == 3) ? 0 : 1;
}

// Stops at the first cell that fails and changes nothing in the world. Numbering members as anchor
// + i works because from 64 on the anchor is the lowest code of its group, which does not hold for
// curves such as 13.
int CanPlaceTrackGroup(const TrackCellContext& world, int anchor, int x, int y, int level) {
    // Only the points, slips and crossings (main subtypes from 64 on) are
    // checked cell by cell; their members are anchor + i.
    if (anchor < kFirstCheckedGroup) return 1;
    const TrackPieceParts* parts = FindTrackPieceParts(anchor);
    if (!parts) return 1;
    // The smaller count keeps i inside the offsets and anchor + i inside the group: for 67 it goes
    // no further than 70.
    const int n = std::min(parts->count, GetTrackGroupCellCount(anchor));
    for (int i = 0; i < n; ++i) {
        const TrackPieceOffset o = parts->offsets[std::size_t(i)];
        // Offset i must belong to code anchor + i, since each member has its own overlay row;
        // reordering the offsets would test cells against the wrong list.
        if (!CanTrackPieceUseCell(world, level, x + o.dx, y + o.dy, anchor + i)) return 0;
    }
    return 1;
}
