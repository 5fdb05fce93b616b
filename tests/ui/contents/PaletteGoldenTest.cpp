// Golden pictures of both construction palettes (each page, placing and
// removing), the options window, the movie capture window and the play
// list, in Japanese and in US English. The windows are drawn on a 512 × 480
// target and kept at half size (each pixel the mean of a 2 × 2 block), which
// keeps the pictures small while a changed pixel still changes its block.
// Rewrite them on purpose with KV_UPDATE_GOLDEN=1.
#include "ContentsTestSupport.h"
#include "GoldenImage.h"
#include "UsEnglishText.h"

#include "core/OptionTable.h"
#include "platform/font/Font.h"
#include "sim/ConstructionPricing.h"
#include "ui/ItemData.h"
#include "ui/MapInput.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/WindowLayerState.h"
#include "ui/contents/PaletteItems.h"
#include "ui/windows/PaletteWindowsState.h"
#include "ui/contents/WindowContents.h"
#include "ui/windows/PaletteWindows.h"
#include "world/StructureTable.h"
#include "support/ThreadedSuites.h"
#include "ui/FamiliesFixture.h"

// Draws the windows through DrawWindowContents on a device of its own and compares each averaged
// frame with a stored picture, once per language parameter. SetUp brings the shared tables,
// palette state and clock to fixed values and fills the item records by hand, so the pictures do
// not hang on what an earlier test left. A test then picks the language, makes its font set and
// calls Shoot for one window and page at a time. Palette state set before a shot stays for the
// next one, so the order of assignments and shots inside a test matters.
KV_THREADED_SUITE(PaletteGoldenTest);

namespace kvtest {
namespace {

constexpr int kWidth = 512, kHeight = 480;

class PaletteGoldenTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ResetWindowTablesToInitial();
        UiControlTable = InitialControlTable();
        FindAllWindowControlRanges();
        ResetOptionTable();
        ResetLanguageText();
        ClearClipRect();
        ReleaseAllPictures();
        ResetWindowLayerState();
        SetPanelHighlightColours();
        ResetPaletteState();
        ResetItemData();
        PricingQuote = {};
        GuideWindow = 0;
        CurrentLanguage = 0;
        kvtest::Family<CPaletteWindows>().trackAction = kvtest::Family<CPaletteWindows>().stationAction = 0;
        kvtest::Family<CPaletteWindows>().structureMode = 0;
        // A fixed frame time and a total of zero give each run the same clock, so a picture that
        // depends on elapsed time cannot differ between runs.
        PlayState.realFrameMs = 16;
        PlayState.totalRealMs = 0;
        ClientArea = ClientAreaRecord{1023, 767, 48, 0};
        // The loader hands back a null texture for each request, so loading the structure types
        // needs no picture files.
        types_.SetTextureLoader([](const std::string&, gpux::ImageInfo&) { return gpu::TexturePtr(); });
        (void)types_.Load();
        // The table must be in place before the loops below: PaletteItemCount gives 0 for the
        // structure groups without it, and their records would stay empty.
        SingletonTable.structureTable = &types_;
        for (int group = 45; group <= 57; ++group)
            for (int item = 0; item < PaletteItemCount(group); ++item) PutItem(group, item);
        // These groups are cut at 32 items. The last one, item 31, falls in column 3 of row 4, at
        // x 232 + 96 = 328 and y 56 + 104 = 160.
        for (int group : {5, 38, 40, 36, 37, 39, 4, 1, 2, 3})
            for (int item = 0; item < std::min(PaletteItemCount(group), 32); ++item) PutItem(group, item);
    }
    void TearDown() override {
        // types_ is a member of the fixture and dies after TearDown, so the shared pointer to it
        // has to go first.
        SingletonTable.structureTable = nullptr;
        ResetItemData();
        ResetPaletteState();
        ResetWindowLayerState();
        ResetLanguageText();
        ResetOptionTable();
        ResetWindowTablesToInitial();
        UiControlTable = InitialControlTable();
        FrontDialog = 0;
        CurrentLanguage = 0;
    }
    // Items on a grid of 30 × 24 buttons inside the palettes' item areas.
    static void PutItem(int group, int item) {
        PaletteItemFields f;
        f.used = kItemUsed;
        // Seven items make a row. Item 9 is column 2 of row 1, so it stands at x 232 + 64 = 296
        // and y 56 + 26 = 82.
        f.x = 232 + 32 * (item % 7);
        f.y = 56 + 26 * (item / 7);
        // A button is half the picture size, so 60 × 48 gives 30 × 24, and the steps of 32 and 26
        // leave two pixels between neighbours.
        f.pictureWidth = 60;
        f.pictureHeight = 48;
        f.previewX = 60;
        f.previewY = 80;
        f.areaWidth = f.areaHeight = 64;
        WriteItemFields(ItemDataTable[size_t(group)][size_t(item)], f);
    }
    // The language's texts, and its fonts: the font set takes its face from
    // the current language when it is made, so the language is set first
    // (a font set made while another test's language is current would draw
    // in that language's face).
    bool UseLanguage() {
        Option(OptionId::Language).level = GetParam();
        CurrentLanguage = GetParam();
        // Japanese reads no file, since SetUp has already reset the texts.
        if (GetParam() == 0) return true;
        std::string error;
        const bool read = ReadUsEnglishLanguage(error);
        EXPECT_TRUE(read) << error;
        return read;
    }
    // Sets the page and position but not the size, so a caller that needs another width or height
    // writes it first. A failed ASSERT leaves this function alone; the test goes on to its next
    // shot.
    void Shoot(int window, int page, const std::string& name) {
        WindowRecord& w = WindowTable[size_t(window)];
        w.open = 1;
        w.page = page;
        w.x = 4;
        w.y = 0;
        FrontDialog = window;
        gpu::Device& d = engine_.device();
        ASSERT_TRUE(gpu::Succeeded(d.BeginScene()));
        // Pixels that no painter covers keep this opaque colour, so a part of a window that goes
        // missing shows up in the picture.
        ASSERT_EQ(d.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0xFF304050u, 1.0f, 0), gpu::kOk);
        (void)DrawWindowContents(window, w.x, w.y, 255, 1.0f);
        EXPECT_EQ(d.EndScene(), gpu::kOk);
        ASSERT_TRUE(gpu::Succeeded(d.Present(nullptr, nullptr)));
        std::vector<std::uint32_t> frame;
        std::int32_t fw = 0, fh = 0;
        d.GetLastPresentedFrame(frame, fw, fh);
        // The averaging indexes the frame with kWidth and kHeight, so a frame of another size must
        // stop here or it would be read out of place.
        ASSERT_EQ(fw, kWidth);
        ASSERT_EQ(fh, kHeight);
        std::vector<std::uint32_t> half(size_t(kWidth / 2) * (kHeight / 2));
        for (int y = 0; y < kHeight / 2; ++y)
            for (int x = 0; x < kWidth / 2; ++x) {
                std::uint32_t sum[3] = {};
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const std::uint32_t p = frame[size_t(2 * y + dy) * kWidth + size_t(2 * x + dx)];
                        for (int c = 0; c < 3; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                    }
                // The sums are divided with truncation: bytes 255, 255, 255 and 0 give 765 / 4 =
                // 191. The frame's own alpha is dropped and written as 255.
                half[size_t(y) * (kWidth / 2) + size_t(x)] =
                    0xFF000000u | (sum[2] / 4) << 16 | (sum[1] / 4) << 8 | (sum[0] / 4);
            }
        ExpectMatchesGolden(name + (GetParam() == 0 ? "_ja.bmp" : "_en.bmp"), half, kWidth / 2, kHeight / 2);
    }

    gfxtest::EngineDevice engine_{kWidth, kHeight};
    GameFolder folder_{"palette-golden"};
    CStructureTable types_;
};

TEST_P(PaletteGoldenTest, OptionsMovieAndPlayList) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    ASSERT_TRUE(UseLanguage());
    FontSetScope fonts;
    Shoot(WindowOptions, 0, "window_options");
    WindowTable[WindowMovieCapture].width = 300;
    Shoot(WindowMovieCapture, 0, "window_movie_capture");
    WindowTable[WindowPlaylist].height = 300;
    Shoot(WindowPlaylist, 0, "window_play_list");
}

TEST_P(PaletteGoldenTest, ConstructionPalettes) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    ASSERT_TRUE(UseLanguage());
    FontSetScope fonts;
    TrackPaletteGroup.selectedEntry[0] = 3;
    Shoot(WindowBuildPalette, 0, "window_track_palette");
    StationPaletteList.selectedEntry[0] = 1;
    Shoot(WindowBuildPalette, 1, "window_station_palette");
    // Only the action changes from the shot before, so the two station pictures differ by the
    // removal view alone. It is put back to 0 afterwards.
    kvtest::Family<CPaletteWindows>().stationAction = 1;
    Shoot(WindowBuildPalette, 1, "window_station_palette_remove");
    kvtest::Family<CPaletteWindows>().stationAction = 0;
    kvtest::Family<CPaletteWindows>().structureList.selectedEntry[0] = 2;
    Shoot(WindowStructurePalette, 0, "window_structure_palette");
    kvtest::Family<CPaletteWindows>().structureMode = 1;
    Shoot(WindowStructurePalette, 0, "window_structure_palette_remove");
    kvtest::Family<CPaletteWindows>().structureMode = 0;
}

// The generator names the runs, as in Languages/PaletteGoldenTest.ConstructionPalettes/Japanese,
// in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Languages, PaletteGoldenTest, ::testing::Values(0, 1),
    [](const ::testing::TestParamInfo<int>& info) { return info.param == 0 ? "Japanese" : "English"; });

} // namespace
} // namespace kvtest
