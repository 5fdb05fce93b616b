#include "ui/windows/BannerWindows.h"

#include "ui/windows/BannerWindowsQuestions.h"
#include "ui/WindowClassTable.h"

// A click on a banner's frame, left or right, asks the banner to end.
void CBannerWindows::OnStageCommand(CommandStage stage, CWindowLayer*, int& id) {
    if (stage != CommandStage::Global) return;
    switch (id) {
    case CashBannerFrame:
    case -CashBannerFrame:
    case FinalBannerFrame:
    case -FinalBannerFrame: skipRequest = 1; break;
    default: break;
    }
}

// The two banners open and close behind a modal dialog; the label panel
// does not.
bool CBannerWindows::OpensBehindModal(int id) const { return id != WindowLabelPanel; }

void CBannerWindows::ResetState() {
    skipRequest = 0;
    frame_ = BannerFrame{};
}

void RequestBannerSkip() { TheBannerWindows().skipRequest = 1; }

bool BannerSkipRequested() { return TheBannerWindows().skipRequest != 0; }

void ClearBannerSkipRequest() { TheBannerWindows().skipRequest = 0; }

CBannerWindows& TheBannerWindows() { return ServedFamily<CBannerWindows>(); }

// The family's line of the class table (ui/WindowClassTable.cpp).
extern constinit const WindowFamilyLine kBannerWindowsLine = {.make = &MakeFamily<CBannerWindows>,
    .ids = {WindowCashBanner, WindowLabelPanel, WindowFinalBanner},
    .controls = {kBannerFrameControls, kLabelPanelControls, kBannerPictureControls}};
