#include "ui/ListRows.h"

ListSelectionRecord ListSelectionArrays;
int32_t ListVisibleRows = kStartListVisibleRows;

void UpdateScrollThumbStockListA() {}
void SelectTrainRows(int, int) {}

void CopyTrainSelectionToLines() {
    for (size_t row = 0; row < ListSelectionArrays.trainRows.size(); ++row)
        ListSelectionArrays.trainLines[row].fill(ListSelectionArrays.trainRows[row]);
}

void SelectVehicleInCatalogList() {}
void ClearPlaylistSelection() {}
void ScrollPlaylistToCurrentTrack() {}
