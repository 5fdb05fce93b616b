#pragma once
// What the sound players ask of the game: the gates on options and on the
// held game, ramps and clamps, the view rectangles and the tally of what is
// in view, and the volume and rate factors that follow the game speed.
//
// Free functions without state of their own, main thread only. A query that
// needs a missing neighbour gives its stated failure value. The functions
// with a `stored` flag give the value kept in CGameSound when it is 1 (1.0,
// or an empty result, without the sound object) and compute it when it is 0;
// CGameSound::UpdateView computes them once a frame and keeps them.
//
// Map pixels: the map projected at zoom 1 for the current view direction,
// as the tile projection tables hold them.
#include <cstdint>
#include <vector>

// A rectangle of map pixels, right and bottom exclusive (left, top, right,
// bottom).
struct SoundRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const SoundRect&) const = default;
};

// The margin around the view over which a sound falls off to silence.
inline constexpr int32_t kSoundViewMargin = 800;
// The counters of the view tally: one per structure category 0..44.
inline constexpr int kViewTallyCount = 45;
using ViewTally = std::vector<int32_t>;

// --- gates ---
// 0 while option 55 is off; index 6 (music): option 56; -1: 1; else option 57.
[[nodiscard]] int IsSoundOptionOn(int32_t playerIndex);
// Players 0 and 6: IsSoundOptionOn; the world players also need a running
// game and a map view that is not blocked.
[[nodiscard]] int IsPlayerActive(int32_t playerIndex);
// The game stands: speed factor below 180, paused, or the clock held (in a
// paint frame the hold saved before it).
[[nodiscard]] int IsGameHeld();
// The play list may play: option 79, sound and music on, a game running, the
// map view not blocked, no modal file work and the title window closed.
[[nodiscard]] int IsMusicPlayAllowed();

// --- numbers ---
// 0 at a, 1 at b, straight between, clamped outside; 1 when a equals b.
[[nodiscard]] float LinearRamp(float a, float b, float x);
// As LinearRamp along a half sine: flat at both ends.
[[nodiscard]] float SmoothRamp(float a, float b, float x);
[[nodiscard]] float Clamp01(float value);

// --- the sound object's values ---
[[nodiscard]] float GetMasterVolume(int stored);
[[nodiscard]] float GetSpeedVolume(int stored, int32_t index);
[[nodiscard]] float GetSpeedRateFactor(int stored, int32_t group, int32_t index);
// The map view's viewport at zoom 1; 0 (and an empty rectangle) without a
// map view.
[[nodiscard]] int GetSoundViewRect(int stored, SoundRect& out);
// The view rectangle widened by the margin on every side.
[[nodiscard]] int GetSoundOuterRect(int stored, SoundRect& out);
// 1.0 for an object touching the view, 0.0 beyond the outer rectangle, a
// smooth fall across the margin between. A null rectangle is the sound
// object's stored one (0.0 without it).
[[nodiscard]] float GetViewOverlapFactor(const SoundRect& object, const SoundRect* view, const SoundRect* outer);
// GetViewOverlapFactor of the 1 × 1 rectangle at a map-pixel point.
[[nodiscard]] float GetPointViewFactor(int32_t x, int32_t y, const SoundRect* view, const SoundRect* outer);
// The census of the cells around the view: per structure category the cells
// (or footprint areas) seen; the number of cells visited (1 for none), 0
// without the world grid, the structure table or the map view.
[[nodiscard]] int32_t TallyViewCells(ViewTally& out);

// The map-pixel point of a cell (x, y) at level z in a view direction: the
// tile projection less the level's height. Off the map the projection is
// computed, and a level outside 0..15 is level × 33, so no table is read out
// of range.
struct SoundScreenPoint {
    int32_t x = 0;
    int32_t y = 0;
};
[[nodiscard]] SoundScreenPoint SoundCellScreenPoint(int direction, int32_t x, int32_t y, int32_t z);
