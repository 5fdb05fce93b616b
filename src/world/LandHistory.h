#pragma once
// The undo ring of the land's height editing.
//
// Every edit of the heights records the height each corner had before the
// operation first moved it (`LandHeightChanges`); the record goes into a ring
// of entry slots. Undoing an entry swaps it for its inverse (the heights the
// land holds now at the same corners) and writes the old heights back, so
// that redoing is the same exchange the other way round.
//
// The ring has C = depth + 1 slots (at least 2) and three indices: entries
// at oldest up to cursor − 1 can be undone, entries at cursor up to
// newest − 1 redone; the slot at newest is always empty. Pushing onto a full
// ring drops the oldest step.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "world/EditPoint.h"

class CLand;

// The land keeps 39 undo steps.
inline constexpr int kLandHistoryDepth = 39;

// Flag word of an entry: byte 0 names the owner (1, the land's edits), bit 8
// flips with every undo and redo, byte 2 the operation.
inline constexpr uint32_t kHistoryLandEdit = 1;
inline constexpr uint32_t kHistoryUndoneBit = 0x100;
inline constexpr uint32_t kHistoryStepEdit = 0u << 16;  // one-step raise or lower
inline constexpr uint32_t kHistoryLevelEdit = 4u << 16; // set to targets, or level

// The heights of a set of corners before a change, each corner recorded at
// its first change only, in the order the corners were first changed.
class LandHeightChanges {
public:
    struct Change {
        EditPoint point;
        uint8_t height = 0;
    };

    // Records the corner's height unless the corner is already recorded.
    void Record(EditPoint point, uint8_t height);
    [[nodiscard]] bool Empty() const { return changes_.empty(); }
    [[nodiscard]] std::size_t Count() const { return changes_.size(); }
    [[nodiscard]] std::span<const Change> Changes() const { return changes_; }
    // Writes every recorded height into the land and widens its dirty
    // rectangle at each corner. With refresh the rectangle is reset first
    // and the land refreshed over it afterwards; without, the caller
    // refreshes once after several applications.
    void Apply(CLand& land, bool refresh) const;
    // The land's current heights at the same corners, in the same order.
    [[nodiscard]] LandHeightChanges CreateInverse(const CLand& land) const;

private:
    std::vector<Change> changes_;
    std::unordered_map<uint32_t, std::size_t> byCorner_;
};

struct LandHistoryEntry {
    uint32_t flags = 0;
    LandHeightChanges changes;
};

class CLandHistory {
public:
    CLandHistory() { Reset(kLandHistoryDepth); }

    // Deletes every entry; the ring gets depth + 1 slots (at least 2).
    void Reset(int depth);
    // Stores the entry at the cursor: the redo entries are dropped, and the
    // oldest step when the ring is full. Then the push callback runs.
    void Push(LandHistoryEntry entry);
    // One step back or forward: 1 done, 0 nothing to undo or redo.
    int Undo(CLand& land);
    int Redo(CLand& land);
    // Undoes or redoes until `position` entries are done (0 = the oldest
    // state kept). More than one step refreshes the land once, at the end.
    // 0 when already there.
    int GoTo(CLand& land, int position);
    [[nodiscard]] bool CanUndo() const { return UndoCount() > 0; }
    [[nodiscard]] bool CanRedo() const { return RedoCount() > 0; }
    // Entries that can be undone (also the current position), and redone.
    [[nodiscard]] int UndoCount() const { return int((cursor_ + Slots() - oldest_) % Slots()); }
    [[nodiscard]] int RedoCount() const { return int((newest_ + Slots() - cursor_) % Slots()); }
    [[nodiscard]] int Capacity() const { return int(Slots()); }

    // Run after every push, when set.
    std::function<void()> pushCallback;

private:
    uint32_t Slots() const { return uint32_t(slots_.size()); }
    // Swaps the entry in the slot for its inverse and applies it.
    void Exchange(CLand& land, uint32_t slot);

    std::vector<std::optional<LandHistoryEntry>> slots_;
    uint32_t oldest_ = 0;
    uint32_t newest_ = 0;
    uint32_t cursor_ = 0;
    bool batch_ = false;
};
