// Text of the windows: the font chosen per text, the rows a width limit
// takes (hanging stops), the box's rows and lines and its caps, measuring,
// and the picture tables' paths and once-per-reset loading.
#include "ContentsTestSupport.h"

#include "ui/contents/TextDraw.h"

#include <string>
#include "support/ThreadedSuites.h"

KV_THREADED_SUITE(TextDrawTest);
KV_THREADED_SUITE(UiPicturesTest);

namespace kvtest {
namespace {

class TextDrawTest : public ContentsTest {
protected:
    // The characters drawn by each draw: glyph quads are four vertices each.
    std::vector<size_t> GlyphCounts() const {
        std::vector<size_t> counts;
        for (const ScreenDrawCall& c : log_.calls) counts.push_back(c.vertices.size() / 4);
        return counts;
    }
    FontSetScope fonts_;
};

TEST_F(TextDrawTest, NarrowTextsDrawWithTheBitmapFont) {
    DrawTextAt(FontKindAuto, u"ABC", 10, 20, 0, 255, 0x101820);
    ASSERT_EQ(log_.calls.size(), 1u);
    EXPECT_EQ(log_.calls[0].vertices.size(), 12u); // three glyphs
    EXPECT_EQ(log_.calls[0].vertices[0].colour, 0xFF101820u);
    // The slide moves it; kinds 3-35 and a null text draw nothing.
    WindowTable[WindowMainBar].slideX = -4;
    log_.calls.clear();
    DrawTextAt(FontKindAutoNarrow, u"A", 10, 20, 0, 255, 0);
    ASSERT_EQ(log_.calls.size(), 1u);
    EXPECT_EQ(log_.calls[0].vertices[0].x, 10.0f - 4.0f - 0.5f);
    log_.calls.clear();
    DrawTextAt(5, u"ABC", 10, 20, 0, 255, 0);
    DrawTextAt(FontKindAuto, static_cast<const char16_t*>(nullptr), 10, 20, 0, 255, 0);
    EXPECT_TRUE(log_.calls.empty());
}

TEST_F(TextDrawTest, WideTextsDrawAsOneTextImage) {
    if (!fonts_.fonts().GetFont(0) || !fonts_.fonts().GetFont(0)->HasFont()) GTEST_SKIP() << "no font installed";
    DrawTextAt(FontKindAuto, u"A\u65E5", 10, 20, 0, 255, 0);
    ASSERT_EQ(log_.calls.size(), 1u);
    EXPECT_EQ(log_.calls[0].vertices.size(), 4u);
    // Drawn again, the image comes from the cache.
    const int images = fonts_.fonts().TextImageCount(0);
    DrawTextAt(FontKindAuto, u"A\u65E5", 10, 40, 0, 255, 0);
    EXPECT_EQ(fonts_.fonts().TextImageCount(0), images);
}

TEST_F(TextDrawTest, ARowTakesWhatFitsItsLimit) {
    struct Case {
        const char* what;
        std::u16string text;
        size_t taken;
    };
    const Case cases[] = {
        {"cut at the limit", u"ABCDEF", 4},
        {"a final full stop hangs over", u"ABCD.", 5},
        {"a final comma hangs over", u"ABCD,", 5},
        {"a stop before more text does not", u"ABCD.E", 4},
        {"wide characters by two", u"\u65E5\u672C\u8A9E", 2},
        {"the ideographic full stop hangs over", u"\u65E5\u672C\u3002", 3},
        {"the ideographic comma hangs over", u"\u65E5\u672C\u3001", 3},
        {"a wide character needs two units", u"ABC\u65E5", 3},
        {"shorter than the limit", u"AB", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const char16_t* rest = DrawTextRow(c.text.c_str(), 0, 0, 0, FontKindAuto, 255, 0, 4);
        EXPECT_EQ(size_t(rest - c.text.c_str()), c.taken);
    }
    EXPECT_EQ(DrawTextRow(nullptr, 0, 0, 0, FontKindAuto, 255, 0, 4), nullptr);
}

TEST_F(TextDrawTest, ABoxWrapsRowsAndLines) {
    // Limit 4: "ABCDEF" takes two rows, the line feed a third 16 pixels on.
    DrawTextBox(10, u"ABCDEF\nGH", 0, FontKindAuto, 255, 0, 100, 4);
    ASSERT_EQ(GlyphCounts(), (std::vector<size_t>{4, 2, 2}));
    const float ys[] = {100.0f, 116.0f, 132.0f};
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(log_.calls[i].vertices[0].y, ys[i] - 0.5f) << i;

    // At most ten lines.
    log_.calls.clear();
    std::u16string lines;
    for (int i = 0; i < 12; ++i) lines += u"A\n";
    DrawTextBox(10, lines.c_str(), 0, FontKindAuto, 255, 0, 0, 40);
    EXPECT_EQ(log_.calls.size(), 10u);

    // At most ten rows of one line.
    log_.calls.clear();
    const std::u16string longLine(60, u'A');
    DrawTextBox(10, longLine.c_str(), 0, FontKindAuto, 255, 0, 0, 4);
    EXPECT_EQ(log_.calls.size(), 10u);

    // 500 characters or more: nothing.
    log_.calls.clear();
    const std::u16string tooLong(500, u'A');
    DrawTextBox(10, tooLong.c_str(), 0, FontKindAuto, 255, 0, 0, 40);
    EXPECT_TRUE(log_.calls.empty());
    int width = -1, count = -1;
    MeasureTextBlock(tooLong.c_str(), width, count);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(count, 0);
}

// A box keeps one font for all its rows: a row or line of plain letters in a
// text that needs the text font is drawn with the text font too (one text
// image a row), not in the smaller bitmap font (a quad a character).
TEST_F(TextDrawTest, ABoxDrawsAllItsRowsInOneFont) {
    if (!fonts_.fonts().GetFont(0) || !fonts_.fonts().GetFont(0)->HasFont()) GTEST_SKIP() << "no font installed";
    struct Case {
        const char* what;
        std::u16string text;
        std::vector<size_t> glyphs; // per draw: 1 for a text image
    };
    const Case cases[] = {
        {"a plain row after a wide one", u"\u65E5\u672CABCD", {1, 1}},
        {"a plain line before a wide one", u"ABCD\n\u65E5\u672C", {1, 1}},
        {"a plain line after a wide one", u"\u65E5\n\u00C4BC", {1, 1}},
        {"plain lines stay in the bitmap font", u"ABCD\nEF", {4, 2}},
    };
    for (const Case& c : cases) {
        log_.calls.clear();
        DrawTextBox(10, c.text.c_str(), 0, FontKindAuto, 255, 0, 100, 4);
        EXPECT_EQ(GlyphCounts(), c.glyphs) << c.what;
    }
}

TEST_F(TextDrawTest, MeasuringTakesTheWidestLine) {
    int width = 0, lines = 0;
    MeasureTextBlock(u"Ab\n\u65E5\u672C\u8A9E", width, lines);
    EXPECT_EQ(lines, 2);
    // "Ab" in the bitmap font is 8 + 7 = 15; three wide characters 6 × 6.
    EXPECT_EQ(width, 36);
    MeasureTextBlock(u"AbAbAb", width, lines);
    EXPECT_EQ(width, 45);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(StringDisplayWidth(u"A\u65E5"), 3);
    EXPECT_EQ(StringDisplayWidth(nullptr), 0);
}

using UiPicturesTest = ContentsTest;

TEST_F(UiPicturesTest, PicturesLieAtTheirPaths) {
    const std::pair<int, const char*> ui[] = {
        {0, "Graphics\\MENU\\menu00.tga"},
        {2, "Graphics\\MENU\\menu02a.tga"},
        {10, "Works_Loco\\Graphics\\MENU\\menu02i.tga"},
        {12, "Works_Schedule\\Graphics\\MENU\\menu02k.tga"},
        {13, "Graphics\\MENU\\menu02a2.tga"},
        {22, "Works_Loco\\Graphics\\MENU\\menu02j2.tga"},
        {23, "Works_Schedule\\Graphics\\MENU\\menu02k2.tga"},
        {28, "Graphics\\MENU\\sci01a.tga"},
        {53, "Graphics\\MENU\\num0.tga"},
        {62, "Graphics\\MENU\\num9.tga"},
        {63, "Graphics\\MENU\\close01.tga"},
        {64, "Graphics\\MENU\\help01.tga"},
        {86, "Graphics\\MENU\\check00.tga"},
        {88, "Graphics\\MENU\\check02.tga"},
        {101, "Graphics\\MENU\\corner00.tga"},
        {113, "Graphics\\MENU\\corner00.tga"},
        {114, "Graphics\\MENU\\corner01b.tga"},
        {125, "Graphics\\MENU\\win00a.tga"},
        {149, "Graphics\\MENU\\win00c.tga"},
        {160, "Graphics\\MENU\\win11c.tga"},
        {164, "Graphics\\MENU\\win01i.tga"},
        {179, "Graphics\\MENU\\help01b.tga"},
        {180, "Graphics\\land\\snow1.tga"},
        {185, "Graphics\\land\\rain8.tga"},
        {186, "Graphics\\opening\\logo_b01.tga"},
        {197, "Graphics\\opening\\title_logo_c7.tga"},
        {202, "Graphics\\opening\\Congratulations.tga"},
        {219, "Graphics\\opening\\EVENT_LINEAR.tga"},
        {220, "Graphics\\opening\\staff01a.tga"},
        {229, "Graphics\\opening\\staff05b.tga"},
    };
    for (const auto& [index, path] : ui) EXPECT_EQ(UiPicturePath(index), path) << index;
    EXPECT_EQ(UiPicturePath(230), "");
    EXPECT_EQ(UiPicturePath(-1), "");
    const std::pair<int, const char*> faces[] = {
        {0, "Graphics\\Secretary\\face01a.tga"},
        {3, "Graphics\\Secretary\\face01d.tga"},
        {7, "Graphics\\Secretary\\face02c.tga"},
        {19, "Graphics\\Secretary\\face05c.tga"},
        {23, "Graphics\\Secretary\\face06d.tga"},
        {31, "Graphics\\Secretary\\face08d.tga"},
    };
    for (const auto& [index, path] : faces) EXPECT_EQ(FacePicturePath(index), path) << index;
}

TEST_F(UiPicturesTest, AMissingPictureIsTriedOncePerReset) {
    LoadUiPicture(63);
    EXPECT_EQ(UiPictureTable[63].width, 0);
    // The file appears; without a reset the picture is not tried again.
    WritePicture(63, 16, 12, 0xFFFF0000u);
    LoadUiPicture(63);
    EXPECT_EQ(UiPictureTable[63].width, 0);
    ReleaseAllPictures();
    LoadUiPicture(63);
    EXPECT_EQ(UiPictureTable[63].width, 16);
    EXPECT_EQ(UiPictureTable[63].height, 12);
    EXPECT_NE(UiPictureTexture(63), nullptr);
    // Loading again only puts the template back into the quad.
    UiPictureQuad(63)[0].x = 99.0f;
    LoadUiPicture(63);
    EXPECT_EQ(UiPictureQuad(63)[0].x, 0.0f);
    ReleaseUiPicture(63);
    EXPECT_EQ(UiPictureTable[63].width, 0);
    EXPECT_EQ(UiPictureTexture(63), nullptr);
    LoadUiPicture(-1);
    LoadUiPicture(kUiPictureCount);
}

} // namespace
} // namespace kvtest
