#include "core/GameStateView.h"

#include "core/GameInfo.h"

namespace {

// Constant-initialised, so the order among the static objects that put a
// lookup in does not matter.
GameStateView* (*g_lookup)() = nullptr;

} // namespace

GameStateView* CurrentGameState() { return g_lookup ? g_lookup() : nullptr; }

void SetGameStateLookup(GameStateView* (*lookup)()) { g_lookup = lookup; }

bool IsGameInProgress() {
    const GameStateView* state = CurrentGameState();
    return state && state->ShownScreen() == GameStateView::Screen::Game && GameInfo.gameRunning;
}
