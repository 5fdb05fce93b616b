#pragma once
// The environment player of the game sound.
//
// PLACEHOLDER(N4) until the environment player is built: it is never ready, so the game
// sound passes it by and it plays nothing.
#include "sound/SoundPlayer.h"

class CEnvironmentSoundPlayer : public CNotReadySoundPlayer {};
