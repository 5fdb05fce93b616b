/*
 * Passes the skip control's press to the play list, the id's sign marking a right press.
 */
#include "ui/CaptureListCommands.h"

#include "ui/CommandDispatch.h"
#include "ui/windows/PlaylistWindow.h"

void PlaylistGlobalCommands(CWindowLayer*, int& id) {
    if (id == PlaylistSkip || id == -PlaylistSkip) SkipPlaylistTrack(id < 0);
}

void RegisterCaptureListCommands() { AddCommandHandler(CommandStage::Global, &PlaylistGlobalCommands); }
