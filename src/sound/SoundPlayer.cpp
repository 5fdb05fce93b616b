/*
 * Edges of the gate and the hold become StopAll, Pause and Resume calls; FollowHold leaves
 * updating held_ to Pause and Resume.
 */
#include "sound/SoundPlayer.h"

#include "sound/SoundQueries.h"

void CSoundPlayer::FollowGate(bool open) {
    if (!open && enabled_) {
        StopAll();
        enabled_ = 0;
    } else if (open) {
        enabled_ = 1;
    }
}

void CSoundPlayer::FollowHold() {
    if (!enabled_) return;
    const int heldNow = IsGameHeld();
    if (heldNow && !held_) Pause();
    if (!heldNow && held_) Resume();
}
