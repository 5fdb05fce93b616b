#pragma once
// The paths a train follows through the track pieces.
//
// `TrackShapeTable` holds two kinds of records, looked up by key:
// - path records (flags bit 0 clear): a polyline of up to 128 points inside
//   one cell (x and y in 1/32 cell, 0..31, a heading in 64 steps and, for the
//   slopes only, a height offset), with the cell the path leads into at each
//   end and the headings at both ends in both directions of travel;
// - selector records (flags bit 0 set), one for each piece code, naming the
//   paths of the piece and how a train picks one: by its entering heading
//   (bit 2), by a second heading at crossings (bit 3), or by the leg flag of
//   points (bit 4, and the plain members of multi-cell pieces).
// Keys 0..218 are piece codes; 219..254 are derived paths that only selectors
// name (219..242 are filled from other paths when the index is built).
#include <array>
#include <cstddef>
#include <cstdint>

struct TrackShapePoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t heading = 0;
    std::int16_t z = 0; // height offset; used only by the slope paths
};

inline constexpr int kTrackShapeMaxPoints = 128;

struct TrackShapeRecord {
    std::int32_t key = -1;
    std::int32_t reserved = 0;
    std::int32_t flags = 0;
    // Path records: (dx, dy, dlevel) of the cell past the last point, then of
    // the cell before the first point. Zero in selectors.
    std::array<std::int16_t, 6> exits{};
    // Path records: heading at the first and at the last point when run
    // forward. Selectors: key A and key B.
    std::array<std::int16_t, 2> firstPair{};
    // Path records: heading at the start and at the end when run backward
    // (the last point, then the first). Selectors with bit 2 or 3: the
    // reference heading H and a further heading; other selectors: two more
    // keys (-1 when absent).
    std::array<std::int16_t, 2> secondPair{};
    // Path records: the cell corner (1 at (0,0), 2 at (31,0), 4 at (31,31),
    // 8 at (0,31)) whose cut a diagonal half or a curve end runs in; 0 else.
    std::uint8_t cornerMask = 0;
    std::int32_t pointCount = 0;
    std::array<TrackShapePoint, kTrackShapeMaxPoints> points{};
};
static_assert(sizeof(TrackShapePoint) == 8);
static_assert(sizeof(TrackShapeRecord) == 1064);
static_assert(offsetof(TrackShapeRecord, exits) == 12);
static_assert(offsetof(TrackShapeRecord, firstPair) == 24);
static_assert(offsetof(TrackShapeRecord, secondPair) == 28);
static_assert(offsetof(TrackShapeRecord, cornerMask) == 32);
static_assert(offsetof(TrackShapeRecord, pointCount) == 36);
static_assert(offsetof(TrackShapeRecord, points) == 40);

// Flag bits.
inline constexpr std::int32_t kTrackShapeSelector = 1;
inline constexpr std::int32_t kTrackShapeByHeading = 4;
inline constexpr std::int32_t kTrackShapeBySecondHeading = 8;
inline constexpr std::int32_t kTrackShapePoints = 16;

// Exit fields of a path record.
inline constexpr int kExitEndDx = 0, kExitEndDy = 1, kExitEndDlevel = 2;
inline constexpr int kExitStartDx = 3, kExitStartDy = 4, kExitStartDlevel = 5;

// 243 records, then a record whose key is -1.
inline constexpr int kTrackShapeRecordCount = 243;
extern TrackShapeRecord TrackShapeTable[kTrackShapeRecordCount + 1];

// Index of the first record with the key, or -1.
int FindTrackShapeByKey(int key);

// The record index of the path a train takes through piece `code` when it
// enters with heading h, crosses a second heading g, or has the leg flag f;
// evaluated on the table itself. -1 for a code without a record.
int SelectTrackPath(int code, int h, int g, int f);

// The first path named by the piece's record (key A, key B, then the two
// further keys) whose forward or backward start heading equals the heading
// or its opposite; -1 when none matches.
int FindPathForHeading(int code, int heading);

// The derived paths and what they are joined from (backward = run from the
// last point to the first).
struct DerivedPart {
    int key;
    bool backward;
};
struct DerivedPath {
    int key;
    DerivedPart first;
    DerivedPart second; // key -1: a plain copy
};
inline constexpr std::array<DerivedPath, 24> kDerivedPaths = {{
    {219, {36, false}, {33, false}},
    {220, {34, false}, {35, false}},
    {221, {41, false}, {38, false}},
    {222, {39, false}, {40, false}},
    {223, {35, true}, {34, true}},
    {224, {33, true}, {36, true}},
    {225, {40, true}, {39, true}},
    {226, {38, true}, {41, true}},
    {227, {35, false}, {-1, false}},
    {228, {36, false}, {-1, false}},
    {229, {40, false}, {-1, false}},
    {230, {41, false}, {-1, false}},
    {231, {45, false}, {-1, false}},
    {232, {46, false}, {-1, false}},
    {233, {50, false}, {-1, false}},
    {234, {51, false}, {-1, false}},
    {235, {43, false}, {-1, false}},
    {236, {44, false}, {-1, false}},
    {237, {48, false}, {-1, false}},
    {238, {49, false}, {-1, false}},
    {239, {33, false}, {-1, false}},
    {240, {34, false}, {-1, false}},
    {241, {38, false}, {-1, false}},
    {242, {39, false}, {-1, false}},
}};

// Resets the table to its compiled-in contents (the derived paths empty, the
// height offsets as drawn). The index build then completes it again.
void ResetTrackShapeTable();
