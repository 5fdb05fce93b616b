#include "ui/WindowLayer.h"

#include "app/GameState.h"
#include "core/GameInfo.h"
#include "core/GamePaths.h"
#include "core/LifecycleTrace.h"
#include "core/ScenarioTable.h"
#include "core/SingletonTable.h"
#include "gfx/PaletteSet.h"
#include "mapview/MapView.h"
#include "sim/Calendar.h"
#include "sim/LandPrices.h"
#include "sim/MapTallies.h"
#include "sim/PlayState.h"
#include "sim/PropertyMarkers.h"
#include "sim/StationDevelopment.h"
#include "sim/Weather.h"
#include "text/LanguageText.h"
#include "transport/TrainFleet.h"
#include "ui/GuideData.h"
#include "ui/ItemData.h"
#include "ui/ShortcutKeys.h"
#include "ui/WindowTable.h"
#include "world/Land.h"
#include "world/WorldGrid.h"

namespace {

// The zoom factor of zoom step 28, the step every session starts at.
constexpr float kSessionStartZoom = 1.0f;

// The camera at the start zoom and the view's rotation; the zoom controls
// will also set their step here.
void ResetSessionCamera() {
    CGameState* gs = SingletonTable.gameState;
    if (!gs) return;
    gs->zoom = kSessionStartZoom;
    const float zoom = gs->ClampZoom();
    if (CMapView* view = SingletonTable.mapView) {
        view->SetZoom(zoom);
        view->SetDirection(gs->viewRotation);
    }
}

// Loads one of the window layer's data files by its game path; a missing or
// damaged file leaves its table as it is (the loader logs why).
void LoadWindowLayerFile(const char* gamePath, int (*load)(const std::string&)) {
    std::string native;
    if (ResolveGameFile(gamePath, native)) (void)load(native);
}

} // namespace

CWindowLayer::CWindowLayer() {
    TraceLifecycle("+CWindowLayer");
    // The windows' animation and state fields from their defaults, and
    // every window's control range.
    ResetWindowAnimationState();
    FindAllWindowControlRanges();
    // The keypad set, then the player's own bindings over it.
    SetKeypadShortcutKeys();
    LoadWindowLayerFile("data\\shortcut.dat", LoadShortcutKeys);
    LoadWindowLayerFile("data\\itemdata.dat", LoadItemData);
    LoadWindowLayerFile("data\\guidedata.dat", LoadGuideData);
    // The option file is read by now: load the chosen language's texts.
    // Without them the game runs on with the texts it already has.
    (void)LoadLanguageText();
}

CWindowLayer::~CWindowLayer() { TraceLifecycle("-CWindowLayer"); }

void CWindowLayer::ReleaseAllUiTextures() {}

void UpdateWindowLayer(CWindowLayer* layer) {
    (void)layer;
    // The rain and snow over the map and over the screens.
    if (GameInfo.gameRunning) {
        UpdatePrecipitation();
        UpdateScreenPrecipitation();
    }
}

void LayoutMainView() {
    PlayState.pauseFlag = 0;
    PlayState.titleLayoutFlag = 0;
}

void StartGameSession() {
    TraceLifecycle("StartGameSession");
    CMapView* view = SingletonTable.mapView;
    CWorldGrid* grid = SingletonTable.worldGrid;
    CTrainFleet* fleet = SingletonTable.trainFleet;

    CloseGameMenu();
    CloseModalDialogs();
    RestoreTimetableOption();
    IdentifyScenario();
    if (view) view->RefreshView();
    RecomputeMinimap();
    LoadSeasonPalette();
    RebuildStationDevelopment();
    ResetSessionCamera();
    RestoreSavedViewCentre();
    RecountMapAssets();
    UpdateAllLandPrices();
    RefreshPropertyMarkers();
    ClearScreenDrops();
    FindAllWindowControlRanges();
    RebuildVehicleList();
    PlaceToolCursorOnSelection();
    SetCompanyWindowYear();
    ApplySpeedControl();
    if (grid) grid->ClearMarks(fleet ? fleet->FirstTrainCells() : std::vector<TrainCarCell>{});
    SettleTrainsOnTrack();
    if (fleet) fleet->PlaceAllTrains();
    MarkTrainCells();
    ResetWindowLayout();
    SetPanelHighlightColours();
    ClearStrayOwnership();
}

void PrepareGameForSave() {
    GameInfo.newGameFlag = 0;
    // The view centre, the company window's year and option 25 join the
    // saved blocks here once their owners exist.
}

void CloseGameMenu() {}
void CloseModalDialogs() {}
void RestoreTimetableOption() {}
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
void RestoreSavedViewCentre() {}
// The tallies of the map just loaded at once: a sweep step alone would leave
// the results of the game before (or none) in place for up to 256 steps,
// and the daily closing would book those as this company's assets.
void RecountMapAssets() { RecountAll(); }
void ClearScreenDrops() { ResetScreenPrecipitation(); }
void RebuildVehicleList() {}
void PlaceToolCursorOnSelection() {}
void SetCompanyWindowYear() {}
void ApplySpeedControl() {}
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
void SetPanelHighlightColours() {}
void ClearStrayOwnership() {}
