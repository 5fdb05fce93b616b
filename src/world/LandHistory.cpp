/*
 * Keeps height edits as sets of corners with the height each had before, and swaps those sets with
 * the land to undo and redo. Record fills a set while the land is edited, and Push stores it in
 * the ring at the cursor. Undo and Redo move the cursor and have Exchange replace the slot's set
 * with its inverse, so the same slot serves both ways.
 */
#include "world/LandHistory.h"

#include "world/Land.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A corner of the land the point designates, or false off the land.
bool CornerOnLand(const CLand& land, EditPoint p, int& x, int& y) {
    x = EditPointCornerX(p);
    y = EditPointCornerY(p);
    return p.px >= 0 && p.py >= 0 && x < land.CornersPerSide() && y < land.CornersPerSide() &&
        land.heights.size() == land.HeightCount();
}

} // namespace

// Only the first height for a corner counts: one moved from 5 to 6 to 7 keeps 5, the height undo
// must restore.
void LandHeightChanges::Record(EditPoint point, uint8_t height) {
    const uint32_t key = uint32_t(EditPointCornerY(point)) << 16 | uint32_t(EditPointCornerX(point));
    if (byCorner_.try_emplace(key, changes_.size()).second) changes_.push_back({point, height});
}

void LandHeightChanges::Apply(CLand& land, bool refresh) const {
    if (refresh) land.ResetDirtyRect();
    for (const Change& c : changes_) {
        int x = 0, y = 0;
        if (!CornerOnLand(land, c.point, x, y)) continue;
        land.Height(x, y) = c.height;
        const EditPointCell cell = CellOfEditPoint(c.point, land.CellsPerSide());
        land.ExtendDirtyRectAtCorner(cell.corner, cell.x, cell.y);
    }
    if (refresh) land.RefreshDirtyRect();
}

LandHeightChanges LandHeightChanges::CreateInverse(const CLand& land) const {
    LandHeightChanges inverse;
    inverse.changes_.reserve(changes_.size());
    for (const Change& c : changes_) {
        int x = 0, y = 0;
        inverse.Record(c.point, CornerOnLand(land, c.point, x, y) ? land.Height(x, y) : c.height);
    }
    return inverse;
}

void CLandHistory::Reset(int depth) {
    slots_.clear();
    // One slot more than depth, since the one at newest_ stays empty.
    slots_.resize(std::size_t(std::max(depth + 1, 2)));
    oldest_ = newest_ = cursor_ = 0;
    batch_ = false;
}

void CLandHistory::Push(LandHistoryEntry entry) {
    const uint32_t c = Slots();
    // The redo entries go, newest first.
    for (uint32_t r = uint32_t(RedoCount()); r > 0; --r) {
        newest_ = (newest_ + c - 1) % c;
        slots_[newest_].reset();
    }
    slots_[cursor_] = std::move(entry);
    cursor_ = newest_ = (cursor_ + 1) % c;
    slots_[newest_].reset();
    // A full ring gives up its oldest entry: with 3 slots, the third push empties slot 0 and
    // leaves slots 1 and 2.
    if (oldest_ == newest_) oldest_ = (oldest_ + 1) % c;
    if (pushCallback) pushCallback();
}

void CLandHistory::Exchange(CLand& land, uint32_t slot) {
    std::optional<LandHistoryEntry>& held = slots_[slot];
    if (!held) return;
    // The inverse reads the heights Apply is about to overwrite, so it must be made first.
    LandHistoryEntry inverse{held->flags ^ kHistoryUndoneBit, held->changes.CreateInverse(land)};
    held->changes.Apply(land, !batch_);
    held = std::move(inverse);
}

int CLandHistory::Undo(CLand& land) {
    if (!CanUndo()) return 0;
    const uint32_t c = Slots();
    cursor_ = (cursor_ + c - 1) % c;
    Exchange(land, cursor_);
    return 1;
}

int CLandHistory::Redo(CLand& land) {
    if (!CanRedo()) return 0;
    Exchange(land, cursor_);
    cursor_ = (cursor_ + 1) % Slots();
    return 1;
}

int CLandHistory::GoTo(CLand& land, int position) {
    const int current = UndoCount();
    // Only the states the ring holds can be reached.
    position = std::clamp(position, 0, current + RedoCount());
    if (position == current) return 0;
    const int steps = std::abs(position - current);
    // In a batch Exchange neither resets nor refreshes the dirty rectangle, so that happens once
    // here and once after the last step; a single step does both itself.
    if (steps > 1) {
        batch_ = true;
        land.ResetDirtyRect();
    }
    for (int i = 0; i < steps; ++i) {
        if (position > current)
            (void)Redo(land);
        else
            (void)Undo(land);
    }
    if (batch_) land.RefreshDirtyRect();
    batch_ = false;
    return 1;
}
