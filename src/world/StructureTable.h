#pragma once
// The table of the structure types.
//
// Placeholder until its subsystem is built: it has only what the program's
// start-up, frame loop and teardown call of it so far, and reports its
// creation and deletion to the lifecycle trace.

class CStructureTable {
public:
    CStructureTable();
    virtual ~CStructureTable();
    CStructureTable(const CStructureTable&) = delete;
    CStructureTable& operator=(const CStructureTable&) = delete;

    int Load();
    void Release();
};
