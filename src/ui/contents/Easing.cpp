/*
 * Moves animated values on by one frame and converts the map view's centre. The easing functions
 * keep no state: each takes the current value, works out how far PlayState.realFrameMs carries it
 * and returns the result, which the caller must store for its next call. EaseStep and EaseToward
 * both ask EasingJumps, so a long frame or switched-off animation ends the movement in either. The
 * map view pair converts between the scroll, held in zoomed pixels, and map pixels at zoom 1.
 */
#include "ui/contents/Easing.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "sim/PropertyMarkers.h"
#include "ui/WindowLayerState.h"
#include "world/WorldGrid.h"
#include "sim/GameClock.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kUnit = 1000;
// Above this frame time every easing jumps to its end.
constexpr int kLongestEasedFrameMs = 66;
// What a growing step jumps to, in thousandths.
constexpr int kGrowJump = 30'000;
constexpr float kThousandth = 0.001f;

constexpr int kCellLast = 255;
constexpr int kFadeInOffset = 100;
constexpr int kFadeOutOffset = 20;
constexpr int kFullAlpha = 255;

bool EasingJumps() {
    return PlayState.realFrameMs > kLongestEasedFrameMs || OptionValue(OptionId::WindowAnimation) == 0;
}

} // namespace

float EaseStep(float value, int factor) {
    const int frameMs = PlayState.realFrameMs;
    const bool jump = EasingJumps();
    int c = 0;
    // The change is linear within one frame: factor 998 over 16 ms gives 1000 - 2 * 16 = 968, so
    // 500 becomes 484. A factor of exactly 1000 takes the lower branch, which keeps the value but
    // returns 0 on a jump.
    if (factor > kUnit)
        c = jump ? kGrowJump : (factor - kUnit) * frameMs + kUnit;
    else
        c = jump ? 0 : std::max(0, kUnit - (kUnit - factor) * frameMs);
    return value * float(c) * kThousandth;
}

float EaseToward(float current, float target, float rate, float minimumStep) {
    if (EasingJumps()) return target;
    // Stepping by single milliseconds makes the distance shrink alike however the time is cut into
    // frames. With rate 1.01 and a distance of 100 the first step is 1, the second 0.99. The jump
    // above limits the loop to 66 rounds.
    for (int ms = 0; ms < PlayState.realFrameMs; ++ms) {
        const float d = (target - current) * (rate - 1.0f);
        if (d >= 0.0f) {
            current += std::max(d, minimumStep);
            if (current > target) current = target;
        } else {
            current += std::min(d, -minimumStep);
            if (current < target) current = target;
        }
    }
    return current;
}

float EaseTowardDefault(float current, float target, float rate) {
    return EaseToward(current, target, rate, kDefaultEaseMinimumStep);
}

int FadeInHoldOut(int fadeIn, int start, int hold, int fadeOut, int time, int& offset, int& alpha) {
    // Wide sums: far times cannot overflow.
    const long long t = time, s = start, fin = fadeIn, h = hold, fout = fadeOut;
    if (t < s || t >= s + h + fout) return 0;
    // The hold is counted from start, so it includes the fade-in. With fadeIn 200, 50 ms after
    // start give offset 75 and alpha 63.
    if (fin > 0 && t < s + fin) {
        offset = int((s - t) * kFadeInOffset / fin + kFadeInOffset);
        alpha = int((t - s) * kFullAlpha / fin);
    } else if (fin < h && t < s + h) {
        offset = 0;
        alpha = kFullAlpha;
    } else if (fout > 0 && t >= s + h) {
        // Halfway through a fadeOut of 200 the offset is -10 and the alpha 128.
        offset = int((s + h - t) * kFadeOutOffset / fout);
        alpha = int((s + h - t) * kFullAlpha / fout + kFullAlpha);
    }
    return 1;
}

void MirrorInSquare(int size, int& x, int& y, int kind) {
    const int ox = x, oy = y;
    switch (kind) {
    case 1: x = size - 1 - oy, y = size - 1 - ox; break;
    case 2: x = size - 1 - ox, y = size - 1 - oy; break;
    case 3: x = oy, y = ox; break;
    default: break;
    }
}

void RotateCellByView(int& x, int& y) {
    // Both old values are kept because x is overwritten before y is worked out. View 1 turns (10,
    // 20) into (20, 245), and view 3 turns that back.
    const int ox = x, oy = y;
    switch (CurrentViewRotation()) {
    case 1: x = oy, y = kCellLast - ox; break;
    case 2: x = kCellLast - ox, y = kCellLast - oy; break;
    case 3: x = kCellLast - oy, y = ox; break;
    default: break;
    }
}

void GetMapViewCentre(int& x, int& y) {
    x = y = 0;
    const CMapView* view = SingletonTable.mapView;
    if (!view || view->zoom <= 0.0f) return;
    const MapViewRecord& r = *view->activeView;
    x = int(std::trunc((float(r.scrollX) + float(r.viewport.width / 2)) / view->zoom));
    y = int(std::trunc((float(r.scrollY) + float(r.viewport.height / 2)) / view->zoom));
}

void SetMapViewCentre(int x, int y) {
    CMapView* view = SingletonTable.mapView;
    if (!view || view->zoom <= 0.0f) return;
    MapViewRecord& r = *view->activeView;
    const int w = r.viewport.width, h = r.viewport.height;
    auto scroll = [&](int centre, int size, int mapSize) {
        // Centre 350 at zoom 2 in a viewport 800 wide gives scroll 700 - 400 = 300. A map smaller
        // than the viewport has an upper limit of 0 and stays at scroll 0.
        const int wanted = int(std::trunc(float(centre) * view->zoom - float(size / 2)));
        return std::clamp(wanted, 0, std::max(0, mapSize - size + 1));
    };
    r.scrollX = scroll(x, w, r.mapWidth);
    r.scrollY = scroll(y, h, r.mapHeight);
    // The centre is worked out from the clamped scroll, so near a map edge it differs from the
    // point asked for.
    r.centreX = int(std::trunc((float(w) * 0.5f + float(r.scrollX)) * view->invZoom));
    r.centreY = int(std::trunc((float(h) * 0.5f + float(r.scrollY)) * view->invZoom));
    view->UpdateCentreCell();
    view->RefreshView();
}
