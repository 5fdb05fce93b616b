#pragma once
// The station timetables: 100 records.
//
// Placeholder until its subsystem is built: it has only what the program's
// start-up, frame loop and teardown call of it so far, and reports its
// creation and deletion to the lifecycle trace.

class CStationTimetable {
public:
    CStationTimetable();
    virtual ~CStationTimetable();
    CStationTimetable(const CStationTimetable&) = delete;
    CStationTimetable& operator=(const CStationTimetable&) = delete;

    void InitAll();
};
