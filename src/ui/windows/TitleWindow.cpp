#include "ui/windows/TitleWindow.h"

#include "ui/contents/TitleWindow.h"

int CTitleWindow::Paint(int, int x, int y, int alpha, float) { return DrawTitleWindow(x, y, alpha); }

// The title window opens and closes behind a modal dialog.
bool CTitleWindow::OpensBehindModal(int) const { return true; }

CTitleWindow& TheTitleWindow() {
    static CTitleWindow window;
    return window;
}
