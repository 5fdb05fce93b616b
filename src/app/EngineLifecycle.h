#pragma once
// The engine objects (device, input, fonts, sound, caches, text entry,
// system information, loading screen), made on the main thread at start-up,
// and the world objects, made on the loading thread behind the loading
// screen; both are deleted by DestroyEngine, at shutdown and around a device
// reset.
#include <functional>
#include <string>
#include <string_view>

class CGameState;
namespace shell {
class Window;
}

// Makes the engine objects; 0 at the first that fails (what was made stays
// in the table). A null window stands for the main frame's window.
[[nodiscard]] int CreateEngine(CGameState* gameState, shell::Window* deviceWindow, int width, int height);
// Makes the world objects on the loading thread; 0 when the device is lost
// or needs a reset, or an object cannot be made.
[[nodiscard]] int CreateWorld(CGameState* gameState);
// Deletes every world object and then every engine object.
void DestroyEngine(CGameState* gameState);

// The points between the loading thread's steps at which it calls its step
// hook: after each world object is stored, after the world is made, after
// the game carried across a reset is restored (or not), and last after the
// loading flag is cleared.
enum class LoadingStep { WorldObjectMade, WorldMade, GameRestored, FlagCleared };
using LoadingStepHook = std::function<void(LoadingStep)>;
// Gives the next loading threads a step hook (an empty one removes it). A
// thread keeps the hook it was started with. Tests hold the thread in the
// hook to run frames while it is slow at a step.
void SetLoadingStepHook(LoadingStepHook hook);

// 1 when the loading thread was started, 0 when loading is under way.
[[nodiscard]] int StartLoadingThread();
// The result of the last CreateWorld of the loading thread.
int LastCreateWorldResult();
// Waits for a loading thread that has ended or is ending (shutdown, tests).
void JoinLoadingThread();
// Asks the loading thread to stop building the world at its next step: the
// program is closing. The build then ends early, as on a lost device, with
// what was made kept in the table for DestroyEngine. Starting the next
// loading thread forgets the request.
void RequestLoadingStop();
bool LoadingStopRequested();
// A world that could not be made on a working device ends the program: a
// message box, then an orderly close that ends with kExitStartFailed.
void ReportWorldCreationFailure();

// The exit code of a run whose start failed (the engine or the world could
// not be made).
inline constexpr int kExitStartFailed = 1;
// Notes that the start failed and why, in one log line; only the first
// reason counts. The run then ends with kExitStartFailed.
void NoteStartFailure(std::string_view reason);
[[nodiscard]] bool StartFailed();
// The first reason noted; empty while the start has not failed.
std::string StartFailureReason();
// Forgets a failure (tests).
void ClearStartFailure();

// The two halves of the device-reset rebuild.
void TearDownForReset(CGameState* gameState);
[[nodiscard]] int RebuildEngineAfterReset(CGameState* gameState);
