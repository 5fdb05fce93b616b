/*
 * Stands in for the world behind HandleViewInput, so that a test sets the answers first and reads
 * the calls back afterwards. MapInputTestBase installs a RecordingMapWorld with SetMapInputWorld;
 * Frame then puts a button state into PointerState and runs one pass of the input. Queries answer
 * from public fields, while calls with an effect end in the changes or bookings list. A logged
 * call leaves the cells map as it was, so a later OwnerCell still gives what the test put there.
 * After Front switches the tool, Settle has to run before Click, because the frame of the mode
 * change runs no tool.
 */
#pragma once
// A recording world for the input on the map: a few cells by hand, a track
// tool that starts a run on the first committed click and builds it on the
// second, and a log of every call that changes the world or books money.
#include "core/OptionTable.h"
#include "ui/HitTest.h"
#include "ui/MapInput.h"
#include "ui/contents/PaletteItems.h"
#include "ui/MapInputWorld.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace kvtest {

// The args are the values the override chose to log, which can be fewer than its parameters:
// CostOfArea takes six and keeps only category and subtype.
struct MapCall {
    std::string name;
    std::vector<int64_t> args;
};

// Of the fields that serve as answers, the overrides themselves write only workingLevel and
// runPhase; the others keep their value until the test changes them.
class RecordingMapWorld : public MapInputWorld {
public:
    // --- what the world holds
    std::map<std::tuple<int, int, int>, MapCellInfo> cells; // owner cells by (x, y, level)
    int cursorX = 20, cursorY = 30, cursorLevel = 2;
    int ground = 2;
    int byte3 = 0;
    int levelDisplay = 0, displayedLevel = 0, view = 0;
    int runPhase = 0; // the level lock of the track tool
    int workingLevel = 2;
    int areaActive = 0, selectionStep = 0;
    MapCellArea selection{};
    // With usedTrain at -1 no slot from 0 up counts as used. trainOnMap and cars are answered for
    // whatever slot is asked.
    int usedTrain = -1, trainOnMap = 0, cars = 3;
    // Zero stands for success here: a committed PlaceTrain is logged only with this value, and any
    // other value is handed back as the refusal.
    int placeTrainResult = 0;
    int freeStations = 10, stationCheck = 0;
    int stationKey = 4, stationKey2 = 2, stationRemovable = 1;
    int trackBlocked = 0;
    int airports = 0, material = 1, heightLevels = 1;
    // PricePendingCells returns this quote's total, so the two ways of asking for the price agree.
    MapQuote quote{};
    int64_t collectedPrice = 700;
    // Gives 0 each time until a test puts its own function here, for instance one that steps
    // through a list of values.
    std::function<int()> random = [] { return 0; };

    // --- what happened
    std::vector<MapCall> changes;  // the world changed
    // Only PostExpense, PostExpenseByType and CostPer500000 leave something about the sum in args;
    // the other bookings show which charge was made, not how much it returned.
    std::vector<MapCall> bookings; // money booked
    std::vector<NoticeId> notices;
    std::vector<int> sounds;
    // The two tool counters rise for previews as well as commits, so they tell how often a tool
    // ran, not how often it built.
    int begins = 0, layTrackCalls = 0, getCursorCalls = 0, placeStructureCalls = 0;
    std::vector<int> layTrackCommits;

    void Change(std::string name, std::vector<int64_t> args = {}) { changes.push_back({std::move(name), args}); }
    // The amount comes back whether or not it is booked, and only a post of exactly 1 is logged.
    // CostPer500000(3, 0) returns 1,500,000 and leaves bookings empty; with post 1 it returns the
    // same and adds one entry.
    int64_t Book(int post, std::string name, std::vector<int64_t> args, int64_t amount) {
        if (post == 1) bookings.push_back({std::move(name), args});
        return amount;
    }
    // Empties the four logs only. The call counters, layTrackCommits, the cells and a run in
    // progress stay, so a test that needs those from zero must compare with an earlier value.
    void Clear() {
        changes.clear();
        bookings.clear();
        notices.clear();
        sounds.clear();
    }
    // The cell becomes its own owner, since the key's coordinates are also stored in the value.
    // For an object over several cells, write to the map directly with the owner's coordinates. A
    // second call for the same cell replaces the first.
    void SetCell(int x, int y, int level, int category, int subtype, int direction = 0) {
        cells[{x, y, level}] = MapCellInfo{category, subtype, direction, x, y, level};
    }

    int Ready() override { return 1; }
    void BeginTool() override { ++begins; }
    void PickCell() override {}
    // The out parameters come as x, level, y, unlike the x, y, level order of the cell map;
    // swapping them would compile without complaint, as all are int.
    void GetCursorCell(int& x, int& level, int& y) override {
        ++getCursorCalls;
        x = cursorX;
        y = cursorY;
        level = cursorLevel;
    }
    int LevelLock() override { return runPhase; }
    int GridWorkingLevel() override { return workingLevel; }
    void SetGridWorkingLevel(int level) override { workingLevel = level; }
    void SetTrainToPlace(int) override {}
    void ClearToolValue() override {}
    void SetToolCursorFlag(int) override {}
    // A preview returns 1 before a run and 5 during one and moves nothing on. From runPhase 0, the
    // first commit sets it to 1, returns 1 and logs no change; the second sets it back to 0, logs
    // one LayTrack and returns 5.
    int LayTrack(int commit) override {
        ++layTrackCalls;
        layTrackCommits.push_back(commit);
        if (!commit) return runPhase ? 5 : 1;
        if (runPhase == 0) {
            runPhase = 1;
            return 1;
        }
        runPhase = 0;
        Change("LayTrack");
        return 5;
    }
    int PlaceStructure(int direction, int category, int subtype, int level, int commit) override {
        ++placeStructureCalls;
        if (commit) Change("PlaceStructure", {direction, category, subtype, level});
        return 1;
    }
    int PlaceStation(int level, int kind, int lines, int length, int direction, int commit) override {
        if (commit) Change("PlaceStation", {level, kind, lines, length, direction});
        return 1;
    }
    // A preview returns 0 even when placeTrainResult is set to a refusal, so the refusal shows
    // only on the commit.
    int PlaceTrain(int commit) override {
        if (commit && placeTrainResult == 0) Change("PlaceTrain");
        return commit ? placeTrainResult : 0;
    }
    int RemoveAtCursor(int commit) override {
        if (!commit) return 0;
        Change("RemoveAtCursor");
        return 1;
    }
    int IsTrackRemovalBlocked(int, int, int) override { return trackBlocked; }
    int RemoveTrackPiece(int x, int y, int level) override {
        Change("RemoveTrackPiece", {x, y, level});
        return 1;
    }
    void DrawPreview(int, int, int) override {}
    void DrawAreaPreviews(int) override {}
    void PulseToolMarker() override {}
    void ResetCursorCell() override {}

    // A cell nobody set reads as category 0 at the coordinates asked for. The lookup uses find,
    // because indexing would insert an empty entry for each cell asked about.
    MapCellInfo OwnerCell(int x, int y, int level) override {
        const auto it = cells.find({x, y, level});
        return it != cells.end() ? it->second : MapCellInfo{0, 0, 0, x, y, level};
    }
    // Raw and owner answers come from the same entry, so this world can't show a cell whose raw
    // category differs from its owner's.
    int RawCategory(int x, int y, int level) override { return OwnerCell(x, y, level).category; }
    int RawSubtype(int x, int y, int level) override { return OwnerCell(x, y, level).subtype; }
    int PutObject(int category, int subtype, int direction, int x, int y, int level) override {
        Change("PutObject", {category, subtype, direction, x, y, level});
        return 1;
    }
    int ClearObject(int x, int y, int level) override {
        Change("ClearObject", {x, y, level});
        return 1;
    }
    // Logged as a change although it returns a count, so a test that compares the whole list must
    // expect it.
    int CountStationLevelsBelow(int x, int y, int level) override {
        Change("CountStationLevelsBelow", {x, y, level});
        return 1;
    }
    int ClearStationColumn(int x, int y, int level) override {
        Change("ClearStationColumn", {x, y, level});
        return 1;
    }
    int HeightLevels(int, int) override { return heightLevels; }
    int LandGroundLevel(int, int) override { return ground; }
    int LandByte3(int, int) override { return byte3; }
    int GroundLevelCapped(int, int, int) override { return ground; }
    // With ground at 2, level 1 becomes 2 and level 3 stays 3.
    int RaiseToGroundLevel(int level, int, int) override { return std::max(level, ground); }
    void SetCellOwned(int x, int y, int owned) override { Change("SetCellOwned", {x, y, owned}); }
    void ClearPendingCells() override {}
    void ClearChangedCells() override {}
    int AirportCount() override { return airports; }
    void RecountAll() override {}

    int LevelDisplayOn() override { return levelDisplay; }
    int DisplayedLevel() override { return displayedLevel; }
    int ViewDirection() override { return view; }
    int AreaSelectionActive() override { return areaActive; }
    int StepSelection() override { return selectionStep; }
    int GetSelection(MapCellArea& area) override {
        area = selection;
        return 1;
    }
    void CancelSelectionStep() override {}

    int TrainSlotUsed(int slot) override { return slot == usedTrain ? 1 : 0; }
    int TrainOnMap(int) override { return trainOnMap; }
    int TrainCarCount(int) override { return cars; }
    int CountFreeStations() override { return freeStations; }
    int CheckStationConstruction(int, int, int, int, int, int, int) override { return stationCheck; }
    int FindStation(int, int, int, int& key, int& key2) override {
        key = stationKey;
        key2 = stationKey2;
        return 1;
    }
    int IsStationCell(int, int, int) override { return stationRemovable; }

    int64_t PricePendingCells() override { return quote.total; }
    int64_t PriceCollectedCells(int) override { return collectedPrice; }
    int64_t CostOfFootprint(int, int, int, int, int, int, int) override { return collectedPrice; }
    MapQuote Quote() override { return quote; }

    // Passes post 1 itself, so these expenses are logged on each call; the charges below leave
    // that to their caller.
    void PostExpense(int category, int64_t amount) override { Book(1, "PostExpense", {category, amount}, amount); }
    void PostExpenseByType(int category, int64_t amount) override {
        Book(1, "PostExpenseByType", {category, amount}, amount);
    }
    // The charges from here to GetBuildCost return fixed sums whatever their arguments, so an
    // expected total can be added up by hand: a stored expense and a build cost make 100 + 40 =
    // 140.
    int64_t PostStoredExpense(int category, int subtype, int post) override {
        return Book(post, "PostStoredExpense", {category, subtype}, 100);
    }
    int64_t CostOfArea(int, int category, int subtype, int post, int, int) override {
        return Book(post, "CostOfArea", {category, subtype}, 10);
    }
    int64_t ChargeTwentyPercentOfHeightCost(int, int post, int category, int subtype, int, int) override {
        return Book(post, "ChargeTwentyPercentOfHeightCost", {category, subtype}, 20);
    }
    int64_t ChargeTwentyPercent(int category, int post, int subtype) override {
        return Book(post, "ChargeTwentyPercent", {category, subtype}, 20);
    }
    int64_t ChargeTwentyPercentOfCost(int category, int subtype, int, int, int, int post) override {
        return Book(post, "ChargeTwentyPercentOfCost", {category, subtype}, 20);
    }
    int64_t GetHeightScaledCost(int, int post, int category, int subtype, int, int) override {
        return Book(post, "GetHeightScaledCost", {category, subtype}, 30);
    }
    int64_t GetBuildCost(int category, int subtype, int, int post, int, int) override {
        return Book(post, "GetBuildCost", {category, subtype}, 40);
    }
    // The count is widened before the multiplication, since 5,000 times 500,000 is 2,500,000,000
    // and would not fit a 32-bit int.
    int64_t CostPer500000(int count, int post) override {
        return Book(post, "CostPer500000", {count}, 500'000 * int64_t(count));
    }

    // Logged with x and y first, whereas PutObject logs category, subtype and direction first;
    // check the order before comparing args.
    void SetPropertyCell(int x, int y, int category, int subtype, int direction, int level, int64_t amount) override {
        Change("SetPropertyCell", {x, y, category, subtype, direction, level, amount});
    }
    void ClearPropertyCell(int x, int y) override { Change("ClearPropertyCell", {x, y}); }
    int PropertyCellLevel(int, int) override { return -1; }
    void RefreshPropertyMarkers() override {}
    void ClassifyTileType(int category, int subtype, int x, int y) override {
        Change("ClassifyTileType", {category, subtype, x, y});
    }
    int HasMaterialSupply(int, int, int, int, int) override { return material; }
    void DrawMaterialSupply(int, int, int, int, int) override {}

    void Notice(NoticeId notice) override { notices.push_back(notice); }
    void PlaySound(int soundId) override { sounds.push_back(soundId); }
    void RefreshWholeMinimap(int) override {}
    void RefreshMinimapAroundA(int, int, int, int, int) override {}
    void RefreshMinimapAroundB(int, int, int, int, int) override {}
    void CloseWindow(int) override {}
    int Random() override { return random(); }
};

// The window layer's and the map input's state at their start, the world
// above in place; the pointer rests over the map.
// Lays an entry of a construction palette list out as its painter would
// (page 0 the track groups, 1 the station lists).
inline void LayPaletteEntry(int page, int list, int entry, int category, int subtype) {
    // The caller keeps page, list and entry within the table, and category and subtype within 16
    // bits, since the casts would cut larger values.
    PaletteItemLookup.first[std::size_t(page)][std::size_t(list)][std::size_t(entry)] =
        PaletteItemSlot{std::int16_t(category), std::int16_t(subtype)};
}

class MapInputTestBase : public ::testing::Test {
protected:
    // The world and the hovered control are set after the resets, so that no reset can undo them.
    void SetUp() override {
        ResetWindowTablesToInitial();
        ResetWindowLayerState();
        ResetPointerState();
        ResetMapInputState();
        ResetOptionTable();
        SetMapInputWorld(&world_);
        PointerState.hovered = 1;
    }
    void TearDown() override {
        // The world goes first: it is a member of the fixture and dies with it, and a pointer left
        // in place would dangle into the next test.
        SetMapInputWorld(nullptr);
        ResetWindowTablesToInitial();
        ResetWindowLayerState();
        ResetPointerState();
        ResetMapInputState();
        ResetOptionTable();
    }
    // The dialog in front and its page.
    static void Front(int window, int page) {
        // The page is written only for a real window; 0 means no dialog, and a negative number
        // would turn into a huge index.
        FrontDialog = window;
        if (window > 0) WindowTable[std::size_t(window)].page = page;
    }
    // One frame with the left button in a state.
    static void Frame(int left = kButtonUp) {
        // The state stays in PointerState after the call, so each frame sets it anew; without an
        // argument the button is up.
        PointerState.left = left;
        HandleViewInput(nullptr);
    }
    // The mode change's frame, after which the tool runs.
    static void Settle() { Frame(); }
    // A single frame with the button just released counts as the click; no pressed frame comes
    // before it.
    static void Click() { Frame(kButtonReleased); }

    RecordingMapWorld world_;
};

} // namespace kvtest
