#include "mapview/MapView.h"

#include "core/LifecycleTrace.h"

namespace {
// Map size in pixels at zoom 1 (256 × 256 cells in the isometric layout).
constexpr int kMapPixelWidth = 16065 + 63;
constexpr int kMapPixelHeight = 11219 + 44 + 15 * 33;
} // namespace

CMapView::CMapView() { TraceLifecycle("+CMapView"); }

CMapView::~CMapView() { TraceLifecycle("-CMapView"); }

int CMapView::Init(CLand* landIn) {
    land = landIn;
    mainView.mapWidth = kMapPixelWidth;
    mainView.mapHeight = kMapPixelHeight;
    return 1;
}

void CMapView::SetZoom(float value) {
    zoom = value;
    activeView->mapWidth = int(kMapPixelWidth * zoom);
    activeView->mapHeight = int(kMapPixelHeight * zoom);
    RefreshView();
}

void CMapView::SetDirection(int value) { direction = value & 3; }

void CMapView::UpdateCentreCell() {}

void CMapView::RefreshView() {}

void CMapView::CentreOnCell(int x, int y, int) {
    centreCellX = x;
    centreCellY = y;
    // The direction-0 projection of the cell's centre, at zoom 1.
    activeView->centreX = x * 38 - y * 25 + 6400;
    activeView->centreY = x * 19 + y * 25 + 25;
    RefreshView();
}

void CMapView::Draw() {}
