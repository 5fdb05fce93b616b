// The shell's own message box: the whole text in any language, wrapped to
// the panel, the buttons in the player's language, and how it is answered.
#include "platform/shell/MessageBoxView.h"

#include "platform/os/TextCodec.h"
#include "platform/shell/ViewHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using WrappedLines = std::vector<std::u16string>;

// Every character 10 pixels wide.
int32_t TenPixelsEach(std::u16string_view s) { return int32_t(s.size()) * 10; }

TEST(MessageBoxTextTest, WrapsAtLineBreaksThenBlanksThenCharacters) {
    struct Case {
        const char* what;
        std::u16string text;
        int32_t width;
        WrappedLines lines;
    };
    const Case cases[] = {
        {"line breaks", u"one\ntwo\r\nthree", 100, {u"one", u"two", u"three"}},
        {"an empty line stays", u"ask?\n\n    Yes: save", 200, {u"ask?", u"", u"    Yes: save"}},
        {"words wrap at the last blank that fits", u"save before quitting the game", 120,
            {u"save before", u"quitting the", u"game"}},
        {"an indent is kept, not broken at", u"    Abbrechen: zurück zum Spiel.", 200,
            {u"    Abbrechen:", u"zurück zum Spiel."}},
        {"a run without blanks breaks at characters", u"終了する前に保存を行いますか？", 60,
            {u"終了する前に", u"保存を行いま", u"すか？"}},
        {"a word longer than the line is cut", u"abcdefghij", 40, {u"abcd", u"efgh", u"ij"}},
        {"an empty text is one empty line", u"", 100, {u""}},
    };
    for (const Case& c : cases) EXPECT_EQ(shell::WrapMessageText(c.text, c.width, TenPixelsEach), c.lines) << c.what;
}

// The captions the game's language gives.
class GermanCaptions final : public shell::MessageBoxCaptions {
public:
    std::string Caption(int id) override {
        switch (id) {
        case shell::kMessageBoxIdYes: return "Ja";
        case shell::kMessageBoxIdNo: return "Nein";
        case shell::kMessageBoxIdCancel: return "Abbrechen";
        default: return "";
        }
    }
};

class MessageBoxViewTest : public ::testing::Test {
protected:
    // Each test starts without captions, whatever ran before it.
    MessageBoxViewTest() { shell::SetMessageBoxCaptions(nullptr); }
    ~MessageBoxViewTest() override { shell::SetMessageBoxCaptions(nullptr); }
    shell::ViewHost host_{nullptr};
};

TEST_F(MessageBoxViewTest, ButtonsCarryTheLanguagesCaptions) {
    const shell::MessageBoxRequest question{"Beenden", "Vor dem Beenden speichern?", shell::kMessageBoxYesNoCancel};
    {
        shell::MessageBoxView names(question);
        ASSERT_EQ(names.ButtonCount(), 3);
        EXPECT_EQ(names.ButtonCaption(2), u"Cancel") << "without captions, the names";
    }
    GermanCaptions german;
    shell::SetMessageBoxCaptions(&german);
    shell::MessageBoxView box(question);
    const std::u16string expected[] = {u"Ja", u"Nein", u"Abbrechen"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(box.ButtonCaption(i), expected[i]);
    shell::MessageBoxView ok({"", "", shell::kMessageBoxOk});
    EXPECT_EQ(ok.ButtonCaption(0), u"OK") << "no caption given: the name";
}

// The whole text is on the panel, a line a row, and the buttons inside it.
TEST_F(MessageBoxViewTest, TheWholeTextShowsInEveryScript) {
    const std::string texts[] = {
        "終了する前に保存を行いますか？\n\n    はい ボタンで保存して終了します。\n    いいえ "
        "ボタンで保存せずに終了します。\n    キャンセル ボタンでゲームに戻ります。",
        "Vor dem Beenden speichern?\n\n    Ja: speichern und beenden.\n    Nein: beenden ohne zu speichern.\n"
        "    Abbrechen: zurück zum Spiel.",
        "确定要退出吗？",
    };
    for (const std::string& text : texts) {
        shell::MessageBoxView box({"Kelvoria", text, shell::kMessageBoxYesNoCancel});
        ASSERT_TRUE(box.Open(host_, 1280, 800));
        std::u16string shown;
        for (const std::u16string& line : box.Lines()) shown += line + u"\n";
        EXPECT_EQ(shown, os::Utf8ToUtf16(text) + u"\n");
        for (int i = 0; i < box.ButtonCount(); ++i) {
            const shell::Rect b = box.ButtonRect(i);
            EXPECT_GE(b.left, box.Panel().left);
            EXPECT_LE(b.right, box.Panel().right);
            EXPECT_LE(b.bottom, box.Panel().bottom);
        }
        box.Close();
    }
}

TEST_F(MessageBoxViewTest, AnsweredByAClickAKeyOrClosing) {
    struct Case {
        const char* what;
        unsigned type;
        int click;  // a button index to click, or -1
        int key;    // a virtual key, or 0
        bool close; // the box closed without a button
        int answer;
    };
    const Case cases[] = {
        {"a click on No", shell::kMessageBoxYesNoCancel, 1, 0, false, shell::kMessageBoxIdNo},
        {"Enter: the first button", shell::kMessageBoxYesNoCancel, -1, shell::kVkReturn, false,
            shell::kMessageBoxIdYes},
        {"Esc: Cancel", shell::kMessageBoxYesNoCancel, -1, shell::kVkEscape, false, shell::kMessageBoxIdCancel},
        {"Esc on Yes/No: nothing", shell::kMessageBoxYesNo, -1, shell::kVkEscape, false, 0},
        {"Esc on a lone OK: OK", shell::kMessageBoxOk, -1, shell::kVkEscape, false, shell::kMessageBoxIdOk},
        {"closed: Cancel", shell::kMessageBoxYesNoCancel, -1, 0, true, shell::kMessageBoxIdCancel},
        {"closed without Cancel: the last button", shell::kMessageBoxYesNo, -1, 0, true, shell::kMessageBoxIdNo},
    };
    for (const Case& c : cases) {
        shell::MessageBoxView box({"caption", "text", c.type});
        ASSERT_TRUE(box.Open(host_, 800, 600)) << c.what;
        if (c.click >= 0) {
            const shell::Rect r = box.ButtonRect(c.click);
            box.OnButtonDown(0, shell::Point{r.left + 2, r.top + 2}, 1);
        }
        if (c.key != 0) {
            EXPECT_TRUE(box.OnKey(c.key, false)) << c.what << ": the box takes every key";
        }
        if (c.close) box.Close();
        EXPECT_EQ(box.Result(), c.answer) << c.what;
        EXPECT_EQ(box.IsRunning(), c.answer == 0) << c.what;
    }
    // A press beside the buttons answers nothing; an abandoned box has no answer.
    shell::MessageBoxView box({"caption", "text", shell::kMessageBoxOk});
    ASSERT_TRUE(box.Open(host_, 800, 600));
    box.OnButtonDown(0, shell::Point{box.Panel().left + 1, box.Panel().top + 30}, 1);
    EXPECT_TRUE(box.IsRunning());
    box.Abandon();
    EXPECT_FALSE(box.IsRunning());
    EXPECT_EQ(box.Result(), 0);
}

TEST_F(MessageBoxViewTest, OneBoxAtATimeOverTheView) {
    shell::MessageBoxView first({"", "first", shell::kMessageBoxOk});
    shell::MessageBoxView second({"", "second", shell::kMessageBoxOk});
    ASSERT_TRUE(first.Open(host_, 800, 600));
    EXPECT_FALSE(second.Open(host_, 800, 600));
    first.Close();
    EXPECT_EQ(host_.Overlay(), nullptr);
    EXPECT_TRUE(second.Open(host_, 800, 600));
}

// A dialog of the shell standing over the view: counts its draws.
class StandInDialog final : public shell::HostOverlay {
public:
    void Draw(uint32_t*, int32_t, int32_t, int32_t) override { ++draws; }
    void OnButtonDown(int, shell::Point, int) override { ++presses; }
    void OnWheel(int) override {}
    int draws = 0;
    int presses = 0;
};

// The question a dialog asks (replace a file?) stands over the dialog: the
// dialog stays drawn under it, the dialog's edit control gives the keyboard
// up while the box is there and gets it back with the dialog after it.
TEST_F(MessageBoxViewTest, AQuestionStandsOverTheDialogThatAsksIt) {
    StandInDialog dialog;
    shell::EditControl name;
    ASSERT_TRUE(name.CreateIn(host_));
    host_.SetOverlay(&dialog);
    host_.SetFocus(&name);

    shell::MessageBoxView box({"", "replace?", shell::kMessageBoxYesNo});
    ASSERT_TRUE(box.Open(host_, 800, 600));
    EXPECT_EQ(host_.Overlay(), &box);
    EXPECT_EQ(box.Under(), &dialog);
    EXPECT_EQ(host_.Focused(), nullptr);

    std::vector<uint32_t> pixels(800 * 600, 0);
    host_.Compose(pixels.data(), 800, 800, 600);
    EXPECT_EQ(dialog.draws, 1) << "the dialog is drawn under the box";
    const shell::Rect panel = box.Panel();
    EXPECT_NE(pixels[std::size_t(panel.top + 5) * 800 + std::size_t(panel.left + 5)], 0u) << "the box is drawn";

    // A box over the question is refused, as over any box.
    shell::MessageBoxView third({"", "third", shell::kMessageBoxOk});
    EXPECT_FALSE(third.Open(host_, 800, 600));

    const shell::Rect yes = box.ButtonRect(0);
    box.OnButtonDown(0, shell::Point{yes.left + 2, yes.top + 2}, 1);
    EXPECT_EQ(box.Result(), shell::kMessageBoxIdYes);
    EXPECT_EQ(dialog.presses, 0) << "the box is modal";
    box.Close();
    EXPECT_EQ(host_.Overlay(), &dialog);
    EXPECT_EQ(host_.Focused(), &name);
    host_.SetOverlay(nullptr);
}

} // namespace
