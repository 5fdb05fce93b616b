#pragma once
// Values shared by the drawing code of several subsystems: the screen aspect
// that the ambient objects' headings use, and one four-vertex pre-transformed
// buffer through which the ambient objects and the stars draw their squares.
// Both belong to the main thread.
#include "gfx/ScreenVertex.h"

#include <array>

struct ViewConstantsRecord {
    // The engine sets it to 4/3 before the device is created.
    float aspect = 4.0f / 3.0f;
    std::array<ScreenVertex, 4> quad{};
};

inline ViewConstantsRecord ViewConstants;
