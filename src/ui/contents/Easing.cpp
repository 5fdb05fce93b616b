#include "ui/contents/Easing.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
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

} // namespace

float EaseStep(float value, int factor) {
    const int frameMs = PlayState.realFrameMs;
    const bool jump = frameMs > kLongestEasedFrameMs || OptionValue(OptionId::WindowAnimation) == 0;
    int c = 0;
    if (factor > kUnit)
        c = jump ? kGrowJump : (factor - kUnit) * frameMs + kUnit;
    else
        c = jump ? 0 : std::max(0, kUnit - (kUnit - factor) * frameMs);
    return value * float(c) * kThousandth;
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
        const int wanted = int(std::trunc(float(centre) * view->zoom - float(size / 2)));
        return std::clamp(wanted, 0, std::max(0, mapSize - size + 1));
    };
    r.scrollX = scroll(x, w, r.mapWidth);
    r.scrollY = scroll(y, h, r.mapHeight);
    r.centreX = int(std::trunc((float(w) * 0.5f + float(r.scrollX)) * view->invZoom));
    r.centreY = int(std::trunc((float(h) * 0.5f + float(r.scrollY)) * view->invZoom));
    view->UpdateCentreCell();
    view->RefreshView();
}
