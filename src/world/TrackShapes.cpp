#include "world/TrackShapes.h"

#include <initializer_list>

namespace {

constexpr TrackShapeRecord PathRecord(int key, std::array<std::int16_t, 6> exits, std::array<std::int16_t, 2> forward,
    std::array<std::int16_t, 2> backward, int corner, int count, std::initializer_list<TrackShapePoint> points) {
    TrackShapeRecord r;
    r.key = key;
    r.exits = exits;
    r.firstPair = forward;
    r.secondPair = backward;
    r.cornerMask = static_cast<std::uint8_t>(corner);
    r.pointCount = count;
    // A count that disagrees with the listed points, or too many points,
    // stops the build (this is evaluated at compile time).
    if (count != static_cast<int>(points.size()) || count > kTrackShapeMaxPoints) throw "point count";
    int i = 0;
    for (const TrackShapePoint& p : points) r.points[static_cast<std::size_t>(i++)] = p;
    return r;
}

constexpr TrackShapeRecord Selector(int key, int flags, int a, int b, int c = -1, int d = -1) {
    TrackShapeRecord r;
    r.key = key;
    r.flags = flags;
    r.firstPair = {static_cast<std::int16_t>(a), static_cast<std::int16_t>(b)};
    r.secondPair = {static_cast<std::int16_t>(c), static_cast<std::int16_t>(d)};
    return r;
}

// A plain member of a multi-cell piece: always key A.
constexpr TrackShapeRecord Leg(int key, int a) { return Selector(key, 1, a, 0); }
// Chosen by the entering heading: key A along H, key B across it.
constexpr TrackShapeRecord ByHeading(int key, int a, int b) { return Selector(key, 5, a, b, 0, -1); }
// Chosen by the second heading g: key A when g runs along H.
constexpr TrackShapeRecord BySecond(int key, int a, int b, int h, int g) { return Selector(key, 9, a, b, h, g); }
// Points: leg 0 key A, leg 1 key B (a third key where the double cross has one).
constexpr TrackShapeRecord Points(int key, int a, int b, int c = -1) { return Selector(key, 17, a, b, c, -1); }

#include "world/TrackShapes.points.inc"

constexpr const TrackShapeRecord& P(int key) {
    for (const TrackShapeRecord* r : kPathRecords)
        if (r->key == key) return *r;
    throw "no such path";
}

constexpr bool DerivedPathsFit() {
    for (const DerivedPath& d : kDerivedPaths) {
        int n = P(d.first.key).pointCount + (d.second.key >= 0 ? P(d.second.key).pointCount : 0);
        if (n > kTrackShapeMaxPoints) return false;
        // A derived path is filled later; the compiled-in record stays empty.
        if (P(d.key).pointCount != 0) return false;
    }
    return true;
}
static_assert(DerivedPathsFit(), "a derived track path does not fit into 128 points");

constexpr TrackShapeRecord kTerminator = Selector(-1, 0, 0, 0, 0, 0);

// clang-format off
#define KV_PATHS \
    kPath0, kPath2, kPath8, kPath9, kPath10, kPath11, kPath12, kPath13, kPath14, kPath15, kPath16, kPath17, \
    kPath18, kPath19, kPath20, kPath21, kPath22, kPath23, kPath24, kPath25, kPath26, kPath27, kPath28, \
    kPath29, kPath30, kPath31, kPath33, kPath34, kPath35, kPath36, kPath38, kPath39, kPath40, kPath41, \
    kPath43, kPath44, kPath45, kPath46, kPath48, kPath49, kPath50, kPath51, kPath219, kPath220, kPath221, \
    kPath222, kPath223, kPath224, kPath225, kPath226, kPath227, kPath228, kPath229, kPath230, kPath231, \
    kPath232, kPath233, kPath234, kPath235, kPath236, kPath237, kPath238, kPath239, kPath240, kPath241, \
    kPath242, kPath243, kPath244, kPath245, kPath246, kPath247, kPath248, kPath249, kPath250, kPath251, \
    kPath252, kPath253, kPath254

#define KV_SELECTORS \
    /* single-cell pieces chosen by the entering heading; the slope tops */ \
    ByHeading(1, 251, 252), ByHeading(4, 0, 2), ByHeading(6, 0, 2), ByHeading(52, 0, 2), \
    ByHeading(53, 0, 2), ByHeading(54, 0, 2), ByHeading(121, 0, 2), ByHeading(215, 251, 252), \
    /* the single straights */ \
    Leg(32, 2), Leg(42, 2), Leg(37, 0), Leg(47, 0), \
    /* crossings */ \
    BySecond(58, 0, 2, 0, 16), BySecond(59, 33, 40, 24, 40), BySecond(60, 50, 43, 8, 56), \
    BySecond(61, 48, 35, 8, 24), BySecond(62, 45, 38, 56, 40), \
    /* points curves, left */ \
    Points(64, 2, 8), Points(65, 2, 9), Leg(66, 10), Points(67, 220, 13), Points(68, 219, 12), \
    Points(69, 227, 11), Leg(70, 228), Points(71, 0, 14), Points(72, 0, 15), Leg(73, 16), \
    Points(74, 222, 19), Points(75, 221, 18), Points(76, 229, 17), Leg(77, 230), Points(78, 2, 20), \
    Points(79, 2, 21), Leg(80, 22), Points(81, 224, 25), Points(82, 223, 24), Points(83, 231, 23), \
    Leg(84, 232), Points(85, 0, 26), Points(86, 0, 27), Leg(87, 28), Points(88, 226, 31), \
    Points(89, 225, 30), Points(90, 233, 29), Leg(91, 234), \
    /* points curves, right */ \
    Points(92, 223, 8), Points(93, 224, 9), Points(94, 235, 10), Leg(95, 236), Points(96, 0, 13), \
    Points(97, 0, 12), Leg(98, 11), Points(99, 225, 14), Points(100, 226, 15), Points(101, 237, 16), \
    Leg(102, 238), Points(103, 2, 19), Points(104, 2, 18), Leg(105, 17), Points(106, 219, 20), \
    Points(107, 220, 21), Points(108, 239, 22), Leg(109, 240), Points(110, 0, 25), Points(111, 0, 24), \
    Leg(112, 23), Points(113, 221, 26), Points(114, 222, 27), Points(115, 241, 28), Leg(116, 242), \
    Points(117, 2, 31), Points(118, 2, 30), Leg(119, 29), \
    /* single slips */ \
    BySecond(123, 2, 223, 16, 56), BySecond(124, 2, 224, 16, 56), Leg(125, 236), Leg(126, 235), \
    BySecond(127, 0, 224, 0, 56), BySecond(128, 0, 223, 0, 56), Leg(129, 231), Leg(130, 232), \
    BySecond(131, 0, 222, 0, 40), BySecond(132, 0, 221, 0, 40), Leg(133, 241), Leg(134, 242), \
    BySecond(135, 2, 221, 16, 40), BySecond(136, 2, 222, 16, 40), Leg(137, 230), Leg(138, 229), \
    BySecond(139, 2, 224, 16, 56), BySecond(140, 2, 223, 16, 56), Leg(141, 235), Leg(142, 236), \
    BySecond(143, 0, 223, 0, 56), BySecond(144, 0, 224, 0, 56), Leg(145, 232), Leg(146, 231), \
    BySecond(147, 0, 221, 0, 40), BySecond(148, 0, 222, 0, 40), Leg(149, 242), Leg(150, 241), \
    BySecond(151, 2, 222, 16, 40), BySecond(152, 2, 221, 16, 40), Leg(153, 229), Leg(154, 230), \
    /* single crosses and double crosses */ \
    Points(155, 2, 8), Points(156, 2, 243), Points(157, 2, 244), Points(158, 2, 20), \
    Points(159, 0, 14), Points(160, 0, 245), Points(161, 0, 246), Points(162, 0, 26), \
    Points(163, 2, 19), Points(164, 2, 247), Points(165, 2, 248), Points(166, 2, 31), \
    Points(167, 0, 25), Points(168, 0, 249), Points(169, 0, 250), Points(170, 0, 13), \
    Points(171, 2, 31), Points(172, 2, 248, 243), Points(173, 2, 8), Points(174, 2, 20), \
    Points(175, 2, 244, 247), Points(176, 2, 19), Points(177, 0, 14), Points(178, 0, 245, 250), \
    Points(179, 0, 13), Points(180, 0, 25), Points(181, 0, 249, 246), Points(182, 0, 26), \
    /* points, groups A and B */ \
    Leg(183, 14), Leg(184, 245), Points(185, 0, 246), Points(186, 0, 26), \
    Leg(187, 20), Leg(188, 244), Points(189, 2, 243), Points(190, 2, 8), \
    Leg(191, 26), Leg(192, 246), Points(193, 0, 245), Points(194, 0, 14), \
    Leg(195, 8), Leg(196, 243), Points(197, 2, 244), Points(198, 2, 20), \
    Leg(199, 25), Leg(200, 249), Points(201, 0, 250), Points(202, 0, 13), \
    Leg(203, 19), Leg(204, 247), Points(205, 2, 248), Points(206, 2, 31), \
    Leg(207, 13), Leg(208, 250), Points(209, 0, 249), Points(210, 0, 25), \
    Leg(211, 31), Leg(212, 248), Points(213, 2, 247), Points(214, 2, 19)
// clang-format on

constexpr TrackShapeRecord kCompiledTable[kTrackShapeRecordCount + 1] = {KV_PATHS, KV_SELECTORS, kTerminator};
static_assert(kCompiledTable[kTrackShapeRecordCount].key == -1, "243 records before the terminator");
static_assert(kCompiledTable[0].key == 0 && kCompiledTable[1].key == 2, "the two straights lead the table");

} // namespace

constinit TrackShapeRecord TrackShapeTable[kTrackShapeRecordCount + 1] = {KV_PATHS, KV_SELECTORS, kTerminator};

void ResetTrackShapeTable() {
    for (int i = 0; i <= kTrackShapeRecordCount; ++i) TrackShapeTable[i] = kCompiledTable[i];
}

int FindTrackShapeByKey(int key) {
    for (int i = 0; i < kTrackShapeRecordCount; ++i) {
        if (TrackShapeTable[i].key == -1) break;
        if (TrackShapeTable[i].key == key) return i;
    }
    return -1;
}

namespace {

// A selector's key as a record index: the two straights lie at the start of
// the table, any other key is looked up.
int ResolveKey(int key) {
    if (key == 0) return 0;
    if (key == 2) return 1;
    return FindTrackShapeByKey(key);
}

bool AlongHeading(int h, int reference) {
    int a = h & 63;
    int r = reference & 63;
    return a == r || a == ((r + 32) & 63);
}

bool IsSlopeTop(int code) { return code == 1 || code == 215; }

} // namespace

int SelectTrackPath(int code, int h, int g, int f) {
    int r = FindTrackShapeByKey(code);
    if (r < 0) return -1;
    const TrackShapeRecord& rec = TrackShapeTable[r];
    if ((rec.flags & kTrackShapeSelector) == 0) return r;
    int keyA = rec.firstPair[0];
    int keyB = rec.firstPair[1];
    int reference = rec.secondPair[0];
    if (rec.flags & kTrackShapeByHeading) {
        if (AlongHeading(h, reference)) {
            if (IsSlopeTop(code) && (h & 63) == 32) return ResolveKey(253);
            return ResolveKey(keyA);
        }
        if (IsSlopeTop(code) && (h & 63) == 48) return ResolveKey(254);
        return ResolveKey(keyB);
    }
    if (rec.flags & kTrackShapeBySecondHeading) return ResolveKey(AlongHeading(g, reference) ? keyA : keyB);
    // A plain member has one path whatever the leg flag says; its key B is a
    // filler 0, which would put the train on the straight along y.
    if (rec.flags == kTrackShapeSelector) return ResolveKey(keyA);
    return ResolveKey(f == 0 ? keyA : keyB);
}

int FindPathForHeading(int code, int heading) {
    int r = FindTrackShapeByKey(code);
    if (r < 0) return -1;
    const TrackShapeRecord& rec = TrackShapeTable[r];
    int opposite = (heading + 32) & 63;
    auto startsAlong = [&](const TrackShapeRecord& path) {
        for (int start : {int(path.firstPair[0]), int(path.secondPair[0])})
            if ((start & 63) == (heading & 63) || (start & 63) == opposite) return true;
        return false;
    };
    // A piece whose record is its path.
    if ((rec.flags & kTrackShapeSelector) == 0) return startsAlong(rec) ? r : -1;
    // A plain member names one path; its key B is a filler 0, not the
    // straight. The further fields hold keys only when the record is not chosen by
    // heading; there they are headings and are not looked up as keys.
    bool furtherAreKeys = (rec.flags & (kTrackShapeByHeading | kTrackShapeBySecondHeading)) == 0;
    bool plainLeg = rec.flags == kTrackShapeSelector;
    int keys[4] = {rec.firstPair[0], plainLeg ? -1 : rec.firstPair[1], furtherAreKeys ? rec.secondPair[0] : -1,
        furtherAreKeys ? rec.secondPair[1] : -1};
    for (int key : keys) {
        if (key < 0) continue;
        int p = ResolveKey(key);
        if (p < 0) continue;
        const TrackShapeRecord& path = TrackShapeTable[p];
        if ((path.flags & kTrackShapeSelector) == 0 && startsAlong(path)) return p;
    }
    return -1;
}
