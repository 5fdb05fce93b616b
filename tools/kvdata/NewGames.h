#pragma once
// The new-game files of the install tree: saved games with the new-game
// flag in "Data\NEWGAME\", written by the game's own saved-game writer.
#include "tools/kvdata/KvData.h"

namespace kvdata {

// Writes every new-game file; false (with a message) when one fails.
bool WriteNewGames(const Context& ctx);

} // namespace kvdata
