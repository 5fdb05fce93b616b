#pragma once
// The play list's skip to the next track, which answers from any window (the
// play list window's own commands are its family's, ui/windows/PlaylistWindow.h;
// the capture windows' are theirs, ui/windows/CaptureWindow.h).
class CWindowLayer;

// Sets the handler into the dispatcher's global stage (once).
void RegisterCaptureListCommands();

// The skip command, from any window.
void PlaylistGlobalCommands(CWindowLayer* layer, int& id);
