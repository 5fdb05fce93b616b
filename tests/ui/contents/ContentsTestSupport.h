#pragma once
// The 2D layer's tests: a headless engine device of a small target in the
// singleton table, a log of the 2D draws, a game folder for the pictures,
// and the window, control and option tables at their program-start values.
#include "gfx/GfxTestSupport.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "gfx/BitmapFont.h"
#include "gfx/FontSet.h"
#include "sim/GameClock.h"
#include "text/LanguageText.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/WindowLayer.h"
#include "ui/WindowTable.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/WindowContents.h"
#include "gfx/UiPictures.h"

#include <gtest/gtest.h>

#include <limits>

#include <cstdint>
#include <memory>
#include <vector>

namespace kvtest {

// A font set in the singleton table whose bitmap font 4 has a plain glyph
// atlas (every cell a filled box), so ASCII text draws one quad per
// character.
class FontSetScope {
public:
    FontSetScope() : settings_("contents-fonts"), fonts_(settings_.path()) {
        fonts_.Create();
        if (auto* narrow = dynamic_cast<CBitmapFont*>(fonts_.GetFont(4))) {
            // Each character's cell holds a pattern of its code's bits, so
            // texts differ in pictures as they do in characters.
            FontImage image;
            image.width = image.height = 256;
            image.pixels.assign(size_t(256) * 256, 0u);
            for (int c = 32; c < 128; ++c) {
                const int left = ((c - 32) % 16) * 16, top = ((c - 32) / 16) * 16;
                for (int y = 2; y < 14; ++y)
                    for (int x = 0; x < 6; ++x)
                        if ((c >> ((x + y) % 7)) & 1)
                            image.pixels[size_t(top + y) * 256 + size_t(left + x)] = 0xFFFFFFFFu;
            }
            (void)narrow->SetImage(image);
        }
        SingletonTable.fontSet = &fonts_;
    }
    ~FontSetScope() { SingletonTable.fontSet = nullptr; }
    FontSetScope(const FontSetScope&) = delete;
    FontSetScope& operator=(const FontSetScope&) = delete;
    CFontSet& fonts() { return fonts_; }

private:
    TempFolder settings_;
    CFontSet fonts_;
};

// The window, control and option tables at their program-start values, the
// clip cleared, no pictures loaded, and a client area of the given size.
inline void ResetContentsTables(int width, int height) {
    ResetWindowTablesToInitial();
    UiControlTable = InitialControlTable();
    ResetOptionTable();
    ClearClipRect();
    ReleaseAllPictures();
    SetPanelHighlightColours();
    CurrentLanguage = 0;
    PlayState.realFrameMs = 16;
    ClientArea = ClientAreaRecord{width, height, 48, 0};
}

class ContentsTest : public ::testing::Test {
protected:
    static constexpr int kTargetWidth = 320;
    static constexpr int kTargetHeight = 240;

    void SetUp() override { ResetTables(); }
    void TearDown() override { ResetTables(); }

    static void ResetTables() { ResetContentsTables(kTargetWidth, kTargetHeight); }

    // The presented frame after the draws (0xAARRGGBB per pixel).
    std::vector<std::uint32_t> Present() {
        gpu::Device& d = engine_.device();
        EXPECT_EQ(d.EndScene(), gpu::kOk);
        EXPECT_TRUE(gpu::Succeeded(d.Present(nullptr, nullptr)));
        std::vector<std::uint32_t> frame;
        std::int32_t w = 0, h = 0;
        d.GetLastPresentedFrame(frame, w, h);
        EXPECT_EQ(w, kTargetWidth);
        EXPECT_EQ(h, kTargetHeight);
        return frame;
    }
    // Starts a frame cleared to black.
    void BeginFrame(std::uint32_t clear = 0xFF000000u) {
        gpu::Device& d = engine_.device();
        ASSERT_TRUE(gpu::Succeeded(d.BeginScene()));
        ASSERT_EQ(d.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, clear, 1.0f, 0), gpu::kOk);
    }
    // A window larger than the target, drawn once per part of the target's
    // size at a shifted origin, the parts put together (width × height of
    // the window as it stands).
    std::vector<std::uint32_t> DrawWindowInParts(int window, std::uint32_t clear) {
        WindowRecord& w = WindowTable[std::size_t(window)];
        const int width = w.width, height = w.height;
        std::vector<std::uint32_t> whole(std::size_t(width) * std::size_t(height));
        for (int top = 0; top < height; top += kTargetHeight)
            for (int left = 0; left < width; left += kTargetWidth) {
                BeginFrame(clear);
                w.x = -left;
                w.y = -top;
                (void)DrawWindowContents(window, w.x, w.y, 255, 1.0f);
                const std::vector<std::uint32_t> frame = Present();
                for (int y = 0; y < kTargetHeight && top + y < height; ++y)
                    for (int x = 0; x < kTargetWidth && left + x < width; ++x)
                        whole[std::size_t(top + y) * std::size_t(width) + std::size_t(left + x)] =
                            frame[std::size_t(y) * kTargetWidth + std::size_t(x)];
            }
        return whole;
    }
    static std::uint32_t Pixel(const std::vector<std::uint32_t>& frame, int x, int y) {
        return frame[std::size_t(y) * kTargetWidth + std::size_t(x)] & 0xFFFFFFu;
    }
    // A picture file of a solid colour at the picture's path.
    void WritePicture(int index, int width, int height, std::uint32_t argb) {
        ASSERT_TRUE(gfxtest::WriteSolidTga(
            folder_.Path(GamePath(UiPicturePath(index))), std::uint32_t(width), std::uint32_t(height), argb));
    }
    static std::string GamePath(std::string path) {
        for (char& c : path)
            if (c == '\\') c = '/';
        return path;
    }

    gfxtest::EngineDevice engine_{kTargetWidth, kTargetHeight};
    gfxtest::DrawLog log_;
    GameFolder folder_{"contents"};
};

} // namespace kvtest
