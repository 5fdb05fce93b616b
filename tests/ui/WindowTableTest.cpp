// The window table: defaults and the live table's start, the z-order with
// its front-dialog values, keeping windows on the screen, the layout reset
// of a session start, and saving, restoring and swapping the whole state.
#include <gtest/gtest.h>

#include "core/GameInfo.h"
#include "ui/ControlLayout.h"
#include "ui/WindowTable.h"

#include <cstdint>
#include <iterator>
#include <set>
#include <vector>

namespace {

// The suite drives the window functions through the global tables they share: a test writes fields
// of WindowTable or ClientArea directly, calls one function, and reads the same globals back. The
// live records, the defaults and the z-order are separate globals, so many tests plant a value in
// one of them and check which of the others a reset takes its value from. The fixture puts the
// window tables, the control table and GameInfo back both before and after each test, so neither
// an earlier suite nor a later one in the same process sees leftovers.
class WindowTableTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResetWindowTablesToInitial();
        UiControlTable = InitialControlTable();
        GameInfo = GameInfoRecord{};
    }
};

// The used positions of a z-order group, back to front; fails when a free
// position lies between used ones.
std::vector<int> GroupOrder(int first, int last) {
    // After a gap the ids are still collected, because the check is an EXPECT and the loop goes
    // on. A failing test therefore reports the gap and the full order as well. An ASSERT would not
    // compile here, as it needs a function returning void.
    std::vector<int> ids;
    bool ended = false;
    for (int p = first; p <= last; ++p) {
        const int id = WindowZOrder[std::size_t(p)];
        if (id == kFreePosition) {
            ended = true;
            continue;
        }
        EXPECT_FALSE(ended) << "a gap before position " << p;
        ids.push_back(id);
    }
    return ids;
}

// ------------------------------------------------------------ defaults

TEST_F(WindowTableTest, DefaultsOfTheWindowsInUse) {
    struct Case {
        int id;
        std::uint32_t flags;
        int frameStyle, width, height, x, y;
    };
    // Several positions follow from the sizes. Window 64 waits just off the left edge, x −258
    // being minus its width, and 65 continues below it at 105 + 275 = 380. Windows 66 and 67 start
    // at x 1920, just right of a client that wide, and 67 stands at 48 + 124 = 172.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0},
        {1, 0, 0, 1920, 0, 0, 0},
        {2, 0, 0, 208, 34, 0, 0},
        {61, 0, 0, 208, 34, 0, 0},
        {63, 0, 0, 208, 67, 0, 1200},
        {64, 0, 0, 258, 275, -258, 105},
        {65, 0, 0, 258, 275, -258, 380},
        {66, 0, 0, 111, 124, 1920, 48},
        {67, 0, 0, 111, 124, 1920, 172},
        {68, 0, 0, 45, 45, 5, 52},
        {79, 0, 0, 0, 0, 1920, 1200},
        {81, 0x01, 0, 0, 0, 1920, 1200},
        {82, 0x01, 0, 0, 246, 1920, 1200},
        {83, 0x01, 1, 223, 224, 0, 0},
        {88, 0x01, 2, 800, 365, 0, 0},
        {92, 0x01, 6, 755, 317, 0, 0},
        {95, 0x01, 3, 560, 404, 0, 0},
        {99, 0x02, 1, 490, 462, 0, 0},
        {102, 0x02, 10, 452, 175, 1920, 1200},
        {103, 0, 8, 360, 231, 0, 0},
        {124, 0x02, 0, 40, 219, 0, 0},
        {139, 0x02, 0, 108, 203, 0, 0},
        {142, 0, 11, 452, 175, 0, 1200},
        {145, 0x08, 0, 553, 131, 0, 0},
        {148, 0x16, 0, 1107, 284, 0, 0},
        // reserved
        {69, 0x01, 0, 523, 607, 0, 0},
        {77, 0, 0, 512, 125, 1920, 1200},
        {86, 0x01, 1, 279, 694, -267, 48},
        {87, 0x01, 9, 277, 404, 0, 48},
        {117, 0x02, 9, 442, 169, 1920, 1200},
        {123, 0x02, 0, 64, 57, 0, 0},
        {131, 0x02, 1, 471, 432, 0, 0},
        {146, 0x08, 0, 1107, 284, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const WindowRecord& r = WindowDefaults[std::size_t(c.id)];
        EXPECT_EQ(r.flags, c.flags);
        EXPECT_EQ(r.frameStyle, c.frameStyle);
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.y, c.y);
    }
    EXPECT_EQ(WindowDefaults[0].open, 1);
    EXPECT_EQ(WindowDefaults[0].alpha, 0);
    EXPECT_EQ(WindowDefaults[1].slideX, 1920);
    EXPECT_EQ(WindowDefaults[142].autoCloseMs, 7000);
    EXPECT_EQ(WindowDefaults[145].alpha, 10);
    EXPECT_FLOAT_EQ(WindowDefaults[146].scale, 0.1f);
    EXPECT_EQ(WindowDefaults[103].minWidth, 300);
    EXPECT_EQ(WindowDefaults[65].maxHeight, 554);
}

TEST_F(WindowTableTest, TheLiveTableStartsWithItsOwnDifferences) {
    // Both references are the starting contents and not the globals WindowTable and
    // WindowDefaults, so this half of the test depends on no earlier call.
    const WindowRecordTable& live = InitialWindowTable();
    const WindowRecordTable& defaults = InitialWindowDefaults();
    // Collecting the ids in a set makes one comparison report both a window that differs
    // unexpectedly and one that no longer differs.
    std::set<int> differing;
    for (int id = 0; id < kWindowCount; ++id)
        if (!(live[std::size_t(id)] == defaults[std::size_t(id)])) differing.insert(id);
    EXPECT_EQ(differing, (std::set<int>{0, 1, 67, 82, 87, 117, 118, 141, 142, 145, 146}));
    EXPECT_EQ(live[87].frameStyle, 1);
    EXPECT_EQ(live[117].frameStyle, 10);
    EXPECT_EQ(live[118].width, 452);
    EXPECT_EQ(live[82].height, 0);

    // The layer's start resets the animation subset: the frame styles and
    // sizes stay different.
    ResetWindowAnimationState();
    differing.clear();
    for (int id = 0; id < kWindowCount; ++id)
        if (!(WindowTable[std::size_t(id)] == WindowDefaults[std::size_t(id)])) differing.insert(id);
    // Ids 0, 1, 141, 142, 145 and 146 have dropped out of the eleven, so they differed only in
    // fields that the animation reset writes. The five left differ in fields it does not touch.
    EXPECT_EQ(differing, (std::set<int>{67, 82, 87, 117, 118}));
}

TEST_F(WindowTableTest, InitialZOrderHoldsTheFixedWindows) {
    EXPECT_EQ(InitialZOrder[0], 0);
    EXPECT_EQ(InitialZOrder[1], 1);
    // These free positions cover both movable groups, 2 to 82 for the panels and 83 to 139 for the
    // dialogs. The entries outside them hold their own number as the window id.
    for (int p = 2; p <= 139; ++p) EXPECT_EQ(InitialZOrder[std::size_t(p)], -1) << p;
    for (int p = 140; p <= 148; ++p) EXPECT_EQ(InitialZOrder[std::size_t(p)], p);
}

// ------------------------------------------------------------ z-order

TEST_F(WindowTableTest, OpeningClosingAndRaisingKeepTheGroupsCompact) {
    enum Action { Open, Close, Raise };
    struct Step {
        Action action;
        int id;
        std::vector<int> dialogs; // back to front
        int front, modal, topMainBarDialog;
    };
    // The rows build on each other: each gives the state after its action on what the rows above
    // left, so a row cannot be moved or removed alone. Opening 95 over 90 and 83 changes the front
    // dialog but leaves topMainBarDialog at 83, and closing 83 hands it to 90, not to 95 or 99 in
    // front of it. The modal value follows the front window only: raising 95 over the open 99
    // makes it 0, and closing 95 makes it 1 again.
    const Step steps[] = {
        {Open, 83, {83}, 83, 0, 83},
        {Open, 88, {83, 88}, 88, 0, 88},
        {Open, 90, {83, 88, 90}, 90, 0, 90},
        {Close, 88, {83, 90}, 90, 0, 90},
        {Raise, 83, {90, 83}, 83, 0, 83},
        {Raise, 83, {90, 83}, 83, 0, 83}, // already in front: nothing moves
        {Open, 95, {90, 83, 95}, 95, 0, 83},
        {Open, 99, {90, 83, 95, 99}, 99, 1, 83},
        {Close, 83, {90, 95, 99}, 99, 1, 90},
        {Close, 90, {95, 99}, 99, 1, 0},
        {Raise, 95, {99, 95}, 95, 0, 0},
        {Close, 95, {99}, 99, 1, 0},
        {Close, 99, {}, 0, 0, 0},
        {Close, 99, {}, 0, 0, 0}, // closing a closed window only refreshes
        {Open, 124, {124}, 124, 1, 0},
        {Close, 124, {}, 0, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << (s.action == Open           ? "open "
                                                     : s.action == Close ? "close "
                                                                         : "raise ")
                                          << s.id);
        // The open field has to be set before the call, because BringWindowToFront receives
        // nothing but the id. An open window goes to the front of its group, a closed one is taken
        // out and the ones in front of it move back a position.
        if (s.action != Raise) WindowTable[std::size_t(s.id)].open = s.action == Open ? 1 : 0;
        const int stop = BringWindowToFront(s.id);
        EXPECT_EQ(GroupOrder(83, 139), s.dialogs);
        EXPECT_EQ(FrontDialog, s.front);
        EXPECT_EQ(ModalFront, s.modal);
        EXPECT_EQ(TopMainBarDialog, s.topMainBarDialog);
        // The result is the last used position of the dialog group. Two open dialogs fill 83 and
        // 84 and give 84; an empty group gives 82, the position before its first.
        EXPECT_EQ(stop, s.dialogs.empty() ? 82 : 82 + int(s.dialogs.size()));
    }
}

TEST_F(WindowTableTest, ThePanelGroupLeavesTheFrontDialogAlone) {
    // Dialog 83 comes first, so the three panels opened after it would show up in FrontDialog if
    // their group counted. Raising 64 again then turns the panel order 64, 65, 2 into 65, 2, 64.
    for (int id : {83, 64, 65, 2}) {
        WindowTable[std::size_t(id)].open = 1;
        BringWindowToFront(id);
    }
    BringWindowToFront(64);
    EXPECT_EQ(GroupOrder(2, 82), (std::vector<int>{65, 2, 64}));
    EXPECT_EQ(GroupOrder(83, 139), (std::vector<int>{83}));
    EXPECT_EQ(FrontDialog, 83);
    EXPECT_EQ(TopMainBarDialog, 83);

    // Ids outside both groups only refresh the front dialog; the fixed
    // positions never change.
    TopMainBarDialog = 77;
    // The 83 is a position, 82 plus the one open dialog, and only happens to equal the id of the
    // window standing there.
    for (int id : {0, 1, 140, 148}) EXPECT_EQ(BringWindowToFront(id), 83);
    EXPECT_EQ(TopMainBarDialog, 77);
    for (int p : {0, 1, 140, 148}) EXPECT_EQ(WindowZOrder[std::size_t(p)], p);
}

// ------------------------------------------------------------ clamping

TEST_F(WindowTableTest, ClampKeepsWindowsOnTheScreen) {
    struct Case {
        int id, x, y;
        ClientAreaRecord client; // width, height, main bar height, left
        int wantX, wantY;
    };
    const ClientAreaRecord full{1920, 1200, 48, 0};
    // The largest x is the client width less the window width, 1920 − 111 = 1809 for window 66,
    // and y works the same way with the heights. Where that limit falls below the left or top
    // limit, the latter wins: 258 wide on a client of 200 gives −58, so x becomes 0. The top limit
    // is the main bar height for ordinary windows and 0 for dialogs, which is why window 92 keeps
    // its y of 46. Window 69 is held to 0 too, although its id lies below the dialog group.
    const Case cases[] = {
        // Ordinary windows: the whole window inside, below the main bar.
        {66, 1920, 48, full, 1809, 48},
        {66, 1809, 48, full, 1809, 48}, // exactly at the edge
        {64, -258, 105, full, 0, 105},
        {62, 0, 1200, {800, 600, 48, 0}, 0, 533},
        {68, 5, 20, full, 5, 48},
        {65, 10, 10, {200, 100, 48, 0}, 0, 48}, // larger than the client: the top-left corner wins
        {64, -5, 200, {1920, 1200, 48, 30}, 30, 200},
        {145, 5000, 5000, full, 1920 - 553, 1200 - 131},
        // Dialogs stay whole on the client area too; they may lie over the
        // main bar.
        {90, 5000, 5000, full, 1920 - 464, 1200 - 415},
        {92, 1800, 46, {1280, 1024, 48, 0}, 1280 - 755, 46}, // finance, dropped near the right edge
        {83, -100, -100, full, 0, 0},
        {95, -100, -100, {1920, 1200, 48, 10}, 10, 0},
        {69, 5000, -50, full, 1920 - 523, 0},
        {103, 3000, 10, {800, 600, 48, 0}, 800 - 360, 10},
        {88, 900, 900, {700, 500, 48, 0}, 0, 500 - 365}, // wider than the client: its left edge wins
        // Nothing outside 2-145, and nothing with a 0 × 0 client.
        {1, 5000, 5000, full, 5000, 5000},
        {146, 5000, 5000, full, 5000, 5000},
        {0, -9, -9, full, -9, -9},
        {66, 1920, 48, {0, 0, 48, 0}, 1920, 48},
        // A client with one side 0 is still a client.
        {66, 1920, 48, {0, 600, 0, 0}, 0, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "window " << c.id << " at " << c.x << ", " << c.y << " in "
                                          << c.client.width << " x " << c.client.height);
        ClientArea = c.client;
        // The position is written anew for each row, so the rows that use window 66 again do not
        // start from an earlier clamped result.
        SetWindowPosition(c.id, c.x, c.y);
        ClampWindowToScreen(c.id);
        int x = 0, y = 0;
        GetWindowPosition(c.id, x, y);
        EXPECT_EQ(x, c.wantX);
        EXPECT_EQ(y, c.wantY);
    }
}

TEST_F(WindowTableTest, ClampOfFarOffValuesDoesNotWrap) {
    ClientArea = {1920, 1200, 48, 0};
    WindowRecord& r = WindowTable[66];
    // The right edge would be 2,147,483,000 + 2,000 = 2,147,485,000, above the 32-bit limit of
    // 2,147,483,647. A sum that wrapped to a negative number would look as if the window were
    // inside, and x would stay far off.
    r.x = 2'147'483'000;
    r.width = 2'000;
    ClampWindowToScreen(66);
    EXPECT_EQ(r.x, 0); // 1920 − 2000 is below the client's left edge
}

// ------------------------------------------------------------ resets

TEST_F(WindowTableTest, ASizeSetWithTheSetterSurvivesTheLayoutReset) {
    const std::set<int> resizable = {65, 95, 103};
    for (int id = 0; id < kWindowCount; ++id) {
        SCOPED_TRACE(id);
        // Each window gets a size of its own, so a reset that copied from another window's record
        // would fail.
        SetWindowSize(id, 300 + id, 200 + id);
        ResetWindowLayout();
        int w = 0, h = 0;
        GetWindowSize(id, w, h);
        EXPECT_EQ(w, 300 + id);
        EXPECT_EQ(h, 200 + id);

        // A size changed only in the live record stays for resizable ones.
        WindowTable[std::size_t(id)].width = 999;
        ResetWindowLayout();
        GetWindowSize(id, w, h);
        // For the other windows the reset brings back 300 + id although the live record held 999,
        // so the setter must also keep the size somewhere other than the live record. Code that
        // writes width directly loses it at the next layout reset.
        EXPECT_EQ(w, resizable.contains(id) ? 999 : 300 + id);
    }
}

TEST_F(WindowTableTest, TheLayoutResetTakesPositionsAndPagesOnlyForANewGame) {
    // Every value planted here differs from the default of window 88, so a field that the reset
    // writes can be told from one it leaves alone.
    WindowRecord& r = WindowTable[88];
    r.x = 40;
    r.y = 50;
    r.open = 1;
    r.alpha = 77;
    r.page = 2;
    r.frameStyle = 9;
    ResetWindowLayout();
    EXPECT_EQ(r.x, 40);
    EXPECT_EQ(r.y, 50);
    EXPECT_EQ(r.open, 1); // state and animation are not touched
    EXPECT_EQ(r.alpha, 77);
    EXPECT_EQ(r.page, 2); // the page the saved game was left on
    // The frame style returns to its default in either case; only positions and pages depend on
    // newGameFlag.
    EXPECT_EQ(r.frameStyle, 2);

    GameInfo.newGameFlag = 1;
    ResetWindowLayout();
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.page, 0);
    // The default is taken over as it is, off the left edge, without clamping.
    EXPECT_EQ(WindowTable[64].x, -258);
}

TEST_F(WindowTableTest, ClosingResetsTheStateSubsetOnly) {
    // Window 142 is used because its default autoCloseMs is 7000, which shows that the value comes
    // from the defaults and is not simply cleared.
    WindowRecord& r = WindowTable[142];
    r.open = 1;
    r.closing = 1;
    r.alpha = 3;
    r.slideY = 1200;
    r.x = 12;
    r.page = 1;
    r.autoCloseMs = 5;
    ResetWindowRecord(142);
    EXPECT_EQ(r.open, 0);
    EXPECT_EQ(r.closing, 0);
    EXPECT_EQ(r.alpha, 255);
    EXPECT_EQ(r.slideY, 0);
    EXPECT_EQ(r.autoCloseMs, 7000);
    EXPECT_EQ(r.x, 12);
    EXPECT_EQ(r.page, 1);
}

TEST_F(WindowTableTest, ResetAllWindowsStartsOver) {
    WindowTable[90].open = 1;
    BringWindowToFront(90);
    ResetAllWindows();
    EXPECT_EQ(WindowZOrder, InitialZOrder);
    EXPECT_EQ(WindowTable[90].open, 0);
    EXPECT_EQ(MainBarLayoutRequest, 1);
    // The reset also works out each window's control range again, so callers need not do it
    // afterwards.
    EXPECT_EQ(WindowTable[90].firstControl, 841);
    EXPECT_EQ(WindowTable[90].lastControl, 967);
}

TEST_F(WindowTableTest, AllRangesAtOnceAreEachWindowsOwnRange) {
    // The shipped controls, then owners changed at the edges of the scan: a
    // window with no control left, one that owns only the last ranged
    // control (its first stays 0), one that owns control 0, and a control
    // past the ranged ones, which counts for no window.
    const struct {
        int control;
        std::uint8_t owner;
    } moves[] = {{0, 7}, {kLastRangedControl, 42}, {kLastRangedControl + 1, 90}, {841, 5}};
    for (int step = 0; step <= int(std::size(moves)); ++step) {
        // The first pass tests the shipped table, and each later pass adds one move to those
        // already made. Four moves give five passes.
        if (step > 0) UiControlTable[std::size_t(moves[step - 1].control)].owner = moves[step - 1].owner;
        for (int id = 0; id < kWindowCount; ++id) FindWindowControlRange(id);
        const WindowRecordTable each = WindowTable;
        // The −5 is overwritten for every window, also for one that owns no control. A window that
        // the combined scan skipped would keep it and fail the comparison.
        for (WindowRecord& r : WindowTable) r.firstControl = r.lastControl = -5;
        FindAllWindowControlRanges();
        for (int id = 0; id < kWindowCount; ++id) {
            EXPECT_EQ(WindowTable[std::size_t(id)].firstControl, each[std::size_t(id)].firstControl)
                << "window " << id << " after " << step << " moves";
            EXPECT_EQ(WindowTable[std::size_t(id)].lastControl, each[std::size_t(id)].lastControl)
                << "window " << id << " after " << step << " moves";
        }
    }
}

TEST_F(WindowTableTest, SavingRestoringAndSwappingTheWholeState) {
    WindowTable[99].open = 1;
    BringWindowToFront(99);
    SaveWindowState();
    const WindowRecordTable saved = WindowTable;
    const WindowOrder savedOrder = WindowZOrder;

    // Record, z-order and the x of an unrelated window are all changed, so a restore that covered
    // only part of the state would fail.
    WindowTable[99].open = 0;
    BringWindowToFront(99);
    WindowTable[5].x = 1234;
    RestoreWindowState();
    EXPECT_EQ(WindowTable, saved);
    EXPECT_EQ(WindowZOrder, savedOrder);
    EXPECT_EQ(FrontDialog, 99);
    EXPECT_EQ(ModalFront, 1);

    const WindowRecordTable defaults = WindowDefaults;
    // The swap exchanges the live records with the defaults and shows the initial z-order
    // meanwhile. Calls must come in pairs: until the second one WindowDefaults holds the live
    // state, and a reset in between would read that as its defaults.
    SwapWindowState();
    EXPECT_EQ(WindowTable, defaults);
    EXPECT_EQ(WindowDefaults, saved);
    EXPECT_EQ(WindowZOrder, InitialZOrder);
    SwapWindowState();
    EXPECT_EQ(WindowTable, saved);
    EXPECT_EQ(WindowZOrder, savedOrder);
    EXPECT_EQ(InitialZOrder[83], -1); // the constant list never changes
}

TEST_F(WindowTableTest, AccessorsIgnoreIdsOutsideTheTable) {
    int w = 5, h = 5;
    // For an id past the end the getter writes 0 and does not leave the caller's 5 in place.
    GetWindowSize(149, w, h);
    EXPECT_EQ(w, 0);
    SetWindowSize(-1, 10, 10);
    SetWindowPosition(149, 1, 1);
    EXPECT_EQ(IsWindowOpen(149), 0);
    EXPECT_EQ(IsWindowOpen(0), 1);
    // Comparing the whole table shows that the two setters above wrote into no neighbouring
    // record.
    EXPECT_EQ(WindowTable, InitialWindowTable());
}

} // namespace
