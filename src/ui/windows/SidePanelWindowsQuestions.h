#pragma once
// What other parts of the window layer ask of the side panels' family,
// without reaching its object.
//
// Main thread only.
#include "ui/WindowLayerState.h"

// The minimap's picture (its body) and the view box dragged over it.
inline constexpr int kMinimapPictureControl = 261;
inline constexpr int kMinimapViewBoxControl = 262;

// The cell the inspection window shows and the previous click: the map's
// pick writes it, the layer places the window by it.
InspectPickRecord& InspectPick();
