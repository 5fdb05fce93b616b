// The text-entry windows: normal forms, limits, the key filter and the
// reformatting, how an entry is left, and how the set shows and closes its
// windows.
#include "GoldenImage.h"
#include "platform/font/Font.h"
#include "platform/shell/ViewHost.h"
#include "ui/TextEntrySet.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Checks the text rules as free functions first, then entry windows living in a ViewHost that the
// tests feed with text, keys and compositions. ShowEntry passes Record as the close callback, and
// Record appends what it was given to the closes of the running fixture, found through the static
// pointer current. It then runs the optional onClose hook, which lets a test act from inside a
// close. SetUp has to set current before an entry is shown. The last tests build their own host
// for failed creation, for reading text into a buffer and for a reference picture.
struct Closed {
    CTextEntryWnd* window;
    EntryCloseCode code;
    intptr_t context;
    int32_t currentIndexSeen;
};

class TextEntrySetTest : public ::testing::Test {
protected:
    void SetUp() override {
        current = this;
        closes.clear();
    }
    void TearDown() override { current = nullptr; }

    // Shows window index over a 200 × 24 field with the given mode.
    int ShowEntry(int index, const char16_t* text, int maxLength, int mode, int group, int multiline = 0,
        intptr_t context = 751) {
        // Position, size and colours are fixed here, so a refusal in a test comes from the index,
        // text rules or flags it passes.
        return set.Show(index, EntryPoint{10, 20}, EntrySize{200, 24}, 2, 2, &Record, context, text, maxLength,
            multiline, mode, group, nullptr, kEntryBlack, 0x00F4E3CA);
    }
    CTextEntryWnd& Window(int index) { return *set.GetWindow(index); }
    void Key(int virtualKey, bool repeat = false, uint32_t modifiers = 0) {
        (void)host.DeliverKey(virtualKey, repeat, modifiers);
    }

    static void Record(CTextEntryWnd* window, EntryCloseCode code, intptr_t context) {
        // The set's currentIndex is copied at the moment of the call, because a hook or a later
        // Show may change it before the test looks.
        current->closes.push_back(Closed{window, code, context, current->set.currentIndex});
        // The hook runs after the close is stored, so an entry shown from inside it finds the
        // earlier close already in the list.
        if (current->onClose) current->onClose();
    }

    // The callback is a plain function without an object, so the running test is reached through
    // this pointer.
    static TextEntrySetTest* current;
    shell::ViewHost host{nullptr};
    // The set keeps using the host, which is declared before it and is therefore built first and
    // destroyed last.
    CTextEntrySet set{&host, nullptr, kEntryBlack, kEntryWhite};
    std::vector<Closed> closes;
    std::function<void()> onClose;
};
TextEntrySetTest* TextEntrySetTest::current = nullptr;

// A refused character is either skipped or ends the text, depending on the mode and the character.
// In the digit mode "-12,3a4" loses the minus and the comma but stops at the letter, giving 123.
// In the signed decimal mode a second point is skipped, so "-1.2.3-" becomes -1.23. Groups are
// counted from the right, and separators already present are dropped first, so "1,2,3,4" becomes
// 1,234.
TEST(TextEntryNormalForms, EachModesFormOfATable) {
    const struct {
        int mode, group;
        std::u16string text, normal;
    } cases[] = {
        {kModeFree, 0, u"ab,-1\u3042", u"ab,-1\u3042"},
        {kModeAscii, 0, u"Town\u00e9 9", u"Town"},
        {kModeSignedInteger, 0, u"-12-3,4", u"-1234"},
        {kModeSignedInteger, 0, u"12.5", u"12"},
        {kModeDigits, 0, u"-12,3a4", u"123"},
        {kModeDigits, 0, u"12\uff134", u"12"}, // a full-width digit ends the text
        {kModeSignedDecimal, 0, u"-1.2.3-", u"-1.23"},
        {kModeDecimal, 0, u"-1.2.3", u"1.23"},
        {kModeSignedGrouped, 3, u"-1234", u"-1,234"},
        {kModeSignedGrouped, 3, u"12-34", u"1,234"},
        {kModeGrouped, 3, u"1234567", u"1,234,567"},
        {kModeGrouped, 3, u"1,2,3,4", u"1,234"},
        {kModeGrouped, 3, u"123", u"123"},
        {kModeGrouped, 3, u"", u""},
        {kModeGrouped, 4, u"123456789", u"1,2345,6789"},
        {kModeGrouped, 1, u"123", u"1,2,3"},
    };
    for (const auto& c : cases) {
        std::u16string text = c.text;
        // The text is rewritten in place, and the result tells whether it differs from what was
        // passed in.
        const bool changed = NormalizeText(c.mode, c.group, text);
        EXPECT_EQ(text, c.normal) << "mode " << c.mode << " case " << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(changed, c.text != c.normal);
    }
}

// The limit is the digit count plus room for what the mode may add: a sign, a point, or
// separators. No separator stands before the first digit, so there are (L - 1) / n of them: 23 / 3
// gives 7, 23 / 5 gives 4, and 3 digits in groups of 3 need none.
TEST(TextEntryNormalForms, LengthLimitsForAGroupThatDividesAndOneThatDoesNot) {
    const struct {
        int mode, maxLength, group, limit;
    } cases[] = {
        {kModeFree, 24, 0, 24},
        {kModeAscii, 24, 0, 24},
        {kModeSignedInteger, 24, 0, 25},
        {kModeDigits, 24, 0, 24},
        {kModeSignedDecimal, 24, 0, 26},
        {kModeDecimal, 24, 0, 25},
        {kModeSignedGrouped, 24, 3, 32}, // 7 separators and the sign
        {kModeSignedGrouped, 24, 5, 29}, // 4 separators and the sign
        {kModeGrouped, 24, 3, 31},
        {kModeGrouped, 24, 5, 28},
        {kModeGrouped, 3, 3, 3},
        // Refused: no limit below 1, no group below 1 in the grouped modes.
        {kModeFree, 0, 0, -1},
        {kModeGrouped, 0, 3, -1},
        {kModeSignedGrouped, 24, 0, -1},
        {8, 24, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EntryLengthLimit(c.mode, c.maxLength, c.group), c.limit)
            << "mode " << c.mode << " L " << c.maxLength << " n " << c.group;
}

TEST_F(TextEntrySetTest, ConfigureRefusesBadArgumentsAndTheWindowStaysHidden) {
    const struct {
        const char* name;
        int multiline, mode, group, maxLength;
    } cases[] = {
        {"multiline flag 2", 2, kModeFree, 0, 24},
        {"mode 8", 0, 8, 0, 24},
        {"mode -1", 0, -1, 0, 24},
        {"several lines in mode 3", 1, kModeDigits, 0, 24},
        {"mode 6 with group 0", 0, kModeSignedGrouped, 0, 24},
        {"mode 7 with group 0", 0, kModeGrouped, 0, 24},
        {"length limit 0", 0, kModeFree, 0, 0},
        {"length limit 0 in mode 7", 0, kModeGrouped, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShowEntry(0, u"x", c.maxLength, c.mode, c.group, c.multiline), 0);
        EXPECT_FALSE(Window(0).IsVisible());
        // A refused configuration must not leave the index pointing at a window that was never
        // shown.
        EXPECT_EQ(set.currentIndex, -1);
    }
    // Several lines are accepted in the ASCII mode, although the table above has them refused in
    // the digit mode.
    EXPECT_EQ(ShowEntry(0, u"x", 24, kModeAscii, 0, 1), 1);
}

TEST_F(TextEntrySetTest, ShowConfiguresTheWindowFromItsArguments) {
    // The leading line break is skipped and the text ends at the next one, so "more" is dropped
    // before the digits are grouped.
    ASSERT_EQ(ShowEntry(1, u"\r\n12345678\r\nmore", 8, kModeGrouped, 3), 1);
    CTextEntryWnd& w = Window(1);
    EXPECT_EQ(set.currentIndex, 1);
    EXPECT_TRUE(w.IsVisible());
    EXPECT_TRUE(w.HasFocus());
    EXPECT_EQ(w.GetText(), u"12,345,678"); // the first line, grouped
    int32_t start = 0, end = 0;
    w.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 10); // all of it selected
    // Eight digits in groups of three need 7 / 3 = 2 separators, so the limit passed as 8 becomes
    // 10 units.
    EXPECT_EQ(w.GetLimit(), 10);
    // The rectangle holds edges and not a size: 10 + 200 = 210 and 20 + 24 = 44.
    EXPECT_EQ(w.GetRect(), (EntryRect{10, 20, 210, 44}));
    EXPECT_EQ(w.GetAlignment(), 1);
    EXPECT_EQ(w.GetInputMode(), kModeGrouped);
    EXPECT_EQ(set.GetCurrentContext(), 751);
    EXPECT_EQ(w.GetBkColor(), 0x00F4E3CAu);
}

TEST_F(TextEntrySetTest, TheKeyFilterDropsWhatTheModeRefusesAndTheNextPlacementCutsWideCharacters) {
    ASSERT_EQ(ShowEntry(0, u"", 24, kModeDigits, 0), 1);
    CTextEntryWnd& w = Window(0);
    (void)host.DeliverText(u"1a2");
    // The letter is dropped on its own; the digit after it still arrives, unlike in NormalizeText,
    // where a letter ends the text.
    EXPECT_EQ(w.GetText(), u"12");
    // A full-width digit passes the filter ...
    (void)host.DeliverText(u"\uff13");
    EXPECT_EQ(w.GetText(), u"12\uff13");
    // ... and is cut when the input method next places its window.
    (void)host.DeliverComposition(u"\u3042");
    // The composed character is not part of the window's text yet, so the two digits before the
    // wide one are all that remains.
    EXPECT_EQ(w.GetText(), u"12");
}

TEST_F(TextEntrySetTest, AMinusAfterADigitStaysInModeTwoAndGoesAtOnceInModeSix) {
    ASSERT_EQ(ShowEntry(0, u"", 24, kModeSignedInteger, 0), 1);
    (void)host.DeliverText(u"5-");
    EXPECT_EQ(Window(0).GetText(), u"5-");
    // Window 0 is still shown from the first half; Show takes it over with the new mode and an
    // empty text.
    ASSERT_EQ(ShowEntry(0, u"", 24, kModeSignedGrouped, 3), 1);
    (void)host.DeliverText(u"5-");
    // The grouped mode brings the text into normal form after the typing, and there a minus after
    // a digit is dropped.
    EXPECT_EQ(Window(0).GetText(), u"5");
}

TEST_F(TextEntrySetTest, ReformattingKeepsTheCaretsDistanceFromTheEnd) {
    ASSERT_EQ(ShowEntry(0, u"1234567", 24, kModeGrouped, 3), 1);
    CTextEntryWnd& w = Window(0);
    EXPECT_EQ(w.GetText(), u"1,234,567");
    // The caret stands at the end, distance 0, so after the text grows from 9 to 10 units it has
    // to be at 10.
    w.SetSel(9, 9);
    (void)host.DeliverText(u"8");
    EXPECT_EQ(w.GetText(), u"12,345,678");
    EXPECT_EQ(w.Caret(), 10);
    // In the middle: typed before the last three digits.
    w.SetSel(7, 7);
    (void)host.DeliverText(u"9");
    EXPECT_EQ(w.GetText(), u"123,459,678");
    // Before the typing three units followed the caret. The digits 123459678 regroup to 11 units,
    // so the caret goes to 11 - 3 = 8, right behind the typed 9, although a separator was added
    // and others moved.
    EXPECT_EQ(w.Caret(), 8);
}

TEST_F(TextEntrySetTest, KeysThatLeaveTheEntryAndTheirRepeats) {
    const struct {
        const char* name;
        int key;
        bool repeat;
        uint32_t modifiers;
        int multiline;
        int code; // -1: the entry stays
    } cases[] = {
        {"Tab", shell::kVkTab, false, 0, 0, kEntryNext},
        {"Shift+Tab", shell::kVkTab, false, shell::kModShift, 0, kEntryPrevious},
        {"Tab repeated", shell::kVkTab, true, 0, 0, -1},
        {"Enter on one line", shell::kVkReturn, false, 0, 0, kEntryAccept},
        {"Enter repeated", shell::kVkReturn, true, 0, 0, -1},
        {"Enter on several lines", shell::kVkReturn, false, 0, 1, -1},
        {"Esc", shell::kVkEscape, false, 0, 0, kEntryCancel},
        {"Esc repeated", shell::kVkEscape, true, 0, 0, -1},
        {"another key", shell::kVkLeft, false, 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        closes.clear();
        // Cases in which the entry stays leave window 0 shown. Showing it again must succeed and
        // add no close of its own, or the count of one below would be wrong.
        ASSERT_EQ(ShowEntry(0, u"Town", 24, kModeFree, 0, c.multiline), 1);
        Key(c.key, c.repeat, c.modifiers);
        if (c.code < 0) {
            EXPECT_TRUE(closes.empty());
            EXPECT_TRUE(Window(0).IsVisible());
            EXPECT_EQ(set.currentIndex, 0);
            continue;
        }
        ASSERT_EQ(closes.size(), 1u);
        EXPECT_EQ(closes[0].code, c.code);
        EXPECT_EQ(closes[0].context, 751);
        EXPECT_EQ(closes[0].window, &Window(0));
        // The set has already let go of the window when the callback runs, which is what allows
        // the callback to show another entry.
        EXPECT_EQ(closes[0].currentIndexSeen, -1);
        EXPECT_FALSE(Window(0).IsVisible());
    }
    // Enter on several lines is passed on: the edit control breaks the line.
    ASSERT_EQ(ShowEntry(0, u"a", 24, kModeFree, 0, 1), 1);
    // Show selects the whole text, so without this the line break would replace the letter instead
    // of following it.
    Window(0).SetSel(1, 1);
    Key(shell::kVkReturn);
    EXPECT_EQ(Window(0).GetText(), u"a\r\n");
}

TEST_F(TextEntrySetTest, TheProcessKeyPassesOnlyWhileTheInputMethodIsAllowed) {
    ASSERT_EQ(ShowEntry(0, u"", 24, kModeFree, 0), 1);
    CTextEntryWnd& w = Window(0);
    shell::EditMessage key;
    key.key = shell::kVkProcessKey;
    // A false result goes with the key being passed on, and a true result with the entry keeping
    // it. Both input method keys change from one to the other once SetImeAllowed(0) is called.
    EXPECT_FALSE(w.Deliver(key));
    key.key = shell::kVkKanji;
    EXPECT_FALSE(w.Deliver(key));
    w.SetImeAllowed(0);
    EXPECT_TRUE(w.Deliver(key));
    key.key = shell::kVkProcessKey;
    EXPECT_TRUE(w.Deliver(key));
    EXPECT_EQ(w.GetImeOpen(), 0);
    // While the input method is not allowed, a request to open it is refused and answered with 0.
    EXPECT_EQ(w.SetImeOpen(1), 0);
}

TEST_F(TextEntrySetTest, ACallbackThatShowsWindowZeroAgainGetsItConfiguredAfresh) {
    ASSERT_EQ(ShowEntry(0, u"City", 24, kModeFree, 0, 0, 751), 1);
    onClose = [this] {
        onClose = nullptr;
        EXPECT_FALSE(Window(0).IsVisible());
        EXPECT_EQ(ShowEntry(0, u"Company", 24, kModeFree, 0, 0, 752), 1);
    };
    Key(shell::kVkTab);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].code, kEntryNext);
    EXPECT_EQ(closes[0].context, 751);
    // The Show made inside the callback has to win: the close that is still finishing may neither
    // hide the window again nor reset the index. The report carries the old context 751, while the
    // set now holds 752.
    EXPECT_TRUE(Window(0).IsVisible());
    EXPECT_EQ(set.currentIndex, 0);
    EXPECT_EQ(Window(0).GetText(), u"Company");
    EXPECT_EQ(set.GetCurrentContext(), 752);
}

TEST_F(TextEntrySetTest, ShowWithABadIndexFailsAndHidesTheShownWindowWithoutAReport) {
    ASSERT_EQ(ShowEntry(2, u"x", 24, kModeFree, 0), 1);
    // The shown window is hidden even though index 3 is past the last one, 2. The call fails
    // without reporting a close, and with no current window the context reads 0.
    EXPECT_EQ(ShowEntry(3, u"x", 24, kModeFree, 0), 0);
    EXPECT_FALSE(Window(2).IsVisible());
    EXPECT_EQ(set.currentIndex, -1);
    EXPECT_TRUE(closes.empty());
    EXPECT_EQ(set.GetCurrentContext(), 0);
}

TEST_F(TextEntrySetTest, TheSetsClosesReportWithTheirCodesAndNotifyFlag) {
    ASSERT_EQ(ShowEntry(0, u"x", 24, kModeFree, 0), 1);
    // The argument decides whether the callback is told. With 0 the window is hidden silently,
    // with 1 the close is reported.
    set.Accept(0);
    EXPECT_TRUE(closes.empty());
    EXPECT_FALSE(Window(0).IsVisible());
    set.Accept(1); // nothing shown: nothing happens
    EXPECT_TRUE(closes.empty());
    ASSERT_EQ(ShowEntry(0, u"x", 24, kModeFree, 0), 1);
    set.Cancel(1);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].code, kEntryCancel);
    // A hidden window reports nothing.
    Window(0).CloseAccept(1);
    EXPECT_EQ(closes.size(), 1u);
}

TEST(TextEntrySetCreation, AWindowThatCannotBeMadeLeavesTheSetEmpty) {
    shell::ViewHost host(nullptr);
    host.SetChildLimit(2);
    CTextEntrySet set(&host, nullptr, kEntryBlack, kEntryWhite);
    for (int i = 0; i < kTextEntryCount; ++i) EXPECT_EQ(set.GetWindow(i), nullptr);
    // The windows made before were taken away from the host again.
    shell::EditControl a, b;
    // The limit of 2 still applies, so both controls fit only if the set's first two windows no
    // longer count.
    EXPECT_TRUE(a.CreateIn(host));
    EXPECT_TRUE(b.CreateIn(host));
    // Show on an empty set has to fail before it touches a window, since there is none to
    // configure.
    EXPECT_EQ(set.Show(0, {}, {8, 8}, 0, 0, nullptr, 0, nullptr, 24, 0, 0, 0, nullptr, 0, 0), 0);
}

TEST(TextEntryText, GetWindowTextLimitedCutsDropsCarriageReturnsAndAlwaysEnds) {
    shell::ViewHost host(nullptr);
    shell::EditControl edit;
    ASSERT_TRUE(edit.CreateIn(host));
    edit.SetText(u"abcdefghijklmnopqrstuvwxyz1234");
    char16_t buffer[25];
    // The filler makes a terminator that was not written visible: buffer[24] would still hold the
    // mark.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(GetWindowTextLimited(&edit, buffer, 24), 24);
    EXPECT_EQ(std::u16string(buffer), u"abcdefghijklmnopqrstuvwx");
    EXPECT_EQ(buffer[24], 0);

    // A lone line feed gains a carriage return, while a pair that is already complete is not
    // doubled.
    SetWindowTextExpanded(&edit, u"North\nSouth\r\nEast");
    EXPECT_EQ(edit.GetText(), u"North\r\nSouth\r\nEast");
    // The control holds 18 units. Two carriage returns are dropped, which leaves 16.
    EXPECT_EQ(GetWindowTextLimited(&edit, buffer, 24), 16);
    EXPECT_EQ(std::u16string(buffer), u"North\nSouth\nEast");
    // A null window gives an empty string, so the caller does not read text left from an earlier
    // call.
    EXPECT_EQ(GetWindowTextLimited(nullptr, buffer, 24), 0);
    EXPECT_EQ(buffer[0], 0);
}

} // namespace

namespace {

// Window 0 shown with Japanese text over a grey 240 × 40 frame: the text,
// the composition (underlined) at the caret and the caret.
TEST(TextEntryPicture, ShownEntryWithJapaneseTextGolden) {
    // The picture contains drawn glyphs, so it cannot be compared on a machine without a font.
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    shell::ViewHost host(nullptr);
    CTextEntrySet set(&host, nullptr, kEntryBlack, kEntryWhite);
    FontSpec spec;
    InitFontSpec(spec, 16, 400, nullptr);
    ASSERT_EQ(set.Show(0, EntryPoint{8, 8}, EntrySize{224, 24}, 3, 3, nullptr, 751, u"\u65b0\u5bbf\u99c5", 24, 0,
                  kModeFree, 0, &spec, kEntryBlack, 0x00F4E3CA),
        1);
    // Show leaves all three characters selected; the caret is put behind them so that the
    // composition follows the text.
    set.GetWindow(0)->SetSel(3, 3);
    ASSERT_TRUE(host.DeliverComposition(u"\u307e\u3048"));
    // One value per pixel in rows of 240, filled with grey so that the picture also shows where
    // the entry leaves the frame alone.
    std::vector<uint32_t> frame(size_t(240) * 40, 0x606060);
    host.Compose(frame.data(), 240, 240, 40);
    kvtest::ExpectMatchesGolden("text_entry_japanese.bmp", frame, 240, 40);
}

} // namespace
