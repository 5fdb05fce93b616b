#pragma once
// The play values that the frame loop reads and writes: the real frame time,
// the frame's advance of game time, and the holds.
//
// Only what the frame loop uses so far; the game clock that fills the
// advance comes with the calendar and economy.
#include <cstdint>

struct PlayStateRecord {
    int32_t realFrameMs = 0;     // the real time of the last frame, ms
    int64_t frameAdvance = 0;    // game milliseconds the frame advances
    int32_t openingHold = 0;     // set while a new game is being opened
    int32_t captureHold = 0;     // the clock treats held frames as stopped
    int32_t fixedStep = 0;       // game ms per frame while a movie records
    int32_t speedFactor = 1800;
    int32_t pauseFlag = 0;
    int32_t titleLayoutFlag = 0;
};

extern PlayStateRecord PlayState;

// Turns the real time since the last call into the frame's real time
// (clamped to 100 ms) and returns it. Game time does not advance yet.
int32_t AdvanceGameClock();
// Starts the next frame's time measurement afresh.
void ResetFrameTimer();
