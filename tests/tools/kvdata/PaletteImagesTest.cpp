// The install tree's palette pictures (written by kvdata beside the program
// under test): every picture of groups 2 to 4 loads through the palette set
// with the colours the ordinary loader sees in it, and every group has a
// palette image for every column whose transparent entry stays transparent.
#include "gfx/PaletteTestSupport.h"

#include "core/GamePaths.h"
#include "gfx/PaletteSet.h"
#include "platform/gpux/ImageFile.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

KV_THREADED_SUITE(InstalledPalettes);

namespace {

namespace fs = std::filesystem;

// The install tree of the build: the "game" folder beside the test program.
fs::path InstallTree() { return fs::read_symlink("/proc/self/exe").parent_path() / "game"; }

class InstalledPalettes : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(InstallTree() / "Graphics" / "palette"))
            GTEST_SKIP() << "no install tree at " << InstallTree() << " (build the install-data target)";
        SetGameCurrentFolder(InstallTree().string());
    }
    void TearDown() override { SetGameCurrentFolder(""); }

    // The game paths of the pictures whose names give them a group 2 to 4.
    static std::vector<std::string> PalettePictures() {
        std::vector<std::string> out;
        const fs::path root = InstallTree();
        for (const auto& entry : fs::recursive_directory_iterator(root / "Graphics")) {
            const std::string relative = fs::relative(entry.path(), root).string();
            const int group = PaletteGroupFromName(relative);
            if (entry.is_regular_file() && group >= kFirstRefilledGroup && group <= kLastRefilledGroup &&
                entry.path().extension() == ".tga")
                out.push_back(relative);
        }
        return out;
    }
};

TEST_F(InstalledPalettes, EveryGroupPictureLoadsAsThePlainLoaderSeesIt) {
    gfxtest::EngineDevice engine;
    CPaletteSet set(&engine.d3d());
    set.formatMode = kPaletteArgb8888;
    const std::vector<std::string> pictures = PalettePictures();
    ASSERT_GT(pictures.size(), 50u);
    int groups[kPaletteGroupCount] = {};
    for (const std::string& path : pictures) {
        SCOPED_TRACE(path);
        const gpu::TexturePtr texture = set.LoadTexture(path, kPaletteKindStructure, nullptr);
        ASSERT_TRUE(texture);
        groups[PaletteGroupFromName(path)] += 1;
        std::vector<uint8_t> bytes;
        ASSERT_EQ(ReadImageFileBytes((InstallTree() / path).string(), bytes), gpu::kOk);
        gpux::Image image;
        ASSERT_EQ(gpux::DecodeTga(bytes, image), gpu::kOk);
        EXPECT_EQ(palettetest::Texels(*texture), image.pixels);
    }
    EXPECT_GT(groups[2], 1) << "the land atlas and the nature pictures";
    EXPECT_GT(groups[3], 0);
    EXPECT_GT(groups[4], 0);
}

TEST_F(InstalledPalettes, EveryGroupHasAPaletteImageForEveryColumn) {
    for (int group = 0; group < kPaletteGroupCount; ++group)
        for (int column = 0; column < kPaletteColumnCount; ++column) {
            Palette palette{};
            ASSERT_EQ(ReadTgaColourMap(PaletteImagePath(group, column).c_str(), palette), 1) << group << " " << column;
            EXPECT_EQ(palette[0] >> 24, 0u) << "entry 0 is transparent";
            EXPECT_EQ(palette[1] >> 24, 0xFFu);
        }
    // Spring and deep winter differ.
    Palette spring{}, winter{};
    ASSERT_EQ(ReadTgaColourMap(PaletteImagePath(2, 0).c_str(), spring), 1);
    ASSERT_EQ(ReadTgaColourMap(PaletteImagePath(2, 6).c_str(), winter), 1);
    EXPECT_NE(spring, winter);
}

} // namespace
