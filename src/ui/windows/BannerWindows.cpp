#include "ui/windows/BannerWindows.h"

#include "ui/CommandDispatch.h"
#include "ui/windows/BannerWindowsQuestions.h"

namespace {

// A click on a banner's frame, left or right, asks the banner to end.
void BannerFrameCommands(CWindowLayer*, int& id) {
    switch (id) {
    case CashBannerFrame:
    case -CashBannerFrame:
    case FinalBannerFrame:
    case -FinalBannerFrame: TheBannerWindows().skipRequest = 1; break;
    default: break;
    }
}

} // namespace

// The two banners open and close behind a modal dialog; the label panel
// does not.
bool CBannerWindows::OpensBehindModal(int id) const { return id != WindowLabelPanel; }

void CBannerWindows::ResetState() { skipRequest = 0; }

void RegisterBannerCommands() { AddCommandHandler(CommandStage::Global, &BannerFrameCommands); }

void RequestBannerSkip() { TheBannerWindows().skipRequest = 1; }

bool BannerSkipRequested() { return TheBannerWindows().skipRequest != 0; }

void ClearBannerSkipRequest() { TheBannerWindows().skipRequest = 0; }
