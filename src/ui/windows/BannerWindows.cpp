#include "ui/windows/BannerWindows.h"

#include "ui/CommandDispatch.h"
#include "ui/contents/Banners.h"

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

int CBannerWindows::Paint(int id, int x, int y, int alpha, float scale) {
    if (id == WindowCashBanner)
        DrawAchievementBanner(x, y, alpha);
    else if (id == WindowFinalBanner)
        DrawEndingBanner(x, y, alpha);
    else
        DrawLogoWindow(x, y, alpha, scale);
    return 1;
}

// The two banners open and close behind a modal dialog; the label panel
// does not.
bool CBannerWindows::OpensBehindModal(int id) const { return id != WindowLabelPanel; }

void CBannerWindows::ResetState() { skipRequest = 0; }

CBannerWindows& TheBannerWindows() {
    static CBannerWindows windows;
    return windows;
}

void RegisterBannerCommands() { AddCommandHandler(CommandStage::Global, &BannerFrameCommands); }
