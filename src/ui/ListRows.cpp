#include "ui/ListRows.h"

#include <cstddef>

ListSelectionRecord ListSelectionArrays;
int32_t ListVisibleRows = kStartListVisibleRows;

void UpdateScrollThumbStockListA() {}
void SelectTrainRows(int, int) {}

void CopyTrainSelectionToLines() {
    for (std::size_t row = 0; row < ListSelectionArrays.trainRows.size(); ++row)
        ListSelectionArrays.trainLines[row].fill(ListSelectionArrays.trainRows[row]);
}

void SelectVehicleInCatalogList() {}
void ClearPlaylistSelection() {}
void ScrollPlaylistToCurrentTrack() {}
