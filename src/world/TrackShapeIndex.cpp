/*
 * Turns the track shape table into a quick lookup from piece code to path record. Build first
 * finishes the table itself, filling the derived paths from their sources, and then caches record
 * indices by asking SelectTrackPath for the cases of each code. GetPath answers from that cache,
 * following the same flags as SelectTrackPath without its linear searches. The indices refer to
 * the shared TrackShapeTable, so ResetTrackShapeTable, which empties the derived paths again,
 * calls for another Build.
 */
#include "world/TrackShapeIndex.h"

#include "core/LifecycleTrace.h"
#include "world/TrackShapes.h"
#include "world/TypeClassification.h"

namespace {

constexpr int kSlopeKeyFirst = 251;
constexpr int kSlopeKeyLast = 254;

// Fills a derived path: two half pieces joined into a two-cell diagonal, or
// a half piece copied under its own key so that selectors can name it.
void JoinPath(const DerivedPath& joined) {
    const DerivedPart parts[2] = {joined.first, joined.second};
    const int partCount = joined.second.key >= 0 ? 2 : 1;
    int target = FindTrackShapeByKey(joined.key);
    if (target < 0) return;
    TrackShapeRecord& out = TrackShapeTable[target];
    // Writing restarts at 0 and the count is replaced at the end, so a repeated Build does not
    // append the points twice.
    int n = 0;
    for (int p = 0; p < partCount; ++p) {
        int source = FindTrackShapeByKey(parts[p].key);
        if (source < 0) continue;
        const TrackShapeRecord& in = TrackShapeTable[source];
        int count = in.pointCount;
        for (int i = 0; i < count && n < kTrackShapeMaxPoints; ++i) {
            // Run backward, a source of 3 points is read 2, 1, 0, and a heading of 56 becomes (56
            // + 32) & 63 = 24.
            const TrackShapePoint& src = in.points[static_cast<std::size_t>(parts[p].backward ? count - 1 - i : i)];
            TrackShapePoint& dst = out.points[static_cast<std::size_t>(n++)];
            dst.x = src.x;
            dst.y = src.y;
            // A point taken from a path run backward faces the other way.
            dst.heading = static_cast<std::int16_t>(parts[p].backward ? (src.heading + 32) & 63 : src.heading);
            dst.z = 0;
        }
    }
    out.pointCount = n;
}

// The other two codes of a group are plain legs: 125 gives (125 - 123) & 3 = 2, so step 4 fills it
// instead.
bool IsSlipCrossingCode(int code) {
    // The first two codes of each slip group (123, 124, 127, 128, .., 151, 152).
    return code >= 123 && code <= 154 && ((code - 123) & 3) < 2;
}

} // namespace

// The arrays start at zero, which would read as record 0, so Build must run before GetPath.
CTrackShapeIndex::CTrackShapeIndex() { TraceLifecycle("+CTrackShapeIndex"); }

CTrackShapeIndex::~CTrackShapeIndex() { TraceLifecycle("-CTrackShapeIndex"); }

int CTrackShapeIndex::Build() {
    // 1. Only the slopes carry height offsets.
    for (int i = 0; i < kTrackShapeRecordCount; ++i) {
        TrackShapeRecord& r = TrackShapeTable[i];
        if (r.key >= kSlopeKeyFirst && r.key <= kSlopeKeyLast) continue;
        for (TrackShapePoint& p : r.points) p.z = 0;
    }
    // 2. The derived paths.
    for (const DerivedPath& joined : kDerivedPaths) JoinPath(joined);
    // 3. First record of each key.
    FirstRecord.fill(-1);
    for (int k = 0; k <= 254; ++k) FirstRecord[static_cast<std::size_t>(k)] = FindTrackShapeByKey(k);
    for (auto& e : Entries) e.fill(-1);
    // 4. Paths by entering heading.
    for (int code = 0; code <= 254; ++code) {
        bool crossing = (code >= 58 && code <= 62) || IsSlipCrossingCode(code);
        bool pointsCurve = code >= 64 && code <= 119 && IsTrackTypeInSetA(code);
        // Steps 5 and 6 fill just entries 0 and 1 of these codes; entries 2 and 3 stay -1.
        if (crossing || pointsCurve) continue;
        for (int j = 0; j < 4; ++j)
            Entries[static_cast<std::size_t>(code)][static_cast<std::size_t>(j)] = SelectTrackPath(code, 16 * j, 0, 0);
    }
    // 5. Crossings: by the two headings of the record.
    for (int code = 58; code <= 154; ++code) {
        if (!((code <= 62) || IsSlipCrossingCode(code))) continue;
        int r = FirstRecord[static_cast<std::size_t>(code)];
        if (r < 0) continue;
        const TrackShapeRecord& rec = TrackShapeTable[r];
        // For code 59 the pair is 24, 40: the first selects key 33, the second key 40.
        for (int j = 0; j < 2; ++j)
            Entries[static_cast<std::size_t>(code)][static_cast<std::size_t>(j)] =
                SelectTrackPath(code, 0, rec.secondPair[static_cast<std::size_t>(j)], 0);
    }
    // 6. Points: by the leg flag.
    for (int code = 0; code <= 218; ++code) {
        if (!IsTrackTypeInSetA(code)) continue;
        for (int j = 0; j < 2; ++j)
            Entries[static_cast<std::size_t>(code)][static_cast<std::size_t>(j)] = SelectTrackPath(code, 0, 0, j);
    }
    return 1;
}

int CTrackShapeIndex::GetPath(int code, int h, int g, int f) const {
    if (code < 0 || code > 254) return -1;
    int r = FirstRecord[static_cast<std::size_t>(code)];
    if (r < 0) return -1;
    const TrackShapeRecord& rec = TrackShapeTable[r];
    const auto& e = Entries[static_cast<std::size_t>(code)];
    // A heading only in records chosen by heading; double crosses such as 172 keep a third key
    // here, so the test below is used in those two branches alone.
    int reference = rec.secondPair[0] & 63;
    auto along = [reference](int heading) {
        int a = heading & 63;
        return a == reference || a == ((reference + 32) & 63);
    };
    bool slopeTop = code == 1 || code == 215;
    if (rec.flags & kTrackShapeByHeading) {
        if (along(h)) {
            if (slopeTop && (h & 63) == 32) return FirstRecord[253];
            return e[0];
        }
        if (slopeTop && (h & 63) == 48) return FirstRecord[254];
        return e[1];
    }
    if (rec.flags & kTrackShapeBySecondHeading) return along(g) ? e[0] : e[1];
    // Has to come after the heading tests, because those records carry the selector flag too. A
    // plain leg has the same path in both entries, so f makes no difference to it.
    if (rec.flags & (kTrackShapeSelector | kTrackShapePoints)) return f == 0 ? e[0] : e[1];
    return e[static_cast<std::size_t>((h / 16) & 1)];
}
