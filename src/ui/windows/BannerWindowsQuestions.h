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

// The staff roll's rows, a pair of pictures each, and the area each picture
// of a row is drawn over at the roll's scale 1 (the picture file's own size
// is half of it); an empty area for a row outside the roll.
inline constexpr int kStaffRollRows = 5;
struct StaffPictureArea {
    float width = 0.0f;
    float height = 0.0f;
};
[[nodiscard]] StaffPictureArea StaffRollPictureArea(int row);
