/*
 * Defines the values the window layer keeps between frames, which start at zero or at their
 * records' defaults, and one function that puts them back together with the saved view and the
 * window classes' state.
 */
#include "ui/WindowLayerState.h"

#include "ui/WindowClassTable.h"

int32_t TextEntryOwner = 0;
int32_t LastTextEntryWindow = 0;
int32_t SuppressMapClick = 0;
int32_t SessionTransitionRequest = 0;
int32_t SessionTransitionNewGame = 0;
int32_t SessionTransitionActive = 0;
int32_t FollowTrain = 0;
int32_t SelectedTrain = 0;
int32_t FollowCentreX = 0;
int32_t FollowCentreY = 0;
int32_t FollowGroundOnce = 0;
int32_t WorkingLevel = 0;
int32_t SelectionKeepAlive = 0;
int32_t PropertyMarkerTimerMs = 0;
ScreenRectRecord ClientScreenRect;
gpu::Viewport LayerViewport;

void ResetWindowLayerState() {
    TextEntryOwner = LastTextEntryWindow = SuppressMapClick = 0;
    SessionTransitionRequest = SessionTransitionNewGame = SessionTransitionActive = 0;
    FollowTrain = SelectedTrain = FollowCentreX = FollowCentreY = 0;
    FollowGroundOnce = 0;
    WorkingLevel = 0;
    ViewRotationCopy = SelectionKeepAlive = PropertyMarkerTimerMs = 0;
    // Assigned in place: a CWindowLayer's viewPositionX and viewPositionY are references into this
    // record and so see the reset.
    SavedViewCentre = SavedViewCentreRecord{};
    ClientScreenRect = ScreenRectRecord{};
    LayerViewport = gpu::Viewport{};
    ResetWindowClassStates();
}
