#pragma once
// A second family: its window is named in core; it names a reserved id core
// names too, and a control id that is no window's.
enum BetaWindowIds : int {
    WindowBetaPopUp = 9,
};
enum BetaControls : int { WindowBetaBody = 1500 };
struct CBetaWindow {};
