/*
 * Steps and draws the title window: fade to black, load, short wait, then the opening of a new or
 * a saved game, which ends by handing over to the running game. Each frame has three parts:
 * BeforePaint advances the state, runs the once-only steps and records in frame_ what to show;
 * Paint draws what that record says; AfterPaint does the load, the hand-over and the timer. The
 * load comes last so that the black picture is drawn before it starts. The sequence record,
 * PlayState and the session transition flags carry the state between frames. Loading, music, the
 * map view's request and the ship and weather queries go through TitleWorld, which can be
 * replaced.
 */
#include "ui/windows/TitleWindow.h"

#include "core/GameInfo.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "core/SoundWaves.h"
#include "mapview/MapView.h"
#include "platform/os/TextCodec.h"
#include "sim/Calendar.h"
#include "sim/CompanyAccounts.h"
#include "sim/GameClock.h"
#include "sim/Weather.h"
#include "sound/GameSound.h"
#include "text/LanguageText.h"
#include "transport/ShipManager.h"
#include "ui/ApplyOptions.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/GameFileCommands.h"
#include "sim/GameSpeed.h"
#include "ui/WindowLayer.h"
#include "ui/WindowLayerNeighbours.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/ZoomSteps.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/Easing.h"
#include "ui/windows/GameMenuWindowQuestions.h"
#include "ui/contents/TextDraw.h"
#include "gfx/UiPictures.h"
#include "ui/contents/UiTextures.h"
#include "ui/contents/ValueFormats.h"
#include "ui/windows/BannerWindowsQuestions.h"
#include "ui/NewGameList.h"

#include <algorithm>
#include <array>
#include <cstdio>

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_title_paint {
namespace {

TitleWorld DefaultWorld;
// Not owned: whoever sets it keeps the object alive while it is in use. Null selects DefaultWorld.
TitleWorld* CurrentWorld = nullptr;

constexpr std::uint32_t kTitleBlack = 0x000000;
constexpr std::uint32_t kTitleWhite = 0xFFFFFF;
constexpr std::uint32_t kBannerText = 0xFFFFFC;
constexpr int kTitleFullAlpha = 255;

// Also the length of the fade from black that starts a saved game's opening.
constexpr int64_t kFadeOutMs = 300;
constexpr int64_t kWaitMs = 10;
// Ends below the title window (148), so closing this range after a new game's load leaves the
// title window open to play the opening.
constexpr int kLastClosedForNewGame = 141;
constexpr int kLastWindow = 148;
// The option (by its index table entry) that opens the minimap with a game.
constexpr int kMinimapOptionEntry = 50;

constexpr float kLogoSoundVolume = 0.7f;
constexpr float kShipSoundVolume = 0.6f;
constexpr float kSkippedWeatherVolume = 1.0f;
constexpr int kShipFleet = 1;
constexpr uint32_t kAllCloudBanks = 15;
constexpr int kStartZoomStepOfGame = 28;

// Drawn in this order, so a later picture lies over an earlier one. The new game's opening stacks
// the same pieces the same way.
constexpr std::array<int, 5> kSavedLogoPictures = {
    TitleLogoName, TitleLogoBandLeft, TitleLogoBandRight, TitleLogoMark, TitleLastCredit};

// Milliseconds. The start is counted from the beginning of the opening, and the fades and the hold
// are lengths.
struct CreditTiming {
    int start, fadeIn, hold, fadeOut;
};
// Each start plus its hold is the next credit's start: 2000 + 1900 = 3900, then 3900 + 900 = 4800.
// The last gives 8400 + 1500 = 9900, the time from which DrawNewGameOpening draws that credit with
// the logo's alpha instead, so a change to one row has to be carried through the rows after it.
constexpr std::array<CreditTiming, 7> kCredits = {{
    {2'000, 0, 1'900, 300},
    {3'900, 300, 900, 300},
    {4'800, 300, 900, 300},
    {5'700, 300, 900, 300},
    {6'600, 300, 900, 350},
    {7'500, 350, 900, 450},
    {8'400, 500, 1'500, 0},
}};

bool IsRainOrSnow(int32_t code) { return code == kWeatherRain || code == kWeatherSnow; }

// A ramp from 0 at `from` to 255 at `to`.
int RampUp(int64_t t, int64_t from, int64_t to) {
    // Halfway from 2000 to 2400, t = 2200 gives 200 * 255 / 400 = 127. The clamp holds times
    // outside the ramp at 0 or 255, and from and to must differ because their difference is the
    // divisor.
    return int(std::clamp<int64_t>((t - from) * 255 / (to - from), 0, 255));
}
// A ramp from 255 at `from` to 0 at `to`.
int RampDown(int64_t t, int64_t from, int64_t to) {
    return int(std::clamp<int64_t>((to - t) * 255 / (to - from), 0, 255));
}

// An alpha of 0 or less draws nothing, so callers can pass a veil that has fully lifted without
// testing it first.
void FillClient(std::uint32_t colour, int alpha) {
    if (alpha <= 0) return;
    DrawFillRect(colour, 0.0f, 0.0f, float(ClientArea.width - 1), float(ClientArea.height - 1), std::min(alpha, 255));
}

// An image of the opening: its picture zoomed about the window's rectangle.
void DrawLogoPicture(int id, float left, float top, int alpha, float zoom) {
    const WindowRecord& w = WindowTable[WindowTitle];
    DrawControlPictureZoomed(id, left, top, float(w.width), float(w.height), std::clamp(alpha, 0, 255), zoom);
}

// The window's rectangle centred on the client area, moved left.
void LogoRect(int movedLeft, float& left, float& top) {
    const WindowRecord& w = WindowTable[WindowTitle];
    left = float((ClientArea.width - w.width) / 2 - movedLeft);
    top = float((ClientArea.height - w.height) / 2);
}

// Gives the map view a pulse: the first call sets the request, the second clears it and later
// calls do nothing. Called once a frame, it leaves the request set for one frame. TitleStart
// rearms it by putting the toggle back to 0.
void SetMapViewToggle(TitleSequenceRecord& q) {
    if (q.mapViewToggle == 0) {
        q.mapViewToggle = 1;
        GetTitleWorld().SetMapViewRequest(1);
    } else if (q.mapViewToggle == 1) {
        q.mapViewToggle = 2;
        GetTitleWorld().SetMapViewRequest(0);
    }
}

void CloseWindows(CWindowLayer* layer, int last) {
    for (int id = WindowMainBar; id <= last; ++id) {
        // Cleared again for each window, so no close in the run meets a modal front left by an
        // earlier one.
        ModalFront = 0;
        if (IsWindowOpen(id)) CloseWindow(layer, id);
    }
}

void PlaySystemSound(int id, float volume) { GetWindowLayerNeighbours().PlaySystemSound(id, volume); }

// The load failed: every window closes and the game stops.
void StopAfterFailedLoad(CWindowLayer* layer) {
    // The range reaches the title window itself, so nothing of the sequence stays on screen.
    CloseWindows(layer, kLastWindow);
    GameInfo.gameRunning = 0;
    SessionTransitionActive = 0;
    PlayState.pauseFlag = 0;
    PlayState.suspended = 0;
    // A new game's load sets the hold before it can fail, and no opening will run to release it,
    // so it has to be released here.
    PlayState.openingHold = 0;
    TheTitleWindow().sequence.timerMs = 0;
    TheTitleWindow().sequence.state = TitleStart;
    TheTitleWindow().dialogMode = 0;
    CompanyAccounts[0][kCash] = 0;
    if (layer) layer->openingFlag = 0;
}

// State 2: the load, after the frame's black picture. False when it
// failed.
bool LoadChosenGame(CWindowLayer* layer) {
    // A new game is loaded under the opening hold and stays suspended until the backdrop has gone;
    // a saved game is not suspended. Both put the timer back to 0 and reset the frame timer after
    // the load, so that the time the load took does not count as part of the opening.
    TitleSequenceRecord& q = TheTitleWindow().sequence;
    if (SessionTransitionNewGame != 0) {
        q.musicPlayed = q.firstLogoSound = q.secondLogoSound = 0;
        q.cloudRestart = 0;
        if (layer) layer->cloudBankRequest = 0;
        // Set before the load. When the load fails it is still set on return, and
        // StopAfterFailedLoad clears it.
        PlayState.openingHold = 1;
        const std::string path = GetNewGameEntry(TheTitleWindow().chosenNewGameEntry).GetPath();
        if (!GetTitleWorld().LoadNewGame(path)) return false;
        CloseWindows(layer, kLastClosedForNewGame);
        if (GetOptionValue(kMinimapOptionEntry) != 0) OpenWindow(layer, WindowMinimap, 1);
        OpenWindow(layer, WindowTitle, 1);
        q.timerMs = 0;
        ResetGameSpeed();
        ResetFrameTimer();
        PlayState.suspended = 1;
        MainBarLayoutRequest = 1;
        if (layer) layer->openingFlag = 1;
    } else {
        const std::string path = TheTitleWindow().savedGameToLoad;
        // The path was copied above, so the choice can be emptied before the load. A failed load
        // therefore leaves no stale choice behind.
        TheTitleWindow().savedGameToLoad.clear();
        if (!GetTitleWorld().LoadSavedGame(path)) return false;
        // Read after the load, because the flag wanted is the one the saved game brings.
        // EndSavedOpening puts it back.
        q.savedPause = PlayState.pauseFlag != 0 ? 1 : 0;
        CloseWindow(layer, WindowMainBar);
        if (GetOptionValue(kMinimapOptionEntry) != 0) OpenWindow(layer, WindowMinimap, 1);
        OpenWindow(layer, WindowTitle, 1);
        RequestWeatherInitialFill();
        q.timerMs = 0;
        ResetFrameTimer();
        PlayState.suspended = 0;
    }
    return true;
}

// The hand-over to the running game at the end of either opening.
void EndOpening(CWindowLayer* layer) {
    CloseWindow(layer, WindowTitle);
    // Leaving TitleOpening also keeps AfterPaint from adding this frame's time, so the next title
    // window starts from the first state with nothing carried over.
    TheTitleWindow().sequence.state = TitleStart;
    // The request would otherwise still stand when the next opening starts and end it after one
    // frame.
    ClearBannerSkipRequest();
    SetZoomStep(kStartZoomStepOfGame);
    OpenWindow(layer, WindowMainBar, 1);
    ApplyOptions(layer);
}

void DrawTitleFrame(int alpha) {
    DrawControlAt(kControlTitleFrame, -MainBarSlide(), 0, 0, 0, std::clamp(alpha, 0, 255));
}

// The saved game's opening: the game runs from its first frame, the
// logo's sound once.
void StepSavedOpening(int64_t t) {
    TitleSequenceRecord& q = TheTitleWindow().sequence;
    GameInfo.gameRunning = 1;
    SetMapViewToggle(q);
    if (t >= 1'000 && q.firstLogoSound == 0) {
        q.firstLogoSound = 1;
        PlaySystemSound(WaveMenu, kLogoSoundVolume);
    }
}

// The black lifts over the first 300 ms: at t = 100 its alpha is 255 - 85 = 170. The logo then
// grows from nothing to full size between 1000 and 1400 ms, holds, and swells to 2.5 times its
// size by 3200 ms while it fades.
void DrawSavedOpening(int64_t t) {
    if (t < kFadeOutMs) FillClient(kTitleBlack, kTitleFullAlpha - int(t * kTitleFullAlpha / kFadeOutMs));
    const int alpha = SavedLogoAlpha(t);
    float zoom = 1.0f;
    if (t < 1'400)
        zoom = float(t - 1'000) * 0.0025f;
    else if (t >= 3'000)
        zoom = 1.0f + float(t - 3'000) * 0.0075f;
    // Before 1000 ms the zoom computed above is negative. The alpha is 0 then, so this test keeps
    // such a zoom from being drawn.
    if (alpha > 0) {
        float left = 0, top = 0;
        LogoRect(16, left, top);
        for (int id : kSavedLogoPictures) DrawLogoPicture(id, left, top, alpha, zoom);
    }
    DrawTitleFrame(alpha);
}

// At its time, or skipped, the saved game's opening hands the game over.
void EndSavedOpening(CWindowLayer* layer, int64_t t) {
    // Tested after the picture, so even a skipped opening shows at least one frame.
    if (t < kSavedLogoEndMs && !BannerSkipRequested()) return;
    TitleSequenceRecord& q = TheTitleWindow().sequence;
    SessionTransitionActive = 0;
    PlayState.openingHold = 0;
    EndOpening(layer);
    GetTitleWorld().SetMapViewRequest(1);
    // Written after EndOpening, so the saved game's own flag has the last word over anything the
    // window changes and the options did to it.
    PlayState.pauseFlag = q.savedPause;
    q.savedPause = 0;
}

// Kept between frames, so the name's storage can be reused while the banner is up.
std::u16string& NameBuffer() {
    static std::u16string name;
    return name;
}

// Four copies of a text: shadow, face and two light edges.
void DrawBannerText(std::u16string_view text, int x, int y, int alpha) {
    // At alpha 255 the shadow gets 102, the face 178 and each light edge 76. All four scale with
    // the banner's alpha, so they fade together.
    DrawTextAt(FontKindLarge, text, x + 1, y + 1, AlignLeft, alpha * 40 / 100, kTitleBlack);
    DrawTextAt(FontKindLarge, text, x, y, AlignLeft, alpha * 70 / 100, kBannerText);
    DrawTextAt(FontKindLarge, text, x - 1, y, AlignLeft, alpha * 30 / 100, kBannerText);
    DrawTextAt(FontKindLarge, text, x, y - 1, AlignLeft, alpha * 30 / 100, kBannerText);
}

void DrawNameBanner(int alpha) {
    if (alpha <= 0) return;
    std::u16string& name = NameBuffer();
    // A shipped scenario is named in the chosen language, as on its card.
    const char16_t* shipped = ShippedScenarioText(GameInfo.gameName, 0);
    name = shipped ? std::u16string(shipped) : os::Utf8ToUtf16(GameInfo.gameName);
    const int width = StringDisplayWidth(name.c_str());
    // The line is taken as 17 pixels for each display column of the name plus 204 for the gap and
    // the date. With a name 10 columns wide, a client width of 1024 and no slide, x0 is 512 - 374
    // / 2 = 325 and the year starts at 325 + 170 + 17 = 512. The month and the day sit at fixed
    // offsets from the year, so a change to those offsets also needs a new 204 to keep the line
    // centred.
    const int x0 = ClientArea.width / 2 - (17 * width + 204) / 2 - MainBarSlide();
    const int y0 = ClientArea.height / 2 - 20;
    DrawBannerText(name, x0, y0, alpha);
    const int yearX = x0 + 17 * width + 17;
    char digits[16];
    char16_t text[16];
    auto drawNumber = [&](const char* format, int value, int x) {
        // snprintf returns the length the full text would have had, which can exceed the buffer.
        // The bound of 15 in the loop keeps the copy within what was written.
        const int n = std::snprintf(digits, sizeof digits, format, value);
        int k = 0;
        for (; k < n && k < 15; ++k) text[k] = char16_t(digits[k]);
        DrawBannerText(std::u16string_view(text, std::size_t(k)), x, y0, alpha);
    };
    drawNumber("%04d", GameCalendar.year, yearX);
    if (const char16_t* month = GetMonthName(GameCalendar.month)) DrawBannerText(month, yearX + 74, y0, alpha);
    drawNumber("%02d", GameCalendar.day, yearX + 132);
}

// The new game's opening: the game starts once the backdrop has gone, the
// sounds and the world's steps each once at their times.
void StepNewGameOpening(CWindowLayer* layer, int64_t t) {
    TitleSequenceRecord& q = TheTitleWindow().sequence;
    TitleWorld& world = GetTitleWorld();
    if (t >= kOpeningBackdropEndMs) {
        SetMapViewToggle(q);
        // The hold makes this happen once. Later frames leave gameRunning and suspended alone, so
        // a suspension that comes after the start is not undone.
        if (PlayState.openingHold != 0) {
            GameInfo.gameRunning = 1;
            PlayState.suspended = 0;
            PlayState.openingHold = 0;
        }
    }
    // Each step below sets its flag before it acts and compares with >=, so a long frame that
    // jumps past the time still runs the step, and runs it once.
    if (q.musicPlayed == 0) {
        q.musicPlayed = 1;
        world.PlayTitleMusic();
    }
    if (t >= 2'000 && q.firstLogoSound == 0) {
        q.firstLogoSound = 1;
        PlaySystemSound(WaveMenu, kLogoSoundVolume);
    }
    if (t >= 13'650 && q.secondLogoSound == 0) {
        q.secondLogoSound = 1;
        PlaySystemSound(WaveMenu, kLogoSoundVolume);
    }
    if (t >= kOpeningCloudRestartMs && q.cloudRestart == 0) {
        q.cloudRestart = 1;
        if (layer) layer->cloudBankRequest = kAllCloudBanks;
    }
    if (t >= 19'800 && q.shipSound == 0) {
        q.shipSound = 1;
        // The ship is looked for once, at the first frame from 19800 ms on. The step counts as
        // done even when no ship is in view, so one that arrives later makes no sound.
        if (world.ShipInView() == 1) PlaySystemSound(WaveTitleShip, kShipSoundVolume);
    }
    if (t >= kOpeningWeatherStepMs && q.weatherStep == 0) {
        // Marked done in dry weather too. EndNewGameOpening reads this flag to tell whether the
        // opening was skipped before this point.
        q.weatherStep = 1;
        if (IsRainOrSnow(world.WeatherCode())) ArmWeatherEvent(true);
    }
}

// Up to 14150 ms this is the backdrop, the logo and the credits; after that the map shows through
// under a fading white and, later, the name banner. Within the first part the order of drawing
// matters, as each piece covers those before it.
void DrawNewGameOpening(int64_t t) {
    const int backdrop = OpeningBackdropAlpha(t);
    if (t <= kOpeningBackdropEndMs) {
        LoadUiPicture(UiControlTable[TitleBackdropNear].image);
        // The sizes are raised to at least 1 because the scale below divides by them.
        const float w = float(std::max(UiPictureTable[UiControlTable[TitleBackdropNear].image].width, 1));
        const float h = float(std::max(UiPictureTable[UiControlTable[TitleBackdropNear].image].height, 1));
        const float W = float(ClientArea.width), H = float(ClientArea.height);
        // The picture covers the client area on its tighter side, with 0.14 of its own size to
        // spare for the pan. Where the width decides, s * w = W + 0.14 * w, so centring gives
        // -0.07 * w and the correction below brings the left edge to 0: the spare all lies on the
        // right, and the picture moves left into it.
        const float s = std::max(W / w, H / h) + 0.14f;
        const float y = (H - s * h) / 2.0f;
        const float x = (W - s * w) / 2.0f + 0.07f * w;
        DrawControlPictureRotated(
            TitleBackdropNear, kTitleFullAlpha, x - float(t) / 300.0f, y, w, h, kTitleWhite, s, 0.0f);
        // Drawn over the first picture and moved 2.5 times as fast. At 12000 ms the first has
        // moved 40 pixels and this one 100.
        DrawControlPictureRotated(
            TitleBackdropFar, kTitleFullAlpha, x - float(t) / 120.0f, y, w, h, kTitleWhite, s, 0.0f);
        if (backdrop < kTitleFullAlpha) FillClient(kTitleBlack, kTitleFullAlpha - backdrop);

        // The logo and its pieces.
        const int logo = OpeningLogoAlpha(t);
        // Grows from 0 at 2000 ms to 1 at 2400 ms (0.5 at 2200), holds, then reaches 1 + 350 *
        // 0.006857143 = 3.4 at 14150 ms as the pieces fade.
        float zoom = 1.0f;
        if (t < 2'400)
            zoom = float(std::max<int64_t>(t - 2'000, 0)) * 0.0025f;
        else if (t >= 13'800)
            zoom = 1.0f + float(t - 13'800) * 0.006857143f;
        float left = 0, top = 0;
        LogoRect(12, left, top);
        // A piece has to start by 13000 ms to be at full alpha when the common fall begins at
        // 13800. The latest here starts at 12200 and is full at 13000, so there is no jump.
        const auto pieceAlpha = [t](int64_t from) {
            if (t < from) return 0;
            if (t < 13'800) return RampUp(t, from, from + 800);
            return RampDown(t, 13'800, kOpeningBackdropEndMs);
        };
        DrawLogoPicture(TitleLogoName, left, top, pieceAlpha(11'000), zoom);
        DrawLogoPicture(TitleLogoBandLeft, left, top, pieceAlpha(11'400), zoom);
        DrawLogoPicture(TitleLogoBandRight, left, top, pieceAlpha(12'200), zoom);
        // The mark starts 20 pixels to the right of its place and the credits 20 to the left. From
        // 10200 to 11000 ms both slide home in opposite directions: at 10600 the shift is 400 *
        // 0.025 = 10. The name then appears from 11000.
        float shift = 0.0f;
        if (t < 10'200)
            shift = 20.0f;
        else if (t < 11'000)
            shift = float(11'000 - t) * 0.025f;
        DrawLogoPicture(TitleLogoMark, left + shift, top, logo, zoom);
        for (std::size_t k = 0; k < kCredits.size(); ++k) {
            const int id = TitleFirstCredit + int(k);
            const CreditTiming& c = kCredits[k];
            int offset = 0, alpha = 0;
            if (id == TitleLastCredit && t >= 9'900) {
                DrawLogoPicture(id, left - shift, top, logo, zoom);
                // This is the last turn of the loop, so the white covers the backdrop, the logo
                // and every credit. It stays at 0 while the logo is full and rises as the logo
                // falls, to full white at 14150 ms.
                FillClient(kTitleWhite, kTitleFullAlpha - logo);
            } else if (FadeInHoldOut(c.fadeIn, c.start, c.fadeIn + c.hold, c.fadeOut, int(t), offset, alpha)) {
                DrawLogoPicture(id, left - shift, top + float(offset), alpha, zoom);
            }
        }
    } else if (t < 15'550) {
        // Takes over from the full white that ended the backdrop and clears it off the map over
        // 1400 ms: at 14850 ms the alpha is 700 * 255 / 1400 = 127.
        FillClient(kTitleWhite, int((15'550 - t) * kTitleFullAlpha / 1'400));
    }

    const int banner = OpeningBannerAlpha(t);
    if (t >= kOpeningBackdropEndMs) DrawNameBanner(banner);
    DrawTitleFrame(t < kOpeningBackdropEndMs ? backdrop : banner);
}

// At its time, or skipped, the new game's opening hands the game over.
void EndNewGameOpening(CWindowLayer* layer, int64_t t) {
    TitleSequenceRecord& q = TheTitleWindow().sequence;
    TitleWorld& world = GetTitleWorld();
    if (t >= kOpeningEndMs || BannerSkipRequested()) {
        // Has to come before the flags are cleared below. An unset weatherStep means that the
        // opening ended before 36300 ms, so the start sound is played here in place of the event
        // that step would have armed.
        if (IsRainOrSnow(world.WeatherCode()) && q.weatherStep == 0)
            PlaySystemSound(WaveWeatherEventStart, kSkippedWeatherVolume);
        q.musicPlayed = q.firstLogoSound = q.secondLogoSound = q.shipSound = q.weatherStep = q.cloudRestart = 0;
        SessionTransitionActive = 0;
        PlayState.openingHold = 0;
        GameInfo.gameRunning = 1;
        PlayState.pauseFlag = 0;
        PlayState.suspended = 0;
        if (layer) layer->openingFlag = 0;
        EndOpening(layer);
        SetWeatherHold(kWeatherHoldMs);
        // The pulse in SetMapViewToggle ends with the request cleared, and a skip before 14150 ms
        // comes before the pulse has begun. Setting it here gives the same final state in both
        // cases.
        world.SetMapViewRequest(1);
    }
}

} // namespace
} // namespace kv_title_paint

// With no game-file commands the answer is 0, which LoadChosenGame treats as a failed load. The
// same holds for a saved game.
int TitleWorld::LoadNewGame(const std::string& path) {
    GameFileCommands* files = CurrentGameFiles();
    return files ? files->LoadAndStartGame(path, false) : 0;
}
int TitleWorld::LoadSavedGame(const std::string& path) {
    GameFileCommands* files = CurrentGameFiles();
    return files ? files->LoadAndStartGame(path, true) : 0;
}
void TitleWorld::PlayTitleMusic() {
    if (CGameSound* sound = SingletonTable.gameSound)
        (void)sound->musicPlayer.Play(WaveTitleMusic, 1.0f, -1, 0, 1, 1, 1, 1);
}
int TitleWorld::ShipInView() {
    using namespace kv_title_paint;
    const CShipManager* ships = SingletonTable.shipManager;
    return ships ? ships->QueryFleet(kShipFleet) : 0;
}
void TitleWorld::SetMapViewRequest(int32_t value) {
    if (CMapView* view = SingletonTable.mapView) view->openingRequest = value;
}
int32_t TitleWorld::WeatherCode() { return GetShownPrecipitation(); }

void SetTitleWorld(TitleWorld* world) { kv_title_paint::CurrentWorld = world; }
TitleWorld& GetTitleWorld() {
    using namespace kv_title_paint;
    return CurrentWorld ? *CurrentWorld : DefaultWorld;
}

// Black for the first 500 ms, then lifting over 600 ms: t = 800 gives 300 * 255 / 600 = 127. The
// title frame uses this alpha too while the backdrop is up.
int OpeningBackdropAlpha(int64_t t) {
    using namespace kv_title_paint;
    if (t < 500) return 0;
    if (t < 1'100) return int((t - 500) * 255 / 600);
    return kTitleFullAlpha;
}

int OpeningLogoAlpha(int64_t t) {
    using namespace kv_title_paint;
    if (t < 2'000) return 0;
    if (t < 2'400) return RampUp(t, 2'000, 2'400);
    if (t < 13'800) return kTitleFullAlpha;
    return RampDown(t, 13'800, kOpeningBackdropEndMs);
}

// Rises over 400 ms, holds for 8 seconds and falls over 800 ms. Both 28500 and 37100 ms give 127,
// and outside 28300 to 37500 ms it is 0, so DrawNameBanner returns at once.
int OpeningBannerAlpha(int64_t t) {
    using namespace kv_title_paint;
    if (t >= 28'300 && t < 28'700) return int((t - 28'300) * 255 / 400);
    if (t >= 28'700 && t < 36'700) return kTitleFullAlpha;
    if (t >= 36'700 && t < 37'500) return int((37'500 - t) * 255 / 800);
    return 0;
}

int SavedLogoAlpha(int64_t t) {
    using namespace kv_title_paint;
    if (t < 1'000) return 0;
    if (t < 1'400) return RampUp(t, 1'000, 1'400);
    if (t < 3'000) return kTitleFullAlpha;
    return RampDown(t, 3'000, kSavedLogoEndMs);
}

void CTitleWindow::BeforePaint(int, int, int) {
    using namespace kv_title_paint;
    CWindowLayer* layer = SingletonTable.windowLayer;
    TitleSequenceRecord& q = sequence;
    // Starts from the defaults, so a state that sets nothing below shows no veil and no opening,
    // and lets the timer run.
    frame_ = FrameShown{};
    frame_.stateBefore = q.state;
    switch (q.state) {
    case TitleStart:
        q.mapViewToggle = 0;
        ResetFrameTimer();
        if (SessionTransitionNewGame != 0) q.shipSound = 0;
        q.timerMs = 0;
        q.state = TitleFadeOut;
        // With no fade asked for, the sequence goes straight to black. The load still waits for
        // the next paint, because loads is set only in TitleLoad.
        if (SessionTransitionActive == 0) {
            q.state = TitleLoad;
            frame_.veilAlpha = kTitleFullAlpha;
        }
        break;
    case TitleFadeOut:
        // Half way, at 150 ms, the veil is 150 * 255 / 300 = 127. A long frame is capped at 255,
        // which also starts the load state.
        frame_.veilAlpha = int(std::min<int64_t>(q.timerMs * kTitleFullAlpha / kFadeOutMs, kTitleFullAlpha));
        if (frame_.veilAlpha >= kTitleFullAlpha) {
            q.state = TitleLoad;
            q.timerMs = 0;
            ResetFrameTimer();
        }
        break;
    case TitleLoad:
        // A paint inside the load (its message box's redraw) shows the
        // black screen and starts no second load.
        frame_.veilAlpha = kTitleFullAlpha;
        frame_.loads = q.loadRunning == 0;
        // A nested paint must not add time or run the rest of AfterPaint, which belongs to the
        // outer paint that is still loading.
        frame_.timed = frame_.loads;
        break;
    case TitleWait:
        frame_.veilAlpha = kTitleFullAlpha;
        // The timer is 0 on the first paint here, so at least one more black frame follows the
        // load. The frame that switches to the opening is black as well, since the opening is
        // recorded from the next one.
        if (q.timerMs >= kWaitMs) {
            q.state = TitleOpening;
            ResetFrameTimer();
            q.timerMs = 0;
        }
        break;
    case TitleOpening:
        frame_.opening = true;
        frame_.newGame = SessionTransitionNewGame != 0;
        // The time is fixed here, so the step, the picture and the test for the end all use the
        // same t within a frame.
        frame_.t = q.timerMs;
        if (frame_.newGame)
            StepNewGameOpening(layer, frame_.t);
        else
            StepSavedOpening(frame_.t);
        break;
    default: q.state = TitleStart; break;
    }
}

int CTitleWindow::Paint(int, int, int, int, float) {
    using namespace kv_title_paint;
    FillClient(kTitleBlack, frame_.veilAlpha);
    if (!frame_.opening) return 1;
    if (frame_.newGame)
        DrawNewGameOpening(frame_.t);
    else
        DrawSavedOpening(frame_.t);
    return 1;
}

bool CTitleWindow::AfterPaint(int) {
    using namespace kv_title_paint;
    CWindowLayer* layer = SingletonTable.windowLayer;
    // A paint inside the load steps this frame afresh: the step's own copy.
    const FrameShown f = frame_;
    TitleSequenceRecord& q = sequence;
    if (!f.timed) return true;
    if (f.loads) {
        // Set around the whole load, including its window changes, so that a paint of this window
        // from inside takes the black-screen path in BeforePaint.
        q.loadRunning = 1;
        const bool loaded = LoadChosenGame(layer);
        q.loadRunning = 0;
        if (!loaded) {
            StopAfterFailedLoad(layer);
            // The state and the timer were just put back to their start, so the frame ends here
            // and no time is added to them.
            return false;
        }
        q.state = TitleWait;
        // For a saved game this is where the logo's sound is rearmed, since EndSavedOpening leaves
        // firstLogoSound set.
        q.firstLogoSound = q.secondLogoSound = q.musicPlayed = 0;
        q.timerMs = 0;
    }
    if (f.opening) {
        if (f.newGame)
            EndNewGameOpening(layer, f.t);
        else
            EndSavedOpening(layer, f.t);
    }
    // Time counts only in a frame that did not change state, so each state is first painted with
    // its timer at 0.
    if (q.state == f.stateBefore) q.timerMs += PlayState.realFrameMs;
    return true;
}
