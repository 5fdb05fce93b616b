// The text models the install-data writer makes read back as written: the
// box with its normals, texture coordinates and texture name, and the
// skinned strip with its bones, weights and animation.
#include "../../tools/kvdata/XModelText.h"

#include "gfx/ModelContainer.h"
#include "platform/gpu/GpuTestSupport.h"
#include "platform/gpux/XFile.h"
#include "support/ThreadedSuites.h"
#include "support/Bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>

KV_THREADED_SUITE(XModelTextTest);

namespace {

using kvtest::BytesOf;

class XModelTextTest : public gputest::DeviceTest {
protected:
    gpu::DevicePtr device = MakeDevice();
};

TEST_F(XModelTextTest, TheBoxReadsBackWithItsOutwardNormals) {
    kvdata::XMesh box = kvdata::BoxMesh(1, 2, 3);
    kvdata::XMaterial material;
    material.texture = "box.tga";
    box.materials = {material};
    const std::string text = kvdata::StaticModelText(box);
    // Stored in a container, as the install tree has it.
    std::vector<uint8_t> file = ScrambleAsset(BytesOf(text), 11);
    // A span owns no bytes, so file has to stay alive until the mesh is loaded.
    std::span<const uint8_t> model;
    ASSERT_TRUE(ModelDataOfFile(file, model));
    gpux::MeshPtr mesh;
    std::vector<gpux::ExtendedMaterial> materials;
    ASSERT_EQ(gpux::LoadMeshFromXInMemory(model, 0, *device, nullptr, &materials, nullptr, nullptr, mesh), gpu::kOk);
    // Each of the six sides has four corners of its own, because corners shared between sides
    // could not carry different normals: 6 × 4 = 24 vertices and 6 × 2 = 12 triangles.
    EXPECT_EQ(mesh->GetNumVertices(), 24u);
    EXPECT_EQ(mesh->GetNumFaces(), 12u);
    ASSERT_EQ(materials.size(), 1u);
    EXPECT_EQ(materials[0].textureFilename, "box.tga");
    // The written normals agree with the winding: computed ones are equal.
    gpux::MeshPtr computed;
    // The normals are computed on a clone, so the ones read from the text remain for the
    // comparison.
    ASSERT_EQ(mesh->CloneMeshFVF(0, mesh->GetFVF(), computed), gpu::kOk);
    ASSERT_EQ(gpux::ComputeNormals(*computed), gpu::kOk);
    for (uint32_t v = 0; v < 24; ++v) {
        const gpux::Vec3 a = mesh->Normal(v), b = computed->Normal(v);
        EXPECT_NEAR(a.x, b.x, 1e-6f);
        EXPECT_NEAR(a.y, b.y, 1e-6f);
        EXPECT_NEAR(a.z, b.z, 1e-6f);
        const gpux::Vec3 p = mesh->Position(v);
        // Every vertex is a corner, and the arguments of BoxMesh are half sizes: 1 + 2 + 3 = 6.
        // Full sizes around the centre would give 3.
        EXPECT_EQ(std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z), 6.0f);
    }
}

TEST_F(XModelTextTest, TheSkinnedStripReadsBackWithBonesAndAnimation) {
    kvdata::XMesh strip = kvdata::GridMesh(2, 1);
    strip.materials = {kvdata::XMaterial{}};
    // The two bones share out vertices 0 to 5, each vertex belonging to one bone with weight 1.
    kvdata::XBone left{"Left", {0, 0, 0}, {0, 3}, {1, 1}, {}};
    // The last list holds the animation keys, a time followed by a position: y goes from 0 at time
    // 0 to 2 at time 4800.
    kvdata::XBone right{"Right", {1, 0, 0}, {1, 2, 4, 5}, {1, 1, 1, 1}, {{0, 1, 0, 0}, {4800, 1, 2, 0}}};
    const std::string text = kvdata::SkinnedModelText(strip, {left, right}, "Bend");

    // The loader leaves the creation of frames and mesh containers to this object. They are made
    // with new here, and FrameDestroy at the end gives them back to the same object for deletion,
    // so it must outlive the hierarchy.
    struct Frames : gpux::AllocateHierarchy {
        gpu::Result CreateFrame(std::string_view name, gpux::Frame*& out) override {
            out = new gpux::Frame();
            out->name = std::string(name);
            return gpu::kOk;
        }
        gpu::Result CreateMeshContainer(std::string_view, const gpux::MeshData& data, const gpux::ExtendedMaterial*,
            const gpux::EffectInstance*, uint32_t n, const uint32_t*, const gpux::SkinInfoPtr& skin,
            gpux::MeshContainer*& out) override {
            out = new gpux::MeshContainer();
            out->meshData = data;
            out->numMaterials = n;
            // Kept because the bone checks below read it; the materials and effects passed in are
            // not stored, only their number.
            out->skinInfo = skin;
            return gpu::kOk;
        }
        gpu::Result DestroyFrame(gpux::Frame* f) override {
            delete f;
            return gpu::kOk;
        }
        gpu::Result DestroyMeshContainer(gpux::MeshContainer* c) override {
            delete c;
            return gpu::kOk;
        }
    } frames;
    gpux::Frame* root = nullptr;
    std::unique_ptr<gpux::AnimationController> animation;
    ASSERT_EQ(
        gpux::LoadMeshHierarchyFromXInMemory(BytesOf(text), 0, *device, frames, nullptr, root, &animation), gpu::kOk);
    const gpux::MeshContainer* c = root->meshContainer;
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->skinInfo, nullptr);
    ASSERT_EQ(c->skinInfo->GetNumBones(), 2u);
    EXPECT_EQ(c->skinInfo->GetBoneName(1), "Right");
    // The offset matrix leads from the mesh to the bone, the inverse of the bone's placement: a
    // bone at x = 1 gives a translation of -1 in row 3.
    EXPECT_EQ(c->skinInfo->GetBoneOffsetMatrix(1).m[3][0], -1.0f);
    EXPECT_EQ(c->skinInfo->GetBone(1).vertices.size(), 4u);
    gpux::Frame* r = gpux::FrameFind(root, "Right");
    ASSERT_NE(r, nullptr);
    // The rest position has to be checked before the animation advances, because AdvanceTime
    // writes into this same frame.
    EXPECT_EQ(r->transformation.m[3][0], 1.0f);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->GetAnimationSet(0).name, "Bend");
    // Half a second is time 2400 at 4800 ticks per second, halfway between the two keys, so y is
    // halfway from 0 to 2.
    ASSERT_EQ(animation->AdvanceTime(0.5), gpu::kOk);
    EXPECT_NEAR(r->transformation.m[3][1], 1.0f, 1e-6f);
    (void)gpux::FrameDestroy(root, frames);
}

} // namespace
