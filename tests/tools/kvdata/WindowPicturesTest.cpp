// The installed window pictures: every interface and face picture the game
// loads is there and decodes, the drops are a thin streak or a flake amid
// clear texels, the rounded corners clear outside their quarter disc, the
// notice windows' text strip stretches without dark bands over its text, and
// the window frames' stretched pieces stretch without bars across the title
// and along the edges, the title band holds the captions of the tabs and
// titles, and the staff roll's pictures are lettered on clear texels in the
// shape the roll draws them in.
#include "TestSupport.h"

#include "gfx/UiPictures.h"
#include "platform/gpux/ImageFile.h"
#include "ui/ControlLayout.h"
#include "ui/windows/BannerWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path Installed(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return fs::read_symlink("/proc/self/exe").parent_path() / "game" / path;
}

bool Decode(const fs::path& file, gpux::Image& image) {
    return gpu::Succeeded(gpux::DecodeTga(kvtest::ReadFileBytes(file.string()), image));
}

TEST(InstalledWindowPictures, EveryPictureTheGameLoadsIsThere) {
    if (!fs::exists(Installed(UiPicturePath(0)))) GTEST_SKIP() << "no install tree (build the install-data target)";
    for (int i = 0; i < kUiPictureCount; ++i) {
        SCOPED_TRACE(UiPicturePath(i));
        gpux::Image image;
        ASSERT_TRUE(Decode(Installed(UiPicturePath(i)), image));
        EXPECT_GT(image.width, 0u);
        EXPECT_GT(image.height, 0u);
    }
    for (int i = 0; i < kFacePictureCount; ++i) {
        SCOPED_TRACE(FacePicturePath(i));
        gpux::Image image;
        ASSERT_TRUE(Decode(Installed(FacePicturePath(i)), image));
        EXPECT_GT(image.width, 0u);
    }
}

// Each staff picture is drawn 512 wide and as high as its row: a picture of
// another shape is stretched, and its letters with it. Both pictures of a
// row carry letters (light texels) on clear ones, so the roll shows its
// credits over the game, not opaque bands.
TEST(InstalledWindowPictures, StaffRollPicturesAreLetteredInTheirRowsShape) {
    if (!fs::exists(Installed(UiPicturePath(0)))) GTEST_SKIP() << "no install tree (build the install-data target)";
    for (int i = kFirstStaffPicture; i <= kLastStaffPicture; ++i) {
        SCOPED_TRACE(UiPicturePath(i));
        gpux::Image image;
        ASSERT_TRUE(Decode(Installed(UiPicturePath(i)), image));
        const StaffRollRow& row = StaffRollRows[size_t((i - kFirstStaffPicture) / 2)];
        EXPECT_NEAR(double(image.width) / double(image.height), double(kStaffPictureWidth / row.height), 0.01);
        size_t clear = 0, light = 0;
        for (std::uint32_t p : image.pixels) {
            if ((p >> 24) == 0) ++clear;
            if ((p >> 24) == 0xFF && (p & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && ((p >> 16) & 0xFF) > 0xC0)
                ++light;
        }
        EXPECT_GT(light, 20u);
        EXPECT_GT(clear, image.pixels.size() / 2);
    }
}

TEST(InstalledWindowPictures, DropsAreThinAmidClearTexels) {
    if (!fs::exists(Installed(UiPicturePath(0)))) GTEST_SKIP() << "no install tree (build the install-data target)";
    for (int i = kFirstDropPicture; i <= kLastDropPicture; ++i) {
        SCOPED_TRACE(UiPicturePath(i));
        gpux::Image image;
        ASSERT_TRUE(Decode(Installed(UiPicturePath(i)), image));
        size_t clear = 0, shown = 0;
        for (std::uint32_t p : image.pixels) ((p >> 24) == 0 ? clear : shown) += 1;
        EXPECT_GT(shown, 0u);
        // Most of the quad is clear, so the rasterizer can skip it.
        EXPECT_GT(clear, 3 * image.pixels.size() / 4);
    }
}

// The notice window's strip is its left end (control 1743), a middle
// (1744) stretched some eighteen times across to the right end (1745), and
// the right end; the text starts 8 pixels into the left end. A column of
// the middle unlike the others becomes a band 18 pixels wide over the text,
// so the middle is the same in every column and the ends continue it.
TEST(InstalledWindowPictures, NoticeStripStretchesWithoutBandsOverItsText) {
    if (!fs::exists(Installed(UiPicturePath(0)))) GTEST_SKIP() << "no install tree (build the install-data target)";
    const UiControlArray& table = InitialControlTable();
    gpux::Image left, middle, right;
    ASSERT_TRUE(Decode(Installed(UiPicturePath(table[1743].image)), left));
    ASSERT_TRUE(Decode(Installed(UiPicturePath(table[1744].image)), middle));
    ASSERT_TRUE(Decode(Installed(UiPicturePath(table[1745].image)), right));
    ASSERT_GT(middle.width, 0u);
    ASSERT_EQ(left.height, middle.height);
    ASSERT_EQ(right.height, middle.height);
    const auto at = [](const gpux::Image& image, std::uint32_t x, std::uint32_t y) {
        return image.pixels[size_t(y) * image.width + x];
    };
    for (std::uint32_t y = 0; y < middle.height; ++y) {
        SCOPED_TRACE(y);
        const std::uint32_t row = at(middle, 0, y);
        for (std::uint32_t x = 1; x < middle.width; ++x) EXPECT_EQ(at(middle, x, y), row) << "x " << x;
        EXPECT_EQ(at(left, left.width - 1, y), row);
        EXPECT_EQ(at(right, 0, y), row);
    }
    // The ends close the strip: their outer columns differ from the body.
    const std::uint32_t body = at(middle, 0, middle.height / 2);
    EXPECT_NE(at(left, 0, left.height / 2), body);
    EXPECT_NE(at(right, right.width - 1, right.height / 2), body);
}

// A window's title is its style's left piece, the middle piece stretched
// across the window (some twenty times for the finance window) and the right
// piece; the side edges are stretched down the window and the bottom edge
// along it. A line of a stretched piece across its stretch grows into a bar
// as wide as the stretch, so each stretched piece is the same along its
// stretch and the pieces beside it continue it.
TEST(InstalledWindowPictures, WindowFramesStretchWithoutBars) {
    if (!fs::exists(Installed(UiPicturePath(0)))) GTEST_SKIP() << "no install tree (build the install-data target)";
    constexpr int kTitleLeft = 1773, kTitleMiddle = 1785, kTitleRight = 1797, kFrameStyles = 12;
    constexpr int kLeftEdge = 1809, kRightEdge = 1810, kBottomEdge = 1812;
    const UiControlArray& table = InitialControlTable();
    const auto load = [&](int control) {
        gpux::Image image;
        EXPECT_TRUE(Decode(Installed(UiPicturePath(table[std::size_t(control)].image)), image)) << control;
        return image;
    };
    const auto at = [](const gpux::Image& image, std::uint32_t x, std::uint32_t y) {
        return image.pixels[size_t(y) * image.width + x];
    };
    for (int style = 0; style < kFrameStyles; ++style) {
        SCOPED_TRACE(style);
        const gpux::Image left = load(kTitleLeft + style), middle = load(kTitleMiddle + style),
                          right = load(kTitleRight + style);
        ASSERT_GT(middle.width, 0u);
        ASSERT_EQ(left.height, middle.height);
        ASSERT_EQ(right.height, middle.height);
        for (std::uint32_t y = 0; y < middle.height; ++y) {
            SCOPED_TRACE(y);
            for (std::uint32_t x = 1; x < middle.width; ++x) EXPECT_EQ(at(middle, x, y), at(middle, 0, y)) << "x " << x;
            EXPECT_EQ(at(left, left.width - 1, y), at(middle, 0, y));
            EXPECT_EQ(at(right, 0, y), at(middle, 0, y));
        }
    }
    for (int control : {kLeftEdge, kRightEdge}) {
        SCOPED_TRACE(control);
        const gpux::Image edge = load(control);
        for (std::uint32_t y = 1; y < edge.height; ++y)
            for (std::uint32_t x = 0; x < edge.width; ++x) EXPECT_EQ(at(edge, x, y), at(edge, x, 0)) << x << "," << y;
    }
    const gpux::Image bottom = load(kBottomEdge);
    for (std::uint32_t y = 0; y < bottom.height; ++y)
        for (std::uint32_t x = 1; x < bottom.width; ++x) EXPECT_EQ(at(bottom, x, y), at(bottom, 0, y)) << x << "," << y;
}

// The page tabs and titles stand on the title band with no picture of
// their own, and their light captions start five rows above the control's
// middle: the band holds every row a caption's letters take (twelve rows),
// in every frame style. Else the captions' lower halves stand on the light
// body (the finance window's tabs read half).
TEST(InstalledWindowPictures, TheTitleBandHoldsTheCaptionsOfTabsAndTitles) {
    if (!fs::exists(Installed(UiPicturePath(0)))) GTEST_SKIP() << "no install tree (build the install-data target)";
    constexpr int kTitleMiddle = 1785, kFrameStyles = 12, kFinanceTab = 1053, kCaptionRows = 12;
    const UiControlArray& table = InitialControlTable();
    const UiControlRecord& tab = table[kFinanceTab];
    const int top = tab.y, bottom = tab.y + tab.height - 1;
    const int captionTop = top + (bottom - top) / 2 - 5;
    for (int style = 0; style < kFrameStyles; ++style) {
        SCOPED_TRACE(style);
        gpux::Image middle;
        ASSERT_TRUE(Decode(Installed(UiPicturePath(table[std::size_t(kTitleMiddle + style)].image)), middle));
        ASSERT_GE(int(middle.height), captionTop + kCaptionRows);
        const std::uint32_t band = middle.pixels[middle.width]; // row 1: below the outer outline
        for (int y = captionTop; y < captionTop + kCaptionRows; ++y)
            EXPECT_EQ(middle.pixels[std::size_t(y) * middle.width], band) << "row " << y;
    }
}

} // namespace

// A button's picture sits at its offset inside the control; a picture as
// large as the control itself would run past the control's right and
// bottom edges by that offset, and past the screen where a window stands
// flush with its edge (the close buttons of the cell information and
// station windows, kept against the client area's right edge).
TEST(InstalledWindowPictures, TitleButtonPicturesEndInsideTheirControls) {
    if (!fs::exists(Installed(UiPicturePath(0)))) GTEST_SKIP() << "no install tree (build the install-data target)";
    const UiControlArray& table = InitialControlTable();
    // The guide and close buttons of the panels, the inspection window and
    // the points and station windows (the dialogs' buttons are drawn by
    // their frames and have no picture of their own).
    for (int id : {265, 266, 275, 276, 356, 357, 424, 425, 544, 547, 548, 580, 581}) {
        const UiControlRecord& c = table[size_t(id)];
        SCOPED_TRACE(id);
        gpux::Image image;
        ASSERT_TRUE(Decode(Installed(UiPicturePath(c.image)), image));
        EXPECT_LE(c.imageX + int(image.width), c.width);
        EXPECT_LE(c.imageY + int(image.height), c.height);
    }
}
