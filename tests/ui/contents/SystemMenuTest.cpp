// The system menu (window 94) and the shortcut key list (window 100): the
// extra item only at the top cash milestone, the items a title screen
// fades, the key texts of every kind of binding, and the list's end; the
// menu and the language menu (window 122) laid out before the paint, which
// leaves them as laid.
#include "ContentsTestSupport.h"
#include "LaidControls.h"

#include "core/GameInfo.h"
#include "sim/CompanyAccounts.h"
#include "ui/CommandDispatch.h"
#include "ui/KeyCodes.h"
#include "ui/ShortcutKeys.h"
#include "ui/windows/OptionsWindow.h"
#include "ui/windows/SystemMenuWindow.h"
#include "ui/contents/WindowContents.h"
#include "ui/windows/WindowClass.h"
#include "support/ThreadedSuites.h"

#include <vector>

// Runs the layout and painters of the menus and the key list, then reads the results back from the
// global window and control tables. What a menu shows follows from the cash milestone, the running
// flag and the front dialog, so a test sets these before it paints. The fixture starts each test
// with a running game and the system menu in front, and puts the shared state back afterwards. The
// last test calls BeforePaint by itself, to show that the layout is complete before anything is
// drawn. The key texts are checked through a plain function call.
KV_THREADED_SUITE(SystemMenuTest);

namespace kvtest {
namespace {

class SystemMenuTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        FindAllWindowControlRanges();
        ResetCompanyAccounts();
        GameInfo.gameRunning = 1;
        // Both windows are opened here, so a test for the key list only has to change FrontDialog.
        // The language menu is not, and its test opens it itself.
        for (int id : {int(WindowSystemMenu), int(WindowShortcutEditor)}) {
            WindowTable[size_t(id)].open = 1;
            WindowTable[size_t(id)].page = 0;
        }
        FrontDialog = WindowSystemMenu;
        // A copy by value, which TearDown writes back so that a changed binding cannot reach a
        // later test.
        keys_ = ShortcutKeyTable;
    }
    void TearDown() override {
        ShortcutKeyTable = keys_;
        ResetCompanyAccounts();
        GameInfo.gameRunning = 0;
        FrontDialog = 0;
        ContentsTest::TearDown();
    }
    // Painting at 0, 0 lets the tests compare control positions without adding a window offset.
    static void Paint(int window) { (void)DrawWindowContents(window, 0, 0, 255, 1.0f); }
    // Returns a reference into the live table, so a record held across another paint shows the new
    // values.
    static const UiControlRecord& C(int id) { return UiControlTable[size_t(id)]; }
    std::array<ShortcutKeyRecord, kShortcutCommandCount> keys_{};
};

TEST_F(SystemMenuTest, TheExtraItemShowsOnlyAtTheTopMilestone) {
    for (std::int64_t milestone : {std::int64_t(100'000'000), kTopCashMilestone - 1, kTopCashMilestone,
             kTopCashMilestone * 2, std::int64_t(500'000'000'000)}) {
        MoneyGoals.cashMilestone = milestone;
        Paint(WindowSystemMenu);
        // The milestone must equal the top one, not merely reach it: one below, double and 500
        // billion all hide the item.
        const bool shown = milestone == kTopCashMilestone;
        EXPECT_EQ(C(1230).drawn, shown ? 1 : 0) << milestone;
        // Checked along with drawn because they are separate fields: an item that is not drawn
        // could otherwise still take clicks.
        EXPECT_EQ((C(1230).flags & kControlHittable) != 0, shown) << milestone;
        if (shown) {
            // Row 6 counted from 0, at 36 + 120 = 156.
            EXPECT_EQ(C(1230).y, 36 + 6 * 20);
        }
    }
    // One row taller than a menu without the language row.
    EXPECT_EQ(WindowTable[WindowSystemMenu].height, 298);
}

TEST_F(SystemMenuTest, WithoutAGameTheGameItemsAreFadedAndNotHittable) {
    // Keeps the extra item on show, so that the missing game is the only reason left for it to be
    // faded.
    MoneyGoals.cashMilestone = kTopCashMilestone;
    GameInfo.gameRunning = 0;
    Paint(WindowSystemMenu);
    // The language row comes first and, like the manual, works at the title.
    for (int id = 1224; id <= 1230; ++id) {
        const bool needsGame = id == 1226 || id == 1227 || id == 1230;
        EXPECT_EQ((C(id).flags & kControlHittable) != 0, !needsGame) << id;
        // Faded items are still drawn and keep their rows, so nothing below them moves up: 1227
        // stays at 36 + 3 * 20 = 96.
        EXPECT_EQ(C(id).drawn, 1) << id;
        EXPECT_EQ(C(id).y, 36 + 20 * (id - 1224)) << id;
    }
}

TEST_F(SystemMenuTest, KeyTextsOfEveryKindOfBinding) {
    struct Case {
        const char* what;
        KeyCombination keys;
        const char16_t* text;
        bool keypad;
    };
    // Each combination is the key's code followed by two modifier codes. The pair 0x2A, 0x36 turns
    // the digit 1 into its shifted character, while 0x36 twice keeps the digit and spells out
    // SHIFT. A key without a name gives no bracketed part, so with ctrl only the prefix and its
    // plus sign remain.
    const Case cases[] = {
        {"character", {0x10, 0, 0}, u"[q]", false},
        {"shift and a digit", {0x02, 0x2A, 0x36}, u"[!]", false},
        {"right shift names both", {0x02, 0x36, 0x36}, u"[SHIFT]+[1]", false},
        {"named", {0x39, 0, 0}, u"[SPC]", false},
        {"ctrl and keypad 5", {0x4C, 0x1D, 0x9D}, u"[CTRL]+[5]", true},
        {"keypad alone", {0x37, 0, 0}, u"[*]", true},
        {"shift and a named key", {0x01, 0x2A, 0x36}, u"[SHIFT]+[ESC]", false},
        {"a code without a name", {0x54, 0, 0}, u"", false},
        {"a code without a name with ctrl", {0x54, 0x1D, 0x9D}, u"[CTRL]+", false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a call that leaves the flag unwritten
        // fails.
        bool keypad = !c.keypad;
        EXPECT_EQ(ShortcutKeyText(c.keys, keypad), std::u16string(c.text)) << c.what;
        EXPECT_EQ(keypad, c.keypad) << c.what;
    }
}

TEST_F(SystemMenuTest, TheShortcutListShowsItsRowsAndEndsWithEmptyRows) {
    // Entries 0-49 show records 1-50, 50-66 are empty, 67-89 show 68-90.
    EXPECT_EQ(ShortcutListOrder[0].record, 1);
    EXPECT_EQ(ShortcutListOrder[49].kind, kShortcutRowShown);
    EXPECT_EQ(ShortcutListOrder[50].kind, kShortcutRowEmpty);
    EXPECT_EQ(ShortcutListOrder[66].kind, kShortcutRowEmpty);
    EXPECT_EQ(ShortcutListOrder[67].record, 68);
    EXPECT_EQ(ShortcutListOrder[67].kind, kShortcutRowShown);
    FrontDialog = WindowShortcutEditor;
    // Beyond the end of the list; painting has to pull it back to the last scroll position.
    UiControlTable[1331].scrollPos = 200;
    Paint(WindowShortcutEditor);
    EXPECT_EQ(C(1331).scrollPos, kShortcutListLastScroll);
    // Records 49 and 50 (entries 48 and 49) are the last rows that can be
    // picked; the twelve rows after them are drawn empty.
    EXPECT_EQ(C(1332 + 48).drawn, 1);
    EXPECT_NE(C(1332 + 49).flags & kControlHittable, 0);
    // Entry e has control 1332 + e. At the last scroll position entry 48 is the top row, so entry
    // 49 is one step of 19 further down, at 55.
    EXPECT_EQ(C(1332 + 49).top, 36 + 19 * 1);
    for (int e = 50; e <= 61; ++e) EXPECT_EQ(C(1332 + e).flags & kControlHittable, 0) << e;
    // Entries 62 and 47 are the neighbours just outside the window of 14 rows, 48 to 61.
    EXPECT_EQ(C(1332 + 62).drawn, 0);
    EXPECT_EQ(C(1332 + 47).drawn, 0);
}

TEST_F(SystemMenuTest, TheMenusAreLaidOutBeforeThePaintAndThePainterLeavesThem) {
    struct Row {
        int id;
        bool hittable;
        int y; // 0: not checked
    };
    // The expected height of the language menu is built from this count, so the case holds for
    // whatever number of languages is offered: three would give the base height plus three row
    // steps.
    int offered = 0;
    for (int language = 0; language <= LanguageLastRow - LanguageFirstRow; ++language)
        if (IsLanguageOffered(language)) ++offered;
    struct Case {
        const char* name;
        int window;
        bool running;
        std::int64_t milestone;
        int height;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"a game at the top milestone", WindowSystemMenu, true, kTopCashMilestone, 298,
            {{SystemMenuLanguage, true, 36}, {SystemMenuShortcuts, true, 76}, {SystemMenuAbout, true, 36 + 6 * 20}}},
        {"the title below it", WindowSystemMenu, false, 0, 298,
            {{SystemMenuManual, true, 56}, {SystemMenuPlaylist, false, 96}, {SystemMenuAbout, false, 0}}},
        {"the language menu", WindowLanguage, true, 0, kLanguageMenuBaseHeight + kLanguageMenuRowStep * offered,
            {{LanguageFirstRow, true, 0}, {LanguageLastRow, false, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the layout of the previous case, so no value can pass by being left over; the
        // control ranges and the open flag are then set up again.
        ResetTables();
        FindAllWindowControlRanges();
        WindowTable[size_t(c.window)].open = 1;
        FrontDialog = c.window;
        GameInfo.gameRunning = c.running ? 1 : 0;
        MoneyGoals.cashMilestone = c.milestone;
        // Only the layout step runs here, so the sizes and positions checked next cannot come from
        // the painter.
        WindowObject(c.window).BeforePaint(c.window, 0, 0);
        const WindowRecord& w = WindowTable[size_t(c.window)];
        EXPECT_EQ(w.width, 223);
        EXPECT_EQ(w.height, c.height);
        // The checks below take help and close as body + 1 and body + 2, so both windows must keep
        // these three ids consecutive.
        const int body = c.window == WindowSystemMenu ? int(SystemMenuBody) : int(LanguageBody);
        EXPECT_EQ(C(body).height, c.height);
        EXPECT_EQ(C(body + 1).x, 166); // help
        EXPECT_EQ(C(body + 2).x, 188); // close
        for (const Row& r : c.rows) {
            EXPECT_EQ((C(r.id).flags & kControlHittable) != 0, r.hittable) << r.id;
            if (r.y != 0) {
                EXPECT_EQ(C(r.id).y, r.y) << r.id;
            }
        }
        const int last = c.window == WindowSystemMenu ? int(SystemMenuLogo) : int(LanguageLastRow);
        // Comes after the checks on the layout, and covers the controls from the body to the
        // window's last one.
        EXPECT_TRUE(PaintLeavesOtherLayout(c.window, 0, 0, body, last));
    }
}

} // namespace
} // namespace kvtest
