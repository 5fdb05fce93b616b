// The lists' scrolling (thumb updates, arrows, wheel, track clicks, thumb
// drags) and the shared row selections (trains, per-line cells, play list).
#include "core/OptionTable.h"
#include "sim/PropertyMarkers.h"
#include "transport/VehicleCatalog.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "ui/KeyCodes.h"
#include "ui/ListRows.h"
#include "ui/PointerFixture.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/contents/UiTextures.h"
#include "ui/windows/PlaylistWindow.h"
#include "ui/windows/PaletteWindows.h"
#include "ui/windows/GameMenuWindow.h"
#include "ui/FamiliesFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// Drives the scrolling and selection functions of the lists on the program's own global tables and
// checks what they leave there. A test sets a list's row count or height, its index or the
// pointer, calls one function, then reads the index and the thumb's y back from the thumb's record
// in UiControlTable. Selection tests set the held keys first, then read the flags in
// ListSelectionArrays and the focus in SelectedTrain or the playlist's currentRow. These globals
// outlive a test, so Reset runs before and after each one, and also between the cases that share a
// test.
class ListRowsTest : public kvtest::PointerFixture {
protected:
    void SetUp() override {
        PointerFixture::SetUp();
        Reset();
    }
    void TearDown() override {
        Reset();
        ClientScreenRect = ScreenRectRecord{};
        PointerFixture::TearDown();
    }
    // Touches neither the options, the window records, the held keys nor the scroll indices, so an
    // option set before a Reset in mid-test still holds after it. StationLineCount goes back to 1,
    // so a test that needs more lines must set it again after calling this.
    static void Reset() {
        ListSelectionArrays = ListSelectionRecord{};
        ListVisibleRows = kStartListVisibleRows;
        StationLineCount = 1;
        LineSelectionAnchor = SelectedLine = 0;
        SelectedTrain = 0;
        kvtest::Family<CPlaylistWindow>().rows = PlaylistWindowRecord{};
        PropertyMarkerList.shownCount = kPropertyMarkersShownAtLeast;
        VehicleListCount = 0;
        kvtest::Family<CGameMenuWindow>().fileListScrollHeight = 4 * kFileListRowHeight;
        kvtest::Family<CPaletteWindows>().buildListHeight = {496, 448};
        kvtest::Family<CPaletteWindows>().structureListHeight = 400;
    }
    // A list's index lives in the scrollPos of its thumb's control record. This returns a
    // reference, so tests can plant out-of-range values; writing through it does not move the
    // thumb, which keeps its y until an update places it.
    static int32_t& Index(ListId list) { return UiControlTable[std::size_t(ListScrollBarOf(list).thumb)].scrollPos; }
    static int ThumbY(ListId list) { return UiControlTable[std::size_t(ListScrollBarOf(list).thumb)].y; }
    // The keys held for the next selection.
    void Hold(std::initializer_list<int> keys) {
        // Clearing first makes each call replace the earlier keys instead of adding to them;
        // Hold({}) releases everything.
        devices.keys.fill(0);
        for (int k : keys) devices.keys[std::size_t(k)] = 0x80;
    }
    // Gives the flagged slots in ascending order, so expected lists are written sorted, whatever
    // the order of the clicks.
    static std::vector<int> SelectedTrains() {
        std::vector<int> out;
        for (int k = 0; k < kTrainListRows; ++k)
            if (ListSelectionArrays.trainRows[std::size_t(k)]) out.push_back(k);
        return out;
    }
};

// Each list's thumb at both ends of its range: exact values of the thumb
// formulas, truncated after the float computation.
TEST_F(ListRowsTest, ThumbsAtBothEnds) {
    // These sizes give the lists a range to scroll: the last index is the row count less the rows
    // in view, so 40 markers with 13 in view end at 27, 120 vehicles with 11 in view at 109, and
    // 40 playlist rows with 10 in view at 30.
    kvtest::Family<CGameMenuWindow>().fileListScrollHeight = 10 * kFileListRowHeight;
    PropertyMarkerList.shownCount = 40;
    VehicleListCount = 120;
    kvtest::Family<CPlaylistWindow>().rows.rowCount = 40;
    kvtest::Family<CPlaylistWindow>().rows.visibleRows = 10;
    struct Case {
        ListId list;
        int last;
        int topY, bottomY;
    };
    // The playlist's lowest thumb position is worked out from the track height in the control
    // table, so the expected value follows the layout.
    const int playTrack = UiControlTable[std::size_t(ListScrollBarOf(ListId::Playlist).Track())].height;
    const Case cases[] = {
        {ListId::PointsTrains, 48, 37, 37 + 149},
        {ListId::Timetable, 48, 56, 56 + 149},
        {ListId::TrainList, 6, 54, 195},
        {ListId::BuildPalette, 176, 54, 54 + 279},
        {ListId::StructurePalette, 0, 54, 54},
        {ListId::StockList, 50, 54, 236},
        {ListId::LoanList, 36, 54, 253}, // 5.5277777f × 36 rounds to 199 in single precision
        {ListId::PropertyList, 27, 54, 236},
        {ListId::OptionList, 36, 54, 273},
        {ListId::VehicleCatalog, 109, 54, 327},
        {ListId::FileList, 896, 54, 381},
        {ListId::ShortcutList, 48, 54, 263},
        {ListId::Playlist, 30, 76, 76 + playTrack - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.list));
        // Both starting values lie outside the range, so each update must write the clamped index
        // back as well as place the thumb. For the train list, index 6 puts the thumb at 54 + 6 ×
        // 23.5 = 195.
        Index(c.list) = -5;
        UpdateScrollThumb(c.list);
        EXPECT_EQ(Index(c.list), 0);
        EXPECT_EQ(ThumbY(c.list), c.topY);
        Index(c.list) = c.last + 100;
        UpdateScrollThumb(c.list);
        EXPECT_EQ(Index(c.list), c.last);
        EXPECT_EQ(ThumbY(c.list), c.bottomY);
    }
}

// A list with no more rows than it shows keeps index 0 and its thumb at the
// base, whatever the index was.
TEST_F(ListRowsTest, AListThatFitsKeepsIndexZero) {
    // The build palette, catalogue and property list sit exactly at the limit, with content just
    // as large as the view; the playlist and structure palette are below it. A range one too long
    // would show here as an index above 0.
    kvtest::Family<CPaletteWindows>().buildListHeight = {320, 100};
    kvtest::Family<CPaletteWindows>().structureListHeight = 0;
    kvtest::Family<CPlaylistWindow>().rows.rowCount = 5;
    kvtest::Family<CPlaylistWindow>().rows.visibleRows = 9;
    VehicleListCount = 11;
    PropertyMarkerList.shownCount = 13;
    for (ListId list : {ListId::BuildPalette, ListId::StructurePalette, ListId::Playlist, ListId::VehicleCatalog,
             ListId::PropertyList}) {
        Index(list) = 7;
        UpdateScrollThumb(list);
        EXPECT_EQ(Index(list), 0) << int(list);
        EXPECT_EQ(ThumbY(list), ListScrollBarOf(list).thumbBase) << int(list);
    }
}

TEST_F(ListRowsTest, TheTimetableRangeGrowsWithPlatformLines) {
    // With one row per train and line, 60 trains × 3 lines make 180 rows; 12 are in view, so the
    // last index is 168. The thumb's lowest y stays the same as with one line, only its steps get
    // finer.
    Option(OptionId::TimetablePerPlatformLine).value = 1;
    StationLineCount = 3;
    Index(ListId::Timetable) = 1'000;
    UpdateScrollThumbTimetable();
    EXPECT_EQ(Index(ListId::Timetable), 180 - 12);
    EXPECT_EQ(ThumbY(ListId::Timetable), 56 + 149);
}

TEST_F(ListRowsTest, TrackClicks) {
    struct Case {
        ListId list;
        int pointerFromWindowTop;
        int index;
    };
    const Case cases[] = {
        {ListId::OptionList, 104, 6},    // (104 - 63) / 6.0833335
        {ListId::OptionList, 20, 0},     // above the track: clamped
        {ListId::ShortcutList, 104, 14}, // (104 - 63) * 4 / 11
        {ListId::ShortcutList, 300, 48},
        {ListId::TrainList, 63 + 47, 2},
    };
    ClientScreenRect = ScreenRectRecord{8, 31, 1'000, 800};
    for (const Case& c : cases) {
        const ListScrollBar& bar = ListScrollBarOf(c.list);
        WindowTable[std::size_t(bar.window)].y = 100;
        // The pointer is in screen pixels, so the client area's top (31) and the window's y (100)
        // are both added. For the first case the pointer is at 235, and the command must take off
        // 131 to get back to 104.
        PointerState.y = 100 + 31 + c.pointerFromWindowTop;
        // No case expects 3, so a click that left the index alone would fail.
        Index(c.list) = 3;
        EXPECT_TRUE(ScrollListCommand(c.list, bar.Track()));
        EXPECT_EQ(Index(c.list), c.index) << int(c.list) << " " << c.pointerFromWindowTop;
    }
}

TEST_F(ListRowsTest, ArrowsAndWheelStepByRowsOrSixteenPixels) {
    kvtest::Family<CGameMenuWindow>().fileListScrollHeight = 10 * kFileListRowHeight;
    const ListScrollBar& files = ListScrollBarOf(ListId::FileList);
    EXPECT_TRUE(ScrollListCommand(ListId::FileList, files.Down()));
    EXPECT_TRUE(ScrollListCommand(ListId::FileList, files.Down()));
    EXPECT_EQ(Index(ListId::FileList), 32);
    EXPECT_TRUE(ScrollListCommand(ListId::FileList, files.Up()));
    EXPECT_EQ(Index(ListId::FileList), 16);
    // The thumb is not a click command: its position is read by TakeThumbPosition instead.
    EXPECT_FALSE(ScrollListCommand(ListId::FileList, files.thumb));

    // The wheel call sets the id to 0 once it has used the notch, which is why the id is given a
    // value again before the second call.
    int id = 1'313;
    PointerState.wheelKey = kWheelForward; // up: towards the start
    ScrollListByWheel(ListId::FileList, id);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(Index(ListId::FileList), 0);
    id = 1'120;
    PointerState.wheelKey = kWheelBackward;
    ScrollListByWheel(ListId::OptionList, id);
    EXPECT_EQ(Index(ListId::OptionList), 1);
    EXPECT_EQ(ThumbY(ListId::OptionList), 60);
}

// A dragged thumb of a list without a fixed factor: its y read back as the
// index from one pixel above its base, clamped, the thumb placed again.
TEST_F(ListRowsTest, ADraggedThumbSetsTheIndex) {
    UiControlRecord& thumb = UiControlTable[std::size_t(ListScrollBarOf(ListId::TrainList).thumb)];
    // The thumb's y is truncated when placed, so index 3 is drawn at 54 + 70.5, that is 124. Read
    // from 53, that gives 71 / 23.5 = 3.02 and index 3 again; read from 54 it would give 2.98, and
    // the thumb would slip back a step.
    thumb.y = 53 + 71; // 3.02 steps of 23.5
    TakeThumbPosition(ListId::TrainList);
    EXPECT_EQ(Index(ListId::TrainList), 3);
    EXPECT_EQ(thumb.y, 124);
    thumb.y = 900;
    TakeThumbPosition(ListId::TrainList);
    EXPECT_EQ(Index(ListId::TrainList), 6);
}

TEST_F(ListRowsTest, TheTrainListBringsTheSelectedTrainIntoView) {
    struct Case {
        int selected, indexBefore, indexAfter;
    };
    // The values fit steps of five trains with thirty in view. Train 29 is visible at index 0 and
    // train 30 at index 1 (5 to 34), so neither scrolls; train 59 needs index 6, which shows 30 to
    // 59.
    const Case cases[] = {{37, 0, 5}, {3, 0, 0}, {59, 0, 6}, {12, 6, 0}, {29, 0, 0}, {30, 1, 1}, {44, 0, 6}};
    for (const Case& c : cases) {
        SelectedTrain = c.selected;
        Index(ListId::TrainList) = c.indexBefore;
        ScrollTrainListToSelectedTrain();
        EXPECT_EQ(Index(ListId::TrainList), c.indexAfter) << c.selected;
        EXPECT_EQ(ThumbY(ListId::TrainList), int(54 + 23.5f * float(c.indexAfter))) << c.selected;
    }
}

// Clicks on train rows with Shift and Ctrl, one sequence per row of the
// table, each step's selection and focus checked.
TEST_F(ListRowsTest, TrainRowSelections) {
    struct Step {
        int slot;
        std::vector<int> keys;
        std::vector<int> selected;
        int focus;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const std::vector<int> none, shift{key::kLeftShift}, ctrl{key::kRightCtrl};
    // In the first case Ctrl drops 14, and the search below it finds 13. In the fourth, nothing is
    // selected below 5, so the focus goes up to 9; the last Ctrl then meets a lone selection,
    // which is never emptied.
    const Case cases[] = {
        {"a range, then Ctrl on its end moves the focus down",
            {{10, none, {10}, 10}, {14, shift, {10, 11, 12, 13, 14}, 14}, {14, ctrl, {10, 11, 12, 13}, 13}}},
        {"Ctrl on the only selected train keeps it", {{7, none, {7}, 7}, {7, ctrl, {7}, 7}}},
        {"Ctrl adds and the focus goes to the new train", {{7, none, {7}, 7}, {20, ctrl, {7, 20}, 20}}},
        {"Ctrl off the lowest: the focus searches up",
            {{5, none, {5}, 5}, {9, ctrl, {5, 9}, 9}, {5, ctrl, {9}, 9}, {9, ctrl, {9}, 9}}},
        {"Shift downwards", {{30, none, {30}, 30}, {27, shift, {27, 28, 29, 30}, 27}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        for (const Step& s : c.steps) {
            // Hold takes an initializer list, which a vector cannot be passed as, so it only
            // releases the keys here and the loop presses the step's own.
            Hold({});
            for (int k : s.keys) devices.keys[std::size_t(k)] = 0x80;
            SelectTrainRows(s.slot, WindowTrainList);
            EXPECT_EQ(SelectedTrains(), s.selected) << s.slot;
            EXPECT_EQ(SelectedTrain, s.focus) << s.slot;
        }
    }
}

TEST_F(ListRowsTest, ShiftFromATrainWindowTakesOnlyTrainsWithOpenWindows) {
    // This plain click sets the start of the range at 3. Shift on 7 then covers 3 to 7, but only 4
    // and 6 have open windows; the focus still moves to 7, although 7 itself is not selected.
    SelectTrainRows(3, WindowFirstTrain + 3);
    for (int slot : {4, 6}) WindowTable[std::size_t(WindowFirstTrain + slot)].open = 1;
    Hold({key::kLeftShift});
    SelectTrainRows(7, WindowFirstTrain + 3);
    EXPECT_EQ(SelectedTrains(), (std::vector<int>{4, 6}));
    EXPECT_EQ(SelectedTrain, 7);
}

TEST_F(ListRowsTest, PerLineCellSelections) {
    Option(OptionId::TimetablePerPlatformLine).value = 1;
    // L = 3: cell 7 is train 2, line 1.
    StationLineCount = 3;
    // A cell number is train × lines + line, so 7 = 2 × 3 + 1. Selecting a cell also flags its
    // train's row.
    SelectTrainLineCells(7);
    EXPECT_EQ(SelectedTrain, 2);
    EXPECT_EQ(SelectedLine, 1);
    EXPECT_EQ(SelectedTrains(), std::vector<int>{2});
    EXPECT_EQ(ListSelectionArrays.trainLines[2][1], 1);

    // L = 5: Ctrl on the only selected cell keeps it.
    Reset();
    StationLineCount = 5;
    SelectTrainLineCells(250);
    Hold({key::kLeftCtrl});
    SelectTrainLineCells(250);
    EXPECT_EQ(ListSelectionArrays.trainLines[50][0], 1);
    // Cells 250 and 262 selected, the anchor at 250: Ctrl on 250 drops it
    // and the upward search makes 262 the anchor and the focus.
    SelectTrainLineCells(262);
    LineSelectionAnchor = 250;
    SelectTrainLineCells(250);
    EXPECT_EQ(ListSelectionArrays.trainLines[50][0], 0);
    EXPECT_EQ(LineSelectionAnchor, 262);
    EXPECT_EQ(SelectedTrain, 52);
    EXPECT_EQ(SelectedLine, 2);
    EXPECT_EQ(SelectedTrains(), std::vector<int>{52});

    // Shift from the anchor selects the cells between.
    Hold({key::kRightShift});
    SelectTrainLineCells(258);
    EXPECT_EQ(SelectedTrains(), (std::vector<int>{51, 52}));
    EXPECT_EQ(LineSelectionAnchor, 258);
    EXPECT_EQ(SelectedLine, 3);
}

TEST_F(ListRowsTest, PlaylistSelections) {
    kvtest::Family<CPlaylistWindow>().rows.rowCount = 30;
    auto selected = [] {
        std::vector<int> out;
        for (int k = 0; k < 30; ++k)
            if (kvtest::Family<CPlaylistWindow>().rows.selected[std::size_t(k)]) out.push_back(k);
        return out;
    };
    SelectPlaylistRows(8);
    Hold({key::kLeftShift});
    SelectPlaylistRows(3);
    EXPECT_EQ(selected(), (std::vector<int>{3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(kvtest::Family<CPlaylistWindow>().rows.currentRow, 3);
    Hold({key::kLeftCtrl});
    SelectPlaylistRows(3);
    EXPECT_EQ(selected(), (std::vector<int>{4, 5, 6, 7, 8}));
    EXPECT_EQ(kvtest::Family<CPlaylistWindow>().rows.currentRow, 4); // the search downward finds none
    ClearPlaylistSelection();
    EXPECT_EQ(selected(), std::vector<int>{});
}

// The selection's common ending brings the points list and the timetable to
// the focused train.
TEST_F(ListRowsTest, TheSelectionBringsThePointsListAndTimetableAlong) {
    SelectTrainRows(40, WindowTrainList);
    EXPECT_EQ(Index(ListId::PointsTrains), 34); // 40 - 12 / 2
    EXPECT_EQ(Index(ListId::Timetable), 34);
    EXPECT_EQ(Index(ListId::TrainList), 6);
    // Rows 34 to 45 are in view, so 38 needs no scrolling; centring it again would have given 38 -
    // 6 = 32.
    SelectTrainRows(38, WindowTrainList);
    EXPECT_EQ(Index(ListId::PointsTrains), 34); // still in view
}

} // namespace
