#pragma once
// The guide family: window 140, the top-layer window that owns the guide's
// 96 numbered markers. It draws nothing of its own: while a window's guide
// is on, that window's painter draws the markers over its contents
// (ui/contents/GuideOverlay.h), and a click on a balloon is a click on its
// marker. Each family names its own guide button ("?") in its hit rules
// (guideButtons); the dispatcher shows or hides the guide of the button's
// window. The guide opens and closes behind a modal dialog.
//
// Main thread only.
#include "ui/ControlLayout.h"
#include "ui/WindowTable.h"
#include "ui/windows/WindowClass.h"

#include <array>

// The window's controls, at their ids in the control table.
enum GuideControl : int {
    GuideFirstMarker = kControlFirstGuideMarker, // + marker
    GuideLastMarker = kControlFirstGuideMarker + kGuideMarkerCount - 1,
};

class CGuideWindow final : public CWindowClass {
public:
    int Paint(int id, int x, int y, int alpha, float scale) override;
    [[nodiscard]] bool OpensBehindModal(int id) const override;
};

// The layer's guide object.
CGuideWindow& TheGuideWindow();

// The markers: records that name their window; the overlay places them.
inline constexpr std::array<ControlDescriptor, 1> kGuideWindowControls = {{
    {.shape = ControlShape::Owned, .id = GuideFirstMarker, .owner = WindowGuide, .count = kGuideMarkerCount},
}};
