/*
 * Drives the shell's main window on a headless desktop and compares what it reports to its handler
 * with exact lists of event lines. All but the border test build their window through Make, which
 * attaches the fixture's recording handler. Take returns the lines recorded so far and empties the
 * record, so a bare call after Show discards the start-up events and the next one sees just the
 * step under test. Paints and system commands are queued, and reach the handler when the test
 * pumps the queue with Drain.
 */
#include "platform/shell/ShellTestSupport.h"

#include <memory>

namespace {

using kvtest::Lines;
using kvtest::RecordingHandler;
using shell::Rect;

constexpr uint32_t kFramed = shell::kStyleFramed | shell::kStyleMaximizeBox;
constexpr Rect kPlace{100, 50, 900, 650}; // 800 × 600

class WindowTest : public kvtest::ShellTest {
protected:
    // The handler is attached after creation, so the record starts from there. The window is given
    // a plain pointer to the fixture's member, which outlives it: a test's local unique_ptr is
    // released before the fixture is destroyed.
    std::unique_ptr<shell::Window> Make(uint32_t style = kFramed, Rect rect = kPlace) {
        auto window = shell::CreateMainWindow("Kelvoria", style, rect);
        EXPECT_NE(window, nullptr);
        window->SetHandler(&handler_);
        return window;
    }
    RecordingHandler handler_;
};

TEST_F(WindowTest, FrameBordersOfEachStyle) {
    struct Case {
        uint32_t style;
        bool menu;
        // Four border widths in the order left, top, right, bottom, not a place on the screen. A
        // menu adds 20 to the top alone: 31 becomes 51 with a frame, and 0 becomes 20 on a popup.
        Rect borders;
    } cases[] = {
        {shell::kStyleFramed, false, {8, 31, 8, 8}},
        {shell::kStyleFramed, true, {8, 51, 8, 8}},
        {kFramed | shell::kStyleVisible, false, {8, 31, 8, 8}},
        {shell::kStylePopup, false, {0, 0, 0, 0}},
        {shell::kStylePopup | shell::kStyleVisible, true, {0, 20, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(shell::FrameBorders(c.style, c.menu), c.borders) << c.style << " " << c.menu;
}

TEST_F(WindowTest, ClientAreaFollowsTheStyle) {
    struct Case {
        uint32_t style;
        Rect client;
        shell::Point origin;
    } cases[] = {
        {kFramed, {0, 0, 784, 561}, {108, 81}},
        {shell::kStylePopup, {0, 0, 800, 600}, {100, 50}},
    };
    // The client area is the window less its borders: 800 - 8 - 8 = 784 wide and 600 - 31 - 8 =
    // 561 high, starting at 100 + 8, 50 + 31 on the screen. A popup has no borders, so it keeps
    // the full 800 × 600. The present sink must agree with GetClientRect.
    for (const Case& c : cases) {
        auto window = Make(c.style);
        EXPECT_EQ(window->GetWindowRect(), kPlace);
        EXPECT_EQ(window->GetClientRect(), c.client);
        EXPECT_EQ(window->ClientToScreen({0, 0}), c.origin);
        EXPECT_EQ(window->ClientToScreen({5, 7}), (shell::Point{c.origin.x + 5, c.origin.y + 7}));
        EXPECT_EQ(window->ScreenToClient(c.origin), (shell::Point{0, 0}));
        int32_t w = 0, h = 0;
        window->GetPresentSink()->GetClientSize(w, h);
        EXPECT_EQ(w, c.client.Width());
        EXPECT_EQ(h, c.client.Height());
    }
}

TEST_F(WindowTest, CreatedHiddenUntilShown) {
    // The visible bit is dropped at creation: GetStyle gives kFramed without it until Show sets
    // it.
    auto window = Make(kFramed | shell::kStyleVisible);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_FALSE(window->HasFocus());
    EXPECT_EQ(window->GetStyle(), kFramed);
    EXPECT_EQ(window->GetTitle(), "Kelvoria");
    EXPECT_TRUE(handler_.Take().empty());

    window->Show(shell::ShowCommand::Normal);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_TRUE(window->HasFocus());
    EXPECT_EQ(window->GetStyle(), kFramed | shell::kStyleVisible);
    // Position and size come before activation and focus, and both describe the client area, not
    // the outer window.
    EXPECT_EQ(handler_.Take(), (Lines{"move 108,81", "size 784,561", "activate 1", "setfocus"}));

    window->SetTitle("Other");
    EXPECT_EQ(window->GetTitle(), "Other");
}

TEST_F(WindowTest, SetWindowRectReportsOnlyWhatChanged) {
    auto window = Make();
    window->Show(shell::ShowCommand::Normal);
    handler_.Take();

    struct Case {
        Rect rect;
        Lines events;
    } cases[] = {
        {{120, 60, 920, 660}, {"move 128,91"}},            // moved
        {{120, 60, 1020, 760}, {"size 884,661"}},          // sized
        {{0, 0, 640, 480}, {"move 8,31", "size 624,441"}}, // both
        {{0, 0, 640, 480}, {}},                            // the same again
        {{0, 0, 10, 20}, {"size 0,0"}},                    // smaller than the frame
    };
    // The cases share one window, so each is measured against the one before and their order
    // matters. The second keeps the corner 120,60 and grows to 900 × 700, hence a size of 884,661
    // and no move. In the last, 10 - 16 and 20 - 39 would be negative, so the client size stops at
    // 0 while the window rectangle is kept as given.
    for (const Case& c : cases) {
        window->SetWindowRect(c.rect);
        EXPECT_EQ(handler_.Take(), c.events) << c.rect.right;
        EXPECT_EQ(window->GetWindowRect(), c.rect);
        EXPECT_EQ(window->GetRestoredRect(), c.rect);
    }
}

TEST_F(WindowTest, MaximiseFillsTheWorkAreaAndRestoreComesBack) {
    // The other tests that maximise or go full screen count on a desktop of 1280 × 800, so this
    // size must not carry over to them.
    shell::SetHeadlessDesktop(1024, 768, 32);
    auto window = Make();
    window->Show(shell::ShowCommand::Normal);
    handler_.Take();

    window->Show(shell::ShowCommand::Maximize);
    EXPECT_TRUE(window->IsMaximized());
    EXPECT_EQ(window->GetWindowRect(), (Rect{0, 0, 1024, 768}));
    // A maximised window keeps its frame: 1024 - 16 = 1008 and 768 - 39 = 729. The normal
    // rectangle is remembered apart from the current one, which is what Restore goes back to.
    EXPECT_EQ(window->GetClientRect(), (Rect{0, 0, 1008, 729}));
    EXPECT_EQ(window->GetRestoredRect(), kPlace);
    EXPECT_EQ(handler_.Take(), (Lines{"move 8,31", "size 1008,729"}));

    window->Show(shell::ShowCommand::Restore);
    EXPECT_FALSE(window->IsMaximized());
    EXPECT_EQ(window->GetWindowRect(), kPlace);
    EXPECT_EQ(handler_.Take(), (Lines{"move 108,81", "size 784,561"}));
}

TEST_F(WindowTest, MinimiseTakesTheFocusAndEmptiesTheClientArea) {
    auto window = Make();
    window->Show(shell::ShowCommand::Normal);
    handler_.Take();

    window->Show(shell::ShowCommand::Minimize);
    EXPECT_TRUE(window->IsMinimized());
    EXPECT_TRUE(window->IsVisible());
    EXPECT_FALSE(window->HasFocus());
    EXPECT_TRUE(window->GetClientRect().IsEmpty());
    EXPECT_EQ(window->GetRestoredRect(), kPlace);
    // The "min" mark tells this empty client area from that of a window merely smaller than its
    // frame, which reports a plain "size 0,0".
    EXPECT_EQ(handler_.Take(), (Lines{"size 0,0 min", "activate 0", "killfocus 0"}));

    // A rectangle set while minimised becomes the normal one, shown on restore.
    const Rect moved{200, 100, 1000, 700};
    window->SetWindowRect(moved);
    EXPECT_EQ(window->GetRestoredRect(), moved);
    EXPECT_TRUE(handler_.Take().empty());

    window->RestoreAndRaise();
    EXPECT_FALSE(window->IsMinimized());
    EXPECT_TRUE(window->HasFocus());
    EXPECT_EQ(window->GetWindowRect(), moved);
    // The new origin is 200 + 8, 100 + 31. The size is reported although 784,561 was the size
    // before minimising, because the last one reported was 0,0.
    EXPECT_EQ(handler_.Take(), (Lines{"move 208,131", "size 784,561", "activate 1", "setfocus"}));
}

TEST_F(WindowTest, RestoreAfterMinimisingAMaximisedWindowMaximisesAgain) {
    auto window = Make();
    window->Show(shell::ShowCommand::Maximize);
    window->Show(shell::ShowCommand::Minimize);
    handler_.Take();

    window->Show(shell::ShowCommand::Restore);
    EXPECT_TRUE(window->IsMaximized());
    EXPECT_EQ(window->GetWindowRect(), (Rect{0, 0, 1280, 800}));
    // No move is expected: the client area was at 8,31 when maximised, and minimising does not
    // report a new position.
    EXPECT_EQ(handler_.Take(), (Lines{"size 1264,761", "activate 1", "setfocus"}));

    // Normal always goes back to the normal rectangle.
    window->Show(shell::ShowCommand::Minimize);
    window->Show(shell::ShowCommand::Normal);
    EXPECT_FALSE(window->IsMaximized());
    EXPECT_EQ(window->GetWindowRect(), kPlace);
}

TEST_F(WindowTest, HideTakesTheFocus) {
    auto window = Make();
    window->Show(shell::ShowCommand::Normal);
    handler_.Take();
    window->Show(shell::ShowCommand::Hide);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_FALSE(window->HasFocus());
    EXPECT_EQ(handler_.Take(), (Lines{"activate 0", "killfocus 0"}));
}

TEST_F(WindowTest, FullScreenCoversTheDesktopWithoutFrame) {
    auto window = Make();
    window->Show(shell::ShowCommand::Normal);
    handler_.Take();

    window->SetFullScreen(true);
    EXPECT_EQ(window->GetWindowRect(), (Rect{0, 0, 1280, 800}));
    EXPECT_EQ(window->GetClientRect(), (Rect{0, 0, 1280, 800}));
    EXPECT_EQ(window->GetRestoredRect(), kPlace);
    EXPECT_EQ(handler_.Take(), (Lines{"move 0,0", "size 1280,800"}));
    // Asking for the state the window is already in must report nothing.
    window->SetFullScreen(true);
    EXPECT_TRUE(handler_.Take().empty());

    window->SetFullScreen(false);
    EXPECT_EQ(window->GetWindowRect(), kPlace);
    EXPECT_EQ(handler_.Take(), (Lines{"move 108,81", "size 784,561"}));
}

TEST_F(WindowTest, StyleChangeKeepsTheWindowRectangle) {
    auto window = Make();
    window->Show(shell::ShowCommand::Normal);
    handler_.Take();
    window->SetStyle(shell::kStylePopup | shell::kStyleVisible);
    EXPECT_EQ(window->GetStyle(), shell::kStylePopup | shell::kStyleVisible);
    EXPECT_EQ(window->GetWindowRect(), kPlace);
    EXPECT_EQ(window->GetClientRect(), (Rect{0, 0, 800, 600}));
    // Without borders the client area grows to the whole window, so its origin moves from 108,81
    // to 100,50 although the window itself stays put.
    EXPECT_EQ(handler_.Take(), (Lines{"move 100,50", "size 800,600"}));
}

TEST_F(WindowTest, TopmostIsAFlag) {
    auto window = Make();
    EXPECT_FALSE(window->IsTopmost());
    window->SetTopmost(true);
    EXPECT_TRUE(window->IsTopmost());
    window->SetTopmost(false);
    EXPECT_FALSE(window->IsTopmost());
}

TEST_F(WindowTest, InvalidatePaintsOnceAndOnlyWhenShown) {
    auto window = Make();
    window->Invalidate(); // hidden: nothing to paint
    EXPECT_FALSE(shell::PeekMessage());

    window->Show(shell::ShowCommand::Normal);
    handler_.Take();
    window->Invalidate();
    window->Invalidate();
    // Both requests are still waiting when the pump runs, and they merge into one paint.
    Drain();
    EXPECT_EQ(handler_.Take(), (Lines{"paint"}));

    window->Invalidate();
    window->Show(shell::ShowCommand::Minimize); // a minimised window drops the paint
    handler_.Take();
    EXPECT_FALSE(shell::PeekMessage());
}

TEST_F(WindowTest, SystemCommandsAreOfferedToTheHandlerFirst) {
    auto window = Make();
    window->Show(shell::ShowCommand::Normal);
    handler_.Take();

    // A command listed in consumed counts as handled, so the window leaves out its own action. The
    // record shows commands by number: 1 is Maximize and 3 is Close.
    handler_.consumed = {shell::SystemCommand::Maximize};
    window->PostSystemCommand(shell::SystemCommand::Maximize);
    Drain();
    EXPECT_FALSE(window->IsMaximized());
    EXPECT_EQ(handler_.Take(), (Lines{"syscmd 1"}));

    handler_.consumed.clear();
    window->PostSystemCommand(shell::SystemCommand::Maximize);
    EXPECT_FALSE(window->IsMaximized()); // carried out at its turn in the pump
    Drain();
    EXPECT_TRUE(window->IsMaximized());
    EXPECT_EQ(handler_.Take(), (Lines{"syscmd 1", "move 8,31", "size 1264,761"}));

    window->PostSystemCommand(shell::SystemCommand::Close);
    Drain();
    EXPECT_EQ(handler_.Take(), (Lines{"syscmd 3", "close"}));
    EXPECT_FALSE(window->IsDestroyed()); // closing is the handler's decision
}

TEST_F(WindowTest, DestroyCallsOnDestroyAndPostsQuit) {
    auto window = Make();
    window->Show(shell::ShowCommand::Normal);
    handler_.Take();

    window->Destroy();
    EXPECT_TRUE(window->IsDestroyed());
    EXPECT_FALSE(window->HasFocus());
    // The focus is lost without "activate 0" or "killfocus 0": destruction reports this one line,
    // and a second Destroy reports nothing.
    EXPECT_EQ(handler_.Take(), (Lines{"destroy"}));
    window->Destroy();
    EXPECT_TRUE(handler_.Take().empty());

    // Events for the window after its end reach nobody.
    shell::PostHeadlessClose();
    // Starts at a value other than the expected 0, so the check below proves that the pump wrote
    // the exit code.
    int code = -1;
    // Destroy came before this close was posted, yet the close is pumped first. PumpMessage
    // returns false for the quit only once the waiting event is gone.
    EXPECT_TRUE(shell::PumpMessage(&code)); // the close, dropped
    EXPECT_FALSE(shell::PumpMessage(&code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(handler_.Take().empty());
    EXPECT_FALSE(shell::PeekMessage());
}

} // namespace
