#pragma once
// The engine objects (device, input, fonts, sound, caches, text entry,
// system information, loading screen), made on the main thread at start-up,
// and the world objects, made on the loading thread behind the loading
// screen; both are deleted by DestroyEngine, at shutdown and around a device
// reset.
class CGameState;
namespace shell {
class Window;
}

// Makes the engine objects; 0 at the first that fails (what was made stays
// in the table). A null window stands for the main frame's window.
int CreateEngine(CGameState* gameState, shell::Window* deviceWindow, int width, int height);
// Makes the world objects on the loading thread; 0 when the device is lost
// or needs a reset, or an object cannot be made.
int CreateWorld(CGameState* gameState);
// Deletes every world object and then every engine object.
void DestroyEngine(CGameState* gameState);

// 1 when the loading thread was started, 0 when loading is under way.
int StartLoadingThread();
// The result of the last CreateWorld of the loading thread.
int LastCreateWorldResult();
// Waits for a loading thread that has ended or is ending (shutdown, tests).
void JoinLoadingThread();
// A world that could not be made on a working device ends the program: a
// message box, then an orderly close.
void ReportWorldCreationFailure();

// The two halves of the device-reset rebuild.
void TearDownForReset(CGameState* gameState);
int RebuildEngineAfterReset(CGameState* gameState);
