#pragma once
// The commands of the construction palettes: window 90 (tracks on page 0,
// stations and facilities on page 1) and window 91 (structures on page 0,
// the map-edge connection on page 1). They write the palette state that the
// input on the map turns into the tool each frame; they never build. They
// also turn items, step the working level, and quote and buy a map-edge
// connection. RegisterPaletteCommands sets them into the dispatcher's
// stages (ui/CommandDispatch.h).
//
// Main thread, inside the window layer's frame.
#include "sim/Notices.h"

#include <cstdint>

class CWindowLayer;

namespace palettenotice {
inline constexpr NoticeId kHighSpeedLinkBought{NoticeGroup::Construction, 29};
inline constexpr NoticeId kMaglevLinkBought{NoticeGroup::Construction, 30};
inline constexpr NoticeId kNoQuote{NoticeGroup::Construction, 31};
} // namespace palettenotice

// The track group's entry whose item turns on a right click on the map.
inline constexpr int32_t kTurningTrackEntry = 61;
// Each click on the length button adds this to a station type's platform
// length (5 or 7, transport/StationList.h).
inline constexpr int32_t kPlatformLengthStep = 2;

// The track tool started afresh at the working level (which it may move).
void RestartTrackTool();
// The direction byte of an item (its item data's state byte) + 1 modulo 4.
void TurnPaletteItem(int category, int subtype);

// The quote of a connection kind from the page's choice (kept while the
// quote is bought or its connection exists), and the purchase (refused
// while the page reports it impossible or the kind is bought). True when
// they changed the record.
bool QuoteEdgeLink(int kind);
bool BuyEdgeLink(int kind);
// The land price of a connection's band, or with post 1 its whole price
// booked: the band across the map at the quote's chosen side and position.
[[nodiscard]] int64_t EdgeLinkPrice(int post, int kind, int parts, int side, int positionA, int positionB);

// The handlers, each for its stage.
void PaletteGlobalCommands(CWindowLayer* layer, int& id);
void PaletteWheelCommands(CWindowLayer* layer, int& id);
void PaletteCommands(CWindowLayer* layer, int& id);
void PaletteWheelFrontCommands(CWindowLayer* layer, int& id);
void RegisterPaletteCommands();
