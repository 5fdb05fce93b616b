// Model files read from memory: one mesh per file (or per frame), subsets
// by material, coordinates, winding and texture coordinates as the file has
// them; frame hierarchies through the allocate callbacks, skin information
// and animation sets; and the refusals of damaged input.
#include "platform/gpux/XFile.h"

#include "platform/gpu/GpuTestSupport.h"
#include "platform/gpux/XFixtures.h"
#include "support/ThreadedSuites.h"
#include "support/Bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

KV_THREADED_SUITE(XFileTest);

namespace {

using kvtest::BytesOf;

// EXPECT rather than ASSERT, so a wrong vector reports all its differing components at once.
// EXPECT_FLOAT_EQ allows four units in the last place, enough for values read from decimal text.
void ExpectVec(gpux::Vec3 got, gpux::Vec3 want) {
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.z, want.z);
}

// An absolute tolerance, because interpolation can leave a tiny residue where 0 is wanted, and a
// comparison in units in the last place would reject that. The element's row and column go into
// the message.
void ExpectMatrixNear(const gpu::Matrix& got, const gpu::Matrix& want) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(got.m[i][j], want.m[i][j], 1e-5f) << "element " << i << "," << j;
}

// Reads the pair straight from the vertex bytes: vertex v starts at v times the stride, and the
// layout gives the offset of the coordinates within it. The mesh must have texture coordinates and
// v must be below its vertex count. Widening v first keeps the product out of 32-bit arithmetic,
// and memcpy avoids reading floats through a byte pointer.
std::array<float, 2> Uv(const gpux::Mesh& mesh, uint32_t v) {
    const uint8_t* p = mesh.Vertices().data() + size_t(v) * mesh.GetNumBytesPerVertex() + mesh.Layout().texCoord0;
    std::array<float, 2> uv;
    std::memcpy(uv.data(), p, 8);
    return uv;
}

// A plain allocator: frames and containers of the base types, with a count
// of what is alive.
class CountingAllocator : public gpux::AllocateHierarchy {
public:
    // The name arrives as a view, so the frame takes its own copy. The new frame belongs to the
    // hierarchy until it comes back through DestroyFrame.
    gpu::Result CreateFrame(std::string_view name, gpux::Frame*& out) override {
        auto* f = new gpux::Frame();
        f->name = std::string(name);
        out = f;
        ++alive;
        return gpu::kOk;
    }
    // Copies the materials, the adjacency and the name, so the container does not depend on the
    // loader's arrays after the call. Effect instances are ignored. Null materials leave the list
    // empty, while numMaterials is still stored as given.
    gpu::Result CreateMeshContainer(std::string_view name, const gpux::MeshData& data,
        const gpux::ExtendedMaterial* materials, const gpux::EffectInstance*, uint32_t numMaterials,
        const uint32_t* adjacency, const gpux::SkinInfoPtr& skin, gpux::MeshContainer*& out) override {
        // Refuses before anything is allocated, so neither out nor the count changes and there is
        // no container to hand back.
        if (refuseContainers) return gpu::kErrOutOfMemory;
        auto* c = new gpux::MeshContainer();
        c->name = std::string(name);
        c->meshData = data;
        if (materials) c->materials.assign(materials, materials + numMaterials);
        c->numMaterials = numMaterials;
        // Adjacency has three entries per face, one for each edge of the triangle: two faces make
        // six entries.
        c->adjacency.assign(adjacency, adjacency + data.mesh->GetNumFaces() * 3);
        c->skinInfo = skin;
        out = c;
        ++alive;
        return gpu::kOk;
    }
    // One call takes one off the count, so alive comes back to 0 only if frames and containers are
    // handed back one by one.
    gpu::Result DestroyFrame(gpux::Frame* f) override {
        delete f;
        --alive;
        return gpu::kOk;
    }
    gpu::Result DestroyMeshContainer(gpux::MeshContainer* c) override {
        delete c;
        --alive;
        return gpu::kOk;
    }
    // Creations minus destructions, frames and containers together. Above 0 after a teardown means
    // a leak.
    int alive = 0;
    // Frames are still granted while this is set, so a load can fail with part of the hierarchy
    // already built.
    bool refuseContainers = false;
};

class XFileTest : public gputest::DeviceTest {
protected:
    // The base fixture is set up first, and each test then loads into a device of its own.
    void SetUp() override {
        DeviceTest::SetUp();
        device = MakeDevice();
    }
    gpu::DevicePtr device;
};

TEST_F(XFileTest, ATwoMaterialQuadIsOneMeshOfTwoSubsetsAsTheFileHasIt) {
    gpux::MeshPtr mesh;
    std::vector<gpux::ExtendedMaterial> materials;
    // Three entries per face, for the edges from corners 0 to 1, 1 to 2 and 2 to 0; 0xFFFFFFFF
    // means no neighbour. Face 0 is (0, 1, 2), so its third edge 2–0 meets face 1. Face 1 is (0,
    // 2, 3), so its first edge 0–2 meets face 0.
    std::vector<uint32_t> adjacency;
    // Starts at a value no result here has, so a count the loader left unwritten would show.
    uint32_t count = 99;
    ASSERT_EQ(gpux::LoadMeshFromXInMemory(BytesOf(xfixture::TwoMaterialQuad()), gpux::kMeshVbManaged, *device,
                  &adjacency, &materials, nullptr, &count, mesh),
        gpu::kOk);
    EXPECT_EQ(mesh->GetFVF(), 0x112u);
    EXPECT_EQ(mesh->GetOptions(), uint32_t(gpux::kMeshVbManaged));
    // Four vertices for six triangle corners: the corners on the shared edge are not split,
    // although the faces differ in material.
    ASSERT_EQ(mesh->GetNumVertices(), 4u);
    ASSERT_EQ(mesh->GetNumFaces(), 2u);
    // Left-handed positions, unchanged; the file's winding; v downwards.
    const gpux::Vec3 positions[] = {{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0, 1, 4}};
    // Corners 2 and 3 have v of 0.25 and 0.75, so a flip to 1 − v would swap them and be seen.
    const std::array<float, 2> uvs[] = {{0, 0}, {1, 0}, {1, 0.25f}, {0, 0.75f}};
    for (uint32_t v = 0; v < 4; ++v) {
        SCOPED_TRACE(v);
        ExpectVec(mesh->Position(v), positions[v]);
        ExpectVec(mesh->Normal(v), {0, 0, -1});
        EXPECT_EQ(Uv(*mesh, v), uvs[v]);
    }
    // A loader that reversed the winding would give 0, 2, 1 for the first face.
    const std::vector<uint16_t> indices(mesh->Indices().begin(), mesh->Indices().end());
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(
        std::vector<uint32_t>(mesh->Attributes().begin(), mesh->Attributes().end()), (std::vector<uint32_t>{0, 1}));
    // The two faces share the edge 0–2.
    EXPECT_EQ(adjacency, (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 1, 0, 0xFFFFFFFF, 0xFFFFFFFF}));

    ASSERT_EQ(count, 2u);
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[0].material.diffuse, (gpu::ColorValue{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(materials[0].material.power, 5.0f);
    // The file's specular is (0.1, 0.2, 0.3), three different values, so green also shows that the
    // channels are in order.
    EXPECT_FLOAT_EQ(materials[0].material.specular.g, 0.2f);
    EXPECT_EQ(materials[0].textureFilename, "red.tga");
    EXPECT_EQ(materials[1].material.diffuse, (gpu::ColorValue{0, 0, 1, 1}));
    // A material without a texture has an empty name; it does not inherit the one before it.
    EXPECT_EQ(materials[1].textureFilename, "");
}

// The single polygon 0, 1, 2, 3 becomes the triangles (0, 1, 2) and (0, 2, 3), both starting at
// corner 0. The vertex format has positions alone: missing normals are not computed.
TEST_F(XFileTest, APolygonIsAFanAndAMeshWithoutNormalsGetsNone) {
    gpux::MeshPtr mesh;
    uint32_t count = 99;
    // Filled beforehand, to show that the loader empties the list instead of leaving old entries
    // behind.
    std::vector<gpux::ExtendedMaterial> materials(3);
    ASSERT_EQ(gpux::LoadMeshFromXInMemory(
                  BytesOf(xfixture::PlainSquare()), 0, *device, nullptr, &materials, nullptr, &count, mesh),
        gpu::kOk);
    EXPECT_EQ(mesh->GetFVF(), uint32_t(gpu::kFvfXyz));
    EXPECT_EQ(std::vector<uint16_t>(mesh->Indices().begin(), mesh->Indices().end()),
        (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    // A mesh naming no material has none.
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(materials.empty());
}

// Both loaders get the same inputs, since each has its own results to leave empty: the mesh for
// one, the root frame and the allocator's objects for the other.
TEST_F(XFileTest, DamagedOrEmptyModelsAreRefusedAndGiveNothing) {
    std::string noFaces = xfixture::PlainSquare();
    // Turns the face list into one of zero faces. The text must match PlainSquare character for
    // character: if it is not found, replace throws std::out_of_range.
    noFaces.replace(noFaces.find("  1;\n  4;0,1,2,3;;"), std::string("  1;\n  4;0,1,2,3;;").size(), "  0;;");
    const std::string cases[] = {
        "",
        "xof 0303txt 0032\n",
        "not a model at all",
        "xof 0303txt 0032\nFrame A { Mesh M { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;;",
        noFaces,
        // A material list naming a material it does not hold (the importer
        // itself dies on this one).
        "xof 0303txt 0032\nMesh M {\n3;\n0.0;0.0;0.0;,\n1.0;0.0;0.0;,\n0.0;1.0;0.0;;\n1;\n3;0,1,2;;\n"
        "MeshMaterialList {\n1;\n1;\n0;;\n}\n}\n",
        // A face naming a vertex the mesh does not have.
        "xof 0303txt 0032\nMesh M {\n 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.0;1.0;0.0;;\n 1;\n 3;0,1,7;;\n}\n",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        gpux::MeshPtr mesh;
        EXPECT_TRUE(gpu::Failed(
            gpux::LoadMeshFromXInMemory(BytesOf(text), 0, *device, nullptr, nullptr, nullptr, nullptr, mesh)));
        EXPECT_EQ(mesh, nullptr);
        // A new allocator per case, so its count covers this load alone. Zero means that nothing
        // was made, or that what was made was handed back.
        CountingAllocator allocate;
        gpux::Frame* root = nullptr;
        EXPECT_TRUE(gpu::Failed(
            gpux::LoadMeshHierarchyFromXInMemory(BytesOf(text), 0, *device, allocate, nullptr, root, nullptr)));
        EXPECT_EQ(root, nullptr);
        EXPECT_EQ(allocate.alive, 0);
    }
}

TEST_F(XFileTest, OneProbeChildServesModelsThatImportWholeAndARefusalGetsTheNextFileAFreshOne) {
    // Each model differs in its bytes (trailing blank lines), so that no
    // verdict kept from an earlier load answers for it.
    int made = 0;
    // The first call adds one newline, the second two, and so on, so the same model text never
    // comes out twice.
    const auto distinct = [&made](std::string text) { return text + std::string(std::size_t(++made), '\n'); };
    const auto load = [&](const std::string& text) {
        gpux::MeshPtr mesh;
        return gpux::LoadMeshFromXInMemory(BytesOf(text), 0, *device, nullptr, nullptr, nullptr, nullptr, mesh);
    };
    const std::string dies = "xof 0303txt 0032\nMesh M {\n3;\n0.0;0.0;0.0;,\n1.0;0.0;0.0;,\n0.0;1.0;0.0;;\n1;\n"
                             "3;0,1,2;;\nMeshMaterialList {\n1;\n1;\n0;;\n}\n}\n";
    ASSERT_EQ(load(distinct(xfixture::PlainSquare())), gpu::kOk);
    // Taken after a first successful load, so a child is already running whatever happened before
    // this test. The counter is a running total, and only differences are compared.
    const uint64_t serving = gpux::ImportProbeChildrenStarted();
    EXPECT_EQ(load(distinct(xfixture::PlainSquare())), gpu::kOk);
    EXPECT_EQ(load(distinct(xfixture::TwoMaterialQuad())), gpu::kOk);
    EXPECT_EQ(gpux::ImportProbeChildrenStarted(), serving) << "whole imports keep the child";
    // Refused by the importer, and fatal to it: either way the next file is
    // probed by a child started for it, which then stays.
    for (const std::string& refused : {distinct("not a model at all"), distinct(dies)}) {
        // The refused file goes to the child already running, the next good file starts one, and
        // the one after reuses it. That makes exactly one start; two would mean that a whole
        // import had also ended its child.
        const uint64_t before = gpux::ImportProbeChildrenStarted();
        EXPECT_TRUE(gpu::Failed(load(refused)));
        EXPECT_EQ(load(distinct(xfixture::PlainSquare())), gpu::kOk);
        EXPECT_EQ(load(distinct(xfixture::PlainSquare())), gpu::kOk);
        EXPECT_EQ(gpux::ImportProbeChildrenStarted(), before + 1) << refused.substr(0, 20);
    }
}

TEST_F(XFileTest, AModelDeclaringMoreThanItsBytesHoldIsRefusedWithoutAnImport) {
    // Vertices and faces of the size a damaged file declared: no child is
    // asked, so none clears arrays of that size.
    const std::string cases[] = {
        "xof 0303txt 0032\nMesh Square {\n533333333333373333333333;\n-1.0;-1.0;0.0;,\n1.0;1.0;0.0;,\n"
        "1.0;-1.0;0.0;;\n1;\n3;0,1,2;;\n}\n",
        "xof 0303txt 0032\nMesh Square {\n3;\n-1.0;-1.0;0.0;,\n1.0;1.0;0.0;,\n1.0;-1.0;0.0;;\n"
        "44444444445;\n3;0,1,2;;\n}\n",
    };
    // Keeps the refused texts different from each other, so that a kept verdict cannot answer and
    // leave the child running.
    int made = 0;
    for (const std::string& text : cases) {
        // The first 17 characters are the header line both cases share; the trace starts after it,
        // where they begin to differ.
        SCOPED_TRACE(text.substr(17, 30));
        // A refusal by the importer ends its child: a file imported next
        // would start one.
        gpux::MeshPtr mesh;
        const std::string refused = "not a model, " + std::to_string(++made);
        ASSERT_TRUE(gpu::Failed(
            gpux::LoadMeshFromXInMemory(BytesOf(refused), 0, *device, nullptr, nullptr, nullptr, nullptr, mesh)));
        // Read after the refusal has left no child running. From here, a load that asked for an
        // import would have to start one and raise the count.
        const uint64_t before = gpux::ImportProbeChildrenStarted();
        // The first count, of 24 digits, does not fit in 64 bits; the second, 44444444445, fits in
        // 64 but not in 32. Both must give the same error, not a wrapped count.
        EXPECT_EQ(gpux::LoadMeshFromXInMemory(BytesOf(text), 0, *device, nullptr, nullptr, nullptr, nullptr, mesh),
            gpu::kErrInvalidData);
        EXPECT_EQ(mesh, nullptr);
        CountingAllocator allocate;
        gpux::Frame* root = nullptr;
        EXPECT_EQ(gpux::LoadMeshHierarchyFromXInMemory(BytesOf(text), 0, *device, allocate, nullptr, root, nullptr),
            gpu::kErrInvalidData);
        EXPECT_EQ(root, nullptr);
        EXPECT_EQ(gpux::ImportProbeChildrenStarted(), before);
    }
}

TEST_F(XFileTest, TheHierarchyKeepsFramesMatricesBonesAndGivesAnAnimationController) {
    CountingAllocator allocate;
    gpux::Frame* root = nullptr;
    std::unique_ptr<gpux::AnimationController> animation;
    ASSERT_EQ(gpux::LoadMeshHierarchyFromXInMemory(
                  BytesOf(xfixture::SkinnedModel()), gpux::kMeshManaged, *device, allocate, nullptr, root, &animation),
        gpu::kOk);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "Root");
    // A default matrix must be the identity for this comparison to hold. The translation goes into
    // row 3, as in the fourth row of the file's matrix.
    gpu::Matrix rootMatrix;
    rootMatrix.m[3][0] = 1, rootMatrix.m[3][1] = 2, rootMatrix.m[3][2] = 3;
    EXPECT_EQ(root->transformation, rootMatrix);
    ASSERT_NE(root->firstChild, nullptr);
    EXPECT_EQ(root->firstChild->name, "A");
    // The children hang as a list from firstChild, in file order: A, then B, then C.
    EXPECT_EQ(root->firstChild->sibling->name, "B");
    EXPECT_EQ(gpux::FrameFind(root, "C"), root->firstChild->sibling->sibling);
    EXPECT_EQ(gpux::FrameFind(root, "D"), nullptr);

    const gpux::MeshContainer* c = root->meshContainer;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->numMaterials, 3u);
    ASSERT_NE(c->skinInfo, nullptr);
    ASSERT_EQ(c->skinInfo->GetNumBones(), 3u);
    EXPECT_EQ(c->skinInfo->GetBoneName(0), "A");
    // Vertex 8 is shared half and half by B and C; the other eight vertices have one bone, so the
    // maximum is 2.
    EXPECT_EQ(c->skinInfo->GetMaxVertexInfluences(c->meshData.mesh->GetNumVertices()), 2u);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->GetNumAnimationSets(), 1u);
    EXPECT_EQ(animation->GetAnimationSet(0).name, "Walk");
    // The last key is at tick 4800 and the file sets 4800 ticks per second: one second.
    EXPECT_DOUBLE_EQ(animation->GetAnimationSet(0).period, 1.0);

    // Four frames, Root, A, B and C, and one mesh container.
    EXPECT_EQ(allocate.alive, 5);
    EXPECT_EQ(gpux::FrameDestroy(root, allocate), gpu::kOk);
    EXPECT_EQ(allocate.alive, 0);
}

// The allocator's own error must reach the caller unchanged, and frames made before the refusal
// must go back through DestroyFrame.
TEST_F(XFileTest, ARefusedContainerDestroysWhatWasBuilt) {
    CountingAllocator allocate;
    allocate.refuseContainers = true;
    gpux::Frame* root = nullptr;
    EXPECT_EQ(gpux::LoadMeshHierarchyFromXInMemory(
                  BytesOf(xfixture::SkinnedModel()), 0, *device, allocate, nullptr, root, nullptr),
        gpu::kErrOutOfMemory);
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(allocate.alive, 0);
}

TEST_F(XFileTest, ATwoKeyAnimationHalfWayGivesTheInterpolatedMatrix) {
    CountingAllocator allocate;
    gpux::Frame* root = nullptr;
    std::unique_ptr<gpux::AnimationController> animation;
    ASSERT_EQ(gpux::LoadMeshHierarchyFromXInMemory(
                  BytesOf(xfixture::SkinnedModel()), 0, *device, allocate, nullptr, root, &animation),
        gpu::kOk);
    // AdvanceTime writes into this frame's transformation, so the pointer shows the new pose after
    // each step.
    gpux::Frame* a = gpux::FrameFind(root, "A");
    ASSERT_EQ(animation->AdvanceTime(0.5), gpu::kOk);
    EXPECT_DOUBLE_EQ(animation->GetTime(), 0.5);
    // Scale (2, 1, 1), an eighth turn about z, translation (1, 2, 3).
    const float c = std::sqrt(0.5f);
    // Starts as the identity; the elements not set below, such as the z scale, keep their values.
    gpu::Matrix want;
    // Half way from scale 1 to 3 is 2, and half a quarter turn is 45 degrees, with sine and cosine
    // both c. The x scale multiplies row 0 alone, giving about 1.414 twice; row 1 keeps scale 1.
    want.m[0][0] = 2 * c, want.m[0][1] = 2 * c;
    want.m[1][0] = -c, want.m[1][1] = c;
    want.m[3][0] = 1, want.m[3][1] = 2, want.m[3][2] = 3;
    ExpectMatrixNear(a->transformation, want);

    // The set loops: 1.25 s plays as 0.25 s.
    ASSERT_EQ(animation->AdvanceTime(0.75), gpu::kOk);
    // A copy, since the next AdvanceTime overwrites the frame's matrix.
    const gpu::Matrix looped = a->transformation;
    animation->ResetTime();
    EXPECT_EQ(animation->GetTime(), 0.0);
    ASSERT_EQ(animation->AdvanceTime(0.25), gpu::kOk);
    ExpectMatrixNear(a->transformation, looped);
    // A quarter of the way to x = 2 is 0.5. This pins the pose itself, as two equal but wrong
    // matrices would pass the comparison above.
    EXPECT_NEAR(a->transformation.m[3][0], 0.5f, 1e-5f);
    (void)gpux::FrameDestroy(root, allocate);
}

} // namespace
