#pragma once
// What other parts of the window layer ask of the banner family, without
// reaching its object.
//
// Main thread only.

// The skip request a click on a banner's or the title's frame leaves for the
// running banner or the title's opening: setting it, whether it is set, and
// clearing it.
void RequestBannerSkip();
bool BannerSkipRequested();
void ClearBannerSkipRequest();
