#pragma once
// What the floors below the program ask of the game state without depending
// on it: the screen the frame loop shows and its state, whether it is still
// loading, the view's turn, zoom and scroll, a device reset under way, the
// map view switched off or drawn, the product and version texts, the display
// and machine memory the system facts report, the loading screen and its two
// system-information panels. The game state
// (app/GameState.h) is one; the lower floors reach the one in the singleton
// table through CurrentGameState.
#include <string_view>

struct MemoryStatus;

class GameStateView {
public:
    virtual ~GameStateView() = default;

    enum class Screen { Other, Title, Game };
    [[nodiscard]] virtual Screen ShownScreen() const = 0;
    // The frame loop's top-level state as its number (the game state's
    // state ids).
    [[nodiscard]] virtual int FrameState() const = 0;
    // False while the map view is switched off in the game screen.
    [[nodiscard]] virtual bool MapViewShown() const = 0;
    // Switches the map view's draw off (false) and on again (true).
    virtual void ShowMapView(bool shown) = 0;
    // True when there is a map view and it is shown; DrawMapView then draws
    // it as the game screen's frame does.
    [[nodiscard]] virtual bool CanDrawMapView() const = 0;
    virtual void DrawMapView() = 0;
    // True while the program loads or reloads, before the title shows.
    [[nodiscard]] virtual bool Loading() const = 0;
    // True while a device reset is under way (the loading thread may end it).
    [[nodiscard]] virtual bool ResetUnderWay() const = 0;

    // The view's turn in quarter turns as the player left it (the low two
    // bits are the direction).
    [[nodiscard]] virtual int ViewRotation() const = 0;
    // Turns the view a quarter to the left or right, and with it everything
    // drawn by the view's direction.
    virtual void RotateViewLeft() = 0;
    virtual void RotateViewRight() = 0;
    // Puts back a turn taken from ViewRotation; the view is not turned.
    virtual void RestoreViewRotation(int rotation) = 0;

    [[nodiscard]] virtual float Zoom() const = 0;
    // Zooms the view to the value (clamped into the range the options allow).
    virtual void SetZoom(float value) = 0;
    // Puts back a zoom taken from Zoom as it was; applied to the view only
    // when asked.
    virtual void RestoreZoom(float value, bool apply) = 0;
    // Clamps the zoom into the range the options allow and returns it; the
    // view is not zoomed.
    virtual float ClampZoom() = 0;
    // Scrolls the map view's active view by the screen pixels, clamped to
    // the map.
    virtual void ScrollMapView(int dx, int dy) = 0;

    // The product's name and the version text the system menu shows.
    [[nodiscard]] virtual std::string_view ProductName() const = 0;
    [[nodiscard]] virtual std::string_view VersionText() const = 0;

    // The display memory line of the system facts ("256 MB"), empty while
    // unknown.
    [[nodiscard]] virtual std::string_view DisplayMemoryText() const = 0;
    // The machine's memory figures now (the performance panel's); 0 and
    // the figures as they were while there are no system facts.
    [[nodiscard]] virtual int ReadMemoryStatus(MemoryStatus* status) const = 0;
    // Draws the loading screen when it exists.
    virtual void DrawLoadingScreen(int flag) = 0;
    virtual void DrawSystemInfo(int x, int y) = 0;
    virtual void DrawGeneralSystemInfo(int x, int y) = 0;
};

// The game state of the singleton table, or null while there is none.
GameStateView* CurrentGameState();
// How to reach the game state of the singleton table; the game state's own
// code puts it in before the program starts (a program without a game state
// has none, and CurrentGameState is null).
void SetGameStateLookup(GameStateView* (*lookup)());

// Whether a game is open and running (not the title, not loading).
[[nodiscard]] bool IsGameInProgress();
