// The scene the import child hands back, as the game reads it: a scene the
// child made of a model builds what the model's own load builds, and bytes
// that are not one whole, consistent scene are refused before anything is
// built from them.
#include "platform/gpux/ModelScene.h"

#include "platform/gpu/GpuTestSupport.h"
#include "platform/gpux/XFile.h"
#include "platform/gpux/XFixtures.h"
#include "support/Bytes.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

KV_THREADED_SUITE(ModelSceneDeviceTest);

namespace {

using kvtest::BytesOf;
using namespace std::chrono_literals;
namespace model = gpux::model;

// A scene of one triangle with normals, one named material and a bone, in
// a frame under the root.
model::Scene Triangle() {
    model::Scene s;
    s.materials.push_back({true, {}});
    model::Mesh& m = s.meshes.emplace_back();
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    m.corners = {0, 1, 2};
    m.faceEnds = {3};
    m.bones.push_back({"B", {}, {{0, 1.0f}}});
    s.nodes.push_back({"Root", {}, {}, {1}});
    s.nodes.push_back({"Frame", {}, {0}, {}});
    return s;
}

gpu::Result BuildMesh(std::span<const uint8_t> bytes) {
    gpux::MeshPtr mesh;
    return gpux::LoadMeshFromImportedScene(bytes, 0, nullptr, nullptr, nullptr, mesh);
}

TEST(ModelSceneTest, AWrittenSceneReadsBackAndBuilds) {
    const std::vector<uint8_t> bytes = model::WriteModelScene(Triangle());
    model::Scene read;
    ASSERT_TRUE(model::ReadModelScene(bytes, read));
    EXPECT_EQ(model::WriteModelScene(read), bytes);
    EXPECT_EQ(BuildMesh(bytes), gpu::kOk);
}

// Every cut of a scene, and a scene with a byte after it, is refused.
TEST(ModelSceneTest, ACutOrLongerSceneIsRefused) {
    std::vector<uint8_t> bytes = model::WriteModelScene(Triangle());
    model::Scene read;
    for (std::size_t size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(model::ReadModelScene(std::span(bytes).first(size), read)) << size;
    bytes.push_back(0);
    EXPECT_FALSE(model::ReadModelScene(bytes, read));
}

TEST(ModelSceneTest, AnInconsistentSceneIsRefusedBeforeAnythingIsBuilt) {
    struct Case {
        const char* what;
        std::function<void(model::Scene&)> damage;
    };
    const Case cases[] = {
        {"normals fewer than the vertices", [](model::Scene& s) { s.meshes[0].normals.pop_back(); }},
        {"texture coordinates more than the vertices", [](model::Scene& s) { s.meshes[0].uvs.resize(4); }},
        {"a face ending before the one before it",
            [](model::Scene& s) {
                s.meshes[0].faceEnds = {3, 2};
            }},
        {"faces ending past the corners", [](model::Scene& s) { s.meshes[0].faceEnds = {4}; }},
        {"corners after the last face", [](model::Scene& s) { s.meshes[0].faceEnds = {2}; }},
        {"no root", [](model::Scene& s) { s.nodes.clear(); }},
        {"a child before its parent", [](model::Scene& s) { s.nodes[1].children = {0}; }},
        {"a node its own child", [](model::Scene& s) { s.nodes[1].children = {1}; }},
        {"a child past the nodes", [](model::Scene& s) { s.nodes[1].children = {2}; }},
        {"a node with two parents",
            [](model::Scene& s) {
                s.nodes[0].children = {1, 2};
                s.nodes[1].children = {2};
                s.nodes.push_back({"Twice", {}, {}, {}});
            }},
        {"a node with no parent",
            [](model::Scene& s) {
                s.nodes.push_back({"Stray", {}, {}, {}});
            }},
        {"frames nested too deep",
            [](model::Scene& s) {
                s.nodes.resize(1);
                for (uint32_t n = 0; n <= model::kMostFrameDepth; ++n) {
                    s.nodes[n].children = {n + 1};
                    s.nodes.push_back({"Deeper", {}, {}, {}});
                }
            }},
    };
    for (const Case& c : cases) {
        model::Scene scene = Triangle();
        c.damage(scene);
        const std::vector<uint8_t> bytes = model::WriteModelScene(scene);
        model::Scene read;
        EXPECT_FALSE(model::ReadModelScene(bytes, read)) << c.what;
        EXPECT_EQ(BuildMesh(bytes), gpu::kErrInvalidData) << c.what;
    }
    // As deep as the builders walk is still a scene.
    model::Scene deep = Triangle();
    deep.nodes.resize(1);
    for (uint32_t n = 0; n < model::kMostFrameDepth; ++n) {
        deep.nodes[n].children = {n + 1};
        deep.nodes.push_back({"Deeper", {}, {}, {}});
    }
    model::Scene read;
    EXPECT_TRUE(model::ReadModelScene(model::WriteModelScene(deep), read));
}

// Fields of the bytes themselves: the mark, a flag, a count or a name
// longer than the bytes left. A count is refused before room is made for it.
TEST(ModelSceneTest, MalformedFieldsAreRefused) {
    const std::vector<uint8_t> good = model::WriteModelScene(Triangle());
    struct Case {
        const char* what;
        std::size_t offset;
        uint32_t value;
        std::size_t bytes;
    };
    // The mark, then the material count (1) and the first material's flag.
    const Case cases[] = {
        {"another mark", 0, 0x534D564Cu, 4},
        {"a flag of 2", 8, 2, 1},
        {"materials more than the bytes hold", 4, 0xFFFFFFFFu, 4},
        {"a texture name longer than the bytes left", 9 + 13 * 4, 0x7FFFFFFFu, 4},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(&bytes[c.offset], &c.value, c.bytes);
        model::Scene read;
        EXPECT_FALSE(model::ReadModelScene(bytes, read)) << c.what;
    }
}

// What a child hands back for each fixture builds the very mesh and
// hierarchy the model file's own load builds.
class ModelSceneDeviceTest : public gputest::DeviceTest {};

TEST_F(ModelSceneDeviceTest, TheChildsSceneOfAModelBuildsWhatTheModelsLoadBuilds) {
    const gpu::DevicePtr device = MakeDevice();
    for (const std::string& text :
        {xfixture::TwoMaterialQuad(), xfixture::PlainSquare(), xfixture::SkinnedModel("C", true)}) {
        SCOPED_TRACE(text.substr(0, 60));
        const std::optional<std::vector<uint8_t>> scene =
            gpux::ImportSceneInChild(BytesOf(text), gpux::kImportProbeLimits);
        ASSERT_TRUE(scene && !scene->empty());
        gpux::MeshPtr loaded, built;
        std::vector<gpux::ExtendedMaterial> loadedMaterials, builtMaterials;
        ASSERT_EQ(
            gpux::LoadMeshFromXInMemory(BytesOf(text), 0, *device, nullptr, &loadedMaterials, nullptr, nullptr, loaded),
            gpu::kOk);
        ASSERT_EQ(gpux::LoadMeshFromImportedScene(*scene, 0, nullptr, &builtMaterials, nullptr, built), gpu::kOk);
        EXPECT_EQ(built->GetFVF(), loaded->GetFVF());
        EXPECT_TRUE(std::ranges::equal(built->Vertices(), loaded->Vertices()));
        EXPECT_TRUE(std::ranges::equal(built->Indices(), loaded->Indices()));
        EXPECT_TRUE(std::ranges::equal(built->Attributes(), loaded->Attributes()));
        ASSERT_EQ(builtMaterials.size(), loadedMaterials.size());
        for (std::size_t i = 0; i < builtMaterials.size(); ++i) {
            EXPECT_EQ(builtMaterials[i].material, loadedMaterials[i].material);
            EXPECT_EQ(builtMaterials[i].textureFilename, loadedMaterials[i].textureFilename);
        }
    }
}

TEST(ModelSceneTest, TheImportChildHandsBackNoSceneForAFileTheImporterRefuses) {
    const std::optional<std::vector<uint8_t>> scene =
        gpux::ImportSceneInChild(BytesOf(std::string("not a model at all")), gpux::ChildLimits{5s, 5min});
    ASSERT_TRUE(scene.has_value());
    EXPECT_TRUE(scene->empty());
}

} // namespace
