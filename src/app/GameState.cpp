#include "app/GameState.h"

#include "app/EngineLifecycle.h"
#include "app/GameApp.h"
#include "core/GameInfo.h"
#include "app/MainFrame.h"
#include "core/SingletonTable.h"
#include "app/SystemInfo.h"
#include "gfx/D3DDevice.h"
#include "gfx/FontSet.h"
#include "gfx/GlyphComposition.h"
#include "gfx/InputDevices.h"
#include "gfx/LoadingScreen.h"
#include "gfx/MovieCapture.h"
#include "gfx/PaletteSet.h"
#include "gfx/PaletteState.h"
#include "gfx/SceneSuspend.h"
#include "mapview/MapView.h"
#include "world/TileRenderer.h"
#include "platform/gpu/Gpu.h"
#include "platform/os/FreedMemory.h"
#include "platform/shell/Window.h"
#include "sim/AmbientObjectManager.h"
#include "sim/Fireworks.h"
#include "sim/PlayState.h"
#include "sim/StationDevelopment.h"
#include "sound/GameSound.h"
#include "text/LanguageText.h"
#include "transport/RoadTraffic.h"
#include "transport/ShipManager.h"
#include "transport/TrainFleet.h"
#include "core/OptionTable.h"
#include "ui/WindowLayer.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "world/Land.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>


namespace {

constexpr float kZoomStep = 0.005f;
constexpr uint32_t kPanelTextColour = 0xFFFFFFFF;
constexpr int kPanelLineStep = 14;

gpu::Device* Device() {
    CD3DDevice* d3d = SingletonTable.d3dDevice;
    return d3d ? d3d->GetDevice() : nullptr;
}

shell::Rect MainClientRect() {
    CGameApp* app = GetGameApp();
    if (app && app->mainFrame && app->mainFrame->GetWindow()) return app->mainFrame->GetWindow()->GetClientRect();
    // No frame (tests): the back buffer's size.
    if (gpu::Device* device = Device()) {
        gpu::SurfacePtr back;
        if (gpu::Succeeded(device->GetBackBuffer(back)) && back) return {0, 0, back->Width(), back->Height()};
    }
    return {};
}

void CopyState(CGameState* gs, int next) {
    gs->previousState = gs->state;
    gs->state = next;
}

// Runs the window layer with sampler 0 unfiltered, as its pictures are drawn
// pixel for pixel.
void RunWindowLayer() {
    gpu::Device* device = Device();
    uint32_t mag = 0, min = 0;
    if (device) {
        // Reads of fixed, in-range state cannot fail.
        (void)device->GetSamplerState(0, gpu::kSampMagFilter, mag);
        (void)device->GetSamplerState(0, gpu::kSampMinFilter, min);
        // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
        (void)device->SetSamplerState(0, gpu::kSampMagFilter, gpu::kTexfNone);
        (void)device->SetSamplerState(0, gpu::kSampMinFilter, gpu::kTexfNone);
    }
    UpdateWindowLayer(SingletonTable.windowLayer);
    if (device) {
        // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
        (void)device->SetSamplerState(0, gpu::kSampMagFilter, mag);
        (void)device->SetSamplerState(0, gpu::kSampMinFilter, min);
    }
}

// States 1 and 3 once the loading thread has ended: lay out the view.
void FinishLoading(CGameState* gs) {
    CMapView* view = SingletonTable.mapView;
    if (!view) return;
    view->modeField[0] = 0;
    view->modeField[1] = 0;
    const shell::Rect client = MainClientRect();
    view->mainView.viewport.x = 0;
    view->mainView.viewport.y = 0;
    view->mainView.viewport.width = client.Width();
    view->mainView.viewport.height = client.Height();
    view->SetZoom(gs->zoom);
    const int height = SingletonTable.land ? SingletonTable.land->GetCellHeight(128, 128) : 0;
    view->CentreOnCell(height, 128, 128);
}

// True when the loading thread's world can be used; otherwise either the
// device will be rebuilt (stay in the loading state) or the program ends.
bool LoadedWorldUsable() {
    if (LastCreateWorldResult()) return true;
    // A build stopped because the program closes is no failure to report.
    if (LoadingStopRequested()) return false;
    gpu::Device* device = Device();
    if (device && device->TestCooperativeLevel() == gpu::kOk) ReportWorldCreationFailure();
    return false;
}

// Whether this frame is a title frame that shows what the window shows
// already (app/IdleTitle.h). A frame drawn for a paint, or while a movie is
// recorded, is always presented.
bool RepeatsShownTitle(CGameState* gs, const gpu::Device& device) {
    CIdleTitle& idle = gs->idleTitle;
    const CGameApp* app = GetGameApp();
    const bool inPaint = app && app->mainFrame && app->mainFrame->inPaint;
    gpu::SurfacePtr backBuffer;
    if (!idle.allowed || gs->state != kStateTitle || !TitleMenuStands() || inPaint || IsRecordingMovie() ||
        gpu::Failed(device.GetBackBuffer(backBuffer)) || !backBuffer) {
        idle.Forget();
        return false;
    }
    // Reading the pixels finishes the frame's draws, as the present would.
    const gpu::Surface& frame = *backBuffer;
    return idle.Repeats(frame.Words(), int32_t(frame.Pitch() / 4), frame.Width(), frame.Height());
}

} // namespace

bool TitleMenuStands() {
    return GameInfo.gameRunning == 0 && SessionTransitionRequest == 0 && SessionTransitionActive == 0 &&
        IsWindowOpen(WindowTitle) == 0;
}

namespace {

void TitleStep(CGameState* gs) {
    PlayState.realFrameMs = AdvanceGameClock();
    RunWindowLayer();
    if (PlayState.openingHold == 0 && GameInfo.gameRunning) {
        if (SingletonTable.land) SingletonTable.land->firstFlagField = 0;
        CopyState(gs, kStateGame);
    }
}

// A line of a system-information panel: the label in the chosen language,
// then the value. The panels' font draws Latin letters only: a language
// without the label, or whose label that font cannot draw, shows the English
// one.
struct PanelLine {
    SystemInfoLabel label;
    const char16_t* english;
    const std::string* value;
};

void DrawPanelLine(CTextRenderer* renderer, const PanelLine& line, int x, int valueX, int y) {
    const std::string& value = *line.value;
    if (value.empty()) return;
    std::u16string_view label = GetSystemInfoLabel(line.label, line.english);
    if (!GlyphPathDraws(label)) label = line.english;
    renderer->DrawTextAt(kPanelTextColour, label, float(x), float(y), 1.0f);
    renderer->DrawTextAt(kPanelTextColour, value, float(valueX), float(y), 1.0f);
}

// The drawing code reaches the game state of the singleton table through
// the seam (set before the program starts).
struct GameStateLookup {
    GameStateLookup() {
        SetGameStateLookup([]() -> GameStateView* { return SingletonTable.gameState; });
    }
};
const GameStateLookup g_gameStateLookup;

// The C library's clock, which the shown times read, turns its seconds at
// the system clock's next tick after the precise turn: a change of the
// shown time is looked for this long after the precise turn.
constexpr std::chrono::milliseconds kClockTurnMargin{20};

CTextRenderer* ReadyRenderer() {
    CFontSet* fonts = SingletonTable.fontSet;
    CTextRenderer* renderer = fonts ? fonts->GetDefaultRenderer() : nullptr;
    return renderer && renderer->IsReady() ? renderer : nullptr;
}

} // namespace

void GameStep(CGameState* gs) {
    PlayState.realFrameMs = AdvanceGameClock();
    if (!GameInfo.gameRunning) CopyState(gs, kStateTitle); // the rest of this frame's step still runs
    const int64_t advance = PlayState.frameAdvance;
    if (SingletonTable.paletteState) SingletonTable.paletteState->Step(advance);
    if (CPaletteSet* palettes = SingletonTable.paletteSet) {
        palettes->Update(advance);
        // What the frame draws with the palette textures shows the blend's
        // last step; a frame nobody looks at leaves it for the next one.
        if (!gs->frameUnseen) palettes->MakeTexturesCurrent();
    }
    // The cars' render records are built only for a frame that is drawn.
    const bool drawsMap =
        SingletonTable.mapView && PlayState.openingHold == 0 && GameInfo.gameRunning && gs->mapViewOff == 0;
    if (SingletonTable.trainFleet) SingletonTable.trainFleet->Tick(drawsMap);
    if (SingletonTable.roadTraffic) SingletonTable.roadTraffic->Tick(advance);
    if (SingletonTable.shipManager) SingletonTable.shipManager->AccumulateTime(advance);
    if (SingletonTable.ambientObjects) SingletonTable.ambientObjects->Update(advance);
    if (SingletonTable.fireworks) SingletonTable.fireworks->Update(advance);
    if (SingletonTable.stationDevelopment) SingletonTable.stationDevelopment->Tick();
    if (SingletonTable.land) SingletonTable.land->UpdateClouds();
    if (SingletonTable.mapView && PlayState.openingHold == 0 && GameInfo.gameRunning && gs->mapViewOff == 0) {
        // A frame that came to be drawn after the tick (a step between
        // released the hold) builds the records the tick left wanted.
        if (!drawsMap && SingletonTable.trainFleet) SingletonTable.trainFleet->BuildWantedRecords();
        SingletonTable.mapView->Draw(gs->frameUnseen ? MapFrameSight::Unseen : MapFrameSight::Seen);
    }
    gpu::Device* device = Device();
    if (device && device->TestCooperativeLevel() == gpu::kOk && gs->windowLayerInGame == 1) RunWindowLayer();
}

CGameState::CGameState() { SingletonTable.gameState = this; }

CGameState::~CGameState() {
    if (SingletonTable.gameState == this) SingletonTable.gameState = nullptr;
}

void CGameState::DrawLoadingScreen(int flag) {
    if (loadingScreen) loadingScreen->Draw(flag);
}

float CGameState::ClampZoom() {
    const float maximum = OptionValue(OptionId::ZoomInBeyondOne) == 1 ? 2.0f : 1.0f;
    const float minimum = OptionValue(OptionId::ZoomOutBelowHalf) == 1 ? 0.25f : 0.5f;
    if (zoom > maximum) zoom = maximum;
    if (zoom < minimum) zoom = minimum;
    return zoom;
}

void CGameState::ApplyZoom() {
    ClampZoom();
    if (SingletonTable.mapView) SingletonTable.mapView->SetZoom(zoom);
}

void CGameState::SetZoom(float value) {
    zoom = value;
    ApplyZoom();
}

void CGameState::RestoreZoom(float value, bool apply) {
    zoom = value;
    if (apply) ApplyZoom();
}

bool CGameState::CanDrawMapView() const { return SingletonTable.mapView && MapViewShown(); }

void CGameState::DrawMapView() {
    if (CMapView* view = SingletonTable.mapView) view->Draw();
}

GameStateView::Screen CGameState::ShownScreen() const {
    if (state == kStateTitle) return Screen::Title;
    if (state == kStateGame) return Screen::Game;
    return Screen::Other;
}

void CGameState::ZoomOutStep() {
    zoom -= kZoomStep;
    ClampZoom();
}

void CGameState::ZoomInStep() {
    zoom += kZoomStep;
    ClampZoom();
}

void CGameState::SetState(int newState) { CopyState(this, newState); }

static void AfterRotation(int rotation) {
    if (SingletonTable.mapView) SingletonTable.mapView->SetDirection(rotation);
    if (SingletonTable.tileRenderer) SingletonTable.tileRenderer->viewDirection = rotation;
    if (SingletonTable.trainFleet) SingletonTable.trainFleet->PlaceAllTrains();
    if (SingletonTable.shipManager) SingletonTable.shipManager->SetViewDirection(rotation);
    if (SingletonTable.ambientObjects) SingletonTable.ambientObjects->SetViewDirection(rotation);
}

void CGameState::RotateViewLeft() {
    viewRotation = (viewRotation + 3) & 3;
    AfterRotation(viewRotation);
}

void CGameState::RotateViewRight() {
    viewRotation = (viewRotation + 1) & 3;
    AfterRotation(viewRotation);
}

int CGameState::ReadMemoryStatus(MemoryStatus* status) const {
    const CSystemInfo* info = SingletonTable.systemInfo;
    return info ? info->GetMemoryStatus(status) : 0;
}

void CGameState::DrawSystemInfo(int x, int y) {
    CTextRenderer* renderer = ReadyRenderer();
    if (!renderer) return;
    using L = SystemInfoLabel;
    const std::array<PanelLine, 8> lines = {{
        {L::CardName, u"Card name", &systemInfo.cardName},
        {L::Manufacturer, u"Manufacturer", &systemInfo.displayManufacturer},
        {L::ChipType, u"Chip type", &systemInfo.chipType},
        {L::DacType, u"DAC type", &systemInfo.dacType},
        {L::DisplayMemory, u"Display Memory", &systemInfo.displayMemory},
        {L::CurrentMode, u"Current Mode", &systemInfo.currentMode},
        {L::Monitor, u"Monitor", &systemInfo.monitor},
        {L::SoundCard, u"Sound Card", &systemInfo.soundCard},
    }};
    int lineY = y;
    for (const PanelLine& line : lines) {
        DrawPanelLine(renderer, line, x, x + 144, lineY);
        lineY += kPanelLineStep;
    }
}

void CGameState::DrawGeneralSystemInfo(int x, int y) {
    CTextRenderer* renderer = ReadyRenderer();
    if (!renderer) return;
    std::string timeText;
    // Both refuse only a null output.
    (void)FormatLocalTime(&timeText);
    // The time shown changes by itself when the next second begins: a still
    // title is drawn again then, once the clock the text reads has turned.
    const std::chrono::system_clock::duration left = UntilNextSecond(std::chrono::system_clock::now());
    idleTitle.ChangesAt(
        CIdleTitle::Clock::now() + std::chrono::ceil<CIdleTitle::Clock::duration>(left) + kClockTurnMargin);
    std::string pageFile;
    (void)FormatMemoryLine(&pageFile);
    using L = SystemInfoLabel;
    // The last line names the media library the program runs on (its
    // version text is "SDL x.y.z").
    const std::array<PanelLine, 10> lines = {{
        {L::CurrentTime, u"Current Time", &timeText},
        {L::MachineName, u"Machine name", &systemInfo.machineName},
        {L::OperatingSystem, u"Operating System", &systemInfo.operatingSystem},
        {L::SystemManufacturer, u"System Manufacturer", &systemInfo.systemManufacturer},
        {L::SystemModel, u"System Model", &systemInfo.systemModel},
        {L::Bios, u"BIOS", &systemInfo.bios},
        {L::Processor, u"Processor", &systemInfo.processor},
        {L::Memory, u"Memory", &systemInfo.memory},
        {L::PageFile, u"Page File", &pageFile},
        {L::LibraryVersion, u"SDL Version", &systemInfo.directXVersion},
    }};
    int lineY = y;
    for (const PanelLine& line : lines) {
        DrawPanelLine(renderer, line, x, x + 164, lineY);
        lineY += kPanelLineStep;
    }
}

void RunFrame(CGameState* gs) {
    if (!gs) return;
    // While a system window stands over the view the device's picture is
    // held: the view shows its still picture and nothing is presented.
    if (IsSceneSuspensionActive()) return;
    gpu::Device* device = Device();
    if (!device) return;
    const gpu::Result level = device->TestCooperativeLevel();
    if (level == gpu::kErrDeviceLost) return;
    if (level == gpu::kErrDeviceNotReset) {
        if (GetLoadingFlag()) return;
        TearDownForReset(gs);
        if (!RebuildEngineAfterReset(gs)) {
            // Nothing can be drawn any more: the run ends as a failed start
            // does (the reason is noted where the rebuild failed).
            shell::PostQuitMessage(kExitStartFailed);
        }
        return;
    }

    if (CInputDevices* input = SingletonTable.inputDevices) {
        if (IsRecordingMovie())
            input->ClearState();
        else
            input->Poll();
    }
    const shell::Rect client = MainClientRect();

    // Scenes open and close once a frame, so these cannot be refused for the
    // scene's state; a lost device shows at the cooperative-level check
    // above on the next frame, which resets it.
    (void)device->BeginScene();
    (void)device->Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0, 1.0f, 0);

    switch (gs->state) {
    case kStateStartLoading:
        // 0 only while a load runs already, which the loading state waits
        // for just the same.
        (void)StartLoadingThread();
        CopyState(gs, kStateLoading);
        break;
    case kStateStartReloading:
        (void)StartLoadingThread(); // as above
        CopyState(gs, kStateReloading);
        break;
    case kStateLoading:
    case kStateReloading:
        gs->DrawLoadingScreen(1);
        if (GetLoadingFlag() == 0 && LoadedWorldUsable()) {
            FinishLoading(gs);
            // What building the world decoded and freed goes back.
            os::ReturnFreedMemory();
            if (gs->state == kStateReloading && gs->gameSavedForReset == 1) {
                if (SingletonTable.land) SingletonTable.land->firstFlagField = 0;
                CopyState(gs, kStateGame);
            } else {
                CopyState(gs, kStateTitle);
            }
            gs->gameSavedForReset = 0;
        }
        break;
    case kStateTitle: TitleStep(gs); break;
    case kStateGame: GameStep(gs); break;
    default: break;
    }

    if (SingletonTable.gameSound) SingletonTable.gameSound->UpdateView();
    // Closes the scene opened above.
    (void)device->EndScene();
    if (IsRecordingMovie()) {
        const CGameApp* app = GetGameApp();
        if (gs->state != kStateGame)
            SingletonTable.movieCapture->End();
        else if (!app || !app->mainFrame || !app->mainFrame->inPaint)
            // A frame drawn for a paint holds the clock: recording it would
            // put a frame in the movie that no game time stands behind.
            // 0 when the recording ended: it has put back what it held.
            (void)SingletonTable.movieCapture->Continue();
    }
    const gpu::Rect rect{client.left, client.top, client.right, client.bottom};
    const bool hasRect = rect.Width() > 0 && rect.Height() > 0;
    if (RepeatsShownTitle(gs, *device)) return;
    // A frame the lost device cannot show is drawn again after its reset.
    (void)device->Present(hasRect ? &rect : nullptr, hasRect ? &rect : nullptr);
}

namespace {

// Moves one axis of the active view by delta, clamps it to [0, map − extent
// + 1] and recomputes that axis's centre in map pixels at zoom 1.
void ScrollAxis(bool xAxis, int delta) {
    CMapView* view = SingletonTable.mapView;
    CGameState* gs = SingletonTable.gameState;
    if (!view || !gs) return;
    MapViewRecord& r = *view->activeView;
    int& offset = xAxis ? r.scrollX : r.scrollY;
    const int extent = xAxis ? r.viewport.width : r.viewport.height;
    const int mapSize = xAxis ? r.mapWidth : r.mapHeight;
    offset = std::min(offset + delta, mapSize - extent + 1);
    offset = std::max(offset, 0);
    const float zoom = gs->zoom > 0.0f ? gs->zoom : 1.0f;
    (xAxis ? r.centreX : r.centreY) = int((float(extent) * 0.5f + float(offset)) / zoom);
}

void Scroll(int dx, int dy) {
    if (dx) ScrollAxis(true, dx);
    if (dy) ScrollAxis(false, dy);
    if (CMapView* view = SingletonTable.mapView) {
        view->UpdateCentreCell();
        view->RefreshView();
    }
}

} // namespace

void CGameState::ScrollMapView(int dx, int dy) { Scroll(dx, dy); }

void ScrollMapViewXDecYInc(int n) { Scroll(-n, n); }
void ScrollMapViewXDecYDec(int n) { Scroll(-n, -n); }
void ScrollMapViewXIncYInc(int n) { Scroll(n, n); }
void ScrollMapViewXIncYDec(int n) { Scroll(n, -n); }
void ScrollMapViewXInc(int n) { Scroll(n, 0); }
void ScrollMapViewXDec(int n) { Scroll(-n, 0); }
void ScrollMapViewYInc(int n) { Scroll(0, n); }
void ScrollMapViewYDec(int n) { Scroll(0, -n); }
