// A model owner's whole path, as train cars, ships and ambient objects take
// it: a static and a skinned model found by base name through the caches,
// drawn with a render view into a render target, and the target's texture
// shown on the back buffer as a sprite.
#include "../../tools/kvdata/XModelText.h"
#include "gfx/GfxTestSupport.h"
#include "gfx/MeshCache.h"
#include "gfx/ModelContainer.h"
#include "gfx/RenderTarget.h"
#include "gfx/RenderView.h"
#include "gfx/SkinMesh.h"
#include "gfx/TextureCache.h"
#include "platform/gpu/GpuTestSupport.h"
#include "platform/gpux/ImageFile.h"
#include "platform/gpux/Math2D.h"
#include "support/ThreadedSuites.h"
#include "support/Bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

KV_THREADED_SUITE(ModelSpriteTest);

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kSide = 64;
constexpr uint32_t kBoxColour = 0xFFC08040u;
constexpr uint32_t kBackground = 0xFF203040u;

using kvtest::BytesOf;

std::string BoxModel() {
    kvdata::XMesh box = kvdata::BoxMesh(1.0f, 1.0f, 1.0f);
    kvdata::XMaterial material;
    material.texture = "box.tga";
    box.materials = {material};
    return kvdata::StaticModelText(box);
}

// A strip of four cells whose right half a second bone lifts.
std::string StripModel() {
    kvdata::XMesh strip = kvdata::GridMesh(4, 1);
    strip.materials = {kvdata::XMaterial{}};
    kvdata::XBone left{"Left", {0, 0, 0}, {}, {}, {}};
    kvdata::XBone right{"Right", {2, 0, 0}, {}, {}, {{0, 2, 0, 0}, {4800, 2, 1, 0}}};
    for (uint32_t i = 0; i < strip.vertices.size(); ++i) {
        const float x = strip.vertices[i].x;
        if (x <= 2) left.vertices.push_back(i), left.weights.push_back(x == 2 ? 0.5f : 1.0f);
        if (x >= 2) right.vertices.push_back(i), right.weights.push_back(x == 2 ? 0.5f : 1.0f);
    }
    return kvdata::SkinnedModelText(strip, {left, right}, "Lift");
}

// The pixels of a render target's texture, read back through a
// system-memory surface.
std::vector<uint32_t> TargetPixels(gpu::Device& device, const CRenderTarget& target) {
    gpu::SurfacePtr surface, copy;
    EXPECT_EQ(target.GetSurface(&surface), 1);
    if (!surface) return {};
    EXPECT_EQ(device.CreateOffscreenPlainSurface(
                  surface->Width(), surface->Height(), gpu::Format::A8R8G8B8, gpu::Pool::SystemMem, copy),
        gpu::kOk);
    EXPECT_EQ(device.GetRenderTargetData(surface, copy), gpu::kOk);
    return gputest::Pixels(*copy);
}

size_t CountDrawn(const std::vector<uint32_t>& pixels) {
    return size_t(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) != 0; }));
}

class ModelSpriteTest : public ::testing::Test {
protected:
    ModelSpriteTest() {
        SingletonTable.textureCache = &textures;
        EXPECT_EQ(meshes.Init(), 1);
        const std::vector<uint32_t> texels(16, kBoxColour);
        Write("Model/box/box.tkx", ScrambleAsset(BytesOf(BoxModel()), 7));
        Write("Model/box/box.tga", gpux::EncodeTga32(texels.data(), 4, 4));
        Write("Model/strip/strip.x", BytesOf(StripModel()));
        Write("Data/skinmesh.bin", BytesOf("float4 lhtDir;\nfloat4x4 mViewProj;\n"));
    }
    ~ModelSpriteTest() override {
        meshes.Destroy();
        textures.Destroy();
        SingletonTable.textureCache = nullptr;
    }
    void Write(const std::string& relative, const Bytes& bytes) {
        ASSERT_TRUE(kvtest::WriteFile(folder.Path(relative), bytes));
    }

    gfxtest::EngineDevice engine{kSide * 2, kSide * 2};
    gfxtest::GameFolder folder;
    CTextureCache textures;
    CMeshCache meshes;
};

TEST_F(ModelSpriteTest, ModelsDrawnOffScreenAreShownAsASprite) {
    gpu::Device& device = engine.device();
    CMeshItem* box = meshes.GetByBaseName("Model\\box\\box", 1.0f);
    ASSERT_NE(box, nullptr);
    CSkinMesh strip(&device);
    ASSERT_FALSE(gpu::Failed(strip.LoadByName("Model\\strip\\strip", 1.0f)));

    CRenderView view;
    ASSERT_EQ(view.Create(kSide, kSide, CRenderView::kPerspective, 45.0f), 1);
    view.distance = 8.0f, view.pitch = -40.0f, view.yaw = 30.0f; // seen from above
    view.UpdateCamera();
    CRenderTarget target;
    ASSERT_EQ(target.Create(view.device, kSide, kSide, gpu::Format::A8R8G8B8), 1);

    // The box alone, lit with its own texture.
    ASSERT_EQ(view.BeginRender(target), 1);
    SetAmbientLight(view, 0xFFFFFFFFu);
    CRenderView::CallWithView1(view, *box, gpu::Matrix::Identity());
    SetLightingOff(view);
    view.EndRender();
    const std::vector<uint32_t> boxPixels = TargetPixels(device, target);
    const size_t boxCovered = CountDrawn(boxPixels);
    EXPECT_GT(boxCovered, size_t(kSide * kSide / 20)); // the box fills part of the picture
    EXPECT_LT(boxCovered, size_t(kSide * kSide));      // and not all of it
    // Its middle shows the texture's colour, lit.
    const uint32_t middle = boxPixels[size_t(kSide / 2) * kSide + kSide / 2];
    EXPECT_EQ(middle >> 24, 0xFFu);
    EXPECT_NE(middle & 0xFFFFFFu, 0u);

    // The skinned strip, lying just above the box, adds to the picture.
    ASSERT_EQ(view.BeginRender(target), 1);
    CRenderView::CallWithView1(view, *box, gpu::Matrix::Identity());
    CRenderView::BeginDraw(view, strip, gpux::MatrixTranslation(-2.0f, 1.2f, 0.0f), 0.5f);
    view.EndRender();
    const std::vector<uint32_t> both = TargetPixels(device, target);
    EXPECT_GT(CountDrawn(both), boxCovered);
    EXPECT_GT(strip.GetAnimationTime(), 0.0);

    // The frame's target is the back buffer again: the target's texture
    // drawn one texel a pixel shows the same picture where it is opaque.
    gpu::TexturePtr texture;
    ASSERT_EQ(target.GetTexture(&texture), 1);
    ASSERT_EQ(device.Clear(0, nullptr, gpu::kClearTarget, kBackground, 1.0f, 0), gpu::kOk);
    ASSERT_EQ(device.SetTexture(0, texture), gpu::kOk);
    ASSERT_EQ(device.SetSamplerState(0, gpu::kSampMagFilter, gpu::kTexfPoint), gpu::kOk);
    ASSERT_EQ(device.SetSamplerState(0, gpu::kSampMinFilter, gpu::kTexfPoint), gpu::kOk);
    ASSERT_EQ(device.SetFVF(gputest::kTLFvf), gpu::kOk);
    ASSERT_EQ(
        gputest::DrawList(device, gputest::Quad(-0.5f, -0.5f, kSide - 0.5f, kSide - 0.5f, 0xFFFFFFFFu)), gpu::kOk);
    const std::vector<uint32_t> screen = gputest::RenderTargetPixels(device);
    size_t same = 0;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            const uint32_t texel = both[size_t(y) * kSide + x];
            if ((texel >> 24) != 0xFFu) continue;
            same += (screen[size_t(y) * kSide * 2 + x] & 0xFFFFFFu) == (texel & 0xFFFFFFu);
        }
    EXPECT_EQ(same, CountDrawn(both));
    // Outside the sprite the back buffer keeps its colour.
    EXPECT_EQ(screen[size_t(kSide + 1) * kSide * 2 + kSide + 1] & 0xFFFFFFu, kBackground & 0xFFFFFFu);
}

} // namespace
