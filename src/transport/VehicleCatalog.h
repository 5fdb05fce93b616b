#pragma once
// The vehicle catalogue.
//
// Placeholder until its subsystem is built: it has only what the program's
// start-up, frame loop and teardown call of it so far, and reports its
// creation and deletion to the lifecycle trace.

class CVehicleCatalog {
public:
    CVehicleCatalog();
    virtual ~CVehicleCatalog();
    CVehicleCatalog(const CVehicleCatalog&) = delete;
    CVehicleCatalog& operator=(const CVehicleCatalog&) = delete;

    int Load();
};
