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
    // The ground diamond, scaled into the picture when the footprint's
    // natural size does not fit it.
    const double natW = 38.0 * (wp - 1) + 64 + 26.0 * (dp - 1);
    const double sx = std::min(1.0, W / natW);
    const double left = 19.0 * (wp - 1) + 16, right = 26.0 * (dp - 1) + 16;
    const double diamondH = left + right;
    const double sy = std::min(1.0, (H - 1) / std::max(1.0, diamondH));
    const Point bottom{(38.0 * (wp - 1) + 32) * sx, H - 1};
    const Point leftP{0, H - 1 - left * sy};
    const Point rightP{W - 1, H - 1 - right * sy};
    const Point topP{leftP.x + (rightP.x - bottom.x), leftP.y - (bottom.y - rightP.y)};
    const std::array<Point, 4> ground{bottom, rightP, topP, leftP};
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
                // Rails along one diagonal (or the other, by the piece).
                const bool along = (t.subtype + s.variant) % 2 == 0;
                const Point a = along ? leftP : topP, b = along ? rightP : bottom;
                const double len = std::hypot(b.x - a.x, b.y - a.y);
                const double d = ((b.x - a.x) * (a.y - fy) - (a.x - fx) * (b.y - a.y)) / std::max(1.0, len);
                if (std::fabs(std::fabs(d) - 3) < 0.8)
                    c = Colour(220, 220, 230);
                else if (std::fabs(d) < 5 && (int(fx + fy) % 6) < 2)
                    c = Colour(110, 80, 50);
                else if (t.category == 5 && std::fabs(d) >= 7 && std::fabs(d) < 15)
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
