// Every partial shape and every cell transition, on both splits, draws the
// polygons and lines that the clipping rule derives from its masks, in the
// rule's order: layer part, its grid lines, the other layer part, its grid
// lines, the cut face, its outline. The rule is worked out here from the
// masks alone, so a slip in any of the index lists shows.
#include "mapview/GroundTileTestSupport.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

KV_THREADED_SUITE(TileShapeRules);

namespace {

using Cycle = std::vector<int>;

enum Kind { kFree, kLow, kHigh };

// The two triangles of each split: 0 along corners 1-3, 1 along 0-2.
constexpr int kTriangles[2][2][3] = {{{0, 3, 1}, {1, 3, 2}}, {{0, 3, 2}, {0, 2, 1}}};

// Edge number of a side (0-1, 1-2, 2-3, 3-0; 4 the diagonal).
int SideIndex(int p, int q) {
    const int lo = std::min(p, q), hi = std::max(p, q);
    if (hi - lo == 2) return 4;
    if (lo == 0 && hi == 3) return 3;
    return lo;
}

// The slots the rule gives crossings, cut points and corners.
struct Slots {
    int lowCrossing, highCrossing; // + side index
    int highPoint;                 // + corner
};

// The part of triangle t of the kind `keep` (free or high): walk the
// corners, keep those of that kind, and insert on each side the crossings
// that bound the part (for the free part both kinds', the one nearer the
// side's first corner first; for the high part the high crossings only).
Cycle ClipTriangle(const int* t, const Kind kinds[4], Kind keep, const Slots& s) {
    Cycle out;
    for (int i = 0; i < 3; ++i) {
        const int p = t[i], q = t[(i + 1) % 3];
        if (kinds[p] == keep) out.push_back(keep == kHigh ? s.highPoint + p : p);
        const int side = SideIndex(p, q);
        const bool low = keep == kFree && (kinds[p] == kLow) != (kinds[q] == kLow);
        const bool high = (kinds[p] == kHigh) != (kinds[q] == kHigh);
        if (kinds[p] == kHigh) {
            if (high) out.push_back(s.highCrossing + side);
            if (low) out.push_back(s.lowCrossing + side);
        } else {
            if (low) out.push_back(s.lowCrossing + side);
            if (high) out.push_back(s.highCrossing + side);
        }
    }
    return out;
}

// Joins polygons that share an edge: edges met twice vanish, the rest form
// the boundary cycles.
std::vector<Cycle> Merge(const std::vector<Cycle>& parts) {
    std::map<std::pair<int, int>, int> edges;
    for (const Cycle& c : parts)
        for (size_t i = 0; i < c.size(); ++i) {
            const int a = c[i], b = c[(i + 1) % c.size()];
            ++edges[{std::min(a, b), std::max(a, b)}];
        }
    std::multimap<int, int> next;
    for (const auto& [e, n] : edges)
        if (n == 1) {
            next.insert({e.first, e.second});
            next.insert({e.second, e.first});
        }
    std::vector<Cycle> cycles;
    std::set<int> seen;
    for (const auto& [start, unused] : next) {
        if (seen.count(start)) continue;
        Cycle cycle{start};
        seen.insert(start);
        int prev = -1, at = start;
        for (;;) {
            int to = -1;
            for (auto [it, end] = next.equal_range(at); it != end; ++it)
                if (it->second != prev && (!seen.count(it->second) || it->second == start)) to = it->second;
            if (to < 0 || to == start) break;
            cycle.push_back(to);
            seen.insert(to);
            prev = at;
            at = to;
        }
        cycles.push_back(cycle);
    }
    return cycles;
}

// The same cycle read from any start in either direction.
Cycle Canonical(Cycle c) {
    Cycle best;
    for (int flip = 0; flip < 2; ++flip) {
        for (size_t r = 0; r < c.size(); ++r) {
            Cycle rotated(c.begin() + std::ptrdiff_t(r), c.end());
            rotated.insert(rotated.end(), c.begin(), c.begin() + std::ptrdiff_t(r));
            if (best.empty() || rotated < best) best = rotated;
        }
        std::reverse(c.begin(), c.end());
    }
    return best;
}

std::vector<Cycle> Canonical(std::vector<Cycle> cycles) {
    for (Cycle& c : cycles) c = Canonical(c);
    std::sort(cycles.begin(), cycles.end());
    return cycles;
}

// The outline of what a triangle primitive covers.
std::vector<Cycle> Outline(const ScreenDrawCall& call) {
    const std::vector<uint16_t>& ix = call.indices;
    std::vector<Cycle> out;
    switch (call.primitive) {
    case gpu::PrimitiveType::TriangleList:
        for (size_t i = 0; i + 2 < ix.size(); i += 3) out.push_back({ix[i], ix[i + 1], ix[i + 2]});
        return Canonical(Merge(out));
    case gpu::PrimitiveType::TriangleFan: return Canonical(std::vector<Cycle>{Cycle(ix.begin(), ix.end())});
    default: {
        Cycle c{ix[0]};
        for (size_t i = 1; i < ix.size(); i += 2) c.push_back(ix[i]);
        for (size_t i = (ix.size() - 1) / 2 * 2; i >= 2; i -= 2) c.push_back(ix[i]);
        return Canonical(std::vector<Cycle>{c});
    }
    }
}

struct Expected {
    bool lines = false;
    std::vector<Cycle> polygon;
    gpu::PrimitiveType lineType = gpu::PrimitiveType::LineList;
    std::vector<uint16_t> lineIndices;
};

// A segment of an upper edge from the end nearer c3 (or c0) to the other.
struct Segment {
    int from = -1, to = -1;
};

void AddLines(std::vector<Expected>& out, Segment e30, Segment e01) {
    Expected x;
    x.lines = true;
    if (e30.from >= 0 && e01.from >= 0 && e30.to == e01.from) {
        x.lineType = gpu::PrimitiveType::LineStrip;
        x.lineIndices = {uint16_t(e30.from), uint16_t(e30.to), uint16_t(e01.to)};
    } else {
        for (Segment s : {e30, e01})
            if (s.from >= 0) x.lineIndices.insert(x.lineIndices.end(), {uint16_t(s.from), uint16_t(s.to)});
    }
    if (!x.lineIndices.empty()) out.push_back(x);
}

// The end of an upper edge's part at corner c: the corner when it is of the
// part's kind, else a crossing of the edge (for the free part the one of the
// corner's kind, for the high part the high one).
int EdgeEnd(int corner, int edge, const Kind kinds[4], Kind keep, const Slots& s) {
    if (kinds[corner] == keep) return keep == kHigh ? s.highPoint + corner : corner;
    const bool high = keep == kHigh || kinds[corner] == kHigh;
    return (high ? s.highCrossing : s.lowCrossing) + edge;
}

// The part of the upper edge from corner `first` to corner `second`: none
// when neither corner is of the part's kind and, for the free part, both are
// of one kind.
Segment EdgePart(int first, int second, int edge, const Kind kinds[4], Kind keep, const Slots& s) {
    const bool in1 = kinds[first] == keep, in2 = kinds[second] == keep;
    if (!in1 && !in2 && (keep == kHigh || kinds[first] == kinds[second])) return {};
    return {EdgeEnd(first, edge, kinds, keep, s), EdgeEnd(second, edge, kinds, keep, s)};
}

// The draws the rule asks for: free parts on both layers with their grid
// lines (edge 3-0 with the first layer, edge 0-1 with the first on split 0
// and the second on split 1), then the high part at the cut level and its
// outline.
std::vector<Expected> RuleDraws(int maskLow, int maskHigh, int d, const Slots& s) {
    Kind kinds[4];
    for (int c = 0; c < 4; ++c) kinds[c] = (maskLow >> c & 1) ? kLow : (maskHigh >> c & 1) ? kHigh : kFree;
    const Segment grid30 = EdgePart(3, 0, 3, kinds, kFree, s);
    const Segment grid01 = EdgePart(0, 1, 0, kinds, kFree, s);
    std::vector<Expected> out;
    std::vector<Cycle> highParts;
    for (int layer = 0; layer < 2; ++layer) {
        const int* t = kTriangles[d][layer];
        const Cycle part = ClipTriangle(t, kinds, kFree, s);
        const Cycle high = ClipTriangle(t, kinds, kHigh, s);
        if (high.size() >= 3) highParts.push_back(high);
        if (part.size() < 3) continue;
        Expected x;
        x.polygon = Canonical(std::vector<Cycle>{part});
        out.push_back(x);
        const Segment e30 = layer == 0 ? grid30 : Segment{};
        const Segment e01 = layer == d ? grid01 : Segment{};
        AddLines(out, e30, e01);
    }
    if (!highParts.empty()) {
        Expected face;
        face.polygon = Canonical(Merge(highParts));
        out.push_back(face);
        AddLines(out, EdgePart(3, 0, 3, kinds, kHigh, s), EdgePart(0, 1, 0, kinds, kHigh, s));
    }
    return out;
}

std::string Describe(const std::vector<Cycle>& cycles) {
    std::string text;
    for (const Cycle& c : cycles) {
        text += "(";
        for (int v : c) text += std::to_string(v) + " ";
        text += ")";
    }
    return text;
}

void ExpectDraws(const std::vector<ScreenDrawCall>& calls, const std::vector<Expected>& want, const std::string& what) {
    ASSERT_EQ(calls.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        const ScreenDrawCall& call = calls[i];
        const bool isLine =
            call.primitive == gpu::PrimitiveType::LineList || call.primitive == gpu::PrimitiveType::LineStrip;
        ASSERT_EQ(isLine, want[i].lines) << what << ", draw " << i;
        if (isLine) {
            EXPECT_EQ(call.primitive, want[i].lineType) << what << ", draw " << i;
            EXPECT_EQ(call.indices, want[i].lineIndices) << what << ", draw " << i;
        } else {
            EXPECT_EQ(Outline(call), want[i].polygon)
                << what << ", draw " << i << ": " << Describe(Outline(call)) << " want " << Describe(want[i].polygon);
        }
    }
}

class TileShapeRules : public ::testing::Test {
protected:
    void SetUp() override {
        scene_.view.gridLines = 1;
        scene_.view.cutFaceColoursOn = 1;
        scene_.view.cutWallsOn = 1;
        scene_.view.UpdatePalette(1);
        scene_.PlaceBox(20, 30, 100, 100);
    }
    std::vector<ScreenDrawCall> Draw(uint8_t maskA, uint8_t maskB, int d) {
        scene_.Prepare(20, 30, maskA, maskB);
        scene_.view.tile.diagonal = d;
        gfxtest::DrawLog log;
        scene_.view.DrawTile(scene_.boxX, scene_.boxY);
        return log.calls;
    }
    kvtest::TileScene scene_;
};

TEST_F(TileShapeRules, PartialShapesOfEveryMaskOnBothSplits) {
    // A partial shape's cut corners are the high kind: crossings in slots
    // 4-8, cut corners in 9-12.
    const Slots slots{kEdgeCrossingSlot, kEdgeCrossingSlot, kCutCornerSlot};
    for (int d = 0; d < 2; ++d)
        for (int mask = 1; mask <= 15; ++mask)
            ExpectDraws(Draw(0, uint8_t(mask), d), RuleDraws(0, mask, d, slots),
                "mask " + std::to_string(mask) + " split " + std::to_string(d));
}

TEST_F(TileShapeRules, CellTransitionsOfEveryMaskPairOnBothSplits) {
    const Slots slots{kEdgeCrossingSlot, kUpperCrossingSlot, kUpperCutCornerSlot};
    int cases = 0;
    for (int d = 0; d < 2; ++d)
        for (int a = 1; a < 15; ++a)
            for (int b = 1; b < 15; ++b) {
                if (a & b) continue;
                ++cases;
                ExpectDraws(Draw(uint8_t(a), uint8_t(b), d), RuleDraws(a, b, d, slots),
                    "A " + std::to_string(a) + " B " + std::to_string(b) + " split " + std::to_string(d));
            }
    EXPECT_EQ(cases, 100);
}

} // namespace
