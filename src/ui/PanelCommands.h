#pragma once
// The commands of the panels the options switch on and off: the charts (62,
// 63), the minimap panel (64), the map window (65), the zoom panel (66), the
// calendar (67), the view-direction panel (68), the performance panel (79)
// and the cell inspection window (80). Closing a panel switches its option
// off; the calendar steps its shown month and marks days; the zoom panel
// scrolls, rotates and zooms the map view; the map window sets its scale.
#include <cstdint>

class CWindowLayer;

// The map window's scale as the vertical position of control 278, in tenths.
inline constexpr int32_t kMapWindowScaleLowest = 10;
inline constexpr int32_t kMapWindowScaleHighest = 15;
// The map view's scroll per zoom-panel command: a key held moves less.
inline constexpr int kPanelScrollByKey = 8;
inline constexpr int kPanelScrollByClick = 64;

// The calendar's shown month one back (never before January of the first
// year) or one on; the shown day becomes today's day, cut to the month.
void CalendarPreviousMonth();
void CalendarNextMonth();

// Sets the handlers into the dispatcher's stages (once).
void RegisterPanelCommands();

// The handlers, each for its stage. The close buttons run after the global
// stage; the right clicks that close a panel, which that stage never sees,
// at the panel stage.
void PanelGlobalCommands(CWindowLayer* layer, int& id);
void PanelCloseCommands(CWindowLayer* layer, int& id);
void PanelStageCommands(CWindowLayer* layer, int& id);
void PanelWheelCommands(CWindowLayer* layer, int& id);
