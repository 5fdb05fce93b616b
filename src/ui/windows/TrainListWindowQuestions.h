#pragma once
// What the rest of the window layer asks of the train list family (the
// train list, the vehicle catalogue and their formation lists). The
// family's state itself stays in its class.
//
// Main thread only.
#include <cstdint>

// The vehicle of the selected train (-1 with no fleet).
[[nodiscard]] std::int32_t SelectedTrainsVehicle();
// After the frame's windows are drawn: while the formation list of the
// selected trains (128) is open, their vehicle becomes the chosen one, which
// the catalogue shows pressed from the next frame on.
void ChooseFormationListVehicle();
// The control of the status lamp (0 off, 1 stopping or stopped, 2 running)
// and of the train list's two train button pictures (0, 1), which the train
// windows draw too.
[[nodiscard]] int TrainStatusLampControl(int lamp);
[[nodiscard]] int TrainButtonPictureControl(int button);
// The catalogue's list back to its first order (a new session).
void ResetCatalogueListOrder();
// The catalogue's list built again in its order, the chosen vehicle kept in
// view and the thumb placed (the list reversed by its option).
void RefreshVehicleCatalogueList();
