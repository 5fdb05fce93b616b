#pragma once
// The fireworks' burst, "Model\hanabi\hanabi": two shells of white sparks,
// each spark a small glowing box on a bone of its own, that fly out from the
// centre over the animation's 1.5 seconds, fast at first and slower later,
// and droop a little at the end. The colour comes from the tint the map
// gives each shell, so the sparks are white.
#include "KvData.h"
#include "XModelText.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace kvdata {

// The animation's end in ticks (4800 a second): 1.5 seconds.
inline constexpr float kBurstEndTicks = 7200.0f;
// The sparks' reach in model units, the inner shell's share of it, and the
// droop at the end.
inline constexpr float kBurstReach = 28.0f;
inline constexpr float kBurstInnerShare = 0.6f;
inline constexpr float kBurstDroop = 5.0f;
inline constexpr float kSparkHalfSide = 1.5f;

// The twelve corners of an icosahedron, of length 1: the spark directions.
inline std::vector<std::array<float, 3>> BurstDirections() {
    const float g = (1.0f + std::sqrt(5.0f)) / 2.0f;
    const float n = std::sqrt(1.0f + g * g);
    std::vector<std::array<float, 3>> out;
    for (float a : {-1.0f, 1.0f})
        for (float b : {-g, g}) {
            out.push_back({0, a / n, b / n});
            out.push_back({a / n, b / n, 0});
            out.push_back({b / n, 0, a / n});
        }
    return out;
}

inline std::string FireworksModelText() {
    XMesh burst;
    burst.name = "Burst";
    XMaterial white;
    white.diffuse = {1, 1, 1, 1};
    white.emissive = {1, 1, 1};
    burst.materials = {white};
    std::vector<XBone> bones;
    const std::vector<std::array<float, 3>> directions = BurstDirections();
    for (float share : {1.0f, kBurstInnerShare})
        for (const auto& d : directions) {
            // A spark: a box at the centre, moved by its bone.
            const XMesh spark = BoxMesh(kSparkHalfSide, kSparkHalfSide, kSparkHalfSide);
            XBone bone;
            bone.name = "Spark" + std::to_string(bones.size());
            const uint32_t base = uint32_t(burst.vertices.size());
            for (uint32_t i = 0; i < spark.vertices.size(); ++i) {
                burst.vertices.push_back(spark.vertices[i]);
                bone.vertices.push_back(base + i);
                bone.weights.push_back(1.0f);
            }
            for (const auto& f : spark.faces) burst.faces.push_back({base + f[0], base + f[1], base + f[2]});
            const float r = kBurstReach * share;
            bone.keys = {
                {0, 0, 0, 0},
                {kBurstEndTicks / 3, d[0] * r * 0.75f, d[1] * r * 0.75f, d[2] * r * 0.75f},
                {kBurstEndTicks, d[0] * r, d[1] * r - kBurstDroop, d[2] * r},
            };
            bones.push_back(bone);
        }
    burst.faceMaterials.assign(burst.faces.size(), 0);
    return SkinnedModelText(burst, bones, "Burst");
}

// Writes "Model/hanabi/hanabi.x".
bool WriteFireworksModel(const Context& ctx);

} // namespace kvdata
