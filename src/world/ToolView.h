#pragma once
// What the land's placement rules and tools ask of the map view: the view's
// turn, the view column and row it cuts away and the level it cuts the land
// at, the view cell under its cursor or under a point of the screen, and the
// previews the tools draw over it (a station's access columns
// are written into the grid the way the map view lays them out). The
// game's own (GameToolView, mapview/WorldLinks.cpp) works with the map view
// and the tile renderer of the singleton table; without them it draws and
// writes nothing.

// The cut of the view: its direction (0 to 3) and, where it cuts, the last
// view column and row it shows.
struct ViewCutAway {
    int direction = 0;
    bool cutsX = false, cutsY = false;
    int lastX = 0, lastY = 0;
};

class ToolView {
public:
    virtual ~ToolView() = default;
    // The view's turn (0 to 3); false without a map view.
    virtual bool Direction(int& direction) = 0;
    // The map view takes the pointer's place again and picks the cell under
    // it: a tool's frame starts so.
    virtual void FollowPointer() = 0;
    // The view cell under the map view's cursor; false without a map view or
    // while the cursor is off the map.
    virtual bool CursorViewCell(int& x, int& y) = 0;
    // The view cell (perhaps off the map) under a point of the client area
    // in the view being drawn; false without a map view or a view record.
    virtual bool ViewCellAt(int clientX, int clientY, int& x, int& y) = 0;
    // False without a map view or without a cut.
    virtual bool CutAway(ViewCutAway& cut) = 0;
    // The level the view cuts the land at; false without a map view or
    // without a level cut.
    virtual bool LevelCut(int& level) = 0;

    // A track piece of a run at its cell, in the refused tint when it is
    // blocked.
    virtual void DrawRunPiece(int subtype, int direction, int x, int y, int level, bool blocked) = 0;
    // A structure about to be placed at its anchor, in the refused tint
    // when it may not stand there.
    virtual void DrawPlacement(int category, int subtype, int rotation, int x, int y, int level, bool refused) = 0;
    // A station about to be placed (in the highlight tint when refused),
    // standing height levels above the ground, with the access columns of
    // a raised one.
    virtual void DrawStationPlacement(
        int kind, int lines, int length, int rotation, int x, int y, int level, int height, bool refused) = 0;
    // The access columns of a new raised station, written into the grid.
    virtual void WriteStationColumns(int kind, int lines, int length, int rotation, int x, int y, int level) = 0;
};

ToolView& GameToolView();
