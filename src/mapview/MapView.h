#pragma once
// The isometric map view.
//
// Placeholder until the map view is built: it has only what the program's
// start-up, frame loop and teardown call of it so far (its mode fields, its
// view records, zoom, direction and centring), draws nothing, and reports its
// creation and deletion to the lifecycle trace.
class CLand;

class CMapView {
public:
    struct ViewRecord {
        int viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
        int centreX = 0, centreY = 0;    // map pixels at zoom 1
        int offsetX = 0, offsetY = 0;    // screen pixels at the current zoom
        int mapWidth = 0, mapHeight = 0; // at the current zoom
    };

    CMapView();
    virtual ~CMapView();
    CMapView(const CMapView&) = delete;
    CMapView& operator=(const CMapView&) = delete;

    int Init(CLand* land);
    void SetZoom(float value);
    void SetDirection(int direction);
    void UpdateCentreCell();
    void RefreshView();
    // Centres the active view on a cell (height -1: from the land).
    void CentreOnCell(int x, int y, int height);
    void Draw();

    int modeField[2] = {0, 0};
    ViewRecord mainView;
    ViewRecord* activeView = &mainView;
    float zoom = 1.0f;
    int direction = 0;
    CLand* land = nullptr;
    int centreCellX = -1, centreCellY = -1;
};
