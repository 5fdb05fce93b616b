#pragma once
// The minimap's colours and layers, and the footprint of a station.
//
// The minimap has one texel per map cell, composed from three colour layers
// of the land (CLand::UpdateMinimapRect): the track-and-station colour where
// it is not the key colour, else the structure colour where that is not the
// key colour, else the terrain colour.
#include <array>
#include <cstdint>

// Layer flags of CLand::UpdateMinimapRect and CLand::UpdateCell.
inline constexpr int kMinimapTerrain = 1;
inline constexpr int kMinimapStructures = 2;
inline constexpr int kMinimapTrack = 4; // track, station footprints and their shadow
inline constexpr int kMinimapAllLayers = kMinimapTerrain | kMinimapStructures | kMinimapTrack;
inline constexpr int kMinimapSide = 256;

// The minimap's colours (ARGB).
namespace minimap_colour {
// Marks an empty entry of a layer.
inline constexpr uint32_t kKey = 0xFF000000;
// Track on or above the ground, and a station of an unknown kind.
inline constexpr uint32_t kWhite = 0xFFFFFFFF;
inline constexpr uint32_t kTrackBelowGround = 0xFFB8CCFF;
// Track at level 0 under land of ground level 0 or 1.
inline constexpr uint32_t kTrackUnderLowLand = 0xFF3E4C6B;
// By station kind: ground, elevated, underground, depot.
inline constexpr uint32_t kStation[4] = {0xFF80FFFF, 0xFF80FF80, 0xFFFFFF80, 0xFFFF8080};
inline constexpr uint32_t kShadow = 0xFF0F0A0A;
inline constexpr uint32_t kWaterLevel1 = 0xFF3A6C97;
inline constexpr uint32_t kWaterLevel0 = 0xFF164F79;
inline constexpr uint32_t kWaterCoast = 0xFF2B74A5;
inline constexpr uint32_t kFlatLand = 0xFF98A095;
// The terrain gradient's ends at ground levels 0 and 12.
inline constexpr uint32_t kGradientLow = 0xFFD5CD68;
inline constexpr uint32_t kGradientHigh = 0xFF5A3B17;
inline constexpr uint32_t kTrainMarker = 0xFFFFEB1D;
// A train that stands (run state stopped) or has derailed.
inline constexpr uint32_t kHaltedTrainMarker = 0xFFF32218;
// The outline of train and map-edge link train markers.
inline constexpr uint32_t kTrainOutline = 0xFF120D1D;
inline constexpr uint32_t kShipMarker = 0xFF7EA5E4;
inline constexpr uint32_t kShipOutline = 0xFF12234F;
inline constexpr uint32_t kAmbientMarker = 0xFF66D49F;
inline constexpr uint32_t kAmbientOutline = 0xFF0D4C2B;
// Structure groups 1 to 4 (group 0 is the key colour).
inline constexpr uint32_t kGroup[5] = {kKey, 0xFF5C9658, 0xFF444040, 0xFF2F712F, 0xFF790411};
} // namespace minimap_colour

// A marker's square reaches this many pixels to each side of its position.
inline constexpr int kMinimapMarkerReach = 3;

// The texture coordinates (u, v) the drawn minimap's top-left, top-right,
// bottom-left and bottom-right corners take in a view direction: minimap
// pixel (u, v) shows view cell (u, v), so each corner shows the world cell
// its view cell turns into (ViewTransformTable), half a texel inside the
// texture's edges.
std::array<std::array<float, 2>, 4> MinimapCornerCoordinates(int direction);

// The pale form of a station colour: each channel 40 % of the way from white
// to the colour, truncated; alpha opaque.
uint32_t PaleStationColour(uint32_t colour);

// Where a station's block lies: its direction and the rectangle of cells.
// The platform length runs along x for directions 0 and 2 and along y for 1
// and 3; the other side measures the line count + 1 cells.
struct StationFootprint {
    int direction = 0;
    int x = 0, y = 0;
    int width = 0, depth = 0;
    bool operator==(const StationFootprint&) const = default;
};
// The footprint of a station of a line count (1 to 5) and platform length
// (5, else 7) anchored at (x0, y0) and facing the direction.
StationFootprint StationFootprintAt(int direction, int lineCount, int platformLength, int x0, int y0);
// The footprint of a station anchored at (x, y, level), its direction read
// from the world grid cell of its anchor (0 without a grid or for an anchor
// off the map).
StationFootprint AnchoredStationFootprint(int x, int y, int level, int lineCount, int platformLength);
