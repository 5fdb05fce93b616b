#include "ui/windows/GuideWindow.h"
#include "ui/windows/GuideWindowQuestions.h"

#include "ui/WindowClassTable.h"

#include <algorithm>

// The markers are drawn by the window whose guide is on.
int CGuideWindow::Paint(int, int, int, int, float) { return 1; }

bool CGuideWindow::OpensBehindModal(int) const { return true; }

bool IsGuideButton(int control) {
    const WindowHitRules rules = ControlHitRules(control);
    return std::find(rules.guideButtons.begin(), rules.guideButtons.end(), control) != rules.guideButtons.end();
}

CGuideWindow& TheGuideWindow() { return ServedFamily<CGuideWindow>(); }

// The family's line of the class table (ui/WindowClassTable.cpp).
extern constinit const WindowFamilyLine kGuideWindowLine = {
    .make = &MakeFamily<CGuideWindow>, .ids = {WindowGuide}, .controls = {kGuideWindowControls}};
