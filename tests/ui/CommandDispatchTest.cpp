// The command dispatcher: the shortcut editor's key capture, the guide
// buttons, the pop-ups that close on other commands, the stages' order and
// a dialog's wheel commands.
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
#include "ui/WindowTable.h"
#include "ui/windows/OptionsWindow.h"
#include "ui/windows/StationWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::pair<CommandStage, int>> g_calls;

template<CommandStage S>
void Record(CWindowLayer*, int& id) {
    g_calls.emplace_back(S, id);
}

void Consume(CWindowLayer*, int& id) { id = 0; }

class CommandDispatchTest : public kvtest::PointerFixture {
protected:
    void SetUp() override {
        PointerFixture::SetUp();
        ResetShortcutKeys();
        ClearCommandHandlers();
        g_calls.clear();
        // The shortcut file goes to the game's data folder, here a folder of
        // the test's own.
        std::filesystem::create_directory(tmp_.File("data"));
        SetGameCurrentFolder(tmp_.path() + "/");
    }
    void TearDown() override {
        SetGameCurrentFolder("");
        ClearCommandHandlers();
        ResetShortcutKeys();
        PointerFixture::TearDown();
    }

    // One frame with the keys down now (and none before) and a click state.
    int Frame(std::vector<int> keysDown, int x = 0, int y = 0, bool left = false, bool right = false, int wheel = 0) {
        devices.previousKeys = devices.keys;
        devices.keys.fill(0);
        for (int k : keysDown) devices.keys[std::size_t(k)] = 0x80;
        SetMouse(x, y, left, right, wheel);
        return DispatchCommand(nullptr);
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
    TheOptionsWindow().shortcutRow = 5;
    InjectCommand(1); // would come from a hit test, which does not run
    EXPECT_EQ(Frame({key::kLeftCtrl, key::kQ}), 0);
    const KeyCombination& first = ShortcutKeyTable[5].first;
    EXPECT_EQ(first.key, key::kQ);
    EXPECT_EQ(first.modifierA, key::kLeftCtrl);
    EXPECT_EQ(first.modifierB, key::kRightCtrl);
    EXPECT_TRUE(ShortcutFileWritten());
    EXPECT_EQ(HitTestControls(nullptr), 1); // still waiting: no hit test ran
    // The bound key ended the row's wait: the next key is not taken.
    EXPECT_EQ(TheOptionsWindow().shortcutRow, 0);
    (void)Frame({key::kW});
    EXPECT_EQ(ShortcutKeyTable[5].first.key, key::kQ);
    // A modifier alone is not captured: the frame goes on to the hit test.
    TheOptionsWindow().shortcutRow = 5;
    const KeyCombination before = ShortcutKeyTable[5].first;
    EXPECT_EQ(Frame({key::kLeftShift}), 0);
    EXPECT_EQ(ShortcutKeyTable[5].first.key, before.key);
    EXPECT_EQ(TheOptionsWindow().shortcutRow, 5);
    // Backspace clears the first combination.
    EXPECT_EQ(Frame({key::kBackspace}), 0);
    EXPECT_EQ(ShortcutKeyTable[5].first.key, 0);
    EXPECT_EQ(ShortcutKeyTable[5].first.modifierA, 0);
}

TEST_F(CommandDispatchTest, AKeyWithoutANameEntryIsNotCaptured) {
    Open(WindowShortcutEditor);
    TheOptionsWindow().shortcutRow = 5;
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
    TheOptionsWindow().ResetState();
    Open(WindowShortcutEditor);
    (void)Frame({key::kR});
    EXPECT_EQ(ShortcutKeyTable[5].first.key, key::kA);
    EXPECT_FALSE(ShortcutFileWritten());

    TheOptionsWindow().shortcutRow = 5;
    InjectCommand(1); // would come from a hit test, which does not run
    EXPECT_EQ(Frame({key::kEscape}), 0);
    EXPECT_EQ(TheOptionsWindow().shortcutRow, 0);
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
    TheStationWindow().shownStation = kShown;
    const std::u16string typed = u"North Quay";
    std::copy(typed.begin(), typed.end(), TheStationWindow().nameEdit.begin());
    InjectCommand(1);
    EXPECT_NE(Frame({}), 0);
    EXPECT_EQ(station.Name[0], 0); // the window is closed
    Open(WindowStationTool);
    TheStationWindow().nameEdit.fill(u'x'); // no terminator: the copy ends in one
    InjectCommand(1);
    EXPECT_NE(Frame({}), 0);
    EXPECT_EQ(std::u16string(station.Name), std::u16string(kStationNameUnits - 1, u'x'));
    EXPECT_EQ(stations->Records[kShown + 1].Name[0], 0); // only the shown station takes it
    TheStationWindow().shownStation = -1;
    TheStationWindow().nameEdit.fill(0);
    SingletonTable.stationList = kept;
}

TEST_F(CommandDispatchTest, AKeyAnotherCommandHoldsIsRefusedWithANotice) {
    Open(WindowShortcutEditor);
    ShortcutKeyTable[20].first = {key::kW, 0, 0};
    ShortcutKeyTable[5].first = {key::kA, 0, 0};
    TheOptionsWindow().shortcutRow = 5;
    ClearNotices();
    EXPECT_EQ(Frame({key::kW}), 0);
    EXPECT_EQ(ShortcutKeyTable[5].first.key, key::kA);
    EXPECT_EQ(ShortcutKeyTable[20].first.key, key::kW);
    EXPECT_FALSE(ShortcutFileWritten());
    // Command 63 and beyond are checked against 1 to 62 only.
    ShortcutKeyTable[70].first = {key::kZ, 0, 0};
    TheOptionsWindow().shortcutRow = 68;
    EXPECT_EQ(Frame({key::kZ}), 0);
    EXPECT_EQ(ShortcutKeyTable[68].first.key, key::kZ);
    // Rows 51 to 67 are cleared by any key.
    ShortcutKeyTable[55].first = {key::kE, 0, 0};
    TheOptionsWindow().shortcutRow = 55;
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

TEST_F(CommandDispatchTest, PopupsCloseOnAnyCommandButTheirOpeners) {
    const int other = WindowTable[WindowCompany].firstControl + 1;
    Open(WindowCompany);
    Place(other, 300, 300, 320, 320);
    Place(184, 10, 10, 20, 20);
    WindowTable[124].open = 1;
    InjectCommand(184);
    EXPECT_EQ(Frame({}), 184);
    EXPECT_EQ(WindowTable[124].open, 1);
    InjectCommand(-184);
    EXPECT_EQ(Frame({}), 184);
    EXPECT_EQ(WindowTable[124].open, 1);
    EXPECT_EQ(Frame({}, 310, 310, true), other);
    EXPECT_EQ(WindowTable[124].open, 0);
}

TEST_F(CommandDispatchTest, StagesRunInOrderAndAHandlerCanEndTheDispatch) {
    AddCommandHandler(CommandStage::Global, &Record<CommandStage::Global>);
    AddCommandHandler(CommandStage::AfterGlobal, &Record<CommandStage::AfterGlobal>);
    AddCommandHandler(CommandStage::Panels, &Record<CommandStage::Panels>);
    AddCommandHandler(CommandStage::Wheel, &Record<CommandStage::Wheel>);
    AddCommandHandler(CommandStage::FrontDialogClicks, &Record<CommandStage::FrontDialogClicks>);
    AddCommandHandler(CommandStage::FrontDialogWheel, &Record<CommandStage::FrontDialogWheel>);
    InjectCommand(170);
    EXPECT_EQ(Frame({}), 170);
    using S = CommandStage;
    EXPECT_EQ(g_calls, (std::vector<std::pair<S, int>>{{S::Global, 170}, {S::AfterGlobal, 170}, {S::Panels, 170}}));
    // A right press skips the click-only stage after the global one.
    g_calls.clear();
    Open(WindowCompany);
    InjectCommand(-170);
    EXPECT_EQ(Frame({}), 170);
    EXPECT_EQ(
        g_calls, (std::vector<std::pair<S, int>>{{S::Global, -170}, {S::Panels, -170}, {S::FrontDialogClicks, -170}}));
    // A wheel turn over a dialog's list: its wheel handler, then 0.
    g_calls.clear();
    const int row = WindowTable[WindowCompany].firstControl + 1;
    Place(row, 100, 100, 150, 150);
    EXPECT_EQ(Frame({}, 120, 120, false, false, 120), 0);
    EXPECT_EQ(g_calls, (std::vector<std::pair<S, int>>{{S::Panels, row}, {S::Wheel, row}, {S::FrontDialogWheel, row}}));
    // A handler that clears the id ends the dispatch quietly.
    ClearCommandHandlers();
    g_calls.clear();
    AddCommandHandler(CommandStage::Global, &Consume);
    AddCommandHandler(CommandStage::Panels, &Record<CommandStage::Panels>);
    InjectCommand(170);
    EXPECT_EQ(Frame({}), 0);
    EXPECT_TRUE(g_calls.empty());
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
