#pragma once
// The station list: 100 station records.
//
// Placeholder until its subsystem is built: it has only what the program's
// start-up, frame loop and teardown call of it so far, and reports its
// creation and deletion to the lifecycle trace.

class CStationList {
public:
    static constexpr int kStationRecords = 100;

    CStationList();
    virtual ~CStationList();
    CStationList(const CStationList&) = delete;
    CStationList& operator=(const CStationList&) = delete;

    void Init();
    void Release();
};
