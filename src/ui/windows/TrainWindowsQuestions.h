#pragma once
// What the rest of the window layer asks of the train windows family.
//
// Main thread only, inside the frame's scene.

// The contents of train window id (2 to 61) at a place: the window itself,
// and the drag ghosts of the train-list rows dragged over the map.
void DrawTrainWindow(int id, int x, int y, int alpha);
