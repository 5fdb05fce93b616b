#include "ui/windows/TitleWindow.h"

int CTitleWindow::Paint(int, int x, int y, int alpha, float) { return DrawTitleWindow(x, y, alpha); }

// The title window opens and closes behind a modal dialog.
bool CTitleWindow::OpensBehindModal(int) const { return true; }

void CTitleWindow::ResetState() {
    sequence = TitleSequenceRecord{};
    chosenNewGameEntry = -1;
    savedGameToLoad.clear();
    dialogMode = 0;
}

CTitleWindow& TheTitleWindow() {
    static CTitleWindow window;
    return window;
}
