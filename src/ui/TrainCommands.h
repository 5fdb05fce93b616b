#pragma once
// The commands of the trains: the train tags on the map and the train
// windows' frames (after the global stage), the train list's follow button
// (global stage), the train list (89) and the vehicle catalogue (95) with
// their car-count pop-ups 128 and 129 (front-dialog stage), and the
// catalogue's wheel while the train list is in front (wheel stage).
//
// Buying, selling, taking off the track and changing the car count book
// through the company accounts; the train value on the balance sheet is
// recomputed after each of them.
#include "sim/Notices.h"

class CWindowLayer;

namespace notice {
inline constexpr NoticeId kCarCountChanged{NoticeGroup::Accounts, 19};
inline constexpr NoticeId kHighSpeedLineMissing{NoticeGroup::Connections, 1};
inline constexpr NoticeId kMaglevLineMissing{NoticeGroup::Connections, 2};
inline constexpr NoticeId kFollowBehindPalette{NoticeGroup::General, 4};
inline constexpr NoticeId kTrainBeyondMapEdge{NoticeGroup::Trains, 2};
} // namespace notice

// Sets the handlers into the dispatcher's stages (once).
void RegisterTrainCommands();

// The handlers, each for its stage.
void TrainGlobalCommands(CWindowLayer* layer, int& id);
void TrainTagCommands(CWindowLayer* layer, int& id);
void TrainCatalogueWheelCommands(CWindowLayer* layer, int& id);
void TrainDialogCommands(CWindowLayer* layer, int& id);
void TrainDialogWheelCommands(CWindowLayer* layer, int& id);

// Buys a train of the chosen catalogue vehicle for every selected free slot
// (the catalogue's buy button).
void BuyTrainsForSelection();
