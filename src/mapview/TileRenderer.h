#pragma once
// The tile renderer: the map view's per-direction projection and the view
// position that screen polygons are drawn at.
//
// Only what the application core and the drawing primitives use of it so
// far: its view (zoom, direction, origin) and its per-tile object lists.
// It is a placeholder until the map view is built, and reports its creation
// and deletion to the lifecycle trace.
class CTileRenderer {
public:
    CTileRenderer();
    virtual ~CTileRenderer();
    CTileRenderer(const CTileRenderer&) = delete;
    CTileRenderer& operator=(const CTileRenderer&) = delete;

    int Init();
    // Empties the per-tile object lists (the first step of the teardown).
    void ClearTileObjectLists();

    float zoom = 1.0f;
    int viewDirection = 0;
    int viewOriginX = 0;
    int viewOriginY = 0;
};
