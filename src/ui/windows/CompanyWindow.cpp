#include "ui/windows/CompanyWindow.h"

#include "core/SingletonTable.h"
#include "sim/Calendar.h"
#include "ui/MenuCommands.h"
#include "ui/TextEntrySet.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/contents/BarCharts.h"
#include "ui/contents/CompanyWindow.h"
#include "ui/contents/GuideOverlay.h"

#include <algorithm>

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_company_window {
namespace {

constexpr int kSettingsPage = 0, kHistoryPage = 2;
// The options-window rows of the two chart panels (options 65 and 66).
constexpr int kRowFirstChart = 79, kRowSecondChart = 80;

// The body raises the window; it and the page tabs move it.
constexpr int kRaisesOwner[] = {CompanyBody};
constexpr int kMoveFrames[] = {CompanyBody, CompanyFirstTab, CompanyFirstTab + 1, CompanyLastTab};

bool InRange(int id, int first, int last) { return id >= first && id <= last; }

} // namespace
} // namespace kv_company_window

int CCompanyWindow::Paint(int id, int x, int y, int alpha, float) {
    DrawCompanyWindow(x, y, alpha);
    DrawGuideOverlay(id);
    return 1;
}

void CCompanyWindow::OnCommand(CWindowLayer* layer, int, int& command) {
    using namespace kv_company_window;
    const int id = command;
    WindowRecord& w = WindowTable[WindowCompany];
    if (InRange(id, CompanyFirstTab, CompanyLastTab)) {
        w.page = id - CompanyFirstTab;
        return;
    }
    const int32_t year = GameCalendar.year;
    switch (id) {
    case CompanyFirstChartBox:
    case CompanySecondChartBox:
        if (w.page == kSettingsPage)
            ToggleOptionRow(layer, id == CompanyFirstChartBox ? kRowFirstChart : kRowSecondChart);
        break;
    case CompanyEarlierYear:
        if (w.page == kHistoryPage) shownYear = std::max(shownYear - 1, year - kCompanyHistoryYears);
        break;
    case CompanyLaterYear:
        if (w.page == kHistoryPage) shownYear = std::min(shownYear + 1, year);
        break;
    case CompanyClose:
        if (CTextEntrySet* entries = SingletonTable.textEntrySet) entries->Accept(1);
        TextEntryOwner = 0;
        ModalFront = 0;
        (void)CloseWindow(layer, WindowCompany);
        break;
    default: break;
    }
}

void CCompanyWindow::OnOpen(CWindowLayer*, int id) {
    shownYear = GameCalendar.year;
    ResetWindowChartRanges(id);
}

namespace kv_company_window {
// The family's guide buttons.
constexpr std::array<int, 1> kGuideButtons = {CompanyHelp};
} // namespace kv_company_window

WindowHitRules CCompanyWindow::HitRules() const {
    using namespace kv_company_window;
    return {.raisesOwner = kRaisesOwner, .moveFrames = kMoveFrames, .thumbs = {}, .guideButtons = kGuideButtons};
}

CCompanyWindow& TheCompanyWindow() {
    static CCompanyWindow window;
    return window;
}
