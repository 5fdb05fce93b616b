/*
 * Checks how MessageBuffers formats, stores, shows, frees and copies a message text and its title.
 * The fixture swaps in a headless message box, which takes queued answers and records what it was
 * asked to show, and a fake scene suspender that counts its calls. ShowMessageBox runs against
 * both, and the tests then compare the returned button, the recorded request, the counters and the
 * buffers that remain. The suspender is a global setting, so the former one is put back after each
 * test.
 */
#include "text/MessageBuffers.h"

#include "platform/shell/MessageBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Stands in for the game state's scene suspension.
class FakeSuspender final : public ISceneSuspender {
public:
    bool Suspend() override {
        // Counted before the answer is given, so a refused attempt shows up here while resumes
        // stays at 0.
        ++suspends;
        return allow;
    }
    void Resume() override { ++resumes; }
    bool allow = true;
    int suspends = 0;
    int resumes = 0;
};

class MessageBuffersTest : public ::testing::Test {
protected:
    void SetUp() override {
        shell::UseHeadlessMessageBoxes();
        // An answer left in the queue by an earlier test would otherwise be taken by the first box
        // shown here.
        shell::ClearMessageBoxAnswers();
        previous_ = SetMessageSceneSuspender(&suspender_);
    }
    void TearDown() override {
        // suspender_ dies with the fixture, so the global pointer must stop referring to it first.
        SetMessageSceneSuspender(previous_);
        shell::ClearMessageBoxAnswers();
    }
    FakeSuspender suspender_;
    ISceneSuspender* previous_ = nullptr;
};

TEST_F(MessageBuffersTest, FormatsTextAndTitle) {
    MessageBuffers m;
    EXPECT_EQ(m.GetText(), nullptr);
    EXPECT_EQ(m.GetTitle(), nullptr);
    EXPECT_STREQ(
        m.FormatMessageText("%1 を終了してよろしいですか？", {"新しい路線"}), "新しい路線 を終了してよろしいですか？");
    // %2!d! prints the second insert, the integer 3, as a decimal. The title has its own buffer,
    // so the text formatted before it is still there on the next line.
    EXPECT_STREQ(m.FormatMessageTitle("%1 - %2!d!", {"Kelvoria", 3}), "Kelvoria - 3");
    EXPECT_STREQ(m.GetText(), "新しい路線 を終了してよろしいですか？");
    // A new format replaces the old text; a null or malformed pattern leaves null.
    EXPECT_STREQ(m.FormatMessageText("second%nline"), "second\nline");
    EXPECT_EQ(m.FormatMessageText(nullptr), nullptr);
    EXPECT_EQ(m.GetText(), nullptr);
    // The unknown format !zz! gives null, as the null pattern did. Both failures concern the text
    // alone, so the title keeps its value.
    EXPECT_EQ(m.FormatMessageText("%1!zz!", {1}), nullptr);
    EXPECT_STREQ(m.GetTitle(), "Kelvoria - 3");
}

TEST_F(MessageBuffersTest, FreesTextAndTitleSeparately) {
    MessageBuffers m;
    m.FormatMessageText("text");
    m.FormatMessageTitle("title");
    // The singular call drops the text alone; FreeMessageBuffers, used at the end, is a separate
    // call.
    m.FreeMessageBuffer();
    EXPECT_EQ(m.GetText(), nullptr);
    EXPECT_STREQ(m.GetTitle(), "title");
    m.FormatMessageText("text");
    m.FreeMessageTitle();
    EXPECT_STREQ(m.GetText(), "text");
    EXPECT_EQ(m.GetTitle(), nullptr);
    m.FreeMessageBuffers();
    EXPECT_EQ(m.GetText(), nullptr);
}

TEST_F(MessageBuffersTest, AButtonWithFreeTextAfterFreesOnlyTheText) {
    MessageBuffers m;
    m.FormatMessageText("上書きしますか？");
    m.FormatMessageTitle("Kelvoria");
    // The headless box returns this queued id as the pressed button.
    shell::PushMessageBoxAnswer(shell::kMessageBoxIdNo);
    EXPECT_EQ(
        m.ShowMessageBox(shell::kMessageBoxYesNo | shell::kMessageBoxIconExclamation, true), shell::kMessageBoxIdNo);
    EXPECT_EQ(m.GetText(), nullptr);
    EXPECT_STREQ(m.GetTitle(), "Kelvoria");
    EXPECT_EQ(suspender_.suspends, 1);
    EXPECT_EQ(suspender_.resumes, 1);
    // The record still has the text and caption although m has already freed its own text.
    const shell::MessageBoxRecord last = shell::LastMessageBox();
    EXPECT_EQ(last.request.text, "上書きしますか？");
    EXPECT_EQ(last.request.caption, "Kelvoria");
    EXPECT_EQ(last.request.type, shell::kMessageBoxYesNo | shell::kMessageBoxIconExclamation);
}

TEST_F(MessageBuffersTest, WithoutFreeTextAfterTheTextStays) {
    MessageBuffers m;
    m.FormatMessageText("kept");
    EXPECT_EQ(m.ShowMessageBox(shell::kMessageBoxOk, false), shell::kMessageBoxIdOk);
    EXPECT_STREQ(m.GetText(), "kept");
}

TEST_F(MessageBuffersTest, NullTitleShowsAnEmptyCaptionAndNullTextNoText) {
    MessageBuffers m;
    // Nothing was formatted, so both buffers are null; the box is shown all the same, with empty
    // strings in the request.
    EXPECT_EQ(m.ShowMessageBox(shell::kMessageBoxOk, true), shell::kMessageBoxIdOk);
    EXPECT_EQ(shell::LastMessageBox().request.caption, "");
    EXPECT_EQ(shell::LastMessageBox().request.text, "");
}

TEST_F(MessageBuffersTest, NoBoxWithoutASuspendableScene) {
    MessageBuffers m;
    m.FormatMessageText("text");
    const int before = shell::MessageBoxCount();

    suspender_.allow = false;
    // The result is 0 and the text survives despite the true argument, because no button was
    // pressed.
    EXPECT_EQ(m.ShowMessageBox(shell::kMessageBoxOk, true), 0);
    EXPECT_EQ(suspender_.resumes, 0) << "a refused suspension is not resumed";

    SetMessageSceneSuspender(nullptr); // no game state yet
    EXPECT_EQ(m.ShowMessageBox(shell::kMessageBoxOk, true), 0);

    EXPECT_EQ(shell::MessageBoxCount(), before);
    EXPECT_STREQ(m.GetText(), "text");
}

TEST_F(MessageBuffersTest, ABoxThatCouldNotBeShownKeepsTheText) {
    struct Failing final : shell::MessageBoxBackend {
        int Show(const shell::MessageBoxRequest&) override { return 0; }
    };
    shell::SetMessageBoxBackend(std::make_unique<Failing>());
    MessageBuffers m;
    m.FormatMessageText("text");
    EXPECT_EQ(m.ShowMessageBox(shell::kMessageBoxOk, true), 0);
    EXPECT_STREQ(m.GetText(), "text");
    // The suspension itself succeeded, so it has to be undone even though the box failed;
    // otherwise the scene would stay suspended.
    EXPECT_EQ(suspender_.resumes, 1);
    // SetUp would do this for the next test of this fixture, but tests outside it would still get
    // the failing backend.
    shell::UseHeadlessMessageBoxes();
}

TEST_F(MessageBuffersTest, FormatAndShowInOneCall) {
    MessageBuffers m;
    shell::PushMessageBoxAnswer(shell::kMessageBoxIdCancel);
    // A plain %1 also accepts a number: the integer 3 becomes "3".
    EXPECT_EQ(m.FormatAndShowMessage(shell::kMessageBoxYesNoCancel, "%1 files", {3}), shell::kMessageBoxIdCancel);
    EXPECT_EQ(shell::LastMessageBox().request.text, "3 files");
}

TEST_F(MessageBuffersTest, CopiesDuplicateBothBuffers) {
    MessageBuffers m;
    m.FormatMessageText("text");
    m.FormatMessageTitle("title");
    MessageBuffers copy(m);
    m.FreeMessageBuffers();
    EXPECT_STREQ(copy.GetText(), "text");
    EXPECT_STREQ(copy.GetTitle(), "title");

    MessageBuffers assigned;
    assigned.FormatMessageText("old");
    copy.FreeMessageBuffer();
    // The target holds "old" and the source has no text, so the assignment must clear the target's
    // text as well as copy the title.
    assigned = copy;
    EXPECT_EQ(assigned.GetText(), nullptr); // a freed buffer copies as null
    EXPECT_STREQ(assigned.GetTitle(), "title");
}

} // namespace
