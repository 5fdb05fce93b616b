#pragma once
// The in-game window layer: its start and its frame.
//
// The layer is procedural code over static tables (ui/WindowTable.h,
// ui/ControlTable.h); CWindowLayer is its world object, passed as the
// receiver of the layer's operations. It holds the window families' set
// (ui/WindowClassTable.h), made with it or handed to it where it is made,
// and keeps the few values the cloud layer reads. InitWindowLayer starts the layer once per world creation on
// the loading thread; UpdateWindowLayer runs one frame of it in the title
// and game states: client layout, the main-bar key, the title menu, the
// notices, messages and banners, the window groups, the timers, every
// window in z-order with its fades, the command of the frame and the
// follow camera.
#include "ui/WindowClassTable.h"
#include "ui/WindowLayerState.h"

#include <cstdint>

class CWindowLayer {
public:
    // With a set of families of its own, in their initial state.
    CWindowLayer();
    // With the set it is handed (a new set when it is handed none).
    explicit CWindowLayer(WindowFamiliesHandle families);
    virtual ~CWindowLayer();
    CWindowLayer(const CWindowLayer&) = delete;
    CWindowLayer& operator=(const CWindowLayer&) = delete;

    void ReleaseAllUiTextures();

    // Gives up the families' set, to be handed to the layer made next; the
    // set stays in service until then. The layer keeps no set afterwards.
    [[nodiscard]] WindowFamiliesHandle HandOverFamilies();

    // Kept by the window layer and its contents; read by the cloud layer.
    // The view position the cloud banks are placed from: the view centre
    // saved with the game.
    int32_t& viewPositionX = SavedViewCentre.x;
    int32_t& viewPositionY = SavedViewCentre.y;
    // Not 0 while the opening sequence of a new game runs: no random clouds.
    int32_t openingFlag = 0;
    // Cloud banks wanted, one bit each (15 = all four); cleared when placed.
    uint32_t cloudBankRequest = 0;

private:
    WindowFamiliesHandle families_;
};

// Starts the window layer: the painter's caches, the windows' animation
// subset and control ranges, the keypad shortcut set with the player's
// shortcut, item and guide files over the built-in tables, the language
// text of the option table, the game speed, the clock and calendar
// defaults, the start zoom step and the map window's zoom. Always 1.
int InitWindowLayer(CWindowLayer* layer);
// One frame of the window layer.
void UpdateWindowLayer(CWindowLayer* layer);
// The frame drawn again under a modal box (a question, a file dialog): the
// same steps, but it takes no input (the main-bar key, the map's input, the
// pointer's clicks and the script's command wait for the next real frame)
// and gives no command. The frame in progress has taken its input already:
// taking it again would answer a click twice, and a held button set aside
// for the box would come back as a second press.
void RedrawWindowLayer(CWindowLayer* layer);
// Sets the viewport to the whole client area and clears the title screen's
// suspension of the periodic work and the session transition request;
// called when loading ends.
void LayoutMainView();

// One frame of the follow camera's centre: a third of the way from the
// stored centre to the target, or the target at once while the stored
// centre is (0, 0).
void StepFollowCentre(int32_t& centreX, int32_t& centreY, int32_t targetX, int32_t targetY);

// (Re)opens the game after a new game or a load: rebuilds, in one fixed
// order, the state derived from the loaded world (windows, camera, grids,
// trains' marks, layout). Runs on the loading thread after a work file was
// reloaded, and on the main thread after a game file was opened.
void StartGameSession();
// Readies the running game for a save or a quit: a game once saved is no
// longer a new game; the map view's centre, the company window's year and
// option 25 go where the saved blocks take them from.
void PrepareGameForSave();
// After the game menu opened a game: the periodic work stops, the sound
// players stop, and the next frame of the layer opens the title window,
// whose painter completes the transition.
void BeginSessionTransition();
// The two highlight colours of the panels after a session start.
inline constexpr uint32_t kSessionHoverColour = 0x00FFF5CD;
inline constexpr uint32_t kSessionPressedColour = 0x00FFE478;
// The session's step of the map tallies: a full recount of the map.
void RecountMapAssets();

// The steps of StartGameSession, in the session's order; each changes only
// what its line names, and does nothing without its owner. The window
// table's steps (FindAllWindowControlRanges, ResetWindowLayout) are in
// ui/WindowTable.h; the land prices (UpdateAllLandPrices) and the property
// markers (RefreshPropertyMarkers) in sim/LandPrices.h and
// sim/PropertyMarkers.h. Every window closed here is closed past the modal
// rule.
void CloseGameMenu();              // window system: the game menu (window 83)
void CloseModalDialogs();          // window system: modal dialogs and pop-ups (flags 0x02), windows 84, 85, 69, 70
void RestoreTimetableOption();     // window-layer save block: the modal front and option 25 as saved
void IdentifyScenario();           // scenario table: the scenario row and the calendar's start date
void RefreshMapView();             // map view: refreshed for the loaded world
void RecomputeMinimap();           // land: the whole minimap with all layers
void LoadSeasonPalette();          // palette set: the season's palette images
void RebuildStationDevelopment();  // station-area development: reset, rescan and, for a new game, timers
void ResetSessionCamera();         // camera: zoom step 28 and the saved view rotation
void RestoreSavedViewCentre();     // map view: the centre saved with the clock
void ClearScreenDrops();           // weather: the screen-space rain and snow drops
void RebuildVehicleList();         // vehicle catalogue: list mode 0 and the vehicle list
void PlaceToolCursorOnSelection(); // construction tools: the cursor on the selection a window shows
void SetCompanyWindowYear();       // company window: the current year
void ApplySpeedControl();          // speed control: the game speed from its slider
void SettleTrainsOnTrack();        // train fleet: tracks ahead checked, trains settled
void MarkTrainCells();             // train fleet: occupied cells marked, stopped trains registered
void PlaceTrainsAndMarks();        // world grid and train fleet: marks cleared, weekday masks opened,
                                   // trains settled, placed and marked
void SetPanelHighlightColours();   // panel layer: its two highlight colours
void ClearStrayOwnership();        // world grid: owned bits of cells that are not their own owners
