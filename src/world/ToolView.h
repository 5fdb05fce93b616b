#pragma once
// What the land's placement rules ask of the map view: the view's turn and
// the view column and row it cuts away. The game's own (GameToolView,
// mapview/WorldLinks.cpp) reads the map view of the singleton table.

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
    // False without a map view or without a cut.
    virtual bool CutAway(ViewCutAway& cut) = 0;
};

ToolView& GameToolView();
