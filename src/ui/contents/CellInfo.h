#pragma once
// The cell information window (80): the structure that owns the cell under
// the cursor, whether the company owns it, its income, profit ratio and
// appraised value, and the cell's grid reference, coordinates and height.
// Repainted every frame from the window layer's inspected cell.
//
// Main thread only, inside the frame's scene.
#include <cstdint>
#include <string>

inline constexpr int kCellInfoWidth = 258;
inline constexpr int kCellInfoHeight = 93;

// The class of what stands at a cell: 1 a building the company owns, 2 any
// other building, 3 no building (or nothing).
enum CellInfoClass : int { CellInfoOwned = 1, CellInfoBuilding = 2, CellInfoOther = 3 };

// The grid reference of a cell: column letter, row digit and the zero-padded
// coordinates, "B7 (037,200)".
std::u16string CellGridReference(int x, int y);

void DrawCellInfo(int x, int y, int alpha);
