#pragma once
// The notices that the simulation raises for the notice windows.
//
// Shared by the clock's daily step and the company accounts (include this
// header; do not keep a queue of your own). The window layer is not built
// yet: until it is, RaiseNotice only appends the notice to the ten-slot queue
// that the notice windows will read, and the rules of the notice windows
// (disabled notices, notices that come once, the notices option) are theirs
// to add. The queue and the display values are stored with the clock in the
// saved game.
#include <array>
#include <cstdint>

struct NoticeSlot {
    int32_t used = 0;  // 1 while the slot holds a notice
    int32_t group = 0; // 0..7
    int32_t index = 0; // 0..39
    int32_t value = 0;
};
static_assert(sizeof(NoticeSlot) == 16);

struct NoticeQueueRecord {
    static constexpr int kSlots = 10;
    // The notice windows' display values, kept with the queue.
    std::array<int32_t, 4> display{};
    std::array<NoticeSlot, kSlots> slots{};
};

extern NoticeQueueRecord NoticeQueue;

// Raises notice `index` of `group` with its value: appends it to the first
// free queue slot. Nothing happens while the notice hold of the play state is
// set (a notice is on the screen and waits for the player) or when the
// queue is full.
void RaiseNotice(int group, int index, int value);
// Empties the queue and the display values (a new game, tests).
void ClearNotices();
