/*
 * Drives the shell's message pump, and the choice of backend behind it, through the headless
 * shell. The fixture opens a window whose handler records each event as a line of text; a test
 * posts tasks or headless events, pumps them on its own thread and compares the recorded lines.
 * Posting alone records nothing, since handlers and tasks run inside PumpMessage. The ShellBackend
 * tests at the end use no fixture, so they put the shared shell state back themselves.
 */
#include "platform/shell/ShellTestSupport.h"
#include "support/ThreadedSuites.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

KV_THREADED_SUITE(PumpTest);

namespace {

using kvtest::Lines;
using kvtest::RecordingHandler;

class PumpTest : public kvtest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        window_ = shell::CreateMainWindow("Kelvoria", shell::kStyleFramed, {0, 0, 640, 480});
        // The window gets a plain pointer to a handler the fixture owns, so the handler has to
        // outlive the window.
        window_->SetHandler(&handler_);
    }
    void TearDown() override {
        // The window goes first, while the shell state it was created under is still in place; the
        // base class then resets that state.
        window_.reset();
        ShellTest::TearDown();
    }
    // The task keeps only the pointer and runs at a later pump, so pass a string literal or text
    // that lives until then.
    void PostLine(const char* line) {
        shell::PostTask([this, line] { handler_.events.push_back(line); });
    }

    RecordingHandler handler_;
    // Declared after handler_, so it is also destroyed before it if TearDown has not already
    // released it.
    std::unique_ptr<shell::Window> window_;
};

TEST_F(PumpTest, PeekLooksWithoutTaking) {
    EXPECT_FALSE(shell::PeekMessage());
    PostLine("task");
    EXPECT_TRUE(shell::PeekMessage());
    EXPECT_TRUE(shell::PeekMessage());
    // Two peeks have reported the task, yet it has not run; only the pump below runs it.
    EXPECT_TRUE(handler_.events.empty());
    EXPECT_TRUE(shell::PumpMessage());
    EXPECT_EQ(handler_.Take(), (Lines{"task"}));
    EXPECT_FALSE(shell::PeekMessage());
}

TEST_F(PumpTest, PostedEventsComeInOrderThenQuitThenPaint) {
    PostLine("first");
    shell::PostHeadlessPaint();
    shell::PostQuitMessage(7);
    shell::PostHeadlessClose();
    shell::PostHeadlessActivate(true);
    shell::PostHeadlessKey(0x01, false);
    shell::PostHeadlessKey(0xC8, true);
    shell::PostHeadlessDisplayChange(1024, 768, 16);
    PostLine("last");

    // Seven messages give nine lines: the close records "syscmd 3" and then "close", because the
    // handler does not consume the command, and the activation records "activate 1" and
    // "setfocus". The paint and the quit were posted early but are not among them.
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(shell::PumpMessage()) << i;
    EXPECT_EQ(handler_.Take(),
        (Lines{"first", "syscmd 3", "close", "activate 1", "setfocus", "key 1", "key 200 repeat", "display 1024,768,16",
            "last"}));
    int code = 0;
    // The quit surfaces only once the posted queue is empty; PumpMessage then returns false and
    // stores the exit code.
    EXPECT_FALSE(shell::PumpMessage(&code));
    EXPECT_EQ(code, 7);
    // A reported quit is used up, so the pump goes on and delivers the paint that ranked behind
    // it.
    EXPECT_TRUE(shell::PumpMessage());
    EXPECT_EQ(handler_.Take(), (Lines{"paint"}));
    EXPECT_FALSE(shell::PeekMessage());
}

TEST_F(PumpTest, OnlyTheLastQuitCodeCounts) {
    shell::PostQuitMessage(3);
    shell::PostQuitMessage(9);
    int code = 0;
    EXPECT_FALSE(shell::PumpMessage(&code));
    EXPECT_EQ(code, 9);
    // The second quit replaced the code of the first instead of queueing behind it, so one pump
    // clears both.
    EXPECT_FALSE(shell::PeekMessage());
}

TEST_F(PumpTest, DisplayChangeSetsTheDesktopAtOnce) {
    shell::PostHeadlessDisplayChange(800, 600, 16);
    // No pump has run yet: the desktop values change when the event is posted, not when it is
    // delivered.
    EXPECT_EQ(shell::GetDesktopWidth(), 800);
    EXPECT_EQ(shell::GetDesktopHeight(), 600);
    EXPECT_EQ(shell::GetScreenBitsPerPixel(), 16);
    EXPECT_EQ(shell::GetWorkArea(), (shell::Rect{0, 0, 800, 600}));
}

TEST_F(PumpTest, HeadlessDesktopDefaultsAndReset) {
    EXPECT_EQ(shell::GetDesktopWidth(), 1280);
    EXPECT_EQ(shell::GetDesktopHeight(), 800);
    EXPECT_EQ(shell::GetScreenBitsPerPixel(), 32);
    shell::SetHeadlessDesktop(1920, 1080, 24);
    EXPECT_EQ(shell::GetWorkArea(), (shell::Rect{0, 0, 1920, 1080}));
    PostLine("dropped");
    shell::PostQuitMessage(1);
    shell::ResetHeadlessShell();
    EXPECT_EQ(shell::GetDesktopWidth(), 1280);
    EXPECT_EQ(shell::GetScreenBitsPerPixel(), 32);
    // The reset discarded both the waiting task and the pending quit.
    EXPECT_FALSE(shell::PeekMessage());
    EXPECT_TRUE(handler_.events.empty());
}

TEST_F(PumpTest, ActivationFromOutsideMovesTheFocus) {
    shell::PostHeadlessActivate(true);
    shell::PostHeadlessActivate(true); // no change, no event
    Drain();
    EXPECT_TRUE(window_->HasFocus());
    shell::PostHeadlessActivate(false);
    Drain();
    EXPECT_FALSE(window_->HasFocus());
    EXPECT_EQ(handler_.Take(), (Lines{"activate 1", "setfocus", "activate 0", "killfocus 0"}));
}

TEST_F(PumpTest, TaskFromAnotherThreadWakesThePumpAndRunsOnIt) {
    const std::thread::id pumping = std::this_thread::get_id();
    std::atomic<bool> ran{false};
    std::thread::id ranOn;
    std::thread poster([&] {
        shell::PostTask([&] {
            ranOn = std::this_thread::get_id();
            ran = true;
        });
    });
    // Blocks until the task arrives, whenever the other thread gets to it.
    EXPECT_TRUE(shell::PumpMessage());
    poster.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(ranOn, pumping);
}

TEST_F(PumpTest, TasksFromManyThreadsAllRunOnce) {
    constexpr int kThreads = 4, kEach = 250;
    int count = 0; // touched on the pumping thread only
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) shell::PostTask([&] { ++count; });
        });
    // Each call blocks until a task is there, so pumping 4 * 250 = 1000 times needs no join first.
    for (int i = 0; i < kThreads * kEach; ++i) ASSERT_TRUE(shell::PumpMessage());
    for (auto& poster : posters) poster.join();
    EXPECT_EQ(count, kThreads * kEach);
    EXPECT_FALSE(shell::PeekMessage());
}

TEST_F(PumpTest, QuitFromAnotherThreadEndsABlockedPump) {
    std::thread poster([] { shell::PostQuitMessage(4); });
    int code = 0;
    // Passes whether the quit is posted before this call or while it is already waiting.
    EXPECT_FALSE(shell::PumpMessage(&code));
    EXPECT_EQ(code, 4);
    poster.join();
}

TEST_F(PumpTest, EventsWithoutAWindowAreDropped) {
    window_.reset();
    shell::PostHeadlessClose();
    shell::PostHeadlessPaint();
    // Drain returns -1 when it met no quit, and its loop ends only when nothing is left waiting.
    EXPECT_EQ(Drain(), -1);
    EXPECT_TRUE(handler_.events.empty());
}

TEST(ShellBackend, HeadlessIsTheDefaultAndSdlNeedsADisplay) {
    // The headless services answer: the desktop is the one set here, and a
    // window needs a posted activation.
    shell::SetHeadlessDesktop(1024, 768, 16);
    // Run again after each SelectBackend call to show that neither a refused switch nor
    // reselecting headless disturbs the desktop set above.
    auto headlessInUse = [] {
        EXPECT_EQ(shell::GetDesktopWidth(), 1024);
        EXPECT_EQ(shell::GetScreenBitsPerPixel(), 16);
        auto window = shell::CreateMainWindow("t", shell::kStyleFramed, shell::Rect{0, 0, 100, 100});
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->ReceivesSystemActivation());
    };
    headlessInUse();
    // With a display present the SDL backend might really start, so the refusal is checked only
    // without one.
    if (!shell::DisplayAvailable()) {
        EXPECT_FALSE(shell::SelectBackend(shell::Backend::Sdl));
        headlessInUse();
    }
    EXPECT_TRUE(shell::SelectBackend(shell::Backend::Headless));
    headlessInUse();
    shell::ResetHeadlessShell();
}

// A windowed backend that only counts what the start-up choice asks of it.
struct CountingBackend final : shell::WindowedBackend {
    bool DisplayAvailable() override { return display; }
    bool Start() override {
        ++started;
        return starts;
    }
    void Install() override { ++installed; }
    void Stop() override { ++stopped; }
    sysinfo::MediaDrivers ReadMediaDrivers() override { return {}; }

    bool display = false, starts = false;
    int started = 0, installed = 0, stopped = 0;
};

TEST(ShellBackend, TheWindowedBackendComesFromItsOwnRegistration) {
    // The program's own SDL backend registered itself before main.
    CountingBackend counting;
    // Registering returns the backend it replaces. It is kept so that it can be put back before
    // the local counting goes out of scope.
    shell::WindowedBackend* sdlBackend = shell::RegisterWindowedBackend(&counting);
    EXPECT_NE(sdlBackend, nullptr);
    struct Case {
        bool display, starts, selected;
        int started, installed;
    };
    // The cases follow the order of the start-up: without a display Start is not called, a failed
    // Start is not followed by Install, and only when both succeed is the backend installed and
    // selected.
    for (const Case c :
        {Case{false, true, false, 0, 0}, Case{true, false, false, 1, 0}, Case{true, true, true, 1, 1}}) {
        counting.display = c.display;
        counting.starts = c.starts;
        counting.started = counting.installed = counting.stopped = 0;
        EXPECT_EQ(shell::DisplayAvailable(), c.display);
        EXPECT_EQ(shell::SelectBackend(shell::Backend::Sdl), c.selected);
        EXPECT_EQ(counting.started, c.started);
        EXPECT_EQ(counting.installed, c.installed);
        // Back to headless stops the windowed backend it had selected.
        EXPECT_TRUE(shell::SelectBackend(shell::Backend::Headless));
        // A backend whose Start failed was never selected, so it gets no Stop.
        EXPECT_EQ(counting.stopped, c.selected ? 1 : 0);
    }
    // Without a registered backend the program is headless only.
    EXPECT_EQ(shell::RegisterWindowedBackend(nullptr), &counting);
    EXPECT_FALSE(shell::DisplayAvailable());
    EXPECT_FALSE(shell::SelectBackend(shell::Backend::Sdl));
    (void)shell::RegisterWindowedBackend(sdlBackend);
    shell::ResetHeadlessShell();
}

} // namespace
