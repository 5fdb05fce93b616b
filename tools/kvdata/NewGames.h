#pragma once
// The new-game files of the install tree: saved games with the new-game
// flag in "Data\NEWGAME\", one for each built-in scenario, written by the
// game's own saved-game writer.
#include "tools/kvdata/KvData.h"

#include <cstdint>
#include <string>

namespace kvdata {

// The cash (and the capital) every shipped new game's company starts with:
// well above the level at which the cash milestone falls, far below its
// first banner.
inline constexpr std::int64_t kStartingCash = 1'000'000'000;

// The file of a scenario row: "NEWGAME01.kvd" for row 0 on, so the
// folder lists them in row order.
std::string NewGameFileName(int row);

// Writes every new-game file; false (with a message) when one fails.
bool WriteNewGames(const Context& ctx);

} // namespace kvdata
