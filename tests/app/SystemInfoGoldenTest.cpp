// Golden pictures of the two system-information panels of the loading
// screen, filled from a fixed machine description so that the text is the
// same on every machine. The panels' font gets a made-up glyph image in
// which every character is a stripe pattern of its own code, so that the
// pictures depend neither on the installed fonts nor on the install data,
// yet change with any character, line or column. The general panel's clock
// and page-file lines are read at drawing time; their rows are left out of
// the comparison. The labels are the US English language file's. Rewrite the
// pictures on purpose with KV_UPDATE_GOLDEN=1.
#include "GoldenImage.h"
#include "app/FixedMachine.h"
#include "gfx/GfxTestSupport.h"

#include "app/GameState.h"
#include "app/SystemInfo.h"
#include "gfx/BitmapFont.h"
#include "gfx/FontSet.h"
#include "support/ThreadedSuites.h"
#include "text/LanguageText.h"
#include "ui/contents/UsEnglishText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>

KV_THREADED_SUITE(SystemInfoGolden);

namespace {

using gfxtest::EngineDevice;

constexpr int kInfoWidth = 512;
constexpr int kPanelX = 4;
constexpr int kPanelY = 4;
constexpr int kLineStep = 14;

// Glyph cells of 16 × 16 for the characters 32-127, sixteen to a row: the
// cell of code c has the bits of c as diagonal stripes, rows 2 to 13.
FontImage StripeGlyphs() {
    FontImage image;
    image.width = 16 * kBitmapFontCell;
    image.height = 6 * kBitmapFontCell;
    image.pixels.assign(size_t(image.width) * size_t(image.height), 0u);
    for (int c = 32; c < 128; ++c) {
        const int left = ((c - 32) % 16) * kBitmapFontCell, top = ((c - 32) / 16) * kBitmapFontCell;
        for (int y = 2; y < 14; ++y)
            for (int x = 0; x < 6; ++x)
                if ((c >> ((x + y) % 7)) & 1)
                    image.pixels[size_t(top + y) * size_t(image.width) + size_t(left + x)] = 0xFFFFFFFFu;
    }
    return image;
}

// Draws one panel of a game state filled from the fixed machine, and
// compares the frame with the golden BMP outside the skipped text rows.
void CheckGolden(const char* name, void (CGameState::*panel)(int, int), int lines, const std::set<int>& skippedLines) {
    const int height = 2 * kPanelY + lines * kLineStep;
    EngineDevice engine(kInfoWidth, height);
    ASSERT_EQ(engine.created(), 1);
    kvtest::TempFolder settings("sysinfo-golden");
    CFontSet fonts(settings.path());
    fonts.Create();
    auto* panelFont = dynamic_cast<CBitmapFont*>(fonts.GetDefaultRenderer());
    ASSERT_NE(panelFont, nullptr);
    ASSERT_EQ(panelFont->SetImage(StripeGlyphs()), 1);
    SingletonTable.fontSet = &fonts;
    std::string error;
    ASSERT_TRUE(kvtest::ReadUsEnglishLanguage(error)) << error;
    CGameState state;

    SystemInfoSources sources;
    sources.root = settings.path();
    sources.providerFactory =
        kvtest::ServeDxDiagTree(BuildMachineDxDiagTree(kvtest::WithOpenDrivers(kvtest::FixedMachine())));
    CSystemInfo info(sources);
    ASSERT_EQ(info.CreateDxDiagReader(), 1);
    ASSERT_EQ(info.CopyDxDiagStrings(state.systemInfo), 1);

    gpu::Device& d = engine.device();
    ASSERT_TRUE(gpu::Succeeded(d.BeginScene()));
    EXPECT_EQ(d.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0xFF000000u, 1.0f, 0), gpu::kOk);
    (state.*panel)(kPanelX, kPanelY);
    EXPECT_EQ(d.EndScene(), gpu::kOk);
    SingletonTable.fontSet = nullptr;
    ResetLanguageText();
    ASSERT_TRUE(gpu::Succeeded(d.Present(nullptr, nullptr)));
    std::vector<uint32_t> frame;
    int32_t w = 0, h = 0;
    d.GetLastPresentedFrame(frame, w, h);
    ASSERT_EQ(w, kInfoWidth);
    ASSERT_EQ(h, height);
    for (int line : skippedLines)
        for (int y = kPanelY + line * kLineStep; y < kPanelY + (line + 1) * kLineStep; ++y)
            std::fill_n(frame.begin() + std::ptrdiff_t(y) * kInfoWidth, kInfoWidth, 0u);

    kvtest::ExpectMatchesGolden(name, frame, kInfoWidth, height);
}

TEST(SystemInfoGolden, DisplayAndSoundPanel) {
    CheckGolden("sysinfo_display_panel.bmp", &CGameState::DrawSystemInfo, 8, {});
}

TEST(SystemInfoGolden, GeneralPanelWithoutItsClockAndPageFileRows) {
    // Row 0 is the time now and row 8 the page file now.
    CheckGolden("sysinfo_general_panel.bmp", &CGameState::DrawGeneralSystemInfo, 10, {0, 8});
}

// The panels' labels come from the language: the program's own texts are
// Japanese, the English file names the media library's version as what it is.
TEST(SystemInfoGolden, LabelsFollowTheLanguage) {
    struct Case {
        SystemInfoLabel label;
        const char16_t* builtIn;
        const char16_t* english;
    } cases[] = {
        {SystemInfoLabel::CurrentTime, u"現在時刻", u"Current Time"},
        {SystemInfoLabel::LibraryVersion, u"SDLバージョン", u"SDL Version"},
        {SystemInfoLabel::CardName, u"カード名", u"Card name"},
        {SystemInfoLabel::SoundCard, u"サウンドカード", u"Sound Card"},
    };
    ResetLanguageText();
    for (const Case& c : cases) EXPECT_EQ(std::u16string(GetSystemInfoLabel(c.label, u"-")), c.builtIn);
    std::string error;
    ASSERT_TRUE(kvtest::ReadUsEnglishLanguage(error)) << error;
    for (const Case& c : cases) EXPECT_EQ(std::u16string(GetSystemInfoLabel(c.label, u"-")), c.english);
    ResetLanguageText();
}

} // namespace
