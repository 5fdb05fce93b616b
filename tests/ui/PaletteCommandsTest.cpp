// The construction palettes' commands through the dispatcher: picking and
// turning entries in both palettes, the station types' platform length and
// line count, the level buttons and the level step, the pages and lists, and
// the mouse edge the area tools read.
#include "core/OptionTable.h"
#include "gfx/InputDevices.h"
#include "ui/CommandDispatch.h"
#include "ui/ItemData.h"
#include "ui/MainBarCommands.h"
#include "ui/MapInput.h"
#include "ui/windows/PaletteWindows.h"
#include "ui/PointerFixture.h"
#include "ui/ViewAccessors.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/contents/PaletteItems.h"
#include "ui/windows/PaletteWindowsState.h"
#include "ui/FamiliesFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Palette controls named in the tests.
constexpr int kFirstEntry = 863;
constexpr int kStructureFirstEntry = 994;
constexpr int kTrackPreview = 847;
constexpr int kStationPreview = 856;
constexpr int kStructurePreview = 981;
constexpr int kLengthButton = 857, kFewerLines = 859, kMoreLines = 861;
constexpr int kFirstLevelButton = 952, kLastLevelButton = 967;
constexpr int kLevelUp = 941, kLevelDown = 943;
// A negative id is a right press on the control of that number: -1 is the map (control 1) and -3
// the main bar (control 3). The positive ids 1 and 3 are the left clicks.
constexpr int kMapRightClick = -1, kMainBarRightClick = -3;
// Items the tests lay out: group 45 for tracks, 57 for station kinds, 20
// for the structure list.
constexpr int kTrackGroup = 45, kStationGroup = 57, kStructureGroup = 20;

// Gives the palettes known items, so that a turn made by a command can be read back from the
// item's own state byte. The three groups differ, so a turn in one palette cannot be mistaken for
// a turn in another.
class PaletteCommandsTest : public kvtest::PointerFixture {
protected:
    // The resets come before the lookups are filled and the list is chosen, since they would
    // otherwise undo that layout.
    void SetUp() override {
        PointerFixture::SetUp();
        ResetMapInputState();
        ResetPaletteState();
        ResetItemData();
        // Every track and station entry and the structure list 2 hold an item
        // of their own: entry e is item e % 32 of the list's group.
        for (int e = 0; e < kFirstRangeItems; ++e) {
            // Tracks go under first[0][0] and station kinds under first[1][0]. Entries 32 apart
            // share an item: entry 61 is item 29 of group 45, as 61 % 32 = 29.
            PaletteItemLookup.first[0][0][std::size_t(e)] = Slot(kTrackGroup, e);
            PaletteItemLookup.first[1][0][std::size_t(e)] = Slot(kStationGroup, e);
        }
        for (int e = 0; e < kSecondRangeItems; ++e)
            PaletteItemLookup.second[0][2][std::size_t(e)] = Slot(kStructureGroup, e);
        // Must match the list filled just above and the index StructureSelected reads; with
        // another list in front, the structure entries would not lead to group 20.
        kvtest::Family<CPaletteWindows>().structureList.list = 2;
    }
    void TearDown() override {
        ResetMapInputState();
        ResetPaletteState();
        ResetItemData();
        PointerFixture::TearDown();
    }
    static PaletteItemSlot Slot(int group, int entry) {
        return PaletteItemSlot{std::int16_t(group), std::int16_t(entry % kItemsPerGroup)};
    }
    // Wraps the entry the same way as Slot, so both arrive at the same item. The byte counts
    // quarter turns from 0 to 3.
    static int Direction(int group, int entry) {
        return ItemDataTable[std::size_t(group)][std::size_t(entry % kItemsPerGroup)][kItemStateByte];
    }
    // The palette in front on a page.
    void Front(int window, int page) {
        // Writes the page directly instead of sending a page command, because those commands also
        // clear the remove actions. Tests that need an action raised set it after this call.
        Open(window);
        FrontDialog = window;
        WindowTable[std::size_t(window)].page = page;
    }
    // A command as a click (or, negative, a right press) of the next frame.
    int Command(int id, bool rightDown = false) {
        // The injected id decides the command, not the pointer, which rests at (0, 0). SetMouse
        // also moves the last mouse state back, so each call counts as a new frame with the wheel
        // at rest.
        InjectCommand(id);
        SetMouse(0, 0, false, rightDown, 0);
        return DispatchCommand(nullptr);
    }
    // A wheel notch over a control placed at (500, 500): +1 up, −1 down.
    void Wheel(int id, int notch) {
        // The pointer at (505, 505) lies inside the placed rectangle, so the hit test can find the
        // control; no command is injected here.
        Place(id, 500, 500, 510, 510);
        SetMouse(505, 505, false, false, notch);
        (void)DispatchCommand(nullptr);
        // Takes the notch away and undraws the control, since the next call places its own control
        // on the same spot and must not find this one there.
        SetMouse(505, 505, false, false, 0);
        UiControlTable[std::size_t(id)].drawn = 0;
    }
};

// --- entries

struct PickCase {
    const char* name;
    int window, page;
    int firstEntry, group;
    // Returns a reference, so the test can both set the starting entry and read the selection
    // after each command through the same function.
    int32_t& (*selected)();
};

int32_t& TrackSelected() { return TrackPaletteGroup.selectedEntry[0]; }
int32_t& StationSelected() { return StationPaletteList.selectedEntry[0]; }
// Index 2 is the structure list chosen in SetUp; each list remembers a selected entry of its own.
int32_t& StructureSelected() { return kvtest::Family<CPaletteWindows>().structureList.selectedEntry[2]; }

// Runs one sequence of clicks on three palettes. The directions of entries 3 and 5 are both
// checked after each step, so a command that turned the wrong item would show at once.
TEST_F(PaletteCommandsTest, ASecondClickTurnsTheEntryAndARightClickSelectsAndTurnsIt) {
    const PickCase cases[] = {
        {"track", WindowBuildPalette, 0, kFirstEntry, kTrackGroup, &TrackSelected},
        {"station", WindowBuildPalette, 1, kFirstEntry, kStationGroup, &StationSelected},
        {"structure", WindowStructurePalette, 0, kStructureFirstEntry, kStructureGroup, &StructureSelected},
    };
    struct Step {
        int entry;
        bool right;
        // Expected state after the step. Directions add up over the sequence, so the order of the
        // steps matters.
        int selected;
        int directionOf3, directionOf5;
    };
    // Entry 0 starts selected and no item is turned.
    const Step steps[] = {
        {3, false, 3, 0, 0},                     // another entry: only selected
        {3, false, 3, 1, 0},                     // the selected one again: turned
        {3, false, 3, 2, 0}, {5, true, 5, 2, 1}, // a right click on another: selected and turned
        {5, true, 5, 2, 2},                      // and on the selected one: turned again
        {3, false, 3, 2, 2},                     // back to 3: selected, not turned
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with unturned items and entry 0 selected; the first click on entry 3 is
        // therefore a click on another entry and must not turn it.
        ResetItemData();
        c.selected() = 0;
        Front(c.window, c.page);
        for (const Step& s : steps) {
            (void)Command(s.right ? -(c.firstEntry + s.entry) : c.firstEntry + s.entry);
            EXPECT_EQ(c.selected(), s.selected) << "entry " << s.entry;
            EXPECT_EQ(Direction(c.group, 3), s.directionOf3) << "entry " << s.entry;
            EXPECT_EQ(Direction(c.group, 5), s.directionOf5) << "entry " << s.entry;
        }
    }
}

TEST_F(PaletteCommandsTest, TheDirectionWrapsAfterThree) {
    // The first click on entry 7 only selects it. The five that follow each turn it, giving 1, 2,
    // 3, then 0 again and 1.
    Front(WindowBuildPalette, 0);
    (void)Command(kFirstEntry + 7);
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        (void)Command(kFirstEntry + 7);
        seen.push_back(Direction(kTrackGroup, 7));
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0, 1}));
}

// Covers a left pick among the tracks, a right pick among the stations and a left pick among the
// structures, as both kinds of click have to leave the remove action.
TEST_F(PaletteCommandsTest, PickingAnEntryEndsTheRemoveAction) {
    Front(WindowBuildPalette, 0);
    kvtest::Family<CPaletteWindows>().trackAction = 1;
    (void)Command(kFirstEntry + 2);
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().trackAction, 0);
    Front(WindowBuildPalette, 1);
    // Both flags are raised because a pick on the station page is expected to clear the track
    // action along with its own.
    kvtest::Family<CPaletteWindows>().trackAction = kvtest::Family<CPaletteWindows>().stationAction = 1;
    (void)Command(-(kFirstEntry + 2));
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().trackAction, 0);
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().stationAction, 0);
    Front(WindowStructurePalette, 0);
    kvtest::Family<CPaletteWindows>().structureMode = 1;
    (void)Command(kStructureFirstEntry + 2);
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().structureMode, 0);
}

TEST_F(PaletteCommandsTest, EntrySixtyOneTurnsOnARightClickOnTheMapOrItsPreview) {
    Front(WindowBuildPalette, 0);
    // Selected directly, without a click, so the item still has direction 0 when the first case
    // runs.
    TrackSelected() = kTurningTrackEntry;
    struct Case {
        int id;
        int direction; // of entry 61's item after the command
    };
    // The cases share one item and are not reset in between: four turning commands take it through
    // 1, 2, 3 and back to 0, and the two left clicks then leave it at 0. Reordering them would
    // change the expected values.
    for (const Case& c : {Case{kMapRightClick, 1}, {kMainBarRightClick, 2}, {kTrackPreview, 3}, {-kTrackPreview, 0},
             {1, 0}, {3, 0}}) // left clicks on the map or the main bar turn nothing
    {
        (void)Command(c.id);
        EXPECT_EQ(Direction(kTrackGroup, kTurningTrackEntry), c.direction) << c.id;
    }
    // In the remove action nothing turns.
    kvtest::Family<CPaletteWindows>().trackAction = 1;
    (void)Command(kMapRightClick);
    EXPECT_EQ(Direction(kTrackGroup, kTurningTrackEntry), 0);
    // Another entry does not turn on the map's right click (the track tool
    // is restarted instead).
    kvtest::Family<CPaletteWindows>().trackAction = 0;
    // Entry 0 maps to item 0 of the group, which no command here has turned, so its direction
    // stays 0 if the right click leaves it alone.
    TrackSelected() = 0;
    (void)Command(kMapRightClick);
    EXPECT_EQ(Direction(kTrackGroup, 0), 0);
}

TEST_F(PaletteCommandsTest, TheStationAndStructurePreviewsAndRightClicksTurnTheSelectedItem) {
    Front(WindowBuildPalette, 1);
    StationSelected() = 2;
    // Each of the four commands turns the item once: 1, 2, 3 and back to 0. The preview turns it
    // on a left click and on a right one.
    for (int id : {kStationPreview, -kStationPreview, kMapRightClick, kMainBarRightClick}) (void)Command(id);
    EXPECT_EQ(Direction(kStationGroup, 2), 0) << "four turns come round";
    (void)Command(kMapRightClick);
    EXPECT_EQ(Direction(kStationGroup, 2), 1);
    // With the remove action on, the same right click that has just turned the item must leave it
    // at 1.
    kvtest::Family<CPaletteWindows>().stationAction = 1;
    (void)Command(kMapRightClick);
    EXPECT_EQ(Direction(kStationGroup, 2), 1) << "not while removing";

    Front(WindowStructurePalette, 0);
    // One turn from the preview and one from the main bar's right click make 2; the demolish mode
    // then has to block a third.
    StructureSelected() = 4;
    (void)Command(kStructurePreview);
    (void)Command(kMainBarRightClick);
    EXPECT_EQ(Direction(kStructureGroup, 4), 2);
    kvtest::Family<CPaletteWindows>().structureMode = 1;
    (void)Command(kStructurePreview);
    EXPECT_EQ(Direction(kStructureGroup, 4), 2) << "not while demolishing";
}

// --- station types

TEST_F(PaletteCommandsTest, PlatformLengthAlternatesAndTheLineCountStopsAtOneAndFive) {
    Front(WindowBuildPalette, 1);
    // The selected entry is also the index into the station type arrays, so entry 2 changes
    // StationTypeLengths[2] and StationTypeLineCounts[2].
    StationSelected() = 2;
    std::vector<int> lengths;
    // The length starts at 5 and the one button flips it between 5 and 7, so four presses end
    // where they began.
    for (int i = 0; i < 4; ++i) {
        (void)Command(kLengthButton);
        lengths.push_back(StationTypeLengths[2]);
    }
    EXPECT_EQ(lengths, (std::vector<int>{7, 5, 7, 5}));
    std::vector<int> lines;
    // The count starts at 1, so the first press down has no effect. Six presses up give 2, 3, 4, 5
    // and then 5 twice at the upper stop, and the last press down gives 4.
    for (int id : {kFewerLines, kMoreLines, kMoreLines, kMoreLines, kMoreLines, kMoreLines, kMoreLines, kFewerLines}) {
        (void)Command(id);
        lines.push_back(StationTypeLineCounts[2]);
    }
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 4, 5, 5, 5, 4}));
    // The other types keep theirs.
    EXPECT_EQ(StationTypeLengths[1], 5);
    EXPECT_EQ(StationTypeLineCounts[1], 1);
}

TEST_F(PaletteCommandsTest, StationTypesChangeOnlyOnTheStationListWithATypeSelected) {
    Front(WindowBuildPalette, 1);
    // Raised beforehand to show that a line button does two things: it changes the count from 1 to
    // 2 and also ends the removal.
    kvtest::Family<CPaletteWindows>().stationAction = 1;
    StationSelected() = 1;
    (void)Command(kMoreLines);
    EXPECT_EQ(StationTypeLineCounts[1], 2);
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().stationAction, 0);
    // The facilities list, or an entry past the four types: nothing.
    StationPaletteList.list = 1;
    (void)Command(kMoreLines);
    StationPaletteList.list = 0;
    // Entry 6 can be selected in the list but has no place in the arrays of four types, so the
    // commands have to check the entry before using it as an index.
    StationSelected() = 6;
    (void)Command(kMoreLines);
    (void)Command(kLengthButton);
    // Compares whole arrays, so a write to another type would fail too; the 2 is left from the
    // first press above.
    EXPECT_EQ(StationTypeLineCounts, (std::array<int32_t, kStationTypes>{1, 2, 1, 1}));
    EXPECT_EQ(StationTypeLengths, (std::array<int32_t, kStationTypes>{5, 5, 5, 5}));
    // Page 0 has no such buttons.
    Front(WindowBuildPalette, 0);
    // A valid type is selected again, so the page is what must stop the command; the count stays
    // at 2.
    StationSelected() = 1;
    (void)Command(kMoreLines);
    EXPECT_EQ(StationTypeLineCounts[1], 2);
}

// --- levels

TEST_F(PaletteCommandsTest, TheLevelButtonsSetTheWorkingLevelWithinItsClamp) {
    Front(WindowBuildPalette, 0);
    struct Case {
        int id, heightDisplay, shownLevel, level;
    };
    // Button n, with id 952 + n, asks for level n, and the result is held between 2 and 11: button
    // 0 gives 2, button 15 gives 11 and button 6 gives 6. With the height display on, both outer
    // buttons end at its shown level, 7.
    for (Case c : {Case{kFirstLevelButton, 0, 0, 2}, {kLastLevelButton, 0, 0, 11}, {kFirstLevelButton + 6, 0, 0, 6},
             {kFirstLevelButton, 1, 7, 7}, {kLastLevelButton, 1, 7, 7}}) {
        Option(OptionId::HeightDisplay).value = c.heightDisplay;
        Option(OptionId::HeightDisplay).level = c.shownLevel;
        // Level 5 is not the expected result of any case, so a button that did nothing would fail.
        WorkingLevel = 5;
        (void)Command(c.id);
        EXPECT_EQ(WorkingLevel, c.level) << c.id << " height display " << c.heightDisplay;
    }
}

TEST_F(PaletteCommandsTest, TheStepButtonsAndTheWheelStepTheLevel) {
    Front(WindowBuildPalette, 0);
    WorkingLevel = 5;
    (void)Command(kLevelUp);
    EXPECT_EQ(WorkingLevel, 6);
    (void)Command(kLevelDown);
    (void)Command(kLevelDown);
    EXPECT_EQ(WorkingLevel, 4);
    Wheel(kTrackPreview, 1);
    EXPECT_EQ(WorkingLevel, 5);
    // Over a level button the wheel steps by one and does not pick that button's level: from 5 a
    // notch down gives 4, where a click on button 3 would ask for 3.
    Wheel(kFirstLevelButton + 3, -1);
    EXPECT_EQ(WorkingLevel, 4);
    // The wheel over the station list scrolls it instead (page 1, placing).
    Front(WindowBuildPalette, 1);
    StationSelected() = 1; // the type whose tool takes the working level
    Wheel(kFirstEntry, -1);
    EXPECT_EQ(WorkingLevel, 4);
}

// --- pages, lists and options

TEST_F(PaletteCommandsTest, PagesListsAndActions) {
    Front(WindowBuildPalette, 0);
    kvtest::Family<CPaletteWindows>().trackAction = 0;
    (void)Command(849);
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().trackAction, 1);
    // Raised by hand so that command 845 has something to clear: it opens the station page in the
    // placing state.
    kvtest::Family<CPaletteWindows>().stationAction = 1;
    (void)Command(845);
    EXPECT_EQ(WindowTable[WindowBuildPalette].page, 1);
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().stationAction, 0);
    (void)Command(852);
    EXPECT_EQ(StationPaletteList.list, 1);
    (void)Command(854);
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().stationAction, 1);
    (void)Command(844);
    EXPECT_EQ(WindowTable[WindowBuildPalette].page, 0);
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().trackAction, 0);

    // Command 978 moves from list 2, set in SetUp, to list 3. The order counts: 974 starts
    // demolishing so that 972 can be seen to end it while it turns to page 1, and 988 is sent with
    // that page showing.
    Front(WindowStructurePalette, 0);
    (void)Command(978);
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().structureList.list, 3);
    (void)Command(974);
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().structureMode, 1);
    (void)Command(972);
    EXPECT_EQ(WindowTable[WindowStructurePalette].page, 1);
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().structureMode, 0);
    (void)Command(988);
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().edgeLinkPage.kind, 1);
    (void)Command(970);
    EXPECT_EQ(WindowTable[WindowStructurePalette].open, 0);
}

TEST_F(PaletteCommandsTest, TheAreaSwitchesFollowTheirOptions) {
    Front(WindowBuildPalette, 0);
    kvtest::Family<CPaletteWindows>().trackAction = 1;
    Option(OptionId::AreaOperations).value = 1;
    // The switches flip a value whose starting state is not fixed here, so the checks compare with
    // the value read just before the command.
    const int removal = Option(OptionId::AreaRemoval).value;
    (void)Command(946);
    EXPECT_NE(Option(OptionId::AreaRemoval).value, removal);

    Front(WindowStructurePalette, 0);
    kvtest::Family<CPaletteWindows>().structureMode = 0;
    const int selection = Option(OptionId::AreaSelection).value;
    // Command 1045 depends on the mode. While placing it flips the area selection, provided area
    // placement is on; while demolishing it flips the further operation instead.
    Option(OptionId::AreaPlacement).value = 0;
    (void)Command(1045);
    EXPECT_EQ(Option(OptionId::AreaSelection).value, selection) << "area placement off";
    Option(OptionId::AreaPlacement).value = 1;
    (void)Command(1045);
    EXPECT_NE(Option(OptionId::AreaSelection).value, selection);
    const int random = Option(OptionId::AreaRandomDirections).value;
    (void)Command(1047);
    EXPECT_NE(Option(OptionId::AreaRandomDirections).value, random);
    kvtest::Family<CPaletteWindows>().structureMode = 1;
    Option(OptionId::AreaOperations).value = 1;
    const int further = Option(OptionId::AreaFurtherOperation).value;
    (void)Command(1045);
    EXPECT_NE(Option(OptionId::AreaFurtherOperation).value, further);
}

TEST_F(PaletteCommandsTest, AButtonIsJustPressedOnlyInTheFrameItGoesDown) {
    struct Case {
        bool before, now;
        int pressed;
    };
    // Goes through the four pairs of last and current state for each button; just the change from
    // up to down counts as a press. The value 0x80 is the high bit that marks a button as down.
    for (int button : {CInputDevices::kButtonLeft, CInputDevices::kButtonRight})
        for (Case c : {Case{false, true, 1}, {true, true, 0}, {true, false, 0}, {false, false, 0}}) {
            devices.previousMouse.buttons.fill(0);
            devices.mouse.buttons.fill(0);
            devices.previousMouse.buttons[std::size_t(button)] = c.before ? 0x80 : 0;
            devices.mouse.buttons[std::size_t(button)] = c.now ? 0x80 : 0;
            EXPECT_EQ(IsMouseButtonJustPressed(devices, button), c.pressed) << button << c.before << c.now;
            // Relies on the left and right buttons having the indices 0 and 1. The other button
            // was cleared above, so it must report no press whatever this one does.
            EXPECT_EQ(IsMouseButtonJustPressed(devices, 1 - button), 0);
        }
    // Indices just outside the eight buttons must give 0.
    EXPECT_EQ(IsMouseButtonJustPressed(devices, -1), 0);
    EXPECT_EQ(IsMouseButtonJustPressed(devices, 8), 0);
}

} // namespace
