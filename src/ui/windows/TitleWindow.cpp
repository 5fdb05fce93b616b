#include "ui/windows/TitleWindow.h"

#include "ui/windows/BannerWindowsQuestions.h"
#include "ui/windows/TitleWindowQuestions.h"
#include "ui/WindowClassTable.h"

#include <utility>

// A click on the frame, left or right, asks the opening to end.
void CTitleWindow::OnStageCommand(CommandStage stage, CWindowLayer*, int& id) {
    if (stage == CommandStage::Global && (id == TitleFrame || id == -TitleFrame)) RequestBannerSkip();
}

// The title window opens and closes behind a modal dialog.
bool CTitleWindow::OpensBehindModal(int) const { return true; }

void CTitleWindow::ResetState() {
    sequence = TitleSequenceRecord{};
    chosenNewGameEntry = -1;
    savedGameToLoad.clear();
    dialogMode = 0;
    frame_ = FrameShown{};
}

int ChosenNewGameEntry() { return TheTitleWindow().chosenNewGameEntry; }

void ChooseNewGameEntry(int entry) { TheTitleWindow().chosenNewGameEntry = entry; }

std::string SavedGameToLoad() { return TheTitleWindow().savedGameToLoad; }

void SetSavedGameToLoad(std::string path) { TheTitleWindow().savedGameToLoad = std::move(path); }

void ResetTitleSequence() { TheTitleWindow().sequence = TitleSequenceRecord{}; }

void ShowTitleOpeningAt(std::int64_t ms) {
    TheTitleWindow().sequence = TitleSequenceRecord{TitleOpening, ms, 2, 1, 1, 1, 1, 1, 1};
}

CTitleWindow& TheTitleWindow() { return ServedFamily<CTitleWindow>(); }

// The family's line of the class table (ui/WindowClassTable.cpp).
extern constinit const WindowFamilyLine kTitleWindowLine = {
    .make = &MakeFamily<CTitleWindow>, .ids = {WindowTitle}, .controls = {kTitleFrameControls, kTitleWindowControls}};
