// The ambient objects' installed models: each one the objects ask for by
// base name loads from the build's install tree (meshes through the mesh
// cache, animated models as skinned meshes with an animation that runs),
// and Santa's star is a soft texture with alpha.
#include "gfx/GfxTestSupport.h"
#include "gfx/MeshCache.h"
#include "gfx/SkinMesh.h"
#include "gfx/TextureCache.h"
#include "platform/gpu/GpuTestSupport.h"
#include "platform/os/Path.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

KV_THREADED_SUITE(InstalledAmbientModels);

namespace {

// Gives each test a device and its own caches, with the game folder set to the install tree beside
// the test executable, so the result does not depend on the working directory.
class InstalledAmbientModels : public ::testing::Test {
protected:
    void SetUp() override {
        std::string exe;
        ASSERT_TRUE(os::GetExecutablePath(exe));
        const std::string folder = os::JoinPath(os::FolderPart(exe), "game");
        // GoogleTest still calls TearDown after a skip, so TearDown must cope with caches that
        // were never set up.
        if (!os::FileExists(os::JoinPath(folder, "Model/jet/jet.x"))) GTEST_SKIP() << "no install tree";
        SetGameCurrentFolder(folder);
        SingletonTable.textureCache = &textures;
        EXPECT_EQ(meshes.Init(), 1);
    }
    void TearDown() override {
        meshes.Destroy();
        textures.Destroy();
        // The cache is a member and dies with the fixture, so the global pointer must not outlive
        // it.
        SingletonTable.textureCache = nullptr;
        SetGameCurrentFolder("");
    }

    // Declared first and so destroyed last: the caches go before the device.
    gfxtest::EngineDevice engine{64, 64};
    CTextureCache textures;
    CMeshCache meshes;
};

TEST_F(InstalledAmbientModels, EveryMeshLoadsByItsBaseName) {
    for (const char* name :
        {"Model\\jet\\jet", "Model\\ufo\\ufo", "Model\\airship\\airship", "Model\\heri\\heri", "Model\\heri\\heri_b"}) {
        CMeshItem* item = meshes.GetByBaseName(name, 1.0f);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_GT(item->mesh->GetNumFaces(), 0u) << name;
        // Pairs with GetByBaseName, so that no item is still held when TearDown destroys the
        // cache.
        meshes.Release(item);
    }
}

TEST_F(InstalledAmbientModels, EveryAnimatedModelLoadsWithARunningAnimation) {
    for (const char* name : {"Model\\santa\\santa", "Model\\kamome\\kamome", "Model\\whale\\whale"}) {
        // A new mesh for each model, so the animation time checked below cannot come from the one
        // before.
        CSkinMesh mesh(&engine.device());
        ASSERT_FALSE(gpu::Failed(mesh.LoadByName(name, 1.0f))) << name;
        ASSERT_NE(mesh.rootFrame, nullptr) << name;
        // Only progress is checked: after advancing by 0.25 the time must have left zero, whatever
        // its exact value.
        ASSERT_FALSE(gpu::Failed(mesh.AdvanceAnimation(0.25))) << name;
        EXPECT_GT(mesh.GetAnimationTime(), 0.0) << name;
    }
}

TEST_F(InstalledAmbientModels, TheStarIsOpaqueInTheMiddleAndClearAtTheCorners) {
    gpu::TexturePtr star;
    gpux::ImageInfo info;
    ASSERT_EQ(
        engine.d3d().LoadTexture("Model\\santa\\star.tga", gpu::Format::A8R8G8B8, star, &info, nullptr), gpu::kOk);
    const gpu::SurfacePtr surface = star->GetSurfaceLevel(0);
    ASSERT_NE(surface, nullptr);
    const std::vector<uint32_t> texels = gputest::Pixels(*surface);
    const uint32_t side = uint32_t(surface->Width());
    // The texture must be square, because the lookup below uses side as the row length as well as
    // the height.
    ASSERT_EQ(texels.size(), std::size_t(side) * side);
    // Alpha is the top byte of an A8R8G8B8 texel, so 0x66FFFFFF gives 0x66.
    const auto alpha = [&](uint32_t x, uint32_t y) { return texels[y * side + x] >> 24; };
    EXPECT_GT(alpha(side / 2, side / 2), 0xC0u);
    EXPECT_EQ(alpha(0, 0), 0u);
    EXPECT_EQ(alpha(side - 1, side - 1), 0u);
    // Soft: some texels lie between clear and opaque.
    EXPECT_TRUE(
        std::any_of(texels.begin(), texels.end(), [](uint32_t t) { return (t >> 24) > 0x20 && (t >> 24) < 0xC0; }));
}

} // namespace
