// The command dispatcher: the shortcut editor's key capture, the guide
// buttons, the close buttons under a capture dialog, the pop-ups that close
// on other commands, the order in which the families are asked and a
// dialog's wheel commands.
#include "TestSupport.h"
#include "core/GameInfo.h"
#include "core/GamePaths.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "gfx/InputDevices.h"
#include "platform/os/Path.h"
#include "sim/Notices.h"
#include "sim/PlayState.h"
#include "ui/CommandDispatch.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "transport/StationList.h"
#include "ui/KeyCodes.h"
#include "ui/KeyNames.h"
#include "ui/PointerFixture.h"
#include "ui/ShortcutKeys.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowClassTable.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/windows/CompanyWindow.h"
#include "ui/windows/FinanceWindow.h"
#include "ui/windows/GameMenuWindow.h"
#include "ui/windows/MainBarWindow.h"
#include "ui/windows/OptionsWindow.h"
#include "ui/windows/PaletteWindows.h"
#include "ui/windows/StationWindow.h"
#include "ui/windows/SystemMenuWindow.h"
#include "ui/windows/TrainListWindow.h"
#include "ui/FamiliesFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A family that answers nothing, for the tests of the dispatcher's own
// handling.
class CSilentFamily final : public CWindowClass {
public:
    int Paint(int, int, int, int, float) override { return 1; }
};
CSilentFamily g_silent;
CWindowClass& SilentFamilies(int) { return g_silent; }

class CommandDispatchTest : public kvtest::PointerFixture {
protected:
    void SetUp() override {
        PointerFixture::SetUp();
        ResetShortcutKeys();
        // The shortcut file goes to the game's data folder, here a folder of
        // the test's own.
        std::filesystem::create_directory(tmp_.File("data"));
        SetGameCurrentFolder(tmp_.path() + "/");
    }
    void TearDown() override {
        SetGameCurrentFolder("");
        ResetShortcutKeys();
        PointerFixture::TearDown();
    }

    // One frame with the keys down now (and none before) and a click state;
    // the families answer nothing unless others are given.
    int Frame(std::vector<int> keysDown, int x = 0, int y = 0, bool left = false, bool right = false, int wheel = 0,
        FamilyOfWindow familyOf = &SilentFamilies) {
        devices.previousKeys = devices.keys;
        devices.keys.fill(0);
        for (int k : keysDown) devices.keys[std::size_t(k)] = 0x80;
        SetMouse(x, y, left, right, wheel);
        return DispatchCommand(nullptr, familyOf);
    }
    bool ShortcutFileWritten() const {
        std::string native;
        return ResolveGameFile("data\\shortcut.dat", native) && os::FileExists(native);
    }

    kvtest::TempFolder tmp_{"dispatch"};
};

TEST_F(CommandDispatchTest, TheEditorCapturesAModifierAndAKeyInOneFrame) {
    Open(WindowShortcutEditor);
    ASSERT_EQ(FrontDialog, WindowShortcutEditor);
    kvtest::Family<COptionsWindow>().shortcutRow = 5;
    InjectCommand(1); // would come from a hit test, which does not run
    EXPECT_EQ(Frame({key::kLeftCtrl, key::kQ}), 0);
    const KeyCombination& first = ShortcutKeyTable[5].first;
    EXPECT_EQ(first.key, key::kQ);
    EXPECT_EQ(first.modifierA, key::kLeftCtrl);
    EXPECT_EQ(first.modifierB, key::kRightCtrl);
    EXPECT_TRUE(ShortcutFileWritten());
    EXPECT_EQ(HitTestControls(nullptr), 1); // still waiting: no hit test ran
    // The bound key ended the row's wait: the next key is not taken.
    EXPECT_EQ(kvtest::Family<COptionsWindow>().shortcutRow, 0);
    (void)Frame({key::kW});
    EXPECT_EQ(ShortcutKeyTable[5].first.key, key::kQ);
    // A modifier alone is not captured: the frame goes on to the hit test.
    kvtest::Family<COptionsWindow>().shortcutRow = 5;
    const KeyCombination before = ShortcutKeyTable[5].first;
    EXPECT_EQ(Frame({key::kLeftShift}), 0);
    EXPECT_EQ(ShortcutKeyTable[5].first.key, before.key);
    EXPECT_EQ(kvtest::Family<COptionsWindow>().shortcutRow, 5);
    // Backspace clears the first combination.
    EXPECT_EQ(Frame({key::kBackspace}), 0);
    EXPECT_EQ(ShortcutKeyTable[5].first.key, 0);
    EXPECT_EQ(ShortcutKeyTable[5].first.modifierA, 0);
}

TEST_F(CommandDispatchTest, AKeyWithoutANameEntryIsNotCaptured) {
    Open(WindowShortcutEditor);
    kvtest::Family<COptionsWindow>().shortcutRow = 5;
    ShortcutKeyTable[5].first = {key::kA, 0, 0};
    EXPECT_EQ(Frame({key::kEnter}), 0);
    EXPECT_EQ(ShortcutKeyTable[5].first.key, key::kA);
    EXPECT_FALSE(ShortcutFileWritten());
    // The Windows keys are a modifier pair like Ctrl's.
    EXPECT_EQ(Frame({key::kRightWindows, key::kKeypad4}), 0);
    EXPECT_EQ(ShortcutKeyTable[5].first.key, key::kKeypad4);
    EXPECT_EQ(ShortcutKeyTable[5].first.modifierA, key::kLeftWindows);
    EXPECT_EQ(ShortcutKeyTable[5].first.modifierB, key::kRightWindows);
}

// Only a row that waits for a key takes one: the editor opens with none
// waiting, a click on a row starts the wait and Escape ends it, binding
// nothing; the keys of a frame with no row waiting go to the hit test (the
// close key then closes the editor instead of being refused as taken).
TEST_F(CommandDispatchTest, TheEditorTakesKeysOnlyWhileARowWaitsAndEscapeEndsTheWait) {
    ShortcutKeyTable[5].first = {key::kA, 0, 0};
    ShortcutKeyTable[14].first = {key::kDelete, 0, 0};
    kvtest::Family<COptionsWindow>().ResetState();
    Open(WindowShortcutEditor);
    (void)Frame({key::kR});
    EXPECT_EQ(ShortcutKeyTable[5].first.key, key::kA);
    EXPECT_FALSE(ShortcutFileWritten());

    kvtest::Family<COptionsWindow>().shortcutRow = 5;
    InjectCommand(1); // would come from a hit test, which does not run
    EXPECT_EQ(Frame({key::kEscape}), 0);
    EXPECT_EQ(kvtest::Family<COptionsWindow>().shortcutRow, 0);
    EXPECT_EQ(ShortcutKeyTable[5].first.key, key::kA);
    EXPECT_FALSE(ShortcutFileWritten());
    EXPECT_EQ(HitTestControls(nullptr), 1); // the Escape frame ran no hit test

    // No row waits: Delete is no key to bind and raises no notice.
    (void)Frame({key::kDelete});
    EXPECT_EQ(ShortcutKeyTable[5].first.key, key::kA);
    EXPECT_EQ(ShortcutKeyTable[14].first.key, key::kDelete);
    EXPECT_FALSE(ShortcutFileWritten());
}

TEST_F(CommandDispatchTest, TheStationWindowsEditedNameGoesIntoItsStation) {
    constexpr int kShown = 3;
    const auto stations = std::make_unique<CStationList>();
    CStationList* const kept = SingletonTable.stationList;
    SingletonTable.stationList = stations.get();
    StationRecord& station = stations->Records[kShown];
    station.Name[0] = 0;
    kvtest::Family<CStationWindow>().shownStation = kShown;
    const std::u16string typed = u"North Quay";
    std::copy(typed.begin(), typed.end(), kvtest::Family<CStationWindow>().nameEdit.begin());
    InjectCommand(1);
    EXPECT_NE(Frame({}), 0);
    EXPECT_EQ(station.Name[0], 0); // the window is closed
    Open(WindowStationTool);
    kvtest::Family<CStationWindow>().nameEdit.fill(u'x'); // no terminator: the copy ends in one
    InjectCommand(1);
    EXPECT_NE(Frame({}), 0);
    EXPECT_EQ(std::u16string(station.Name), std::u16string(kStationNameUnits - 1, u'x'));
    EXPECT_EQ(stations->Records[kShown + 1].Name[0], 0); // only the shown station takes it
    kvtest::Family<CStationWindow>().shownStation = -1;
    kvtest::Family<CStationWindow>().nameEdit.fill(0);
    SingletonTable.stationList = kept;
}

TEST_F(CommandDispatchTest, AKeyAnotherCommandHoldsIsRefusedWithANotice) {
    Open(WindowShortcutEditor);
    ShortcutKeyTable[20].first = {key::kW, 0, 0};
    ShortcutKeyTable[5].first = {key::kA, 0, 0};
    kvtest::Family<COptionsWindow>().shortcutRow = 5;
    ClearNotices();
    EXPECT_EQ(Frame({key::kW}), 0);
    EXPECT_EQ(ShortcutKeyTable[5].first.key, key::kA);
    EXPECT_EQ(ShortcutKeyTable[20].first.key, key::kW);
    EXPECT_FALSE(ShortcutFileWritten());
    // Command 63 and beyond are checked against 1 to 62 only.
    ShortcutKeyTable[70].first = {key::kZ, 0, 0};
    kvtest::Family<COptionsWindow>().shortcutRow = 68;
    EXPECT_EQ(Frame({key::kZ}), 0);
    EXPECT_EQ(ShortcutKeyTable[68].first.key, key::kZ);
    // Rows 51 to 67 are cleared by any key.
    ShortcutKeyTable[55].first = {key::kE, 0, 0};
    kvtest::Family<COptionsWindow>().shortcutRow = 55;
    EXPECT_EQ(Frame({key::kR}), 0);
    EXPECT_EQ(ShortcutKeyTable[55].first.key, 0);
}

TEST_F(CommandDispatchTest, GuideButtonsShowAndHideTheirWindowsGuide) {
    constexpr int kFinanceGuide = 1051;
    const int owner = UiControlTable[kFinanceGuide].owner;
    Open(owner);
    Place(kFinanceGuide, 100, 100, 120, 120);
    EXPECT_EQ(Frame({}, 110, 110, true), kFinanceGuide);
    EXPECT_EQ(GuideWindow, owner);
    Frame({}, 110, 110);
    EXPECT_EQ(Frame({}, 110, 110, true), kFinanceGuide);
    EXPECT_EQ(GuideWindow, 0);
    Frame({}, 110, 110);
    // A right click does nothing to the guide.
    EXPECT_EQ(Frame({}, 110, 110, false, true), kFinanceGuide);
    EXPECT_EQ(GuideWindow, 0);
}

// Each pop-up stays open on a click or a right press on its opener and
// closes on any other command that goes on past the front dialog (its
// family's answer at the pop-up stage).
TEST_F(CommandDispatchTest, PopupsCloseOnAnyCommandButTheirOpeners) {
    const struct {
        int popup;
        int opener;
    } cases[] = {
        {WindowHeightLevelList, MainBarHeightDisplayButton},
        {WindowCutAwayList, MainBarCutAwayButton},
        {WindowTrainFormationList, TrainListCarCount},
        {WindowTypeFormationList, CatalogueCarCount},
        {WindowShareQuantityList, FinanceQuantityField},
        {WindowLoanAmountList, FinanceLoanAmountField},
    };
    const int other = CompanyFirstTab + 1;
    for (const auto& c : cases) {
        Open(WindowCompany);
        WindowTable[std::size_t(c.popup)].open = 1;
        InjectCommand(c.opener);
        EXPECT_EQ(Frame({}, 0, 0, false, false, 0, &WindowObject), c.opener) << c.popup;
        EXPECT_EQ(WindowTable[std::size_t(c.popup)].open, 1) << c.popup;
        WindowTable[std::size_t(c.popup)].open = 1;
        InjectCommand(-c.opener);
        (void)Frame({}, 0, 0, false, false, 0, &WindowObject);
        EXPECT_EQ(WindowTable[std::size_t(c.popup)].open, 1) << c.popup;
        InjectCommand(other);
        EXPECT_EQ(Frame({}, 0, 0, false, false, 0, &WindowObject), other) << c.popup;
        EXPECT_EQ(WindowTable[std::size_t(c.popup)].open, 0) << c.popup;
        Reset();
        Open(WindowMainBar);
    }
}

// Under a capture dialog the close buttons of the main bar's dialogs (the
// controls the close key presses) still close them; no other control does.
TEST_F(CommandDispatchTest, TheMainBarsDialogsCloseByTheirButtonsUnderACaptureDialog) {
    const struct {
        int window;
        int close;
    } cases[] = {
        {WindowGameMenu, GameMenuClose},
        {WindowCompany, CompanyClose},
        {WindowTrainList, TrainListClose},
        {WindowBuildPalette, BuildClose},
        {WindowStructurePalette, StructureClose},
        {WindowFinance, FinanceClose},
        {WindowOptions, OptionsClose},
        {WindowSystemMenu, SystemMenuClose},
    };
    for (const auto& c : cases) {
        for (int control = WindowTable[std::size_t(c.window)].firstControl;
             control <= WindowTable[std::size_t(c.window)].lastControl; ++control) {
            if (UiControlTable[std::size_t(control)].owner != c.window) continue;
            Open(c.window);
            Open(WindowPrint);
            InjectCommand(control);
            (void)Frame({});
            EXPECT_EQ(WindowTable[std::size_t(c.window)].open, control == c.close ? 0 : 1) << control;
            Reset();
            Open(WindowMainBar);
        }
    }
    // Another dialog's close button, or one behind a dialog that is no
    // capture dialog, closes nothing here.
    Open(WindowFileList);
    Open(WindowMovieCapture);
    InjectCommand(FileListClose);
    (void)Frame({});
    EXPECT_EQ(WindowTable[WindowFileList].open, 1);
    Open(WindowCompany);
    Open(WindowGameMenu);
    InjectCommand(CompanyClose);
    (void)Frame({});
    EXPECT_EQ(WindowTable[WindowCompany].open, 1);
}

// A stand-in for each family: it records every question the dispatcher
// asks it, as the real family it stands in for.
struct Question {
    char hook; // 's' a stage, 'c' the front dialog's command, 'w' its wheel
    CommandStage stage;
    const CWindowClass* family;
    int command;
    friend bool operator==(const Question&, const Question&) = default;
};
std::vector<Question> g_asked;

// A question as "stage 2 of the family of window 81: 170" in a failure.
void PrintTo(const Question& q, std::ostream* out) {
    int window = 0;
    while (window < kWindowCount && &WindowObject(window) != q.family) ++window;
    if (q.hook == 's')
        *out << "stage " << int(q.stage);
    else
        *out << (q.hook == 'c' ? "front command" : "front wheel");
    *out << " of the family of window " << window << ": " << q.command;
}

class CRecordingFamily final : public CWindowClass {
public:
    int Paint(int, int, int, int, float) override { return 1; }
    void OnCommand(CWindowLayer*, int, int& command) override {
        g_asked.push_back({'c', CommandStage::Global, real, command});
    }
    void OnWheel(CWindowLayer*, int, int& command) override {
        g_asked.push_back({'w', CommandStage::Global, real, command});
    }
    void OnStageCommand(CommandStage stage, CWindowLayer*, int& command) override {
        g_asked.push_back({'s', stage, real, command});
        if (stage == clearsAt) command = 0;
        if (stage == CommandStage::BeforeFrontDialog && bringsToFront != 0) FrontDialog = bringsToFront;
    }

    void Clear() {
        clearsAt = CommandStage(-1);
        bringsToFront = 0;
    }

    const CWindowClass* real = nullptr;
    CommandStage clearsAt = CommandStage(-1);
    int bringsToFront = 0; // a window its answer before the front dialog's brings to the front
};

std::array<CRecordingFamily, kWindowCount> g_recorders;

// Each window's stand-in is the one of the first window its real family
// serves.
CWindowClass& RecordingFamilies(int window) {
    if (!IsWindowId(window)) return g_silent;
    CWindowClass* real = &WindowObject(window);
    for (int first = 0; first < kWindowCount; ++first) {
        if (&WindowObject(first) != real) continue;
        g_recorders[std::size_t(first)].real = real;
        return g_recorders[std::size_t(first)];
    }
    return g_silent;
}

Question Stage(CommandStage stage, int family, int command) { return {'s', stage, &WindowObject(family), command}; }
Question Front(int family, int command) { return {'c', CommandStage::Global, &WindowObject(family), command}; }
Question Wheel(int family, int command) { return {'w', CommandStage::Global, &WindowObject(family), command}; }

// The families that answer whatever window is in front, in their order at
// each stage (each named by a window it serves).
std::vector<Question> GlobalStage(int c) {
    using S = CommandStage;
    return {Stage(S::Global, WindowMainBar, c), Stage(S::Global, WindowMessage, c),
        Stage(S::Global, WindowCashBanner, c), Stage(S::Global, WindowTitle, c),
        Stage(S::Global, WindowBuildPalette, c), Stage(S::Global, WindowFirstTrain, c),
        Stage(S::Global, WindowTrainList, c), Stage(S::Global, WindowPerformance, c),
        Stage(S::Global, WindowOptions, c), Stage(S::Global, WindowPlaylist, c)};
}
std::vector<Question> AfterGlobalStage(int c) {
    return {
        Stage(CommandStage::AfterGlobal, WindowFirstTrain, c), Stage(CommandStage::AfterGlobal, WindowPerformance, c)};
}
std::vector<Question> PanelStage(int c) {
    return {Stage(CommandStage::Panels, WindowStationTool, c), Stage(CommandStage::Panels, WindowPerformance, c)};
}
std::vector<Question> WheelStage(int c) {
    using S = CommandStage;
    return {Stage(S::Wheel, WindowMainBar, c), Stage(S::Wheel, WindowBuildPalette, c),
        Stage(S::Wheel, WindowTrainList, c), Stage(S::Wheel, WindowPerformance, c)};
}
std::vector<Question> BeforeFrontStage(int c) {
    using S = CommandStage;
    return {Stage(S::BeforeFrontDialog, WindowHeightLevelList, c), Stage(S::BeforeFrontDialog, WindowGameMenu, c),
        Stage(S::BeforeFrontDialog, WindowSystemMenu, c), Stage(S::BeforeFrontDialog, WindowTimetableDropDown, c)};
}
std::vector<Question> PopupStage(int c) {
    using S = CommandStage;
    return {Stage(S::PopupsClose, WindowMainBar, c), Stage(S::PopupsClose, WindowTrainList, c),
        Stage(S::PopupsClose, WindowFinance, c)};
}
std::vector<Question> Then(std::vector<Question> a, const std::vector<Question>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(CommandDispatchTest, TheFamiliesAreAskedInTheirWrittenOrder) {
    for (CRecordingFamily& r : g_recorders) r.Clear();
    const int kClick = 170;
    const struct Case {
        const char* what;
        int front;         // 0: no dialog in front
        int command;       // minus for a right press
        int bringsToFront; // what the level pop-ups' answer brings to the front
        std::vector<Question> asked;
    } cases[] = {
        {"a click with no dialog", 0, kClick, 0,
            Then(Then(Then(GlobalStage(kClick), AfterGlobalStage(kClick)), PanelStage(kClick)), PopupStage(kClick))},
        {"a right press skips the click-only stage", WindowCompany, -kClick, 0,
            Then(Then(Then(Then(GlobalStage(-kClick), PanelStage(-kClick)), BeforeFrontStage(-kClick)),
                     {Front(WindowCompany, -kClick)}),
                PopupStage(-kClick))},
        {"a click on a dialog", WindowGameMenu, kClick, 0,
            Then(Then(Then(Then(Then(GlobalStage(kClick), AfterGlobalStage(kClick)), PanelStage(kClick)),
                          BeforeFrontStage(kClick)),
                     {Front(WindowGameMenu, kClick)}),
                PopupStage(kClick))},
        {"the front dialog is read after the stage before it", WindowHeightLevelList, kClick, WindowFinance,
            Then(Then(Then(Then(Then(GlobalStage(kClick), AfterGlobalStage(kClick)), PanelStage(kClick)),
                          BeforeFrontStage(kClick)),
                     {Front(WindowFinance, kClick)}),
                PopupStage(kClick))},
    };
    for (const Case& c : cases) {
        Reset();
        Open(WindowMainBar);
        if (c.front != 0) Open(c.front);
        FrontDialog = c.front;
        g_asked.clear();
        static_cast<CRecordingFamily&>(RecordingFamilies(WindowHeightLevelList)).bringsToFront = c.bringsToFront;
        InjectCommand(c.command);
        EXPECT_EQ(Frame({}, 0, 0, false, false, 0, &RecordingFamilies), kClick) << c.what;
        EXPECT_EQ(g_asked, c.asked) << c.what;
    }
    static_cast<CRecordingFamily&>(RecordingFamilies(WindowHeightLevelList)).Clear();

    // A wheel turn over a dialog's list: the panel and wheel stages, then
    // the dialog's wheel, which ends the dispatch.
    Reset();
    Open(WindowMainBar);
    g_asked.clear();
    Open(WindowCompany);
    const int row = WindowTable[WindowCompany].firstControl + 1;
    Place(row, 100, 100, 150, 150);
    EXPECT_EQ(Frame({}, 120, 120, false, false, 120, &RecordingFamilies), 0);
    EXPECT_EQ(g_asked, Then(Then(PanelStage(row), WheelStage(row)), {Wheel(WindowCompany, row)}));

    // A family that clears the command ends the dispatch quietly.
    g_asked.clear();
    static_cast<CRecordingFamily&>(RecordingFamilies(WindowMessage)).clearsAt = CommandStage::Global;
    InjectCommand(kClick);
    EXPECT_EQ(Frame({}, 0, 0, false, false, 0, &RecordingFamilies), 0);
    EXPECT_EQ(g_asked,
        (std::vector<Question>{
            Stage(CommandStage::Global, WindowMainBar, kClick), Stage(CommandStage::Global, WindowMessage, kClick)}));
    for (CRecordingFamily& r : g_recorders) r.Clear();
}

TEST(KeyNameTableTest, KindsAndNamesOfTheListedKeys) {
    const struct {
        int code;
        KeyNameKind kind;
        std::string_view name, shifted;
    } cases[] = {
        {0x02, KeyNameKind::Character, "[1]", "[!]"},
        {0x03, KeyNameKind::Character, "[2]", "[\"]"},
        {0x0B, KeyNameKind::Character, "[0]", "[~]"},
        {0x10, KeyNameKind::Character, "[q]", "[Q]"},
        {0x2B, KeyNameKind::Character, "[\\]", "[|]"},
        {0x91, KeyNameKind::Character, "[@]", "[`]"},
        {0x01, KeyNameKind::Named, "[ESC]", ""},
        {0xCF, KeyNameKind::Named, "[END]", ""},
        {0x9D, KeyNameKind::Modifier, "[CTRL]", ""},
        {0x36, KeyNameKind::Modifier, "[SHIFT]", ""},
        {0x4C, KeyNameKind::Keypad, "[5]", ""},
        {0xB5, KeyNameKind::Keypad, "[/]", ""},
        // Bindable without a name: Backspace clears, the Windows keys modify.
        {0x0E, KeyNameKind::Named, "", ""},
        {0xDB, KeyNameKind::Modifier, "", ""},
        {0xDC, KeyNameKind::Modifier, "", ""},
        // No key: not bindable.
        {0x00, KeyNameKind::None, "", ""},
        {0x1C, KeyNameKind::None, "", ""},
        {0xFF, KeyNameKind::None, "", ""},
    };
    for (const auto& c : cases) {
        const KeyNameEntry& e = KeyNameTable[std::size_t(c.code)];
        EXPECT_EQ(e.kind, c.kind) << c.code;
        EXPECT_EQ(std::string_view(e.name), c.name) << c.code;
        EXPECT_EQ(std::string_view(e.shifted), c.shifted) << c.code;
        EXPECT_EQ(KeyCodeBindable(c.code), c.kind != KeyNameKind::None ? 1 : 0) << c.code;
    }
    EXPECT_EQ(KeyCodeBindable(-1), 0);
    EXPECT_EQ(KeyCodeBindable(256), 0);
    int named = 0;
    for (const KeyNameEntry& e : KeyNameTable) named += e.kind != KeyNameKind::None ? 1 : 0;
    EXPECT_EQ(named, 84); // 81 named keys, Backspace and the two Windows keys
}

TEST(ShortcutRowMapTest, RowsMapToTheirCommandsWithTheirFlags) {
    EXPECT_EQ(ShortcutRowMap[0].command, 0);
    EXPECT_EQ(ShortcutRowMap[0].flag, 0);
    EXPECT_EQ(ShortcutRowMap[1].command, 1);
    EXPECT_EQ(ShortcutRowMap[1].flag, 1);
    EXPECT_EQ(ShortcutRowMap[50].flag, 1);
    EXPECT_EQ(ShortcutRowMap[51].flag, kShortcutRowClears);
    EXPECT_EQ(ShortcutRowMap[67].flag, kShortcutRowClears);
    EXPECT_EQ(ShortcutRowMap[68].flag, 1);
    EXPECT_EQ(ShortcutRowMap[90].command, 90);
    EXPECT_EQ(ShortcutRowMap[91].command, 0);
}

} // namespace
