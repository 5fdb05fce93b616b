#include "sim/Notices.h"

#include "sim/GameClock.h"

NoticeQueueRecord NoticeQueue;

void RaiseNotice(NoticeId notice, int value) {
    if (PlayState.noticeHold != 0) return;
    for (NoticeSlot& slot : NoticeQueue.slots) {
        if (slot.used == 0) {
            slot = NoticeSlot{1, int32_t(notice.group), notice.index, value};
            return;
        }
    }
}

void ClearNotices() { NoticeQueue = NoticeQueueRecord{}; }
