#pragma once
// The train list (window 89): the company's trains as a page of 30 strips
// (5 columns × 6 rows) scrolled by rows, the particulars of the selected
// train below it and a status strip whose buttons follow the selection's
// state (no train, a train not on the track, a running train).
//
// Main thread only, inside the frame's scene.

inline constexpr int kTrainListColumns = 5;
inline constexpr int kTrainListPageRows = 6;
// The list's scroll index brought into range: 0 to the rows past the page.
int ClampTrainListScroll(int scrollRows);
// The state the status strip shows, which is also the window's guide page.
enum TrainListState : int { TrainListNoTrain = 1, TrainListNotActive = 2, TrainListActive = 3 };
TrainListState TrainListStateOf(int slot);

void DrawTrainList(int x, int y, int alpha);
