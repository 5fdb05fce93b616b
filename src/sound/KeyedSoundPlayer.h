#pragma once
// The keyed player of the game sound.
//
// PLACEHOLDER(N4) until the keyed player is built: it is never ready, so the game
// sound passes it by and it plays nothing.
#include "sound/SoundPlayer.h"

class CKeyedSoundPlayer : public CNotReadySoundPlayer {};
