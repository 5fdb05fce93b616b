// The station tool window: it closes itself on the frame after its station
// goes, sizes itself by language group and row mode before it paints, maps per-line rows to
// (train, line) by the station's lines, lets a row's fields be clicked by
// the entry's stop mode, and draws values a saved block brought in outside
// the texts as empty cells. Golden pictures in Japanese and US English, in
// both row modes; rewrite them on purpose with KV_UPDATE_GOLDEN=1.
#include "ContentsTestSupport.h"
#include "GoldenImage.h"
#include "LaidControls.h"
#include "UsEnglishText.h"

#include "core/SingletonTable.h"
#include "platform/font/Font.h"
#include "transport/StationList.h"
#include "transport/StationTimetable.h"
#include "ui/ListRows.h"
#include "ui/TimetableEditor.h"
#include "ui/WindowClassTable.h"
#include "ui/WindowLayerState.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/windows/StationWindowPaint.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/WindowContents.h"
#include "support/ThreadedSuites.h"
#include "ui/windows/StationWindow.h"
#include "ui/FamiliesFixture.h"

#include <memory>
#include <string>
#include <vector>

KV_THREADED_SUITE(StationToolWindowTest);

namespace kvtest {
namespace {

constexpr int kX = 20, kY = 30, kLevel = 2;
constexpr int kStation = 3;
constexpr int kBody = 578;
constexpr int kThumb = 585;
constexpr int kFirstCell = 589;

int Cell(int field, int row) { return kFirstCell + 15 * field + row; }
bool Hittable(int id) { return (UiControlTable[std::size_t(id)].flags & kControlHittable) != 0; }

class StationToolWindowTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        ResetLanguageText();
        stations_->Init();
        StationRecord& r = stations_->Records[kStation];
        r.Flags = kStationInUse;
        r.AnchorX = kX;
        r.AnchorY = kY;
        r.AnchorLevel = kLevel;
        r.Index = kStation;
        r.LineCount = 3;
        const char16_t name[] = u"Sakura";
        std::copy(std::begin(name), std::end(name), r.Name);
        ASSERT_EQ(timetables_->ConstructArray(), 1);
        timetables_->InitAll();
        SingletonTable.stationList = stations_.get();
        SingletonTable.stationTimetable = timetables_.get();
        SingletonTable.worldGrid = nullptr;
        ResetTimetableEditorState();
        StationSummary.fill(TimetableEditorEntry{});
        kvtest::Family<CStationWindow>().stationSelection = StationSelectionRecord{};
        kvtest::Family<CStationWindow>().stationSelection.x = kX;
        kvtest::Family<CStationWindow>().stationSelection.y = kY;
        kvtest::Family<CStationWindow>().stationSelection.level = kLevel;
        StationLineCount = 1;
        ListSelectionArrays = ListSelectionRecord{};
        std::copy(std::begin(name), std::end(name), kvtest::Family<CStationWindow>().nameEdit.begin());
        WindowRecord& w = WindowTable[WindowStationTool];
        w.open = 1;
        w.frameStyle = 3;
        (void)BringWindowToFront(WindowStationTool);
        FindWindowControlRange(WindowStationTool);
    }
    void TearDown() override {
        SingletonTable.stationList = nullptr;
        SingletonTable.stationTimetable = nullptr;
        ResetTimetableEditorState();
        StationSummary.fill(TimetableEditorEntry{});
        kvtest::Family<CStationWindow>().stationSelection = StationSelectionRecord{};
        ListSelectionArrays = ListSelectionRecord{};
        StationLineCount = 1;
        ListVisibleRows = kStartListVisibleRows;
        kvtest::Family<CStationWindow>().nameEdit.fill(0);
        ResetLanguageText();
        ContentsTest::TearDown();
    }
    void Draw(int x = 0, int y = 0) {
        for (UiControlRecord& c : UiControlTable) c.drawn = 0;
        log_.calls.clear();
        (void)DrawWindowContents(WindowStationTool, x, y, 255, 1.0f);
    }
    static TimetableEditorEntry& Entry(int train, int line) {
        return StationSummary[std::size_t(SummaryIndex(train, line))];
    }
    static void PerLine(bool on) { Option(OptionId::TimetablePerPlatformLine).value = on ? 1 : 0; }

    // The window, sized by a first draw, against its golden picture.
    void ExpectWindowMatchesGolden(const std::string& name) {
        // Plain pictures for the window's controls.
        std::uint32_t colour = 0xFF5A6C7Eu;
        for (int id = kBody; id <= Cell(8, 14); ++id) {
            const int image = UiControlTable[std::size_t(id)].image;
            if (image <= 1) continue;
            WritePicture(image, 16, 16, colour);
            colour += 0x00070B05u;
        }
        WindowRecord& w = WindowTable[WindowStationTool];
        Draw(); // sizes the window
        const int width = w.width, height = w.height;
        ExpectMatchesGolden(name, DrawWindowInParts(WindowStationTool, 0xFF203040u), width, height);
    }
    // Train 1 departs at 6:05 every two hours and is selected, train 2
    // passes, train 3 departs irregularly (blue), train 4 stops and turns
    // back with load and unload on working days, train 7 waits for an
    // arrival; with per-line rows train 2's line 2 departs at 14:30 alone.
    void FillRows() {
        Entry(0, 0) = {kStopDepartures, 6 * 60 + 5, 120, 0, 0, 0, 1, 0, 0};
        Entry(1, 0) = {kStopPass, 0, 0, 0, 0, 0, 0, 0, 0};
        Entry(2, 0) = {kStopDepartures, 0, 0, 1, 1, 0, 0, 3, 0};
        CStationTimetable::SetSlotFlag15(1, *timetables_->Record(kStation), 2);
        Entry(3, 0) = {kStopStay, 0, 0, 0, 0, 1, 3, 1, 0};
        Entry(6, 0) = {kStopWaitArrival, 0, 0, 0, 0, 0, 2, 2, 0};
        Entry(1, 1) = {kStopDepartures, 14 * 60 + 30, 0, 0, 0, 0, 0, 0, 0};
        ListSelectionArrays.trainRows[0] = 1;
        ListSelectionArrays.trainLines[0][0] = 1;
        ListSelectionArrays.trainLines[1][1] = 1;
    }

    std::unique_ptr<CStationList> stations_ = std::make_unique<CStationList>();
    std::unique_ptr<CStationTimetable> timetables_ = std::make_unique<CStationTimetable>();
};

TEST_F(StationToolWindowTest, ItClosesTheFrameAfterItsStationGoes) {
    FontSetScope fonts;
    Draw();
    EXPECT_EQ(WindowTable[WindowStationTool].open, 1);
    EXPECT_TRUE(UiControlTable[kBody].drawn);
    EXPECT_EQ(ShownStationIndex, kStation);
    stations_->Records[kStation].Flags = 0;
    Draw();
    EXPECT_EQ(WindowTable[WindowStationTool].open, 0);
    EXPECT_FALSE(UiControlTable[kBody].drawn);
}

// 395 × 246 with train rows in the narrow languages; 111 pixels wider in
// the languages 1 to 6; per-line rows add 24 to the train column and show
// 15 rows.
TEST_F(StationToolWindowTest, TheWindowIsSizedByLanguageGroupAndRowMode) {
    FontSetScope fonts;
    const struct {
        int language;
        bool perLine;
        int width, height, rows, page;
    } cases[] = {
        {0, false, 395, 12 * 17 + 42, 12, 1},
        {1, false, 506, 12 * 17 + 42, 12, 1},
        {6, false, 506, 12 * 17 + 42, 12, 1},
        {7, false, 395, 12 * 17 + 42, 12, 1},
        {0, true, 419, 15 * 17 + 42, 15, 2},
        {3, true, 530, 15 * 17 + 42, 15, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "language " << c.language << " per line " << c.perLine);
        Option(OptionId::Language).level = c.language;
        PerLine(c.perLine);
        Draw();
        EXPECT_EQ(WindowTable[WindowStationTool].width, c.width);
        EXPECT_EQ(WindowTable[WindowStationTool].height, c.height);
        EXPECT_EQ(UiControlTable[kBody].width, c.width);
        EXPECT_EQ(ListVisibleRows, c.rows);
        EXPECT_EQ(GuidePage, c.page);
        EXPECT_EQ(UiControlTable[581].x, c.width - 23);
        EXPECT_EQ(UiControlTable[584].y, c.rows * 17 + 25);
        EXPECT_TRUE(UiControlTable[Cell(8, c.rows - 1)].drawn);
        EXPECT_EQ(c.rows == 15, bool(UiControlTable[Cell(0, 14)].drawn));
    }
}

// Before the tool paints, it is laid out for the station shown: the rows
// the list shows, the window's size, the scroll bar's place and thumb, each
// visible row's fields from the scrolled-to row and the name field; the
// painter leaves all of it as it was.
TEST_F(StationToolWindowTest, TheToolIsLaidOutBeforeItPaints) {
    FontSetScope fonts;
    FillRows();
    constexpr int kSkip = -1;
    const struct {
        int language;
        bool perLine;
        int scroll;
        int width, rows, modeFieldX;
        int timesHittable; // row 0's hour field; kSkip unchecked
    } cases[] = {
        {0, false, 0, 395, 12, 65, 1},    // row 0: train 1 departs
        {1, false, 3, 506, 12, 71, 0},    // row 0: train 4 stays
        {0, true, 0, 419, 15, 89, kSkip}, // per line: the train column 24 wider
        {3, true, 2, 530, 15, 95, kSkip},
    };
    const WindowRecord& w = WindowTable[WindowStationTool];
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "language " << c.language << " per line " << c.perLine);
        Option(OptionId::Language).level = c.language;
        CurrentLanguage = c.language;
        PerLine(c.perLine);
        ListVisibleRows = kStartListVisibleRows;
        UiControlTable[kThumb].scrollPos = c.scroll;
        CWindowClass& family = WindowObject(WindowStationTool);
        family.BeforePaint(WindowStationTool, kX, kY);
        EXPECT_EQ(ListVisibleRows, c.rows);
        EXPECT_EQ(w.width, c.width);
        EXPECT_EQ(w.height, c.rows * 17 + 42);
        EXPECT_EQ(UiControlTable[kBody].width, c.width);
        EXPECT_EQ(UiControlTable[kThumb].x, c.width - 14);
        EXPECT_EQ(UiControlTable[kThumb].scrollPos, c.scroll);
        EXPECT_EQ(UiControlTable[std::size_t(Cell(1, 0))].x, c.modeFieldX);
        EXPECT_EQ(UiControlTable[std::size_t(Cell(1, c.rows - 1))].y, 39 + 17 * (c.rows - 1));
        if (c.timesHittable != kSkip) {
            EXPECT_EQ(Hittable(Cell(2, 0)), c.timesHittable == 1);
        }

        // Other values in, which a painter that laid the tool out again
        // would undo.
        const int first = w.firstControl, last = w.lastControl;
        PutOtherLayout(first, last);
        ListVisibleRows = 99;
        WindowTable[WindowStationTool].width += 1;
        WindowTable[WindowStationTool].height += 1;
        const std::vector<UiControlRecord> laid = LaidControls(first, last);
        const int width = w.width, height = w.height;
        (void)family.Paint(WindowStationTool, kX, kY, 255, 1.0f);
        EXPECT_TRUE(LaidControls(first, last) == laid);
        EXPECT_EQ(ListVisibleRows, 99);
        EXPECT_EQ(w.width, width);
        EXPECT_EQ(w.height, height);
        EXPECT_EQ(WindowTable[WindowStationTool].open, 1);
    }
}

TEST_F(StationToolWindowTest, PerLineRowsSplitByTheStationsLines) {
    const struct {
        int n, lines, train, line;
    } cases[] = {
        {0, 3, 0, 0},
        {2, 3, 0, 2},
        {3, 3, 1, 0},
        {5, 3, 1, 2},
        {4, 2, 2, 0},
        {5, 2, 2, 1},
        // A saved count outside 1 to 5 is kept to it.
        {7, 0, 7, 0},
        {7, 9, 1, 2},
    };
    for (const auto& c : cases) {
        const StationToolRow row = StationToolRowOf(c.n, true, c.lines);
        EXPECT_EQ(row.train, c.train) << c.n << " of " << c.lines;
        EXPECT_EQ(row.line, c.line) << c.n << " of " << c.lines;
    }
    EXPECT_EQ(StationToolRowOf(7, false, 3).train, 7);
    EXPECT_EQ(StationToolRowOf(7, false, 3).line, 0);

    // Drawn: with 3 lines the fifth row is train 2's line 2, selected by
    // its own cell; the scroll reaches the last train's last line.
    FontSetScope fonts;
    PerLine(true);
    StationLineCount = 3;
    ListSelectionArrays.trainLines[1][1] = 1;
    Draw();
    EXPECT_EQ(UiControlTable[Cell(0, 4)].drawn, 1);
    UiControlTable[kThumb].scrollPos = 1000;
    Draw();
    EXPECT_EQ(UiControlTable[kThumb].scrollPos, 60 * 3 - 15);
}

// The mode field is always clickable; a passing train nothing else; an
// entry departing by the minutes everything unless marked irregular; any
// other mode the direction and work but not the times.
TEST_F(StationToolWindowTest, TheFieldsOfARowAreClickableByItsStopMode) {
    FontSetScope fonts;
    const struct {
        int mode;
        bool irregular;
        bool times, work;
    } cases[] = {
        {kStopPass, false, false, false},
        {kStopDepartures, false, true, true},
        {kStopDepartures, true, false, true},
        {kStopHourStop, false, false, true},
        {kStopStay, false, false, true},
        {kStopWaitArrival, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " irregular " << c.irregular);
        Entry(0, 0).departureMode = c.mode;
        StationTimetableRecord& r = *timetables_->Record(kStation);
        if (c.irregular)
            CStationTimetable::SetSlotFlag15(1, r, 0);
        else
            CStationTimetable::ClearSlotFlag15(1, r, 0);
        Draw();
        EXPECT_TRUE(Hittable(Cell(1, 0)));
        for (int k = 2; k <= 6; ++k) EXPECT_EQ(Hittable(Cell(k, 0)), c.times) << "field " << k;
        for (int k = 7; k <= 8; ++k) EXPECT_EQ(Hittable(Cell(k, 0)), c.work) << "field " << k;
    }
}

// Values a saved block brought in outside their texts draw nothing in their
// cell (and read nothing past the texts); the rest of the row draws.
TEST_F(StationToolWindowTest, ValuesOutsideTheTextsLeaveTheirCellsEmpty) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    Entry(0, 0) = {kStopStay, 0, 0, 0, 0, 0, 0, 0, 0};
    Draw();
    const std::size_t inRange = log_.calls.size();
    for (const TimetableEditorEntry& e : {TimetableEditorEntry{kStopStay, 0, 0, 0, 0, 2, 0, 0, 0},
             TimetableEditorEntry{kStopStay, 0, 0, 0, 0, 0, -1, 0, 0},
             TimetableEditorEntry{kStopStay, 0, 0, 0, 0, 0, 0, 4, 0}, TimetableEditorEntry{99, 0, 0, 0, 0, 0, 0, 0, 0},
             TimetableEditorEntry{-3, 1 << 30, -7, 0, 0, 0, 0, 0, 0}}) {
        Entry(0, 0) = e;
        Draw();
        EXPECT_LT(log_.calls.size(), inRange);
        EXPECT_TRUE(UiControlTable[Cell(8, 0)].drawn);
    }
}

TEST_F(StationToolWindowTest, TrainRowsInJapanese) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    Option(OptionId::Language).level = 0;
    FillRows();
    ExpectWindowMatchesGolden("contents_station_tool_ja.bmp");
}

TEST_F(StationToolWindowTest, LineRowsInJapanese) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    Option(OptionId::Language).level = 0;
    PerLine(true);
    StationLineCount = 3;
    FillRows();
    ExpectWindowMatchesGolden("contents_station_tool_lines_ja.bmp");
}

// The station's name field starts after the header's caption: a caption
// wider than the train column ("Station name") pushes the field right, a
// short one ("駅名") leaves it at the column.
TEST_F(StationToolWindowTest, TheNameFieldNeverCoversTheHeadersCaption) {
    FontSetScope fonts;
    struct Case {
        const char* what;
        const char16_t* caption;
        int trainColumn;
    } cases[] = {
        {"an English caption", u"Station name", 64},
        {"a German caption", u"Bahnhofsname", 70},
        {"a Japanese caption", u"\u99C5\u540D", 64},
        {"no caption", u"", 64},
    };
    for (const Case& c : cases) {
        int width = 0, lines = 0;
        MeasureTextBlock(c.caption, width, lines);
        const int left = StationNameFieldLeft(c.trainColumn, c.caption);
        EXPECT_GE(left, c.trainColumn) << c.what;
        EXPECT_GE(left, 1 + kCaptionLeftInset + width + kStationNameCaptionGap) << c.what;
        // The column is left alone when the caption fits it.
        if (1 + kCaptionLeftInset + width + kStationNameCaptionGap <= c.trainColumn)
            EXPECT_EQ(left, c.trainColumn) << c.what;
        else
            EXPECT_EQ(left, 1 + kCaptionLeftInset + width + kStationNameCaptionGap) << c.what;
    }
    // The English caption is wider than the train column.
    int width = 0, lines = 0;
    MeasureTextBlock(u"Station name", width, lines);
    EXPECT_GT(StationNameFieldLeft(64, u"Station name"), 64) << width;
}

TEST_F(StationToolWindowTest, TrainRowsInEnglish) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    std::string error;
    ASSERT_TRUE(ReadUsEnglishLanguage(error)) << error;
    Option(OptionId::Language).level = 1;
    FillRows();
    ExpectWindowMatchesGolden("contents_station_tool_en.bmp");
}

TEST_F(StationToolWindowTest, LineRowsInEnglish) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    std::string error;
    ASSERT_TRUE(ReadUsEnglishLanguage(error)) << error;
    Option(OptionId::Language).level = 1;
    PerLine(true);
    StationLineCount = 3;
    FillRows();
    ExpectWindowMatchesGolden("contents_station_tool_lines_en.bmp");
}

} // namespace
} // namespace kvtest
