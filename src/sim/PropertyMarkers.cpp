/*
 * Keeps a list of marks for the company's properties of one business group, found by scanning the
 * property grid in slices. The cursor, limits and results are all in PropertyMarkerList, so a pass
 * can stop when its budget is used up and go on at the next call. It walks either the whole map or
 * a spiral around the view centre, depending on an option. RefreshPropertyMarkers starts over and
 * completes a pass at once, and the lookups at the end read the entries by index.
 */
#include "sim/PropertyMarkers.h"

#include "core/GameStateView.h"
#include "core/MapViewPlace.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "core/WindowEvents.h"
#include "sim/GameClock.h"
#include "sim/PropertyGrid.h"
#include "world/WorldGrid.h"

#include <algorithm>

PropertyMarkerListRecord PropertyMarkerList;

namespace {

constexpr int kMapCentre = kPropertySide / 2;
// Equal to 256 x 256, so a single call can cover the whole map; with the budget of 512 the same
// pass takes 128 calls.
constexpr int32_t kFullRefreshBudget = 65'536;
constexpr int32_t kScanBudget = 512;
// Legs run 1, 1, 2, 2 and so on up to 99, 99 and one of 100, which makes 10,000 visits: a square
// of 100 x 100 cells.
constexpr int32_t kLongestLeg = 100;
// A level raises a cell on the screen: the visible area of cells at level L
// moves by L x 62 / 100 along x and L x 85 / 100 along y.
constexpr int kLevelShiftX = 62;
constexpr int kLevelShiftY = 85;
constexpr int kSpiralDx[4] = {1, 0, -1, 0};
constexpr int kSpiralDy[4] = {0, 1, 0, -1};

bool MarkersAroundView() { return OptionValue(OptionId::PropertyMarkers) != 0; }

void ToMapCell(int vx, int vy, int32_t& x, int32_t& y) {
    int mx = 0, my = 0;
    ViewTransformTable[std::size_t(CurrentViewRotation())](vx, vy, mx, my);
    x = mx;
    y = my;
}

bool InVisibleArea(const PropertyMarkerListRecord& m, int x, int y, int level) {
    // The corners change places with the view's rotation, so the smallest and largest of the four
    // are taken.
    const auto [minX, maxX] = std::minmax_element(m.cornerX.begin(), m.cornerX.end());
    const auto [minY, maxY] = std::minmax_element(m.cornerY.begin(), m.cornerY.end());
    // The division drops fractions: level 5 shifts by 3 along x and 4 along y.
    const int sx = level * kLevelShiftX / 100;
    const int sy = level * kLevelShiftY / 100;
    return x >= *minX + sx && x <= *maxX + sx && y >= *minY + sy && y <= *maxY + sy;
}

// A cell's mark for the selected group.
void MarkCell(PropertyMarkerListRecord& m, int x, int y) {
    const PropertyCell& cell = PropertyCellAt(x, y);
    if (!cell.registered) return;
    // The whole-map scan skips this test and lists properties outside the view too.
    if (m.spiral && !InVisibleArea(m, x, y, cell.level)) return;
    if (GetBusinessGroup(cell.category) != m.group) return;
    if (!IsCellOwned(cell.level, x, y)) return;
    // There is room for this entry because ScanPropertyMarkers ends the pass as soon as the list
    // is full.
    m.entries[std::size_t(m.marks)] = {1, uint8_t(x), uint8_t(y), cell.level};
    m.marks += 1;
}

void StartPass(PropertyMarkerListRecord& m) {
    m.marks = 0;
    m.direction = 0;
    m.legLength = 1;
    m.legStepsLeft = 1;
    m.legsAtLength = 0;
    if (m.spiral) {
        m.x = m.centreX;
        m.y = m.centreY;
    } else {
        m.x = m.y = 0;
    }
}

// The pass is over: unused entries cleared, the count to show set, and the
// next pass starts from its beginning.
void EndPass(PropertyMarkerListRecord& m) {
    // Entries of the previous pass stay until they are overwritten or cleared here, so during a
    // sliced pass the list can hold new marks in front and older ones behind.
    for (int i = m.marks; i < kPropertyMarkerCapacity; ++i) m.entries[std::size_t(i)] = PropertyMarker{};
    m.shownCount = std::max<int32_t>(m.marks, kPropertyMarkersShownAtLeast);
    StartPass(m);
}

// One step of the spiral; true when the pass ends with it.
bool SpiralStep(PropertyMarkerListRecord& m) {
    m.x += kSpiralDx[m.direction];
    m.y += kSpiralDy[m.direction];
    if (--m.legStepsLeft > 0) return false;
    if (m.legLength >= kLongestLeg) return true;
    m.direction = (m.direction + 1) & 3;
    // The leg grows after every second turn, which keeps the spiral from crossing its own path.
    if (++m.legsAtLength == 2) {
        m.legsAtLength = 0;
        m.legLength += 1;
    }
    m.legStepsLeft = m.legLength;
    return false;
}

void UpdateVisibleArea(PropertyMarkerListRecord& m) {
    GetViewCornerCells(m.cornerX, m.cornerY);
    GetViewCentreCell(m.centreX, m.centreY);
}

} // namespace

int CurrentViewRotation() {
    const GameStateView* game = CurrentGameState();
    // The mask keeps the rotation within 0..3 for use as an index into ViewTransformTable.
    return game ? game->ViewRotation() & 3 : 0;
}

void GetViewCornerCells(std::array<int32_t, 4>& xs, std::array<int32_t, 4>& ys) {
    const MapViewPlace* view = GameMapView();
    // Without a view the corners are the map's.
    constexpr int kLast = kPropertySide - 1;
    std::array<int, 4> vx = {0, kLast, 0, kLast};
    std::array<int, 4> vy = {0, 0, kLast, kLast};
    if (view) view->GetScreenCornerCells(vx, vy);
    for (std::size_t i = 0; i < 4; ++i) ToMapCell(vx[i], vy[i], xs[i], ys[i]);
}

void GetViewCentreCell(int32_t& x, int32_t& y) {
    const MapViewPlace* view = GameMapView();
    int vx = kMapCentre, vy = kMapCentre;
    if (view) view->MainCentreCell(vx, vy);
    ToMapCell(vx, vy, x, y);
}

void ScanPropertyMarkers() {
    PropertyMarkerListRecord& m = PropertyMarkerList;
    for (int32_t visit = 0; visit < m.budget; ++visit) {
        // The spiral passes over cells off the map.
        if (OnPropertyMap(m.x, m.y)) MarkCell(m, m.x, m.y);
        // Read before the cursor moves on; the extra step does no harm, since EndPass puts the
        // cursor back at the start.
        const bool full = m.marks >= kPropertyMarkerCapacity;
        const bool last = m.spiral ? SpiralStep(m) : AdvanceMapScan(m.x, m.y);
        if (full || last) {
            EndPass(m);
            return;
        }
    }
}

void RefreshPropertyMarkers() {
    PropertyMarkerListRecord& m = PropertyMarkerList;
    // Corners, centre and mode must be set before StartPass, which takes its first cell from them.
    UpdateVisibleArea(m);
    m.spiral = MarkersAroundView() ? 1 : 0;
    StartPass(m);
    m.budget = kFullRefreshBudget;
    ScanPropertyMarkers();
    m.budget = kScanBudget;
}

void TrackPropertyMarkersView() {
    if (!GetWindowEvents().PropertyListShown()) return;
    if (!MarkersAroundView() || PlayState.titleLayoutFlag != 0) return;
    int32_t x = 0, y = 0;
    GetViewCentreCell(x, y);
    // The refresh stores the new centre, so an unmoved view costs nothing on later calls.
    if (x == PropertyMarkerList.centreX && y == PropertyMarkerList.centreY) return;
    RefreshPropertyMarkers();
}

int FindPropertyMarkerAt(int category, int x, int y) {
    // This changes the group for the shared list, and later scans go on with it.
    PropertyMarkerList.group = GetBusinessGroup(category);
    RefreshPropertyMarkers();
    for (int i = 0; i < kPropertyMarkerCapacity; ++i) {
        const PropertyMarker& e = PropertyMarkerList.entries[std::size_t(i)];
        if (e.used && e.x == x && e.y == y) return i;
    }
    return -1;
}

namespace {
// Gives null for an index out of range or an unused entry, which the getters below turn into 0.
const PropertyMarker* MarkerAt(int marker) {
    if (marker < 0 || marker >= kPropertyMarkerCapacity) return nullptr;
    const PropertyMarker& e = PropertyMarkerList.entries[std::size_t(marker)];
    return e.used ? &e : nullptr;
}
} // namespace

int GetMarkedPropertyKind(int marker) {
    const PropertyMarker* e = MarkerAt(marker);
    return e ? PropertyCellAt(e->x, e->y).category : 0;
}

int64_t GetMarkedPropertyValue(int marker) {
    const PropertyMarker* e = MarkerAt(marker);
    return e ? AppraisePropertyCell(e->x, e->y) : 0;
}

int64_t GetMarkedPropertyEightPercent(int marker) {
    const PropertyMarker* e = MarkerAt(marker);
    return e ? ChargeEightyPercentOfValue(e->x, e->y, 0) : 0;
}

void ResetPropertyMarkers() { PropertyMarkerList = PropertyMarkerListRecord{}; }
