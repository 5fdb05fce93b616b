// The mesh layer: clones between vertex formats, the attribute sort and its
// table, computed normals, bounding spheres and the blended mesh of a skin
// split into bone groups.
#include "platform/gpux/Mesh.h"

#include "platform/gpu/GpuTestSupport.h"
#include "platform/gpux/MeshHierarchy.h"
#include "platform/gpux/XFile.h"
#include "platform/gpux/XFixtures.h"
#include "support/ThreadedSuites.h"
#include "support/Bytes.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

KV_THREADED_SUITE(MeshTest);

namespace {

using kvtest::BytesOf;

// Each test gets its own device, made along with the fixture before the test body runs, so no mesh
// or device state passes from one test to the next.
class MeshTest : public gputest::DeviceTest {
protected:
    // Parses X text held in memory and returns the mesh. It uses EXPECT because gtest's ASSERT
    // macros only compile in functions returning void; a failed load is therefore recorded as a
    // failure, but the caller still carries on with whatever the pointer holds.
    gpux::MeshPtr Load(const std::string& text) {
        gpux::MeshPtr mesh;
        EXPECT_EQ(
            gpux::LoadMeshFromXInMemory(BytesOf(text), 0, *device, nullptr, nullptr, nullptr, nullptr, mesh), gpu::kOk);
        return mesh;
    }
    gpu::DevicePtr device = MakeDevice();
};

TEST_F(MeshTest, CreateRefusesWhatSixteenBitIndicesOrTheLayoutCannotHold) {
    struct Case {
        uint32_t faces, vertices, fvf;
        gpu::Result want;
    };
    // The vertex limit is tested from both sides: exactly kMaxMeshVertices is accepted, one more
    // is refused. Zero faces, zero vertices and a pre-transformed position format are each refused
    // too.
    const Case cases[] = {
        {1, 3, gpux::kFvfPositionNormalTex1, gpu::kOk},
        {0, 3, gpu::kFvfXyz, gpu::kErrInvalidCall},
        {1, 0, gpu::kFvfXyz, gpu::kErrInvalidCall},
        {1, gpux::kMaxMeshVertices, gpu::kFvfXyz, gpu::kOk},
        {1, gpux::kMaxMeshVertices + 1, gpu::kFvfXyz, gpu::kErrInvalidCall},
        {1, 3, gpu::kFvfXyzRhw, gpu::kErrInvalidCall},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so each case starts from null; a mesh left from an earlier
        // success would otherwise spoil the null check on a refusal.
        gpux::MeshPtr mesh;
        EXPECT_EQ(gpux::Mesh::Create(c.faces, c.vertices, 0, c.fvf, mesh), c.want) << c.faces << " " << c.vertices;
        EXPECT_EQ(mesh != nullptr, c.want == gpu::kOk);
    }
}

TEST_F(MeshTest, ACloneKeepsSharedPartsAndZeroesNewOnes) {
    const gpux::MeshPtr plain = Load(xfixture::PlainSquare());
    gpux::MeshPtr clone;
    ASSERT_EQ(plain->CloneMeshFVF(gpux::kMeshManaged, gpux::kFvfPositionNormalTex1, clone), gpu::kOk);
    // 12 bytes of position, 12 of normal and 8 for one texture coordinate pair make 32.
    EXPECT_EQ(clone->GetNumBytesPerVertex(), 32u);
    EXPECT_EQ(clone->GetOptions(), uint32_t(gpux::kMeshManaged));
    for (uint32_t v = 0; v < 4; ++v) {
        EXPECT_EQ(clone->Position(v), plain->Position(v));
        // The source has no normals to copy, so this must be checked before ComputeNormals fills
        // them in place.
        EXPECT_EQ(clone->Normal(v), (gpux::Vec3{}));
    }
    ASSERT_EQ(gpux::ComputeNormals(*clone), gpu::kOk);
    // Clockwise corners (−1,−1), (−1,1), (1,1) face −z in a left-handed frame.
    for (uint32_t v = 0; v < 4; ++v) EXPECT_EQ(clone->Normal(v), (gpux::Vec3{0, 0, -1}));
    // The source format has no normal to write to, so the call is refused.
    EXPECT_EQ(gpux::ComputeNormals(*gpux::MeshPtr(plain)), gpu::kErrInvalidCall);
}

TEST_F(MeshTest, TheAttributeSortGivesOneRunPerSubset) {
    gpux::MeshPtr mesh;
    ASSERT_EQ(gpux::Mesh::Create(4, 6, 0, gpu::kFvfXyz, mesh), gpu::kOk);
    // Faces 0 and 2 use only vertices 0 to 2, and faces 1 and 3 only vertices 3 to 5, so the two
    // subsets share no vertex.
    const uint16_t indices[] = {0, 1, 2, 3, 4, 5, 0, 2, 1, 3, 5, 4};
    std::copy(std::begin(indices), std::end(indices), mesh->Indices().begin());
    const uint32_t attributes[] = {1, 0, 1, 0};
    std::copy(std::begin(attributes), std::end(attributes), mesh->Attributes().begin());
    // A distinct x for each vertex lets it be recognised after the sort renumbers it.
    for (uint32_t v = 0; v < 6; ++v) mesh->SetPosition(v, {float(v), 0, 0});
    gpux::MeshPtr sorted;
    ASSERT_EQ(mesh->Optimize(gpux::kMeshOptAttrSort, sorted), gpu::kOk);
    EXPECT_EQ(std::vector<uint32_t>(sorted->Attributes().begin(), sorted->Attributes().end()),
        (std::vector<uint32_t>{0, 0, 1, 1}));
    // A row holds subset, first face, face count, first vertex, vertex count. Subset 0 used old
    // vertices 3 to 5 but now starts at vertex 0, so the sort reorders vertices as well as faces.
    const std::vector<gpux::AttributeRange> want = {{0, 0, 2, 0, 3}, {1, 2, 2, 3, 3}};
    EXPECT_EQ(sorted->GetAttributeTable(), want);
    // The faces keep their corners: the first sorted face is old face 1.
    for (uint32_t c = 0; c < 3; ++c) EXPECT_EQ(sorted->Position(sorted->Indices()[c]), mesh->Position(indices[3 + c]));
}

TEST_F(MeshTest, TheBoundingSphereIsTheMeanAndTheFarthestPoint) {
    // The x mean is (0 + 2 + 1 + 1) / 4 = 1 and the y values cancel. The points then lie 1, 1, 3
    // and 3 from the centre, giving radius 3.
    const gpux::Vec3 points[] = {{0, 0, 0}, {2, 0, 0}, {1, 3, 0}, {1, -3, 0}};
    gpux::Vec3 centre;
    float radius = 0;
    ASSERT_EQ(gpux::ComputeBoundingSphere(points, centre, radius), gpu::kOk);
    EXPECT_EQ(centre, (gpux::Vec3{1, 0, 0}));
    EXPECT_FLOAT_EQ(radius, 3.0f);
    EXPECT_EQ(gpux::ComputeBoundingSphere(std::span<const gpux::Vec3>{}, centre, radius), gpu::kErrInvalidCall);
}

TEST_F(MeshTest, TheBlendedMeshGroupsFacesByMaterialAndBones) {
    gpux::MeshPtr source;
    ASSERT_EQ(gpux::Mesh::Create(3, 9, 0, gpu::kFvfXyz | gpu::kFvfNormal, source), gpu::kOk);
    const uint16_t indices[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    std::copy(std::begin(indices), std::end(indices), source->Indices().begin());
    // A different material on each face forces one group per face, whatever bones they share.
    const uint32_t attributes[] = {0, 1, 2};
    std::copy(std::begin(attributes), std::end(attributes), source->Attributes().begin());
    for (uint32_t v = 0; v < 9; ++v) source->SetPosition(v, {float(v), 1, 2});
    // Each bone lists its vertices and their weights in step. Face 0 needs only A; face 1 needs A,
    // B and C, one per corner; face 2 needs B and C, with vertex 8 split evenly between them.
    std::vector<gpux::SkinInfo::Bone> bones(3);
    bones[0] = {"A", {}, {0, 1, 2, 3}, {1, 1, 1, 1}};
    bones[1] = {"B", {}, {4, 6, 8}, {1, 1, 0.5f}};
    bones[2] = {"C", {}, {5, 7, 8}, {1, 1, 0.5f}};
    const gpux::SkinInfo skin(bones);
    uint32_t most = 0;
    std::vector<gpux::BoneCombination> groups;
    gpux::MeshPtr blended;
    ASSERT_EQ(skin.ConvertToBlendedMesh(*source, 0, most, groups, blended), gpu::kOk);
    // The count is taken over a whole face: no vertex has more than two bones, yet face 1 needs
    // three.
    EXPECT_EQ(most, 3u);
    EXPECT_EQ(blended->GetFVF(), uint32_t(gpux::kFvfXyzB2 | gpu::kFvfNormal));
    ASSERT_EQ(groups.size(), 3u);
    // Bone lists are padded to the largest count, here three, with kNoBone in the unused slots.
    const uint32_t none = gpux::kNoBone;
    EXPECT_EQ(groups[0].boneIds, (std::vector<uint32_t>{0, none, none}));
    EXPECT_EQ(groups[1].boneIds, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(groups[2].boneIds, (std::vector<uint32_t>{1, 2, none}));
    // Vertex 8 (B 0.5, C 0.5) in group 2: weight slots B, C.
    const uint8_t* v8 = blended->Vertices().data() + size_t(blended->Indices()[8]) * blended->GetNumBytesPerVertex();
    float w[2];
    // The blend weights follow the 12-byte position, ahead of the normal. They are copied out
    // because the vertex data is exposed as raw bytes.
    std::memcpy(w, v8 + 12, 8);
    EXPECT_FLOAT_EQ(w[0], 0.5f);
    EXPECT_FLOAT_EQ(w[1], 0.5f);
    EXPECT_EQ(blended->Position(blended->Indices()[8]), (gpux::Vec3{8, 1, 2}));

    // A bone naming a vertex the mesh does not have is refused.
    bones[2].vertices[0] = 9;
    // The mesh has nine vertices, so 8 is the last valid index. A new SkinInfo is built to take in
    // the changed bone list.
    EXPECT_EQ(gpux::SkinInfo(bones).ConvertToBlendedMesh(*source, 0, most, groups, blended), gpu::kErrInvalidCall);
}

} // namespace
