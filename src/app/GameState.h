#pragma once
// The core object of the program: the top-level state of the frame loop,
// the view rotation and zoom, the version and product texts, the
// device-reset flags, the system-information text and the loading screen.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/IdleTitle.h"
#include "core/GameStateView.h"

class CLoadingScreen;

// The machine's description shown on the loading screen, filled from the
// system information when the engine is created.
struct SystemInfoText {
    std::string machineName;
    std::string operatingSystem;
    std::string systemManufacturer;
    std::string systemModel;
    std::string bios;
    std::string processor;
    std::string memory;
    std::string directXVersion;
    std::string cardName;
    std::string displayManufacturer;
    std::string chipType;
    std::string dacType;
    std::string displayMemory;
    std::string currentMode;
    std::string monitor;
    std::string soundCard;
    void Clear() { *this = SystemInfoText{}; }
};

// Top-level states of the frame loop.
enum GameStateId : int {
    kStateStartLoading = 0,
    kStateLoading = 1,
    kStateStartReloading = 2,
    kStateReloading = 3,
    kStateTitle = 4,
    kStateGame = 5,
};

class CGameState : public GameStateView {
public:
    CGameState();
    virtual ~CGameState();
    CGameState(const CGameState&) = delete;
    CGameState& operator=(const CGameState&) = delete;

    int state = 0;
    int previousState = 0;
    int viewRotation = 0;
    float zoom = 0.0f;
    int windowLayerInGame = 0;
    std::string versionText;
    std::string productName;
    // Read by the window painter while the loading thread may clear it.
    std::atomic<int> resetUnderWay{0};
    int gameSavedForReset = 0;
    SystemInfoText systemInfo;
    CLoadingScreen* loadingScreen = nullptr;
    uint16_t mapViewOff = 0;
    // Set by the frame loop for a frame nobody will look at: its map is
    // walked with its draws into the screen left out, and the palettes' last
    // blend step is not written. Drawn in full when false.
    bool frameUnseen = false;
    // The title frames a window need not be shown again.
    CIdleTitle idleTitle;

    // Draws the loading screen when it exists.
    void DrawLoadingScreen(int flag) override;
    // Clamps the zoom into the range the options allow and returns it.
    float ClampZoom() override;
    void ApplyZoom();
    void SetZoom(float value) override;
    void RotateViewLeft() override;
    void RotateViewRight() override;
    // The two system-information panels of the loading screen.
    void DrawSystemInfo(int x, int y) override;
    void DrawGeneralSystemInfo(int x, int y) override;

    // What the drawing code reads of the state.
    Screen ShownScreen() const override;
    int FrameState() const override { return state; }
    bool MapViewShown() const override { return mapViewOff == 0; }
    void ShowMapView(bool shown) override { mapViewOff = shown ? 0 : 1; }
    bool CanDrawMapView() const override;
    void DrawMapView() override;
    bool Loading() const override { return state < kStateTitle; }
    bool ResetUnderWay() const override { return resetUnderWay != 0; }
    int ViewRotation() const override { return viewRotation; }
    void RestoreViewRotation(int rotation) override { viewRotation = rotation; }
    float Zoom() const override { return zoom; }
    void RestoreZoom(float value, bool apply) override;
    void ScrollMapView(int dx, int dy) override;
    std::string_view ProductName() const override { return productName; }
    std::string_view VersionText() const override { return versionText; }
    std::string_view DisplayMemoryText() const override { return systemInfo.displayMemory; }
    int ReadMemoryStatus(MemoryStatus* status) const override;

    // Routines the window layer will use.
    void ZoomOutStep();
    void ZoomInStep();
    void SetState(int newState);
};

// One frame of the program (device test, input, scene, state work, present).
void RunFrame(CGameState* gameState);
// Whether the title shows its menu with nothing moving it on: no game runs
// and none is being started. Only then may a still title be held back
// (app/IdleTitle.h): the fade to black, the load and the opening of a game
// started from the title run in the title state too, and their pictures
// move on with the time alone, through long stretches of black.
[[nodiscard]] bool TitleMenuStands();
// The game state's part of a frame: the clock, every simulation's step with
// the frame's advance, then the map view's draw (unless it is switched off)
// and the window layer.
void GameStep(CGameState* gameState);

// Scroll commands of the window layer: move the map view's active view by
// n screen pixels (x and y as the names say), clamped to the map.
void ScrollMapViewXDecYInc(int n);
void ScrollMapViewXDecYDec(int n);
void ScrollMapViewXIncYInc(int n);
void ScrollMapViewXIncYDec(int n);
void ScrollMapViewXInc(int n);
void ScrollMapViewXDec(int n);
void ScrollMapViewYInc(int n);
void ScrollMapViewYDec(int n);
