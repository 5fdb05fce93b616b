#pragma once
// The construction palette (window 90): page 0 the track pieces (lay or
// remove), page 1 the stations and the structures along the track (place
// or remove) in two tabs; a preview, a cost box and the level gauge. While
// it paints it writes the chosen item into ToolSelection; its prices never
// book anything.
//
// Main thread only, inside the frame's scene.

void DrawConstructionPalette(int x, int y, int alpha);
