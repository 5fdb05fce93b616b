#pragma once
// The composite drawers the window painters build a window's look from: the
// dimming and veil of windows behind the front dialog, the window frame,
// titled, row and legend panels with rounded corners, grids (square,
// major-line and isometric), rulers and a pulsing label.
//
// DrawTitledPanel, DrawRowPanel and DrawLegendPanel take coordinates
// inside the window (its animated position and the main bar's slide are
// added); the grids, rulers and the pulsing label take screen coordinates
// to which the slide is added.
//
// Main thread only, inside the frame's scene.
#include <cstdint>

// Corner flags of the panels.
inline constexpr int kCornerUpperLeft = 0x1;
inline constexpr int kCornerUpperRight = 0x2;
inline constexpr int kCornerLowerLeft = 0x4;
inline constexpr int kCornerLowerRight = 0x8;
inline constexpr int kPanelRowHeight = 18;

// alpha × percent / 100 for a dialog 83-95 or 103-107 that is not the front
// dialog (some pairs of dialogs excepted), else alpha.
int DimAlphaBehindFront(int alpha, int window, int percent);
// How far a window's contents are dimmed while another dialog is in front.
inline constexpr int kContentsDimPercent = 90;
// DimAlphaBehindFront with kContentsDimPercent: the alpha a window's contents
// are drawn with.
int DimWindowAlphaBehindFront(int alpha, int window);
// The white veil over a dialog that is not in front.
void DrawVeilBehindFront(int window, int alpha);
// The frame of a window at its size and frame style; titleStretch widens
// the title bar's stretched middle piece by that many pixels.
void DrawWindowFrame(int window, int alpha, int titleStretch = 0);
void DrawTitledPanel(int x, int corners, int window, int y, int width, int height, int titleText, int alpha);
void DrawRowPanel(int window, int x, int y, int width, int rows, int firstText, int alpha, int corners, int extraHeader,
    int extraBody, int separatorLimit);
void DrawRowPanelSimple(int window, int x, int y, int width, int rows, int firstText, int alpha, int corners);
void DrawLegendPanel(int window, int x, int y, int width, int height, int alpha, int corners);
void DrawGrid(int cell, int width, int x, int y, int height, int majorPeriod, int alpha, int scrollOffset);
void DrawGrid16(int scrollOffset, int alpha, int height, int x, int y, int width);
void DrawGrid16Plain(int alpha, int height, int x, int y, int width);
void DrawGridMajor(int alpha, int majorPeriod, int height, int x, int y, int width, int cell);
// The lattice offset brought into one period, as DrawIsoGrid uses it.
void NormaliseIsoGridOffset(int& offsetX, int& offsetY);
void DrawIsoGrid(int offsetX, int width, int x, int y, int height, int offsetY, int alpha);
void DrawSquareGrid256(int x, int y, int alpha);
void DrawTickColumn(int count, int x, int y, int height, int alpha);
void DrawTickRow(int count, int y, int x, int width, int alpha);
// The label's outline and fill alpha at a time of the real-time counter.
void PulsingLabelAlphas(std::int64_t timeMs, int& outlineAlpha, int& fillAlpha);
void DrawPulsingLabel(int left, int top, int right, int bottom, const char16_t* text);
