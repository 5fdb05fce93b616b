// Typing a name in a running game: entry window 0 over the city name field
// (control 751 of window 88), a script that types, composes, commits and
// presses Tab, and the screenshot taken while the entry is shown.
#include "app/EngineLifecycle.h"
#include "app/GameFixture.h"
#include "app/GameState.h"
#include "app/MainFrame.h"
#include "app/Screenshot.h"
#include "app/Script.h"
#include "platform/shell/ViewHost.h"
#include "support/ThreadedSuites.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "ui/TextEntrySet.h"
#include "ui/WindowLayer.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/windows/CompanyWindowQuestions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Runs the text entry inside a live engine. In the first suite a script or an injected command
// acts on entry window 0 between frames. The close callback copies what it is told into g_report,
// so each test resets that record before showing the entry and reads it once frames have run. The
// second suite starts the engine itself, once with too few child windows allowed and once
// normally, and looks at the entry windows that result.
KV_THREADED_SUITE(TextEntryGameTest);
KV_THREADED_SUITE(TextEntryStartTest);

namespace {

struct Report {
    int calls = 0;
    EntryCloseCode code = kEntryAccept;
    intptr_t context = 0;
    std::u16string text;
};
Report g_report;

// Reads the text while the window is still at hand, inside the callback. The buffer holds 24 units
// and a terminator, and the call count lets a test notice an entry that reports twice.
void CityNameClosed(CTextEntryWnd* window, EntryCloseCode code, intptr_t context) {
    ++g_report.calls;
    g_report.code = code;
    g_report.context = context;
    char16_t buffer[25];
    const int n = GetWindowTextLimited(window, buffer, 24);
    g_report.text.assign(buffer, size_t(n));
}

using TextEntryGameTest = kvtest::TitleFixture;

TEST_F(TextEntryGameTest, AScriptTypesComposesCommitsAndTabsOutOfTheCityName) {
    g_report = Report{};
    CGameState* gs = app_->gameState;
    StartGameSession();
    GameInfo.gameRunning = 1;
    // The state becomes kStateGame in a frame run after gameRunning is set, so the window is
    // opened after this frame.
    RunFrame(gs);
    ASSERT_EQ(gs->state, kStateGame);
    (void)OpenWindow(SingletonTable.windowLayer, WindowCompany, 1);
    for (int i = 0; i < 3; ++i) RunFrame(gs);
    ASSERT_EQ(IsWindowOpen(WindowCompany), 1);
    // Where the field lies: as drawn, or (while the window's painter draws
    // no controls) as laid out inside the window.
    const UiControlRecord& field = UiControlTable[kCityNameControl];
    ASSERT_GT(field.width, 0);
    const WindowRecord& company = WindowTable[WindowCompany];
    shell::Point topLeft{company.x + field.x, company.y + field.y};
    // A drawn field gives its corner in screen coordinates, while the entry is placed in client
    // coordinates of the main window.
    if (field.drawn) topLeft = app_->mainDialog->GetWindow()->ScreenToClient(shell::Point{field.left, field.top});

    CTextEntrySet* entries = SingletonTable.textEntrySet;
    ASSERT_NE(entries, nullptr);
    ASSERT_EQ(entries->Show(0, EntryPoint{topLeft.x, topLeft.y}, EntrySize{field.width, field.height}, 2, 2,
                  &CityNameClosed, kCityNameControl, u"", 24, 0, kModeFree, 0, nullptr, kEntryBlack, 0x00F4E3CA),
        1);

    const std::string shot = tmp_.File("entry.png");
    ScriptHost host;
    host.screenshot = [](const std::string& path, std::string& message) { return WriteLastFrame(path, message); };
    std::vector<ScriptLine> lines;
    std::string message;
    ASSERT_TRUE(ParseScript(
        "type Kita\ncompose \xe9\xa7\x85\ncommit\nwait 1\nscreenshot " + shot + "\nkey down Tab\nwait 1\nkey up Tab\n",
        lines, message))
        << message;
    CScriptRunner runner(std::move(lines), host);
    // Each turn lets the script act, drains the message queue and then runs a frame, so input from
    // a step has reached the entry before that frame.
    while (!runner.Finished()) {
        (void)runner.BeforeFrame();
        while (shell::PeekMessage()) ASSERT_TRUE(shell::PumpMessage());
        RunFrame(gs);
    }
    EXPECT_EQ(runner.exitCode, 0);
    EXPECT_EQ(g_report.calls, 1);
    EXPECT_EQ(g_report.code, kEntryNext);
    EXPECT_EQ(g_report.context, kCityNameControl);
    // The three bytes e9 a7 85 in the script are UTF-8 for the single unit U+99C5, so the result
    // has five units.
    EXPECT_EQ(g_report.text, u"Kita\u99c5");
    EXPECT_EQ(entries->currentIndex, -1);
    EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST_F(TextEntryGameTest, AnotherControlsCommandAcceptsTheEntry) {
    g_report = Report{};
    CTextEntrySet* entries = SingletonTable.textEntrySet;
    ASSERT_EQ(entries->Show(0, EntryPoint{10, 10}, EntrySize{120, 20}, 2, 2, &CityNameClosed, kCityNameControl,
                  u"Minato", 24, 0, kModeFree, 0, nullptr, kEntryBlack, 0x00F4E3CA),
        1);
    // The command comes from a control other than the one the entry was shown for, and the
    // following frame closes the entry as accepted.
    InjectCommand(752);
    RunFrame(app_->gameState);
    EXPECT_EQ(g_report.calls, 1);
    EXPECT_EQ(g_report.code, kEntryAccept);
    EXPECT_EQ(g_report.text, u"Minato");
    EXPECT_FALSE(shell::HeadlessTextInputActive());
}

} // namespace

namespace {

class TextEntryStartTest : public kvtest::GameFixture {
protected:
    // The loading thread ends before the engine is destroyed, and the base fixture goes last
    // because the engine's entry windows live in its viewHost_.
    void TearDown() override {
        JoinLoadingThread();
        DestroyEngine(gs_.get());
        GameFixture::TearDown();
    }
    std::unique_ptr<CGameState> gs_ = std::make_unique<CGameState>();
};

TEST_F(TextEntryStartTest, AnEntryWindowThatCannotBeMadeFailsTheStart) {
    viewHost_.SetChildLimit(2); // window 2 cannot be made
    EXPECT_EQ(CreateEngine(gs_.get(), nullptr, 64, 40), 0);
    EXPECT_NE(StartFailureReason().find("text-entry windows"), std::string::npos) << StartFailureReason();
    ASSERT_NE(SingletonTable.textEntrySet, nullptr);
    // Window 0 was within the limit of 2, so a null here shows that one failure gives up the whole
    // set.
    EXPECT_EQ(SingletonTable.textEntrySet->GetWindow(0), nullptr);
}

TEST_F(TextEntryStartTest, TheEngineMakesThreeEntriesInTheDeviceWindowsHost) {
    ASSERT_EQ(CreateEngine(gs_.get(), nullptr, 64, 40), 1);
    for (int i = 0; i < kTextEntryCount; ++i) {
        const CTextEntryWnd* w = SingletonTable.textEntrySet->GetWindow(i);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Host(), &viewHost_);
        EXPECT_FALSE(w->IsVisible());
        EXPECT_EQ(w->GetAlignment(), i);
    }
    EXPECT_EQ(SingletonTable.textEntrySet->currentIndex, -1);
}

} // namespace
