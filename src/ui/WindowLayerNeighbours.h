#pragma once
// What the window layer asks of its neighbours: the window painter, the
// command dispatcher, the map input, the system sounds, the play list, the
// back-buffer copy, the text entry, the client area and the device's
// viewport. The game's own answers go to the singleton table's objects and
// the painter; tests put in a fake with SetWindowLayerNeighbours and put
// the default back (null) when they end.
#include "ui/WindowLayerState.h"

class CWindowLayer;

class WindowLayerNeighbours {
public:
    virtual ~WindowLayerNeighbours() = default;

    // The painter: window id at a place; 0 when it failed.
    virtual int DrawWindowContents(int id, int x, int y, int alpha, float scale);
    virtual void DrawGuideOverlay(int id);
    virtual void DrawTrainWindow(int id, int x, int y, int alpha);
    // This frame's command (0 none), and the input on the map.
    virtual int DispatchCommand(CWindowLayer* layer);
    virtual void HandleViewInput(CWindowLayer* layer);
    // A one-shot system sound at a volume factor.
    virtual void PlaySystemSound(int soundId, float volume);
    // The play list's entry count (−1 when there is no play list) and its
    // current entry (−1 for none).
    virtual int PlaylistEntryCount();
    virtual int PlaylistCurrentEntry();
    // The capture dialogs' copy of the picture.
    virtual void RefreshBackBufferCopy();
    // The native text entry that is current, −1 for none.
    virtual int TextEntryCurrentIndex();
    // The main window's client size (0 × 0 before it exists), the client
    // area in screen coordinates, and the device's viewport.
    virtual void GetClientSize(int& width, int& height);
    virtual ScreenRectRecord ClientScreenRect(int width, int height);
    virtual void SetViewport(const gpu::Viewport& viewport);
};

// Null puts the game's own back.
void SetWindowLayerNeighbours(WindowLayerNeighbours* neighbours);
WindowLayerNeighbours& GetWindowLayerNeighbours();
