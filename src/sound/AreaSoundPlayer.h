#pragma once
// The area player of the game sound.
//
// PLACEHOLDER(N4) until the area player is built: it is never ready, so the game
// sound passes it by and it plays nothing.
#include "sound/SoundPlayer.h"

class CAreaSoundPlayer : public CNotReadySoundPlayer {};
