// The capture settings windows (96-98): the frame, the preview and the rows
// laid out from the window's size before they paint, the screen copy in the preview (sliding with its window),
// the movie window's even sizes, a check mark per option on; and the
// performance panel's six values from a fixed status record.
#include "ContentsTestSupport.h"
#include "LaidControls.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "ui/BackBufferCopy.h"
#include "ui/windows/CaptureWindow.h"
#include "ui/windows/SidePanelWindowsPaint.h"
#include "ui/contents/WindowContents.h"
#include "ui/WindowClassTable.h"
#include "support/ThreadedSuites.h"

KV_THREADED_SUITE(CaptureWindowsTest);

namespace kvtest {
namespace {

class CaptureWindowsTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        FindAllWindowControlRanges();
        for (int id : {96, 97, 98}) {
            WindowTable[size_t(id)].open = 1;
            WindowTable[size_t(id)].page = 0;
        }
        ClientArea.width = 1023;
        ClientArea.height = 767;
    }
    void Paint(int id, int width) {
        WindowTable[size_t(id)].width = width;
        log_.calls.clear();
        (void)DrawWindowContents(id, 0, 0, 255, 1.0f);
    }
    FontSetScope fonts_;
};

TEST_F(CaptureWindowsTest, PreviewAndRowsFollowTheWidth) {
    EXPECT_EQ(CapturePreviewHeight(300), 208);
    EXPECT_EQ(CapturePreviewHeight(278), 192);
    Paint(97, 300);
    const UiControlRecord& first = UiControlTable[1288];
    EXPECT_EQ(first.y, 270);
    EXPECT_EQ(UiControlTable[1292].y, 270 + 4 * 20);
    EXPECT_EQ(UiControlTable[1284].x, 300 - 25); // the grip
    EXPECT_EQ(UiControlTable[1286].x, 300 - 35);
    // The start button under the last row.
    EXPECT_EQ(UiControlTable[1294].top, 208 + 162);
}

// Before a capture window paints, its frame takes the window's size (the
// grip in the lower right corner, help and close along the top) and its
// option boxes stand under the preview, whose height follows the width;
// the painter draws them, and the ticks over the boxes that are on, where
// they stand and moves none of them.
TEST_F(CaptureWindowsTest, TheFrameAndTheRowsAreLaidOutBeforeTheWindowPaints) {
    struct Case {
        int window, width, height;
        int grip, gripX, gripY, helpX, closeX;
        int firstRow, firstRowY, lastRow, lastRowY;
    };
    const Case cases[] = {
        {WindowStillCapture, 278, 290, 1276, 253, 263, 221, 243, 1280, 254, 1280, 254},
        {WindowMovieCapture, 300, 400, 1284, 275, 373, 243, 265, 1288, 270, 1292, 350},
        {WindowPrint, 361, 330, 1296, 336, 303, 304, 326, 1300, 316, 1301, 336},
    };
    for (int entry : {36, 37, 38, 39, 40, 41}) SetOptionValue(entry, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        WindowRecord& w = WindowTable[std::size_t(c.window)];
        w.width = c.width;
        w.height = c.height;
        CWindowClass& family = WindowObject(c.window);
        family.BeforePaint(c.window, 0, 0);
        const UiControlRecord& body = UiControlTable[std::size_t(w.firstControl)];
        EXPECT_EQ(body.width, c.width);
        EXPECT_EQ(body.height, c.height);
        EXPECT_EQ(UiControlTable[std::size_t(c.grip)].x, c.gripX);
        EXPECT_EQ(UiControlTable[std::size_t(c.grip)].y, c.gripY);
        EXPECT_EQ(UiControlTable[std::size_t(c.grip + 1)].x, c.helpX);
        EXPECT_EQ(UiControlTable[std::size_t(c.grip + 2)].x, c.closeX);
        for (int row : {c.firstRow, c.lastRow}) EXPECT_EQ(UiControlTable[std::size_t(row)].x, 11);
        EXPECT_EQ(UiControlTable[std::size_t(c.firstRow)].y, c.firstRowY);
        EXPECT_EQ(UiControlTable[std::size_t(c.lastRow)].y, c.lastRowY);
        // Other values in, which a painter that laid the window out again
        // would undo.
        PutOtherLayout(w.firstControl, w.lastControl);
        const std::vector<UiControlRecord> laid = LaidControls(w.firstControl, w.lastControl);
        (void)family.Paint(c.window, 0, 0, 255, 1.0f);
        EXPECT_TRUE(LaidControls(w.firstControl, w.lastControl) == laid);
    }
    for (int entry : {36, 37, 38, 39, 40, 41}) SetOptionValue(entry, 0);
}

TEST_F(CaptureWindowsTest, ThePreviewShowsTheScreenCopyOnceTaken) {
    constexpr std::uint32_t kScreen = 0x3060A0, kCleared = 0x102030;
    CBackBufferCopy copy;
    ASSERT_EQ(copy.Create(0.125f), 1);
    SingletonTable.backBufferCopy = &copy;
    const auto paintAt = [&](int width) {
        WindowTable[96].width = width;
        (void)DrawWindowContents(96, 0, 0, 255, 1.0f);
    };
    // No copy yet: the box is black.
    BeginFrame(0xFF000000u | kCleared);
    paintAt(300);
    std::vector<std::uint32_t> frame = Present();
    EXPECT_EQ(Pixel(frame, 150, 120), 0x000000u);
    EXPECT_EQ(Pixel(frame, 5, 120), kCleared) << "left of the window";

    // A copy of a screen of one colour fills the box (178 × 134 at a width
    // of 200), fitted at 4:3.
    BeginFrame(0xFF000000u | kScreen);
    ASSERT_EQ(copy.Refresh(), 1);
    ASSERT_EQ(engine_.device().Clear(0, nullptr, gpu::kClearTarget, 0xFF000000u | kCleared, 1.0f, 0), gpu::kOk);
    paintAt(200);
    frame = Present();
    for (int x : {12, 100, 187}) EXPECT_EQ(Pixel(frame, x, 100), kScreen) << x;
    EXPECT_EQ(Pixel(frame, 100, 37), kScreen);
    EXPECT_EQ(Pixel(frame, 5, 100), kCleared) << "left of the window";
    SingletonTable.backBufferCopy = nullptr;
}

// The windows slide with the main bar when a capture hides them and when
// they come back; the copy slides with its window.
TEST_F(CaptureWindowsTest, TheScreenCopySlidesWithItsWindow) {
    constexpr std::uint32_t kScreen = 0x3060A0, kCleared = 0x102030;
    constexpr int kSlide = 40;
    CBackBufferCopy copy;
    ASSERT_EQ(copy.Create(0.125f), 1);
    SingletonTable.backBufferCopy = &copy;
    WindowTable[96].width = 200;
    BeginFrame(0xFF000000u | kScreen);
    ASSERT_EQ(copy.Refresh(), 1);
    ASSERT_EQ(engine_.device().Clear(0, nullptr, gpu::kClearTarget, 0xFF000000u | kCleared, 1.0f, 0), gpu::kOk);
    WindowTable[WindowMainBar].slideX = kSlide;
    (void)DrawWindowContents(96, 0, 0, 255, 1.0f);
    WindowTable[WindowMainBar].slideX = 0;
    const std::vector<std::uint32_t> frame = Present();
    EXPECT_EQ(Pixel(frame, 30, 100), kCleared) << "in the unslid box, left of the slid window";
    EXPECT_EQ(Pixel(frame, kSlide + 100, 100), kScreen) << "the slid window's box";
    SingletonTable.backBufferCopy = nullptr;
}

TEST_F(CaptureWindowsTest, TheMovieWindowShowsEvenSizes) {
    struct Case {
        int window, width, height;
    };
    for (Case c : {Case{96, 1023, 767}, {97, 1022, 766}, {98, 1023, 767}}) {
        int w = 0, h = 0;
        CaptureShownSize(c.window, w, h);
        EXPECT_EQ(w, c.width) << c.window;
        EXPECT_EQ(h, c.height) << c.window;
    }
}

// The tick is drawn over each box that is on, where the box stands, and
// stays where it is; its drawn record (kept for the test) is the last
// box's.
TEST_F(CaptureWindowsTest, OneCheckMarkPerOptionThatIsOn) {
    for (int entry : {36, 38, 39, 40, 41}) SetOptionValue(entry, 0);
    UiControlTable[1293].flags |= kControlRecorded;
    const int tickY = UiControlTable[1293].y;
    Paint(97, 300);
    EXPECT_EQ(UiControlTable[1293].drawn, 0);
    SetOptionValue(39, 1);
    Paint(97, 300);
    EXPECT_EQ(UiControlTable[1293].drawn, 1);
    EXPECT_EQ(UiControlTable[1293].top, 270 + 2 * 20);
    SetOptionValue(41, 1);
    Paint(97, 300);
    EXPECT_EQ(UiControlTable[1293].top, 270 + 4 * 20); // drawn again on the last row that is on
    EXPECT_EQ(UiControlTable[1293].y, tickY);
}

TEST(PerformancePanel, SixValuesFromAFixedStatusRecord) {
    MemoryStatus s;
    s.values[MemoryStatus::kPageFileInUse] = 6ull << 30; // above 4 GiB
    s.values[MemoryStatus::kWorkingSet] = 52'428'800;
    s.values[MemoryStatus::kAvailPhysical] = 1'500ull << 20;
    s.values[MemoryStatus::kTotalPhysical] = 2'048ull << 20;
    s.values[MemoryStatus::kAvailPageFile] = 5ull << 30;
    s.values[MemoryStatus::kTotalPageFile] = 8ull << 30;
    s.values[MemoryStatus::kAvailTextureMemory] = 256ull << 20;
    const auto v = PerformanceValueTexts(16, s);
    EXPECT_EQ(v[0], "62.50 fps");
    EXPECT_EQ(v[1], "  6291456 KB (6144 MB)");
    EXPECT_EQ(v[2], "    51200 KB (50 MB)");
    EXPECT_EQ(v[3], "1500 MB / 2048 MB");
    EXPECT_EQ(v[4], "5120 MB / 8192 MB");
    EXPECT_EQ(v[5], "   262144 KB (256 MB)");
    EXPECT_EQ(PerformanceValueTexts(0, s)[0], "-");
}

// Each value ends where the panel puts it; a label that would reach into its
// value widens the panel instead (labels start 4 pixels in, 8 pixels apart
// from their values).
TEST(PerformancePanel, LabelsAndValuesNeverOverlap) {
    using Widths = std::array<int, kPerformanceRows>;
    struct Case {
        const char* name;
        Widths labels, values;
        int width;
    } cases[] = {
        {"short labels keep the panel's size", {48, 96, 84, 60, 60, 72}, {54, 132, 120, 102, 108, 126}, 258},
        {"a label that just fits", {48, 96, 84, 130, 60, 72}, {54, 132, 120, 108, 108, 126}, 258},
        {"a long label against a long value", {48, 120, 96, 120, 114, 102}, {54, 132, 120, 114, 114, 132}, 267},
        {"a value wider than the panel", {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 300}, 315},
    };
    constexpr Widths kRightInsets = {7, 3, 3, 8, 8, 3};
    for (const Case& c : cases) {
        const PerformanceLayout layout = LayOutPerformancePanel(c.labels, c.values);
        EXPECT_EQ(layout.width, c.width) << c.name;
        for (std::size_t row = 0; row < kPerformanceRows; ++row) {
            EXPECT_EQ(layout.valueRights[row], layout.width - kRightInsets[row]) << c.name << " row " << row;
            EXPECT_LE(4 + c.labels[row] + kPerformanceLabelGap, layout.valueRights[row] - c.values[row])
                << c.name << " row " << row;
        }
    }
}

TEST_F(CaptureWindowsTest, ThePerformancePanelSizesItselfAndDrawsEnglishLabels) {
    WindowTable[WindowPerformance].open = 1;
    PlayState.realFrameMs = 0;
    log_.calls.clear();
    (void)DrawWindowContents(WindowPerformance, 0, 0, 255, 1.0f);
    EXPECT_EQ(WindowTable[WindowPerformance].width, 258);
    EXPECT_EQ(WindowTable[WindowPerformance].height, 105);
    EXPECT_EQ(UiControlTable[541].x, 235);
    // The labels come from the language: the built-in ones are Japanese.
    EXPECT_NE(std::u16string(GetPerformanceLabel(0)), u"");
}

} // namespace
} // namespace kvtest
