/*
 * Makes the sample models, the box's texture and the skinned-mesh effect text, and writes them to
 * the install tree together with the two crane models. Models are built as meshes, turned into
 * text and scrambled with a seed of their own; the effect text and the texture are written
 * unscrambled. WriteModels attempts every file and returns false if one of them fails.
 */
#include "tools/kvdata/Models.h"

#include "tools/kvdata/CraneModels.h"
#include "tools/kvdata/XModelText.h"

#include "gfx/ModelContainer.h"
#include "platform/gpux/ImageFile.h"

namespace kvdata {

namespace {

// The container writer's seeds: fixed, so a rebuild writes the same bytes.
constexpr uint32_t kBoxSeed = 0x424F5831;
constexpr uint32_t kBendSeed = 0x42454E44;
constexpr uint32_t kCraneSeed = 0x4352414E;
constexpr uint32_t kCraneArmSeed = 0x41524D31;
constexpr uint32_t kBoxTextureSide = 16;

std::vector<uint8_t> Scrambled(const std::string& text, uint32_t seed) {
    // The span views the string's own bytes, without the terminating zero, so the text must
    // outlive the call.
    return ScrambleAsset(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), seed);
}

// A checker of two browns, the box's texture.
std::vector<uint8_t> BoxTexture() {
    std::vector<uint32_t> pixels(kBoxTextureSide * kBoxTextureSide);
    // Cells are 4 pixels wide, giving 4 × 4 of them: pixel (0, 0) has an even sum and gets the
    // lighter brown, pixel (4, 0) an odd one and the darker.
    for (uint32_t y = 0; y < kBoxTextureSide; ++y)
        for (uint32_t x = 0; x < kBoxTextureSide; ++x)
            pixels[y * kBoxTextureSide + x] = ((x / 4 + y / 4) % 2) ? 0xFF8A5A2Bu : 0xFFC08040u;
    return gpux::EncodeTga32(pixels.data(), kBoxTextureSide, kBoxTextureSide);
}

} // namespace

std::string SkinMeshEffectText() {
    return "// Skinned mesh effect parameters\n"
           "float4 lhtDir;\n"
           "float4x4 mViewProj;\n"
           "float4x3 mWorldMatrixArray[26];\n"
           "float4 MaterialDiffuse;\n"
           "float4 MaterialAmbient;\n"
           "int CurNumBones;\n";
}

std::string SampleBoxModel() {
    XMesh box = BoxMesh(1.0f, 0.5f, 2.0f);
    XMaterial material;
    material.diffuse = {0.8f, 0.8f, 0.8f, 1.0f};
    // Must match the name of the texture that WriteModels puts beside box.tkx.
    material.texture = "box.tga";
    box.materials = {material};
    return StaticModelText(box);
}

std::string SampleSkinnedModel() {
    // A strip of four cells along x; the first bone holds the left half, the
    // second the right half and swings up and back in the animation.
    XMesh strip = GridMesh(4, 1);
    strip.name = "Strip";
    strip.materials = {XMaterial{}};
    XBone left{"Left", {0, 0, 0}, {}, {}, {}};
    // The first and last keys repeat the bone's rest offset (2, 0, 0), so the motion ends where it
    // began; the middle key at 2400 raises it by 1 in y.
    XBone right{"Right", {2, 0, 0}, {}, {}, {{0, 2, 0, 0}, {2400, 2, 1, 0}, {4800, 2, 0, 0}}};
    // Vertices at x = 2 go to both bones with 0.5 each, the rest to one bone with 1.0, so the
    // weights of each vertex add up to 1. Indices and weights are parallel lists and must be
    // pushed in pairs.
    for (uint32_t i = 0; i < strip.vertices.size(); ++i) {
        const float x = strip.vertices[i].x;
        if (x <= 2) left.vertices.push_back(i), left.weights.push_back(x == 2 ? 0.5f : 1.0f);
        if (x >= 2) right.vertices.push_back(i), right.weights.push_back(x == 2 ? 0.5f : 1.0f);
    }
    return SkinnedModelText(strip, {left, right}, "Bend");
}

bool WriteModels(const Context& ctx) {
    bool ok = WriteFile(ctx, "Data/skinmesh.bin", SkinMeshEffectText());
    ok = WriteFile(ctx, "Model/sample/box.tkx", Scrambled(SampleBoxModel(), kBoxSeed)) && ok;
    ok = WriteFile(ctx, "Model/sample/box.tga", BoxTexture()) && ok;
    ok = WriteFile(ctx, "Model/sample/bend.tkx", Scrambled(SampleSkinnedModel(), kBendSeed)) && ok;
    ok = WriteFile(ctx, "Model/crane/crane.tkx", Scrambled(CraneBodyModel(), kCraneSeed)) && ok;
    ok = WriteFile(ctx, "Model/crane/arm.tkx", Scrambled(CraneArmModel(), kCraneArmSeed)) && ok;
    return ok;
}

} // namespace kvdata
