#include "ui/WindowLayer.h"
#include "core/SoundWaves.h"
#include "sim/GameSpeed.h"

#include "core/GameInfo.h"
#include "core/GameStateView.h"
#include "core/GamePaths.h"
#include "core/LifecycleTrace.h"
#include "core/OptionTable.h"
#include "core/ScenarioTable.h"
#include "core/SingletonTable.h"
#include "gfx/InputDevices.h"
#include "gfx/PaletteSet.h"
#include "mapview/MapView.h"
#include "sim/Calendar.h"
#include "sim/CompanyAccounts.h"
#include "sim/LandPrices.h"
#include "sim/MapTallies.h"
#include "sim/Notices.h"
#include "sim/PlayState.h"
#include "sim/PropertyMarkers.h"
#include "sim/StationDevelopment.h"
#include "sim/Weather.h"
#include "sound/GameSound.h"
#include "text/LanguageText.h"
#include "transport/StationList.h"
#include "transport/StationTimetable.h"
#include "transport/TrainFleet.h"
#include "transport/TrainRecords.h"
#include "transport/VehicleCatalog.h"
#include "ui/GuideData.h"
#include "ui/ItemData.h"
#include "ui/ShortcutKeys.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "ui/ListRows.h"
#include "ui/ViewAccessors.h"
#include "ui/WindowFades.h"
#include "ui/WindowLayerNeighbours.h"
#include "ui/WindowLayerState.h"
#include "ui/windows/CompanyWindowQuestions.h"
#include "ui/windows/GameMenuWindowQuestions.h"
#include "ui/windows/MessageWindowsQuestions.h"
#include "ui/windows/TrainListWindowQuestions.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/ZoomSteps.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Easing.h"
#include "gfx/UiPictures.h"
#include "ui/contents/WindowContents.h"
#include "world/BuildTool.h"
#include "world/Land.h"
#include "world/WorldGrid.h"
#include "ui/windows/SidePanelWindowsQuestions.h"
#include "ui/windows/StationWindowQuestions.h"
#include "ui/windows/TitleWindowQuestions.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The windows every session start closes whatever their state: the two
// windows of the main bar's menus beside the game menu and two panels.
constexpr std::array<int, 4> kSessionClosedWindows = {84, 85, 69, 70};

// Categories whose owned cells stay owned only at their own owner cell.
bool KeepsOwnershipAtOwnerOnly(int category) {
    return (category >= 13 && category <= 36) || category == 38 || category == 41 || category == 42;
}
// The lowest level the ownership sweep looks at.
constexpr int kOwnershipLowestLevel = 2;
// A category one level below that the sweep tests in place of the cell's own.
constexpr int kCategoryTestedBelow = 32;
// The category whose cells never keep ownership.
constexpr int kCategoryNeverOwned = 40;

// Closes a window past the modal rule.
void CloseForSession(int id) {
    ModalFront = 0;
    CloseWindow(SingletonTable.windowLayer, id);
}


bool IsOnGrid(int x, int y, int level) {
    return x >= 0 && y >= 0 && level >= 0 && x < CWorldGrid::kSide && y < CWorldGrid::kSide &&
        level < CWorldGrid::kLevels;
}

// One step toward the owner of a shown cell; false when the cell or the one
// it leads to lies off the grid (a saved game's cell can be anywhere), or
// when it is empty.
bool ResolveShownCell(const CWorldGrid& grid, int& x, int& y, int& level) {
    if (!IsOnGrid(x, y, level)) return false;
    (void)grid.ResolveCell(x, y, level);
    return IsOnGrid(x, y, level);
}

// Loads one of the window layer's data files by its game path; a missing or
// damaged file leaves its table as it is (the loader logs why).
void LoadWindowLayerFile(const char* gamePath, int (*load)(const std::string&)) {
    std::string native;
    if (ResolveGameFile(gamePath, native)) (void)load(native);
}

} // namespace

CWindowLayer::CWindowLayer() : CWindowLayer(WindowFamiliesHandle()) {}

CWindowLayer::CWindowLayer(WindowFamiliesHandle families)
    : families_(families ? std::move(families) : MakeWindowFamilies()) {
    TraceLifecycle("+CWindowLayer");
}

CWindowLayer::~CWindowLayer() { TraceLifecycle("-CWindowLayer"); }

void CWindowLayer::ReleaseAllUiTextures() { ::ReleaseAllUiTextures(); }

WindowFamiliesHandle CWindowLayer::HandOverFamilies() { return std::move(families_); }

int InitWindowLayer(CWindowLayer*) {
    ResetUiCaches();
    UpdateFileListRowCount();
    // No opening is under way in a new layer: one cut short by a device
    // reset dropped the game it was loading (a reset carries only a running
    // game), and the next game picked starts from the fade and its load.
    ResetTitleSequence();
    // The windows' animation and state fields from their defaults, and
    // every window's control range.
    ResetWindowAnimationState();
    FindAllWindowControlRanges();
    // The keypad set, then the player's own bindings over it.
    SetKeypadShortcutKeys();
    // The player's bindings: kept in the user's folder where the install
    // data cannot be written.
    if (std::string native; ResolveSettingsFileToRead("data\\shortcut.dat", native)) (void)LoadShortcutKeys(native);
    LoadWindowLayerFile("data\\itemdata.dat", LoadItemData);
    LoadWindowLayerFile("data\\guidedata.dat", LoadGuideData);
    // The option file is read by now: load the chosen language's texts.
    // Without them the game runs on with the texts it already has.
    (void)LoadLanguageText();
    // The speed's start setting, halved by option 19.
    SetGameSpeedSetting(kStartSpeedSetting);
    PlayState.speedFactor = GameSpeedFactor(kStartSpeedSetting);
    ResetClock();
    SetDefaultCalendar();
    ZoomStep() = kStartZoomStep;
    ZoomFactor = ZoomForStep(kStartZoomStep);
    if (GameStateView* gs = CurrentGameState()) {
        gs->RestoreZoom(ZoomFactor, false);
        (void)gs->ClampZoom();
        // The rotation a session start gives the view: this world's until a
        // loaded game brings its own.
        ViewRotationCopy = gs->ViewRotation();
    }
    UiControlTable[kControlMapWindowZoom].y = kStartMapWindowZoom;
    return 1;
}

namespace {

// Whether a frame of the layer takes the frame's input and gives its
// command (a real frame), or leaves both to the next one (a frame drawn
// again under a modal box).
enum class LayerInput { Taken, Left };

constexpr std::array<int, 10> kTitleMenuWindows = {WindowScreen, WindowMainBar, WindowGameMenu, WindowSystemMenu,
    WindowFileList, WindowShortcutEditor, 101, WindowLanguage, WindowGuide, WindowTitle};
// The controls that cover the whole client area: the screen's and the
// map's surfaces, and the full-screen click areas of the banners and the
// title window.
constexpr std::array<int, 5> kClientSurfaceControls = {
    kControlScreenSurface, kControlMapSurface, kControlCashBannerFrame, kControlFinalBannerFrame, kControlTitleFrame};
// Control 0 lies entirely outside the client area.
constexpr int kOffClientX = -1920;
constexpr int kOffClientY = -2400;
constexpr int kOffClientWidth = 1920;
constexpr int kOffClientHeight = 2400;

// The money goal whose banner is the final one.
constexpr int kFinalMilestoneEvent = 4;
// The train list's rows and the drag ghosts' alpha and spacing.
constexpr int kFirstTrainListRow = kControlFirstTrainEntry;
constexpr int kLastTrainListRow = kControlFirstTrainEntry + CTrainFleet::kTrainSlots - 1;
constexpr int kGhostAlpha = 128;
constexpr int kGhostStepX = 10;
constexpr int kGhostStepY = 14;

bool AnyCaptureDialogOpen() {
    return IsWindowOpen(WindowStillCapture) || IsWindowOpen(WindowMovieCapture) || IsWindowOpen(WindowPrint);
}

bool AnyBannerOrTitleOpen() {
    return IsWindowOpen(WindowCashBanner) || IsWindowOpen(WindowFinalBanner) || IsWindowOpen(WindowTitle);
}

// The client area, the viewport over all of it, and the main bar's height.
// The device's viewport is set by the frame's own layout only: the loading
// thread lays the view out too, while the main thread draws the loading
// screen on the same device.
void LayOutClientArea() {
    int width = 0, height = 0;
    GetWindowLayerNeighbours().GetClientSize(width, height);
    ClientArea = ClientAreaRecord{width, height, WindowTable[WindowMainBar].height, 0};
    LayerViewport = gpu::Viewport{0, 0, uint32_t(std::max(width, 0)), uint32_t(std::max(height, 0)), 0.0f, 1.0f};
}

void PlaceControl(int id, int x, int y, int width, int height) {
    UiControlRecord& c = UiControlTable[std::size_t(id)];
    c.x = x;
    c.y = y;
    c.width = width;
    c.height = height;
}

// Step 1: client layout and the controls that follow it.
void LayOutFrame() {
    LayOutClientArea();
    GetWindowLayerNeighbours().SetViewport(LayerViewport);
    for (int id : kClientSurfaceControls) PlaceControl(id, 0, 0, ClientArea.width, ClientArea.height);
    ClientScreenRect = GetWindowLayerNeighbours().ClientScreenRect(ClientArea.width, ClientArea.height);
    PlaceControl(kControlScreenBody, kOffClientX, kOffClientY, kOffClientWidth, kOffClientHeight);
    if (const GameStateView* gs = CurrentGameState()) ViewRotationCopy = gs->ViewRotation();
}

// Step 2: the main bar's key shows the bar, and in a game hides it.
void HandleMainBarKey(CWindowLayer* layer) {
    if (TextEntryOwner != 0 || PollShortcutKeys(kShortcutMainBar) == 0 || AnyCaptureDialogOpen()) return;
    if (!IsWindowOpen(WindowMainBar)) {
        OpenWindow(layer, WindowMainBar, 1);
    } else if (const GameStateView* gs = CurrentGameState(); gs && gs->ShownScreen() == GameStateView::Screen::Game) {
        CloseWindow(layer, WindowMainBar);
    } else {
        return;
    }
    DragState.capturedControl = 0;
}

// Step 3: the title menu draws its windows and dispatches; false when the
// frame goes on.
bool RunTitleMenu(CWindowLayer* layer, LayerInput input) {
    if (GameInfo.gameRunning != 0 || SessionTransitionRequest != 0 || IsWindowOpen(WindowTitle)) return false;
    WindowLayerNeighbours& n = GetWindowLayerNeighbours();
    if (!IsWindowOpen(WindowMainBar)) OpenWindow(layer, WindowMainBar, 1);
    for (const int32_t id : WindowZOrder) {
        if (std::find(kTitleMenuWindows.begin(), kTitleMenuWindows.end(), id) == kTitleMenuWindows.end()) continue;
        if (!DrawWindowAnimated(layer, id)) return true;
        if (GuideWindow != 0) n.DrawGuideOverlay(GuideWindow);
    }
    if (input == LayerInput::Taken) (void)n.DispatchCommand(layer);
    return true;
}

void StartSessionTransition(CWindowLayer* layer) {
    if (SessionTransitionRequest != 1) return;
    OpenWindow(layer, WindowTitle, 1);
    SessionTransitionNewGame = SessionTransitionNewGame == 1 ? 1 : 0;
    SessionTransitionActive = 1;
    SessionTransitionRequest = 0;
}

// Step 10: the train windows in columns below window 2.
void StackTrainWindows() {
    ClampWindowToScreen(WindowFirstTrain);
    const WindowRecord& first = WindowTable[WindowFirstTrain];
    const int step = first.height - 1;
    int x = first.x, y = first.y;
    bool placed = false;
    for (int id = WindowFirstTrain; id <= WindowLastTrain; ++id) {
        WindowRecord& w = WindowTable[std::size_t(id)];
        if (w.open == 0) continue;
        if (placed) {
            y += step;
            if (y > ClientArea.height - step) {
                y = first.y;
                x += first.width;
            }
        }
        w.x = x;
        w.y = y;
        placed = true;
    }
}

// Step 10: chart panel 63 beside panel 62, to the right or below.
void PlaceChartPanels() {
    ClampWindowToScreen(WindowChartA);
    const WindowRecord& a = WindowTable[WindowChartA];
    WindowRecord& b = WindowTable[WindowChartB];
    const int w = a.width - 1, h = a.height - 1;
    const ClientAreaRecord& c = ClientArea;
    bool right = true;
    if (a.x <= c.left + w / 8) right = false;
    if (c.height - a.y <= h + h / 8) right = true;
    if (c.width - a.x <= w + w / 4) right = false;
    if (!(a.x + w < c.width - w / 4 || h + a.y < c.height - h / 4)) right = c.width - w - a.x >= c.height - h - a.y;
    if (a.open == 0) {
        b.x = a.x;
        b.y = a.y;
    } else if (right) {
        b.x = a.x + w;
        b.y = a.y;
    } else {
        b.x = a.x;
        b.y = a.y + h;
    }
}

// Step 11: the native text entry has closed.
void EndTextEntry() {
    if (GetWindowLayerNeighbours().TextEntryCurrentIndex() != -1) return;
    if (TextEntryOwner != 0) {
        ModalFront = (WindowTable[std::size_t(FrontDialog)].flags & kWindowModal) != 0 ? 1 : 0;
        TextEntryOwner = 0;
    }
    if (LastTextEntryWindow == WindowStationTool) StoreStationNameEdit();
}

// Step 16: every window in z-order; window 82 while its text entry runs and
// an open capture dialog come last. False when a drawing failed.
bool DrawWindows(CWindowLayer* layer) {
    SelectionKeepAlive = 0;
    const bool captureOpen = AnyCaptureDialogOpen();
    int held = kFreePosition;
    for (const int32_t id : WindowZOrder) {
        if (id == kFreePosition) continue;
        if (id == WindowStationTool && TextEntryOwner == WindowStationTool && IsWindowOpen(WindowStationTool)) {
            held = id;
            continue;
        }
        if (captureOpen && id >= WindowStillCapture && id <= WindowPrint) {
            held = id;
            continue;
        }
        if (!DrawWindowAnimated(layer, id)) return false;
    }
    return held == kFreePosition || DrawWindowAnimated(layer, held);
}

// Step 19: the train windows of the dragged train-list rows under the pointer.
void DrawDragGhosts() {
    const int captured = DragState.capturedControl;
    if (captured < kFirstTrainListRow || captured > kLastTrainListRow || DragState.listDrag == 0) return;
    const CInputDevices* input = SingletonTable.inputDevices;
    const int px = input ? input->cursorClient.x : 0, py = input ? input->cursorClient.y : 0;
    int k = 0;
    for (int slot = 0; slot < CTrainFleet::kTrainSlots; ++slot) {
        if (ListSelectionArrays.trainRows[std::size_t(slot)] == 0) continue;
        const int id = WindowFirstTrain + slot;
        WindowRecord& w = WindowTable[std::size_t(id)];
        const int savedX = w.x, savedY = w.y;
        w.x = px + kGhostStepX * k;
        w.y = py + kGhostStepY * k;
        ClampWindowToScreen(id);
        GetWindowLayerNeighbours().DrawTrainWindow(id, w.x, w.y, kGhostAlpha);
        w.x = savedX;
        w.y = savedY;
        ++k;
    }
}

// A car's position (1/32 cell of the map) as map pixels of the view.
void CarMapPixel(const CMapView& view, int x, int y, int& px, int& py) {
    const int direction = view.direction & 3;
    int vx = 0, vy = 0;
    InverseViewTransformTable[std::size_t(direction)](x / kUnitsPerCell, y / kUnitsPerCell, vx, vy);
    CellToMapPixel(vx, vy, -1, view, direction, px, py);
}

// Step 23: the view follows the selected train while nothing else needs it.
void RunFollowCamera() {
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    const CMapView* view = SingletonTable.mapView;
    const int slot = SelectedTrain;
    const bool following = FollowTrain != 0 && !IsWindowOpen(WindowBuildPalette) &&
        !IsWindowOpen(WindowStructurePalette) && !IsWindowOpen(WindowFinance) && slot >= 0 &&
        slot < CTrainFleet::kTrainSlots && fleet && view && fleet->IsSlotUsed(slot) && fleet->IsActive(slot);
    if (!following) {
        GetMapViewCentre(FollowCentreX, FollowCentreY);
        return;
    }
    const int endCar = std::min<int>(fleet->leadCar[std::size_t(slot)], kMaxCars - 1);
    const TrainCarRecord& a = fleet->cars[std::size_t(slot)][std::size_t(endCar)];
    int bx = 0, by = 0;
    GetTrainEndCarPosition(slot, *fleet, bx, by);
    int ax = 0, ay = 0, cx = 0, cy = 0;
    CarMapPixel(*view, a.refX, a.refY, ax, ay);
    CarMapPixel(*view, bx, by, cx, cy);
    StepFollowCentre(FollowCentreX, FollowCentreY, (ax + cx) / 2, (ay + cy) / 2);
    SetMapViewCentre(FollowCentreX, FollowCentreY);
}

} // namespace

void StepFollowCentre(int32_t& centreX, int32_t& centreY, int32_t targetX, int32_t targetY) {
    if (centreX != 0 || centreY != 0) {
        centreX = (2 * centreX + targetX) / 3;
        centreY = (2 * centreY + targetY) / 3;
    } else {
        centreX = targetX;
        centreY = targetY;
    }
}

namespace {

void RunLayerFrame(CWindowLayer* layer, LayerInput input) {
    const bool taken = input == LayerInput::Taken;
    WindowLayerNeighbours& n = GetWindowLayerNeighbours();
    // A language chosen in the last frame shows from this frame's first window.
    (void)RefreshLanguageText();
    LayOutFrame();
    if (taken) HandleMainBarKey(layer);
    if (RunTitleMenu(layer, input)) return;
    StartSessionTransition(layer);
    UpdatePrecipitation();
    UpdateScreenPrecipitation();
    ShowWaitingAdviserNotice(layer);
    DecayNoticeCooldowns();
    ShowWaitingAdviserMessage(layer);
    if (BannerNumber != 0 && PlayState.noticeHold == 0)
        OpenWindow(layer, BannerNumber == kFinalMilestoneEvent ? WindowFinalBanner : WindowCashBanner, 1);
    if (OptionValue(OptionId::WindowGroups) == 1) {
        StackTrainWindows();
        PlaceChartPanels();
    }
    EndTextEntry();
    if (taken) n.HandleViewInput(layer);
    PropertyMarkerTimerMs += PlayState.realFrameMs;
    if (PropertyMarkerTimerMs > kPropertyMarkerRefreshMs) {
        PropertyMarkerTimerMs = 0;
        TrackPropertyMarkersView();
    }
    if (OptionValue(OptionId::CaptureMainBar) == 0 && AnyCaptureDialogOpen()) n.RefreshBackBufferCopy();
    if (!AnyBannerOrTitleOpen()) {
        if (IsGamePausedByWindow()) PlayState.pauseFlag = 1;
    } else {
        PlayState.pauseFlag = 0;
    }
    if (!DrawWindows(layer)) return;
    ChooseFormationListVehicle();
    if (GuideWindow == WindowMainBar) n.DrawGuideOverlay(WindowMainBar);
    if (CMapView* view = SingletonTable.mapView; view && SelectionKeepAlive == 0 && view->selectionEnabled)
        view->EnableSelection(0);
    DrawDragGhosts();
    if (taken) {
        const int command = n.DispatchCommand(layer);
        const CInputDevices* devices = SingletonTable.inputDevices;
        if (!devices ||
            (!devices->ButtonDown(CInputDevices::kButtonLeft) && !devices->ButtonDown(CInputDevices::kButtonRight)))
            SuppressMapClick = 0;
        DismissAdviserNoticeAfter(layer, command);
    }
    RunFollowCamera();
}

} // namespace

void UpdateWindowLayer(CWindowLayer* layer) { RunLayerFrame(layer, LayerInput::Taken); }

void RedrawWindowLayer(CWindowLayer* layer) { RunLayerFrame(layer, LayerInput::Left); }

void LayoutMainView() {
    LayOutClientArea();
    PlayState.suspended = 0;
    PlayState.titleLayoutFlag = 0;
    SessionTransitionRequest = 0;
}

namespace {

// The session start's steps in their fixed order, each reported to the
// lifecycle trace by name before it runs (the order is tested on the trace).
struct SessionStep {
    const char* name;
    void (*run)();
};
constexpr SessionStep kSessionSteps[] = {
    {"CloseGameMenu", &CloseGameMenu},
    {"CloseModalDialogs", &CloseModalDialogs},
    {"RestoreTimetableOption", &RestoreTimetableOption},
    {"IdentifyScenario", &IdentifyScenario},
    {"RefreshMapView", &RefreshMapView},
    {"RecomputeMinimap", &RecomputeMinimap},
    {"LoadSeasonPalette", &LoadSeasonPalette},
    {"RebuildStationDevelopment", &RebuildStationDevelopment},
    {"ResetSessionCamera", &ResetSessionCamera},
    {"RestoreSavedViewCentre", &RestoreSavedViewCentre},
    {"RecountMapAssets", &RecountMapAssets},
    {"UpdateAllLandPrices", &UpdateAllLandPrices},
    {"RefreshPropertyMarkers", &RefreshPropertyMarkers},
    {"ClearScreenDrops", &ClearScreenDrops},
    {"FindAllWindowControlRanges", &FindAllWindowControlRanges},
    {"RebuildVehicleList", &RebuildVehicleList},
    {"PlaceToolCursorOnSelection", &PlaceToolCursorOnSelection},
    {"SetCompanyWindowYear", &SetCompanyWindowYear},
    {"ApplySpeedControl", &ApplySpeedControl},
    {"PlaceTrainsAndMarks", &PlaceTrainsAndMarks},
    {"ResetWindowLayout", &ResetWindowLayout},
    {"SetPanelHighlightColours", &SetPanelHighlightColours},
    {"ClearStrayOwnership", &ClearStrayOwnership},
};

} // namespace

void StartGameSession() {
    TraceLifecycle("StartGameSession");
    for (const SessionStep& step : kSessionSteps) {
        TraceLifecycle(step.name);
        step.run();
    }
}

void PrepareGameForSave() {
    GameInfo.newGameFlag = 0;
    int x = 0, y = 0;
    GetMapViewCentre(x, y);
    SavedViewCentre = SavedViewCentreRecord{x, y};
    ShowCurrentYearInCompanyWindow();
    RememberTimetableOption();
}

void BeginSessionTransition() {
    PlayState.suspended = 1;
    SessionTransitionRequest = 1;
    SessionTransitionNewGame = 0;
    SessionTransitionActive = 1;
    if (CGameSound* sound = SingletonTable.gameSound) sound->StopAllPlayers();
}

void CloseGameMenu() {
    if (IsWindowOpen(WindowGameMenu)) CloseForSession(WindowGameMenu);
}
// The modal dialogs and pop-ups of the game before (flags exactly 0x02);
// dialogs with other flags and the banners stay.
void CloseModalDialogs() {
    for (int id = 1; id < kWindowCount; ++id)
        if (IsWindowOpen(id) && WindowTable[std::size_t(id)].flags == kWindowModal) CloseForSession(id);
    for (const int id : kSessionClosedWindows) CloseForSession(id);
}
void RestoreTimetableOption() {
    ModalFront = 0;
    RestoreRememberedTimetableOption();
}
// A built-in scenario is found by its name (no match is the last test
// course); its row gives the clock's epoch and the start hour.
void IdentifyScenario() {
    if (GameInfo.scenarioNumber >= kScenarioCount) return;
    const int row = FindScenarioRow(GameInfo.gameName);
    const ScenarioRow& start = ScenarioTable[std::size_t(row)];
    GameCalendar.baseYear = start.startYear;
    GameCalendar.baseMonth = start.startMonth;
    GameCalendar.baseDay = start.startDay;
    GameCalendar.startHour = start.startHour;
    GameInfo.scenarioNumber = row;
}
void RecomputeMinimap() {
    if (CLand* land = SingletonTable.land)
        land->UpdateMinimapRect(0, 0, land->CellsPerSide(), land->CellsPerSide(), kMinimapAllLayers);
}
// The season's palettes at once: the wanted column (a saved game's, else
// the calendar's) applied when it is not what the textures show. A blend the
// game before was running ends here: its tables lead to that game's column,
// and its later steps would paint over this one's.
void LoadSeasonPalette() {
    CPaletteSet* palettes = SingletonTable.paletteSet;
    if (!palettes) return;
    if (palettes->wantedColumn == CPaletteSet::kNoColumn)
        palettes->wantedColumn = SeasonFromDate(GameCalendar.month, GameCalendar.day);
    const bool blending = palettes->blendState == CPaletteSet::kBlendRunning;
    if (palettes->wantedColumn != palettes->loadedColumn || blending) {
        (void)palettes->LoadAll(palettes->wantedColumn);
        palettes->loadedColumn = palettes->wantedColumn;
    }
    if (blending) {
        palettes->blendState = CPaletteSet::kBlendIdle;
        palettes->blendStep = 0;
    }
}
// Everything of the development rebuilt from the world grid and the station
// list; a new game also gives every structure a fresh timer (a loaded game
// has its own from its saved section).
void RebuildStationDevelopment() {
    CStationDevelopment* development = SingletonTable.stationDevelopment;
    if (!development) return;
    development->Reset();
    for (StationDevelopmentRecord& record : development->records) development->ResetStation(record);
    development->ScanMap();
    development->InitFromMap();
    if (GameInfo.newGameFlag) development->ResetTimers();
}
// The camera at zoom step 28, the game state's zoom clamped as the options
// allow, and the view's rotation as saved.
void ResetSessionCamera() {
    ZoomStep() = kZoomStepDefault;
    ZoomFactor = ZoomForStep(kZoomStepDefault);
    GameStateView* gs = CurrentGameState();
    if (!gs) return;
    gs->RestoreZoom(ZoomFactor, false);
    const float zoom = gs->ClampZoom();
    if (CMapView* view = SingletonTable.mapView) {
        view->SetZoom(zoom);
        view->SetDirection(ViewRotationCopy);
    }
    gs->RestoreViewRotation(ViewRotationCopy);
}
void RestoreSavedViewCentre() { SetMapViewCentre(SavedViewCentre.x, SavedViewCentre.y); }
// The tallies of the map just loaded at once: a sweep step alone would leave
// the results of the game before (or none) in place for up to 256 steps,
// and the daily closing would book those as this company's assets.
void RecountMapAssets() { RecountAll(); }
void ClearScreenDrops() { ResetScreenPrecipitation(); }
void RebuildVehicleList() {
    ResetCatalogueListOrder();
    if (const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog) catalog->BuildVehicleList(0);
}
// The cursor on the cell the open tool windows show: 81, 82, then 80, a
// later one over an earlier. Shown cells come from saved games: one off the
// grid counts as none.
void PlaceToolCursorOnSelection() {
    GridState = GridStateRecord{};
    const CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid) return;
    const auto place = [&](int window, int x, int y, int level) {
        if (!IsWindowOpen(window) || !ResolveShownCell(*grid, x, y, level)) return;
        GridState = GridStateRecord{x, y, level, 0};
    };
    const PointsSelectionRecord points = ShownPointsCell();
    const StationSelectionRecord station = ShownStationCell();
    place(WindowPointsTool, points.x, points.y, points.level);
    place(WindowStationTool, station.x, station.y, station.level);
    place(WindowInspectTool, InspectPick().x, InspectPick().y, InspectPick().level);
}
void SetCompanyWindowYear() { ShowCurrentYearInCompanyWindow(); }
void ApplySpeedControl() { ApplyGameSpeed(); }
void RefreshMapView() {
    if (CMapView* view = SingletonTable.mapView) view->RefreshView();
}
void PlaceTrainsAndMarks() {
    CWorldGrid* grid = SingletonTable.worldGrid;
    CTrainFleet* fleet = SingletonTable.trainFleet;
    if (grid) grid->ClearMarks(fleet ? fleet->FirstTrainCells() : std::vector<TrainCarCell>{});
    // Entries that run only on days off or only on working days depart on
    // every day of their kind: their weekday masks open before the trains run.
    if (CStationTimetable* timetables = SingletonTable.stationTimetable) timetables->ResetWeekdayMasks();
    SettleTrainsOnTrack();
    if (fleet) fleet->PlaceAllTrains();
    MarkTrainCells();
}
void SettleTrainsOnTrack() {
    if (CTrainFleet* fleet = SingletonTable.trainFleet) {
        fleet->CheckAllTracksAhead();
        fleet->SettleAllTrains();
    }
}
void MarkTrainCells() {
    if (CTrainFleet* fleet = SingletonTable.trainFleet) {
        fleet->MarkOccupiedCells();
        fleet->RegisterStoppedTrains();
    }
}
void SetPanelHighlightColours() {
    HoverColour = kSessionHoverColour;
    PressedColour = kSessionPressedColour;
}
// Owned marks left on cells that are no structure's own: a track, a
// continuation of a building, empty ground.
void ClearStrayOwnership() {
    CWorldGrid* grid = SingletonTable.worldGrid;
    const CLand* land = SingletonTable.land;
    if (!grid || !land) return;
    const int side = std::min(land->CellsPerSide(), CWorldGrid::kSide);
    if (land->cells.size() < std::size_t(side) * std::size_t(side)) return;
    CellFlagGrid& flags = grid->cellFlags;
    const CWorldGrid& cells = *grid;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (!flags.IsOwned(x, y)) continue;
            int level = std::clamp<int>(land->Cell(x, y).groundLevel, kOwnershipLowestLevel, CWorldGrid::kLevels - 1);
            const int here = cells.GetCellCategory(level, x, y);
            int tested = here;
            if (cells.GetCellCategory(level - 1, x, y) == kCategoryTestedBelow) {
                tested = kCategoryTestedBelow;
                --level;
            } else if (here <= 0 || here == kCategoryNeverOwned) {
                flags.ClearOwned(x, y);
                continue;
            }
            bool keep = false;
            if (KeepsOwnershipAtOwnerOnly(tested)) {
                int rx = x, ry = y, rl = level;
                (void)cells.ResolveCell(rx, ry, rl);
                keep = rx == x && ry == y;
            }
            if (!keep) flags.ClearOwned(x, y);
        }
    }
}
