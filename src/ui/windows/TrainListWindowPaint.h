#pragma once
// The train list family's painter: the train list (89), the vehicle
// catalogue (95) and the two formation lists (128, 129). What the painter
// computes and the tests check is declared here; the windows are painted
// through CTrainListWindow::Paint.
//
// The train list shows the company's trains as a page of 30 strips (5
// columns × 6 rows) scrolled by rows, the particulars of the selected train
// below it and a status strip whose buttons follow the selection's state
// (no train, a train not on the track, a running train). Before it paints,
// the list's scroll is brought into its rows and the strip's button placed
// (LayOutTrainList); the painter only reads them.
//
// The vehicle catalogue shows the chosen vehicle's picture, data and buy
// button on the left, the scrolling list of the vehicles on sale on the
// right (eleven rows of 30 pixels). Opened for an existing train it shows
// that train's vehicle, veils the list and leaves nothing of it clickable.
// The window is resized horizontally; before it paints, the list, its
// scroll bar and the title-bar buttons are placed from the width and the
// list's scroll kept to its rows (LayOutVehicleCatalogue).
//
// The formation lists size their window from the vehicle's lengths, one
// row per length with a black outline (LayOutFormationList, before they
// paint).
//
// Main thread only, inside the frame's scene.
#include <cstdint>

inline constexpr int kTrainListColumns = 5;
inline constexpr int kTrainListPageRows = 6;
// The list's scroll index brought into range: 0 to the rows past the page.
int ClampTrainListScroll(int scrollRows);
// The state the status strip shows, which is also the window's guide page.
enum TrainListState : int { TrainListNoTrain = 1, TrainListNotActive = 2, TrainListActive = 3 };
TrainListState TrainListStateOf(int slot);

inline constexpr int kCatalogueRows = 11;
inline constexpr int kCatalogueRowHeight = 30;
// The list's width beside the left part: window width − this.
inline constexpr int kCatalogueListInset = 295;

// True when the vehicle is of kind 5, below id 400 and not yet available
// (the family's periodAvailability): its icons are drawn at half alpha.
bool IsCatalogueVehicleVeiled(int32_t vehicleId);
// The first listed row brought into range: 0 to count − 11 (0 when fewer).
int ClampCatalogueScroll(int scroll, int count);
// The catalogue laid out before it paints: its controls placed from the
// window's width and the list's scroll brought into range.
void LayOutVehicleCatalogue();

// The formation lengths a list offers for a vehicle: from its minimum to its
// maximum length (none for an unknown vehicle or a minimum above the
// maximum), at most the list's seven controls.
struct FormationRange {
    int first = 0;
    int count = 0;
};
FormationRange FormationRangeOf(int32_t vehicleId);
// Formation list 128 or 129 sized for the lengths it offers, before it
// paints.
void LayOutFormationList(int window);

// The train list's scroll brought into range and the status strip's button
// of the selected train's state placed, before the list paints.
void LayOutTrainList();

// The painters, each for its window.
void DrawTrainList(int x, int y, int alpha);
void DrawVehicleCatalogue(int x, int y, int alpha);
void DrawFormationList(int window, int x, int y, int alpha);
