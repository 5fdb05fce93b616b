#pragma once
// The number of trains the fleet runs, one slot each (the map-edge links'
// trains have slots of their own after these). The fleet, the accounts, the
// tallies and the periodic steps all count the slots by it.
inline constexpr int kTrainSlotCount = 60;
