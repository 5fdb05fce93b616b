#pragma once
// The train loop player of the game sound.
//
// PLACEHOLDER(N4) until the train loop player is built: it is never ready, so the game
// sound passes it by and it plays nothing.
#include "sound/SoundPlayer.h"

class CTrainLoopPlayer : public CNotReadySoundPlayer {};
