// What the books and the business cycle read of the window layer.
#include "sim/BusinessCycle.h"
#include "sim/CompanyAccounts.h"
#include "sim/Notices.h"
#include "ui/WindowTable.h"

int AccountsLinks::IsWindowOpen(int windowId) { return ::IsWindowOpen(windowId); }

bool BusinessCycleLinks::ShownNotice(int& group, int& index) {
    if (!::IsWindowOpen(WindowNotice)) return false;
    group = NoticeQueue.display[kShownNoticeGroup];
    index = NoticeQueue.display[kShownNoticeIndex];
    return true;
}
