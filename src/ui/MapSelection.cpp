// The selection marker, the route highlight, the train tags and the
// inspection click. The inspection windows open and close through
// OpenWindow, whose modal rule is the one these windows need: nothing opens
// behind a modal dialog, and only the capture dialogs let one close.
#include "ui/MapSelection.h"

#include "ui/TimetableEditor.h"

#include "core/GameInfo.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "sim/Calendar.h"
#include "sim/PropertyGrid.h"
#include "sim/PropertyMarkers.h"
#include "transport/CarRender.h"
#include "transport/PointsSchedule.h"
#include "transport/TrainFleet.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "ui/ListRows.h"
#include "ui/MapInput.h"
#include "ui/MapInputWorld.h"
#include "ui/TimetableEditor.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/ZoomSteps.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"
#include "ui/windows/FinanceWindowQuestions.h"
#include "world/BuildTool.h"
#include "world/TypeClassification.h"
#include "world/CellRules.h"
#include "world/WorldGrid.h"
#include "ui/windows/SidePanelWindowsQuestions.h"
#include "ui/windows/StationWindowQuestions.h"

#include <algorithm>
#include <cmath>

// The helpers in a namespace of their own: the folder's files are compiled
// together.
namespace mapselection {
namespace {

constexpr int kTrainSlots = CTrainFleet::kTrainSlots;
// The highest level the walk reaches with the level display off is the
// map's top level (kTopLevel); one above it is where a walk that found
// nothing stops.
// A station has one to five platform lines (its subtype + 1).
constexpr int kMostStationLines = 5;
// A repeated click takes the next object at the level; every second step
// goes one level up.
constexpr int kStepsPerLevel = 2;
// The cursor box of a picked object.
constexpr int kCursorKindPick = 0;

// The lines from the car to its tag: start offset, end (relative to the car)
// and alpha.
struct TagLine {
    int startY, endX, endY, alpha;
};
constexpr TagLine kTagLines[] = {{-1, 24, -17, 60}, {0, 24, -16, 150}, {1, 24, -15, 20}};
constexpr std::uint32_t kTagLineColour = 0xffffff;
constexpr std::uint32_t kTagFrameColour = 0x000000;
constexpr int kOpaque = 255;
// The tag's number, without padding.
constexpr int kTagDigits = 1;

MapSelectionWorld DefaultWorld;
MapSelectionWorld* CurrentWorld = &DefaultWorld;

CPointsSchedule* Schedule() { return SingletonTable.pointsSchedule; }

bool IsSlot(int slot) { return slot >= 0 && slot < kTrainSlots; }
bool IsPalette(int window) { return window == WindowBuildPalette || window == WindowStructurePalette; }

// --- step 1: the marker over the train chosen in the list or the catalogue

void DrawSelectedTrainMarker(MapInputWorld& world, MapSelectionWorld& s) {
    if (FrontDialog != WindowTrainList && FrontDialog != WindowVehicleCatalogue) return;
    if (!IsSlot(SelectedTrain) || !world.TrainSlotUsed(SelectedTrain) || !world.TrainOnMap(SelectedTrain)) return;
    s.DrawSelectionMarker(SelectedTrain);
}

// --- step 2: the route highlight while the points window is open

void DrawRouteHighlight(MapSelectionWorld& s) {
    if (!IsWindowOpen(WindowPointsTool) || OptionValue(OptionId::RouteHighlight) != 1) return;
    // A "none" selection (60 and above, as saved games may hold) would
    // address the next record's bitmaps: no arrow for it.
    if (!IsSlot(SelectedTrain)) return;
    if (OptionValue(OptionId::PointsRouteMarkers) == 1)
        for (int index = 0; index < kPointsRecords; ++index)
            if (s.PointsRecordInUse(index)) s.DrawRouteMarker(index, SelectedTrain, kRouteMarkerAllColour);
    const PointsSelectionRecord p = ShownPointsCell();
    const int shown = s.FindPointsRecord(p.values[kPointsPickRepeat], p.x, p.y, p.level);
    if (shown >= 0) s.DrawRouteMarker(shown, SelectedTrain, kRouteMarkerShownColour);
}

// --- step 3: the train tags

void DrawTrainTag(int slot, int sx, int sy) {
    for (const TagLine& l : kTagLines) DrawLine(kTagLineColour, l.alpha, sx, sy + l.startY, sx + l.endX, sy + l.endY);
    const bool selected = ListSelectionArrays.trainRows[std::size_t(slot)] == 1;
    const int left = sx + kTrainTagLeft, top = sy + kTrainTagTop;
    const int right = left + kTrainTagWidth - 1, bottom = top + kTrainTagHeight - 1;
    DrawFillRect(selected ? kTrainTagSelectedFill : kTrainTagFill, float(left), float(top), float(right), float(bottom),
        kTrainTagAlpha);
    DrawFrameRectNoSlide(kTagFrameColour, kOpaque, left, top, right, bottom);
    DrawInt64Text(sx + kTrainTagNumberX, sy + kTrainTagNumberY, slot + 1, kTagDigits, AlignLeft, kOpaque,
        selected ? kTrainTagSelectedText : kTrainTagText);

    // The tag's control, placed inside its owner, the main bar.
    const WindowRecord& bar = WindowTable[WindowMainBar];
    UiControlRecord& c = UiControlTable[std::size_t(kControlFirstTrainTag + slot)];
    c.flags = kControlHittable;
    c.x = left - (bar.x + bar.slideX);
    c.y = top - (bar.y + bar.slideY);
    c.width = kTrainTagWidth;
    c.height = kTrainTagHeight;
    // A click on the tag selects its train: the tag's control is a command
    // of the stage after the global one (ui/windows/TrainWindows.h).
    DrawControl(kControlFirstTrainTag + slot, kOpaque);
}

void DrawTrainTags(MapInputWorld& world, MapSelectionWorld& s) {
    for (int slot = 0; slot < kTrainSlots; ++slot) UiControlTable[std::size_t(kControlFirstTrainTag + slot)].flags = 0;
    if (GameInfo.gameRunning != 1 || OptionValue(OptionId::TrainTags) != 1) return;
    for (int slot = 0; slot < kTrainSlots; ++slot) {
        if (!world.TrainSlotUsed(slot) || !world.TrainOnMap(slot)) continue;
        float sx = 0, sy = 0;
        if (!s.LeadCarScreenPoint(slot, sx, sy)) continue;
        DrawTrainTag(slot, int(sx), int(sy));
    }
}

// --- step 4: the inspection

enum PickKind { kPickNothing = 0, kPickPoints = 1, kPickStation = 2, kPickOther = 3 };

struct Pick {
    int kind = kPickNothing;
    MapCellInfo cell; // the owner cell
    int level = 0;    // the level the walk reached
    int repeat = 0;
    int record = -1; // the points record
    int stationKey = 0;
};

// One step of the walk: the next object at the level, every second step the
// level above.
void StepUp(int& level, int& repeat) {
    if (++repeat < kStepsPerLevel) return;
    repeat = 0;
    ++level;
}

bool SameOwner(MapInputWorld& world, int x, int y, int level, const MapCellInfo& owner) {
    if (x < 0 || x >= kMapSide || y < 0 || y >= kMapSide || level < 0 || level > kTopLevel) return false;
    const MapCellInfo c = world.OwnerCell(x, y, level);
    return c.x == owner.x && c.y == owner.y && c.level == owner.level;
}

// The walk from the pick level up: empty cells, track without the repeat
// count's points record, stations without a record or picked again, and
// anything else picked again are stepped over.
Pick Walk(MapInputWorld& world, MapSelectionWorld& s, int x, int y, int level, int repeat, int top) {
    Pick p;
    for (; level <= top; StepUp(level, repeat)) {
        const MapCellInfo c = world.OwnerCell(x, y, level);
        if (c.category == CategoryEmpty) continue;
        if (c.category == CategoryTrack) {
            const int record = s.FindPointsRecord(repeat, c.x, c.y, c.level);
            if (record < 0) continue;
            p.kind = kPickPoints;
            p.record = record;
        } else if (c.category == CategoryStation) {
            int key = 0, key2 = 0;
            if (repeat != 0 || !world.FindStation(c.x, c.y, c.level, key, key2)) continue;
            p.kind = kPickStation;
            p.stationKey = key;
        } else {
            if (repeat != 0) continue;
            p.kind = kPickOther;
        }
        p.cell = c;
        break;
    }
    p.level = level;
    p.repeat = repeat;
    return p;
}

void CloseInspection(CWindowLayer* layer, int window, MapInputWorld& world, bool pickedAgain) {
    if (pickedAgain) world.ResetCursorCell();
    (void)CloseWindow(layer, window);
}

void OpenInspection(CWindowLayer* layer, int window) { (void)OpenWindow(layer, window, 1); }

void Show(CWindowLayer* layer, const Pick& p, int turned, MapInputWorld& world, MapSelectionWorld& s) {
    InspectPickRecord& pick = InspectPick();
    const MapCellInfo& c = p.cell;
    const int prevX = pick.values[kPickPreviousX], prevY = pick.values[kPickPreviousY];
    const int prevLevel = pick.values[kPickPreviousLevel], prevRepeat = pick.values[kPickPreviousRepeat];
    const bool sameOwnerBefore = SameOwner(world, prevX, prevY, prevLevel, c);
    switch (p.kind) {
    case kPickPoints: {
        const TrackTypeInfo info = GetTrackTypeInfo(c.subtype);
        if (IsWindowOpen(WindowPointsTool) && sameOwnerBefore && prevLevel == p.level && prevRepeat == p.repeat) {
            CloseInspection(layer, WindowPointsTool, world, true);
            return;
        }
        world.ResetCursorCell();
        s.SetCursorCell(c.x, c.y, c.level);
        PointsSelectionRecord points = ShownPointsCell();
        points.x = c.x;
        points.y = c.y;
        points.level = c.level;
        points.values[kPointsPickRepeat] = p.repeat;
        points.values[kPointsPickFamily] = info.family;
        points.values[kPointsPickIndex] = info.index;
        points.values[kPointsPickDirection] = turned;
        ShowPointsCell(points);
        OpenInspection(layer, WindowPointsTool);
        if (!IsWindowOpen(WindowPointsTool)) return;
        s.LoadPointsRouteChoices(c.x, c.y, c.level, p.repeat);
        // With no train chosen the editor's train part stays as it is.
        if (IsSlot(SelectedTrain)) s.LoadPointsMinutes(c.x, c.y, c.level, p.repeat, SelectedTrain);
        return;
    }
    case kPickStation: {
        // The line count indexes five-line tables: a grid byte is kept to them.
        StationLineCount = std::clamp(c.subtype + 1, 1, kMostStationLines);
        StationSelectionRecord station = ShownStationCell();
        station.x = c.x;
        station.y = c.y;
        station.level = c.level;
        station.values[kStationPickCategory] = CategoryStation;
        station.values[kStationPickDirection] = turned;
        ShowStationCell(station);
        if (IsWindowOpen(WindowStationTool) && sameOwnerBefore) {
            CloseInspection(layer, WindowStationTool, world, true);
            return;
        }
        world.ResetCursorCell();
        s.SetCursorCell(c.x, c.y, c.level);
        station = ShownStationCell();
        station.values[kStationPickKey] = p.stationKey;
        ShowStationCell(station);
        OpenInspection(layer, WindowStationTool);
        if (!IsWindowOpen(WindowStationTool)) return;
        s.LoadStationSummary(c.x, c.y, c.level);
        // The entry's load takes the station (and its name) even with no
        // train chosen; it keeps its train part then.
        s.LoadTimetableEntry(c.x, c.y, c.level, SelectedTrain, SelectedLine);
        return;
    }
    case kPickOther: {
        if (IsWindowOpen(WindowInspectTool) && sameOwnerBefore) {
            CloseInspection(layer, WindowInspectTool, world, true);
            return;
        }
        OpenInspection(layer, WindowInspectTool);
        world.ResetCursorCell();
        s.SetCursorCell(c.x, c.y, c.level);
        if (s.IsCellOwnedInView(c.level, c.x, c.y)) {
            const int marker = s.FindPropertyMarkerAt(c.category, c.x, c.y);
            if (marker >= 0) {
                SelectPropertyMarker(marker);
                s.ScrollPropertyListToMarker();
            }
        }
        return;
    }
    default: return;
    }
}

// The level the walk starts from and its repeat count (step 4's level
// choice).
void ChoosePickLevel(MapInputWorld& world, int x, int y, int cursorLevel, int& level, int& repeat) {
    InspectPickRecord& pick = InspectPick();
    const bool display = world.LevelDisplayOn() != 0;
    const int top = display ? world.DisplayedLevel() : kTopLevel;
    const int start = display ? world.DisplayedLevel() : cursorLevel;
    level = pick.level;
    repeat = pick.values[kPickRepeat];
    if (level > top) {
        level = start;
        repeat = 0;
    }
    const int prevX = pick.values[kPickPreviousX], prevY = pick.values[kPickPreviousY];
    const int prevLevel = pick.values[kPickPreviousLevel];
    const bool onLevels = level >= 0 && level <= kTopLevel;
    if (prevLevel <= top && onLevels && SameOwner(world, prevX, prevY, prevLevel, world.OwnerCell(x, y, level))) {
        if (level <= top) {
            // A count from a saved game may be anything: outside 0 and 1 it
            // steps like 1 does.
            if (repeat >= 0 && repeat + 1 < kStepsPerLevel) {
                ++repeat;
            } else {
                repeat = 0;
                if (++level > top) level = start;
            }
        } else {
            level = start;
            repeat = 0;
        }
    } else {
        level = start;
        repeat = 0;
    }
}

void Inspect(CWindowLayer* layer, MapInputWorld& world, MapSelectionWorld& s, int x, int y, int cursorLevel) {
    CursorGroundLevel = cursorLevel;
    const bool display = world.LevelDisplayOn() != 0;
    const int top = display ? world.DisplayedLevel() : kTopLevel;
    int level = 0, repeat = 0;
    ChoosePickLevel(world, x, y, cursorLevel, level, repeat);
    const Pick p = Walk(world, s, x, y, level, repeat, top);

    InspectPickRecord& pick = InspectPick();
    pick.level = p.level;
    pick.values[kPickRepeat] = p.repeat;
    if (p.kind != kPickNothing) {
        const int turned = (p.cell.direction + world.ViewDirection()) & 3;
        pick.values[kPickCategory] = p.cell.category;
        pick.values[kPickSubtype] = p.cell.subtype;
        pick.values[kPickDirection] = turned;
        Show(layer, p, turned, world, s);
    }
    const std::pair<int, int> kinds[] = {
        {WindowPointsTool, kPickPoints}, {WindowStationTool, kPickStation}, {WindowInspectTool, kPickOther}};
    for (const auto& [window, kind] : kinds)
        if (IsWindowOpen(window) && p.kind != kind) CloseInspection(layer, window, world, false);
    if (p.kind == kPickNothing) world.ResetCursorCell();
    pick.values[kPickPreviousX] = x;
    pick.values[kPickPreviousY] = y;
    pick.values[kPickPreviousLevel] = p.level;
    pick.values[kPickPreviousRepeat] = p.repeat;
}

// A right-button release on the piece window 81 shows flips the way of the
// trains selected in the list, unless the chosen train has minute-by-minute
// settings there. True when it was taken so.
bool FlipRoute(MapSelectionWorld& s, int x, int y) {
    const InspectPickRecord& pick = InspectPick();
    if (x != pick.values[kPickPreviousX] || y != pick.values[kPickPreviousY] || !IsWindowOpen(WindowPointsTool))
        return false;
    const PointsSelectionRecord p = ShownPointsCell();
    const int record = s.FindPointsRecord(p.values[kPointsPickRepeat], p.x, p.y, p.level);
    // A train outside the slots has no way to flip; the piece stays shown.
    if (record < 0 || !IsSlot(SelectedTrain)) return true;
    if (s.TestPointsTrainBit(SelectedTrain, record) == 0)
        s.SetPointsRouteForSelected(1 - s.RouteChoice(SelectedTrain, record));
    return true;
}

} // namespace
} // namespace mapselection

// --- the game's own answers

int MapSelectionWorld::FindPointsRecord(int n, int x, int y, int level) {
    const CPointsSchedule* schedule = mapselection::Schedule();
    return schedule ? schedule->FindRecord(n, x, y, level) : -1;
}
int MapSelectionWorld::PointsRecordInUse(int index) {
    const CPointsSchedule* schedule = mapselection::Schedule();
    const PointsScheduleRecord* record = schedule ? schedule->Record(index) : nullptr;
    return record && (record->Flags & kPointsInUse) != 0 ? 1 : 0;
}
void MapSelectionWorld::DrawRouteMarker(int index, int train, std::uint32_t colour) {
    const CPointsSchedule* schedule = mapselection::Schedule();
    if (const PointsScheduleRecord* record = schedule ? schedule->Record(index) : nullptr)
        DrawPointsArrow(*record, train, colour);
}
int MapSelectionWorld::TestPointsTrainBit(int train, int index) {
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    return fleet ? fleet->TestPointsTrainBit(train, index) : 0;
}
int MapSelectionWorld::RouteChoice(int train, int index) {
    const CPointsSchedule* schedule = mapselection::Schedule();
    const PointsScheduleRecord* record = schedule ? schedule->Record(index) : nullptr;
    return record ? CPointsSchedule::TestMinuteBit(train, GameCalendar.hour, GameCalendar.minute, *record) : 0;
}
void MapSelectionWorld::DrawSelectionMarker(int slot) {
    if (CTrainFleet* fleet = SingletonTable.trainFleet) fleet->DrawSelectionMarker(slot);
}
bool MapSelectionWorld::LeadCarScreenPoint(int slot, float& sx, float& sy) {
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    const CMapView* view = SingletonTable.mapView;
    if (!fleet || !view || !view->activeView || !mapselection::IsSlot(slot)) return false;
    const int group = CarRecordGroup(slot, fleet->leadCar[std::size_t(slot)]);
    if (group < 0) return false;
    const CarScreenPlace& place = CarScreenPlaces[std::size_t(group)];
    view->ViewToScreen(place.screenX, place.depthKey, sx, sy);
    return std::isfinite(sx) && std::isfinite(sy);
}
void MapSelectionWorld::SetCursorCell(int x, int y, int level) {
    if (CWorldGrid* grid = SingletonTable.worldGrid) ::SetCursorCell(*grid, x, y, level, mapselection::kCursorKindPick);
}
int MapSelectionWorld::IsCellOwnedInView(int level, int x, int y) { return ::IsCellOwnedInView(level, x, y); }
int MapSelectionWorld::FindPropertyMarkerAt(int category, int x, int y) {
    return ::FindPropertyMarkerAt(category, x, y);
}
void MapSelectionWorld::ScrollPropertyListToMarker() { ::ScrollPropertyListToMarker(); }
void MapSelectionWorld::LoadPointsRouteChoices(int x, int y, int level, int repeat) {
    ::LoadPointsRouteChoices(x, y, level, repeat);
}
void MapSelectionWorld::LoadPointsMinutes(int x, int y, int level, int repeat, int train) {
    ::LoadPointsMinutes(x, y, level, repeat, train);
}
void MapSelectionWorld::LoadStationSummary(int x, int y, int level) { ::LoadStationSummary(x, y, level); }
void MapSelectionWorld::LoadTimetableEntry(int x, int y, int level, int train, int line) {
    (void)::LoadTimetableEntry(x, y, level, train, line);
}
void MapSelectionWorld::SetPointsRouteForSelected(int setting) { ::SetPointsRouteForSelected(setting); }

void SetMapSelectionWorld(MapSelectionWorld* world) {
    mapselection::CurrentWorld = world ? world : &mapselection::DefaultWorld;
}
MapSelectionWorld& GetMapSelectionWorld() { return *mapselection::CurrentWorld; }

void DrawMapSelection(MapInputWorld& world) {
    using namespace mapselection;
    MapSelectionWorld& s = GetMapSelectionWorld();
    DrawSelectedTrainMarker(world, s);
    DrawRouteHighlight(s);
    DrawTrainTags(world, s);
}

void InspectMapCell(CWindowLayer* layer, MapInputWorld& world) {
    using namespace mapselection;
    MapSelectionWorld& s = GetMapSelectionWorld();
    int x = 0, level = 0, y = 0;
    world.GetCursorCell(x, level, y);
    InspectPick().x = x;
    InspectPick().y = y;
    if (DragState.dragActive != 0) return;
    bool rightClick = false;
    if (SuppressMapClick == 0 && PointerState.right == kButtonReleased && !IsPalette(FrontDialog))
        rightClick = !FlipRoute(s, x, y);
    const bool leftClick = IsMapLeftClick();
    if ((!leftClick && !rightClick) || IsPalette(FrontDialog)) return;
    Inspect(layer, world, s, x, y, level);
}

int IsInspectPickInRange(const InspectPickRecord& pick) {
    using namespace mapselection;
    const auto onMap = [](int v) { return v >= -1 && v < kMapSide; };
    const auto isLevel = [](int v) { return v >= -1 && v <= kTopLevel + 1; };
    return onMap(pick.x) && onMap(pick.y) && isLevel(pick.level) && onMap(pick.values[kPickPreviousX]) &&
            onMap(pick.values[kPickPreviousY]) && isLevel(pick.values[kPickPreviousLevel])
        ? 1
        : 0;
}
