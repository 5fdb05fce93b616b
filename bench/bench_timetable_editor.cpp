// The station window's heaviest command: the stop mode set for all 60 trains
// on every line of a 5-line station while each line has its own timetable
// (300 entries, each rewritten minute by minute and reloaded, then the
// summary and the focused entry), in ms per command. Beside it the summary
// of that station alone, in µs.
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "transport/StationList.h"
#include "transport/StationTimetable.h"
#include "transport/TrainFleet.h"
#include "ui/ListRows.h"
#include "ui/TimetableEditor.h"
#include "ui/WindowLayerState.h"
#include "ui/windows/StationWindowQuestions.h"
#include "ui/FamiliesFixture.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kStationX = 20, kStationY = 30, kStationLevel = 2;

struct EditorWorld {
    EditorWorld() {
        stations->Init();
        StationRecord& r = stations->Records[0];
        r.Flags = kStationInUse;
        r.AnchorX = kStationX;
        r.AnchorY = kStationY;
        r.AnchorLevel = kStationLevel;
        r.Index = 0;
        r.LineCount = 5;
        (void)timetables->ConstructArray();
        timetables->InitAll();
        SingletonTable.stationList = stations.get();
        SingletonTable.stationTimetable = timetables.get();
        SingletonTable.trainFleet = fleet.get();
        SingletonTable.worldGrid = nullptr;
        Option(OptionId::TimetablePerPlatformLine).value = 1;
        TimetableOptions = 0;
        StationLineCount = 5;
        StationSelectionRecord shown = ShownStationCell();
        shown.x = kStationX;
        shown.y = kStationY;
        shown.level = kStationLevel;
        ShowStationCell(shown);
        for (int t = 0; t < kEditorTrains; ++t) {
            ListSelectionArrays.trainRows[std::size_t(t)] = 1;
            ListSelectionArrays.trainLines[std::size_t(t)].fill(1);
        }
        SelectedTrain = 0;
        LoadStationSummary(kStationX, kStationY, kStationLevel);
    }
    ~EditorWorld() {
        SingletonTable.stationList = nullptr;
        SingletonTable.stationTimetable = nullptr;
        SingletonTable.trainFleet = nullptr;
        ResetTimetableEditorState();
        ListSelectionArrays = ListSelectionRecord{};
        Option(OptionId::TimetablePerPlatformLine).value = 0;
        TimetableOptions = 1;
    }
    std::unique_ptr<CStationList> stations = std::make_unique<CStationList>();
    std::unique_ptr<CStationTimetable> timetables = std::make_unique<CStationTimetable>();
    std::unique_ptr<CTrainFleet> fleet = std::make_unique<CTrainFleet>();
};

// Alternates between departures by the minutes (every entry gets its
// minutes written) and the one-hour stop (every entry's minutes cleared).
void BM_SetEntryModeAllTrainsFiveLines(benchmark::State& state) {
    EditorWorld world;
    TimetableCursor = {0, 0};
    StationSummary[0].interval = 60;
    for (int t = 0; t < kEditorTrains; ++t)
        for (int p = 0; p < kEditorLines; ++p) StationSummary[std::size_t(SummaryIndex(t, p))].firstMinute = 370;
    int mode = kStopDepartures;
    for (auto _ : state) {
        SetEntryMode(mode);
        mode = mode == kStopDepartures ? kStopHourStop : kStopDepartures;
    }
}
BENCHMARK(BM_SetEntryModeAllTrainsFiveLines)->Unit(benchmark::kMillisecond);

void BM_LoadStationSummaryFiveLines(benchmark::State& state) {
    EditorWorld world;
    // Departures every hour from 6:10 on every entry: each is analysed.
    StationTimetableRecord& r = *world.timetables->Record(0);
    for (int t = 0; t < kEditorTrains; ++t) {
        for (int p = 0; p < kEditorLines; ++p) {
            r.EntryFlags[t][p] = 0;
            for (int m = 370; m < kMinutesPerDay; m += 60) CStationTimetable::SetDepartures(0, m, p + 1, r, t, 1);
        }
    }
    for (auto _ : state) {
        LoadStationSummary(kStationX, kStationY, kStationLevel);
        benchmark::DoNotOptimize(StationSummary[0].interval);
    }
}
BENCHMARK(BM_LoadStationSummaryFiveLines)->Unit(benchmark::kMicrosecond);

} // namespace
