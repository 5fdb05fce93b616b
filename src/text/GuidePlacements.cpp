#include "text/GuidePlacements.h"

#include <array>

namespace {

// The main bar's markers sit on its buttons, the cash field, the clock and
// the speed control; the game menu's on its entries and its close button.
constexpr std::array<GuidePlacement, 21> kPlacements = {{
    {1, 0, 0, 0, 164},
    {1, 1, 0, 0, 165},
    {1, 2, 0, 0, 170},
    {1, 3, 0, 0, 171},
    {1, 4, 0, 0, 172},
    {1, 5, 0, 0, 173},
    {1, 6, 0, 0, 174},
    {1, 7, 0, 0, 175},
    {1, 8, 0, 0, 176},
    {1, 9, 0, 0, 177},
    {1, 10, 0, 0, 178},
    {1, 11, 0, 0, 179},
    {83, 0, 0, 0, 730},
    {83, 1, 0, 0, 731},
    {83, 2, 0, 0, 732},
    {83, 3, 0, 0, 733},
    {83, 4, 0, 0, 735},
    {83, 5, 0, 0, 736},
    {83, 6, 0, 0, 737},
    {83, 7, 0, 0, 738},
    {83, 8, 0, 0, 726},
}};

} // namespace

std::span<const GuidePlacement> GetGuidePlacements() { return kPlacements; }
