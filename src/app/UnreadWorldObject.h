#pragma once
// The world object of singleton slot 12, which nothing reads: nothing
// specifies more of it than its slot.
//
// PLACEHOLDER(unfiled) until its subsystem is built: it has only what the program's
// start-up, frame loop and teardown call of it so far, and reports its
// creation and deletion to the lifecycle trace.

class CUnreadWorldObject {
public:
    CUnreadWorldObject();
    virtual ~CUnreadWorldObject();
    CUnreadWorldObject(const CUnreadWorldObject&) = delete;
    CUnreadWorldObject& operator=(const CUnreadWorldObject&) = delete;
};
