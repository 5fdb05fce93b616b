// The texture and mesh caches: files found by base name (the container
// before the plain model), items shared by whole path without letter case
// and kept with their first scale, subset textures shared through the
// texture cache, the specular setting of textured subsets, and items that
// leave the caches with their last release.
#include "gfx/MeshCache.h"

#include "gfx/GfxTestSupport.h"
#include "gfx/ModelContainer.h"
#include "gfx/TextureCache.h"
#include "platform/gpux/XFixtures.h"
#include "support/ThreadedSuites.h"
#include "support/Bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Runs a real mesh cache and texture cache against small model and texture files that each test
// writes into its game folder. A test asks for items, checks their names, reference counts and
// contents, then releases them or destroys the cache. Mesh items hold references on texture items,
// so many checks look at both lists: giving up a mesh has to give up its textures too. The mesh
// cache is never handed the texture cache in a call here; the fixture publishes that one through
// SingletonTable before any model is loaded.
KV_THREADED_SUITE(CacheTest);

namespace {

using Bytes = std::vector<uint8_t>;

using kvtest::BytesOf;

// Member order matters: the caches come after the device and the folder, so they are destroyed
// before them, and the mesh cache goes before the texture cache its items refer to.
class CacheTest : public ::testing::Test {
protected:
    CacheTest() {
        SingletonTable.textureCache = &textures;
        // EXPECT and not ASSERT, since gtest's ASSERT macros return from the function and cannot
        // be used in a constructor.
        EXPECT_EQ(meshes.Init(), 1);
    }
    ~CacheTest() override {
        // Meshes first: their items give their texture references back to the texture cache, which
        // must still be alive and published then. Several tests end with items still held and rely
        // on this cleanup.
        meshes.Destroy();
        textures.Destroy();
        SingletonTable.textureCache = nullptr;
    }
    // A failed ASSERT leaves only this helper. The test is marked as failed but runs on, so a
    // later check may fail as a consequence.
    void Write(const std::string& relative, const Bytes& bytes) {
        ASSERT_TRUE(kvtest::WriteFile(folder.Path(relative), bytes));
    }
    // The size of 2 by 2 matters to the mip level count checked in the texture sharing test.
    void WriteTexture(const std::string& relative) {
        ASSERT_TRUE(gfxtest::WriteSolidTga(folder.Path(relative), 2, 2, 0xFF804020));
    }

    gfxtest::EngineDevice engine;
    gfxtest::GameFolder folder;
    CTextureCache textures;
    CMeshCache meshes;
};

// Every case uses the same paths, so each must leave both caches empty; an item left behind would
// be handed to the next case instead of a fresh load.
TEST_F(CacheTest, TheContainerIsTriedBeforeThePlainModelAndNeitherGivesNothing) {
    struct Case {
        const char* what;
        // brokenContainer counts only together with container. The broken file is the magic and
        // four more bytes, 8 in all, which is shorter than the 12-byte header.
        bool container, plain, brokenContainer;
        const char* loaded; // null: no item
    };
    const Case cases[] = {
        {"both", true, true, false, "Model\\m\\m.tkx"},
        {"plain alone", false, true, false, "Model\\m\\m.x"},
        {"container alone", true, false, false, "Model\\m\\m.tkx"},
        {"a broken container falls back", true, true, true, "Model\\m\\m.x"},
        {"neither", false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's files, which would otherwise still be found as candidates.
        std::filesystem::remove_all(folder.File("Model"));
        // The container holds the quad (2 subsets), the plain file the
        // square (no material), so the item shows which was read.
        if (c.container)
            Write("Model/m/m.tkx",
                c.brokenContainer ? Bytes{'.', 'T', 'K', 'X', 9, 0, 0, 0}
                                  : ScrambleAsset(BytesOf(xfixture::TwoMaterialQuad()), 1));
        if (c.plain) Write("Model/m/m.x", BytesOf(xfixture::PlainSquare()));
        WriteTexture("Model/m/red.tga");
        CMeshItem* item = meshes.GetByBaseName("Model\\m\\m", 1.0f);
        if (!c.loaded) {
            EXPECT_EQ(item, nullptr);
            EXPECT_TRUE(meshes.Items().empty());
            // red.tga was written for this case as well, yet without a model nothing may have
            // loaded it.
            EXPECT_TRUE(textures.Items().empty());
            continue;
        }
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->name, c.loaded);
        EXPECT_EQ(item->refCount, 1);
        EXPECT_EQ(item->subsetCount, std::string(c.loaded).ends_with(".tkx") ? 2u : 0u);
        meshes.Release(item);
        EXPECT_TRUE(meshes.Items().empty());
        EXPECT_TRUE(textures.Items().empty());
    }
}

TEST_F(CacheTest, ModelsFoundNowhereAreNamedOnceAndOnlyWhenNoCandidateIsAFile) {
    // Order is priority: both names of the first candidate are tried before the second candidate,
    // which gives the four names in the order of the message below.
    const std::string candidates[] = {"Model\\v\\door", "Model\\share\\door"};
    const std::string notFound = "model file Model\\v\\door.tkx or Model\\v\\door.x or Model\\share\\door.tkx or "
                                 "Model\\share\\door.x not found";
    // Runs one lookup that must fail and returns what it wrote to stderr. Each call starts a new
    // capture, so a message from an earlier call cannot show up in a later one.
    const auto logOf = [&] {
        testing::internal::CaptureStderr();
        CMeshItem* item = meshes.GetByBaseNames(candidates, 1.0f);
        EXPECT_EQ(item, nullptr);
        return testing::internal::GetCapturedStderr();
    };
    // A folder where the vehicle's plain model would be, nothing in share.
    std::filesystem::create_directories(folder.File("Model/v/door.x"));
    // The directory named door.x does not count as a found file, so the message still lists it.
    EXPECT_NE(logOf().find(notFound), std::string::npos);
    EXPECT_EQ(logOf(), "") << "named once";
    // The container in share is there but damaged: its reader names it,
    // and the list is not named as not found.
    Write("Model/share/door.tkx", Bytes{'.', 'T', 'K', 'X', 9, 0, 0, 0});
    // The lookup still gives null: share's container cannot be restored and there is no door.x
    // beside it to fall back on.
    const std::string damaged = logOf();
    EXPECT_NE(damaged.find("Model\\share\\door.tkx"), std::string::npos);
    EXPECT_EQ(damaged.find("not found"), std::string::npos);
    // The share's plain model loads: nothing is said.
    std::filesystem::remove(folder.File("Model/share/door.tkx"));
    Write("Model/share/door.x", BytesOf(xfixture::PlainSquare()));
    // Captured by hand because logOf expects the lookup to give null.
    testing::internal::CaptureStderr();
    CMeshItem* item = meshes.GetByBaseNames(candidates, 1.0f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name, "Model\\share\\door.x");
    meshes.Release(item);
}

TEST_F(CacheTest, ItemsAreSharedByPathWithoutCaseAndKeepTheirFirstScale) {
    Write("Model/box/box.x", BytesOf(xfixture::PlainSquare()));
    CMeshItem* first = meshes.GetByBaseName("Model\\box\\box", 1.0f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mesh->GetFVF(), gpux::kFvfPositionNormalTex1); // cloned to the drawing format
    // A copy, taken before the requests with other scales, so that a rescaling of the shared mesh
    // would show.
    const gpux::Vec3 corner = first->mesh->Position(0);
    // The scales 4.6 and 2.8 have no effect on an item already in the cache; only its count goes
    // up, to 2 and then 3.
    EXPECT_EQ(meshes.GetByBaseName("MODEL\\Box\\BOX", 4.6f), first);
    // The whole path with its extension reaches the same item as the base name, because the item
    // is kept under the path of the file that was found.
    EXPECT_EQ(meshes.GetByPath("model\\BOX\\box.X", 2.8f), first);
    EXPECT_EQ(first->refCount, 3);
    EXPECT_EQ(first->mesh->Position(0), corner);
    meshes.Release(first);
    meshes.Release(first);
    // Two of three references are gone and the item must still be listed. ASSERT stops the test
    // here if it is not, as the next release would use a dead pointer.
    ASSERT_EQ(meshes.Items().size(), 1u);
    meshes.Release(first);
    EXPECT_TRUE(meshes.Items().empty());
    // Releasing null is allowed and does nothing.
    meshes.Release(nullptr);
}

TEST_F(CacheTest, AScaleMultipliesPositionsAndLeavesNormals) {
    Write("Model/q/q.x", BytesOf(xfixture::TwoMaterialQuad()));
    // The same model under a second path: one path would give one shared item with its first
    // scale, so two scales could not be compared.
    Write("Model/s/q.x", BytesOf(xfixture::TwoMaterialQuad()));
    CMeshItem* one = meshes.GetByBaseName("Model\\q\\q", 1.0f);
    CMeshItem* three = meshes.GetByBaseName("Model\\s\\q", 3.0f);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(three, nullptr);
    ASSERT_EQ(one->mesh->GetNumVertices(), three->mesh->GetNumVertices());
    for (uint32_t v = 0; v < one->mesh->GetNumVertices(); ++v) {
        const gpux::Vec3 p = one->mesh->Position(v), q = three->mesh->Position(v);
        // Compared exactly, component by component: a vertex at (1, 0, 2) has to come back as (3,
        // 0, 6).
        EXPECT_EQ(q, (gpux::Vec3{p.x * 3, p.y * 3, p.z * 3}));
        EXPECT_EQ(three->mesh->Normal(v), one->mesh->Normal(v));
    }
}

TEST_F(CacheTest, SubsetsTakeTheirTexturesFromTheModelsFolderAndShareThem) {
    Write("Model/f/a.x", BytesOf(xfixture::TwoMaterialQuad()));
    // Names the same texture in other letter case, so both models must end up with one texture
    // item.
    Write("Model/f/b.x", BytesOf(xfixture::TwoMaterialQuad("RED.TGA")));
    WriteTexture("Model/f/red.tga");
    CMeshItem* a = meshes.GetByBaseName("Model\\f\\a", 1.0f);
    CMeshItem* b = meshes.GetByBaseName("Model\\f\\b", 1.0f);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(textures.Items().size(), 1u);
    CTextureItem* red = textures.Items()[0];
    // The item keeps the spelling of the first request, the one made by a.x, and not RED.TGA.
    EXPECT_EQ(red->name, "Model\\f\\red.tga");
    EXPECT_EQ(red->refCount, 2);
    // One entry for each subset, null for the subset whose material names no texture.
    EXPECT_EQ(a->subsetTextures, (std::vector<CTextureItem*>{red, nullptr}));
    EXPECT_EQ(b->subsetTextures[0], red);
    ASSERT_NE(red->texture, nullptr);
    // A full mip chain for a 2 by 2 image: 2 by 2, then 1 by 1.
    EXPECT_EQ(red->texture->GetLevelCount(), 2);
    meshes.Release(a);
    // Model b still holds its reference, so the count falls from 2 to 1 and the texture stays.
    EXPECT_EQ(red->refCount, 1);
    meshes.Release(b);
    EXPECT_TRUE(textures.Items().empty());
}

TEST_F(CacheTest, TheSpecularFlagDecidesTexturedSubsetsAndAmbientIsTheDiffuse) {
    Write("Model/s/q.x", BytesOf(xfixture::TwoMaterialQuad()));
    WriteTexture("Model/s/red.tga");
    // A lookup by base name loads with specular flag 0, as the values below show.
    CMeshItem* plain = meshes.GetByBaseName("Model\\s\\q", 1.0f);
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(plain->materials.size(), 2u);
    // Textured, flag 0: power 0, black.
    EXPECT_EQ(plain->materials[0].power, 0.0f);
    EXPECT_EQ(plain->materials[0].specular, (gpu::ColorValue{0, 0, 0, 0}));
    EXPECT_EQ(plain->materials[0].ambient, plain->materials[0].diffuse);
    // Untextured: the file's values.
    EXPECT_EQ(plain->materials[1].ambient, (gpu::ColorValue{0, 0, 1, 1}));
    // Must come before the second request: a cached texture keeps the setting of its first
    // request, so red.tga has to leave the cache before it can be loaded with flag 1.
    meshes.Release(plain);

    // The second argument is the folder the texture names are looked up in, the third the specular
    // flag.
    CMeshItem* shiny = meshes.Get("Model\\s\\q.x", "Model\\s\\", 1, 1.0f);
    ASSERT_NE(shiny, nullptr);
    EXPECT_EQ(shiny->materials[0].power, kTexturedSpecularPower);
    EXPECT_EQ(shiny->materials[0].specular, (gpu::ColorValue{1, 1, 1, 1}));
    EXPECT_EQ(textures.Items()[0]->specular, 1);
}

TEST_F(CacheTest, TextureNamesOutsideTheModelsFolderGiveNoTexture) {
    WriteTexture("Model/red.tga");
    WriteTexture("Model/u/red.tga");
    for (const char* name : {"..\\red.tga", "../red.tga", "/etc/red.tga", "C:\\red.tga", ""}) {
        SCOPED_TRACE(name);
        Write("Model/u/u.x", BytesOf(xfixture::TwoMaterialQuad(name)));
        CMeshItem* item = meshes.GetByBaseName("Model\\u\\u", 1.0f);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->subsetTextures[0], nullptr);
        EXPECT_TRUE(textures.Items().empty());
        // An untextured subset keeps the file's specular values.
        EXPECT_EQ(item->materials[0].power, 5.0f);
        // Lets the next round read the rewritten u.x; while cached, the item of the previous name
        // would be returned.
        meshes.Release(item);
    }
}

TEST_F(CacheTest, TheTextureCacheSharesByNameAndCachesNoFailure) {
    WriteTexture("Graphics/t.tga");
    CTextureItem* t = textures.Get("Graphics\\t.tga", 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(textures.Get("graphics\\T.TGA", 1), t);
    EXPECT_EQ(t->refCount, 2);
    EXPECT_EQ(t->specular, 0); // the first request's setting stays
    EXPECT_EQ(textures.Get("Graphics\\missing.tga", 0), nullptr);
    EXPECT_EQ(textures.Get("", 0), nullptr);
    // Neither the missing file nor the empty name left an entry behind.
    EXPECT_EQ(textures.Items().size(), 1u);
    textures.Release(t);
    textures.Release(t);
    EXPECT_TRUE(textures.Items().empty());

    // The specular flag is kept only when it is exactly 1 and the path does
    // not begin with '-'.
    WriteTexture("-dash.tga");
    struct Case {
        const char* path;
        uint8_t flag, kept;
    };
    // t.tga was fully released above, so this is a new first request and its flag of 1 counts.
    for (const Case& c : {Case{"Graphics\\t.tga", 1, 1}, Case{"-dash.tga", 1, 0}}) {
        CTextureItem* item = textures.Get(c.path, c.flag);
        ASSERT_NE(item, nullptr) << c.path;
        EXPECT_EQ(item->specular, c.kept) << c.path;
    }
    // Both items are still held here; Destroy drops them whatever their counts. The fixture calls
    // it once more, so a second call on an empty cache has to be harmless.
    textures.Destroy();
    EXPECT_TRUE(textures.Items().empty());
}

TEST_F(CacheTest, DestroyingTheMeshCacheGivesBackItsTextures) {
    Write("Model/d/d.x", BytesOf(xfixture::TwoMaterialQuad()));
    WriteTexture("Model/d/red.tga");
    ASSERT_NE(meshes.GetByBaseName("Model\\d\\d", 1.0f), nullptr);
    // Raises the count to 2, so the test shows that Destroy does not wait for the outstanding
    // releases.
    ASSERT_NE(meshes.GetByBaseName("Model\\d\\d", 1.0f), nullptr);
    EXPECT_EQ(textures.Items().size(), 1u);
    meshes.Destroy();
    EXPECT_TRUE(meshes.Items().empty());
    EXPECT_TRUE(textures.Items().empty());
}

TEST_F(CacheTest, DrawingSetsTheWorldAndEndsWithoutTexture) {
    Write("Model/w/w.x", BytesOf(xfixture::TwoMaterialQuad()));
    WriteTexture("Model/w/red.tga");
    CMeshItem* item = meshes.GetByBaseName("Model\\w\\w", 1.0f);
    ASSERT_NE(item, nullptr);
    const gpu::Matrix world = gpux::MatrixTranslation(1, 2, 3);
    gpu::Material given;
    // Tells this material apart from that of the textured subset, whose power is 0.
    given.power = 7;
    EXPECT_EQ(item->Draw(world), 1);
    EXPECT_EQ(item->DrawWithTexture(world, nullptr), 1);
    EXPECT_EQ(item->DrawWithFirstTexture(world, nullptr), 1);
    EXPECT_EQ(item->DrawWithMaterial(world, &given), 1);
    // The state is read after all four draws, so it shows what the last one left on the device.
    gpu::Matrix set;
    ASSERT_EQ(engine.device().GetTransform(gpu::kTsWorld, set), gpu::kOk);
    EXPECT_EQ(set, world);
    gpu::TexturePtr bound;
    ASSERT_EQ(engine.device().GetTexture(0, bound), gpu::kOk);
    EXPECT_EQ(bound, nullptr);
    gpu::Material material;
    ASSERT_EQ(engine.device().GetMaterial(material), gpu::kOk);
    EXPECT_EQ(material, given); // the subsets' own materials are not set then
}

} // namespace
