#pragma once
// The in-game window layer.
//
// Placeholder until the window system is built: it has only what the
// program's start-up, frame loop and teardown call of it so far, draws no
// window, and reports its creation and deletion to the lifecycle trace.
class CWindowLayer {
public:
    // Initialises the window layer (tables, textures, language text).
    CWindowLayer();
    virtual ~CWindowLayer();
    CWindowLayer(const CWindowLayer&) = delete;
    CWindowLayer& operator=(const CWindowLayer&) = delete;

    void ReleaseAllUiTextures();
};

// The window layer's frame: layout, windows, commands, input on the map.
void UpdateWindowLayer(CWindowLayer* layer);
// Lays out the main view below the top band and clears the pause flags and
// the title-screen layout flag; called when loading ends.
void LayoutMainView();
// (Re)opens the game after a new game or a load.
void StartGameSession();
