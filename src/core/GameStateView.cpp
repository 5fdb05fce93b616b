#include "core/GameStateView.h"

namespace {

// Constant-initialised, so the order among the static objects that put a
// lookup in does not matter.
GameStateView* (*g_lookup)() = nullptr;

} // namespace

GameStateView* CurrentGameState() { return g_lookup ? g_lookup() : nullptr; }

void SetGameStateLookup(GameStateView* (*lookup)()) { g_lookup = lookup; }
