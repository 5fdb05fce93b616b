// The scrambled model container: what the writer makes the reader restores,
// single blocks restore by their recipe, a damaged container is refused
// whole, and the model readers restore containers by content, not by name.
#include "gfx/ModelContainer.h"

#include "gfx/GfxTestSupport.h"
#include "gfx/ModelRecipes.h"
#include "gfx/SkinMesh.h"
#include "platform/gpux/XFixtures.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

// Checks the container format in memory first, then through the model readers. A container is a
// 12-byte header with the restored and the model length, followed by a stream of blocks. Each
// block starts with a selector byte, which either picks a table recipe or is an escape: followed
// by 0 the rest is raw bytes, followed by 1 another selector comes. The tests build such streams
// by hand or with ScrambleAsset and compare the restored bytes with the input or with the recipe
// tables. The last two write files and load them on a device.
KV_THREADED_SUITE(ModelFileTest);

namespace {

using Bytes = std::vector<uint8_t>;
namespace mc = model_container;

// Builds a container from its parts without checking them, so that tests can also make lengths and
// streams that contradict each other.
Bytes Container(uint32_t restored, uint32_t model, const Bytes& stream) {
    Bytes file = {'.', 'T', 'K', 'X'};
    // Both lengths are stored low byte first: 258 becomes 2, 1, 0, 0.
    for (uint32_t v : {restored, model})
        for (int i = 0; i < 4; ++i) file.push_back(uint8_t(v >> (8 * i)));
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

// Takes the file by value, so the caller's bytes stay as they are. The result is copied out
// because the span only views memory, which may belong to this local file. A refusal gives empty
// bytes with ok false.
Bytes Restore(Bytes file, bool& ok) {
    std::span<const uint8_t> model;
    ok = RestoreModelContainer(file, model);
    return ok ? Bytes(model.begin(), model.end()) : Bytes{};
}

// The selector of table recipe r.
uint8_t Selector(uint32_t r) { return uint8_t(mc::kFirstSelector + r); }

TEST(ModelContainer, WhatTheWriterMakesTheReaderRestores) {
    // A fixed seed gives the same model bytes on every run, so a failure can be repeated.
    std::mt19937 random(20240611);
    for (size_t length : {size_t(1), size_t(3), size_t(4), size_t(16), size_t(17), size_t(18), size_t(4099)}) {
        Bytes model(length);
        for (uint8_t& b : model) b = uint8_t(random());
        // The reader is not told the seed; whatever the writer chose with it must be readable from
        // the file alone.
        for (uint32_t seed : {1u, 77u, 0xDEADBEEFu}) {
            SCOPED_TRACE(::testing::Message() << length << " bytes, seed " << seed);
            const Bytes file = ScrambleAsset(model, seed);
            // A lower bound only, since the selectors add to the size: a one-byte model takes more
            // than 13 bytes.
            ASSERT_GE(file.size(), mc::kHeaderSize + length);
            EXPECT_TRUE(mc::HasMagic(file));
            bool ok = false;
            EXPECT_EQ(Restore(file, ok), model);
            EXPECT_TRUE(ok);
        }
    }
}

TEST(ModelContainer, TheWriterScramblesAndOneSeedGivesOneFile) {
    const std::string text = xfixture::TwoMaterialQuad();
    const Bytes model(text.begin(), text.end());
    const Bytes a = ScrambleAsset(model, 5);
    EXPECT_EQ(a, ScrambleAsset(model, 5));
    EXPECT_NE(a, ScrambleAsset(model, 6));
    // The model's words do not stand in the container as they are.
    const std::string stored(a.begin(), a.end());
    EXPECT_EQ(stored.find("Material"), std::string::npos);
}

TEST(ModelContainer, BlocksRestoreByTheirRecipe) {
    // Sixteen bytes, so a recipe used below may be at most 16 long; a longer one would read past
    // the end of this data.
    const Bytes data = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
    // Recipes whose steps exclusive-or by 0, or are of no exclusive-or type,
    // only permute.
    for (uint32_t r : {1u, 2u}) {
        const mc::Recipe& recipe = mc::kRecipes[r];
        SCOPED_TRACE(r);
        Bytes stream = {Selector(r)};
        stream.insert(stream.end(), data.begin(), data.begin() + recipe.length);
        bool ok = false;
        // Both lengths equal the recipe's, so this single block is the whole stream.
        const Bytes out = Restore(Container(recipe.length, recipe.length, stream), ok);
        ASSERT_TRUE(ok);
        // positions tells where each output byte comes from: with positions[0] equal to 3, out[0]
        // would be data[3], which is 13.
        for (uint32_t i = 0; i < recipe.length; ++i) EXPECT_EQ(out[i], data[size_t(recipe.positions[i])]) << i;
    }
    // Recipe 0: six bytes, one exclusive-or: the first word changes, the last
    // two bytes are only permuted.
    const mc::Recipe& six = mc::kRecipes[0];
    // Guards the expectation below, which holds only for a recipe of six bytes whose first step is
    // an exclusive-or.
    ASSERT_EQ(six.length, 6);
    ASSERT_EQ(six.stepType[0], mc::kStepExclusiveOr);
    Bytes stream = {Selector(0)};
    stream.insert(stream.end(), data.begin(), data.begin() + 6);
    bool ok = false;
    const Bytes out = Restore(Container(6, 6, stream), ok);
    ASSERT_TRUE(ok);
    for (uint32_t i = 0; i < 6; ++i) {
        const uint8_t permuted = data[size_t(six.positions[i])];
        // The step's value is applied low byte first, after the permutation: a permuted 10 with a
        // value byte of 1 gives 11. The test for i below 4 also keeps the shift under 32 bits.
        EXPECT_EQ(out[i], i < 4 ? uint8_t(permuted ^ uint8_t(six.stepValue[0] >> (8 * i))) : permuted) << i;
    }
}

TEST(ModelContainer, AnEscapeWithZeroEndsWithTheBytesAsTheyAre) {
    bool ok = false;
    // 200 is an escape and the 0 after it starts the raw tail, so the two restored bytes are 0xAB
    // and 0xCD unchanged.
    EXPECT_EQ(Restore(Container(2, 2, {200, mc::kEscapeRawTail, 0xAB, 0xCD}), ok), (Bytes{0xAB, 0xCD}));
    EXPECT_TRUE(ok);
    // An escape with 1 continues with a plain block.
    const mc::Recipe& r2 = mc::kRecipes[2];
    // Escape, 1, then an ordinary selector: the block that follows is restored by recipe 2 as if
    // its selector had stood alone.
    Bytes stream = {255, mc::kEscapeSelectorFollows, Selector(2)};
    for (uint32_t i = 0; i < r2.length; ++i) stream.push_back(uint8_t(i));
    // A second escape, of another value, ends the stream with one raw byte, hence the restored
    // length of one more than the recipe's.
    stream.insert(stream.end(), {126, mc::kEscapeRawTail, 7});
    const Bytes out = Restore(Container(r2.length + 1, r2.length + 1, stream), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(out.back(), 7);
    // The model length may be shorter than what is restored.
    EXPECT_EQ(Restore(Container(2, 1, {200, mc::kEscapeRawTail, 0xAB, 0xCD}), ok), (Bytes{0xAB}));
}

TEST(ModelContainer, ADamagedContainerIsRefusedAndLeftAsItWas) {
    const uint32_t len0 = mc::kRecipes[0].length;
    // A valid block for recipe 0; its case below cuts off the last byte, so only the missing byte
    // can be the reason for the refusal.
    Bytes block0 = {Selector(0)};
    for (uint32_t i = 0; i < len0; ++i) block0.push_back(uint8_t(i));
    struct Case {
        const char* what;
        Bytes file;
    };
    // Several cases pass the length check and fail only inside the stream. The raw tail case asks
    // for 3 bytes from a stream of 4, but after the escape and the 0 only 2 are left.
    const Case cases[] = {
        {"shorter than the header", Bytes{'.', 'T', 'K', 'X', 1, 0, 0, 0, 1, 0, 0}},
        {"model length above the restored length", Container(2, 3, {200, 0, 1, 2, 3})},
        {"restored length above the stream", Container(5, 1, {200, 0, 1, 2})},
        {"block past the stream", Container(len0, len0, Bytes(block0.begin(), block0.end() - 1))},
        {"escape at the end", Container(1, 1, {200})},
        {"escape and 1 at the end", Container(2, 1, {200, 1})},
        {"raw tail past the stream", Container(3, 3, {200, 0, 1, 2})},
        {"selector below 32", Container(4, 4, {31, 1, 2, 3, 4, 5, 6, 7})},
        {"escape followed by 2", Container(4, 4, {130, 2, 1, 2, 3, 4, 5, 6})},
        {"escape and 1 followed by an escape", Container(4, 4, {130, 1, 130, 0, 1, 2, 3, 4})},
        {"stream ends before the restored length", Container(3, 3, {200, 0, 1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = c.file;
        std::span<const uint8_t> model;
        EXPECT_FALSE(RestoreModelContainer(file, model));
        // Damage may be found only midway through the stream, yet the caller's bytes must not have
        // changed by then.
        EXPECT_EQ(file, c.file);
        EXPECT_TRUE(model.empty());
    }
    uint8_t payload[3] = {200, 0, 9};
    // Three payload bytes, of which two are the escape and its 0, cannot give 4; the result 0
    // reports the failure.
    EXPECT_EQ(UnscrambleAsset(3, payload, 4), 0);
}

class ModelFileTest : public ::testing::Test {
protected:
    gfxtest::EngineDevice engine;
    gfxtest::GameFolder folder;

    // Asks for the mesh alone; the null arguments are outputs these tests do not need.
    gpu::Result Load(const std::string& relative, gpux::MeshPtr& mesh) {
        return LoadMeshFile(relative, 0, engine.device(), nullptr, nullptr, nullptr, nullptr, mesh);
    }
    void Write(const std::string& relative, const Bytes& bytes) {
        ASSERT_TRUE(kvtest::WriteFile(folder.Path(relative), bytes));
    }
};

TEST_F(ModelFileTest, TheReadersRestoreByContentWhateverTheName) {
    const std::string text = xfixture::TwoMaterialQuad();
    const Bytes plain(text.begin(), text.end());
    Write("Model/a.x", ScrambleAsset(plain, 3)); // a container named ".x"
    Write("Model/b.tkx", plain);                 // a plain file named ".tkx"
    for (const char* path : {"Model\\a.x", "Model\\b.tkx"}) {
        SCOPED_TRACE(path);
        gpux::MeshPtr mesh;
        ASSERT_EQ(Load(path, mesh), gpu::kOk);
        // Two faces show that the quad was really parsed, not just that the call succeeded.
        EXPECT_EQ(mesh->GetNumFaces(), 2u);
    }
}

TEST_F(ModelFileTest, AFileThatCannotBeReadOrRestoredIsAnInvalidCallAndNoMesh) {
    Write("Model/bad.tkx", Container(4, 4, {31, 0, 0, 0, 0}));
    const std::string text = xfixture::PlainSquare();
    // A sound model, so the path that reaches it through ".." fails because of its form and not
    // its content.
    Write("Model/good.x", Bytes(text.begin(), text.end()));
    std::filesystem::create_directories(folder.Path("Model/folder.x"));
    for (const char* path : {"Model\\bad.tkx", "Model\\missing.x", "Model\\folder.x", "Model\\..\\Model\\good.x"}) {
        SCOPED_TRACE(path);
        gpux::MeshPtr mesh;
        EXPECT_EQ(Load(path, mesh), gpu::kErrInvalidCall);
        EXPECT_EQ(mesh, nullptr);
        // Declared before the allocator that refers to it, so it is destroyed after it.
        CSkinMesh owner(&engine.device());
        SkinMeshAllocator frames(owner);
        gpux::Frame* root = nullptr;
        EXPECT_EQ(
            LoadMeshHierarchyFile(path, 0, engine.device(), frames, nullptr, root, nullptr), gpu::kErrInvalidCall);
        // The hierarchy reader must agree with the mesh reader: the same error, and no half-built
        // frame tree for the caller to free.
        EXPECT_EQ(root, nullptr);
    }
}

} // namespace
