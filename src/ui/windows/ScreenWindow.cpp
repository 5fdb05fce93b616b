#include "ui/windows/ScreenWindow.h"

#include "ui/contents/MainBar.h"

int CScreenWindow::Paint(int, int x, int y, int alpha, float) {
    DrawScreenWindow(x, y, alpha);
    return 1;
}

CScreenWindow& TheScreenWindow() {
    static CScreenWindow window;
    return window;
}
