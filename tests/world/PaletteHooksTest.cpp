// The land's base texture and the structure pictures go through the palette
// set first: a colour-mapped picture of its group becomes a palette texture,
// anything the set refuses loads the plain way.
#include "gfx/PaletteTestSupport.h"

#include "support/CoastlineFile.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

KV_THREADED_SUITE(PaletteHooksTest);

namespace {

using palettetest::ImageColour;
using palettetest::ImagePalette;

class PaletteHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_.formatMode = kPaletteArgb8888;
        SingletonTable.paletteSet = &set_;
    }
    void TearDown() override { SingletonTable.paletteSet = nullptr; }

    gfxtest::EngineDevice engine_;
    kvtest::GameFolder folder_{"hooks"};
    CPaletteSet set_{&engine_.d3d()};
};

TEST_F(PaletteHooksTest, TheLandTakesAPaletteTextureOrFallsBack) {
    const std::string file = folder_.Path("Graphics/land/ln_h01_p02.tga");
    const struct {
        const char* what;
        std::function<bool()> write;
        bool palette;
    } cases[] = {
        {"colour-mapped",
            [&] {
                return palettetest::WritePaletteTexture(file, 2, 2, {1, 2, 3, 4}, ImagePalette(2, 0));
            },
            true},
        {"true colour", [&] { return gfxtest::WriteSolidTga(file, 2, 2, 0xFF408020u); }, false},
        {"run-length packed",
            [&] {
                palettetest::TgaFields s;
                s.imageType = 9;
                s.width = 2;
                s.height = 1;
                return kvtest::WriteFile(file, palettetest::MakeTga(s, ImagePalette(2, 0), {0x81, 7}));
            },
            false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.write());
        const std::size_t before = set_.Textures().size();
        CLand land;
        (void)land.Init();
        ASSERT_TRUE(land.baseTexture);
        EXPECT_EQ(set_.Textures().size(), before + (c.palette ? 1 : 0));
        if (c.palette) {
            EXPECT_EQ(set_.Textures().back()->texture.lock(), land.baseTexture);
            const std::vector<uint32_t> texels = palettetest::Texels(*land.baseTexture);
            EXPECT_EQ(texels,
                (std::vector<uint32_t>{
                    ImageColour(2, 0, 1), ImageColour(2, 0, 2), ImageColour(2, 0, 3), ImageColour(2, 0, 4)}));
            ASSERT_EQ(land.basePalette.size(), 256u);
            EXPECT_EQ(land.basePalette[5], ImageColour(2, 0, 5));
        }
        land.Destroy();
    }
}

TEST_F(PaletteHooksTest, StructurePicturesOfAGroupBecomePaletteTextures) {
    // One picture of group 3, one of group 2, one plain picture.
    ASSERT_TRUE(palettetest::WritePaletteTexture(
        folder_.Path("Graphics/Structure/building/bl_h19_p03.tga"), 2, 1, {1, 2}, ImagePalette(3, 0)));
    ASSERT_TRUE(palettetest::WritePaletteTexture(
        folder_.Path("Graphics/Structure/nature/nt_h01_p02.tga"), 2, 1, {3, 4}, ImagePalette(2, 0)));
    ASSERT_TRUE(gfxtest::WriteSolidTga(folder_.Path("Graphics/Structure/route/rl_h20_p00.tga"), 2, 2, 0xFF102030u));
    for (bool batch : {true, false}) {
        SCOPED_TRACE(batch ? "the batch loader" : "one by one");
        CPaletteSet fresh{&engine_.d3d()};
        fresh.formatMode = kPaletteArgb8888;
        SingletonTable.paletteSet = &fresh;
        CStructureTable table;
        // Without the engine's device in the table the default loader runs
        // one picture at a time (the set keeps its own device).
        if (!batch) SingletonTable.d3dDevice = nullptr;
        ASSERT_EQ(table.Load(), 1);
        SingletonTable.d3dDevice = &engine_.d3d();
        std::vector<int> groups;
        for (const auto& record : fresh.Textures()) groups.push_back(record->group);
        std::sort(groups.begin(), groups.end());
        // Every slot naming the two files holds one of the set's textures.
        EXPECT_GE(groups.size(), 2u);
        EXPECT_EQ(groups.front(), 2);
        EXPECT_EQ(groups.back(), 3);
        for (const auto& record : fresh.Textures()) EXPECT_EQ(record->kind, kPaletteKindStructure);
        table.Release();
    }
}

} // namespace
