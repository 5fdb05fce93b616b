// The layer's window objects: each window id reaches its family's object
// (the same object for every window of a family, the default one for the
// windows not moved), the hit rules follow a control's owner window, and a
// family's state goes back to a fresh layer's with the layer's own.
#include <gtest/gtest.h>

#include "ui/ControlLayout.h"
#include "ui/ControlLayoutBuild.h"
#include "ui/ListRows.h"
#include "ui/WindowClassTable.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/windows/BannerWindows.h"
#include "ui/windows/CaptureWindow.h"
#include "ui/windows/CompanyWindow.h"
#include "ui/windows/FinanceWindow.h"
#include "ui/windows/GuideWindow.h"
#include "ui/windows/GuideWindowQuestions.h"
#include "ui/windows/GameMenuWindow.h"
#include "ui/windows/MainBarWindow.h"
#include "ui/windows/MessageWindows.h"
#include "ui/windows/OptionsWindow.h"
#include "ui/windows/PaletteWindows.h"
#include "ui/windows/PlaylistWindow.h"
#include "ui/windows/ScreenWindow.h"
#include "ui/windows/SidePanelWindows.h"
#include "ui/windows/StationWindow.h"
#include "ui/windows/SystemMenuWindow.h"
#include "ui/windows/TitleWindow.h"
#include "ui/windows/TrainListWindow.h"
#include "ui/windows/TrainWindows.h"
#include "ui/FamiliesFixture.h"

#include <algorithm>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace {

// Read from the table's own lines: each family has an object of its own,
// every window that owns one of a family's controls reaches that family's
// object, and every other window (and an id outside the table) reaches the
// default object, but the timetable template, which owns no control.
TEST(WindowClassTableTest, EachWindowReachesItsFamilyAndTheRestTheDefault) {
    const CWindowClass* fallback = &WindowObject(WindowReserved146);
    const int families = WindowFamilyCount();
    ASSERT_GT(families, 0);
    std::vector<std::set<int>> owners(std::size_t(families), std::set<int>{});
    for (int f = 0; f < families; ++f) {
        SCOPED_TRACE(f);
        const CWindowClass* object = &WindowFamilyObject(f);
        EXPECT_NE(object, fallback);
        for (int g = 0; g < f; ++g) EXPECT_NE(object, &WindowFamilyObject(g)) << g;
        const std::vector<int> laid = WindowFamilyControlOwners(f);
        EXPECT_FALSE(laid.empty());
        owners[std::size_t(f)].insert(laid.begin(), laid.end());
    }
    for (int id = 0; id < kWindowCount; ++id) {
        const CWindowClass* want = fallback;
        int claims = 0;
        for (int f = 0; f < families; ++f)
            if (owners[std::size_t(f)].count(id) != 0) {
                want = &WindowFamilyObject(f);
                ++claims;
            }
        EXPECT_LE(claims, 1) << id; // one family lays a window's controls
        // The timetable template owns no control (it draws nothing) and is
        // the station family's: the station window's object serves it.
        if (id == WindowTimetableTemplate && claims == 0) want = &WindowObject(WindowStationInfo);
        EXPECT_EQ(&WindowObject(id), want) << id;
    }
    EXPECT_EQ(&WindowObject(-1), fallback);
    EXPECT_EQ(&WindowObject(kWindowCount), fallback);
}

// Each window is claimed by one line at most: the table's own lines, and
// small tables of lines where a window is claimed twice (by ids, by runs,
// or by both) or an id lies outside the windows.
TEST(WindowClassTableTest, AWindowClaimedTwiceIsFound) {
    EXPECT_EQ(WindowClaimedTwice(WindowFamilyLines()), std::nullopt);
    const WindowFamilyLine note{.make = nullptr, .ids = {101}};
    const WindowFamilyLine notes{.make = nullptr, .ids = {100, 101}};
    const WindowFamilyLine trains{.make = nullptr, .run = {2, 61}};
    const WindowFamilyLine lastTrain{.make = nullptr, .ids = {61}};
    const WindowFamilyLine someTrains{.make = nullptr, .run = {30, 31}};
    const WindowFamilyLine screen{.make = nullptr, .run = {0, 0}};
    const WindowFamilyLine outside{.make = nullptr, .ids = {kWindowCount}};
    const WindowFamilyLine below{.make = nullptr, .ids = {-1}};
    struct Case {
        const char* what;
        std::vector<const WindowFamilyLine*> lines;
        std::optional<int> twice;
    };
    const Case cases[] = {
        {"apart", {&note, &trains, &screen}, std::nullopt},
        {"two lines' ids", {&note, &notes}, 101},
        {"an id in a run", {&trains, &lastTrain}, 61},
        {"two runs", {&trains, &someTrains}, 30},
        {"one line twice", {&screen, &screen}, 0},
        {"an id past the windows", {&note, &outside}, kWindowCount},
        {"an id below the windows", {&below}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowClaimedTwice(c.lines), c.twice) << c.what;
}

TEST(WindowClassTableTest, HitRulesFollowTheControlsOwner) {
    struct Case {
        int control;
        bool raises, moves, thumb;
        bool silent = false;
    };
    const Case cases[] = {
        {FinanceBody, true, true, false},
        {FinanceLoanTab, false, true, false},
        {FinanceStockThumb, false, false, true},
        {FinanceLoanThumb, false, false, true},
        {FinancePropertyThumb, false, false, false}, // its list takes the thumb's position
        {CompanyBody, true, true, false},
        {CompanyLastTab, false, true, false},
        {FinanceFirstLoanRow, false, false, false}, // a pop-up row
        {OptionsBody, true, true, false},
        {OptionsThumb, false, false, true},
        {ShortcutEditorBody, true, true, false},
        {ShortcutEditorThumb, false, false, true},
        {ShortcutEditorHelp, false, false, false, true},
        {OptionsHelp, false, false, false, false}, // its shortcut gives its command
        {StillCaptureBody, false, true, false},
        {MovieCaptureBody, false, true, false},
        {PrintBody, false, true, false},
        {MovieCaptureGrip, false, false, false},
        {PrintStart, false, false, false},
        {CatalogueBody, true, true, false},
        {TrainListBody, true, true, false},
        {CatalogueThumb, false, false, false}, // its list takes the thumb's position
        {TrainWindowFirstFrame, true, false, false},
        {TrainWindowLastFrame, true, false, false},
        {TrainListFollow, false, false, false},
        {TrainCarCountFirstRow, false, false, false},
        {GameMenuBody, true, true, false},
        {GameMenuNewGame, false, false, false},
        {FileListBody, false, true, false},   // raised as any window's body is
        {FileListThumb, false, false, false}, // its list takes the thumb's position
        {SystemMenuBody, true, true, false},
        {SystemMenuLanguage, false, false, false},
        {LanguageBody, true, true, false},
        {MainBarPauseClock, false, false, false},
        {TitleBackdropFar, false, false, false},
        {MessageBoxBody, false, true, false}, // the advisers' bodies move their windows
        {MessageBody, false, true, false},
        {NoticeBody, false, true, false},
        {NoticeClose, false, false, false},
        {FinanceFirstLoanRow, false, false, false}, // a pop-up row
        {PlaylistBody, true, true, false},
        {PlaylistGrip, false, false, false},  // the grip resizes
        {PlaylistThumb, false, false, false}, // its list takes the thumb's position
        {PointsBody, true, false, false},
        {StationBody, true, false, false}, // their bodies move as window parts
        {PointsThumb, false, false, false},
        {TimetableFirstValueRow, false, false, false},
        {BuildBody, true, true, false},
        {BuildStationPageTab, false, true, false},
        {StructureBody, true, true, false},
        {StructureLinkPageTab, false, true, false},
        {BuildClose, false, false, false},
        {BuildThumb, false, false, false}, // its list takes the thumb's position
        {StructureThumb, false, false, false},
    };
    const auto has = [](auto span, auto pred) { return std::any_of(span.begin(), span.end(), pred); };
    for (const Case& c : cases) {
        const WindowHitRules rules = ControlHitRules(c.control);
        EXPECT_EQ(has(rules.raisesOwner, [&](int id) { return id == c.control; }), c.raises) << c.control;
        EXPECT_EQ(has(rules.moveFrames, [&](int id) { return id == c.control; }), c.moves) << c.control;
        EXPECT_EQ(has(rules.thumbs, [&](const ThumbRule& t) { return t.control == c.control; }), c.thumb) << c.control;
        EXPECT_EQ(has(rules.silentShortcuts, [&](int id) { return id == c.control; }), c.silent) << c.control;
    }
    EXPECT_TRUE(ControlHitRules(-1).raisesOwner.empty());
    EXPECT_TRUE(ControlHitRules(kControlCount).moveFrames.empty());
}

TEST(WindowClassTableTest, TheLayersResetResetsTheFamiliesState) {
    kvtest::Family<CFinanceWindow>().choices.selectedStock = 12;
    kvtest::Family<CFinanceWindow>().selectedPropertyMarker = 3;
    kvtest::Family<CCompanyWindow>().shownYear = 2010;
    kvtest::Family<COptionsWindow>().shortcutRow = 40;
    kvtest::Family<CStationWindow>().columnGroup = kGroupMinute;
    kvtest::Family<CStationWindow>().popups.routeOpener = PointsFirstRoute;
    kvtest::Family<CTrainListWindow>().catalogueListMode = 3;
    InspectPick().x = 40;
    InspectPick().values[7] = 5;
    kvtest::Family<CPaletteWindows>().trackAction = kvtest::Family<CPaletteWindows>().structureMode = 1;
    kvtest::Family<CPaletteWindows>().structureList.selectedEntry[4] = 9;
    kvtest::Family<CGameMenuWindow>().selection = 4;
    kvtest::Family<CSystemMenuWindow>().selection = 2;
    kvtest::Family<CPlaylistWindow>().rows.currentRow = 7;
    kvtest::Family<CPlaylistWindow>().rows.selected[3] = 1;
    kvtest::Family<CPlaylistWindow>().playingRow = 5;
    kvtest::Family<COptionsWindow>().rowTextColour = 0xFFFFFFFFu;
    kvtest::Family<CStationWindow>().savedTimetableOption = 2;
    kvtest::Family<CStationWindow>().dropDown.kind = 3;
    kvtest::Family<CPaletteWindows>().toolLevels.size[2] = 4;
    kvtest::Family<CPaletteWindows>().edgeLinkPage.kind = 1;
    kvtest::Family<CPaletteWindows>().structureListHeight = 0;
    kvtest::Family<CTrainListWindow>().periodAvailability.vehicle99 = 0;
    kvtest::Family<CGameMenuWindow>().fileListScrollHeight = 0;
    kvtest::Family<CTitleWindow>().chosenNewGameEntry = 2;
    kvtest::Family<CTitleWindow>().savedGameToLoad = "saved.kvd";
    kvtest::Family<CTitleWindow>().sequence.state = TitleOpening;
    kvtest::Family<CMessageWindows>().messageBoxNotice.index = 3;
    kvtest::Family<CMessageWindows>().shownMessage = MessageSlot{0, 2, 5, u"shown"};
    kvtest::Family<CMessageWindows>().lastShownMessageKind = 2;
    ResetWindowLayerState();
    EXPECT_EQ(kvtest::Family<CGameMenuWindow>().selection, 0);
    EXPECT_EQ(kvtest::Family<CSystemMenuWindow>().selection, 0);
    EXPECT_EQ(kvtest::Family<CFinanceWindow>().choices.selectedStock, 0);
    EXPECT_EQ(kvtest::Family<CFinanceWindow>().selectedPropertyMarker, -1);
    EXPECT_EQ(kvtest::Family<CCompanyWindow>().shownYear, 0);
    EXPECT_EQ(kvtest::Family<COptionsWindow>().shortcutRow, 0); // no row waits for a key
    EXPECT_EQ(kvtest::Family<CStationWindow>().columnGroup, kGroupNone);
    EXPECT_EQ(kvtest::Family<CStationWindow>().popups, ToolPopupRecord{});
    EXPECT_EQ(kvtest::Family<CTrainListWindow>().catalogueListMode, 0);
    EXPECT_EQ(InspectPick(), InspectPickRecord{});
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().trackAction, 0);
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().structureMode, 0);
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().structureList, StructurePaletteListRecord{});
    EXPECT_EQ(kvtest::Family<CPlaylistWindow>().rows.currentRow, 0);
    EXPECT_EQ(kvtest::Family<CPlaylistWindow>().rows.selected[3], 0);
    EXPECT_EQ(kvtest::Family<CPlaylistWindow>().playingRow, -1);
    EXPECT_EQ(kvtest::Family<COptionsWindow>().rowTextColour, 0x00101820u);
    EXPECT_EQ(kvtest::Family<CStationWindow>().savedTimetableOption, 0);
    EXPECT_EQ(kvtest::Family<CStationWindow>().dropDown.kind, 0);
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().toolLevels.size[2], kToolSizeDefault);
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().edgeLinkPage.kind, 0);
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().structureListHeight, 400);
    EXPECT_EQ(kvtest::Family<CTrainListWindow>().periodAvailability.vehicle99, 1);
    EXPECT_EQ(kvtest::Family<CGameMenuWindow>().fileListScrollHeight, 4 * 128);
    EXPECT_EQ(kvtest::Family<CTitleWindow>().chosenNewGameEntry, -1);
    EXPECT_TRUE(kvtest::Family<CTitleWindow>().savedGameToLoad.empty());
    EXPECT_EQ(kvtest::Family<CTitleWindow>().sequence.state, TitleStart);
    EXPECT_EQ(kvtest::Family<CMessageWindows>().messageBoxNotice.index, 0);
    EXPECT_EQ(kvtest::Family<CMessageWindows>().shownMessage.text, nullptr);
    EXPECT_EQ(kvtest::Family<CMessageWindows>().lastShownMessageKind, -1);
}

// The side panels' bodies and frame controls raise their window; the
// minimap's title strip, the map window's body and the zoom pad move theirs
// past the drag threshold, the calendar's and the tool panels' bodies at
// once; the map window's grip sizes it freely.
TEST(WindowClassTableTest, TheSidePanelsHitRules) {
    struct Case {
        int control;
        bool raises, movesPastThreshold, movesAtOnce, grip;
    };
    const Case cases[] = {
        {ChartABody, true, false, false, false},
        {ChartBBody, true, false, false, false},
        {ChartAClose, false, false, false, false},
        {MinimapBody, true, false, false, false},
        {MinimapViewBox, true, false, false, false},
        {MinimapTitleStrip, true, true, false, false},
        {MinimapClose, false, false, false, false},
        {MapWindowBody, true, true, false, false},
        {MapWindowGrip, false, false, false, true},
        {MapWindowScaleUp, false, false, false, false},
        {ZoomBody, true, true, false, false},
        {ZoomSlider, true, false, false, false},
        {ZoomFirstScroll, false, false, false, false},
        {CalendarBody, true, false, true, false},
        {CalendarFirstCell, false, false, false, false},
        {CompassBody, true, false, false, false},
        {PerformanceBody, true, false, true, false},
        {InspectBody, true, false, true, false},
        {InspectClose, false, false, false, false},
    };
    const auto inList = [](std::span<const int> list, int c) {
        return std::find(list.begin(), list.end(), c) != list.end();
    };
    for (const Case& c : cases) {
        const WindowHitRules rules = ControlHitRules(c.control);
        bool part = false;
        for (const ControlRange& r : rules.moveParts) part = part || (c.control >= r.first && c.control <= r.last);
        EXPECT_EQ(inList(rules.raisesOwner, c.control), c.raises) << c.control;
        EXPECT_EQ(part, c.movesPastThreshold) << c.control;
        EXPECT_EQ(inList(rules.moveAtOnce, c.control), c.movesAtOnce) << c.control;
        EXPECT_EQ(inList(rules.resizeGrips, c.control), c.grip) << c.control;
    }
}

// The palettes' stored state: the tool actions are switches, the list and
// each list's entry lie within the structure palette's.
TEST(WindowClassTableTest, ThePaletteStateIsSoundOnlyWithinThePalettes) {
    struct Case {
        const char* what;
        PaletteStoredState state;
        bool sound;
    };
    const auto with = [](auto change) {
        PaletteStoredState s;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"fresh", PaletteStoredState{}, true},
        {"removing everywhere",
            with([](PaletteStoredState& s) { s.trackAction = s.stationAction = s.structureMode = 1; }), true},
        {"last list, last entry", with([](PaletteStoredState& s) {
             s.structureList.list = kStructurePaletteTabs - 1;
             s.structureList.selectedEntry.fill(kStructurePaletteEntries - 1);
         }),
            true},
        {"track action 2", with([](PaletteStoredState& s) { s.trackAction = 2; }), false},
        {"station action -1", with([](PaletteStoredState& s) { s.stationAction = -1; }), false},
        {"structure mode 2", with([](PaletteStoredState& s) { s.structureMode = 2; }), false},
        {"list past the tabs", with([](PaletteStoredState& s) { s.structureList.list = kStructurePaletteTabs; }),
            false},
        {"negative list", with([](PaletteStoredState& s) { s.structureList.list = -1; }), false},
        {"entry past the list",
            with([](PaletteStoredState& s) { s.structureList.selectedEntry[3] = kStructurePaletteEntries; }), false},
        {"negative entry", with([](PaletteStoredState& s) { s.structureList.selectedEntry[0] = -1; }), false},
    };
    for (const Case& c : cases) EXPECT_EQ(CPaletteWindows::IsSound(c.state), c.sound) << c.what;
}

// The train list and the catalogue raise each other; the catalogue's grip
// sizes it freely; the formation pop-ups open over a modal dialog.
TEST(WindowClassTableTest, TheTrainListFamilysWindowRules) {
    const WindowHitRules rules = ControlHitRules(CatalogueGrip);
    EXPECT_EQ(std::vector<int>(rules.resizeGrips.begin(), rules.resizeGrips.end()), std::vector<int>{CatalogueGrip});
    EXPECT_EQ(std::vector<int>(rules.raisedTogether.begin(), rules.raisedTogether.end()),
        (std::vector<int>{WindowTrainList, WindowVehicleCatalogue}));
    EXPECT_TRUE(ControlHitRules(TrainWindowFirstFrame).raisedTogether.empty());
    for (int id = 0; id < kWindowCount; ++id) {
        const bool behindModal = id == WindowTrainFormationList || id == WindowTypeFormationList ||
            id == WindowMinimap || id == WindowMap || id == WindowZoom || id == WindowCalendar ||
            id == WindowMessageBox || id == WindowGuide || id == WindowMessage || id == WindowNotice ||
            id == WindowCashBanner || id == WindowFinalBanner || id == WindowTitle;
        EXPECT_EQ(WindowObject(id).OpensBehindModal(id), behindModal) << id;
    }
}

// Each family names its own guide buttons: the main bar's and every
// window's "?" show a guide; the other frame buttons, the guide's own
// markers, the screen's surface and ids outside the table do not.
TEST(WindowClassTableTest, EachFamilyAnswersForItsGuideButtons) {
    struct Case {
        int control;
        bool guide;
    };
    const Case cases[] = {
        {MainBarGuide, true},
        {MinimapHelp, true},
        {CalendarHelp, true},
        {PointsHelp, true},
        {StationHelp, true},
        {GameMenuHelp, true},
        {FileListHelp, true},
        {CompanyHelp, true},
        {TrainListHelp, true},
        {CatalogueHelp, true},
        {BuildHelp, true},
        {StructureHelp, true},
        {FinanceHelp, true},
        {OptionsHelp, true},
        {ShortcutEditorHelp, true},
        {SystemMenuHelp, true},
        {LanguageHelp, true},
        {StillCaptureHelp, true},
        {PrintHelp, true},
        {PlaylistHelp, true},
        {ZoomClose, false},
        {MainBarCompanyButton, false},
        {GuideFirstMarker, false},
        {ScreenSurface, false},
        {CashBannerFrame, false},
        {-FinanceHelp, false},
        {kControlCount, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsGuideButton(c.control), c.guide) << c.control;
}

// With no game running, the main bar's menu keys, the shown help keys of the
// bar and the two menus, and the shown controls of the bar, the menus and
// the file list answer; the menu rows that open a dialog raise their menu
// when pressed behind it.
TEST(WindowClassTableTest, TheMenusTitleKeysAndLaunchers) {
    const auto has = [](std::span<const int> list, int v) {
        return std::find(list.begin(), list.end(), v) != list.end();
    };
    struct KeyCase {
        int control;
        bool titleKey, titleShownKey;
    };
    const KeyCase keys[] = {
        {MainBarGameMenuButton, true, false},
        {MainBarLastDialogButton, true, false},
        {MainBarCompanyButton, false, false},
        {MainBarGuide, false, true},
        {GameMenuHelp, false, true},
        {SystemMenuHelp, false, true},
        {FileListHelp, false, true},
        {LanguageHelp, false, false},
        {GameMenuClose, false, false},
    };
    for (const KeyCase& c : keys) {
        EXPECT_EQ(has(ControlHitRules(c.control).titleKeys, c.control), c.titleKey) << c.control;
        EXPECT_EQ(has(ControlHitRules(c.control).titleShownKeys, c.control), c.titleShownKey) << c.control;
    }
    for (int id = 0; id < kWindowCount; ++id) {
        const bool titleWindow =
            id == WindowMainBar || id == WindowGameMenu || id == WindowSystemMenu || id == WindowFileList;
        EXPECT_EQ(has(WindowObject(id).HitRules().titleWindows, id), titleWindow) << id;
    }
    struct LaunchCase {
        int window, control;
    };
    const LaunchCase launchers[] = {{WindowStillCapture, GameMenuStill}, {WindowMovieCapture, GameMenuMovie},
        {WindowPrint, GameMenuPrint}, {WindowFileList, GameMenuNewGame}, {WindowShortcutEditor, SystemMenuShortcuts},
        {WindowPlaylist, SystemMenuPlaylist}};
    for (const LaunchCase& c : launchers) {
        const auto list = ControlHitRules(c.control).launchers;
        EXPECT_EQ(std::count_if(list.begin(), list.end(),
                      [&](const DialogLauncher& l) { return l.window == c.window && l.control == c.control; }),
            1)
            << c.control;
    }
    EXPECT_TRUE(ControlHitRules(SystemMenuLanguage).launchers.size() == 2); // the family's list, without this row
    for (const DialogLauncher& l : ControlHitRules(SystemMenuLanguage).launchers)
        EXPECT_NE(l.control, SystemMenuLanguage);
}

TEST(WindowClassTableTest, TheFinanceStateIsSoundOnlyInsideItsTables) {
    struct Case {
        FinanceStoredState state;
        bool sound;
    };
    const auto with = [](auto change) {
        FinanceStoredState s;
        change(s);
        return s;
    };
    const Case cases[] = {
        {FinanceStoredState{}, true},
        {with([](FinanceStoredState& s) { s.choices.tradeMode = 2; }), false},
        {with([](FinanceStoredState& s) { s.choices.bondTerm = -1; }), false},
        {with([](FinanceStoredState& s) { s.choices.selectedStock = -1; }), false},
        {with([](FinanceStoredState& s) { s.propertyMarker = -2; }), false},
        {with([](FinanceStoredState& s) { s.propertyMarker = 0; }), true},
    };
    for (const Case& c : cases) EXPECT_EQ(CFinanceWindow::IsSound(c.state), c.sound);
}


// The reserved windows' records lie on the ids no family's list lays: a
// list that lays one of them (as a new window taking over the reserved
// controls would) replaces the record whole, nothing of the reserved one
// left, and the reserved records around it stay.
TEST(WindowClassTableTest, AFamilysListTakesOverAReservedControlWhole) {
    const UiControlArray& initial = InitialControlTable();
    // The reserved editor's body, a frame control, and its title icon next
    // to it.
    const int taken = kControlReservedEditorBody;
    const int kept = taken + 1;
    ASSERT_EQ(initial[std::size_t(taken)].owner, WindowReserved70);
    ASSERT_EQ(initial[std::size_t(taken)].kind, kControlFrame);
    ASSERT_EQ(initial[std::size_t(kept)].owner, WindowReserved70);

    const ControlDescriptor takeOver[] = {
        {.shape = ControlShape::Button, .id = taken, .owner = WindowReserved117, .width = 80, .label = 1}};
    const std::span<const ControlDescriptor> withTakeOver[] = {takeOver};
    const UiControlArray laid = LayControlTable(withTakeOver);
    UiControlRecord button;
    button.owner = WindowReserved117;
    button.style = StyleButton;
    button.flags = kControlImageAlways | kControlHittable;
    button.hoverImage = button.pressImage = control_layout::kStyleHighlight;
    button.image = control_layout::ButtonImage(80);
    button.label = 1;
    button.width = 80;
    button.height = control_layout::kButtonHeight;
    EXPECT_EQ(laid[std::size_t(taken)], button);
    EXPECT_EQ(laid[std::size_t(kept)], initial[std::size_t(kept)]);
    // With no family's list, every record is the reserved windows' or
    // untouched.
    const UiControlArray reservedOnly = LayControlTable({});
    EXPECT_EQ(reservedOnly[std::size_t(taken)], initial[std::size_t(taken)]);
    EXPECT_EQ(reservedOnly[std::size_t(kept)], initial[std::size_t(kept)]);
}

// The families' lines give every list's scroll bar once: each sits at its
// own list's place, and its four controls are its window's.
TEST(WindowClassTableTest, EachListsBarIsItsWindowsAndInItsPlace) {
    const UiControlArray& table = InitialControlTable();
    for (int k = 0; k < kListCount; ++k) {
        const ListScrollBar& bar = ListScrollBarOf(ListId(k));
        SCOPED_TRACE(k);
        EXPECT_EQ(int(bar.list), k);
        for (const int control : {bar.Track(), bar.Up(), bar.Down(), bar.thumb})
            EXPECT_EQ(table[std::size_t(control)].owner, bar.window) << control;
    }
}

} // namespace
