#pragma once
// The command dispatcher: turns this frame's activated control (a click or
// a shortcut) into its command.
//
// Placeholder until the dispatcher is built: no command is ever activated.
class CWindowLayer;

// The absolute command id of this frame, 0 when there was none.
int DispatchCommand(CWindowLayer* layer);
