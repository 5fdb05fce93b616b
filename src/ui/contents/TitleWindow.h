#pragma once
// Window 148, the title window: started by the title and game menus with a
// new game from the new-game list or a saved game, it fades the screen to
// black, loads the game and starts its session inside the paint of one
// frame, then plays the opening over the map (a panning backdrop, the
// logo, the credits, a white flash, the game's name and date) or, after a
// saved game, a short logo; at the end it closes itself, opens the main bar
// and hands over to the running game. Timed on real time: a paused game
// does not stop it.
//
// The game-start kind is SessionTransitionNewGame, the fade-first flag
// SessionTransitionActive (ui/WindowLayerState.h), the skip request the
// banners' (ui/windows/BannerWindows.h), which a click on this window's
// frame or a banner's sets.
#include <cstdint>
#include <string>

// The sequence: 0 start, 1 fade out, 2 load, 3 wait, 4 opening.
enum TitleSequenceState : int32_t {
    TitleStart = 0,
    TitleFadeOut = 1,
    TitleLoad = 2,
    TitleWait = 3,
    TitleOpening = 4,
};

struct TitleSequenceRecord {
    int32_t state = TitleStart; // GameStartState
    int64_t timerMs = 0;        // real ms in the state
    int32_t mapViewToggle = 0;  // 0, then 1 (request set), then 2 (cleared)
    // Once-only steps of the opening.
    int32_t musicPlayed = 0;
    int32_t firstLogoSound = 0;
    int32_t secondLogoSound = 0;
    int32_t shipSound = 0;
    int32_t weatherStep = 0;
    int32_t cloudRestart = 0;
    // 1 while the load runs. A load that fails shows its message box, and
    // the box's redraw of the last frame paints this window again: that
    // paint shows the black screen and starts no second load.
    int32_t loadRunning = 0;
    // The pause flag a saved game was left with: the opening runs unpaused
    // and hands the game over paused again when it was.
    int32_t savedPause = 0;
};
// The sequence, the new-game entry or saved game it starts and the dialog
// mode are the title family's (TheTitleWindow(), ui/windows/TitleWindow.h).

// What the title window does to the rest of the game; the game's own loads
// through the game-file commands (ui/GameFileCommands.h) and plays through
// the sound object. Tests put in their own with SetTitleWorld.
class TitleWorld {
public:
    virtual ~TitleWorld() = default;
    // Loads the file and starts its session; 1 on success, 0 with the game
    // as the load left it.
    virtual int LoadNewGame(const std::string& path);
    virtual int LoadSavedGame(const std::string& path);
    // The title music (track 159).
    virtual void PlayTitleMusic();
    // 1 when the first ship of the fleet is in view.
    virtual int ShipInView();
    // The map view's request flag.
    virtual void SetMapViewRequest(int32_t value);
    // The weather code the opening looks at (2 rain, 3 snow).
    virtual int32_t WeatherCode();
};
// Null puts the game's own back.
void SetTitleWorld(TitleWorld* world);
TitleWorld& GetTitleWorld();

// The opening's times and values, exposed for the tests.
inline constexpr int64_t kOpeningBackdropEndMs = 14'150;
inline constexpr int64_t kOpeningEndMs = 40'300;
inline constexpr int64_t kSavedLogoEndMs = 3'200;
inline constexpr int64_t kOpeningCloudRestartMs = 13'100;
inline constexpr int64_t kOpeningWeatherStepMs = 36'300;
inline constexpr int64_t kWeatherHoldMs = 86'400'000;
// The alphas of the opening at a time: the backdrop's black lifting, the
// logo's, and the name banner's.
int OpeningBackdropAlpha(int64_t t);
int OpeningLogoAlpha(int64_t t);
int OpeningBannerAlpha(int64_t t);
int SavedLogoAlpha(int64_t t);

// Draws one frame of the sequence; 0 on the frame a load failed (every
// window then closed and the game stopped), else 1.
int DrawTitleWindow(int x, int y, int alpha);
