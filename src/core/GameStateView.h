#pragma once
// What the drawing code asks of the game state without depending on it: the
// screen the frame loop shows, the view's zoom, the display memory the system
// facts report, and the two system-information panels of the loading screen.
// The game state (app/GameState.h) is one; the drawing code reaches the one in
// the singleton table through CurrentGameState.
#include <string_view>

class GameStateView {
public:
    virtual ~GameStateView() = default;

    enum class Screen { Other, Title, Game };
    [[nodiscard]] virtual Screen ShownScreen() const = 0;
    // False while the map view is switched off in the game screen.
    [[nodiscard]] virtual bool MapViewShown() const = 0;

    [[nodiscard]] virtual float Zoom() const = 0;
    // Zooms the view to the value (clamped into the range the options allow).
    virtual void SetZoom(float value) = 0;
    // Puts back a zoom taken from Zoom as it was; applied to the view only
    // when asked.
    virtual void RestoreZoom(float value, bool apply) = 0;

    // The display memory line of the system facts ("256 MB"), empty while
    // unknown.
    [[nodiscard]] virtual std::string_view DisplayMemoryText() const = 0;
    virtual void DrawSystemInfo(int x, int y) = 0;
    virtual void DrawGeneralSystemInfo(int x, int y) = 0;
};

// The game state of the singleton table, or null while there is none.
GameStateView* CurrentGameState();
// How to reach the game state of the singleton table; the game state's own
// code puts it in before the program starts (a program without a game state
// has none, and CurrentGameState is null).
void SetGameStateLookup(GameStateView* (*lookup)());
