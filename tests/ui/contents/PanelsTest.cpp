// Panels, frames and grids: the dimming behind the front dialog and its
// exceptions, row panels of one to three rows, the grid's line offsets,
// the isometric grid's period, the frame's corner piece by resizability
// and the pulsing label's alphas.
#include "ContentsTestSupport.h"

#include "ui/contents/ControlDraw.h"
#include "ui/contents/Panels.h"
#include "support/ThreadedSuites.h"

// Checks panel, grid and frame drawing through two traces it leaves: the vertices recorded in
// log_.calls and the drawn marks in UiControlTable. Input goes through shared state, FrontDialog
// and the record of window 93, as well as through arguments, so a test sets that state before it
// calls the drawing. Where several cases draw in one test, the log or the marks under check are
// cleared between them, or an earlier case would show up in the next.
KV_THREADED_SUITE(PanelsTest);

namespace kvtest {
namespace {

using PanelsTest = ContentsTest;

TEST_F(PanelsTest, DialogsBehindTheFrontOneAreDimmed) {
    struct Case {
        int front, window, want;
    };
    // The 50 passed below is a percentage: a dimmed window gets 200 * 50 / 100 = 100, an exempt
    // one keeps 200. Exemption depends on the pair, not on the window alone: behind 128, window 95
    // keeps its alpha while 90 is dimmed. A front of 0 still dims window 90.
    const Case cases[] = {
        {93, 90, 100},
        {90, 90, 200},
        {93, 60, 200},
        {93, 104, 100},
        {93, 96, 200},
        {0, 90, 100},
        {128, 95, 200},
        {129, 89, 200},
        {128, 90, 100},
        {95, 89, 200},
        {89, 95, 200},
        {138, 92, 200},
        {139, 92, 200},
        {138, 93, 100},
    };
    for (const Case& c : cases) {
        FrontDialog = c.front;
        EXPECT_EQ(DimAlphaBehindFront(200, c.window, 50), c.want) << c.front << " " << c.window;
    }
    // Without a percentage argument 90 per cent is used, so 200 becomes 180.
    FrontDialog = 93;
    EXPECT_EQ(DimWindowAlphaBehindFront(200, 90), 180);
}

TEST_F(PanelsTest, RowPanelsGrowBodyAndSeparatorsWithTheirRows) {
    WindowTable[93].frameStyle = 2;
    WindowTable[93].x = 10;
    WindowTable[93].y = 20;
    const std::uint32_t header = 0xFF000000u | FrameStyleColours[2][8];
    const std::uint32_t body = 0xFF000000u | FrameStyleColours[2][9];
    const std::uint32_t separator = 0xFF000000u | FrameStyleColours[2][7];
    struct Case {
        int rows, limit;
        std::vector<std::uint32_t> colours;
        std::vector<float> separatorYs;
    };
    // Separators start below the second row, so there are rows - 2 of them unless the limit is
    // lower; -1 sets no limit. At 18 a row, four rows put them at 20 + 5 + 36 = 61 and 20 + 5 + 54
    // = 79.
    const Case cases[] = {
        {1, -1, {header}, {}},
        {2, -1, {header, body}, {}},
        {3, -1, {header, body, separator}, {20 + 5 + 36}},
        {4, -1, {header, body, separator, separator}, {20 + 5 + 36, 20 + 5 + 54}},
        {4, 1, {header, body, separator}, {20 + 5 + 36}},
        {4, 0, {header, body}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, limit " << c.limit);
        log_.calls.clear();
        DrawRowPanel(93, 0, 5, 100, c.rows, -1, 255, 0, 0, 0, c.limit);
        std::vector<std::uint32_t> colours;
        std::vector<float> ys;
        for (const ScreenDrawCall& call : log_.calls) {
            colours.push_back(call.vertices[0].colour);
            if (call.primitive == gpu::PrimitiveType::LineStrip) ys.push_back(call.vertices[0].y);
        }
        EXPECT_EQ(colours, c.colours);
        EXPECT_EQ(ys, c.separatorYs);
    }
}

TEST_F(PanelsTest, RowPanelCornersByRows) {
    WindowTable[93].frameStyle = 2;
    for (int rows : {1, 2}) {
        SCOPED_TRACE(rows);
        // Both corners are unmarked for each pass, because the one-row pass marks 1751 and the
        // two-row pass expects it clear.
        for (int id : {1749 + 2, 1761 + 2}) UiControlTable[size_t(id)].drawn = 0;
        DrawRowPanelSimple(93, 0, 0, 100, rows, -1, 255, kCornerLowerLeft);
        EXPECT_EQ(UiControlTable[1749 + 2].drawn, rows == 1 ? 1 : 0);
        EXPECT_EQ(UiControlTable[1761 + 2].drawn, rows == 1 ? 0 : 1);
    }
}

TEST_F(PanelsTest, GridLinesFollowTheScrollOffset) {
    DrawGrid16(21, 255, 40, 10, 100, 64);
    std::vector<float> horizontal;
    for (const ScreenDrawCall& c : log_.calls)
        if (c.primitive == gpu::PrimitiveType::LineStrip && c.vertices[0].y == c.vertices[1].y &&
            (c.vertices[0].colour & 0xFFFFFFu) == 0xD7E4ED)
            horizontal.push_back(c.vertices[0].y);
    // Lines lie 16 apart, shifted by the scroll's remainder: 21 % 16 = 5 gives 105, 121 and 137.
    // The exact comparison also rules out a fourth line at 153.
    EXPECT_EQ(horizontal, (std::vector<float>{105.0f, 121.0f, 137.0f}));
    // A cell of 0 draws nothing.
    log_.calls.clear();
    DrawGridMajor(255, 4, 40, 10, 100, 64, 0);
    EXPECT_TRUE(log_.calls.empty());
}

TEST_F(PanelsTest, TheIsometricOffsetComesIntoOnePeriod) {
    struct Case {
        int x, y, wantX, wantY;
    };
    // Both coordinates move together: one step of 38 and 20 takes (-10, 5) to (28, 25) and (38,
    // 20) to (0, 0).
    const Case cases[] = {
        {-10, 5, 28, 25},
        {100, 0, 37, 5},
        {0, 0, 0, 0},
        {38, 20, 0, 0},
        {-2'000'000'000, -2'000'000'000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        int x = c.x, y = c.y;
        NormaliseIsoGridOffset(x, y);
        // The far negative case is checked for its sign only; the zeros in its row are not
        // compared.
        if (c.x > -1000) {
            EXPECT_EQ(x, c.wantX);
            EXPECT_EQ(y, c.wantY);
        }
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
    }
    DrawIsoGrid(-10, 100, 10, 60, 80, 5, 255);
    EXPECT_GT(log_.calls.size(), 10u);
}

TEST_F(PanelsTest, AResizableFrameShowsItsGripCorner) {
    WindowRecord& w = WindowTable[93];
    w.width = 200;
    w.height = 150;
    for (int resizable : {0, 1}) {
        SCOPED_TRACE(resizable);
        // A maximum width of 0 means a fixed frame. Exactly one of the two corner controls may be
        // marked in either case.
        w.maxWidth = resizable ? 400 : 0;
        UiControlTable[1813].drawn = UiControlTable[1814].drawn = 0;
        DrawWindowFrame(93, 255);
        EXPECT_EQ(UiControlTable[1813].drawn, resizable ? 0 : 1);
        EXPECT_EQ(UiControlTable[1814].drawn, resizable ? 1 : 0);
    }
}

TEST_F(PanelsTest, ThePulsingLabelsAlphas) {
    struct Case {
        std::int64_t t;
        int outline, fill;
    };
    // The pulse repeats every 1200 and is lowest at 600, so 1800 equals 600. At 900 the outline
    // has gained 150, from 30 to 180; the same gain would lift the fill from 130 to 280, so it
    // stops at 255.
    const Case cases[] = {{600, 30, 130}, {0, 255, 255}, {1200, 255, 255}, {900, 180, 255}, {1800, 30, 130}};
    for (const Case& c : cases) {
        int a = 0, b = 0;
        PulsingLabelAlphas(c.t, a, b);
        EXPECT_EQ(a, c.outline) << c.t;
        EXPECT_EQ(b, c.fill) << c.t;
    }
}

} // namespace
} // namespace kvtest
