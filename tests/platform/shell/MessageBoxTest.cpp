#include "platform/os/Log.h"
#include "platform/shell/MessageBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        shell::UseHeadlessMessageBoxes();
        shell::ClearMessageBoxAnswers();
    }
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
    EXPECT_EQ(shell::kMessageBoxIconStop, 0x10u);
    EXPECT_EQ(shell::kMessageBoxIconExclamation, 0x30u);
    EXPECT_EQ(shell::kMessageBoxSystemModal, 0x1000u);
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
    for (const Case& c : cases) EXPECT_EQ(shell::ShowMessageBox("text", "caption", c.type), c.expected) << c.type;
}

TEST_F(MessageBoxTest, HeadlessAnswersFromTheScriptInOrder) {
    shell::PushMessageBoxAnswer(shell::kMessageBoxIdNo);
    shell::PushMessageBoxAnswer(shell::kMessageBoxIdCancel);
    shell::PushMessageBoxAnswer(shell::kMessageBoxIdCancel); // not a button of a Yes/No box
    EXPECT_EQ(shell::PendingMessageBoxAnswers(), 3);
    EXPECT_EQ(shell::ShowMessageBox("t", "c", shell::kMessageBoxYesNo), shell::kMessageBoxIdNo);
    EXPECT_EQ(shell::ShowMessageBox("t", "c", shell::kMessageBoxYesNoCancel), shell::kMessageBoxIdCancel);
    EXPECT_EQ(shell::ShowMessageBox("t", "c", shell::kMessageBoxYesNo), shell::kMessageBoxIdYes);
    EXPECT_EQ(shell::PendingMessageBoxAnswers(), 0);
    EXPECT_EQ(shell::ShowMessageBox("t", "c", shell::kMessageBoxYesNo), shell::kMessageBoxIdYes);
}

TEST_F(MessageBoxTest, EveryBoxIsLoggedAndRecorded) {
    const int before = shell::MessageBoxCount();
    shell::PushMessageBoxAnswer(shell::kMessageBoxIdNo);
    const os::LogLevel level = os::GetLogLevel();
    os::SetLogLevel(os::LogLevel::Info);
    ::testing::internal::CaptureStderr();
    shell::ShowMessageBox(
        "上書きしますか？\n二行目", "Kelvoria", shell::kMessageBoxYesNo | shell::kMessageBoxIconExclamation);
    const std::string log = ::testing::internal::GetCapturedStderr();
    os::SetLogLevel(level);

    EXPECT_NE(log.find("Kelvoria"), std::string::npos) << log;
    EXPECT_NE(log.find("上書きしますか？\\n二行目"), std::string::npos) << log;
    EXPECT_NE(log.find("Yes/No"), std::string::npos) << log;
    EXPECT_NE(log.find("exclamation"), std::string::npos) << log;
    EXPECT_NE(log.find("answer No"), std::string::npos) << log;
    EXPECT_EQ(log.find('\n'), log.size() - 1) << "one line per box: " << log;

    EXPECT_EQ(shell::MessageBoxCount(), before + 1);
    const shell::MessageBoxRecord last = shell::LastMessageBox();
    EXPECT_EQ(last.request.caption, "Kelvoria");
    EXPECT_EQ(last.request.text, "上書きしますか？\n二行目");
    EXPECT_EQ(last.answer, shell::kMessageBoxIdNo);
}

TEST_F(MessageBoxTest, AnInstalledBackendGetsTheRequest) {
    struct Fake final : shell::MessageBoxBackend {
        shell::MessageBoxRequest* seen;
        explicit Fake(shell::MessageBoxRequest* s) : seen(s) {}
        int Show(const shell::MessageBoxRequest& r) override {
            *seen = r;
            return 0; // could not be shown
        }
    };
    shell::MessageBoxRequest seen;
    shell::SetMessageBoxBackend(std::make_unique<Fake>(&seen));
    EXPECT_EQ(shell::ShowMessageBox("text", "caption", shell::kMessageBoxOk | shell::kMessageBoxIconStop), 0);
    EXPECT_EQ(seen.text, "text");
    EXPECT_EQ(seen.caption, "caption");
    EXPECT_EQ(seen.type, shell::kMessageBoxOk | shell::kMessageBoxIconStop);
    shell::UseHeadlessMessageBoxes();
    EXPECT_EQ(shell::ShowMessageBox("text", "caption", shell::kMessageBoxOk), shell::kMessageBoxIdOk);
}

} // namespace
