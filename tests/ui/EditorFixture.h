#pragma once
// A window layer with the editor's world: a station list whose record 2 is
// free and whose record 3 is a station anchored at (20, 30, 2), a record 1
// elsewhere, fresh timetables, an empty points schedule and a fleet without
// trains. No world grid: cells are taken as the owners they name. One
// timetable for every line (option 25 off).
#include "WindowLayerFixture.h"

#include "core/SingletonTable.h"
#include "sim/Calendar.h"
#include "transport/PointsSchedule.h"
#include "transport/StationList.h"
#include "transport/StationTimetable.h"
#include "transport/TrainFleet.h"
#include "ui/windows/StationWindow.h"
#include "ui/TimetableEditor.h"
#include "ui/FamiliesFixture.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace kvtest {

class EditorFixture : public WindowLayerFixture {
protected:
    static constexpr int kX = 20, kY = 30, kLevel = 2;
    static constexpr int kStation = 3;

    void SetUp() override {
        WindowLayerFixture::SetUp();
        stations->Init();
        PlaceStation(1, 100, 100, 0);
        PlaceStation(kStation, kX, kY, kLevel);
        const char16_t name[] = u"Sakura";
        std::copy(std::begin(name), std::end(name), stations->Records[kStation].Name);
        ASSERT_EQ(timetables->ConstructArray(), 1);
        timetables->InitAll();
        ASSERT_EQ(schedule->ConstructArray(), 1);
        schedule->Init();
        SingletonTable.stationList = stations.get();
        SingletonTable.stationTimetable = timetables.get();
        SingletonTable.pointsSchedule = schedule.get();
        SingletonTable.trainFleet = fleet.get();
        SingletonTable.worldGrid = nullptr;
        ResetEditor();
        kvtest::Family<CStationWindow>().stationSelection = StationSelectionRecord{};
        kvtest::Family<CStationWindow>().stationSelection.x = kX;
        kvtest::Family<CStationWindow>().stationSelection.y = kY;
        kvtest::Family<CStationWindow>().stationSelection.level = kLevel;
    }
    void TearDown() override {
        SingletonTable.stationList = nullptr;
        SingletonTable.stationTimetable = nullptr;
        SingletonTable.pointsSchedule = nullptr;
        SingletonTable.trainFleet = nullptr;
        ResetEditor();
        WindowLayerFixture::TearDown();
    }
    static void ResetEditor() {
        ResetTimetableEditorState();
        kvtest::Family<CStationWindow>().ResetState();
        StationLineCount = 1;
        SelectedLine = 0;
        TimetableOptions = 1;
    }
    void PlaceStation(int index, int x, int y, int level) {
        StationRecord& r = stations->Records[index];
        r.Flags = kStationInUse;
        r.AnchorX = x;
        r.AnchorY = y;
        r.AnchorLevel = level;
        r.Index = index;
        r.LineCount = 5;
    }
    // The trains selected in the train list (line 0 of each too).
    static void Select(std::initializer_list<int> trains) {
        ListSelectionArrays = ListSelectionRecord{};
        for (int t : trains) {
            ListSelectionArrays.trainRows[std::size_t(t)] = 1;
            ListSelectionArrays.trainLines[std::size_t(t)][0] = 1;
        }
    }
    std::uint16_t Flags(int train, int line) const {
        return timetables->Record(kStation)->EntryFlags[std::size_t(train)][std::size_t(line)];
    }
    std::vector<std::uint8_t> RecordBytes() const {
        const auto* r = reinterpret_cast<const std::uint8_t*>(timetables->Record(kStation));
        return {r, r + sizeof(StationTimetableRecord)};
    }
    // A one-car train of slot s whose car stands in the cell.
    void PutTrainAt(int s, int x, int y, int level) {
        fleet->typeByte[std::size_t(s)] = 0;
        fleet->onTrack[std::size_t(s)] = 1;
        fleet->formation[std::size_t(s)] = 1;
        TrainCarRecord& car = fleet->cars[std::size_t(s)][0];
        car.level = level;
        car.frontX = car.rearX = x * kUnitsPerCell + 16;
        car.frontY = car.rearY = y * kUnitsPerCell + 16;
    }

    std::unique_ptr<CStationList> stations = std::make_unique<CStationList>();
    std::unique_ptr<CStationTimetable> timetables = std::make_unique<CStationTimetable>();
    std::unique_ptr<CPointsSchedule> schedule = std::make_unique<CPointsSchedule>();
    std::unique_ptr<CTrainFleet> fleet = std::make_unique<CTrainFleet>();
};

} // namespace kvtest
