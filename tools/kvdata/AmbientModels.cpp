#include "tools/kvdata/AmbientModels.h"

#include "tools/kvdata/XModelText.h"

#include "platform/gpux/ImageFile.h"
#include "core/Numeric.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>

namespace kvdata {

namespace {

using Colour = std::array<float, 4>;

constexpr Colour kJetWhite = {0.93f, 0.94f, 0.96f, 1.0f};
constexpr Colour kJetBlue = {0.15f, 0.3f, 0.7f, 1.0f};
constexpr Colour kMetal = {0.7f, 0.72f, 0.75f, 1.0f};
constexpr Colour kDomeGreen = {0.45f, 0.9f, 0.6f, 1.0f};
constexpr Colour kLampYellow = {1.0f, 0.9f, 0.4f, 1.0f};
constexpr Colour kEnvelopeSilver = {0.85f, 0.85f, 0.8f, 1.0f};
constexpr Colour kGondolaRed = {0.7f, 0.15f, 0.12f, 1.0f};
constexpr Colour kRotorGrey = {0.25f, 0.25f, 0.27f, 1.0f};
constexpr Colour kHeliOrange = {0.95f, 0.5f, 0.1f, 1.0f};
constexpr Colour kWindowBlue = {0.15f, 0.22f, 0.3f, 1.0f};
constexpr Colour kSleighRed = {0.8f, 0.1f, 0.1f, 1.0f};
constexpr Colour kBeardWhite = {0.97f, 0.97f, 0.97f, 1.0f};
constexpr Colour kDeerBrown = {0.5f, 0.32f, 0.18f, 1.0f};
constexpr Colour kGullWhite = {0.96f, 0.96f, 0.94f, 1.0f};
constexpr Colour kGullGrey = {0.6f, 0.63f, 0.67f, 1.0f};
constexpr Colour kWhaleBlue = {0.22f, 0.28f, 0.38f, 1.0f};
constexpr Colour kWhaleBelly = {0.75f, 0.77f, 0.8f, 1.0f};

// The share of a skinned model's colour that it shows unlit.
constexpr float kSkinGlow = 0.7f;

// Animations loop once a second at the writer's 4800 ticks a second.
constexpr float kLoopTicks = 4800.0f;

XMaterial Material(const Colour& colour, bool lit = false) {
    XMaterial m;
    m.diffuse = colour;
    if (lit) m.emissive = {colour[0], colour[1], colour[2]};
    return m;
}

// A mesh of one colour with every face of its one material.
XMesh Painted(XMesh mesh, const Colour& colour, bool lit = false) {
    mesh.materials = {Material(colour, lit)};
    mesh.faceMaterials.assign(mesh.faces.size(), 0);
    return mesh;
}

// A body of revolution about the z axis: the profile's rings (z, radius),
// z rising, each of `sides` vertices; a ring of radius 0 closes an end.
// Faces are clockwise seen from outside, as the boxes'.
XMesh Lathe(const std::vector<std::pair<float, float>>& profile, uint32_t sides) {
    XMesh m;
    const std::size_t rings = profile.size();
    for (std::size_t i = 0; i < rings; ++i) {
        const std::size_t before = i == 0 ? 0 : i - 1, after = std::min(i + 1, rings - 1);
        const float dz = profile[after].first - profile[before].first;
        const float slope = dz > 0 ? (profile[before].second - profile[after].second) / dz : 0.0f;
        for (uint32_t j = 0; j < sides; ++j) {
            const float a = 2.0f * kPi * float(j) / float(sides);
            XVertex v;
            v.x = profile[i].second * std::cos(a);
            v.y = profile[i].second * std::sin(a);
            v.z = profile[i].first;
            const float length = std::sqrt(1.0f + slope * slope);
            v.nx = std::cos(a) / length, v.ny = std::sin(a) / length, v.nz = slope / length;
            v.u = float(j) / float(sides), v.v = float(i) / float(rings - 1);
            m.vertices.push_back(v);
        }
    }
    for (uint32_t i = 0; i + 1 < rings; ++i)
        for (uint32_t j = 0; j < sides; ++j) {
            const uint32_t a = i * sides + j, b = (i + 1) * sides + j;
            const uint32_t d = i * sides + (j + 1) % sides, c = (i + 1) * sides + (j + 1) % sides;
            m.faces.push_back({a, d, c});
            m.faces.push_back({a, c, b});
        }
    m.faceMaterials.assign(m.faces.size(), 0);
    return m;
}

// Every vertex moved by a function of its position (normals kept): for
// scaling, placing and turning whole parts.
XMesh Moved(XMesh mesh, const std::function<std::array<float, 3>(float, float, float)>& to) {
    for (XVertex& v : mesh.vertices) {
        const auto p = to(v.x, v.y, v.z);
        v.x = p[0], v.y = p[1], v.z = p[2];
    }
    return mesh;
}

XMesh Scaled(XMesh mesh, float f) {
    return Moved(std::move(mesh), [=](float a, float b, float c) { return std::array<float, 3>{a * f, b * f, c * f}; });
}

XMesh At(XMesh mesh, float x, float y, float z) {
    return Moved(std::move(mesh), [=](float a, float b, float c) { return std::array<float, 3>{a + x, b + y, c + z}; });
}

// The lathe's axis turned from z to y (a proper turn, so faces keep their
// winding): (x, y, z) → (x, z, −y), normals alike.
XMesh Upright(XMesh mesh) {
    for (XVertex& v : mesh.vertices) {
        v = XVertex{v.x, v.z, -v.y, v.nx, v.nz, -v.ny, v.u, v.v};
    }
    return mesh;
}

XMesh Box(float hx, float hy, float hz, float x, float y, float z, const Colour& colour, bool lit = false) {
    return Painted(At(BoxMesh(hx, hy, hz), x, y, z), colour, lit);
}

// The jet, 56 long with the nose at −z: fuselage, swept wings, tailplane,
// fin and two engines.
std::string JetModel() {
    XMesh fuselage =
        Painted(Lathe({{-28, 0}, {-25, 2.2f}, {-20, 3.2f}, {18, 3.2f}, {26, 1.4f}, {28, 0}}, 10), kJetWhite);
    // Swept back: the further out, the further aft.
    const auto swept = [](float x, float y, float z) {
        return std::array<float, 3>{x, y - 1.0f, z + 2.0f + std::abs(x) * 0.45f};
    };
    XMesh wings = Painted(
        Joined({Moved(At(BoxMesh(7, 0.4f, 4), -7, 0, 0), swept), Moved(At(BoxMesh(7, 0.4f, 4), 7, 0, 0), swept)}),
        kMetal);
    XMesh tailplane = Box(6, 0.3f, 2, 0, 0.5f, 24, kMetal);
    XMesh fin = Box(0.4f, 4, 2.5f, 0, 5, 24, kJetBlue);
    XMesh engines =
        Joined({Painted(At(Lathe({{-3, 0}, {-2.5f, 1.3f}, {2.5f, 1.3f}, {3, 0}}, 8), -7, -2.6f, 1), kJetBlue),
            Painted(At(Lathe({{-3, 0}, {-2.5f, 1.3f}, {2.5f, 1.3f}, {3, 0}}, 8), 7, -2.6f, 1), kJetBlue)});
    XMesh stripe = Box(3.25f, 0.5f, 18, 0, 1.0f, -1, kJetBlue);
    XMesh jet = Joined({fuselage, wings, tailplane, fin, engines, stripe});
    jet.name = "Jet";
    return StaticModelText(jet);
}

// The UFO, 14 across: a flat disc with a rim of lamps and a green dome.
std::string UfoModel() {
    XMesh disc = Painted(
        Upright(Lathe({{-1.2f, 0}, {-1.0f, 3.5f}, {-0.2f, 7}, {0.4f, 6.2f}, {1.0f, 3}, {1.1f, 0}}, 16)), kMetal);
    XMesh dome =
        Painted(Upright(Lathe({{0.9f, 0}, {1.0f, 2.8f}, {2.2f, 2.5f}, {3.2f, 1.5f}, {3.6f, 0}}, 12)), kDomeGreen);
    XMesh ufo = Joined({disc, dome});
    for (int i = 0; i < 8; ++i) {
        const float a = 2.0f * kPi * float(i) / 8.0f;
        Append(ufo, Box(0.5f, 0.3f, 0.5f, 6.4f * std::cos(a), -0.1f, 6.4f * std::sin(a), kLampYellow, true));
    }
    ufo.name = "Ufo";
    return StaticModelText(ufo);
}

// The airship, 56 long: the envelope, a gondola under it and four fins.
std::string AirshipModel() {
    XMesh envelope =
        Painted(Lathe({{-28, 0}, {-26, 5}, {-20, 9}, {-8, 10.5f}, {8, 10}, {18, 7.5f}, {25, 3.5f}, {28, 0}}, 12),
            kEnvelopeSilver);
    XMesh gondola = Box(2.2f, 1.5f, 6, 0, -11.5f, -4, kGondolaRed);
    XMesh fins = Joined({Box(0.3f, 4, 3, 0, 6, 23, kGondolaRed), Box(0.3f, 4, 3, 0, -6, 23, kGondolaRed),
        Box(4, 0.3f, 3, 6, 0, 23, kGondolaRed), Box(4, 0.3f, 3, -6, 0, 23, kGondolaRed)});
    XMesh airship = Joined({envelope, gondola, fins});
    airship.name = "Airship";
    return StaticModelText(airship);
}

// The helicopter without its rotor, 8 long: cabin, window, tail boom,
// tail rotor, skids and the mast the rotor turns on (its top at y = 1.6).
std::string HelicopterModel() {
    XMesh cabin = Painted(
        Lathe({{-2.6f, 0}, {-2.2f, 1.0f}, {-0.8f, 1.3f}, {0.8f, 1.2f}, {1.6f, 0.6f}, {2.0f, 0}}, 10), kHeliOrange);
    XMesh window = Box(0.9f, 0.5f, 0.6f, 0, 0.45f, -1.9f, kWindowBlue);
    XMesh boom = Box(0.22f, 0.22f, 2.2f, 0, 0.3f, 3.6f, kHeliOrange);
    XMesh tail = Box(0.08f, 0.7f, 0.25f, 0.3f, 0.6f, 5.6f, kRotorGrey);
    XMesh skids = Joined({Box(0.1f, 0.1f, 1.8f, -0.9f, -1.6f, -0.4f, kRotorGrey),
        Box(0.1f, 0.1f, 1.8f, 0.9f, -1.6f, -0.4f, kRotorGrey)});
    XMesh mast = Box(0.12f, 0.25f, 0.12f, 0, 1.35f, -0.3f, kRotorGrey);
    XMesh helicopter = Joined({cabin, window, boom, tail, skids, mast});
    helicopter.name = "Helicopter";
    return StaticModelText(helicopter);
}

// The rotor: two crossed blades about the vertical axis through the origin
// (the helicopter draws it turned about y, then in place on the mast).
std::string RotorModel() {
    XMesh rotor = Joined(
        {Box(3.6f, 0.05f, 0.18f, 0, 1.65f, -0.3f, kRotorGrey), Box(0.18f, 0.05f, 3.6f, 0, 1.65f, -0.3f, kRotorGrey)});
    rotor.name = "Rotor";
    return StaticModelText(rotor);
}

// A skinned model of parts: each vertex moves with exactly one bone, the
// bone of the part it came from.
struct SkinPart {
    XMesh mesh;
    std::size_t bone;
};

std::string SkinnedParts(const std::string& name, const std::vector<SkinPart>& parts, std::vector<XBone> bones,
    const std::string& animation) {
    XMesh mesh;
    mesh.name = name;
    for (const SkinPart& part : parts) {
        const uint32_t base = uint32_t(mesh.vertices.size());
        Append(mesh, part.mesh);
        for (uint32_t i = base; i < mesh.vertices.size(); ++i) {
            bones[part.bone].vertices.push_back(i);
            bones[part.bone].weights.push_back(1.0f);
        }
    }
    // The skinned draw lights these models by their materials' own glow
    // alone (they take no ambient light): most of each colour glows.
    for (XMaterial& m : mesh.materials)
        if (m.emissive == std::array<float, 3>{0, 0, 0})
            m.emissive = {m.diffuse[0] * kSkinGlow, m.diffuse[1] * kSkinGlow, m.diffuse[2] * kSkinGlow};
    return SkinnedModelText(mesh, bones, animation);
}

// A bone at the origin that moves up and down by `lift` through the loop.
XBone Bobbing(const std::string& name, float lift) {
    return XBone{name, {0, 0, 0}, {}, {}, {{0, 0, 0, 0}, {kLoopTicks / 2, 0, lift, 0}, {kLoopTicks, 0, 0, 0}}};
}

// Santa's sleigh drawn by two reindeer, 8 long (the object scales it by 24):
// the sleigh and Santa ride still, the reindeer bound up and down.
std::string SantaModel() {
    const std::vector<SkinPart> parts = {
        {Box(0.7f, 0.35f, 1.3f, 0, -0.2f, 2.4f, kSleighRed), 0},
        {Box(0.08f, 0.08f, 1.6f, -0.6f, -0.65f, 2.2f, kMetal), 0},
        {Box(0.08f, 0.08f, 1.6f, 0.6f, -0.65f, 2.2f, kMetal), 0},
        {Box(0.35f, 0.45f, 0.35f, 0, 0.6f, 2.7f, kSleighRed), 0},
        {Box(0.25f, 0.25f, 0.25f, 0, 1.25f, 2.6f, kBeardWhite), 0},
        {Box(0.5f, 0.35f, 0.5f, 0, 0.45f, 3.3f, kDeerBrown), 0},
        {Box(0.04f, 0.04f, 1.2f, -0.4f, 0.0f, 0.6f, kDeerBrown), 0},
        {Box(0.04f, 0.04f, 1.2f, 0.4f, 0.0f, 0.6f, kDeerBrown), 0},
        {Box(0.22f, 0.3f, 0.7f, -0.4f, 0.1f, -1.0f, kDeerBrown), 1},
        {Box(0.15f, 0.2f, 0.2f, -0.4f, 0.55f, -1.75f, kDeerBrown), 1},
        {Box(0.22f, 0.3f, 0.7f, 0.4f, 0.1f, -2.6f, kDeerBrown), 1},
        {Box(0.15f, 0.2f, 0.2f, 0.4f, 0.55f, -3.35f, kGondolaRed, true), 1},
    };
    return SkinnedParts("Santa", parts, {Bobbing("Sleigh", 0), Bobbing("Reindeer", 0.3f)}, "Fly");
}

// One gull, 8 across, its body along z: the inner wings move with the body,
// the wing tips beat up and down.
void AddGull(std::vector<SkinPart>& parts, float x, float y, float z) {
    constexpr float kSize = 2.0f;
    const auto place = [&](XMesh mesh) { return At(Scaled(std::move(mesh), kSize), x, y, z); };
    parts.push_back({place(Painted(Lathe({{-1.0f, 0}, {-0.7f, 0.28f}, {0.5f, 0.25f}, {1.2f, 0}}, 6), kGullWhite)), 0});
    parts.push_back({place(Box(0.9f, 0.05f, 0.35f, -0.9f, 0.1f, 0, kGullWhite)), 0});
    parts.push_back({place(Box(0.9f, 0.05f, 0.35f, 0.9f, 0.1f, 0, kGullWhite)), 0});
    parts.push_back({place(Box(0.6f, 0.04f, 0.25f, -2.4f, 0.1f, 0.1f, kGullGrey)), 1});
    parts.push_back({place(Box(0.6f, 0.04f, 0.25f, 2.4f, 0.1f, 0.1f, kGullGrey)), 1});
}

// A flight of five gulls in a loose V, 40 across (the object scales it by 3).
std::string GullModel() {
    std::vector<SkinPart> parts;
    const std::array<std::array<float, 3>, 5> places = {
        {{0, 0, -8}, {-7, 1, -3}, {7, -1, -2}, {-14, 0.5f, 3}, {13, 1.5f, 4}}};
    for (const auto& p : places) AddGull(parts, p[0], p[1], p[2]);
    return SkinnedParts("Gulls", parts, {Bobbing("Bodies", 0), Bobbing("Tips", 1.2f)}, "Flap");
}

// The whale, 26 long with its head at −z: the body, a paler belly and the
// flukes, which beat slowly up and down.
std::string WhaleModel() {
    std::vector<SkinPart> parts = {
        {Painted(
             Moved(
                 Lathe({{-6.5f, 0}, {-6, 1.2f}, {-4, 1.9f}, {0, 2.0f}, {3, 1.4f}, {5, 0.7f}, {6, 0.3f}, {6.2f, 0}}, 10),
                 [](float x, float y, float z) {
                     return std::array<float, 3>{x, y * 0.8f, z};
                 }),
             kWhaleBlue),
            0},
        {Box(1.1f, 0.2f, 3, 0, -1.45f, -2.5f, kWhaleBelly), 0},
        {Box(0.25f, 0.5f, 0.6f, 0, 1.7f, 1.0f, kWhaleBlue), 0},
        {Box(2.2f, 0.12f, 0.7f, 0, 0.1f, 6.4f, kWhaleBlue), 1},
    };
    for (SkinPart& part : parts) part.mesh = Scaled(std::move(part.mesh), 2.0f);
    return SkinnedParts("Whale", parts, {Bobbing("Body", 0), Bobbing("Flukes", 1.2f)}, "Swim");
}

struct AmbientModel {
    const char* path;
    std::string (*text)();
};

const AmbientModel kModels[] = {
    {"Model/jet/jet.x", JetModel},
    {"Model/ufo/ufo.x", UfoModel},
    {"Model/airship/airship.x", AirshipModel},
    {"Model/heri/heri.x", HelicopterModel},
    {"Model/heri/heri_b.x", RotorModel},
    {"Model/santa/santa.x", SantaModel},
    {"Model/kamome/kamome.x", GullModel},
    {"Model/whale/whale.x", WhaleModel},
};

} // namespace

std::string AmbientModelText(const std::string& relative) {
    for (const AmbientModel& m : kModels)
        if (relative == m.path) return m.text();
    return {};
}

// A white five-pointed star whose alpha fades from its middle out to its
// points, soft at every edge.
std::vector<uint32_t> StarTexels() {
    std::vector<uint32_t> texels(kStarSide * kStarSide);
    const float centre = float(kStarSide - 1) / 2.0f;
    for (uint32_t y = 0; y < kStarSide; ++y)
        for (uint32_t x = 0; x < kStarSide; ++x) {
            const float dx = float(x) - centre, dy = float(y) - centre;
            const float r = std::sqrt(dx * dx + dy * dy) / centre;
            // The star's reach in this direction: 1 at a point, 0.45 between.
            const float a = std::atan2(dx, -dy);
            const float reach = 0.45f + 0.55f * std::pow(std::abs(std::cos(2.5f * a)), 3.0f);
            const float alpha = std::clamp(1.0f - r / reach, 0.0f, 1.0f);
            texels[y * kStarSide + x] = (uint32_t(alpha * alpha * 255.0f + 0.5f) << 24) | 0xFFFFFFu;
        }
    return texels;
}

bool WriteAmbientModels(const Context& ctx) {
    bool ok = true;
    for (const AmbientModel& m : kModels) ok = WriteFile(ctx, m.path, m.text()) && ok;
    const std::vector<uint32_t> star = StarTexels();
    return WriteFile(ctx, "Model/santa/star.tga", gpux::EncodeTga32(star.data(), kStarSide, kStarSide)) && ok;
}

} // namespace kvdata
