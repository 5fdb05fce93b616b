#include "ui/ListRows.h"

ListSelectionRecord ListSelectionArrays;

void SelectVehicleInCatalogList() {}
void ClearPlaylistSelection() {}
void ScrollPlaylistToCurrentTrack() {}
