// Fuzzes the readers of the saved-game sections of the points schedule (14),
// the station records (15) and the station timetables (16).
//
// Input: one mode byte, then
//   mode % 4 == 0: bytes handed as they are to every reader, in both text
//                  formats for section 15 (only a section of its exact size
//                  may be taken);
//   mode % 4 == 1: patches to a valid station section of the current
//                  format, 7 bytes each (a 2-byte little-endian offset into
//                  the 54,000 bytes, scaled, then a 32-bit value written
//                  there);
//   mode % 4 == 2: the bytes repeated to a section of the older format
//                  (41,200 bytes of 412-byte records with ANSI names);
//   mode % 4 == 3: patches to a valid points schedule, 7 bytes each (a
//                  3-byte offset into the 5,408,000 bytes, scaled, then a
//                  32-bit value).
// A section the check takes must be read; one it refuses must be refused by
// the reader too and change nothing. What was read is walked through every
// lookup and saved again: the station section comes back as it was read
// (names cut to end in NUL), the schedule byte for byte.
#include "FuzzStretch.h"

#include "core/SingletonTable.h"
#include "transport/PointsSchedule.h"
#include "transport/StationList.h"
#include "transport/StationTimetable.h"
#include "world/WorldGrid.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

constexpr std::size_t kPatchSize = 7;

struct World {
    CWorldGrid grid;
    CStationList stations;
    CPointsSchedule points;
    CStationTimetable timetables;
    std::vector<std::uint8_t> stationImage;
    std::vector<std::uint8_t> pointsImage;

    World() {
        SingletonTable.worldGrid = &grid;
        stations.Init();
        points.Init();
        timetables.InitAll();
        // A few stations and points records to patch.
        for (int i = 0; i < 4; ++i) {
            if (!stations.AddStation(0, i, 1 + i, 5 + 2 * (i & 1), i & 3, 20 + 10 * i, 30, i)) std::abort();
            if (!points.AddRecord(10 + i, 20, 3, 64 + 5 * (i & 1))) std::abort();
        }
        stationImage.resize(CStationList::GetSectionSize());
        pointsImage.resize(CPointsSchedule::GetSectionSize());
        if (!stations.WriteSection(stationImage) || !points.WriteSection(pointsImage)) std::abort();
    }
};

World& TheWorld() {
    static World* world = new World();
    return *world;
}

std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Every lookup over the records that were read.
void WalkStations(CStationList& list) {
    for (int i = 0; i < kStationRecords; ++i) {
        const StationRecord& r = list.Records[i];
        if (!r.InUse()) continue;
        if (list.IndexOf(&r) != i) std::abort();
        if (list.FindByCell(r.AnchorX, r.AnchorY, r.AnchorLevel) == nullptr) std::abort();
        (void)list.StationIndexAtCell(r.AnchorX, r.AnchorY, r.AnchorLevel);
        (void)GetPlatformPositionAt(r.AnchorX, r.AnchorY, r.AnchorLevel, nullptr);
        int x = 0, y = 0;
        r.GetPlatformCell(i & 3, x, y);
        (void)r.GetPlatformIndex(i & 3, x, y);
        (void)GetStationLayout(r.LineCount, r.Kind, r.Data.PlatformLength);
        if (r.Name[kStationNameUnits - 1] != 0) std::abort();
    }
    (void)list.CountFree();
}

// A station section read: refused by both or taken by both; a taken one
// saves again as it was, with its names ending in NUL.
void ReadStations(std::span<const std::uint8_t> bytes, int wide) {
    World& w = TheWorld();
    static std::vector<std::uint8_t> before(CStationList::GetSectionSize());
    static std::vector<std::uint8_t> after(CStationList::GetSectionSize());
    if (!w.stations.WriteSection(before)) std::abort();
    const int fits = CStationList::CheckSection(bytes, wide);
    const int read = w.stations.LoadNames(bytes, wide);
    if (fits != read) std::abort();
    if (!w.stations.WriteSection(after)) std::abort();
    if (!read) {
        if (after != before) std::abort();
        return;
    }
    WalkStations(w.stations);
    if (wide == 1) {
        for (int i = 0; i < kStationRecords; ++i) {
            const std::size_t at = std::size_t(i) * sizeof(StationRecord);
            const std::size_t nameEnd = at + offsetof(StationRecord, Name) + 2 * (kStationNameUnits - 1);
            if (std::memcmp(after.data() + at, bytes.data() + at, nameEnd - at) != 0) std::abort();
            if (after[nameEnd] != 0 || after[nameEnd + 1] != 0) std::abort();
            const std::size_t dataAt = at + offsetof(StationRecord, Data);
            if (std::memcmp(after.data() + dataAt, bytes.data() + dataAt, sizeof(StationData)) != 0) std::abort();
        }
    }
}

void ReadPoints(std::span<const std::uint8_t> bytes, std::span<const std::size_t> patched) {
    World& w = TheWorld();
    const int fits = CPointsSchedule::CheckSection(bytes);
    const int read = w.points.ReadSection(bytes);
    if (fits != read) std::abort();
    if (!read) return;
    // The records come over byte for byte; walk the patched ones.
    for (std::size_t at : patched) {
        const int index = int(at / sizeof(PointsScheduleRecord));
        const PointsScheduleRecord* r = w.points.Record(index);
        if (!r || std::memcmp(r, bytes.data() + std::size_t(index) * sizeof(PointsScheduleRecord), sizeof *r) != 0)
            std::abort();
        if (!(r->Flags & kPointsInUse)) continue;
        const int n = w.points.FindRecord(0, r->CellX, r->CellY, r->CellLevel);
        if (n < 0 || n > index) std::abort();
        PointsArrowShape shape;
        if (!GetPointsArrowShape(*r, index % kPointsTrains, 12, 0, PointsArrowView{}, shape)) std::abort();
    }
    (void)w.points.CountFree();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    World& w = TheWorld();
    const std::uint8_t mode = data[0];
    const std::span<const std::uint8_t> body(data + 1, size - 1);
    switch (mode % 4) {
    case 0:
        ReadStations(body, 1);
        ReadStations(body, 0);
        ReadPoints(body, {});
        if (w.timetables.ReadSection(body) && body.size() != CStationTimetable::GetSectionSize()) std::abort();
        break;
    case 1: {
        static std::vector<std::uint8_t> image;
        image = w.stationImage;
        for (std::size_t at = 0; at + kPatchSize <= body.size(); at += kPatchSize) {
            const std::size_t offset =
                (std::size_t(body[at]) | std::size_t(body[at + 1]) << 8) * (image.size() - 4) / 0xFFFF;
            std::memcpy(image.data() + offset, body.data() + at + 2, 4);
        }
        ReadStations(image, 1);
        break;
    }
    case 2: {
        static std::vector<std::uint8_t> image;
        StretchInto(body, kOldStationSectionSize, image);
        ReadStations(image, 0);
        break;
    }
    default: {
        static std::vector<std::uint8_t> image = w.pointsImage;
        static std::vector<std::size_t> patched;
        patched.clear();
        for (std::size_t at = 0; at + kPatchSize <= body.size(); at += kPatchSize) {
            const std::size_t raw =
                std::size_t(body[at]) | std::size_t(body[at + 1]) << 8 | std::size_t(body[at + 2]) << 16;
            const std::size_t offset = raw * (image.size() - 4) / 0xFFFFFF;
            const std::uint32_t value = U32(body.data() + at + 3);
            std::memcpy(image.data() + offset, &value, 4);
            patched.push_back(offset);
        }
        ReadPoints(image, patched);
        // The image gets its patched records back.
        for (std::size_t at : patched) {
            const std::size_t record = at / sizeof(PointsScheduleRecord) * sizeof(PointsScheduleRecord);
            std::memcpy(image.data() + record, w.pointsImage.data() + record, sizeof(PointsScheduleRecord));
            if (at + 4 > record + sizeof(PointsScheduleRecord)) {
                const std::size_t next = record + sizeof(PointsScheduleRecord);
                std::memcpy(image.data() + next, w.pointsImage.data() + next, sizeof(PointsScheduleRecord));
            }
        }
        break;
    }
    }
    return 0;
}
