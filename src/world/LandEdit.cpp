// The land's height editing: the selection of edit points and the edits that
// move its corners, keeping the slope rule and recording every change in the
// undo ring.
#include "world/Land.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Rows and columns of cells copied around the selection for a trial: more
// than the farthest a corner can push its neighbours (48 / 8 = 6).
constexpr int kScratchMargin = 7;
// RunEditPass hands these codes to CheckCornerCells and on to editCheck->Allow. StepPointHeight's
// raise argument runs the other way: nonzero raises.
constexpr int kRaise = 0;
constexpr int kLower = 1;

bool SamePoint(const EditPointValue& a, EditPoint b) { return a.point == b; }

// A point within the land of this side (half cells 0 to 2 × side).
bool OnLand(EditPoint p, int cellsPerSide) {
    return p.px >= 0 && p.py >= 0 && p.px <= 2 * cellsPerSide && p.py <= 2 * cellsPerSide;
}

// Calls visit for each neighbour of the point on the land: +x, +y, −x, −y.
template<class Visit>
bool ForEachNeighbour(EditPoint p, int cellsPerSide, Visit visit) {
    static constexpr int kNeighbours[4][2] = {{2, 0}, {0, 2}, {-2, 0}, {0, -2}};
    for (const auto& d : kNeighbours) {
        const EditPoint n{int16_t(p.px + d[0]), int16_t(p.py + d[1])};
        if (OnLand(n, cellsPerSide) && !visit(n)) return false;
    }
    return true;
}

} // namespace

void CLand::AddEditPoint(const EditPointValue& point, int flags) {
    const auto found = std::find_if(selectedPoints.begin(), selectedPoints.end(),
        [&point](const EditPointValue& q) { return SamePoint(q, point.point); });
    // Add wins when both flags are set and overwrites the value of a point already selected;
    // toggle drops such a point whatever its value. With neither flag the point replaces the whole
    // selection.
    if (flags & kEditPointsAdd) {
        if (found != selectedPoints.end())
            found->value = point.value;
        else
            selectedPoints.push_back(point);
    } else if (flags & kEditPointsToggle) {
        if (found != selectedPoints.end())
            selectedPoints.erase(found);
        else
            selectedPoints.push_back(point);
    } else {
        selectedPoints.assign(1, point);
    }
}

void CLand::AddEditPointsFromList(std::span<const EditPointValue> points, int flags) {
    // Without a flag, AddEditPoint would replace the selection at each point and leave just the
    // last one, so the old selection is cleared once and the list is added.
    if (!(flags & (kEditPointsAdd | kEditPointsToggle))) {
        selectedPoints.clear();
        flags = kEditPointsAdd;
    }
    for (const EditPointValue& p : points) AddEditPoint(p, flags);
}

void CLand::MoveEditPoint(int direction) {
    if (selectedPoints.size() != 1) return;
    static constexpr int kStep[4][2] = {{2, 0}, {-2, 0}, {0, -2}, {0, 2}};
    const int extent = 2 * cellsPerSide_;
    EditPoint& p = selectedPoints.front().point;
    const auto& d = kStep[direction & 3];
    // Clamping can shorten a step: with 8 cells the extent is 16, so a point at 15 moves to 16,
    // not 17.
    p.px = int16_t(std::clamp(p.px + d[0], 0, extent));
    p.py = int16_t(std::clamp(p.py + d[1], 0, extent));
}

bool CLand::IsSelected(EditPoint p) const {
    return std::any_of(
        selectedPoints.begin(), selectedPoints.end(), [p](const EditPointValue& q) { return SamePoint(q, p); });
}

// Returns 1 if the corner may move, 0 at the first cell sharing it that is locked or that
// editCheck turns down. The point's own cell is n = 0, and cells off the map have no say. Without
// an editCheck the locks alone decide.
int CLand::CheckCornerCells(EditPoint point, int direction, int height, int extra1, int extra2) {
    if (!ArraysFit() || !OnLand(point, cellsPerSide_)) return 0;
    const EditPointCell own = CellOfEditPoint(point, cellsPerSide_);
    const auto& others = kCornerSharingCells[std::size_t(own.corner)];
    for (int n = 0; n < 4; ++n) {
        const int x = n == 0 ? own.x : own.x + others[std::size_t(n - 1)][0];
        const int y = n == 0 ? own.y : own.y + others[std::size_t(n - 1)][1];
        if (!OnMap(x, y)) continue;
        const LandCell& cell = Cell(x, y);
        if (cell.editLock != 0) return 0;
        if (editCheck && editCheck->Allow(n, cell, point, direction, height, extra1, extra2) == 0) return 0;
    }
    return 1;
}

// Fills only the part of scratchHeights a trial can reach; the rest keeps whatever was there
// before. With one selected cell at x = 10 on a land of 64 cells, corners 3 to 19 are copied in
// each row.
void CLand::CopyScratchWindow() {
    scratchHeights.resize(HeightCount());
    if (selectedPoints.empty() || heights.size() != HeightCount()) return;
    int x0 = cellsPerSide_, y0 = cellsPerSide_, x1 = 0, y1 = 0;
    for (const EditPointValue& s : selectedPoints) {
        if (!OnLand(s.point, cellsPerSide_)) continue;
        const EditPointCell c = CellOfEditPoint(s.point, cellsPerSide_);
        x0 = std::min(x0, c.x), y0 = std::min(y0, c.y);
        x1 = std::max(x1, c.x), y1 = std::max(y1, c.y);
    }
    x0 = std::max(x0 - kScratchMargin, 0), y0 = std::max(y0 - kScratchMargin, 0);
    // Two corners more: the far corners of the last cells.
    x1 = std::min(x1 + kScratchMargin + 2, cellsPerSide_), y1 = std::min(y1 + kScratchMargin + 2, cellsPerSide_);
    for (int y = y0; y <= y1; ++y) {
        const std::size_t row = HeightIndex(x0, y);
        std::copy_n(heights.begin() + std::ptrdiff_t(row), x1 - x0 + 1, scratchHeights.begin() + std::ptrdiff_t(row));
    }
}

// Moves the start corner one unit towards goal, then any neighbour left more than kSlopeLimit
// away, and so on outwards. Returns 1 when a moved corner is still short of goal, 0 when none is,
// -1 when a check refuses; callers repeat while it returns 1. With a limit of 8, goal 10, start 8
// and a neighbour at 0, the passes give 9 and 1, then 10 and 2, and a third finds the start at
// goal and returns 0.
int CLand::RunEditPass(std::vector<uint8_t>& field, EditPoint start, int goal, int extra1, int extra2, bool checked,
    bool skipSelected, LandHeightChanges* record) {
    EditWorkSet& work = record ? editWork_ : testWork_;
    if (!OnLand(start, cellsPerSide_)) return 0;
    const auto at = [this](EditPoint p) { return HeightIndex(EditPointCornerX(p), EditPointCornerY(p)); };
    bool unfinished = false;
    work.Clear();
    work.Insert(start);
    while (!work.Empty()) {
        const EditPoint q = work.TakeFirst();
        const int h = field[at(q)];
        if (h == goal) continue;
        const int direction = h < goal ? kRaise : kLower;
        if (checked && !CheckCornerCells(q, direction, h, extra1, extra2)) {
            work.Clear();
            return -1;
        }
        const int moved = direction == kRaise ? h + 1 : h - 1;
        field[at(q)] = uint8_t(moved);
        if (record) {
            record->Record(q, uint8_t(h));
            const EditPointCell cell = CellOfEditPoint(q, cellsPerSide_);
            ExtendDirtyRectAtCorner(cell.corner, cell.x, cell.y);
        }
        if (moved != goal) unfinished = true;
        const bool allowed = ForEachNeighbour(q, cellsPerSide_, [&](EditPoint n) {
            // A selected neighbour is left for its own turn, since its own value decides its
            // height.
            if (skipSelected && IsSelected(n)) return true;
            const int nh = field[at(n)];
            if (std::abs(moved - nh) <= kSlopeLimit) return true;
            if (checked && !CheckCornerCells(n, direction, nh, extra1, extra2)) return false;
            work.Insert(n);
            return true;
        });
        if (!allowed) {
            work.Clear();
            return -1;
        }
    }
    return unfinished ? 1 : 0;
}

// Tries the edit on the scratch heights, so the land itself does not move. Each point starts from
// what the earlier ones left there, and one refusal makes the answer 0.
int CLand::TestSelectionHeights(int extra1, int extra2) {
    if (selectedPoints.empty()) return 1;
    if (!ArraysFit()) return 0;
    CopyScratchWindow();
    for (const EditPointValue& s : selectedPoints) {
        const int goal = std::clamp(int(s.value), 0, kLandMaxHeight);
        for (int pass = 1; pass > 0;) {
            pass = RunEditPass(scratchHeights, s.point, goal, extra1, extra2, true, true, nullptr);
            if (pass < 0) return 0;
        }
    }
    return 1;
}

// Moves each selected corner to its value unit by unit, all or nothing, and stores the whole edit
// as one undo entry.
int CLand::EditSelectedHeights(int extra1, int extra2) {
    if (selectedPoints.empty()) return 1;
    if (!ArraysFit()) return 0;
    ResetDirtyRect();
    CopyScratchWindow();
    LandHistoryEntry entry;
    for (const EditPointValue& s : selectedPoints) {
        const int goal = std::clamp(int(s.value), 0, kLandMaxHeight);
        for (int pass = 1; pass > 0;) {
            // Each unit is tried on the scratch heights, every corner it
            // pushes checked, before the real heights move.
            if (RunEditPass(scratchHeights, s.point, goal, extra1, extra2, true, false, nullptr) < 0) {
                // The record holds each moved corner's height from before the edit, so applying it
                // also puts back the points already finished. The entry is then dropped and the
                // history stays as it was.
                entry.changes.Apply(*this, true);
                return 0;
            }
            pass = RunEditPass(heights, s.point, goal, extra1, extra2, false, true, &entry.changes);
        }
    }
    // An edit that moved nothing must not reach Push, which would discard the redo entries.
    if (!entry.changes.Empty()) {
        entry.flags = kHistoryLandEdit | kHistoryLevelEdit;
        history.Push(std::move(entry));
    }
    RefreshDirtyRect();
    return 1;
}

// Moves start by one unit and pushes neighbours the same way where the slope limit is exceeded.
// Corners stop only at 0 or kLandMaxHeight, which also makes the loop end. CheckCornerCells is not
// consulted.
void CLand::StepPointHeight(LandHeightChanges& record, EditPoint start, int raise) {
    const auto at = [this](EditPoint p) { return HeightIndex(EditPointCornerX(p), EditPointCornerY(p)); };
    editWork_.Clear();
    if (!OnLand(start, cellsPerSide_)) return;
    editWork_.Insert(start);
    while (!editWork_.Empty()) {
        const EditPoint q = editWork_.TakeFirst();
        const int h = heights[at(q)];
        if (raise ? h >= kLandMaxHeight : h <= 0) continue;
        record.Record(q, uint8_t(h));
        const int moved = raise ? h + 1 : h - 1;
        heights[at(q)] = uint8_t(moved);
        const EditPointCell cell = CellOfEditPoint(q, cellsPerSide_);
        ExtendDirtyRectAtCorner(cell.corner, cell.x, cell.y);
        (void)ForEachNeighbour(q, cellsPerSide_, [&](EditPoint n) {
            // Start is never put back, so a call moves it by at most one unit;
            // LevelSelectedHeights counts on that to land exactly on its value.
            if (n != start && std::abs(moved - int(heights[at(n)])) > kSlopeLimit) editWork_.Insert(n);
            return true;
        });
    }
}

void CLand::StepSelectedHeights(int raise) {
    if (!ArraysFit()) return;
    ResetDirtyRect();
    LandHistoryEntry entry;
    for (const EditPointValue& s : selectedPoints) StepPointHeight(entry.changes, s.point, raise);
    if (!entry.changes.Empty()) {
        entry.flags = kHistoryLandEdit | kHistoryStepEdit;
        history.Push(std::move(entry));
    }
    RefreshDirtyRect();
}

void CLand::LevelSelectedHeights(int value) {
    editDisplayState = 0;
    if (!ArraysFit()) return;
    // With value -1 each point takes four times its own cell's groundLevel, so level 3 gives 12.
    // The loop below needs the clamp: StepPointHeight stops at 0 and kLandMaxHeight, so a value
    // outside would never be reached.
    for (EditPointValue& s : selectedPoints) {
        if (!OnLand(s.point, cellsPerSide_)) continue;
        const EditPointCell c = CellOfEditPoint(s.point, cellsPerSide_);
        s.value = std::clamp(value == -1 ? 4 * int(Cell(c.x, c.y).groundLevel) : value, 0, kLandMaxHeight);
    }
    ResetDirtyRect();
    LandHistoryEntry entry;
    for (const EditPointValue& s : selectedPoints) {
        if (!OnLand(s.point, cellsPerSide_)) continue;
        const std::size_t at = HeightIndex(EditPointCornerX(s.point), EditPointCornerY(s.point));
        while (heights[at] != s.value) StepPointHeight(entry.changes, s.point, heights[at] < s.value ? 1 : 0);
    }
    if (!entry.changes.Empty()) {
        entry.flags = kHistoryLandEdit | kHistoryLevelEdit;
        history.Push(std::move(entry));
    }
    RefreshDirtyRect();
}
