#pragma once
// The fireworks.
//
// Placeholder until its subsystem is built: it has only what the program's
// start-up, frame loop and teardown call of it so far, and reports its
// creation and deletion to the lifecycle trace.
#include <cstdint>

class CFireworks {
public:
    CFireworks();
    virtual ~CFireworks();
    CFireworks(const CFireworks&) = delete;
    CFireworks& operator=(const CFireworks&) = delete;

    void Update(int64_t advance);
    // The large amusement park at the cell was built or removed.
    void AddLaunchSite(int x, int y, int level);
    void RemoveLaunchSite(int x, int y, int level);
    // Draws the shells over view cell (x, y) of the drawn view.
    void Draw(int direction, int x, int y);
};
