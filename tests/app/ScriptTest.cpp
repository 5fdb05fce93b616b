// Scripted runs: the reader of script files (every command, the bounds, a
// refusal naming its line) and the runner's frames and actions.
#include "TestSupport.h"
#include "app/Script.h"
#include "platform/input/Input.h"
#include "platform/input/InputBackend.h"
#include "platform/shell/FileDialog.h"
#include "platform/shell/MessageBox.h"
#include "ui/HitTest.h"
#include "ui/KeyCodes.h"
#include "ui/WindowTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A refused script is recorded as a failure, but the function still returns what it has, because a
// gtest ASSERT cannot be used in a function that returns a value. Callers that depend on the
// number of lines must check it themselves.
std::vector<ScriptLine> Parse(const std::string& text) {
    std::vector<ScriptLine> lines;
    std::string message;
    EXPECT_TRUE(ParseScript(text, lines, message)) << message;
    return lines;
}

TEST(ScriptTest, EveryCommandIsRead) {
    struct Case {
        const char* text;
        ScriptOp op;
        // The meaning of a depends on the command: a count, an X position, a button (left 0, right
        // 1, middle 2), a key code, a control id, a message box id or a window id. In these cases
        // b is nonzero only for the Y of a move.
        long long a, b;
        const char* words;
    };
    // A # does not always start a comment. After save it cuts the rest of the line, while type,
    // file and print keep it, so "Kelvoria Town #1" stays whole. Trailing spaces are dropped from
    // a file path, and a file really called cancel has to be written as "./cancel", since the bare
    // word means the dialog is cancelled.
    const Case cases[] = {
        {"wait 30", ScriptOp::Wait, 30, 0, ""},
        {"move 640 400", ScriptOp::Move, 640, 400, ""},
        {"move -5 0", ScriptOp::Move, -5, 0, ""},
        {"press left", ScriptOp::Press, 0, 0, ""},
        {"release right", ScriptOp::Release, 1, 0, ""},
        {"press middle", ScriptOp::Press, 2, 0, ""},
        {"wheel +1", ScriptOp::Wheel, 1, 0, ""},
        {"wheel -1", ScriptOp::Wheel, -1, 0, ""},
        {"key down Space", ScriptOp::KeyDown, key::kSpace, 0, ""},
        {"key up LeftCtrl", ScriptOp::KeyUp, key::kLeftCtrl, 0, ""},
        {"key down Q", ScriptOp::KeyDown, key::kQ, 0, ""},
        {"key down Up", ScriptOp::KeyDown, key::kUp, 0, ""},
        {"key down Escape", ScriptOp::KeyDown, key::kEscape, 0, ""},
        {"type Kelvoria Town #1", ScriptOp::Type, 0, 0, "Kelvoria Town #1"},
        {"compose \xe3\x81\x88\xe3\x81\x8d", ScriptOp::Compose, 0, 0, "\xe3\x81\x88\xe3\x81\x8d"},
        {"commit", ScriptOp::Commit, 0, 0, ""},
        {"command 300", ScriptOp::Command, 300, 0, ""},
        {"command -300", ScriptOp::Command, -300, 0, ""},
        {"answer yes", ScriptOp::Answer, shell::kMessageBoxIdYes, 0, ""},
        {"answer cancel", ScriptOp::Answer, shell::kMessageBoxIdCancel, 0, ""},
        {"file /saves/my game #2.kvd ", ScriptOp::File, 0, 0, "/saves/my game #2.kvd"},
        {"file cancel", ScriptOp::FileCancel, 0, 0, ""},
        {"file ./cancel", ScriptOp::File, 0, 0, "./cancel"},
        {"print out/city #1.pdf", ScriptOp::Print, 0, 0, "out/city #1.pdf"},
        {"print cancel", ScriptOp::PrintCancel, 0, 0, ""},
        {"expect window 1 closed", ScriptOp::ExpectClosed, 1, 0, ""},
        {"expect window 148 open", ScriptOp::ExpectOpen, 148, 0, ""},
        {"screenshot after.png", ScriptOp::Screenshot, 0, 0, "after.png"},
        {"save out.kvd  # a comment", ScriptOp::Save, 0, 0, "out.kvd"},
        {"  quit\r", ScriptOp::Quit, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The comment and the blank line produce no entry but still count, so the command under
        // test is the single entry and carries line number 3.
        const std::vector<ScriptLine> lines = Parse(std::string("# first\n\n") + c.text + "\n");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].line, 3);
        EXPECT_EQ(lines[0].op, c.op);
        EXPECT_EQ(lines[0].a, c.a);
        EXPECT_EQ(lines[0].b, c.b);
        EXPECT_EQ(lines[0].text, c.words);
    }
}

TEST(ScriptTest, ABadLineRefusesTheScriptNamingItsNumber) {
    struct Case {
        const char* line;
        const char* reason;
    };
    // The numeric cases lie just past a bound or carry trailing letters, as in "1x". Key names are
    // matched with their case: "Q" is read above, "q" is refused here. The last four cases are a
    // control character, an overlong encoding, an encoded surrogate and a sequence cut before its
    // last byte.
    const Case cases[] = {
        {"jump 3", "unknown command \"jump\""},
        {"wait", "wait takes a frame count"},
        {"wait -1", "wait needs a frame count"},
        {"wait 10000001", "wait needs a frame count"},
        {"wait 1x", "wait needs a frame count"},
        {"move 1", "move takes X and Y"},
        {"move 100001 0", "move needs pixels"},
        {"press left right", "press takes left, right or middle"},
        {"release thumb", "release takes left, right or middle"},
        {"wheel 2", "wheel takes +1 or -1"},
        {"key press Q", "key takes down or up"},
        {"key down q", "no key is named \"q\""},
        {"type", "type needs a text"},
        {"compose", "compose needs a text"},
        {"commit now", "commit takes nothing"},
        {"command 0", "command needs a control id"},
        {"command 1875", "command needs a control id"},
        {"command -1875", "command needs a control id"},
        {"answer maybe", "answer takes yes, no, ok or cancel"},
        {"file", "file takes a path or cancel"},
        {"file   ", "file takes a path or cancel"},
        {"print", "print takes a path or cancel"},
        {"expect window 149 open", "expect needs a window id"},
        {"expect window 1 shut", "expect takes open or closed"},
        {"expect train 1 open", "expect takes window"},
        {"screenshot shot.jpg", "screenshot writes a .bmp or .png file"},
        {"save", "save takes a file name"},
        {"quit now", "quit takes nothing"},
        {"type a\x01", "not plain UTF-8 text"},
        {"type \xc0\xaf", "not plain UTF-8 text"},
        {"type \xed\xa0\x80", "not plain UTF-8 text"},
        {"type \xe3\x81", "not plain UTF-8 text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Two entries are put in beforehand so that the size check below shows a refusal leaving
        // the caller's list alone, even though the valid first line was read before the bad one.
        std::vector<ScriptLine> lines(2);
        std::string message;
        // The \r\n ending and the comment each count as one line, which puts the bad line at
        // number 3. The reason is compared as a prefix, so text after it may vary.
        EXPECT_FALSE(ParseScript(std::string("wait 1\r\n# note\n") + c.line + "\nquit\n", lines, message));
        EXPECT_EQ(message.rfind(std::string("line 3: ") + c.reason, 0), 0u) << message;
        EXPECT_EQ(lines.size(), 2u);
    }
    std::vector<ScriptLine> lines;
    std::string message;
    // "type " takes five bytes, so this line is five bytes over the limit. With five fewer
    // letters, as below, the line is exactly at the limit and is accepted: the bound is inclusive
    // and covers the command word too.
    EXPECT_FALSE(ParseScript("type " + std::string(kMaxScriptLineBytes, 'a') + "\n", lines, message));
    EXPECT_EQ(message.rfind("line 1: longer than", 0), 0u) << message;
    EXPECT_TRUE(ParseScript("type " + std::string(kMaxScriptLineBytes - 5, 'a'), lines, message)) << message;
    // Each line here is empty and would be accepted by itself, so only the bound on the whole text
    // can refuse it.
    EXPECT_FALSE(ParseScript(std::string(kMaxScriptBytes + 1, '\n'), lines, message));
}

TEST(ScriptTest, AFileIsReadWholeAndAFolderRefused) {
    kvtest::TempFolder tmp("script");
    const std::string path = tmp.File("flow.txt");
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the load reads it.
    std::ofstream(path) << "wait 2\nquit\n";
    std::vector<ScriptLine> lines;
    std::string message;
    ASSERT_TRUE(LoadScriptFile(path, lines, message)) << message;
    EXPECT_EQ(lines.size(), 2u);
    // A folder can often be opened like a file and fails only when read, so the reader must not
    // mistake it for an empty script.
    EXPECT_FALSE(LoadScriptFile(tmp.path(), lines, message));
    EXPECT_NE(message.find("cannot read the script"), std::string::npos) << message;
    std::ofstream(path) << "wait 2\nwait x\n";
    EXPECT_FALSE(LoadScriptFile(path, lines, message));
    EXPECT_NE(message.find("line 2:"), std::string::npos) << message;
}

class ScriptRunnerTest : public ::testing::Test {
protected:
    // The runner acts through state shared by the whole process: scripted input, the pointer,
    // queued dialog answers and the window tables. Clearing it first keeps leftovers of earlier
    // tests out, and TearDown clears it again so that unused answers or a held button do not reach
    // later tests.
    void SetUp() override {
        input::ResetScript();
        ResetPointerState();
        shell::ClearMessageBoxAnswers();
        shell::ClearFileDialogAnswers();
        ResetWindowTablesToInitial();
    }
    void TearDown() override {
        input::ResetScript();
        ResetPointerState();
        shell::ClearMessageBoxAnswers();
        shell::ClearFileDialogAnswers();
        ResetWindowTablesToInitial();
    }
};

// Lines run before a frame up to the next wait; wait N lets N frames pass.
TEST_F(ScriptRunnerTest, WaitsCountFramesAndTheLastLineEndsTheRun) {
    // With an empty host, only lines that need no callback may appear. The first move runs before
    // frame 1, and wait 2 lets frames 1 and 2 pass, so the second move runs in the third call.
    CScriptRunner runner(Parse("move 10 20\nwait 2\nmove 30 40\nwait 0\npress left\nwait 1\nrelease left\n"), {});
    ASSERT_TRUE(runner.BeforeFrame()); // frame 1
    EXPECT_EQ(input::GetCursorPos().x, 10);
    ASSERT_TRUE(runner.BeforeFrame()); // frame 2
    EXPECT_EQ(input::GetCursorPos().x, 10);
    ASSERT_TRUE(runner.BeforeFrame()); // frame 3: the lines after the wait
    EXPECT_EQ(input::GetCursorPos().y, 40);
    // wait 0 lets no frame pass, so the press already ran in the same call as the second move. A
    // held button reads as 0x80 and a released one as 0.
    std::array<uint8_t, 8> buttons{};
    input::ScriptedInputSource().ReadMouseButtons(buttons);
    EXPECT_EQ(buttons[0], 0x80);
    // wait 1 covered frame 3. This fourth call runs the release, finds no line left and returns
    // false, so the last lines take effect without a further frame.
    EXPECT_FALSE(runner.BeforeFrame()); // the release, then the end
    input::ScriptedInputSource().ReadMouseButtons(buttons);
    EXPECT_EQ(buttons[0], 0);
    EXPECT_TRUE(runner.Finished());
    EXPECT_EQ(runner.exitCode, 0);
    // Asking again after the end is allowed and keeps answering false.
    EXPECT_FALSE(runner.BeforeFrame());
}

// A frame is one the script may take a picture of when lines ran just
// before it or run just after it; the frames in the middle of a wait are not.
TEST_F(ScriptRunnerTest, TheFramesAroundLinesAreTold) {
    // Frame by frame: whether lines are around it after its BeforeFrame.
    struct Case {
        const char* script;
        std::vector<bool> around;
    };
    // In the first script, frame 1 follows a move, frame 4 is the last before the next move, frame
    // 5 follows it, and frame 7 is the last before the end; frames 2, 3 and 6 lie inside waits.
    // The last frame of a wait counts whatever comes next, another wait or the end of the script
    // included. Starting a wait does not count as a line run before a frame, so a leading wait 3
    // begins with false.
    const Case cases[] = {
        {"move 1 1\nwait 4\nmove 2 2\nwait 3\n", {true, false, false, true, true, false, true}},
        {"wait 1\nwait 1\nmove 1 1\nwait 2\n", {true, true, true, true}},
        {"wait 3\nscreenshot a.png\nwait 2\n", {false, false, true, true, true}},
        {"wait 0\nwait 2\n", {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptHost host;
        // The third script takes a picture. A callback that reports success keeps the run going,
        // since a failed one would end it.
        host.screenshot = [](const std::string&, std::string&) { return true; };
        CScriptRunner runner(Parse(c.script), host);
        for (size_t frame = 0; frame < c.around.size(); ++frame) {
            ASSERT_TRUE(runner.BeforeFrame()) << "frame " << frame + 1;
            EXPECT_EQ(runner.LinesAroundFrame(), c.around[frame]) << "frame " << frame + 1;
        }
        EXPECT_FALSE(runner.BeforeFrame()) << "the end";
        EXPECT_FALSE(runner.LinesAroundFrame());
    }
}

TEST_F(ScriptRunnerTest, ExpectsAnswersCommandsAndTextReachTheGame) {
    std::vector<std::string> shots;
    ScriptHost host;
    host.screenshot = [&](const std::string& path, std::string& message) {
        shots.push_back(path);
        message = "wrote " + path;
        return true;
    };
    // The window starts open, so the first expect line passes and the second, after the wait,
    // fails.
    WindowTable[WindowMainBar].open = 1;
    CScriptRunner runner(Parse("expect window 1 open\nanswer no\ncommand -179\ntype ab\nscreenshot a.png\nwait 1\n"
                               "expect window 1 closed\nquit\n"),
        host);
    // One call runs each line up to the wait. The answer, the command and the text are only queued
    // by then, and the checks below take them out as the game would.
    ASSERT_TRUE(runner.BeforeFrame());
    EXPECT_EQ(shell::PendingMessageBoxAnswers(), 1);
    // The scripted command comes out of the hit test as if the pointer were on that control. It is
    // used up by the first query, so one line causes one action.
    EXPECT_EQ(HitTestControls(nullptr), -179);
    EXPECT_EQ(HitTestControls(nullptr), 0); // once
    EXPECT_EQ(input::TakeTypedText(), "ab");
    EXPECT_EQ(shots, std::vector<std::string>{"a.png"});
    // The window was never closed, so the failed expect ends the run before quit is reached; quit
    // would have left the exit code at 0.
    EXPECT_FALSE(runner.BeforeFrame());
    EXPECT_EQ(runner.exitCode, kExitExpectFailed);
}

// The file lines answer the next dialogs in order.
TEST_F(ScriptRunnerTest, FileLinesAnswerTheNextDialogs) {
    CScriptRunner runner(Parse("file /saves/a b.kvd\nfile cancel\nwait 1\n"), {});
    ASSERT_TRUE(runner.BeforeFrame());
    // Both answers are queued before a dialog is opened, and the dialogs take them first in, first
    // out. The path runs to the end of its line, so its space is kept.
    ASSERT_EQ(shell::PendingFileDialogAnswers(), 2);
    std::string path;
    EXPECT_EQ(shell::ShowFileDialog(shell::FileDialogRequest{}, path), shell::kFileDialogChosen);
    EXPECT_EQ(path, "/saves/a b.kvd");
    EXPECT_EQ(shell::ShowFileDialog(shell::FileDialogRequest{}, path), shell::kFileDialogCancelled);
    EXPECT_EQ(shell::LastFileDialog().result, shell::kFileDialogCancelled);
}

// A dialog answers with a whole path, and the save writes its temporary file
// beside it: a relative answer is taken in the current folder.
TEST_F(ScriptRunnerTest, ARelativeFileLineAnswersWithThePathInTheCurrentFolder) {
    CScriptRunner runner(Parse("file my line.kvd\nwait 1\n"), {});
    ASSERT_TRUE(runner.BeforeFrame());
    std::string path;
    ASSERT_EQ(shell::ShowFileDialog(shell::FileDialogRequest{}, path), shell::kFileDialogChosen);
    // The expected path is built from the current folder when the test runs, so it holds wherever
    // the tests are started. The space in the name must survive the conversion.
    EXPECT_EQ(path, (std::filesystem::current_path() / "my line.kvd").string());
}

TEST_F(ScriptRunnerTest, QuitEndsAtOnceAndAFailedPictureFails) {
    // quit returns false from the very first call, although a wait follows it, and leaves the exit
    // code at 0.
    CScriptRunner quit(Parse("quit\nwait 5\n"), {});
    EXPECT_FALSE(quit.BeforeFrame());
    EXPECT_EQ(quit.exitCode, 0);
    ScriptHost host;
    // The callback reports failure through its return value; the message only carries the reason.
    host.save = [](const std::string&, std::string& message) {
        message = "no game is running";
        return false;
    };
    // The failed save stops the run in the same call, before the wait can give a frame, and sets
    // the same exit code as a failed expect.
    CScriptRunner save(Parse("save x.kvd\nwait 1\n"), host);
    EXPECT_FALSE(save.BeforeFrame());
    EXPECT_EQ(save.exitCode, kExitExpectFailed);
}

} // namespace
