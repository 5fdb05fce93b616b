#pragma once
// The scaled copy of the back buffer the window layer shows.
//
// PLACEHOLDER(U21) until its subsystem is built: it has only what the program's
// start-up, frame loop and teardown call of it so far, and reports its
// creation and deletion to the lifecycle trace.

class CBackBufferCopy {
public:
    CBackBufferCopy();
    virtual ~CBackBufferCopy();
    CBackBufferCopy(const CBackBufferCopy&) = delete;
    CBackBufferCopy& operator=(const CBackBufferCopy&) = delete;

    int Create(float scale);
    void Release();
    // Copies the back buffer as it is now (the capture dialogs' preview).
    void Refresh();
};
