// The structure pictures. Each texture the structure table names is drawn at
// the pixel size the table's coordinates assume, with every type that uses
// it drawn at its picture's place: a ground diamond of the type's footprint
// and, for buildings, a block of its height with rows of windows; track
// pieces show rails, nature types trees, shore types water. The "_m" night
// masks hold only the lit windows. Pictures are colour-mapped (8-bit) TGA
// files. Those whose names give them a palette group (2, 3 or 4) become
// palette textures that follow the season: they are written uncompressed,
// bottom row first, as the game reads them, and the group-2 pictures in the
// land atlas's colours, which that group's palettes carry. The others are
// run-length packed so that the install tree stays small.
#include "tools/kvdata/StructureTextures.h"

#include "gfx/PaletteSet.h"
#include "platform/gpux/ImageFile.h"
#include "tools/kvdata/LandTextures.h"
#include "tools/kvdata/PaletteImages.h"
#include "world/StructureTable.h"
#include "world/TrackShapes.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kvdata {

namespace {

// Palette: entry 0 is transparent, entries 1..216 a 6 x 6 x 6 colour cube,
// entries 217..252 a ramp of 36 greys.
constexpr int kLevels = 6, kGreys = 36, kGreyBase = 1 + kLevels * kLevels * kLevels;

} // namespace

const std::array<uint32_t, 256>& StructurePalette() {
    static const std::array<uint32_t, 256> palette = [] {
        std::array<uint32_t, 256> p{};
        for (int r = 0; r < kLevels; ++r)
            for (int g = 0; g < kLevels; ++g)
                for (int b = 0; b < kLevels; ++b) {
                    const uint32_t rr = uint32_t(r * 51), gg = uint32_t(g * 51), bb = uint32_t(b * 51);
                    p[size_t(1 + (r * kLevels + g) * kLevels + b)] = 0xFF000000u | (rr << 16) | (gg << 8) | bb;
                }
        for (int i = 0; i < kGreys; ++i) {
            const uint32_t v = uint32_t(i * 255 / (kGreys - 1));
            p[size_t(kGreyBase + i)] = 0xFF000000u | (v << 16) | (v << 8) | v;
        }
        return p;
    }();
    return palette;
}

namespace {

uint8_t Colour(int r, int g, int b) {
    r = std::clamp(r, 0, 255);
    g = std::clamp(g, 0, 255);
    b = std::clamp(b, 0, 255);
    if (std::max({r, g, b}) - std::min({r, g, b}) < 24)
        return uint8_t(kGreyBase + ((r + g + b) / 3 * (kGreys - 1) + 127) / 255);
    auto level = [](int v) { return (v + 25) / 51; };
    return uint8_t(1 + (level(r) * kLevels + level(g)) * kLevels + level(b));
}

struct Canvas {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels; // palette indices, top row first

    void Put(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * size_t(width) + size_t(x)] = c;
    }
};

struct Point {
    double x, y;
};

// Inside the convex quadrilateral a, b, c, d (either winding).
bool InQuad(const std::array<Point, 4>& q, double x, double y) {
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const Point& a = q[size_t(i)];
        const Point& b = q[size_t((i + 1) % 4)];
        const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        const int s = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
        if (s == 0) continue;
        if (sign == 0) sign = s;
        if (s != sign) return false;
    }
    return true;
}

// What a type looks like in the pictures.
enum class Look { Nature, Field, Track, Road, Water, Yard, Building, Light };

Look LookOf(int category, int subtype) {
    // Station houses are buildings; the rest of a station is track and
    // platform.
    if (category == 5)
        for (int house : {5, 8, 11, 14, 21, 24, 27, 30})
            if (subtype == house) return Look::Building;
    switch (category) {
    case 1:
    case 2:
    case 3: return Look::Nature;
    case 4:
    case 31:
    case 32:
    case 37: return Look::Field;
    case 5:
    case 6:
    case 7:
    case 8: return Look::Track;
    case 9:
    case 10:
    case 38: return Look::Road;
    case 44: return Look::Water;
    case 40: return Look::Yard;
    default: return Look::Building;
    }
}

// The wall colour of a category: a hue that tells the building groups apart.
void WallColour(int category, int& r, int& g, int& b) {
    const double hue = std::fmod(category * 47.0, 360.0) / 60.0;
    const double x = 1.0 - std::fabs(std::fmod(hue, 2.0) - 1.0);
    double rr = 0, gg = 0, bb = 0;
    switch (int(hue)) {
    case 0:
        rr = 1;
        gg = x;
        break;
    case 1:
        rr = x;
        gg = 1;
        break;
    case 2:
        gg = 1;
        bb = x;
        break;
    case 3:
        gg = x;
        bb = 1;
        break;
    case 4:
        rr = x;
        bb = 1;
        break;
    default:
        rr = 1;
        bb = x;
        break;
    }
    r = int(110 + 110 * rr);
    g = int(110 + 110 * gg);
    b = int(110 + 110 * bb);
}

// The picture geometry of one cell of the map, in pixels at zoom 1: a step
// along the view's x axis goes this far right and down, one along its y axis
// this far left and down.
constexpr double kCellStepXRight = 38, kCellStepXDown = 19;
constexpr double kCellStepYLeft = 26, kCellStepYDown = 26;
// Track paths are in 1/32 cell.
constexpr double kPathUnitsPerCell = 32;
// Path points further apart than this (units) are not joined: a slope's
// path wraps from one cell's end to the next cell's start.
constexpr int kPathJoinLimit = 2;
// Every this many path points make a rail segment.
constexpr int kPathPointStep = 8;
// Pixels a rail reaches past the end of its path.
constexpr double kRailEndReach = 4;

// The polylines of a track piece code in 1/32 cell of the map (x, y): its own
// path, the paths a selector names or the parts of a derived path.
void CollectTrackPaths(int key, int depth, std::vector<std::vector<Point>>& out) {
    if (key < 0 || depth > 3) return;
    for (const DerivedPath& derived : kDerivedPaths)
        if (derived.key == key) {
            CollectTrackPaths(derived.first.key, depth + 1, out);
            CollectTrackPaths(derived.second.key, depth + 1, out);
            return;
        }
    const int index = FindTrackShapeByKey(key);
    if (index < 0) return;
    const TrackShapeRecord& r = TrackShapeTable[index];
    if (r.flags & kTrackShapeSelector) {
        // A piece that takes either straight by the train's heading lies
        // along one of them by its direction, which the path does not tell.
        if (r.flags & kTrackShapeByHeading) return;
        // Crossings and points show all their paths; a plain selector names
        // one (its second key is a filler).
        const bool several = (r.flags & (kTrackShapeBySecondHeading | kTrackShapePoints)) != 0;
        CollectTrackPaths(r.firstPair[0], depth + 1, out);
        if (several) CollectTrackPaths(r.firstPair[1], depth + 1, out);
        if (r.flags & kTrackShapePoints)
            for (const int named : r.secondPair) CollectTrackPaths(named, depth + 1, out);
        return;
    }
    const int count = std::clamp(int(r.pointCount), 0, kTrackShapeMaxPoints);
    // The points are unit steps: every few of them make a segment, so that
    // the staircase of a diagonal or a curve reads as a smooth line. A
    // line's last point takes the place of a kept point close before it.
    std::vector<Point> line;
    int kept = 0;
    const auto finish = [&](int end) {
        const TrackShapePoint& p = r.points[size_t(end)];
        if (line.size() > 1 && end - kept < kPathPointStep / 2) line.pop_back();
        if (line.empty() || line.back().x != p.x || line.back().y != p.y)
            line.push_back(Point{double(p.x), double(p.y)});
        if (line.size() > 1) out.push_back(line);
        line.clear();
    };
    for (int i = 0; i < count; ++i) {
        const TrackShapePoint& p = r.points[size_t(i)];
        if (!line.empty()) {
            const TrackShapePoint& before = r.points[size_t(i - 1)];
            if (std::abs(before.x - p.x) > kPathJoinLimit || std::abs(before.y - p.y) > kPathJoinLimit) {
                finish(i - 1);
            } else if (i - kept < kPathPointStep) {
                continue;
            }
        }
        line.push_back(Point{double(p.x), double(p.y)});
        kept = i;
    }
    if (count > 0) finish(count - 1);
}

// The lines a piece's rails follow, in picture pixels. A track piece of one
// cell follows its paths as a train does (a piece with one picture is drawn
// for a view by the code that piece turns into, so its picture shows the map
// unturned; a piece with a picture per view turns its paths with the view).
// Other rails run through the footprint's middle along one of its axes, by
// the piece and the view.
template<typename ViewPoint>
std::vector<std::vector<Point>> RailLines(
    const StructureTypeRecord& t, int variant, int wp, int dp, const ViewPoint& viewPoint) {
    std::vector<std::vector<Point>> lines;
    if (LookOf(t.category, t.subtype) != Look::Track) return lines;
    if (t.category == CategoryTrack && wp == 1 && dp == 1) {
        CollectTrackPaths(t.subtype, 0, lines);
        const int turn = t.variantKind >= 2 ? variant & 3 : 0;
        for (std::vector<Point>& line : lines)
            for (Point& p : line) {
                // The map cell's point (u, w) in the view of direction turn
                // (the inverse of the grid's view transforms, within a cell).
                const double u = (p.x + 0.5) / kPathUnitsPerCell, w = (p.y + 0.5) / kPathUnitsPerCell;
                const double vx[4] = {u, w, 1 - u, 1 - w};
                const double vy[4] = {w, 1 - u, 1 - w, u};
                p = viewPoint(vx[turn], vy[turn]);
            }
        if (!lines.empty()) return lines;
    }
    if ((t.subtype + variant) % 2 == 0)
        lines.push_back({viewPoint(0, dp / 2.0), viewPoint(wp, dp / 2.0)});
    else
        lines.push_back({viewPoint(wp / 2.0, 0), viewPoint(wp / 2.0, dp)});
    return lines;
}

// The distance in pixels from (x, y) to the nearest of the lines. A line's
// first and last segments reach on a little past its ends and stop square,
// so that rails leaving the cell run out to its edge.
double DistanceToLines(const std::vector<std::vector<Point>>& lines, double x, double y) {
    double best = 1e9;
    for (const std::vector<Point>& line : lines)
        for (size_t i = 1; i < line.size(); ++i) {
            const Point a = line[i - 1], b = line[i];
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double length2 = dx * dx + dy * dy;
            const double reach = length2 > 0 ? kRailEndReach / std::sqrt(length2) : 0.0;
            const double low = i == 1 ? -reach : 0.0, high = i + 1 == line.size() ? 1.0 + reach : 1.0;
            const double along = length2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / length2 : 0.0;
            // Past a line's end nothing is drawn: its rails stop square.
            if ((i == 1 && along < low) || (i + 1 == line.size() && along > high)) continue;
            const double k = std::clamp(along, low, high);
            best = std::min(best, std::hypot(x - (a.x + k * dx), y - (a.y + k * dy)));
        }
    return best;
}

// One picture of a type: W x H pixels at (px, py) of the canvas, for the
// footprint w' x d' of the variant. mask: draw the lit windows only; raised /
// sunken: the track forms of the side textures.
struct PictureSpec {
    const StructureTypeRecord* type;
    int variant;
    int px, py, w, h;
    bool mask;
    int side; // 0 ground, 1 raised, -1 sunken
};

void DrawPicture(Canvas& canvas, const PictureSpec& s) {
    const StructureTypeRecord& t = *s.type;
    if (s.w <= 0 || s.h <= 0) return;
    const int wp = (s.variant % 2 == 0) ? t.footprintWidth : t.footprintDepth;
    const int dp = (s.variant % 2 == 0) ? t.footprintDepth : t.footprintWidth;
    const double W = s.w, H = s.h;
    // The ground of the footprint, the same parallelogram as the map's
    // tiles: a cell along the view's x axis steps 38 right and 19 down, one
    // along its y axis 26 left and 26 down, so the picture covers its cells
    // edge to edge. Scaled into the picture when the footprint's natural
    // size does not fit it.
    const double natW = kCellStepXRight * wp + kCellStepYLeft * dp;
    const double sx = std::min(1.0, W / natW);
    const double left = kCellStepXDown * wp, right = kCellStepYDown * dp;
    const double sy = std::min(1.0, (H - 1) / std::max(1.0, left + right));
    const Point bottom{kCellStepXRight * wp * sx, H - 1};
    const Point leftP{0, H - 1 - left * sy};
    const Point rightP{natW * sx, H - 1 - right * sy};
    const Point topP{leftP.x + (rightP.x - bottom.x), leftP.y - (bottom.y - rightP.y)};
    const std::array<Point, 4> ground{bottom, rightP, topP, leftP};
    // A point of the footprint in view cells (x toward the right corner, y
    // toward the left corner, from the far corner) as picture pixels.
    const auto viewPoint = [&](double vx, double vy) {
        return Point{topP.x + (rightP.x - topP.x) * vx / wp + (leftP.x - topP.x) * vy / dp,
            topP.y + (rightP.y - topP.y) * vx / wp + (leftP.y - topP.y) * vy / dp};
    };
    const std::vector<std::vector<Point>> rails = RailLines(t, s.variant, wp, dp, viewPoint);
    const Look look = LookOf(t.category, t.subtype);
    const bool light = t.category == 41 && t.subtype == 5;

    // The block of a building: raised by its height (at most the room left).
    const double room = std::max(0.0, topP.y);
    const double lift = look == Look::Building ? std::min(room, 33.0 * std::max(1, int(t.heightLevels)) - 12) : 0;
    int wr = 0, wg = 0, wb = 0;
    WallColour(t.category, wr, wg, wb);
    const uint8_t wallLeft = Colour(wr, wg, wb);
    const uint8_t wallRight = Colour(wr * 3 / 4, wg * 3 / 4, wb * 3 / 4);
    const uint8_t roof = Colour(wr * 5 / 8, wg * 5 / 8, wb * 5 / 8);
    const uint8_t window = Colour(60, 70, 100);
    const uint8_t lit = Colour(255, 230, 120);

    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            const double fx = x, fy = y;
            const int cx = s.px + x, cy = s.py + y;
            if (light) {
                // A red warning lamp on a short mast.
                const double dx = fx - W / 2, dy = fy - H / 3;
                if (dx * dx + dy * dy < (W / 6) * (W / 6))
                    canvas.Put(cx, cy, Colour(255, 30, 30));
                else if (std::fabs(dx) < 2 && fy > H / 3)
                    canvas.Put(cx, cy, Colour(90, 90, 90));
                continue;
            }
            if (look == Look::Building && lift > 0) {
                // Left face: between the left edge and the bottom corner.
                const std::array<Point, 4> leftFace{
                    Point{leftP.x, leftP.y - lift}, Point{bottom.x, bottom.y - lift}, bottom, leftP};
                const std::array<Point, 4> rightFace{
                    Point{bottom.x, bottom.y - lift}, Point{rightP.x, rightP.y - lift}, rightP, bottom};
                const std::array<Point, 4> top{Point{bottom.x, bottom.y - lift}, Point{rightP.x, rightP.y - lift},
                    Point{topP.x, topP.y - lift}, Point{leftP.x, leftP.y - lift}};
                const bool inLeft = InQuad(leftFace, fx, fy), inRight = InQuad(rightFace, fx, fy);
                if (inLeft || inRight) {
                    const bool isWindow = (x % 9) >= 3 && (x % 9) <= 6 && (y % 12) >= 3 && (y % 12) <= 7;
                    if (s.mask) {
                        if (isWindow && ((x / 9 + y / 12 + t.subtype) % 3) != 0) canvas.Put(cx, cy, lit);
                    } else {
                        canvas.Put(cx, cy, isWindow ? window : (inLeft ? wallLeft : wallRight));
                    }
                    continue;
                }
                if (InQuad(top, fx, fy)) {
                    if (!s.mask) canvas.Put(cx, cy, roof);
                    continue;
                }
            }
            const bool inGround = InQuad(ground, fx, fy);
            if (s.mask) {
                // Platform lamps of a station.
                if (inGround && t.category == 5 && look == Look::Track && (x % 24) < 3 && (y % 16) < 3)
                    canvas.Put(cx, cy, lit);
                continue;
            }
            if (!inGround) {
                // Piers under raised track; nothing else outside the diamond.
                if (s.side > 0 && look == Look::Track && std::fabs(fx - bottom.x) < 4 && fy > bottom.y - 24)
                    canvas.Put(cx, cy, Colour(150, 150, 150));
                continue;
            }
            uint8_t c = 0;
            switch (look) {
            case Look::Nature: {
                // Tree crowns on grass.
                const int n = 1 + t.subtype % 4;
                bool tree = false;
                for (int k = 0; k < n; ++k) {
                    const double tx = topP.x + (bottom.x - topP.x) * (k + 1) / (n + 1);
                    const double ty = topP.y + (bottom.y - topP.y) * (k + 1) / (n + 1) - 6;
                    if ((fx - tx) * (fx - tx) + (fy - ty) * (fy - ty) < 49) tree = true;
                }
                c = tree ? Colour(20, 110, 40) : Colour(90, 160, 70);
                break;
            }
            case Look::Field: c = (y % 4 < 2) ? Colour(150, 190, 80) : Colour(120, 150, 60); break;
            case Look::Track: {
                c = s.side < 0 ? Colour(70, 60, 55) : Colour(150, 140, 130);
                // Two rails and their sleepers along the piece's lines.
                const double d = DistanceToLines(rails, fx, fy);
                if (std::fabs(d - 3) < 0.8)
                    c = Colour(220, 220, 230);
                else if (d < 5 && (int(fx + fy) % 6) < 2)
                    c = Colour(110, 80, 50);
                else if (t.category == 5 && d >= 7 && d < 15)
                    c = Colour(210, 200, 170);
                break;
            }
            case Look::Road:
                c = Colour(80, 80, 85);
                if ((x + y) % 16 < 3 && std::fabs(fy - (leftP.y + rightP.y) / 2) < 2) c = Colour(240, 240, 240);
                break;
            case Look::Water:
                c = (t.flags & kStructureFlagShoreWorks) && y > s.h * 2 / 3 ? Colour(204, 204, 153)
                                                                            : Colour(40, 90, 190);
                break;
            case Look::Yard: c = ((x / 6 + y / 6) % 2) ? Colour(170, 120, 60) : Colour(130, 90, 50); break;
            case Look::Building:
            case Look::Light: c = Colour(120, 120, 110); break;
            }
            canvas.Put(cx, cy, c);
        }
    // The variant's number as dots in the top-left corner, so that the four
    // pictures of a type can be told apart.
    if (!s.mask)
        for (int k = 0; k <= s.variant; ++k)
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) canvas.Put(s.px + 1 + k * 3 + dx, s.py + 1 + dy, Colour(255, 255, 255));
}

// An 8-bit colour-mapped TGA, run-length packed row by row.
std::vector<uint8_t> EncodeTga8Rle(const Canvas& canvas) {
    const auto& palette = StructurePalette();
    std::vector<uint8_t> out =
        gpux::EncodeTga8(canvas.pixels.data(), palette.data(), uint32_t(canvas.width), uint32_t(canvas.height));
    if (out.empty()) return out;
    out.resize(18 + 256 * 4);
    out[2] = 9;
    for (int y = 0; y < canvas.height; ++y) {
        const uint8_t* row = canvas.pixels.data() + size_t(y) * size_t(canvas.width);
        int x = 0;
        while (x < canvas.width) {
            int run = 1;
            while (x + run < canvas.width && run < 128 && row[x + run] == row[x]) ++run;
            if (run >= 2) {
                out.push_back(uint8_t(0x80 | (run - 1)));
                out.push_back(row[x]);
                x += run;
                continue;
            }
            int raw = 1;
            while (x + raw < canvas.width && raw < 128 &&
                !(x + raw + 1 < canvas.width && row[x + raw] == row[x + raw + 1]))
                ++raw;
            out.push_back(uint8_t(raw - 1));
            out.insert(out.end(), row + x, row + x + raw);
            x += raw;
        }
    }
    return out;
}

// The land atlas's entry nearest to each structure colour (transparent to
// transparent).
const std::array<uint8_t, 256>& LandColourOfStructureColour() {
    static const std::array<uint8_t, 256> remap = [] {
        const std::array<uint32_t, 256> land = LandAtlasPalette();
        const auto& own = StructurePalette();
        std::array<uint8_t, 256> out{};
        for (size_t i = 0; i < own.size(); ++i) {
            if ((own[i] >> 24) == 0) continue; // entry 0 of both is transparent
            int best = 1, bestDistance = 1 << 30;
            for (size_t j = 0; j < land.size(); ++j) {
                if ((land[j] >> 24) == 0) continue;
                int distance = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    const int d = int((own[i] >> shift) & 0xFF) - int((land[j] >> shift) & 0xFF);
                    distance += d * d;
                }
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = int(j);
                }
            }
            out[i] = uint8_t(best);
        }
        return out;
    }();
    return remap;
}

// A picture's file: a palette texture of its group, or run-length packed.
std::vector<uint8_t> EncodePicture(const std::string& file, const Canvas& canvas) {
    const int group = PaletteGroupFromName(file);
    const uint32_t width = uint32_t(canvas.width), height = uint32_t(canvas.height);
    if (group == kFirstRefilledGroup) {
        const std::array<uint8_t, 256>& remap = LandColourOfStructureColour();
        std::vector<uint8_t> indices(canvas.pixels.size());
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = remap[canvas.pixels[i]];
        return EncodePaletteTexture(indices.data(), LandAtlasPalette(), width, height);
    }
    if (group > kFirstRefilledGroup && group <= kLastRefilledGroup)
        return EncodePaletteTexture(canvas.pixels.data(), StructurePalette(), width, height);
    return EncodeTga8Rle(canvas);
}

// The file of a texture name ("Structure\route\rl_h01_p00" →
// "Graphics/Structure/route/rl_h01_p00.tga").
std::string FileOf(const char* name) {
    std::string path = "Graphics/";
    for (const char* p = name; *p; ++p) path += (*p == '\\') ? '/' : *p;
    return path + ".tga";
}

Canvas& CanvasFor(std::map<std::string, Canvas>& canvases, const std::string& file, int w, int h) {
    Canvas& c = canvases[file];
    if (c.pixels.empty()) {
        c.width = std::max(1, w);
        c.height = std::max(1, h);
        c.pixels.assign(size_t(c.width) * size_t(c.height), 0);
    }
    return c;
}

// The pictures of a single-texture type: one per distinct placement.
void DrawSingleType(Canvas& canvas, const StructureTypeRecord& t, bool mask, int side) {
    const int pictures = (t.variantKind == 4) ? 4 : (t.variantKind == 2 ? 2 : 1);
    for (int v = 0; v < pictures; ++v) {
        PictureSpec s{&t, v, int(std::lround(t.textureU[v] * canvas.width)),
            int(std::lround(t.textureV[v] * canvas.height)), t.spriteWidths[v], t.spriteHeights[v], mask, side};
        DrawPicture(canvas, s);
    }
}

} // namespace

bool WriteStructureTextures(const Context& ctx) {
    std::map<std::string, Canvas> canvases;

    // The single textures: each with the types that draw from it. The
    // raised and sunken track textures repeat the atlas of their ground
    // texture; a mask repeats the pictures of the texture before it.
    for (int n = 0; n < kStructureTextureListCount; ++n) {
        const std::string name = StructureTextureList[n].name;
        const StructureTextureSize size = StructureTextureListSizes[n];
        Canvas& canvas = CanvasFor(canvases, FileOf(name.c_str()), size.width, size.height);
        const bool mask = name.size() > 2 && name.compare(name.size() - 2, 2, "_m") == 0;
        int source = mask ? n - 1 : n;
        int side = 0;
        if (n == 1 || n == 4 || n == 6 || n == 8) {
            source = n - 1;
            side = 1;
        } else if (n == 10) {
            source = 9;
            side = -1;
        }
        for (const StructureTypeRecord& t : StructureTypeTable)
            if (t.singleTexture == source) DrawSingleType(canvas, t, mask, side);
    }

    // The texture sets: variant v of the set's type in texture v, its lit
    // windows in mask v. A set type with one picture draws it in each.
    for (int k = 0; k < kStructureTextureSetCount; ++k) {
        const StructureTextureSet& set = StructureTextureSetTable[k];
        const StructureTypeRecord* type = nullptr;
        for (const StructureTypeRecord& t : StructureTypeTable)
            if (t.category == set.category && t.subtype == set.subtype) type = &t;
        if (type == nullptr) continue;
        for (int v = 0; v < 4; ++v) {
            const StructureTextureSize size = StructureTextureSetSizes[k][v];
            for (int m = 0; m < 2; ++m) {
                const char* name = m ? set.masks[v] : set.textures[v];
                if (name == nullptr) continue;
                Canvas& canvas = CanvasFor(canvases, FileOf(name), size.width, size.height);
                const int e = type->variantKind < 2 ? 0 : (type->variantKind == 2 ? v % 2 : v);
                int w = type->spriteWidths[e], h = type->spriteHeights[e];
                if (set.sizeFlag == 1) {
                    w = canvas.width;
                    h = canvas.height;
                }
                PictureSpec s{type, v, int(std::lround(type->textureU[e] * canvas.width)),
                    int(std::lround(type->textureV[e] * canvas.height)), w, h, m == 1, 0};
                DrawPicture(canvas, s);
            }
        }
    }

    bool ok = true;
    for (const auto& [file, canvas] : canvases) {
        const std::vector<uint8_t> bytes = EncodePicture(file, canvas);
        if (bytes.empty()) {
            std::fprintf(stderr, "kvdata: cannot encode %s\n", file.c_str());
            ok = false;
            continue;
        }
        ok = WriteFile(ctx, file, bytes) && ok;
    }
    return ok;
}

} // namespace kvdata
