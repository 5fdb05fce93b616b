#pragma once
// The game's sound object.
//
// Placeholder until the sound subsystem is built: it keeps the focus fields
// the main frame sets and the calls the frame loop makes, plays nothing, and
// reports its creation and deletion to the lifecycle trace.
namespace shell {
class Window;
}

class CGameSound {
public:
    CGameSound();
    virtual ~CGameSound();
    CGameSound(const CGameSound&) = delete;
    CGameSound& operator=(const CGameSound&) = delete;

    // Opens the wave bank and the play list.
    int Start(shell::Window* window);
    // Recomputes the area sounds when the visible map changed.
    void UpdateView();
    void StopAllPlayers();

    int hasFocus = 0;
    int focusChanged = 0;
    int focusCounter = 0;
};
