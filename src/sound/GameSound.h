#pragma once
// The game's sound object: the sound engine, started over the install data's
// wave bank, and the state the game's players will share.
//
// The players are not built yet: the focus fields the main frame writes, the
// per-frame UpdateView and StopAllPlayers keep their places and do nothing
// beyond them.
#include "sound/PointSoundPlayer.h"
#include "sound/SoundEngine.h"
#include "sound/SystemSoundPlayer.h"

namespace shell {
class Window;
}

class CGameSound : public CSoundEngine {
public:
    CGameSound();
    ~CGameSound() override;

    // Starts the engine over "Sound.Dat" of the install data folder (every
    // sound from its own file when there is none) and logs one line of what
    // it found. 1 when the engine runs.
    int Start(shell::Window* window);
    // Once per frame.
    void UpdateView();
    void StopAllPlayers();

    int hasFocus = 1;
    int focusChanged = 0;
    int focusCounter = 60;
    // The players the game asks for point sounds and music (placeholders
    // that answer "no sound" until the players are built).
    CPointSoundPlayer pointPlayer;
    CMusicPlayer musicPlayer;
    CSystemSoundPlayer systemPlayer;
};
