/*
 * Answers the sound players' questions from the options, the play state, the map view and the
 * world grid. The gates decide whether a player may sound, and the ramps shape the volume and rate
 * curves. The volume, rate and rectangle queries either read the copy kept in CGameSound or
 * compute a fresh value. The overlap factor then weighs an object against the view and outer
 * rectangles. Nothing is cached here, so a stored answer is as old as the last write to
 * CGameSound.
 */
#include "sound/SoundQueries.h"

#include "core/GameInfo.h"
#include "core/GameStateView.h"
#include "core/OptionTable.h"
#include "core/ProgramHost.h"
#include "core/SingletonTable.h"
#include "core/WindowEvents.h"
#include "mapview/MapView.h"
#include "sim/GameClock.h"
#include "sim/GameSpeed.h"
#include "sound/GameSound.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/TileRenderer.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The speed factor below which the game counts as standing.
constexpr int32_t kHeldSpeedFactor = 180;
// The cells the tally adds around the visible range on every side.
constexpr int kTallyBorderCells = 12;
// Cells run from 0 to 255 on both axes and ground levels from 0 to 15; the tally clamps its range
// to the first and skips cells outside the second.
constexpr int kLastCellIndex = 255;
constexpr int kLastLevel = 15;

// Only the exact value 1 is on; other nonzero values count as off.
int OptionOn(OptionId option) { return OptionValue(option) == 1 ? 1 : 0; }

int32_t Width(const SoundRect& r) { return r.right - r.left; }
int32_t Height(const SoundRect& r) { return r.bottom - r.top; }

// Touching rectangles count as intersecting: a point at the view's edge is
// in view.
bool Touches(const SoundRect& a, const SoundRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

} // namespace

// The Sound option is tested first and silences every index, -1 included. It is on for any nonzero
// value, while music and effects need exactly 1.
int IsSoundOptionOn(int32_t playerIndex) {
    if (OptionValue(OptionId::Sound) == 0) return 0;
    if (playerIndex == kPlayerMusic) return OptionOn(OptionId::Music);
    if (playerIndex == -1) return 1;
    return OptionOn(OptionId::SoundEffects);
}

// The system and music players depend on the options alone, so they can sound with no game
// running.
int IsPlayerActive(int32_t playerIndex) {
    if (playerIndex == kPlayerSystem || playerIndex == kPlayerMusic) return IsSoundOptionOn(playerIndex);
    return GameInfo.gameRunning == 1 && IsSoundOptionOn(playerIndex) && PlayState.openingHold != 1 ? 1 : 0;
}

// Any one of the three conditions holds the game. When the host has no saved hold, value_or keeps
// the current one.
int IsGameHeld() {
    int32_t stop = PlayState.captureHold;
    // A paint frame holds the clock for itself; the hold that stood before
    // it is the one that counts.
    if (const ProgramHost* host = GetProgramHost()) stop = host->CaptureHoldBeforePaint().value_or(stop);
    return PlayState.speedFactor < kHeldSpeedFactor || PlayState.pauseFlag == 1 || stop == 1 ? 1 : 0;
}

int IsMusicPlayAllowed() {
    // The window layer holds no modal file work of its own yet: that stop
    // flag reads 0 until it exists.
    constexpr int32_t modalFileHold = 0;
    // Stricter than IsPlayerActive for the music player, which asks for the options alone: here a
    // game must also be running and the title window closed.
    return OptionOn(OptionId::PlayList) && OptionValue(OptionId::Sound) != 0 && OptionOn(OptionId::Music) &&
            GameInfo.gameRunning == 1 && PlayState.openingHold != 1 && modalFileHold != 1 &&
            !GetWindowEvents().IsWindowOpen(NamedWindow::Title)
        ? 1
        : 0;
}

// a may be larger than b, and the ramp then falls as x grows: a = 90, b = 20, x = 55 gives -35 /
// -70 = 0.5. The equality test prevents a division by zero.
float LinearRamp(float a, float b, float x) {
    if (a == b) return 1.0f;
    const float t = (x - a) / (b - a);
    return Clamp01(t);
}

float SmoothRamp(float a, float b, float x) {
    if (a == b) return 1.0f;
    const float t = LinearRamp(a, b, x);
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const float pi = std::numbers::pi_v<float>;
    return (std::sin(t * pi - pi / 2.0f) + 1.0f) / 2.0f;
}

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

float GetMasterVolume(int stored) {
    if (stored) {
        const CGameSound* sound = SingletonTable.gameSound;
        return sound ? sound->masterVolume : 1.0f;
    }
    // Zoom matters only with this option at 1: the volume is 0.2 up to zoom 0.25, 0.2 + 0.8 × 0.5
    // = 0.6 at 0.375, and full from 0.5 on.
    if (OptionValue(OptionId::ZoomOutBelowHalf) != 1) return 1.0f;
    const GameStateView* state = CurrentGameState();
    const float zoom = state ? state->Zoom() : 1.0f;
    return 0.2f + 0.8f * SmoothRamp(0.25f, 0.5f, zoom);
}

float GetSpeedVolume(int stored, int32_t index) {
    if (index < 0 || index >= kSpeedVolumeCount) return 1.0f;
    if (stored) {
        const CGameSound* sound = SingletonTable.gameSound;
        return sound ? sound->speedVolumes[std::size_t(index)] : 1.0f;
    }
    constexpr float kThreshold[kSpeedVolumeCount] = {20.0f, 40.0f, 60.0f};
    constexpr float kFloor[kSpeedVolumeCount] = {0.2f, 0.4f, 0.6f};
    const float s = float(GameSpeedSetting());
    const float l = kThreshold[index], f = kFloor[index];
    if (s < l) return 1.0f;
    if (s >= 90.0f) return f;
    // The ramp's ends are swapped so that it gives 1 at the threshold and 0 at speed 90, which
    // joins both early returns without a jump. Index 0 at speed 55: 0.2 + 0.8 × 0.5 = 0.6.
    return f + (1.0f - f) * SmoothRamp(90.0f, l, s);
}

float GetSpeedRateFactor(int stored, int32_t group, int32_t index) {
    if (group < 0 || group >= kRateFactorGroups || index < 0 || index >= kSpeedVolumeCount) return 1.0f;
    if (stored) {
        const CGameSound* sound = SingletonTable.gameSound;
        return sound ? sound->rateFactors[std::size_t(group)][std::size_t(index)] : 1.0f;
    }
    constexpr float kThreshold[kSpeedVolumeCount] = {90.0f, 80.0f, 70.0f};
    const float s = float(GameSpeedSetting());
    const float t = kThreshold[index];
    // The factor climbs from 0.5 to 1 by speed 10, rests there until 15, then climbs again. Index
    // 1 at speed 41: the ramp gives 26 / 65 = 0.4, so group 0 gets 1.4 and the other groups 1 + 3
    // × 0.4 = 2.2.
    if (s < 1.0f) return 0.5f;
    if (s < 10.0f) return 0.5f + 0.5f * SmoothRamp(1.0f, 10.0f, s);
    if (s < 15.0f) return 1.0f;
    const float top = group == 0 ? 1.0f : 3.0f;
    if (s < t) return 1.0f + top * LinearRamp(15.0f, t, s);
    return 1.0f + top;
}

int GetSoundViewRect(int stored, SoundRect& out) {
    out = {};
    if (stored) {
        const CGameSound* sound = SingletonTable.gameSound;
        if (!sound) return 0;
        out = sound->viewRect;
        return 1;
    }
    const CMapView* view = SingletonTable.mapView;
    // A view without a zoom shows nothing.
    if (!view || !view->activeView || !(view->zoom > 0.0f)) return 0;
    const MapViewRecord& r = *view->activeView;
    // Dividing by the zoom takes the viewport back to zoom 1: scrollX 600 and width 800 at zoom
    // 0.5 give left 1200 and right 2800. The casts cut fractions toward zero.
    const float z = view->zoom;
    out.left = int32_t(float(r.scrollX) / z);
    out.top = int32_t(float(r.scrollY) / z);
    out.right = int32_t(float(r.scrollX + r.viewport.width) / z);
    out.bottom = int32_t(float(r.scrollY + r.viewport.height) / z);
    return 1;
}

int GetSoundOuterRect(int stored, SoundRect& out) {
    if (stored) {
        out = {};
        const CGameSound* sound = SingletonTable.gameSound;
        if (!sound) return 0;
        out = sound->outerRect;
        return 1;
    }
    // The margin is added even when no view is found, so the return value, not the rectangle,
    // tells failure.
    const int found = GetSoundViewRect(0, out);
    out.left -= kSoundViewMargin;
    out.top -= kSoundViewMargin;
    out.right += kSoundViewMargin;
    out.bottom += kSoundViewMargin;
    return found;
}

float GetViewOverlapFactor(const SoundRect& object, const SoundRect* view, const SoundRect* outer) {
    const CGameSound* sound = SingletonTable.gameSound;
    // The sound object is needed only when at least one rectangle is left to its stored copy.
    if ((!view || !outer) && !sound) return 0.0f;
    const SoundRect& v = view ? *view : sound->viewRect;
    const SoundRect& o = outer ? *outer : sound->outerRect;
    if (Touches(object, v)) return 1.0f;
    if (!Touches(object, o)) return 0.0f;
    const SoundRect u{std::min(object.left, v.left), std::min(object.top, v.top), std::max(object.right, v.right),
        std::max(object.bottom, v.bottom)};
    // The union's width less both widths is the empty space between the two, negative where they
    // overlap on that axis. View 0..1000 and object 1400..1500: 1500 - 1000 - 100 = 400, which
    // with a margin of 800 gives a factor of 0.5.
    const float gapX = float(Width(u) - Width(v) - Width(object));
    const float gapY = float(Height(u) - Height(v) - Height(object));
    const float marginX = float(Width(o) - Width(v)) / 2.0f;
    const float marginY = float(Height(o) - Height(v)) / 2.0f;
    // The weaker axis decides; an axis with a negative gap ramps to 1 and leaves the result to the
    // other.
    return std::min(SmoothRamp(marginX, 0.0f, gapX), SmoothRamp(marginY, 0.0f, gapY));
}

// Because touching counts, a view from 0 to 1000 gives full volume for x from -1 to 1000 when y is
// in view too.
float GetPointViewFactor(int32_t x, int32_t y, const SoundRect* view, const SoundRect* outer) {
    return GetViewOverlapFactor(SoundRect{x, y, x + 1, y + 1}, view, outer);
}

int32_t TallyViewCells(ViewTally& out) {
    const CWorldGrid* grid = SingletonTable.worldGrid;
    const CStructureTable* structures = SingletonTable.structureTable;
    const CMapView* view = SingletonTable.mapView;
    // A failure here returns before the assign, so out keeps its former contents.
    if (!grid || !structures || !view || !view->activeView) return 0;
    out.assign(kViewTallyCount, 0);
    const MapViewRecord& r = *view->activeView;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    view->GetVisibleCells(
        r.scrollY, r.scrollY + r.viewport.height, r.scrollX, r.scrollX + r.viewport.width, minX, minY, maxX, maxY);
    minX = std::clamp(minX - kTallyBorderCells, 0, kLastCellIndex);
    minY = std::clamp(minY - kTallyBorderCells, 0, kLastCellIndex);
    maxX = std::clamp(maxX + kTallyBorderCells, 0, kLastCellIndex);
    maxY = std::clamp(maxY + kTallyBorderCells, 0, kLastCellIndex);
    // The loops walk cells as the view sees them, and turn maps each to its grid cell. The mask
    // keeps the table index in 0..3.
    const ViewTransformFn turn = ViewTransformTable[std::size_t(view->direction & 3)];
    const CLand* land = view->land;
    int32_t visited = 0;
    for (int vy = minY; vy <= maxY; ++vy) {
        for (int vx = minX; vx <= maxX; ++vx) {
            ++visited;
            int x = 0, y = 0;
            turn(vx, vy, x, y);
            // Without land every cell is read at level 0. Cells skipped below have already been
            // counted in visited.
            const int ground = land ? land->GetGroundLevelRotated(0, x, y) : 0;
            if (ground < 0 || ground > kLastLevel) continue;
            const CellRecord& cell = *grid->CellAt(ground, x, y);
            const int category = cell.category;
            if (category >= kViewTallyCount) continue;
            int32_t add = 1;
            if (category >= 1 && category <= 42) {
                // A structure counts its footprint; a cell whose type the
                // table does not hold counts as one.
                if (structures->GetTypeNumber(category, cell.subtype) != kNoStructureType)
                    add = structures->GetFootprintWidth(category, cell.subtype, 0) *
                        structures->GetFootprintDepth(category, cell.subtype, 0);
            }
            out[std::size_t(category)] += add;
        }
    }
    // An empty range still gives 1, which keeps 0 for the failure above.
    return visited > 0 ? visited : 1;
}

// The height is subtracted because y grows downward, so raised ground lies further up.
SoundScreenPoint SoundCellScreenPoint(int direction, int32_t x, int32_t y, int32_t z) {
    return SoundScreenPoint{
        LookupTileScreenX(direction, 1, x, y), LookupTileScreenY(direction, 1, x, y) - GetTileHeight(z)};
}
