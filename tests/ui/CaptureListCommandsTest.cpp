// The capture windows' option switches, the file list's cards and start
// button, and the play list's flags, rows and skip command, through the
// dispatcher.
#include "TestSupport.h"
#include "core/GamePaths.h"
#include "core/OptionTable.h"
#include "ui/NewGameList.h"
#include "sound/GameSoundFixture.h"
#include "support/ThreadedSuites.h"
#include "ui/CommandDispatch.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "ui/ListRows.h"
#include "ui/MainBarCommands.h"
#include "ui/MenuCommands.h"
#include "support/WindowCommandsFixture.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/windows/GameMenuWindow.h"
#include "ui/windows/CaptureWindow.h"
#include "ui/windows/PlaylistWindow.h"
#include "ui/windows/MainBarWindow.h"
#include "ui/windows/GameMenuWindow.h"
#include "ui/windows/TitleWindow.h"
#include "ui/FamiliesFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

KV_THREADED_SUITE(PlaylistCommandsTest);

namespace {

// Sends one command through the whole dispatcher, as a click would. A negative id stands for a
// right press on the same control.
int Dispatch(int id) {
    InjectCommand(id);
    return DispatchCommand(nullptr);
}

class CaptureCommandsTest : public kvtest::WindowCommandsFixture {
protected:
    CaptureCommandsTest() : WindowCommandsFixture("capture-windows") {}
    void SetUp() override {
        WindowCommandsFixture::SetUp();
        // Both requests are globals that outlive a test, so they are cleared before and after each
        // one.
        SessionTransitionRequest = SessionTransitionNewGame = 0;
    }
    void TearDown() override {
        SessionTransitionRequest = SessionTransitionNewGame = 0;
        WindowCommandsFixture::TearDown();
    }
};

TEST_F(CaptureCommandsTest, TheCaptureWindowsSwitchTheirOptions) {
    struct Case {
        int window;
        int id;
        OptionId option;
    };
    // Each row pairs a control with the option it must switch. The movie and print windows number
    // their options consecutively from the first control, and the main bar option is shared by all
    // three windows.
    const Case cases[] = {
        {WindowStillCapture, StillCaptureMainBar, OptionId::CaptureMainBar},
        {WindowMovieCapture, MovieCaptureFirstOption, OptionId::CaptureMainBar},
        {WindowMovieCapture, MovieCaptureFirstOption + 1, OptionId::MovieLowFrameRate},
        {WindowMovieCapture, MovieCaptureFirstOption + 2, OptionId::MovieRgb555},
        {WindowMovieCapture, MovieCaptureFirstOption + 3, OptionId::MovieCompressed},
        {WindowMovieCapture, MovieCaptureFirstOption + 4, OptionId::MovieSpaceCheck},
        {WindowPrint, PrintFirstOption, OptionId::CaptureMainBar},
        {WindowPrint, PrintFirstOption + 1, OptionId::PrintInformationLines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Open(c.window);
        const int32_t before = OptionValue(c.option);
        Command(c.id);
        // The switch flips the lowest bit, 0 to 1 or 1 to 0.
        EXPECT_EQ(OptionValue(c.option), before ^ 1);
        // A separator's value stays.
        Option(c.option).value = -1;
        // Flipping the bit of -1 would give -2, so an unchanged -1 shows that the command left the
        // option alone.
        Command(c.id);
        EXPECT_EQ(OptionValue(c.option), -1);
        // Put back because a later case may use the same option and starts from its current value.
        Option(c.option).value = before;
    }
}

TEST_F(CaptureCommandsTest, TheCaptureWindowsCloseByTheirButtons) {
    const std::pair<int, int> cases[] = {
        {WindowStillCapture, StillCaptureClose}, {WindowMovieCapture, MovieCaptureClose}, {WindowPrint, PrintClose}};
    for (const auto& [window, close] : cases) {
        Open(window);
        Command(close);
        EXPECT_EQ(WindowTable[std::size_t(window)].open, 0) << window;
    }
}

TEST_F(CaptureCommandsTest, AFileListCardCountsFromTheListsPixelScroll) {
    Open(WindowFileList);
    UiControlTable[FileListThumb].scrollPos = 200;
    // The scroll of 200 pixels moves the list on by one card, so the third visible card (offset 2)
    // is entry 1 + 2 = 3.
    Command(FileListFirstCard + 2);
    EXPECT_EQ(kvtest::Family<CTitleWindow>().chosenNewGameEntry, 3);
}

TEST_F(CaptureCommandsTest, AFailedNewGameSelectionKeepsTheListAndTheGameMenuOpen) {
    Open(WindowGameMenu);
    Open(WindowFileList);
    // An entry that cannot be started. The start button must then leave both windows open and
    // request no session change, so that the player can choose again.
    kvtest::Family<CTitleWindow>().chosenNewGameEntry = 99;
    Command(FileListStart);
    EXPECT_EQ(WindowTable[WindowFileList].open, 1);
    EXPECT_EQ(WindowTable[WindowGameMenu].open, 1);
    EXPECT_EQ(SessionTransitionRequest, 0);
    EXPECT_EQ(SessionTransitionNewGame, 0);
}

// The play list over a started game sound: 12 tracks, all on.
class PlaylistCommandsTest : public kvtest::GameSoundFixture {
protected:
    // The window and control tables are reset first; the sound fixture must be set up before
    // list() is used, since the play list belongs to its sound object. The window is marked open
    // and brought to the front by hand, so the row count is filled in by hand as well.
    void SetUp() override {
        UiControlTable = InitialControlTable();
        ResetWindowTablesToInitial();
        FindAllWindowControlRanges();
        ResetWindowLayerState();
        ResetPointerState();
        GameSoundFixture::SetUp();
        Option(OptionId::PlayList).value = 1;
        std::filesystem::create_directory(tmp_.File("data"));
        // Game paths resolve inside the test's temporary folder from here on; TearDown clears the
        // folder again.
        SetGameCurrentFolder(tmp_.path() + "/");
        WindowTable[WindowPlaylist].open = 1;
        BringWindowToFront(WindowPlaylist);
        kvtest::Family<CPlaylistWindow>().rows.rowCount = list().RowCount();
    }
    void TearDown() override {
        SetGameCurrentFolder("");
        GameSoundFixture::TearDown();
        UiControlTable = InitialControlTable();
        ResetWindowTablesToInitial();
        ResetWindowLayerState();
        ResetPointerState();
    }
    // Valid only between the sound fixture's SetUp and TearDown.
    CPlaylist& list() { return *sound_->Playlist(); }
    // One value per track in row order, 1 for on, so a whole list can be compared at once.
    std::vector<int> OnFlags() {
        std::vector<int> flags;
        for (int32_t row = 0; row < list().RowCount(); ++row) flags.push_back(list().IsRowOn(row));
        return flags;
    }
    // Reads the window's selection, which is kept apart from the tracks' on flags, and returns the
    // rows in ascending order.
    std::vector<int> Selected() {
        std::vector<int> rows;
        for (int row = 0; row < kPlaylistMaxRows; ++row)
            if (kvtest::Family<CPlaylistWindow>().rows.selected[std::size_t(row)] != 0) rows.push_back(row);
        return rows;
    }
    // Replaces the selection instead of adding to it; an empty list clears it.
    void Select(std::initializer_list<int> rows) {
        kvtest::Family<CPlaylistWindow>().rows.selected.fill(0);
        for (int row : rows) kvtest::Family<CPlaylistWindow>().rows.selected[std::size_t(row)] = 1;
    }

    kvtest::TempFolder tmp_{"play-list-window"};
};

TEST_F(PlaylistCommandsTest, AnUnselectedTracksFlagFlipsAlone) {
    ASSERT_EQ(list().RowCount(), 12);
    Select({2, 3, 5});
    // Row 4 lies outside the selection, so the selected rows keep both their flags and their
    // selection. A second click turns the track on again.
    Dispatch(PlaylistFirstFlag + 4);
    std::vector<int> want(12, 1);
    want[4] = 0;
    EXPECT_EQ(OnFlags(), want);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 5}));
    Dispatch(PlaylistFirstFlag + 4);
    EXPECT_EQ(OnFlags(), std::vector<int>(12, 1));
}

TEST_F(PlaylistCommandsTest, ASelectedTracksFlagCarriesTheSelectionAndLeavesItSelectedAlone) {
    Select({2, 3, 5});
    // Row 3 is part of the selection, so rows 2, 3 and 5 all go off together. Afterwards only the
    // clicked row stays selected.
    Dispatch(PlaylistFirstFlag + 3);
    std::vector<int> want(12, 1);
    want[2] = want[3] = want[5] = 0;
    EXPECT_EQ(OnFlags(), want);
    EXPECT_EQ(Selected(), (std::vector<int>{3}));
}

TEST_F(PlaylistCommandsTest, TheFlagsCountFromTheListsScroll) {
    UiControlTable[std::size_t(ListScrollBarOf(ListId::Playlist).thumb)].scrollPos = 5;
    Select({});
    // With the list scrolled by 5 rows, the flag at offset 2 belongs to row 7.
    Dispatch(PlaylistFirstFlag + 2);
    EXPECT_EQ(list().IsRowOn(7), 0);
    // A row past the list's end changes nothing.
    Dispatch(PlaylistFirstFlag + 20);
    std::vector<int> want(12, 1);
    want[7] = 0;
    EXPECT_EQ(OnFlags(), want);
}

// Two rows matter here: the one the play list is playing and the window's anchor, rows.currentRow.
// While they differ, the skip jumps to the anchor; once they agree, it steps to a neighbouring
// track and takes the anchor and the selection along.
TEST_F(PlaylistCommandsTest, TheSkipPlaysTheAnchorTrackWhenAnotherOnePlays) {
    list().Start();
    Frame();
    ASSERT_EQ(list().MayTakeOver(), 1);
    ASSERT_EQ(list().GetCurrentRow(), 0);
    kvtest::Family<CPlaylistWindow>().rows.currentRow = 4;
    // The anchor track is switched off beforehand, to show that the skip turns it on before
    // playing it.
    ASSERT_EQ(list().SetRowOn(4, 0), 1);
    Dispatch(PlaylistSkip);
    EXPECT_EQ(list().GetCurrentRow(), 4);
    EXPECT_EQ(list().IsRowOn(4), 1);
    EXPECT_EQ(Selected(), (std::vector<int>{4}));
    // The anchor plays now: the skip goes on to the next track, and back.
    Dispatch(PlaylistSkip);
    EXPECT_EQ(list().GetCurrentRow(), 5);
    EXPECT_EQ(kvtest::Family<CPlaylistWindow>().rows.currentRow, 5);
    EXPECT_EQ(Selected(), (std::vector<int>{5}));
    // The right press steps back, from row 5 to row 4.
    Dispatch(-PlaylistSkip);
    EXPECT_EQ(list().GetCurrentRow(), 4);
    EXPECT_EQ(kvtest::Family<CPlaylistWindow>().rows.currentRow, 4);
}

TEST_F(PlaylistCommandsTest, TheSkipStartsAListThatWasNotPlaying) {
    // Nothing plays yet, so the skip has to start the list, and it does so at the anchor, row 2,
    // and not at the first track.
    ASSERT_EQ(list().MayTakeOver(), 0);
    kvtest::Family<CPlaylistWindow>().rows.currentRow = 2;
    Dispatch(PlaylistSkip);
    EXPECT_EQ(list().IsPlaying(), 1);
    EXPECT_EQ(list().GetCurrentRow(), 2);
}

TEST_F(PlaylistCommandsTest, TheStopAndTheOptionBoxes) {
    list().Start();
    Dispatch(PlaylistStop);
    EXPECT_EQ(list().IsPlaying(), 0);
    // A known start value, so that the switch must end at 1. The list's own repeat flag has to
    // follow the option.
    Option(OptionId::PlayListRepeat).value = 0;
    Dispatch(PlaylistRepeat);
    EXPECT_EQ(OptionValue(OptionId::PlayListRepeat), 1);
    EXPECT_EQ(list().repeat, 1);
    // SetUp set this option to 1, so one command turns it off.
    Dispatch(PlaylistOn);
    EXPECT_EQ(OptionValue(OptionId::PlayList), 0);
    Dispatch(PlaylistClose);
    EXPECT_EQ(WindowTable[WindowPlaylist].open, 0);
}

} // namespace
