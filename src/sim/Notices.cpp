/*
 * Filters raised notices and keeps them, like the messages, in a process-wide array whose slots
 * fill from the front. RaiseNotice asks the table entry, the option and the hold first, then the
 * entry's mark, and only then changes the queue. The marks are kept apart from the queue, so
 * emptying the queue ends no cooldown. PushMessage differs in dropping its oldest entry only when
 * the last slot is taken.
 */
#include "sim/Notices.h"

#include "core/OptionTable.h"
#include "core/WindowIds.h"
#include "sim/GameClock.h"
#include "text/LanguageText.h"

#include <algorithm>
#include <span>

NoticeQueueRecord NoticeQueue;
std::array<int32_t, kNoticeGroupCount * kNoticeEntriesPerGroup> NoticeMarks{};
MessageQueueRecord MessageQueue;

namespace {

constexpr int kNoticeWindowKind = 2;

// Moves the slots after the first down one and clears the last.
template<class Slots>
void DropOldest(Slots& slots) {
    std::move(slots.begin() + 1, slots.end(), slots.begin());
    slots.back() = {};
}

} // namespace

void RaiseNotice(NoticeId notice, int value) {
    const int group = int(notice.group);
    const EventNoticeEntry* entry = GetEventNotice(group, notice.index);
    if (!entry || entry->enabled == 0) return;
    if (entry->kind != kNoticeAlwaysShown && OptionValue(OptionId::Notices) == 0) return;
    if (PlayState.noticeHold == 1) return;
    // Stocks notice 3 has mark 5 * 40 + 3 = 203. Marks change only past the filters above, so a
    // notice refused by the option or the hold uses up neither its one showing nor a cooldown.
    int32_t& mark = NoticeMarks[std::size_t(group * kNoticeEntriesPerGroup + notice.index)];
    if (entry->kind == kNoticeOncePerRun) {
        if (mark == 1) return;
        mark = 1;
    } else if (entry->kind == kNoticeAfterCooldown) {
        if (mark > 0) return;
        mark = kNoticeCooldownMs;
    }
    DropOldestNotice();
    for (NoticeSlot& slot : NoticeQueue.slots)
        if (slot.used == 0) {
            slot = NoticeSlot{1, group, notice.index, value};
            return;
        }
}

void RaiseTimedNotice(NoticeId notice) { RaiseNotice(notice, kNoticeShownMs); }

void ClearNoticeQueue() {
    for (NoticeSlot& slot : NoticeQueue.slots) {
        slot.used = 0;
        slot.group = 0;
        slot.index = 0;
    }
}

void DropOldestNotice() { DropOldest(NoticeQueue.slots); }

void DecayNoticeCooldowns() {
    const std::span<const EventNoticeEntry> table = GetEventNoticeTable();
    // Marks and table share one index. A mark of 10 becomes 0, not -6, after a 16 ms frame.
    for (std::size_t i = 0; i < NoticeMarks.size() && i < table.size(); ++i)
        if (table[i].kind == kNoticeAfterCooldown && NoticeMarks[i] > 0)
            NoticeMarks[i] = std::max(0, NoticeMarks[i] - PlayState.realFrameMs);
}

void ClearNoticeMarks() { NoticeMarks.fill(0); }

void ClearNotices() { NoticeQueue = NoticeQueueRecord{}; }

int NoticeWindowOf(int kind) { return kind == kNoticeWindowKind ? WindowNotice : -1; }

// Only the pointer is stored, so the text must outlive the waiting message.
int PushMessage(int kind, int number, const char16_t* text) {
    if (MessageQueue.slots.back().used != 0) DropOldestMessage();
    for (int i = 0; i < MessageQueueRecord::kSlots; ++i) {
        MessageSlot& slot = MessageQueue.slots[std::size_t(i)];
        if (slot.used == 0) {
            slot = MessageSlot{1, kind, number, text};
            return i;
        }
    }
    return -1; // not reached: the last slot was freed above
}

void DropOldestMessage() { DropOldest(MessageQueue.slots); }

void ClearMessageQueue() { MessageQueue = MessageQueueRecord{}; }
