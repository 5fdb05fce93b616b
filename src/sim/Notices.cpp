#include "sim/Notices.h"

#include "sim/GameClock.h"

NoticeQueueRecord NoticeQueue;

void RaiseNotice(int group, int index, int value) {
    if (PlayState.noticeHold != 0) return;
    for (NoticeSlot& slot : NoticeQueue.slots) {
        if (slot.used == 0) {
            slot = NoticeSlot{1, group, index, value};
            return;
        }
    }
}

void ClearNotices() { NoticeQueue = NoticeQueueRecord{}; }
