#pragma once
// The world object of slot 12, which nothing reads: nothing specifies more of it than its slot.
//
// PLACEHOLDER(unfiled) until its subsystem is built: it has only what the program's
// start-up, frame loop and teardown call of it so far, and reports its
// creation and deletion to the lifecycle trace.

class CWorldSlot12 {
public:
    CWorldSlot12();
    virtual ~CWorldSlot12();
    CWorldSlot12(const CWorldSlot12&) = delete;
    CWorldSlot12& operator=(const CWorldSlot12&) = delete;
};
