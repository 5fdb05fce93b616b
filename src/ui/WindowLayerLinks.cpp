// What the books, the business cycle and the floors below the windows read
// of the window layer.
#include <algorithm>

#include "core/SingletonTable.h"
#include "core/WindowEvents.h"
#include "sim/BusinessCycle.h"
#include "sim/CompanyAccounts.h"
#include "sim/Notices.h"
#include "ui/ListRows.h"
#include "ui/WindowLayer.h"
#include "ui/WindowOpen.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/windows/FinanceWindowQuestions.h"
#include "ui/windows/PlaylistWindowQuestions.h"

int AccountsLinks::IsWindowOpen(int windowId) { return ::IsWindowOpen(windowId); }

// Fills group and index only when it returns true; with the notice window closed the caller's
// values stay as they were.
bool BusinessCycleLinks::ShownNotice(int& group, int& index) {
    if (!::IsWindowOpen(WindowNotice)) return false;
    group = NoticeQueue.display[kShownNoticeGroup];
    index = NoticeQueue.display[kShownNoticeIndex];
    return true;
}

namespace {

int WindowIdOf(NamedWindow window) {
    switch (window) {
    case NamedWindow::MainBar: return WindowMainBar;
    case NamedWindow::Title: return WindowTitle;
    case NamedWindow::MovieCapture: return WindowMovieCapture;
    case NamedWindow::StillCapture: return WindowStillCapture;
    case NamedWindow::Print: return WindowPrint;
    }
    // Reached only by a value outside the five names, such as a cast integer; the result is then
    // still a valid window id.
    return WindowMainBar;
}

class LayerWindowEvents final : public WindowEvents {
public:
    // Constructing the one object below connects it to the window events, and its destruction
    // disconnects it.
    LayerWindowEvents() { SetWindowEvents(this); }
    ~LayerWindowEvents() override { SetWindowEvents(nullptr); }
    LayerWindowEvents(const LayerWindowEvents&) = delete;
    LayerWindowEvents& operator=(const LayerWindowEvents&) = delete;

    int IsWindowOpen(NamedWindow window) override { return ::IsWindowOpen(WindowIdOf(window)); }
    void OpenWindow(NamedWindow window, int open) override {
        (void)::OpenWindow(SingletonTable.windowLayer, WindowIdOf(window), open);
    }
    void RedrawWindowLayer() override {
        if (CWindowLayer* layer = SingletonTable.windowLayer) ::RedrawWindowLayer(layer);
    }
    // The page is asked for only while the finance window is open.
    bool PropertyListShown() override { return ::IsWindowOpen(WindowFinance) && FinancePageShowsProperties(); }
    void CloseWindowsFrom(int firstId) override {
        // A negative start becomes 0, and a start at or above kWindowCount closes nothing.
        for (int id = std::max(firstId, 0); id < kWindowCount; ++id) {
            // Cleared on every turn, because a close ends in BringWindowToFront, which sets it
            // again from the dialog left in front. With the modal message box 102 open, closing 90
            // could otherwise be refused.
            ModalFront = 0;
            if (::IsWindowOpen(id)) (void)::CloseWindow(SingletonTable.windowLayer, id);
        }
    }
    void ShowPlaylistRow(int row) override { SetPlaylistAnchorRow(row); }
    void FollowPlaylistTrack() override { ScrollPlaylistToCurrentTrack(); }
};
LayerWindowEvents g_layerWindowEvents;

} // namespace
