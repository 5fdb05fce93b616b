#include "transport/TrainFleetSave.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <string>
#include <type_traits>

#include "core/GameStateView.h"
#include "core/SingletonTable.h"
#include "core/WindowEvents.h"
#include "platform/os/ByteIO.h"
#include "platform/os/Log.h"
#include "platform/os/TextCodec.h"
#include "platform/shell/MessageBox.h"
#include "sim/GameClock.h"
#include "text/LanguageText.h"
#include "text/MessageBuffers.h"
#include "transport/CarRender.h"
#include "transport/TrainModelSet.h"
#include "transport/VehicleCatalog.h"
#include "transport/VehicleRecord.h"
#include "world/MapEdgeLinks.h"
#include "world/TileRenderer.h"
#include "world/TrackShapes.h"

static_assert(fleet_section12::kCars + CTrainFleet::kTrainSlots * kMaxCars * fleet_section12::kCarRecordSize ==
    kFleetSection12Size);
static_assert(fleet_section13::kClearedFrom + fleet_section13::kClearedSize == kFleetSection13Size);
static_assert(fleet_section13::kMapEdgeLinks == CMapEdgeLinks::kSectionOffset);
static_assert(fleet_section13::kMapEdgeLinksSize == CMapEdgeLinks::kSavedSize);
static_assert(sizeof(TrainCarRecord) == fleet_section12::kCarRecordSize);

// --- the neighbours a load reaches
//
// The slots' models come from the train model set, the cars' pictures from
// their render records; the open windows from a given id up are closed.

int TrainWorld::SetupModelType(int slot, int vehicleId, int carCount) {
    CTrainModelSet* models = SingletonTable.trainModelSet;
    return models ? models->SetupType(slot, vehicleId, carCount) : 0;
}
void TrainWorld::ReleaseModelType(int slot) {
    if (CTrainModelSet* models = SingletonTable.trainModelSet) (void)models->ReleaseType(slot);
}
void TrainWorld::ClearRenderRecordLinks() { ::ClearRenderRecordLinks(); }
void TrainWorld::RedrawCar(int slot, int car) {
    if (CTrainFleet* fleet = SingletonTable.trainFleet) ::RedrawCar(*fleet, slot, car);
}
void TrainWorld::CloseWindowsFrom(int firstId) { GetWindowEvents().CloseWindowsFrom(firstId); }

namespace {

// --- one list of fields for reading and writing

// Writes every number little-endian in the order it is visited; a field
// whose memory is its stored form goes in one piece.
struct Encoder {
    os::ByteWriter& out;
    template<class T>
    void operator()(const T& value) {
        if constexpr (std::is_same_v<T, float>) {
            out.f32(value);
        } else {
            const auto bits = static_cast<std::make_unsigned_t<T>>(value);
            for (std::size_t i = 0; i < sizeof(T); ++i) out.u8(static_cast<std::uint8_t>(bits >> (8 * i)));
        }
    }
    template<class T>
    void Whole(const T& field) {
        out.bytes(&field, sizeof field);
    }
};
// Reads every number in the order it is visited; a field whose memory is its
// stored form comes in one piece.
struct Decoder {
    os::ByteReader& in;
    template<class T>
    void operator()(T& value) {
        if constexpr (std::is_same_v<T, float>) {
            value = in.f32();
        } else {
            using U = std::make_unsigned_t<T>;
            U bits = 0;
            for (std::size_t i = 0; i < sizeof(T); ++i)
                bits = static_cast<U>(bits | static_cast<U>(static_cast<U>(in.u8()) << (8 * i)));
            value = static_cast<T>(bits);
        }
    }
    template<class T>
    void Whole(T& field) {
        (void)in.bytes(&field, sizeof field);
    }
};

template<class T>
struct IsArray : std::false_type {};
template<class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};
template<class T, std::size_t N>
struct IsArray<T[N]> : std::true_type {};

template<class IO, class Field>
constexpr void VisitField(IO& io, Field& field);

// The records as they are stored, field by field in their layouts' order.
template<class IO, class Car>
constexpr void VisitCar(IO& io, Car& c) {
    for (auto* f : {&c.refX, &c.refY, &c.refZ, &c.cellX, &c.cellY, &c.level, &c.record, &c.pointIndex, &c.direction,
             &c.pointStep, &c.orientation, &c.heading, &c.subtype, &c.centreX, &c.centreY, &c.centreZ, &c.frontX,
             &c.frontY, &c.frontZ, &c.rearX, &c.rearY, &c.rearZ, &c.frontRecord, &c.rearRecord, &c.frontDirection,
             &c.rearDirection, &c.frontIndex, &c.rearIndex, &c.frontSubtype, &c.rearSubtype})
        io(*f);
}
template<class IO, class Run>
constexpr void VisitRun(IO& io, Run& r) {
    for (auto* f :
        {&r.prevX, &r.prevY, &r.prevLevel, &r.stopX, &r.stopY, &r.stopLevel, &r.quadrant, &r.load, &r.passengers})
        io(*f);
    io(r.flags);
    io(r.revenue);
    io(r.cost);
    VisitField(io, r.unused28);
    VisitField(io, r.passedLines);
    VisitField(io, r.stoppedLines);
    io(r.hourRule);
    io(r.unused47);
    io(r.steps);
    VisitField(io, r.unused52);
    io(r.stopTime);
}
// A material job in the construction sites' 32-byte job layout.
template<class IO, class Job>
constexpr void VisitJob(IO& io, Job& j) {
    for (auto* f : {&j.state, &j.mode}) io(*f);
    for (auto* f : {&j.total, &j.progress}) io(*f);
    for (auto* f : {&j.work, &j.moved}) io(*f);
    io(j.stepLength);
    io(j.timeAccumulator);
    for (auto* f : {&j.x, &j.y, &j.level, &j.unused}) io(*f);
}

// Gives every number visited the stored position of its bytes: byte i of the
// value, as the encoder writes it, holds the number of its byte in the
// record.
struct StoredPositions {
    std::size_t at = 0;
    template<class T>
    constexpr void operator()(T& value) {
        using Bits = std::conditional_t<sizeof(T) == 1, std::uint8_t,
            std::conditional_t<sizeof(T) == 2, std::uint16_t,
                std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
        static_assert(sizeof(Bits) == sizeof(T));
        Bits bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) bits = Bits(bits | Bits(std::uint8_t(at + i)) << (8 * i));
        value = std::bit_cast<T>(bits);
        at += sizeof(T);
    }
};

// True when the layout's visit of a field writes exactly the field's memory:
// every byte in its place, no padding (this machine's byte order, the
// fields' order, the records' packing). Such fields are copied whole, which
// keeps the reading of a section to a few block copies.
template<class T>
consteval bool StoredAsInMemory() {
    if constexpr (!std::is_trivially_copyable_v<T> ||
        !(std::is_floating_point_v<T> || std::has_unique_object_representations_v<T>)) {
        return false;
    } else {
        T probe{};
        StoredPositions positions;
        VisitField(positions, probe);
        if (positions.at != sizeof(T)) return false;
        const auto bytes = std::bit_cast<std::array<std::uint8_t, sizeof(T)>>(probe);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            if (bytes[i] != std::uint8_t(i)) return false;
        return true;
    }
}
template<class T>
inline constexpr bool kStoredAsInMemory = StoredAsInMemory<T>();
// An array of such elements is stored as its memory too; the probe of one
// element stands for all (its positions would repeat past 255 bytes).
template<class T, std::size_t N>
inline constexpr bool
    kStoredAsInMemory<std::array<T, N>> = sizeof(std::array<T, N>) == N * sizeof(T) && kStoredAsInMemory<T>;
template<class T, std::size_t N>
inline constexpr bool kStoredAsInMemory<T[N]> = kStoredAsInMemory<T>;

// Whether an encoder or decoder takes a field in one piece. The probe has no
// Whole, so a type's answer is not asked for while it is being worked out.
template<class IO, class T>
constexpr bool CopiesWhole() {
    if constexpr (requires(IO & io, T & field) { io.Whole(field); })
        return kStoredAsInMemory<T>;
    else
        return false;
}

// One field: records through their layouts, arrays element by element,
// numbers as they are.
template<class IO, class Field>
constexpr void VisitField(IO& io, Field& field) {
    using Plain = std::remove_cvref_t<Field>;
    if constexpr (CopiesWhole<IO, Plain>()) {
        io.Whole(field);
    } else if constexpr (std::is_same_v<Plain, TrainCarRecord>) {
        VisitCar(io, field);
    } else if constexpr (std::is_same_v<Plain, TrainRunRecord>) {
        VisitRun(io, field);
    } else if constexpr (std::is_same_v<Plain, TrainMaterialJob>) {
        VisitJob(io, field);
    } else if constexpr (IsArray<Plain>::value) {
        for (auto& element : field) VisitField(io, element);
    } else {
        io(field);
    }
}

// The records are laid out in memory as they are stored, so on a
// little-endian machine the sections are a few block copies.
static_assert(std::endian::native != std::endian::little ||
    (kStoredAsInMemory<TrainCarRecord> && kStoredAsInMemory<TrainRunRecord> && kStoredAsInMemory<TrainMaterialJob> &&
        kStoredAsInMemory<float>));

template<class IO, class Part>
void VisitSection12(IO& io, Part& p) {
    VisitField(io, p.typeCode);
    VisitField(io, p.onTrack);
    VisitField(io, p.formation);
    VisitField(io, p.leadCar);
    VisitField(io, p.runState);
    VisitField(io, p.stepCounter);
    VisitField(io, p.timeBudget);
    VisitField(io, p.frameBudget);
    VisitField(io, p.cars);
}
// Section 13 up to the reserved words; the rest is 0.
template<class IO, class Part>
void VisitSection13(IO& io, Part& p) {
    VisitField(io, p.runs);
    VisitField(io, p.jobs);
    VisitField(io, p.categoryMix);
    VisitField(io, p.mapEdgeLinks);
    VisitField(io, p.carAtPathEnd);
    VisitField(io, p.pathEndTime);
    VisitField(io, p.exitState);
    VisitField(io, p.exitCount);
    VisitField(io, p.exitFlag);
    VisitField(io, p.vehicleId);
    VisitField(io, p.recordChecksum);
    VisitField(io, p.pointsTrainMasks);
    VisitField(io, p.reserved);
}

bool IsUsed(std::uint8_t typeCode) { return typeCode != CTrainFleet::kFreeSlot; }

bool IsRunState(int state) {
    switch (state) {
    case kRunStopped:
    case kRunRunning:
    case kRunAccelerating:
    case kRunBraking:
    case kRunBrakingToTurn:
    case kRunApproachingStop:
    case kRunEmergencyHalt:
    case kRunAtPlatform:
    case kRunDerailed: return true;
    default: return false;
    }
}

bool IsUnit(std::int32_t v) { return v == 1 || v == -1; }

// A shape record and a point of it, or no record at all.
bool IsShapePoint(std::int32_t record, std::int32_t index) {
    if (record == -1) return true;
    if (record < 0 || record >= kTrackShapeRecordCount) return false;
    return index >= 0 && index < TrackShapeTable[record].pointCount;
}

bool IsCarOnTheMap(const TrainCarRecord& car) {
    return car.cellX >= 0 && car.cellX < CWorldGrid::kSide && car.cellY >= 0 && car.cellY < CWorldGrid::kSide &&
        car.level >= 0 && car.level < CWorldGrid::kLevels;
}

// A point of a car within the cells of the map: a step lays every point
// from a cell on the map, and the centre it takes as the middle of the ends
// then stands on the map too. A point far outside would be drawn at a
// screen place out of range, and its car, stepped, moved off the map.
bool IsPointOnTheMap(std::int32_t x, std::int32_t y, std::int32_t z) {
    constexpr std::int32_t kSideUnits = CWorldGrid::kSide * kUnitsPerCell;
    constexpr std::int32_t kHeightUnits = CWorldGrid::kLevels * kUnitsPerCell;
    return x >= 0 && x < kSideUnits && y >= 0 && y < kSideUnits && z >= 0 && z < kHeightUnits;
}

bool ArePointsOnTheMap(const TrainCarRecord& car) {
    return IsPointOnTheMap(car.refX, car.refY, car.refZ) && IsPointOnTheMap(car.centreX, car.centreY, car.centreZ) &&
        IsPointOnTheMap(car.frontX, car.frontY, car.frontZ) && IsPointOnTheMap(car.rearX, car.rearY, car.rearZ);
}

bool IsCarRunnable(const TrainCarRecord& car) {
    return IsShapePoint(car.record, car.pointIndex) && IsShapePoint(car.frontRecord, car.frontIndex) &&
        IsShapePoint(car.rearRecord, car.rearIndex) && IsUnit(car.direction) && IsUnit(car.frontDirection) &&
        IsUnit(car.rearDirection) && IsUnit(car.orientation) && IsCarOnTheMap(car) && ArePointsOnTheMap(car);
}

int CarCountOf(std::uint8_t formation) { return formation & 0x0F; }
int PhaseOf(std::uint8_t formation) { return formation >> 4; }

std::string Utf8(const char16_t* text) { return text ? os::Utf16ToUtf8(text) : std::string(); }

// The map-edge lines' records as the lines write them; without the lines
// both idle, as a new world holds them (zeros would load as idle lines with
// timers of their own, and the next save would differ).
void TakeMapEdgeLinks(std::array<std::uint8_t, fleet_section13::kMapEdgeLinksSize>& bytes) {
    const CMapEdgeLinks* links = SingletonTable.mapEdgeLinks;
    if (links && links->SaveTo(bytes)) return;
    if (!CMapEdgeLinks::SaveIdleTo(bytes)) bytes.fill(0);
}

} // namespace

// --- the images

void TakeFleetSection12(const CTrainFleet& fleet, FleetSection12& part) {
    std::copy_n(fleet.typeByte.begin(), CTrainFleet::kTrainSlots, part.typeCode.begin());
    part.onTrack = fleet.onTrack;
    part.formation = fleet.formation;
    part.leadCar = fleet.leadCar;
    part.runState = fleet.runState;
    part.stepCounter = fleet.stepCounter;
    part.timeBudget = fleet.timeBudget;
    part.frameBudget = fleet.frameBudget;
    part.cars = fleet.cars;
}

void TakeFleetSection13(const CTrainFleet& fleet, FleetSection13& part) {
    part.runs = fleet.runs;
    for (std::size_t slot = 0; slot < part.jobs.size(); ++slot) part.jobs[slot] = fleet.jobs[slot];
    part.categoryMix = fleet.categoryMix;
    TakeMapEdgeLinks(part.mapEdgeLinks);
    part.carAtPathEnd = fleet.carAtPathEnd;
    part.pathEndTime = fleet.pathEndTime;
    part.exitState = fleet.exitState;
    part.exitCount = fleet.exitCount;
    part.exitFlag = fleet.exitFlag;
    part.vehicleId = fleet.vehicleId;
    part.recordChecksum = fleet.recordChecksum;
    part.pointsTrainMasks = fleet.pointsTrainMasks;
    part.reserved = fleet.reserved;
}

bool WriteFleetSection12(const FleetSection12& part, std::span<std::uint8_t> destination) {
    if (destination.size() != kFleetSection12Size) return false;
    os::ByteWriter out(destination);
    Encoder encode{out};
    VisitSection12(encode, part);
    return out.ok() && out.pos() == kFleetSection12Size;
}

bool WriteFleetSection13(const FleetSection13& part, std::span<std::uint8_t> destination) {
    if (destination.size() != kFleetSection13Size) return false;
    std::fill(destination.begin() + fleet_section13::kClearedFrom, destination.end(), std::uint8_t{0});
    os::ByteWriter out(destination.first(fleet_section13::kEnd));
    Encoder encode{out};
    VisitSection13(encode, part);
    return out.ok() && out.pos() == fleet_section13::kEnd;
}

bool ReadFleetSection12(std::span<const std::uint8_t> source, FleetSection12& part) {
    if (source.size() != kFleetSection12Size) return false;
    os::ByteReader in(source);
    Decoder decode{in};
    VisitSection12(decode, part);
    return in.ok() && in.atEnd();
}

bool ReadFleetSection13(std::span<const std::uint8_t> source, FleetSection13& part) {
    if (source.size() != kFleetSection13Size) return false;
    os::ByteReader in(source.first(fleet_section13::kEnd));
    Decoder decode{in};
    VisitSection13(decode, part);
    return in.ok() && in.atEnd();
}

// --- the checks

int CheckFleetSection12(const FleetSection12& part, std::int64_t gameTime) {
    for (int slot = 0; slot < CTrainFleet::kTrainSlots; ++slot) {
        const std::size_t s = std::size_t(slot);
        const int cars = CarCountOf(part.formation[s]);
        if (part.onTrack[s] > 1 || cars > kMaxCars || PhaseOf(part.formation[s]) > kHighestStationPhase) return 0;
        if (part.leadCar[s] != 0 && part.leadCar[s] != cars - 1) return 0;
        if (!IsRunState(part.runState[s])) return 0;
        // The step counter indexes the station ramp while the train brakes
        // for a stop, else the start and stop ramp.
        const int steps = PhaseOf(part.formation[s]) == kPhaseBrakingForStop ? CTrainFleet::kStationStopSteps
                                                                             : CTrainFleet::kStartStopSteps;
        if (part.stepCounter[s] >= steps) return 0;
        if (!IsUsed(part.typeCode[s]) || !part.onTrack[s]) continue;
        // The fleet gives a budget of game time elapsed since a moment of
        // the game, never more and never below 0. A larger one would hold the
        // first frame in steps; a negative one, carried into the sub-step
        // time every frame, would run it out of its range.
        if (part.timeBudget[s] < 0 || part.timeBudget[s] > gameTime) return 0;
        for (int c = 0; c < cars; ++c)
            if (!IsCarRunnable(part.cars[s][std::size_t(c)])) return 0;
    }
    return 1;
}

int CheckFleetSection12(const FleetSection12& part) { return CheckFleetSection12(part, PlayState.gameTime); }

int CheckFleetSection13(const FleetSection12& first, const FleetSection13& second) {
    for (int slot = 0; slot < CTrainFleet::kTrainSlots; ++slot) {
        const std::size_t s = std::size_t(slot);
        if (second.exitCount[s] >= kExitCountLimit) return 0;
        if (!IsUsed(first.typeCode[s])) continue;
        if (second.exitState[s] > CarCountOf(first.formation[s]) + kExitStatesBeyondCars) return 0;
        // A stop or a departure from the map before the game began would give
        // the train the time since then as its budget, more than the game time.
        const TrainRunRecord& run = second.runs[s];
        if (run.stopTime < 0 || second.pathEndTime[s] < 0) return 0;
        // What the steps count: the steps not yet charged, the passengers and
        // the material on board never go below 0, and a material job's time
        // toward its next unit stays below the length of a unit's step.
        if (run.steps < 0 || run.passengers < 0 || run.load < 0) return 0;
        const std::int64_t jobTime = second.jobs[s].timeAccumulator;
        if (jobTime < 0 || jobTime >= kMaterialStepLength) return 0;
    }
    return CMapEdgeLinks::CheckBytes(second.mapEdgeLinks);
}

void ResolveSavedVehicles(const FleetSection12& first, FleetSection13& second, const CVehicleCatalog* catalog) {
    for (std::size_t s = 0; s < first.typeCode.size(); ++s) {
        const std::uint8_t type = first.typeCode[s];
        if (type == CTrainFleet::kFreeSlot) {
            second.vehicleId[s] = CTrainFleet::kNoVehicle;
            second.recordChecksum[s] = 0;
        } else if (type < CTrainFleet::kLargeVehicleId) {
            second.vehicleId[s] = type;
            second.recordChecksum[s] = catalog ? VehicleRecordChecksum(catalog->FindRecord(type)) : 0;
        }
    }
}

int FindUninstalledVehicle(std::span<const std::uint8_t> typeCodes, std::span<const std::uint16_t> vehicleIds,
    std::span<const std::uint32_t> checksums, const CVehicleCatalog* catalog) {
    const std::size_t n = std::min({typeCodes.size(), vehicleIds.size(), checksums.size()});
    for (std::size_t s = 0; s < n; ++s) {
        if (!IsUsed(typeCodes[s])) continue;
        const VehicleRecord* record = catalog ? catalog->FindRecord(vehicleIds[s]) : nullptr;
        if (!record || record->Availability == 0 || VehicleRecordChecksum(record) != checksums[s]) return int(s);
    }
    return -1;
}

int ReportUninstalledVehicles() {
    const std::string title = Utf8(GetLoadErrorCaption()), text = Utf8(GetLoadErrorText());
    KV_LOG_WARN("trains", "the saved game runs vehicles that are not installed: %s", text.c_str());
    MessageBuffers box;
    box.FormatMessageTitle(title.c_str());
    box.FormatMessageText(text.c_str());
    GameStateView* state = CurrentGameState();
    if (state) state->ShowMapView(false);
    GetTrainWorld().CloseWindowsFrom(kFirstClosedWindowOnLoadError);
    (void)box.ShowMessageBox(shell::kMessageBoxOk, false);
    if (state) state->ShowMapView(true);
    box.FreeMessageBuffers();
    return 0;
}

namespace {

// The sections as the checks decode them. The decoders write every field
// before the checks read one, so the memory is kept for the thread's next
// check instead of being allocated and zeroed for every file.
struct CheckedFleetSections {
    FleetSection12 first;
    FleetSection13 second;
};
CheckedFleetSections& CheckScratch() {
    thread_local const auto scratch = std::make_unique<CheckedFleetSections>();
    return *scratch;
}

} // namespace

int CheckFleetSection1(std::span<const std::uint8_t> section12, std::int64_t gameTime) {
    FleetSection12& first = CheckScratch().first;
    return ReadFleetSection12(section12, first) ? CheckFleetSection12(first, gameTime) : 0;
}

int CheckFleetSection1(std::span<const std::uint8_t> section12) {
    return CheckFleetSection1(section12, PlayState.gameTime);
}

int CheckFleetSections(std::span<const std::uint8_t> section12, std::span<const std::uint8_t> section13) {
    return CheckFleetSections(section12, section13, PlayState.gameTime);
}

int CheckFleetSections(
    std::span<const std::uint8_t> section12, std::span<const std::uint8_t> section13, std::int64_t gameTime) {
    CheckedFleetSections& scratch = CheckScratch();
    FleetSection12& first = scratch.first;
    FleetSection13& second = scratch.second;
    if (!ReadFleetSection12(section12, first) || !ReadFleetSection13(section13, second)) return 0;
    if (!CheckFleetSection12(first, gameTime) || !CheckFleetSection13(first, second)) return 0;
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    ResolveSavedVehicles(first, second, catalog);
    if (FindUninstalledVehicle(first.typeCode, second.vehicleId, second.recordChecksum, catalog) >= 0)
        return ReportUninstalledVehicles();
    return 1;
}

// --- the fleet's sections

int CTrainFleet::GetBlock12Size(std::uint64_t& size) {
    size = kFleetSection12Size;
    return 1;
}

int CTrainFleet::GetBlock13Size(std::uint64_t& size) {
    size = kFleetSection13Size;
    return 1;
}

int CTrainFleet::SaveBlock12(std::span<std::uint8_t> destination) const {
    const auto part = std::make_unique<FleetSection12>();
    TakeFleetSection12(*this, *part);
    return WriteFleetSection12(*part, destination) ? 1 : 0;
}

int CTrainFleet::SaveBlock13(std::span<std::uint8_t> destination) const {
    const auto part = std::make_unique<FleetSection13>();
    TakeFleetSection13(*this, *part);
    return WriteFleetSection13(*part, destination) ? 1 : 0;
}

int CTrainFleet::LoadBlock12(std::span<const std::uint8_t> source) {
    const auto part = std::make_unique<FleetSection12>();
    // The clock's section, read before this one, holds the saved game time.
    if (!ReadFleetSection12(source, *part) || !CheckFleetSection12(*part, PlayState.gameTime)) return 0;
    TrainWorld& world = GetTrainWorld();
    // Nothing of the running trains stays listed or set up.
    if (CTileRenderer* renderer = SingletonTable.tileRenderer) renderer->ClearTileObjectLists();
    for (int slot = 0; slot < kTrainSlots; ++slot) {
        if (!IsSlotUsed(slot)) continue;
        world.ReleaseModelType(slot);
        ClearTrainRecords(slot);
    }
    for (const TrainCell& cell : trainCellSet) world.CrossingFreed(cell);
    trainCellSet.clear();
    // One pass clears the links of every record outright, so nothing is
    // left pointing at a record already cleared.
    world.ClearRenderRecordLinks();

    std::copy(part->typeCode.begin(), part->typeCode.end(), typeByte.begin());
    onTrack = part->onTrack;
    formation = part->formation;
    leadCar = part->leadCar;
    runState = part->runState;
    stepCounter = part->stepCounter;
    timeBudget = part->timeBudget;
    frameBudget = part->frameBudget;
    cars = part->cars;
    return 1;
}

int CTrainFleet::LoadBlock13(std::span<const std::uint8_t> source) {
    const auto part = std::make_unique<FleetSection13>();
    if (!ReadFleetSection13(source, *part)) return 0;
    {
        const auto first = std::make_unique<FleetSection12>();
        TakeFleetSection12(*this, *first);
        if (!CheckFleetSection13(*first, *part)) return 0;
        const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
        ResolveSavedVehicles(*first, *part, catalog);
        // Refused before anything of this section is taken.
        if (FindUninstalledVehicle(first->typeCode, part->vehicleId, part->recordChecksum, catalog) >= 0)
            return ReportUninstalledVehicles();
    }
    if (CMapEdgeLinks* links = SingletonTable.mapEdgeLinks)
        if (!links->LoadFrom(part->mapEdgeLinks)) return 0;
    runs = part->runs;
    for (std::size_t slot = 0; slot < part->jobs.size(); ++slot) jobs[slot] = part->jobs[slot];
    categoryMix = part->categoryMix;
    carAtPathEnd = part->carAtPathEnd;
    pathEndTime = part->pathEndTime;
    exitState = part->exitState;
    exitCount = part->exitCount;
    exitFlag = part->exitFlag;
    vehicleId = part->vehicleId;
    recordChecksum = part->recordChecksum;
    pointsTrainMasks = part->pointsTrainMasks;
    reserved = part->reserved;

    // The speeds, models and pictures of the trains loaded.
    TrainWorld& world = GetTrainWorld();
    for (int slot = 0; slot < kTrainSlots; ++slot)
        if (vehicleId[Idx(slot)] != kNoVehicle) ApplyVehicleSpeed(slot);
    for (int slot = 0; slot < kTrainSlots; ++slot) {
        if (!IsSlotUsed(slot)) continue;
        (void)world.SetupModelType(slot, vehicleId[Idx(slot)], CarCount(slot));
        if (onTrack[Idx(slot)])
            for (int c = 0; c < CarCount(slot); ++c) world.RedrawCar(slot, c);
        const int n = CarCount(slot);
        modelReversed[Idx(slot)] = n == 1 ? (cars[Idx(slot)][0].orientation < 0 ? 1 : 0) : (leadCar[Idx(slot)] != 0);
        carRenderChanged[Idx(slot)].fill(1);
    }
    for (int slot = 0; slot < kTrainSlots; ++slot) ShowLoadOnCars(slot);
    return 1;
}

int CTrainFleet::VerifyVehicles() const {
    const int slot = FindUninstalledVehicle(
        std::span(typeByte).first(kTrainSlots), vehicleId, recordChecksum, SingletonTable.vehicleCatalog);
    return slot < 0 ? 1 : ReportUninstalledVehicles();
}

// --- the saved game's rows

namespace {

// What a fleet of free slots holds: every slot free and stopped, every car
// unplaced, no vehicle.
void FreeFleetParts(FleetSection12& first, FleetSection13& second) {
    first.typeCode.fill(CTrainFleet::kFreeSlot);
    first.runState.fill(kRunStopped);
    second.vehicleId.fill(CTrainFleet::kNoVehicle);
    TakeMapEdgeLinks(second.mapEdgeLinks);
}

struct FreeFleet {
    FleetSection12 first;
    FleetSection13 second;
};

// A fleet of free slots, made once per thread: its parts never change but
// for the map edge links, which are taken again, whole, for every write.
FreeFleet& FreeFleetScratch() {
    thread_local const auto parts = [] {
        auto made = std::make_unique<FreeFleet>();
        FreeFleetParts(made->first, made->second);
        return made;
    }();
    return *parts;
}

} // namespace

int SaveFleetSection12(std::span<std::uint8_t> destination) {
    if (const CTrainFleet* fleet = SingletonTable.trainFleet) return fleet->SaveBlock12(destination);
    return WriteFleetSection12(FreeFleetScratch().first, destination) ? 1 : 0;
}

int SaveFleetSection13(std::span<std::uint8_t> destination) {
    if (const CTrainFleet* fleet = SingletonTable.trainFleet) return fleet->SaveBlock13(destination);
    FleetSection13& second = FreeFleetScratch().second;
    TakeMapEdgeLinks(second.mapEdgeLinks);
    return WriteFleetSection13(second, destination) ? 1 : 0;
}

int LoadFleetSection12(std::span<const std::uint8_t> source) {
    if (CTrainFleet* fleet = SingletonTable.trainFleet) return fleet->LoadBlock12(source);
    return CheckFleetSection1(source);
}

int LoadFleetSection13(std::span<const std::uint8_t> source) {
    if (CTrainFleet* fleet = SingletonTable.trainFleet) return fleet->LoadBlock13(source);
    if (source.size() != kFleetSection13Size) return 0;
    CMapEdgeLinks* links = SingletonTable.mapEdgeLinks;
    return links ? links->LoadFrom(source.subspan(fleet_section13::kMapEdgeLinks, fleet_section13::kMapEdgeLinksSize))
                 : 1;
}
