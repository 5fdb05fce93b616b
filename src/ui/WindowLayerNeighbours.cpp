/*
 * Gives the window layer one replaceable object through which it reaches the painter, dispatcher,
 * map input, sound and device. Callers fetch it with GetWindowLayerNeighbours, and the default
 * methods forward to free functions or to objects looked up again on each call. Where such an
 * object is absent, the method does nothing or returns a neutral value, such as −1 or a zero size.
 */
#include "ui/WindowLayerNeighbours.h"

#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "sound/GameSound.h"
#include "sound/Playlist.h"
#include "ui/BackBufferCopy.h"
#include "ui/CommandDispatch.h"
#include "ui/MapInput.h"
#include "ui/TextEntrySet.h"
#include "ui/contents/WindowContents.h"
#include "ui/windows/TrainWindowsQuestions.h"

namespace {

WindowLayerNeighbours g_gameNeighbours;
// Points at the built-in object from the start, so the getter has something to return before any
// setter call.
WindowLayerNeighbours* g_neighbours = &g_gameNeighbours;

} // namespace

int WindowLayerNeighbours::DrawWindowContents(int id, int x, int y, int alpha, float scale) {
    // The leading :: selects the free function; without it the name would find this method, which
    // would call itself without end.
    return ::DrawWindowContents(id, x, y, alpha, scale);
}
void WindowLayerNeighbours::DrawGuideOverlay(int id) { ::DrawGuideOverlay(id); }
void WindowLayerNeighbours::DrawTrainWindow(int id, int x, int y, int alpha) { ::DrawTrainWindow(id, x, y, alpha); }
int WindowLayerNeighbours::DispatchCommand(CWindowLayer* layer) { return ::DispatchCommand(layer); }
void WindowLayerNeighbours::HandleViewInput(CWindowLayer* layer) { ::HandleViewInput(layer); }

void WindowLayerNeighbours::PlaySystemSound(int soundId, float volume) {
    if (CGameSound* sound = SingletonTable.gameSound) sound->systemPlayer.Play(soundId, volume);
}

// The sound's play list: its rows, and the row of the track it plays; −1
// while there is no list (the sound did not start) or no current row.
int WindowLayerNeighbours::PlaylistEntryCount() {
    const CPlaylist* list = GetSoundPlaylist();
    return list && list->IsAttached() ? list->RowCount() : -1;
}
int WindowLayerNeighbours::PlaylistCurrentEntry() {
    const CPlaylist* list = GetSoundPlaylist();
    return list ? list->GetCurrentRow() : -1;
}

void WindowLayerNeighbours::RefreshBackBufferCopy() {
    if (CBackBufferCopy* copy = SingletonTable.backBufferCopy) (void)copy->Refresh();
}

int WindowLayerNeighbours::TextEntryCurrentIndex() {
    const CTextEntrySet* entries = SingletonTable.textEntrySet;
    return entries ? entries->currentIndex : -1;
}

void WindowLayerNeighbours::GetClientSize(int& width, int& height) {
    width = height = 0;
    if (const CD3DDevice* d3d = SingletonTable.d3dDevice) d3d->GetClientSize(width, height);
}

ScreenRectRecord WindowLayerNeighbours::ClientScreenRect(int width, int height) {
    // Stands when there is no device or window: the client area is then taken to begin at the
    // screen's origin.
    ScreenRectRecord r{0, 0, width, height};
    const CD3DDevice* d3d = SingletonTable.d3dDevice;
    if (shell::Window* window = d3d ? d3d->GetWindow() : nullptr) {
        const shell::Point topLeft = window->ClientToScreen(shell::Point{0, 0});
        // A client corner at screen (100, 50) with a size of 800 × 600 gives (100, 50, 900, 650).
        r = {topLeft.x, topLeft.y, topLeft.x + width, topLeft.y + height};
    }
    return r;
}

void WindowLayerNeighbours::SetViewport(const gpu::Viewport& viewport) {
    const CD3DDevice* d3d = SingletonTable.d3dDevice;
    // A viewport the device refuses leaves the one it had: the layer still
    // lays out its windows by the client size.
    if (gpu::Device* device = d3d ? d3d->GetDevice() : nullptr) (void)device->SetViewport(viewport);
}

void SetWindowLayerNeighbours(WindowLayerNeighbours* neighbours) {
    // Only the pointer is kept, so the caller's object must live until null or another object is
    // set.
    g_neighbours = neighbours ? neighbours : &g_gameNeighbours;
}
WindowLayerNeighbours& GetWindowLayerNeighbours() { return *g_neighbours; }
