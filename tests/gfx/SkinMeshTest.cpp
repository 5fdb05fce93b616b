// Skinned meshes: found by base name without falling back, scaled before
// normals are made, bones tied to frames, bone groups split between the
// hardware and the software pass by the device's blend matrices, and the
// animation time the fireworks read and restart.
#include "gfx/SkinMesh.h"

#include "gfx/GfxTestSupport.h"
#include "gfx/ModelContainer.h"
#include "gfx/TextureCache.h"
#include "platform/gpux/XFixtures.h"
#include "support/ThreadedSuites.h"
#include "support/Bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Each test writes model files into a game folder, loads them through a CSkinMesh on the engine's
// device, and checks the frame tree, the mesh container and the device state that result. The
// fixture owns the device, the folder and the texture cache, and registers the cache in
// SingletonTable before a mesh is loaded. Device caps are shared through the adapter, so a test
// changes them before it builds a mesh and the fixture's destructor resets them. The failure tests
// expect a null root frame after a load that did not succeed.
KV_THREADED_SUITE(SkinMeshTest);

namespace {

using Bytes = std::vector<uint8_t>;

using kvtest::BytesOf;

// The cast is unchecked, so the skin must have loaded with its container on the root frame. The
// reference points into the skin and must not be used after Release.
const SkinMeshContainer& BodyOf(const CSkinMesh& skin) {
    return *static_cast<const SkinMeshContainer*>(skin.rootFrame->meshContainer);
}

class SkinMeshTest : public ::testing::Test {
protected:
    // The effect file is written here because a load fails without it. Tests of a missing or
    // damaged effect remove or overwrite it afterwards.
    SkinMeshTest() {
        SingletonTable.textureCache = &textures;
        Write("Data/skinmesh.bin", BytesOf("float4 lhtDir;\nfloat4x4 mViewProj;\n"));
    }
    // This body runs before the members are destroyed, so the cache is emptied while the device
    // still exists, and the global pointer is cleared before the cache it points to goes away.
    ~SkinMeshTest() override {
        textures.Destroy();
        SingletonTable.textureCache = nullptr;
        gpu::Adapter::Get().ResetTestControls();
    }
    // A fatal assertion returns from this helper alone: a failed write marks the test failed, but
    // the caller runs on. Keeping it in a void function also lets the constructor use it, where a
    // fatal assertion cannot stand directly.
    void Write(const std::string& relative, const Bytes& bytes) {
        ASSERT_TRUE(kvtest::WriteFile(folder.Path(relative), bytes));
    }
    // Changes one field of the current caps and keeps the others. It has to come before Load,
    // because the split between the passes is already fixed when the test reads the container.
    void SetBlendMatrices(uint32_t n) {
        gpu::Caps caps = gpu::Adapter::Get().GetDeviceCaps(gpu::DeviceType::Hal);
        caps.maxVertexBlendMatrices = n;
        gpu::Adapter::Get().SetCaps(gpu::DeviceType::Hal, caps);
    }

    // Members are destroyed in reverse order, so the device declared first outlives the cache
    // declared last.
    gfxtest::EngineDevice engine;
    gfxtest::GameFolder folder;
    CTextureCache textures;
};

TEST_F(SkinMeshTest, TheFirstFileThatExistsIsLoadedWithoutFallingBack) {
    struct Case {
        const char* what;
        bool container, plain, broken;
        bool loads;
        uint32_t groups; // of the loaded model: 3 for the skinned model, 1 for the square
    };
    // The group count shows which file was read. With both present the result is 3, so the
    // container wins over the plain file.
    const Case cases[] = {
        {"both: the container", true, true, false, true, 3},
        {"plain alone", false, true, false, true, 1},
        {"a broken container does not fall back", true, true, true, false, 0},
        {"neither", false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files from the previous case would otherwise still be found and change which one is
        // picked.
        std::filesystem::remove_all(folder.File("Model"));
        // The broken container starts like a container but ends after six bytes, so it is found
        // and then fails to load even though a good plain file lies beside it.
        if (c.container)
            Write("Model/k/k.tkx",
                c.broken ? Bytes{'.', 'T', 'K', 'X', 1, 2} : ScrambleAsset(BytesOf(xfixture::SkinnedModel()), 9));
        if (c.plain) Write("Model/k/k.x", BytesOf(xfixture::PlainSquare()));
        CSkinMesh skin(&engine.device());
        const gpu::Result r = skin.LoadByName("Model\\k\\k", 1.0f);
        if (!c.loads) {
            EXPECT_TRUE(gpu::Failed(r));
            // The exact code is checked for the case with no file at all; for the broken container
            // any failure will do.
            if (!c.container && !c.plain) {
                EXPECT_EQ(r, gpu::kErrInvalidCall);
            }
            EXPECT_EQ(skin.rootFrame, nullptr);
            continue;
        }
        ASSERT_EQ(r, gpu::kOk);
        EXPECT_EQ(skin.GetFolder(), "Model\\k\\");
        const SkinMeshContainer& body = BodyOf(skin);
        // The plain square has no skin info, so its material count stands in for the attribute
        // groups that a skinned body has.
        EXPECT_EQ(body.skinInfo ? body.numAttributeGroups : body.numMaterials, c.groups);
    }
}

TEST_F(SkinMeshTest, AScaleOfThreeTriplesTheBoundingRadius) {
    Write("Model/w/w.x", BytesOf(xfixture::SkinnedModel()));
    CSkinMesh one(&engine.device()), three(&engine.device());
    ASSERT_EQ(one.Load("Model\\w\\w.x", 1.0f), gpu::kOk);
    ASSERT_EQ(three.Load("Model\\w\\w.x", 3.0f), gpu::kOk);
    EXPECT_GT(one.sphereRadius, 0.0f);
    EXPECT_FLOAT_EQ(three.sphereRadius, 3 * one.sphereRadius);
    // The root's translation is not scaled, the vertices are.
    EXPECT_FLOAT_EQ(three.sphereCentre.x - 1, 3 * (one.sphereCentre.x - 1));
}

TEST_F(SkinMeshTest, NormalsAreMadeOnlyWhenTheFileHasNone) {
    Write("Model/n/without.x", BytesOf(xfixture::SkinnedModel()));
    Write("Model/n/with.x", BytesOf(xfixture::SkinnedModel("C", true)));
    struct Case {
        const char* path;
        float z;
    };
    // The file's own normals point to +z and the generated ones to -z, so the sign tells whether
    // the loader kept or replaced them.
    for (const Case& c : {Case{"Model\\n\\without.x", -1.0f}, Case{"Model\\n\\with.x", 1.0f}}) {
        SCOPED_TRACE(c.path);
        CSkinMesh skin(&engine.device());
        ASSERT_EQ(skin.Load(c.path, 1.0f), gpu::kOk);
        const gpux::Mesh& source = *BodyOf(skin).sourceMesh;
        // The layout must have a normal element before the loop may read normals.
        ASSERT_GE(source.Layout().normal, 0);
        for (uint32_t v = 0; v < source.GetNumVertices(); ++v) EXPECT_EQ(source.Normal(v), (gpux::Vec3{0, 0, c.z}));
    }
}

TEST_F(SkinMeshTest, BoneGroupsSplitBetweenTheHardwareAndTheSoftwarePass) {
    Write("Model/g/g.x", BytesOf(xfixture::SkinnedModel()));
    struct Case {
        uint32_t blendMatrices;
        bool software;
        uint32_t firstSoftware;
        std::vector<bool> hardware;
    };
    // Groups: 0 moved by one bone, 1 by three, 2 by two.
    const Case cases[] = {
        {4, false, 3, {true, true, true}},
        {3, false, 3, {true, true, true}},
        {2, true, 1, {true, false, true}},
        {1, true, 1, {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blendMatrices);
        SetBlendMatrices(c.blendMatrices);
        CSkinMesh skin(&engine.device());
        ASSERT_EQ(skin.Load("Model\\g\\g.x", 1.0f), gpu::kOk);
        const SkinMeshContainer& body = BodyOf(skin);
        ASSERT_EQ(body.numAttributeGroups, 3u);
        EXPECT_EQ(body.maxInfluences, 3u);
        EXPECT_EQ(body.useSoftwareVP, c.software);
        // This is the index of the first group that needs software, or the group count, 3, when
        // none does. Later groups can still be hardware ones: with a limit of 2 it is 1, yet group
        // 2 is drawn in hardware.
        EXPECT_EQ(body.firstSoftwareGroup, c.firstSoftware);
        EXPECT_EQ((body.meshData.mesh->GetOptions() & gpux::kMeshSoftwareProcessing) != 0, c.software);
        for (uint32_t g = 0; g < 3; ++g) EXPECT_EQ(skin.DrawnInHardware(body, g), c.hardware[g]) << "group " << g;
        // Drawing leaves blending off and software processing as it was.
        EXPECT_EQ(skin.Render(gpu::Matrix{}, 0.0f, gpu::Matrix{}, gpu::Matrix{}, {0, 0, 1, 0}), 0);
        // Starts at a value the check below rejects, so a query that wrote nothing could not pass.
        uint32_t blend = 99;
        ASSERT_EQ(engine.device().GetRenderState(gpu::kRsVertexBlend, blend), gpu::kOk);
        EXPECT_EQ(blend, 0u);
        EXPECT_FALSE(engine.device().GetSoftwareVertexProcessing());
    }
}

TEST_F(SkinMeshTest, ABoneWithoutAFrameFailsTheLoad) {
    Write("Model/b/b.x", BytesOf(xfixture::SkinnedModel("Ghost")));
    CSkinMesh skin(&engine.device());
    // The model names a bone for which it has no frame. The load reports this with its own code
    // and leaves neither a frame tree nor a folder name.
    EXPECT_EQ(skin.Load("Model\\b\\b.x", 1.0f), kErrBoneWithoutFrame);
    EXPECT_EQ(skin.rootFrame, nullptr);
    EXPECT_EQ(skin.GetFolder(), "");
}

TEST_F(SkinMeshTest, AMissingEffectFileFailsTheLoad) {
    Write("Model/e/e.x", BytesOf(xfixture::SkinnedModel()));
    std::filesystem::remove(folder.File("Data/skinmesh.bin"));
    CSkinMesh skin(&engine.device());
    // The model itself is good, so the failure comes from the effect. A missing file gives the
    // invalid call code, while the damaged ones in the next test give invalid data.
    EXPECT_EQ(skin.Load("Model\\e\\e.x", 1.0f), gpu::kErrInvalidCall);
    EXPECT_EQ(skin.rootFrame, nullptr);
}

TEST_F(SkinMeshTest, ADamagedEffectFileFailsTheLoadAndIsNamed) {
    Write("Model/e/e.x", BytesOf(xfixture::SkinnedModel()));
    const std::string effect = "float4 lhtDir;\nfloat4x4 mViewProj;\n";
    const struct {
        const char* what;
        Bytes bytes;
        const char* logged;
    } cases[] = {
        {"cut to half", BytesOf(effect.substr(0, effect.size() / 2)), "the text stops inside a statement"},
        {"random bytes", Bytes{0x9C, 0x01, 0xFE, ';'}, "a byte that is not text at byte 0"},
        {"empty", Bytes{}, "no statement"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write("Data/skinmesh.bin", c.bytes);
        CSkinMesh skin(&engine.device());
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(skin.Load("Model\\e\\e.x", 1.0f), gpu::kErrInvalidData);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(
            log.find(std::string("skinning effect Data\\skinmesh.bin is damaged: ") + c.logged), std::string::npos)
            << log;
        EXPECT_EQ(skin.rootFrame, nullptr);
        EXPECT_EQ(skin.effect, nullptr);
    }
}

TEST_F(SkinMeshTest, RenderingAnimatesPlacesTheFramesAndSetsTheEffect) {
    Write("Model/r/r.x", BytesOf(xfixture::SkinnedModel()));
    CSkinMesh skin(&engine.device());
    ASSERT_EQ(skin.Load("Model\\r\\r.x", 1.0f), gpu::kOk);
    const gpu::Matrix world = gpux::MatrixTranslation(10, 0, 0);
    gpu::Matrix viewProjection;
    // One element off the diagonal is set, so a transposed matrix can be told from a plain one.
    viewProjection.m[0][1] = 5;
    EXPECT_EQ(skin.Render(gpu::Matrix{}, 1.5f, world, viewProjection, {0.5f, 0.25f, 1, 0}), 0);
    EXPECT_DOUBLE_EQ(skin.GetAnimationTime(), 1.5);
    // A at 1.5 s plays its set's 0.5 s; Root is (1, 2, 3) and the world 10 on.
    auto* a = static_cast<SkinFrame*>(gpux::FrameFind(skin.rootFrame, "A"));
    // The x terms add up to 12. The world matrix moves along x alone, so y gets just its two
    // terms, 4.
    EXPECT_NEAR(a->combined.m[3][0], 1 + 1 + 10, 1e-5f);
    EXPECT_NEAR(a->combined.m[3][1], 2 + 2, 1e-5f);
    EXPECT_EQ(skin.effect->GetParameter("lhtDir"), (std::vector<float>{0.5f, 0.25f, 1, 0}));
    EXPECT_EQ(skin.effect->GetParameter("mViewProj")[1], 5.0f);
    // Five registers of four floats, read from register 1 on: the light direction fills the first
    // and the view-projection the other four.
    float registers[4 * 5] = {};
    ASSERT_EQ(engine.device().GetVertexShaderConstantF(1, registers, 5), gpu::kOk);
    EXPECT_EQ(registers[0], 0.5f);
    // Element [0][1] moves to [1][0] when transposed, which is float 4 of the matrix and float 8
    // of the array. The effect parameter above keeps it at index 1.
    EXPECT_EQ(registers[4 + 4], 5.0f); // the view-projection goes transposed

    skin.RestartAnimation();
    EXPECT_EQ(skin.GetAnimationTime(), 0.0);
    // Advancing adds to the time since the restart, so 0.25 shows that nothing of the earlier 1.5
    // s is left.
    ASSERT_EQ(skin.AdvanceAnimation(0.25), gpu::kOk);
    EXPECT_DOUBLE_EQ(skin.GetAnimationTime(), 0.25);
}

TEST_F(SkinMeshTest, MaterialTexturesComeFromTheCacheAndGoBackOnRelease) {
    Write("Model/t/t.x", BytesOf(xfixture::TwoMaterialQuad()));
    ASSERT_TRUE(gfxtest::WriteSolidTga(folder.Path("Model/t/red.tga"), 2, 2, 0xFFFF0000));
    CSkinMesh skin(&engine.device());
    ASSERT_EQ(skin.Load("Model\\t\\t.x", 1.0f), gpu::kOk);
    const SkinMeshContainer& quad = BodyOf(skin);
    ASSERT_EQ(quad.numMaterials, 2u);
    // Of the two materials just one brings a texture into the cache; the other keeps a null entry.
    ASSERT_EQ(textures.Items().size(), 1u);
    EXPECT_EQ(quad.textures[0], textures.Items()[0]);
    EXPECT_EQ(quad.textures[1], nullptr);
    EXPECT_EQ(quad.materials[0].textureFilename, "");
    // The quad reference is dead from here on, so the checks below look at the cache and the skin.
    skin.Release();
    EXPECT_TRUE(textures.Items().empty());
    EXPECT_EQ(skin.GetFolder(), "");
}

} // namespace
