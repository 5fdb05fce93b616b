/*
 * Tests the shell's message boxes without a screen. ShowMessageBox hands each request to the
 * installed backend; the headless one answers from a queue of scripted buttons, or with a default
 * when the queue is empty. Backend, queue and box count belong to the process rather than to a
 * test, so the fixtures reset the first two around each test, and the count is compared by
 * difference. The later tests cover boxes that give no answer, because showing them failed or
 * because another thread abandoned them.
 */
#include "platform/os/Log.h"
#include "platform/shell/MessageBox.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

KV_THREADED_SUITE(MessageBoxFailureTest);

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        shell::UseHeadlessMessageBoxes();
        shell::ClearMessageBoxAnswers();
    }
    // A test may leave its own backend installed, and that backend can point at the test's locals,
    // so it is replaced here as well as in SetUp.
    void TearDown() override {
        shell::UseHeadlessMessageBoxes();
        shell::ClearMessageBoxAnswers();
    }
};

TEST_F(MessageBoxTest, TypeValuesAndIds) {
    // The numbers are part of the message tables the game reads.
    EXPECT_EQ(shell::kMessageBoxOk, 0u);
    EXPECT_EQ(shell::kMessageBoxYesNoCancel, 3u);
    EXPECT_EQ(shell::kMessageBoxYesNo, 4u);
    // Button set, icon and modality occupy separate hex digits, so they combine with OR: Yes/No
    // with the stop icon and system modal is 4 + 0x10 + 0x1000 = 0x1014. The exclamation value
    // 0x30 contains the stop bit 0x10, so an icon has to be compared as a whole digit, not tested
    // by one bit.
    EXPECT_EQ(shell::kMessageBoxIconStop, 0x10u);
    EXPECT_EQ(shell::kMessageBoxIconExclamation, 0x30u);
    EXPECT_EQ(shell::kMessageBoxSystemModal, 0x1000u);
    // No button has the id 0, which leaves 0 free to mean that the box got no answer.
    EXPECT_EQ(shell::kMessageBoxIdOk, 1);
    EXPECT_EQ(shell::kMessageBoxIdCancel, 2);
    EXPECT_EQ(shell::kMessageBoxIdYes, 6);
    EXPECT_EQ(shell::kMessageBoxIdNo, 7);
}

TEST_F(MessageBoxTest, HeadlessAnswersTheFirstButtonWithoutAScript) {
    struct Case {
        unsigned type;
        int expected;
    } cases[] = {
        {shell::kMessageBoxOk, shell::kMessageBoxIdOk},
        {shell::kMessageBoxOk | shell::kMessageBoxIconExclamation, shell::kMessageBoxIdOk},
        {shell::kMessageBoxYesNo | shell::kMessageBoxIconStop | shell::kMessageBoxSystemModal, shell::kMessageBoxIdYes},
        {shell::kMessageBoxYesNoCancel, shell::kMessageBoxIdYes},
        {0xE, shell::kMessageBoxIdOk}, // an unknown button set shows OK
    };
    // A failure prints the type in decimal: the third case would show as 4116, which is 0x1014.
    for (const Case& c : cases) EXPECT_EQ(shell::ShowMessageBox("text", "caption", c.type), c.expected) << c.type;
}

TEST_F(MessageBoxTest, HeadlessAnswersFromTheScriptInOrder) {
    shell::PushMessageBoxAnswer(shell::kMessageBoxIdNo);
    shell::PushMessageBoxAnswer(shell::kMessageBoxIdCancel);
    shell::PushMessageBoxAnswer(shell::kMessageBoxIdCancel); // not a button of a Yes/No box
    EXPECT_EQ(shell::PendingMessageBoxAnswers(), 3);
    EXPECT_EQ(shell::ShowMessageBox("t", "c", shell::kMessageBoxYesNo), shell::kMessageBoxIdNo);
    EXPECT_EQ(shell::ShowMessageBox("t", "c", shell::kMessageBoxYesNoCancel), shell::kMessageBoxIdCancel);
    // The queued Cancel does not fit this box. It is used up all the same, and the box falls back
    // to its first button, Yes; the next box gets Yes from an empty queue.
    EXPECT_EQ(shell::ShowMessageBox("t", "c", shell::kMessageBoxYesNo), shell::kMessageBoxIdYes);
    EXPECT_EQ(shell::PendingMessageBoxAnswers(), 0);
    EXPECT_EQ(shell::ShowMessageBox("t", "c", shell::kMessageBoxYesNo), shell::kMessageBoxIdYes);
}

TEST_F(MessageBoxTest, EveryBoxIsLoggedAndRecorded) {
    // The fixture does not reset the count, so only the difference is meaningful.
    const int before = shell::MessageBoxCount();
    shell::PushMessageBoxAnswer(shell::kMessageBoxIdNo);
    const os::LogLevel level = os::GetLogLevel();
    // The box's line has to pass the log level to be captured. The old level goes back right after
    // the capture, before any check.
    os::SetLogLevel(os::LogLevel::Info);
    ::testing::internal::CaptureStderr();
    shell::ShowMessageBox(
        "上書きしますか？\n二行目", "Kelvoria", shell::kMessageBoxYesNo | shell::kMessageBoxIconExclamation);
    const std::string log = ::testing::internal::GetCapturedStderr();
    os::SetLogLevel(level);

    EXPECT_NE(log.find("Kelvoria"), std::string::npos) << log;
    // The log holds a backslash and an n where the text has a line break, while the record below
    // keeps the real break.
    EXPECT_NE(log.find("上書きしますか？\\n二行目"), std::string::npos) << log;
    EXPECT_NE(log.find("Yes/No"), std::string::npos) << log;
    EXPECT_NE(log.find("exclamation"), std::string::npos) << log;
    EXPECT_NE(log.find("answer No"), std::string::npos) << log;
    // The first line break is also the last character, so the box made exactly one line.
    EXPECT_EQ(log.find('\n'), log.size() - 1) << "one line per box: " << log;

    EXPECT_EQ(shell::MessageBoxCount(), before + 1);
    const shell::MessageBoxRecord last = shell::LastMessageBox();
    EXPECT_EQ(last.request.caption, "Kelvoria");
    EXPECT_EQ(last.request.text, "上書きしますか？\n二行目");
    EXPECT_EQ(last.answer, shell::kMessageBoxIdNo);
}

TEST_F(MessageBoxTest, AnInstalledBackendGetsTheRequest) {
    struct Fake final : shell::MessageBoxBackend {
        // The shell owns the backend once it is installed, so the request is copied out to a
        // variable of the test, which must outlive the backend's use.
        shell::MessageBoxRequest* seen;
        explicit Fake(shell::MessageBoxRequest* s) : seen(s) {}
        int Show(const shell::MessageBoxRequest& r) override {
            *seen = r;
            return 0; // could not be shown
        }
    };
    shell::MessageBoxRequest seen;
    shell::SetMessageBoxBackend(std::make_unique<Fake>(&seen));
    // The backend's 0 comes back to the caller unchanged; no default button takes its place.
    EXPECT_EQ(shell::ShowMessageBox("text", "caption", shell::kMessageBoxOk | shell::kMessageBoxIconStop), 0);
    EXPECT_EQ(seen.text, "text");
    EXPECT_EQ(seen.caption, "caption");
    EXPECT_EQ(seen.type, shell::kMessageBoxOk | shell::kMessageBoxIconStop);
    shell::UseHeadlessMessageBoxes();
    EXPECT_EQ(shell::ShowMessageBox("text", "caption", shell::kMessageBoxOk), shell::kMessageBoxIdOk);
}

} // namespace

namespace {

class MessageBoxFailureTest : public MessageBoxTest {
protected:
    // The base fixture does not know the unattended flag, so it is cleared here. This override
    // hides the base version, which therefore has to be called explicitly.
    void TearDown() override {
        shell::SetHeadlessMessageBoxesUnattended(false);
        MessageBoxTest::TearDown();
    }
};

TEST_F(MessageBoxFailureTest, ABoxThatCannotBeShownAnswersNothing) {
    // The scripted failure, and an unattended run with no script, fail the
    // box; a scripted button still answers an unattended box.
    struct Case {
        const char* name;
        bool unattended;
        // Pushed in order before the box is shown; empty means no script.
        std::vector<int> script;
        int expected;
    } cases[] = {
        {"scripted failure", false, {shell::kMessageBoxFails}, 0},
        {"unattended, no script", true, {}, 0},
        {"unattended, scripted No", true, {shell::kMessageBoxIdNo}, shell::kMessageBoxIdNo},
        {"attended, no script", false, {}, shell::kMessageBoxIdYes},
    };
    for (const Case& c : cases) {
        shell::ClearMessageBoxAnswers();
        // Set for every case, so that true does not carry over into the attended one.
        shell::SetHeadlessMessageBoxesUnattended(c.unattended);
        for (int answer : c.script) shell::PushMessageBoxAnswer(answer);
        EXPECT_EQ(shell::ShowMessageBox("t", "c", shell::kMessageBoxYesNoCancel), c.expected) << c.name;
        // The record has to agree with the returned value, including 0 for a failed box.
        EXPECT_EQ(shell::LastMessageBox().answer, c.expected) << c.name;
    }
}

// A box that waits until it is abandoned, and then says Yes on its way out.
class WaitingBackend final : public shell::MessageBoxBackend {
public:
    int Show(const shell::MessageBoxRequest&) override {
        std::unique_lock lock(mutex_);
        up_ = true;
        changed_.notify_all();
        // Waiting releases the mutex, which lets WaitUntilUp and Abandon in. The predicate covers
        // spurious wakeups and an Abandon that came before the wait.
        changed_.wait(lock, [&] { return abandoned_; });
        return shell::kMessageBoxIdYes;
    }
    void Abandon() override {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
        changed_.notify_all();
    }
    void WaitUntilUp() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return up_; });
    }

private:
    std::mutex mutex_;
    // Serves both flags, so every change notifies all waiters and each waiter tests its own flag.
    std::condition_variable changed_;
    bool up_ = false;
    bool abandoned_ = false;
};

TEST_F(MessageBoxFailureTest, AnAbandonedBoxHasNoAnswer) {
    auto owned = std::make_unique<WaitingBackend>();
    // Stays valid after the move, until TearDown replaces the backend.
    WaitingBackend* backend = owned.get();
    shell::SetMessageBoxBackend(std::move(owned));
    EXPECT_FALSE(shell::MessageBoxIsUp());
    EXPECT_FALSE(shell::AbandonMessageBox()); // nothing up

    // -1 is neither a button nor 0, so an unwritten answer would show. It is read only after
    // join(), which makes the other thread's write visible.
    int answer = -1;
    std::thread asker([&] { answer = shell::ShowMessageBox("t", "c", shell::kMessageBoxYesNo); });
    // Without this wait the checks below could run before the asking thread has its box up.
    backend->WaitUntilUp();
    EXPECT_TRUE(shell::MessageBoxIsUp());
    EXPECT_TRUE(shell::AbandonMessageBox());
    asker.join();
    // The backend returned Yes on its way out, but abandoning the box overrides that with 0.
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(shell::MessageBoxIsUp());
}

} // namespace
