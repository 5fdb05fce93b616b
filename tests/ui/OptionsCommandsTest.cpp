// The options window's rows and the shortcut editor's buttons through the
// dispatcher: which rows switch their option, which only save, the rows with
// a follow-up of their own, the five rows switched from any window, and the
// built-in key sets written to the shortcut file.
#include "TestSupport.h"
#include "core/GamePaths.h"
#include "core/OptionTable.h"
#include "platform/os/ProfileFile.h"
#include "platform/shell/MessageBox.h"
#include "sim/GameClock.h"
#include "text/MessageBuffers.h"
#include "text/StringResources.h"
#include "ui/CommandDispatch.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "ui/MinimapRecorder.h"
#include "ui/MainBarCommands.h"
#include "ui/windows/OptionsWindow.h"
#include "support/WindowCommandsFixture.h"
#include "ui/ShortcutKeys.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/FamiliesFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

int RowControl(int row) { return OptionsFirstRow + row; }

class OptionsCommandsTest : public kvtest::WindowCommandsFixture {
protected:
    OptionsCommandsTest() : WindowCommandsFixture("options-window") {}
    void SetUp() override {
        WindowCommandsFixture::SetUp();
        PlayState = PlayStateRecord{};
        ResetShortcutKeys();
        kvtest::Family<COptionsWindow>().shortcutRow = 1;
    }
    void TearDown() override {
        PlayState = PlayStateRecord{};
        ResetShortcutKeys();
        kvtest::Family<COptionsWindow>().shortcutRow = 1;
        WindowCommandsFixture::TearDown();
    }
    std::string OptionFile() { return tmp_.File("data/option.dat"); }
};

// The options window's row r switches the option of row r once, or leaves
// it; the five rows the global stage switches are not switched twice.
TEST_F(OptionsCommandsTest, EachRowSwitchesItsOptionOnceOrNotAtAll) {
    struct Case {
        int row;
        bool switches;
    };
    const Case cases[] = {
        {0, true}, {12, true}, {29, true}, {36, true}, {98, true}, // ordinary rows
        {27, true}, {51, true}, {67, true}, {96, true},            // switched in the global stage
        {43, false}, {47, false}, {91, false},                     // only applied and saved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Open(WindowOptions);
        const int32_t before = GetOptionValue(c.row);
        ASSERT_NE(before, -1);
        Command(RowControl(c.row));
        EXPECT_EQ(GetOptionValue(c.row), c.switches ? before ^ 1 : before);
    }
}

TEST_F(OptionsCommandsTest, TheSeparatorRowOnlySavesTheOptions) {
    Open(WindowOptions);
    ASSERT_EQ(OptionValue(OptionId::AutoSaveOptions), 1);
    const auto before = OptionTable;
    Command(RowControl(6));
    EXPECT_EQ(GetOptionValue(6), -1);
    EXPECT_EQ(std::memcmp(&before, &OptionTable, sizeof(OptionTable)), 0);
    EXPECT_TRUE(fs::exists(OptionFile()));
    // Without the auto-save option nothing is written.
    fs::remove(OptionFile());
    Option(OptionId::AutoSaveOptions).value = 0;
    Command(RowControl(6));
    EXPECT_FALSE(fs::exists(OptionFile()));
}

// A game whose picture can always stand still under a box.
class StillScene final : public ISceneSuspender {
public:
    bool Suspend() override { return true; }
    void Resume() override {}
};

// The options and the shortcut keys go to the install's Data folder, else to
// the user's folder; when neither can be written the player is told in a
// box naming the user's folder, once for each save that failed.
TEST_F(OptionsCommandsTest, SettingsThatCannotBeSavedAnywhereAreToldInABox) {
    StillScene scene;
    ISceneSuspender* const previous = SetMessageSceneSuspender(&scene);
    shell::UseHeadlessMessageBoxes();
    shell::ClearMessageBoxAnswers();
    // The user's folder would lie under a plain file: it cannot be made.
    const std::string blocker = tmp_.File("config-is-a-file");
    ASSERT_TRUE(kvtest::WriteFile(blocker, std::string_view("x")));
    kvtest::ScopedEnv config("XDG_CONFIG_HOME", blocker);
    const std::string userFolder = os::GetUserConfigFolder(false);
    Open(WindowOptions);
    struct Case {
        const char* what;
        const char* file;
        bool shortcuts;
    };
    const Case cases[] = {
        {"options", "data/option.dat", false},
        {"shortcut keys", "data/shortcut.dat", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto save = [&] {
            if (c.shortcuts)
                SaveShortcutFile();
            else
                Command(RowControl(6));
        };
        const std::string file = tmp_.File(c.file);
        std::filesystem::remove_all(file);
        // Written into the install: nothing to say.
        const int boxes = shell::MessageBoxCount();
        save();
        EXPECT_TRUE(std::filesystem::is_regular_file(file));
        EXPECT_EQ(shell::MessageBoxCount(), boxes);
        // A folder where the file goes, and no user's folder to turn to.
        std::filesystem::remove(file);
        std::filesystem::create_directory(file);
        for (int failed = 1; failed <= 2; ++failed) {
            save();
            EXPECT_EQ(shell::MessageBoxCount(), boxes + failed);
        }
        const shell::MessageBoxRecord box = shell::LastMessageBox();
        EXPECT_EQ(box.request.caption, GetAppTitle());
        EXPECT_EQ(box.request.text, FormatResourceText(LoadOwnResourceString(kSettingsNotSavedText), {userFolder}));
        EXPECT_NE(box.request.text.find(userFolder), std::string::npos) << box.request.text;
        std::filesystem::remove_all(file);
    }
    SetMessageSceneSuspender(previous);
}

TEST_F(OptionsCommandsTest, ThePauseRulesSwitchOnlyWhileThePauseOptionIsOnAndPauseAtOnce) {
    Open(WindowOptions);
    Option(OptionId::PauseWhileWindowsOpen).value = 0;
    Option(OptionId::PauseForFlaggedWindows).value = 0;
    Option(OptionId::PauseForTrackAndStationTools).value = 1;
    Command(RowControl(17));
    EXPECT_EQ(OptionValue(OptionId::PauseForFlaggedWindows), 0);
    // The track tool is open: switching the pause option on pauses the game.
    WindowTable[WindowPointsTool].open = 1;
    BringWindowToFront(WindowOptions);
    Command(RowControl(16));
    EXPECT_EQ(OptionValue(OptionId::PauseWhileWindowsOpen), 1);
    EXPECT_EQ(PlayState.pauseFlag, 1);
    Command(RowControl(18));
    EXPECT_EQ(OptionValue(OptionId::PauseForTrackAndStationTools), 0);
    EXPECT_EQ(PlayState.pauseFlag, 0);
    // The options window itself is a window that pauses.
    Command(RowControl(17));
    EXPECT_EQ(OptionValue(OptionId::PauseForFlaggedWindows), 1);
    EXPECT_EQ(PlayState.pauseFlag, 1);
}

// Switching the live minimap on redraws the whole minimap; switching it off
// does not.
TEST_F(OptionsCommandsTest, TheLiveMinimapRowRefreshesTheMinimapWhenSwitchedOn) {
    kvtest::MinimapRecorder world;
    SetMapInputWorld(&world);
    Open(WindowOptions);
    Option(OptionId::MinimapLiveUpdate).value = 0;
    Command(RowControl(53));
    EXPECT_EQ(OptionValue(OptionId::MinimapLiveUpdate), 1);
    Command(RowControl(53));
    EXPECT_EQ(OptionValue(OptionId::MinimapLiveUpdate), 0);
    SetMapInputWorld(nullptr);
    EXPECT_EQ(world.refreshes, std::vector<int>{7});
}

TEST_F(OptionsCommandsTest, TheTimetableRowGoesBackToZeroOnTheSecondClick) {
    Open(WindowOptions);
    Option(OptionId::TimetablePerPlatformLine).value = 0;
    Command(RowControl(25));
    EXPECT_EQ(OptionValue(OptionId::TimetablePerPlatformLine), 1);
    Command(RowControl(25));
    EXPECT_EQ(OptionValue(OptionId::TimetablePerPlatformLine), 0);
    // Any value other than 0 becomes 0.
    Option(OptionId::TimetablePerPlatformLine).value = 2;
    Command(RowControl(25));
    EXPECT_EQ(OptionValue(OptionId::TimetablePerPlatformLine), 0);
}

TEST_F(OptionsCommandsTest, TheDefaultsButtonPutsEveryOptionBack) {
    Open(WindowOptions);
    Option(OptionId::Weather).value = 0;
    Option(OptionId::DigitGrouping).level = 3;
    Command(OptionsDefaults);
    EXPECT_EQ(OptionValue(OptionId::Weather), Option(OptionId::Weather).defaultValue);
    EXPECT_EQ(OptionLevel(OptionId::DigitGrouping), Option(OptionId::DigitGrouping).defaultLevel);
}

// The rows whose commands carry shortcut keys switch from any window.
TEST_F(OptionsCommandsTest, FiveRowsSwitchWhileTheOptionsWindowIsClosed) {
    ASSERT_EQ(WindowTable[WindowOptions].open, 0);
    const int32_t sound = OptionValue(OptionId::Sound);
    Command(RowControl(67));
    EXPECT_EQ(OptionValue(OptionId::Sound), sound ^ 1);
    EXPECT_TRUE(fs::exists(OptionFile()));
    // Digit grouping: groups of 4 while on, 3 while off.
    Option(OptionId::DigitGrouping).value = 0;
    Command(RowControl(93));
    EXPECT_EQ(OptionValue(OptionId::DigitGrouping), 1);
    EXPECT_EQ(OptionLevel(OptionId::DigitGrouping), 4);
    Command(RowControl(93));
    EXPECT_EQ(OptionValue(OptionId::DigitGrouping), 0);
    EXPECT_EQ(OptionLevel(OptionId::DigitGrouping), 3);
    // An ordinary row does nothing without the options window.
    const int32_t weather = OptionValue(OptionId::Weather);
    Command(RowControl(2));
    EXPECT_EQ(OptionValue(OptionId::Weather), weather);
}

TEST_F(OptionsCommandsTest, TheCloseButtonClosesTheWindow) {
    Open(WindowOptions);
    Command(OptionsClose);
    EXPECT_EQ(WindowTable[WindowOptions].open, 0);
}

TEST_F(OptionsCommandsTest, AnEditorRowIsChosenByItsControl) {
    Open(WindowShortcutEditor);
    Command(ShortcutEditorFirstRow);
    EXPECT_EQ(kvtest::Family<COptionsWindow>().shortcutRow, 1);
    Command(ShortcutEditorLastRow);
    EXPECT_EQ(kvtest::Family<COptionsWindow>().shortcutRow, 90);
    Command(ShortcutEditorClose);
    EXPECT_EQ(WindowTable[WindowShortcutEditor].open, 0);
}

TEST_F(OptionsCommandsTest, TheKeySetButtonsPutABuiltInSetInPlaceAndWriteTheFile) {
    const std::string file = tmp_.File("data/shortcut.dat");
    struct Case {
        int button;
        KeyCombination ShortcutDefaultRecord::*set;
    };
    const Case cases[] = {{ShortcutEditorLetterSet, &ShortcutDefaultRecord::letter},
        {ShortcutEditorKeypadSet, &ShortcutDefaultRecord::keypad}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ResetShortcutKeys();
        fs::remove(file);
        Open(WindowShortcutEditor);
        Command(c.button);
        auto matchesSet = [&] {
            for (int command = 1; command <= 90; ++command) {
                const KeyCombination& want = ShortcutDefaultSets[std::size_t(command - 1)].*c.set;
                const KeyCombination& got = ShortcutKeyTable[std::size_t(command)].first;
                if (got.key != want.key || got.modifierA != want.modifierA || got.modifierB != want.modifierB)
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(matchesSet());
        // The file holds the set: read back into an empty table.
        ResetShortcutKeys();
        ASSERT_EQ(LoadShortcutKeys(file), 1);
        // Command 90 is never stored; the others come back.
        ShortcutKeyTable[90].first = ShortcutDefaultSets[89].*c.set;
        EXPECT_TRUE(matchesSet());
    }
}

} // namespace
