#pragma once
// The title family: the title window (148) that loads a new or saved game
// and plays the opening over it (TitleWindowPaint.cpp draws it and runs its
// sequence). The class owns its pictures' control ids and descriptors,
// the painter, its modal rule (it opens and closes behind a modal
// dialog) and its state: the sequence and what it starts, which the game
// menu and the file list choose. A click on its full-client frame asks the
// opening to end, as a click on a banner does (the banners' skip request,
// ui/windows/BannerWindows.h), at the dispatcher's global stage, whichever
// window is in front.
//
// The title window is started by the title and game menus with a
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
//
// Main thread only.
#include "ui/ControlLayout.h"
#include "ui/WindowTable.h"
#include "ui/windows/WindowClass.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The window's controls, at their ids in the control table. The weather's
// drops (1825 to 1830) are the title's too; the weather names them.
enum TitleControl : int {
    TitleLogoMark = 1834,
    TitleLogoName = 1835,
    TitleFirstCredit = 1836,
    TitleLastCredit = 1842,
    TitleLogoBandLeft = 1843,
    TitleLogoBandRight = 1844,
    TitleBackdropNear = 1845,
    TitleBackdropFar = 1846,
    TitleFrame = kControlTitleFrame,
};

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

    friend bool operator==(const TitleSequenceRecord&, const TitleSequenceRecord&) = default;
};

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

// The sequence steps before the window paints (BeforePaint: the state's
// changes and the opening's once-only steps) and after its picture
// (AfterPaint: the load, which a failed load's message box follows with a
// redraw, the opening's end and the timer); the painter draws the frame the
// step found.
class CTitleWindow final : public CWindowClass {
public:
    void BeforePaint(int id, int x, int y) override;
    int Paint(int id, int x, int y, int alpha, float scale) override;
    bool AfterPaint(int id) override;
    // A click on the frame, left or right (global stage).
    void OnStageCommand(CommandStage stage, CWindowLayer* layer, int& command) override;
    [[nodiscard]] bool OpensBehindModal(int id) const override;
    void ResetState() override;

    TitleSequenceRecord sequence;
    // What the window starts: the new-game list's entry the file list chose
    // (-1 none), or the saved game the game menu chose (emptied once loaded).
    std::int32_t chosenNewGameEntry = -1;
    std::string savedGameToLoad;
    // The dialog mode the capture and file windows set; a failed load
    // clears it.
    std::int32_t dialogMode = 0;

private:
    // What the window shows this frame, as the step found it: a black
    // veil's alpha (0 none) and the opening at time t; for AfterPaint, the
    // state the step started from, whether the load runs after the picture,
    // and whether the timer runs (not in a paint inside the load).
    struct FrameShown {
        int veilAlpha = 0;
        bool opening = false;
        bool newGame = false;
        std::int64_t t = 0;
        std::int32_t stateBefore = TitleStart;
        bool loads = false;
        bool timed = true;
    };
    FrameShown frame_;
};

// The layer's title object.
CTitleWindow& TheTitleWindow();

namespace title_layout {
inline constexpr int kFirstPicture = 189;
inline constexpr int kMarks = TitleLogoBandLeft - TitleLogoMark; // the mark, the name and the credits
inline constexpr int kMarkSide = 256;

constexpr std::array<ControlDescriptor, kMarks + 4> BuildControls() {
    constexpr int t = WindowTitle;
    std::array<ControlDescriptor, kMarks + 4> d{};
    std::size_t n = 0;
    for (int k = 0; k < kMarks; ++k)
        d[n++] = {.shape = ControlShape::Image,
            .id = TitleLogoMark + k,
            .owner = t,
            .x = k == 0  ? 310
                : k == 1 ? 442
                         : 555,
            .width = kMarkSide,
            .height = kMarkSide,
            .image = kFirstPicture + k};
    d[n++] = {.shape = ControlShape::Image,
        .id = TitleLogoBandLeft,
        .owner = t,
        .x = -6,
        .y = 211,
        .width = 1024,
        .height = 64,
        .image = kFirstPicture + kMarks};
    d[n++] = {.shape = ControlShape::Image,
        .id = TitleLogoBandRight,
        .owner = t,
        .x = 1018,
        .y = 211,
        .width = 105,
        .height = 64,
        .image = kFirstPicture + kMarks + 1};
    for (int k = 0; k < 2; ++k)
        d[n++] = {.shape = ControlShape::Image,
            .id = TitleBackdropNear + k,
            .owner = t,
            .width = 812,
            .height = 490,
            .image = kFirstPicture + kMarks + 2 + k};
    if (n != d.size()) throw "the title window's descriptor count is off";
    return d;
}
} // namespace title_layout

// The full-client click area (laid with the banners' frames, closed by the
// close key) and the pictures.
inline constexpr std::array<ControlDescriptor, 1> kTitleFrameControls = {{
    {.shape = ControlShape::Body, .id = TitleFrame, .owner = WindowTitle, .shortcut = kCloseKeyCommand},
}};
inline constexpr auto kTitleWindowControls = title_layout::BuildControls();
