/*
 * Keeps the scroll positions of the lists and the multiple selections of trains, train lines and
 * playlist rows. A list's position lives in the scrollPos of its thumb control: scrolling code
 * writes it freely, then UpdateScrollThumb clamps it to ListRangeOf and moves the thumb. Clicks
 * follow one pattern: a plain click picks one item, Ctrl flips one through CtrlFlip, Shift takes a
 * range. Train selections also update the per-train and per-line flags and finish in
 * EndTrainSelection, which scrolls the related lists to SelectedTrain.
 */
#include "ui/ListRows.h"
#include "ui/MapInput.h"
#include "ui/TimetableEditor.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "gfx/InputDevices.h"
#include "mapview/MapView.h"
#include "sim/PropertyMarkers.h"
#include "transport/TrainFleet.h"
#include "transport/VehicleCatalog.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "ui/KeyCodes.h"
#include "ui/WindowLayerNeighbours.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/contents/UiTextures.h"
#include "ui/windows/PaletteWindowsQuestions.h"
#include "ui/windows/PlaylistWindowQuestions.h"
#include "ui/windows/GameMenuWindowQuestions.h"

#include <algorithm>
#include <cstddef>

ListSelectionRecord ListSelectionArrays;
int32_t ListVisibleRows = kStartListVisibleRows;
int32_t StationLineCount = 1;
// A cell number (train x line count + line): where a Shift range begins, and the focus that a Ctrl
// click starts from.
int32_t LineSelectionAnchor = 0;
int32_t SelectedLine = 0;

namespace {

// The shortcut list's track click: pixels from its top times 4 / 11.
constexpr int kShortcutTrackTop = 63;
// The bars' thumbs sit this far below the point a click on the track maps
// to the thumb's top.
constexpr int kTrackGrabOffset = 9;
// The train list shows 5 trains a row and 6 rows: 30 trains from index × 5.
constexpr int kTrainsPerRow = 5;
constexpr int kTrainListShown = 30;
// Index 6 shows trains 30 to 59.
constexpr int kTrainListLastIndex = 6;
// The catalogue brings a vehicle this many rows below its top.
constexpr int kCatalogRowsAbove = 5;
constexpr int kCatalogShown = 11;
// The map window's zoom: control 278's y tenths.
constexpr float kZoomControlScale = 0.1f;


// A range over a track length: the step is the length over the range; a
// range of 0 or less fits in the view.
ListRange Spread(int32_t upperEnd, float length) {
    // A length of 182 over an upper end of 50 gives 3.64 pixels for each index. Code that divides
    // by the step has to test for the 0 first.
    return ListRange{upperEnd, upperEnd > 0 ? length / float(upperEnd) : 0.0f};
}

// Returns a reference, so callers can store a value outside the range; UpdateScrollThumb has to
// follow each change.
int32_t& IndexOf(ListId list) { return UiControlTable[std::size_t(ListScrollBarOf(list).thumb)].scrollPos; }

bool PerLine() { return OptionValue(OptionId::TimetablePerPlatformLine) != 0; }

int LineCount() { return StationLines(); }

bool KeyHeld(int a, int b) {
    const CInputDevices* input = SingletonTable.inputDevices;
    return input && (input->KeyDown(a) || input->KeyDown(b));
}
bool ShiftHeld() { return KeyHeld(key::kLeftShift, key::kRightShift); }
bool CtrlHeld() { return KeyHeld(key::kLeftCtrl, key::kRightCtrl); }

// Brings row into [index, index + shown): index = row - shown / 2.
void BringRowIntoView(ListId list, int row, int shown) {
    int32_t& index = IndexOf(list);
    // With 10 rows shown from 0, row 25 gives index 20 and lands mid-view. Row 2 seen from index
    // 20 gives -3, which UpdateScrollThumb raises to 0.
    if (row < index || row >= index + shown) index = row - shown / 2;
    UpdateScrollThumb(list);
}

// The Ctrl rule shared by the three selections: flip the item, keep one
// selected, and move the focus to the nearest selected item (down first).
template<typename IsSet, typename Set>
int CtrlFlip(int item, int focus, int count, IsSet isSet, Set set) {
    const bool was = isSet(item);
    // Adding an item moves the focus to it; removing one keeps the old focus if that is still
    // selected. With 2 and 5 selected and the focus on 5, flipping 5 leaves only 2, and the
    // downward search returns 2.
    const int f = was ? focus : item;
    set(item, !was);
    bool any = false;
    for (int k = 0; k < count && !any; ++k) any = isSet(k);
    // The flip removed the last selected item, so it is put back.
    if (!any) set(item, true);
    if (isSet(f)) return f;
    for (int k = f; k >= 0; --k)
        if (isSet(k)) return k;
    for (int k = f; k < count; ++k)
        if (isSet(k)) return k;
    return f;
}

uint8_t& TrainRow(int slot) { return ListSelectionArrays.trainRows[std::size_t(slot)]; }
uint8_t& LineCell(int cell) {
    const int lines = LineCount();
    return ListSelectionArrays.trainLines[std::size_t(cell / lines)][std::size_t(cell % lines)];
}

// What every train selection ends with: the train list, the points list,
// the timetable and the catalogue bring the focused train into view, and
// the map window follows it at the zoom control's scale.
void EndTrainSelection() {
    ScrollTrainListToSelectedTrain();
    ScrollPointsListToSelectedTrain();
    ScrollTimetableToSelection();
    ShowSelectedTrainInCatalog();
    if (CMapView* view = SingletonTable.mapView) {
        view->SetScale(float(UiControlTable[kControlMapWindowZoom].y) * kZoomControlScale);
        view->FollowTarget(SelectedTrain);
    }
}

} // namespace

// The lower bound of 1 keeps the divisions by the line count in LineCell and SelectTrainLineCells
// defined.
int StationLines() { return std::clamp(StationLineCount, 1, kPlatformLinesPerRow); }


// upperEnd is the highest scroll index and can be negative when everything fits; step is the
// thumb's travel in pixels for each index. Several ends depend on live counts and heights, so
// callers ask anew each time.
ListRange ListRangeOf(ListId list) {
    switch (list) {
    case ListId::PointsTrains: {
        const int r = ListVisibleRows;
        return Spread(kTrainListRows - r, float(17 * r - 55));
    }
    case ListId::Timetable: {
        const int v = ListVisibleRows;
        const int t = PerLine() ? kTrainListRows * LineCount() : kTrainListRows;
        return Spread(t - v, float(17 * v - 55));
    }
    case ListId::TrainList: return {kTrainListLastIndex, 23.5f};
    case ListId::BuildPalette: {
        const int list0or1 = std::clamp(StationPaletteList.list, 0, 1);
        // The index counts content height here, not rows: a height of 600 gives an end of 280 and
        // a step of 279 / 280, just under a pixel.
        return Spread(PaletteBuildListHeight(list0or1) - 320, 279.0f);
    }
    case ListId::StructurePalette: return Spread(PaletteStructureListHeight() - 400, 343.0f);
    case ListId::StockList: return {50, 3.64f};
    case ListId::LoanList: return {36, 5.5277777f};
    case ListId::PropertyList: {
        const int m = PropertyMarkerList.shownCount;
        return {m - kPropertyMarkersShownAtLeast, m > kPropertyMarkersShownAtLeast ? 182.0f / float(m - 13) : 182.0f};
    }
    case ListId::OptionList: return {36, 6.0833335f};
    case ListId::VehicleCatalog: {
        const int c = VehicleListCount;
        // 50 vehicles give an end of 39 and a step of 273 / 39 = 7. With 11 or fewer the end is 0
        // or negative, which pins the index to 0 whatever the step is.
        return {c - kCatalogShown, c > kCatalogShown ? 273.0f / float(c - kCatalogShown) : 273.0f};
    }
    case ListId::FileList: return Spread(FileListScrollHeight() - 384, 327.0f);
    case ListId::ShortcutList: return {48, 4.3541665f};
    case ListId::Playlist: {
        const int trackHeight = UiControlTable[std::size_t(ListScrollBarOf(ListId::Playlist).Track())].height;
        return Spread(PlaylistRowCount() - PlaylistVisibleRows(), float(trackHeight - 2));
    }
    }
    return {0, 0.0f};
}

int ListOfThumb(int control) {
    for (int k = 0; k < kListCount; ++k)
        if (ListScrollBarOf(ListId(k)).thumb == control) return k;
    return -1;
}

void UpdateScrollThumb(ListId list) {
    const ListRange range = ListRangeOf(list);
    int32_t& index = IndexOf(list);
    // std::clamp is undefined when its upper bound is below its lower one, so a negative end is
    // handled apart.
    index = range.upperEnd <= 0 ? 0 : std::clamp(index, 0, range.upperEnd);
    UiControlRecord& thumb = UiControlTable[std::size_t(ListScrollBarOf(list).thumb)];
    // The fraction is cut off: with a step of 23.5 and a base of 100, index 1 puts the thumb at
    // 123.
    thumb.y = int32_t(float(ListScrollBarOf(list).thumbBase) + range.step * float(index));
}

// These forms fix the list. The names do not always match the ids: TrackTool moves PointsTrains,
// StockListB LoanList and StockListA PropertyList.
void UpdateScrollThumbTrackTool() { UpdateScrollThumb(ListId::PointsTrains); }
void UpdateScrollThumbTimetable() { UpdateScrollThumb(ListId::Timetable); }
void UpdateScrollThumbTrainList() { UpdateScrollThumb(ListId::TrainList); }
void UpdateScrollThumbBuildPalette() { UpdateScrollThumb(ListId::BuildPalette); }
void UpdateScrollThumbStructurePalette() { UpdateScrollThumb(ListId::StructurePalette); }
void UpdateScrollThumbStockListC() { UpdateScrollThumb(ListId::StockList); }
void UpdateScrollThumbStockListB() { UpdateScrollThumb(ListId::LoanList); }
void UpdateScrollThumbStockListA() { UpdateScrollThumb(ListId::PropertyList); }
void UpdateScrollThumbOptionList() { UpdateScrollThumb(ListId::OptionList); }
void UpdateScrollThumbVehicleCatalog() { UpdateScrollThumb(ListId::VehicleCatalog); }
void UpdateScrollThumbFileList() { UpdateScrollThumb(ListId::FileList); }
void UpdateScrollThumbShortcutList() { UpdateScrollThumb(ListId::ShortcutList); }
void UpdateScrollThumbPlaylist() { UpdateScrollThumb(ListId::Playlist); }

// Returns false with nothing changed when id is none of this bar's three controls.
bool ScrollListCommand(ListId list, int id) {
    const ListScrollBar& bar = ListScrollBarOf(list);
    int32_t& index = IndexOf(list);
    if (id == bar.Up()) {
        index -= bar.arrowStep;
    } else if (id == bar.Down()) {
        index += bar.arrowStep;
    } else if (id == bar.Track()) {
        // Turns the pointer's y into one relative to the window: pointer 400, window at 150 and
        // client area from 30 give 220.
        const int y = PointerState.y - WindowTable[std::size_t(bar.window)].y - ClientScreenRect.top;
        if (list == ListId::ShortcutList) {
            // Multiplies before dividing, since 4 / 11 alone is 0 in integers: y 173 gives 110 * 4
            // / 11 = 40.
            index = (y - kShortcutTrackTop) * 4 / 11;
        } else {
            const float step = ListRangeOf(list).step;
            // Undoes the thumb placement, shifted by the grab offset: base 100, step 7 and y 179
            // give 70 / 7 = 10.
            index = step > 0.0f ? int32_t(float(y - (bar.thumbBase + kTrackGrabOffset)) / step) : 0;
        }
    } else {
        return false;
    }
    UpdateScrollThumb(list);
    return true;
}

// A wheel key other than kWheelForward scrolls down. The caller's id is set to 0 through the
// reference.
void ScrollListByWheel(ListId list, int& id) {
    const int step = ListScrollBarOf(list).arrowStep;
    IndexOf(list) += PointerState.wheelKey == kWheelForward ? -step : step;
    UpdateScrollThumb(list);
    id = 0;
}

void TakeThumbPosition(ListId list) {
    const ListScrollBar& bar = ListScrollBarOf(list);
    const float step = ListRangeOf(list).step;
    const int y = UiControlTable[std::size_t(bar.thumb)].y;
    // The drag's origin is one pixel above the thumb's top.
    IndexOf(list) = step > 0.0f ? int32_t(float(y - (bar.thumbBase - 1)) / step) : 0;
    UpdateScrollThumb(list);
}

void ScrollTrainListToSelectedTrain() {
    int32_t& index = IndexOf(ListId::TrainList);
    const int first = index * kTrainsPerRow;
    // Train 17 seen from index 6 gives 17 / 5 - 2 = 1: trains 5 to 34 show, with 17 in the third
    // row.
    if (SelectedTrain < first || SelectedTrain >= first + kTrainListShown)
        index = std::clamp(SelectedTrain / kTrainsPerRow - 2, 0, kTrainListLastIndex);
    UpdateScrollThumbTrainList();
}

void ScrollPointsListToSelectedTrain() { BringRowIntoView(ListId::PointsTrains, SelectedTrain, ListVisibleRows); }

void ScrollTimetableToSelection() {
    const int row = PerLine() ? TimetableCursor.line + LineCount() * SelectedTrain : SelectedTrain;
    BringRowIntoView(ListId::Timetable, row, ListVisibleRows);
}

// Scrolls just far enough, unlike BringRowIntoView: with 8 rows shown from 0, entry 10 gives index
// 3 and becomes the last visible row. A negative entry is still passed on as the playing row but
// scrolls nothing.
void ScrollPlaylistToCurrentTrack() {
    const int c = GetWindowLayerNeighbours().PlaylistCurrentEntry();
    SetPlaylistPlayingRow(c);
    if (c < 0) return;
    int32_t& index = IndexOf(ListId::Playlist);
    if (c < index) {
        index = c;
        UpdateScrollThumbPlaylist();
    } else if (c >= index + PlaylistVisibleRows()) {
        index = c - PlaylistVisibleRows() + 1;
        UpdateScrollThumbPlaylist();
    }
}

namespace {

// The vehicle's position in the catalogue's list, 0 when it is absent.
int PositionInVehicleList(int32_t vehicleId) {
    // The limit keeps the end of the search inside VehicleIdList.
    const int count = std::clamp(VehicleListCount, 0, kVehicleListCapacity);
    const auto end = VehicleIdList.begin() + count;
    const auto it = std::find(VehicleIdList.begin(), end, vehicleId);
    return it == end ? 0 : int(it - VehicleIdList.begin());
}

// Null without a catalogue, for an unknown id or for Availability 0; callers then leave selection
// and scrolling alone.
const VehicleRecord* OfferedRecord(int32_t vehicleId) {
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    const VehicleRecord* record = catalog ? catalog->FindRecord(vehicleId) : nullptr;
    return record && record->Availability != 0 ? record : nullptr;
}

} // namespace

void SelectVehicleInCatalogList() {
    if (!OfferedRecord(VehicleListSelection.vehicleId)) return;
    // Scrolls even when the vehicle is already visible, unlike ShowSelectedTrainInCatalog.
    // Position 2 gives -3, which the thumb update turns into 0.
    IndexOf(ListId::VehicleCatalog) = PositionInVehicleList(VehicleListSelection.vehicleId) - kCatalogRowsAbove;
    UpdateScrollThumbVehicleCatalog();
}

void ShowSelectedTrainInCatalog() {
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    if (!fleet || SelectedTrain < 0 || SelectedTrain >= kTrainListRows || !fleet->IsSlotUsed(SelectedTrain)) return;
    const int32_t vehicleId = fleet->GetVehicleId(SelectedTrain);
    if (!OfferedRecord(vehicleId)) return;
    VehicleListSelection.vehicleId = vehicleId;
    const int position = PositionInVehicleList(vehicleId);
    int32_t& index = IndexOf(ListId::VehicleCatalog);
    if (position < index || position >= index + kCatalogShown) index = position - kCatalogRowsAbove;
    UpdateScrollThumbVehicleCatalog();
}

// Shift wins when Ctrl is held too. ownerWindow matters only for a Shift range.
void SelectTrainRows(int slot, int ownerWindow) {
    if (slot < 0 || slot >= kTrainListRows) return;
    const bool shift = ShiftHeld(), ctrl = CtrlHeld();
    if (!shift && !ctrl) {
        ClearTrainSelection();
        ClearTrainLineSelection();
        SelectedTrain = slot;
        TrainRow(slot) = 1;
        SetTrainLineRowWhenPerLine(1, slot);
    } else if (!shift) {
        const int focus = SelectedTrain;
        SelectedTrain = CtrlFlip(
            slot, focus, kTrainListRows, [](int k) { return TrainRow(k) != 0; },
            [](int k, bool on) {
                TrainRow(k) = on ? 1 : 0;
                SetTrainLineRowWhenPerLine(on ? 1 : 0, k);
            });
    } else {
        ClearTrainSelection();
        ClearTrainLineSelection();
        // The range starts at the old focus, so it is worked out before SelectedTrain takes the
        // clicked slot. The next Shift range then starts from that slot.
        const int lo = std::clamp(std::min(SelectedTrain, slot), 0, kTrainListRows - 1);
        const int hi = std::clamp(std::max(SelectedTrain, slot), 0, kTrainListRows - 1);
        SelectedTrain = slot;
        const bool fromTrainWindow = ownerWindow >= WindowFirstTrain && ownerWindow <= WindowLastTrain;
        for (int k = lo; k <= hi; ++k) {
            // A range made from a train window skips trains whose own window is closed: from 3 to
            // 7 with only the windows of 3, 4 and 7 open, it selects 3, 4 and 7.
            if (fromTrainWindow && !IsWindowOpen(WindowFirstTrain + k)) continue;
            TrainRow(k) = 1;
            SetTrainLineRowWhenPerLine(1, k);
        }
    }
    EndTrainSelection();
}

// Works the opposite way to SelectTrainRows: the line flags are set first, and the train flags,
// SelectedTrain and SelectedLine are derived from them.
void SelectTrainLineCells(int cell) {
    const int lines = LineCount();
    const int cells = kTrainListRows * lines;
    if (cell < 0 || cell >= cells) return;
    const bool shift = ShiftHeld(), ctrl = CtrlHeld();
    int focus = cell;
    if (!shift && !ctrl) {
        ClearTrainLineSelection();
        LineSelectionAnchor = cell;
        LineCell(cell) = 1;
    } else if (!shift) {
        focus = CtrlFlip(
            cell, LineSelectionAnchor, cells, [](int k) { return LineCell(k) != 0; },
            [](int k, bool on) { LineCell(k) = on ? 1 : 0; });
        LineSelectionAnchor = focus;
    } else {
        ClearTrainLineSelection();
        const int lo = std::clamp(std::min(LineSelectionAnchor, cell), 0, cells - 1);
        const int hi = std::clamp(std::max(LineSelectionAnchor, cell), 0, cells - 1);
        LineSelectionAnchor = cell;
        for (int k = lo; k <= hi; ++k) LineCell(k) = 1;
    }
    SelectedTrain = focus / lines;
    for (int slot = 0; slot < kTrainListRows; ++slot) {
        const auto& row = ListSelectionArrays.trainLines[std::size_t(slot)];
        // Looks at the first `lines` cells only, because SetTrainLineRow fills a row's cells
        // beyond the current line count as well.
        TrainRow(slot) = std::any_of(row.begin(), row.begin() + lines, [](uint8_t v) { return v != 0; }) ? 1 : 0;
    }
    SelectedLine = focus % lines;
    EndTrainSelection();
}

namespace {

int PlaylistRows() { return std::clamp(PlaylistRowCount(), 0, kPlaylistMaxRows); }

} // namespace

// Applies the same three click rules as the train lists, but reaches flags and anchor through the
// playlist functions and scrolls nothing.
void SelectPlaylistRows(int position) {
    const int count = PlaylistRows();
    if (position < 0 || position >= count) return;
    const bool shift = ShiftHeld(), ctrl = CtrlHeld();
    const int anchor = PlaylistAnchorRow();
    if (!shift && !ctrl) {
        ClearPlaylistSelection();
        SetPlaylistAnchorRow(position);
        SetPlaylistSlotSelected(position, true);
    } else if (!shift) {
        SetPlaylistAnchorRow(CtrlFlip(position, anchor, count, PlaylistSlotSelected, SetPlaylistSlotSelected));
    } else {
        ClearPlaylistSelection();
        const int lo = std::clamp(std::min(anchor, position), 0, count - 1);
        const int hi = std::clamp(std::max(anchor, position), 0, count - 1);
        SetPlaylistAnchorRow(position);
        for (int k = lo; k <= hi; ++k) SetPlaylistSlotSelected(k, true);
    }
}

void ClearPlaylistSelection() {
    const int count = PlaylistRows();
    for (int k = 0; k < count; ++k) SetPlaylistSlotSelected(k, false);
}

void SetTrainLineRow(uint8_t value, int slot) {
    // A slot outside the list is ignored.
    if (slot >= 0 && slot < kTrainListRows) ListSelectionArrays.trainLines[std::size_t(slot)].fill(value);
}

void SetTrainLineRowWhenPerLine(uint8_t value, int slot) {
    // With the option off, the train's line flags stay as they were.
    if (PerLine()) SetTrainLineRow(value, slot);
}

// Runs whatever the option says, and overwrites a choice of single lines with the flag of the
// whole train.
void CopyTrainSelectionToLines() {
    for (std::size_t row = 0; row < ListSelectionArrays.trainRows.size(); ++row)
        ListSelectionArrays.trainLines[row].fill(ListSelectionArrays.trainRows[row]);
}

void ClearTrainLineSelection() {
    for (auto& row : ListSelectionArrays.trainLines) row.fill(0);
}

// Leaves SelectedTrain alone, so the focus can still start a Shift range.
void ClearTrainSelection() { ListSelectionArrays.trainRows.fill(0); }
