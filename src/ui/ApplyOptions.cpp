/*
 * Carries the values of the option table over to the live objects that work from their own copies,
 * and saves the table on request. ApplyOptions makes one pass in a fixed order: map view, panels,
 * main window, timetable mode, play list, palettes and simulation periods, with a helper for each
 * larger group. Owners found through the singleton table are skipped when they are null.
 * ApplyAndSaveOptions makes the same pass first and then writes the file; if that fails,
 * TellSettingsNotSaved tells the player.
 */
#include "ui/ApplyOptions.h"

#include "core/GamePaths.h"
#include "core/OptionTable.h"
#include "core/ProgramHost.h"
#include "core/SingletonTable.h"
#include "gfx/PaletteSet.h"
#include "gfx/PaletteState.h"
#include "mapview/MapView.h"
#include "platform/os/Log.h"
#include "platform/os/ProfileFile.h"
#include "platform/shell/MessageBox.h"
#include "sim/AmbientObjectManager.h"
#include "sim/Fireworks.h"
#include "sim/StationDevelopment.h"
#include "sound/GameSound.h"
#include "sound/Playlist.h"
#include "text/MessageBuffers.h"
#include "text/StringResources.h"
#include "transport/RoadTraffic.h"
#include "transport/ShipManager.h"
#include "transport/StationTimetable.h"
#include "world/Land.h"
#include "ui/ListRows.h"
#include "ui/TimetableEditor.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/ZoomSteps.h"
#include "ui/windows/OptionsWindowQuestions.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* kOptionFilePath = "data\\option.dat";
constexpr int kHighestDisplayedLevel = 11;

// Brings any non-zero value down to 1, so that Store compares like with like: a raw 2 against a
// field holding 1 would count as a change.
int On(OptionId id) { return OptionValue(id) != 0 ? 1 : 0; }

// Stores a switch; true when it changed.
bool Store(int& field, int value) {
    // An unchanged field returns early, which lets ApplyMapViewLevels skip its rebuild of the tile
    // buffer.
    if (field == value) return false;
    field = value;
    return true;
}

// Clouds need two options at once: with Clouds on but Weather off, cloudsOn becomes 0.
void ApplyMapView(CMapView& view) {
    (void)Store(view.cloudsOn, On(OptionId::Weather) && On(OptionId::Clouds) ? 1 : 0);
    view.waterShown = OptionValue(OptionId::Water);
    view.UpdateDrawFlags();
    view.RefreshView();
    view.waterTranslucent = OptionValue(OptionId::TranslucentWater);
    view.UpdateDrawFlags();
    view.RefreshView();
    SetGroundTextureSwitch(OptionValue(OptionId::LandTextures));
}

void ApplyMapViewLevels(CMapView& view) {
    (void)Store(view.detailLayer, On(OptionId::DetailLayer));
    SetLevelDisplay(OptionValue(OptionId::HeightDisplay));
    // The stored level is held to 0 to 11 before it is used: 15 shows as 11, −3 as 0.
    SetDisplayedLevel(std::clamp(OptionLevel(OptionId::HeightDisplay), 0, kHighestDisplayedLevel));
    SetOutlineSwitch(OptionValue(OptionId::CutFaceColours));
    SetTileMaskSwitch(OptionValue(OptionId::LevelCut));
    // The option's level carries two switches in its low bits, bit 0 for cutYOn and bit 1 for
    // cutXOn. Level 2 sets X alone, level 3 sets both; with the option off both become 0 whatever
    // the level says.
    const int cutLevel = OptionLevel(OptionId::CutAwayView);
    const bool cutOn = OptionValue(OptionId::CutAwayView) != 0;
    for (auto [field, bit] : {std::pair<int*, int>{&view.cutYOn, 0}, {&view.cutXOn, 1}}) {
        // The tile buffer is rebuilt only for a switch that changed, so a repeated pass with the
        // same options costs no rebuild here.
        if (Store(*field, cutOn ? (cutLevel >> bit) & 1 : 0)) {
            view.BuildTileBuffer();
            view.RefreshView();
        }
    }
    // A master switch over grid and tint: off, it sends 0 to both, while their own options keep
    // their values in the table for when it comes on again.
    const bool overlays = OptionValue(OptionId::MapOverlays) != 0;
    SetGridSwitch(overlays ? OptionValue(OptionId::GridLines) : 0);
    SetTintSwitch(overlays ? OptionValue(OptionId::SelectionTint) : 0);
}

void ApplyMainFrame() {
    ProgramHost* program = GetProgramHost();
    if (!program) return;
    // Full screen ends the work here. Frame and topmost are set only for windowed mode, so a
    // change to them during full screen takes effect on the first pass after it is left.
    if (OptionValue(OptionId::FullScreen) != 0) {
        program->SetFullScreen(true);
        return;
    }
    program->SetFullScreen(false);
    program->SetFramed(OptionValue(OptionId::FramedWindow) != 0);
    program->SetTopmost(OptionValue(OptionId::AlwaysOnTop) != 0);
}

void ApplyPalettes() {
    if (CPaletteSet* set = SingletonTable.paletteSet) {
        // Only a blend that is off gets started; one in any other state is left alone, so that a
        // repeated pass does not restart it. If the loaded column is already the wanted one there
        // is nothing to load and the state starts idle. Any option value other than 1 turns the
        // blend off.
        if (OptionValue(OptionId::DayNightPalette) == 1) {
            if (set->blendState == CPaletteSet::kBlendOff)
                set->blendState =
                    set->loadedColumn == set->wantedColumn ? CPaletteSet::kBlendIdle : CPaletteSet::kBlendLoadAtOnce;
        } else {
            set->blendState = CPaletteSet::kBlendOff;
        }
    }
    if (CPaletteState* state = SingletonTable.paletteState) state->Apply(OptionValue(OptionId::Lights) != 0);
}

void ApplyPeriods() {
    const bool half = OptionValue(OptionId::HalfSpeed) != 0;
    if (CRoadTraffic* traffic = SingletonTable.roadTraffic) traffic->SetHalfSpeed(half);
    if (CShipManager* ships = SingletonTable.shipManager) ships->SetHalfSpeed(half ? 1 : 0);
    if (CAmbientObjectManager* ambient = SingletonTable.ambientObjects) ambient->SetHalfSpeed(half ? 1 : 0);
    if (CFireworks* fireworks = SingletonTable.fireworks) fireworks->SetHalfPeriod(half);
}

} // namespace

void ApplyOptions(CWindowLayer* layer) {
    ClampZoomSlider();
    CMapView* view = SingletonTable.mapView;
    if (view) ApplyMapView(*view);
    (void)OpenWindow(layer, WindowMinimap, OptionValue(OptionId::MinimapPanel));
    (void)OpenWindow(layer, WindowMap, OptionValue(OptionId::MapWindow));
    // The view may be null, so it is tested again at each of its three uses in this pass.
    if (view) view->followLevelWithTrain = OptionValue(OptionId::FollowLevelWithTrain);
    (void)OpenWindow(layer, WindowZoom, OptionValue(OptionId::ZoomPanel));
    (void)OpenWindow(layer, WindowCalendar, OptionValue(OptionId::CalendarPanel));
    (void)OpenWindow(layer, WindowViewDirection, OptionValue(OptionId::ViewDirectionPanel));
    (void)OpenWindow(layer, WindowPerformance, OptionValue(OptionId::PerformancePanel));
    if (CStationDevelopment* development = SingletonTable.stationDevelopment)
        development->minimapSwitch = OptionValue(OptionId::MinimapLiveUpdate);
    if (view) ApplyMapViewLevels(*view);
    ResetOptionRowTextColour();
    ApplyMainFrame();
    CopyTrainSelectionToLines();
    // One timetable for every platform line unless each line has its own;
    // with one timetable per line the open points and station windows
    // rebuild their lists for the selected train.
    TimetableOptions = OptionValue(OptionId::TimetablePerPlatformLine) != 0 ? 0 : 1;
    if (TimetableOptions == 0) ReloadEditorWindows();
    (void)OpenWindow(layer, WindowChartA, OptionValue(OptionId::FirstChartPanel));
    (void)OpenWindow(layer, WindowChartB, OptionValue(OptionId::SecondChartPanel));
    // This only closes the message window; turning the option on does not open it here.
    if (OptionValue(OptionId::StockDescriptions) == 0 && IsWindowOpen(WindowMessage))
        (void)CloseWindow(layer, WindowMessage);
    if (OptionValue(OptionId::LabelPanel) != 0) {
        // Opened only when it is not open yet, so a repeated pass leaves an open panel alone.
        if (!IsWindowOpen(WindowLabelPanel)) (void)OpenWindow(layer, WindowLabelPanel, 1);
    } else if (IsWindowOpen(WindowLabelPanel)) {
        // The panel is not closed at once but given a close time of 100 ms.
        WindowTable[WindowLabelPanel].autoCloseMs = kLabelPanelCloseMs;
    }
    // The music's play list repeats by option 80.
    if (CPlaylist* playlist = GetSoundPlaylist()) playlist->repeat = OptionValue(OptionId::PlayListRepeat) != 0 ? 1 : 0;
    ApplyPalettes();
    ApplyPeriods();
}

void ApplyAndSaveOptions(CWindowLayer* layer) {
    ApplyOptions(layer);
    // The options have been applied by now whatever this value is; only the writing depends on it.
    if (OptionValue(OptionId::AutoSaveOptions) != 1) return;
    std::string native;
    if (!WriteSettingsFile(
            kOptionFilePath, [](const std::string& path) { return SaveOptionFile(path) != 0; }, native)) {
        KV_LOG_WARN("options", "the options could not be saved");
        TellSettingsNotSaved();
    }
}

void TellSettingsNotSaved() {
    std::string pattern = LoadResourceString(kSettingsNotSavedText);
    // A language module of an older install may lack the text: the
    // program's own says it then.
    if (pattern.empty()) pattern = LoadOwnResourceString(kSettingsNotSavedText);
    std::string folder = os::GetUserConfigFolder(false);
    // This stands in the message as text for the player and is not used as a path.
    if (folder.empty()) folder = "$XDG_CONFIG_HOME/kelvoria";
    const std::string text = FormatResourceText(pattern, {folder});
    // The box stands over the last picture of the game; before the game's
    // window can show one, the log line above is all there is.
    SceneSuspendGuard scene;
    // The guard lives to the end of the function and so outlasts the message box.
    if (!scene.Suspended()) return;
    (void)shell::ShowMessageBox(text, GetAppTitle(), shell::kMessageBoxOk | shell::kMessageBoxIconExclamation);
}
