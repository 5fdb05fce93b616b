#include "ui/GameFileCommands.h"

namespace {

// Constant-initialised, so the order among the static objects that put a
// lookup in does not matter.
GameFileCommands* (*g_lookup)() = nullptr;

} // namespace

GameFileCommands* CurrentGameFiles() { return g_lookup ? g_lookup() : nullptr; }

void SetGameFilesLookup(GameFileCommands* (*lookup)()) { g_lookup = lookup; }
