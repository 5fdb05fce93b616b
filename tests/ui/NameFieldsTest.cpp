// The three name fields: where entry window 0 is laid over each, what is
// stored when it closes by each key, the cuts at 40 and 24 characters, Tab
// and Shift+Tab between the city and the company field, and the station
// field's text area.
#include "core/GameInfo.h"
#include "core/SingletonTable.h"
#include "platform/os/TextCodec.h"
#include "platform/shell/ViewHost.h"
#include "text/LanguageText.h"
#include "ui/ControlLayout.h"
#include "ui/CommandDispatch.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "ui/NameFields.h"
#include "ui/TextEntrySet.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/windows/StationWindow.h"
#include "ui/FamiliesFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tests type by setting the entry's text and sending keys to the host, then read the stored
// names back. The station name is kept in a fixed UTF-16 array of the station window, the city and
// company names as strings in GameInfo.
class NameFieldsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // BeginNameEdit reaches the entry set through this table. While the pointer is null it
        // returns 0 and opens nothing.
        SingletonTable.textEntrySet = &set_;
        ResetWindowLayerState();
        GameInfo.cityName = "Minato";
        GameInfo.companyName = "Kita Tetsu";
        // The expected positions and sizes in the tests are worked out from these three
        // rectangles, so changing one here means changing the expectations too.
        Field(kStationNameControl, 100, 200, 300, 220);
        Field(kCityNameControl, 40, 60, 203, 80);
        Field(kCompanyNameControl, 40, 90, 203, 110);
    }
    void TearDown() override {
        // The entry set is a member of the fixture and dies with it, so the global pointer must
        // not outlast the test.
        SingletonTable.textEntrySet = nullptr;
        ResetWindowLayerState();
        GameInfo = GameInfoRecord{};
        // Field overwrites rectangles in the shared control table, so the whole table is put back
        // to its initial contents.
        UiControlTable = InitialControlTable();
    }
    // Writes just the rectangle and leaves the rest of the control's record as it was.
    static void Field(int id, int left, int top, int right, int bottom) {
        UiControlRecord& c = UiControlTable[std::size_t(id)];
        c.left = left;
        c.top = top;
        c.right = right;
        c.bottom = bottom;
    }
    CTextEntryWnd& Entry() { return *set_.GetWindow(0); }
    void Key(int key, uint32_t modifiers = 0) { (void)host_.DeliverKey(key, false, modifiers); }
    static std::u16string StationName() {
        return std::u16string(os::Utf16FieldText(kvtest::Family<CStationWindow>().nameEdit));
    }

    // The host is declared before the entry set because the set is given its address. Members are
    // destroyed in reverse order, so the set goes first.
    shell::ViewHost host_{nullptr};
    CTextEntrySet set_{&host_, nullptr, kEntryBlack, kEntryWhite};
};

TEST_F(NameFieldsTest, EachFieldGetsItsRectangleMarginsLimitAndColours) {
    struct Case {
        int control;
        EntryPoint position;
        EntrySize size;
        int limit;
        std::u16string text;
    };
    // Clearing the whole array first leaves a zero after the single character, so no text of an
    // earlier test follows it.
    kvtest::Family<CStationWindow>().nameEdit.fill(0);
    kvtest::Family<CStationWindow>().nameEdit[0] = u'駅';
    // The station entry starts 1 right of and 4 below its control and is 1 narrower: 300 - 100 - 1
    // = 199. The other two start 8 right and 4 below and are 15 narrower: 203 - 40 - 15 = 148.
    const Case cases[] = {
        {kStationNameControl, {101, 204}, {199, 16}, 40, u"駅"},
        {kCityNameControl, {48, 64}, {148, 16}, 24, u"Minato"},
        {kCompanyNameControl, {48, 94}, {148, 16}, 24, u"Kita Tetsu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        ASSERT_EQ(BeginNameEdit(c.control), 1);
        const EntryRect r = Entry().GetRect();
        EXPECT_EQ(r.left, c.position.x);
        EXPECT_EQ(r.top, c.position.y);
        EXPECT_EQ(r.right - r.left, c.size.cx);
        EXPECT_EQ(r.bottom - r.top, c.size.cy);
        EXPECT_EQ(Entry().GetText(), c.text);
        EXPECT_EQ(Entry().GetBkColor(), kNameFieldBackground);
        EXPECT_EQ(Entry().GetTextColor(), kEntryBlack);
        EXPECT_EQ(GetActiveEntryControl(), c.control);
        std::u16string text;
        // The call does two things: it fills in the stored text and returns the field's length
        // limit.
        EXPECT_EQ(GetNameEntryText(&text, c.control), c.limit);
        EXPECT_EQ(text, c.text);
        // Cancelled rather than left open, since opening the next field would first store this
        // one.
        set_.Cancel(0);
    }
    EXPECT_EQ(GetActiveEntryControl(), -1);
    // Any other control has none of it.
    EntryPoint p{1, 1};
    EntrySize s{1, 1};
    // The outputs start at 1, so the zeros expected below prove that the call writes them even for
    // a control that is no name field.
    int l = 1, r = 1;
    GetNameEntryRect(753, p, s, l, r);
    EXPECT_EQ((std::vector<int>{p.x, p.y, s.cx, s.cy, l, r}), (std::vector<int>(6, 0)));
    // For such a control a null text pointer is accepted and the limit is 0.
    EXPECT_EQ(GetNameEntryText(nullptr, 753), 0);
    EXPECT_EQ(GetNameEntryFont(753), nullptr);
    EXPECT_EQ(BeginNameEdit(753), 0);
}

TEST_F(NameFieldsTest, TheStationFieldsTextAreaIsNeverWiderThan240Pixels) {
    struct Case {
        int right; // of the control, left at 100
        int width, rightMargin;
    };
    // The width is right - 100 - 1, the left margin stays 2, and the right margin takes up what
    // exceeds 240. At 345 the width is 244, and 244 - 2 - 2 is exactly 240. One pixel more needs a
    // margin of 3, and at 600 it is 499 - 2 - 240 = 257.
    for (Case c : {Case{300, 199, 2}, {345, 244, 2}, {346, 245, 3}, {600, 499, 257}}) {
        Field(kStationNameControl, 100, 200, c.right, 220);
        EntryPoint p;
        EntrySize s;
        int l = 0, r = 0;
        GetNameEntryRect(kStationNameControl, p, s, l, r);
        EXPECT_EQ(s.cx, c.width) << c.right;
        EXPECT_EQ(l, 2) << c.right;
        EXPECT_EQ(r, c.rightMargin) << c.right;
        EXPECT_LE(s.cx - l - r, 240) << c.right;
    }
    // The city and company fields keep both margins at 2.
    Field(kCityNameControl, 0, 0, 900, 20);
    EntryPoint p;
    EntrySize s;
    int l = 0, r = 0;
    GetNameEntryRect(kCityNameControl, p, s, l, r);
    // 900 - 0 - 15 = 885: the width still follows the control, and the text area is not capped at
    // 240.
    EXPECT_EQ(s.cx, 885);
    EXPECT_EQ(r, 2);
}

TEST_F(NameFieldsTest, TheCloseKeyDecidesWhatIsStored) {
    struct Case {
        const char* name;
        int key;
        uint32_t modifiers;
        bool stored;
    };
    for (Case c : {Case{"Enter", shell::kVkReturn, 0, true}, {"Tab", shell::kVkTab, 0, true},
             {"Esc", shell::kVkEscape, 0, false}}) {
        SCOPED_TRACE(c.name);
        // The stored name is set back to A in each round, so the Esc case cannot pass on what
        // Enter or Tab stored before it.
        kvtest::Family<CStationWindow>().nameEdit.fill(0);
        kvtest::Family<CStationWindow>().nameEdit[0] = u'A';
        ASSERT_EQ(BeginNameEdit(kStationNameControl), 1);
        Entry().SetText(u"Higashi");
        Key(c.key, c.modifiers);
        // Enter and Tab store the typed text; Esc drops it and the old name stays.
        EXPECT_EQ(StationName(), c.stored ? u"Higashi" : u"A");
        EXPECT_EQ(set_.currentIndex, -1) << "the station field moves on to nothing";
    }
}

TEST_F(NameFieldsTest, NamesAreCutAt40And24Characters) {
    // Fifty characters exceed both limits, so one text tests both cuts.
    const std::u16string fifty(50, u'x');
    ASSERT_EQ(BeginNameEdit(kStationNameControl), 1);
    Entry().SetText(fifty);
    Key(shell::kVkReturn);
    EXPECT_EQ(StationName(), std::u16string(40, u'x'));
    // Element 40 must exist and hold the closing zero, so the array needs room for at least 41
    // units when the name has its full 40 characters.
    EXPECT_EQ(kvtest::Family<CStationWindow>().nameEdit[40], 0);
    for (int control : {kCityNameControl, kCompanyNameControl}) {
        ASSERT_EQ(BeginNameEdit(control), 1);
        Entry().SetText(fifty);
        Key(shell::kVkReturn);
    }
    // The names are narrow strings here. Each x is a single byte, so this length does not show how
    // a cut falls within a multi-byte character.
    EXPECT_EQ(GameInfo.cityName, std::string(24, 'x'));
    EXPECT_EQ(GameInfo.companyName, std::string(24, 'x'));
}

TEST_F(NameFieldsTest, TabAndShiftTabChainTheCityAndTheCompanyField) {
    // A negative owner is put in first, so the 0 expected after opening shows that BeginNameEdit
    // wrote it.
    TextEntryOwner = -88;
    ASSERT_EQ(BeginNameEdit(kCityNameControl), 1);
    EXPECT_EQ(TextEntryOwner, 0);
    // Set again because opening the field has just replaced it. The Tab below must carry the value
    // over to the next field as 88.
    TextEntryOwner = -88;
    Entry().SetText(u"Kawabe");
    Key(shell::kVkTab);
    EXPECT_EQ(GameInfo.cityName, "Kawabe");
    // Tab stores the city name and opens the company field in the same step, with the entry
    // already showing the stored company name.
    EXPECT_EQ(GetActiveEntryControl(), kCompanyNameControl);
    EXPECT_EQ(Entry().GetText(), u"Kita Tetsu");
    EXPECT_EQ(TextEntryOwner, 88) << "restored as its absolute value";
    Entry().SetText(u"Kawabe Rail");
    Key(shell::kVkTab, shell::kModShift);
    EXPECT_EQ(GameInfo.companyName, "Kawabe Rail");
    // Shift+Tab goes the other way and stores too, so leaving a field in either direction keeps
    // what was typed.
    EXPECT_EQ(GetActiveEntryControl(), kCityNameControl);
    // Esc leaves the chain and stores nothing.
    Entry().SetText(u"Nowhere");
    Key(shell::kVkEscape);
    EXPECT_EQ(GameInfo.cityName, "Kawabe");
    EXPECT_EQ(GetActiveEntryControl(), -1);
    EXPECT_EQ(TextEntryOwner, 0);
}

TEST_F(NameFieldsTest, ClickingTheOpenFieldDoesNothingAndAnotherStoresTheOpenOneFirst) {
    ASSERT_EQ(BeginNameEdit(kCityNameControl), 1);
    Entry().SetText(u"Sakura");
    // The 0 says that nothing was started: the open entry is neither refilled from the stored name
    // nor closed.
    EXPECT_EQ(BeginNameEdit(kCityNameControl), 0);
    EXPECT_EQ(Entry().GetText(), u"Sakura") << "the entry stays as typed";
    EXPECT_EQ(GameInfo.cityName, "Minato");
    ASSERT_EQ(BeginNameEdit(kCompanyNameControl), 1);
    // The text typed for the city is stored while the company field opens, with no closing key
    // sent.
    EXPECT_EQ(GameInfo.cityName, "Sakura");
    EXPECT_EQ(GetActiveEntryControl(), kCompanyNameControl);
    // Without an entry set nothing is shown.
    SingletonTable.textEntrySet = nullptr;
    EXPECT_EQ(BeginNameEdit(kStationNameControl), 0);
    // The company entry was still open, yet no field counts as active once the table has no entry
    // set.
    EXPECT_EQ(GetActiveEntryControl(), -1);
}

// The clicks as the fields' handlers take them, and as the dispatcher hands
// them on: the company window's commands and the station family's panel
// stage start the entries.
TEST_F(NameFieldsTest, AClickOpensAFieldOnlyWhileItsWindowShowsIt) {
    ResetWindowTablesToInitial();
    ResetPointerState();
    struct Case {
        int id;
        int front;       // the dialog in front
        int stationOpen; // window 82
        int shown;       // the field shown afterwards, −1 none
    };
    // A city or company click needs the company window in front; the station click needs window 82
    // open. The last two fields of each case show the effect: the city control with no front
    // dialog ends at -1.
    const Case cases[] = {{kCityNameControl, WindowCompany, 0, kCityNameControl},
        {kCompanyNameControl, WindowCompany, 0, kCompanyNameControl}, {kCityNameControl, 0, 0, -1},
        {kStationNameControl, 0, 1, kStationNameControl}, {kStationNameControl, WindowCompany, 0, -1}};
    // The whole list runs twice, first by calling the handlers directly and then through the
    // dispatcher, and both ways must give the same result.
    for (const bool dispatched : {false, true})
        for (const Case& c : cases) {
            // An entry left open by the last round would make the next click a click on the open
            // field, or store its text first.
            set_.Cancel(0);
            FrontDialog = c.front;
            WindowTable[WindowCompany].open = c.front == WindowCompany ? 1 : 0;
            WindowTable[WindowStationTool].open = c.stationOpen;
            // Both are zeroed in each round, so an owner seen below was set by this click.
            TextEntryOwner = LastTextEntryWindow = 0;
            int id = c.id;
            if (dispatched) {
                InjectCommand(id);
                (void)DispatchCommand(nullptr);
            } else {
                // Both handlers get the same id, so each has to leave the other's fields alone.
                NameFieldCommands(nullptr, id);
                StationNameFieldCommands(nullptr, id);
            }
            EXPECT_EQ(GetActiveEntryControl(), c.shown) << c.id << " front " << c.front << " dispatched " << dispatched;
            // The field's window owns the entry, so the shortcut keys are off
            // while the player types; the station window's entry is the last.
            const int owner = c.shown == -1 ? 0 : c.shown == kStationNameControl ? WindowStationTool : WindowCompany;
            EXPECT_EQ(TextEntryOwner, owner) << c.id << " front " << c.front;
            // For a company window field the last entry window stays 0; the station window alone
            // is remembered here.
            EXPECT_EQ(LastTextEntryWindow, owner == WindowStationTool ? WindowStationTool : 0) << c.id;
        }
    // TearDown does not call these two resets, so the test undoes its own window and pointer
    // changes.
    ResetWindowTablesToInitial();
    ResetPointerState();
}

TEST_F(NameFieldsTest, TheFontFollowsTheLanguageAndIsMadeOncePerFace) {
    // The fixture leaves the language alone, so the test keeps the old value and puts it back at
    // the end.
    const int kept = CurrentLanguage;
    CurrentLanguage = 0;
    const FontSpec* japanese = GetNameEntryFont(kStationNameControl);
    ASSERT_NE(japanese, nullptr);
    EXPECT_EQ(japanese->height, -12);
    EXPECT_EQ(japanese->weight, 400);
    EXPECT_EQ(japanese->faceName, "\xef\xbc\xad\xef\xbc\xb3 \xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf");
    CurrentLanguage = 1;
    const FontSpec* other = GetNameEntryFont(kCityNameControl);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->faceName, "Arial");
    // The pointers themselves are compared: two fields with the same face share one font object.
    EXPECT_EQ(GetNameEntryFont(kCompanyNameControl), other);
    CurrentLanguage = 0;
    // Going back to language 0 returns the first pointer, so switching language neither remakes
    // nor replaces the earlier font.
    EXPECT_EQ(GetNameEntryFont(kCityNameControl), japanese);
    CurrentLanguage = kept;
}

} // namespace
