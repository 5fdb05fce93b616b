#include "save/SaveSectionTable.h"

#include "core/SingletonTable.h"
#include "gfx/PaletteSet.h"
#include "platform/os/ByteIO.h"
#include "save/SaveInfo.h"
#include "save/SaveSections.h"
#include "sim/Fireworks.h"
#include "sim/AmbientObjectManager.h"
#include "sim/GameClock.h"
#include "sim/StationDevelopment.h"
#include "transport/PointsSchedule.h"
#include "transport/RoadTraffic.h"
#include "transport/ShipManager.h"
#include "transport/StationList.h"
#include "transport/StationTimetable.h"
#include "transport/TrainFleetSave.h"
#include "world/ConstructionMap.h"
#include "world/Land.h"
#include "world/MapEdgeLinks.h"
#include "world/StructureTable.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

// The identification text of section 0.
constexpr std::uint64_t kHeaderTextLimit = 64 * 1024;

// Construction sites: the reserved words and the stage grid end in the count
// of sites, then 40 bytes a site follow, at most one site per map column.
constexpr std::uint64_t kMostSites = CConstructionMap::kColumns;

std::span<const std::uint8_t> OwnBytes(const SaveSectionRow& row, const StagedSections& staged) {
    return staged.Bytes(row.index);
}

// Hands an owner the section's bytes through `take(bytes, handedAt, after)`.
// While the staging memory is kept, the owner is handed the stamp it gave
// after its last copy out of this memory, so that one still holding those
// bytes untouched need not take them again; otherwise no owner's stamp.
template<typename Take>
int TakeUnlessHeld(StagedSection& section, Take take) {
    ChangeStamp after;
    if (!take(section.bytes, section.keepMemory ? section.HandedAt() : ChangeStamp{}, after)) return 0;
    section.CopiedOut(after);
    return 1;
}

// ------------------------------------------------------- owners' functions

// The game state's owners measure, write and read plain byte blocks.
template<std::size_t (*Size)()>
int OwnerSize(const SaveSectionRow&, std::uint64_t& size) {
    size = Size();
    return 1;
}
template<int (*Write)(std::span<std::uint8_t>)>
int OwnerWrite(const SaveSectionRow&, std::span<std::uint8_t> destination) {
    return Write(destination);
}
template<int (*Read)(std::span<const std::uint8_t>)>
int OwnerRead(const SaveSectionRow&, StagedSection& section) {
    return Read(section.bytes);
}

int TakenAsItIs(const SaveSectionRow&, const StagedSections&) { return 1; }
// The identification text is for people looking at the file.
int NothingToRead(const SaveSectionRow&, StagedSection&) { return 1; }

int CheckExactSize(const SaveSectionRow& row, const StagedSections& staged) {
    return OwnBytes(row, staged).size() == row.maxSize ? 1 : 0;
}

// The clock's block with what it refuses.
int ClockCheck(const SaveSectionRow& row, const StagedSections& staged) {
    return CheckClockBlock(OwnBytes(row, staged));
}

constexpr int kClockSection = 2;

// The game time of the staged clock block; without one (a section checked on
// its own) the clock's present game time.
std::int64_t StagedGameTime(const StagedSections& staged) {
    const std::span<const std::uint8_t> clock = staged.Bytes(kClockSection);
    if (clock.size() != kClockBlockSize) return PlayState.gameTime;
    os::ByteReader in(clock.subspan(kClockBlockGameTimeOffset));
    return in.i64();
}

// The window layer's block, read by the window layout the staged clock
// block names (an ANSI file's block is shorter).
int WindowBlockCheck(const SaveSectionRow& row, const StagedSections& staged) {
    // Without a clock block (a section checked on its own) the layout the
    // clock's block last read gives, as its reader will read it.
    const std::span<const std::uint8_t> clock = staged.Bytes(kClockSection);
    const auto version =
        clock.size() == kClockBlockSize ? std::int32_t(os::U32At(clock, kClockBlockVersionOffset)) : SaveFormatVersion;
    return CheckWindowBlock(OwnBytes(row, staged), staged.WideFlag(), version);
}

// The weather's codes and drops before the weather takes them.
int WeatherCheck(const SaveSectionRow& row, const StagedSections& staged) {
    return CheckWeatherSection(OwnBytes(row, staged));
}

// --- section 7: the property grid ---

// Refused here is what the reader refuses: another size, the business step
// off the map, a registered cell that names no structure.
int PropertyCheck(const SaveSectionRow& row, const StagedSections& staged) {
    return CheckPropertySection(OwnBytes(row, staged));
}

// --- section 9: the land ---

int LandSize(const SaveSectionRow&, std::uint64_t& size) {
    if (!SingletonTable.land) return 0;
    size = CLand::GetLandBlockSize();
    return 1;
}
int LandWrite(const SaveSectionRow&, std::span<std::uint8_t> destination) {
    return SingletonTable.land ? SingletonTable.land->SaveBlock(destination) : 0;
}
// Taken only with every height at most 48.
int LandCheck(const SaveSectionRow& row, const StagedSections& staged) {
    return CLand::CheckBlock(OwnBytes(row, staged)) ? 1 : 0;
}
// The land takes the block as it was checked, without a second check.
// While the staging memory is kept, the land keeps what it made of the
// block, and the same bytes again get that back.
int LandTake(const SaveSectionRow&, StagedSection& section) {
    CLand* land = SingletonTable.land;
    if (!land) return 0;
    if (!section.keepMemory) return land->TakeCheckedBlock(section.bytes);
    return TakeUnlessHeld(section, [land](auto bytes, ChangeStamp handedAt, ChangeStamp& after) {
        return land->TakeCheckedBlock(bytes, handedAt, after);
    });
}

// --- section 10: the world grid's cells ---

int GridSize(const SaveSectionRow&, std::uint64_t& size) {
    if (!SingletonTable.worldGrid) return 0;
    size = CWorldGrid::GetSection10Size();
    return 1;
}
int GridWrite(const SaveSectionRow&, std::span<std::uint8_t> destination) {
    return SingletonTable.worldGrid ? SingletonTable.worldGrid->WriteSection10(destination) : 0;
}
std::span<const std::uint8_t> GridView(const SaveSectionRow&) {
    return SingletonTable.worldGrid ? SingletonTable.worldGrid->Section10Bytes() : std::span<const std::uint8_t>{};
}
// The cells go straight into the array the grid will take (an array kept
// from an earlier file is reused: every cell is written before it is read).
std::uint8_t* StageGridCells(StagedSection& section) {
    if (!section.cells) {
        section.Forget();
        section.cells = AllocateCellArray(CellArrayFill::Unwritten);
    }
    return section.cells ? reinterpret_cast<std::uint8_t*>(section.cells.get()) : nullptr;
}
// The grid's own validation, run on the staged cell array rather than on a
// copy of its own.
int GridCheck(const SaveSectionRow& row, const StagedSections& staged) {
    const CStructureTable* types = SingletonTable.structureTable;
    const StagedSection& section = staged.At(row.index);
    if (!types || !section.cells || section.bytes.size() != CWorldGrid::GetSection10Size()) return 0;
    if (section.cellsValidFor == types && section.cellsValidAtWrite == section.memoryWrites) return 1;
    if (!CWorldGrid::ValidateCells({section.cells.get(), CWorldGrid::kCellCount}, *types)) return 0;
    section.cellsValidFor = types;
    section.cellsValidAtWrite = section.memoryWrites;
    return 1;
}
// The staged array is handed over, or, while the staging memory is kept,
// copied into the grid's own array. A grid that has kept the cells it last
// copied from this memory, untouched since, while the memory was not written
// again either, already holds them: they are not copied a second time.
int GridTake(const SaveSectionRow&, StagedSection& section) {
    CWorldGrid* grid = SingletonTable.worldGrid;
    CStructureTable* types = SingletonTable.structureTable;
    if (!grid || !types || !section.cells) return 0;
    if (!section.keepMemory) {
        section.Forget();
        section.copiedAt = {};
        grid->TakeValidatedCells(std::move(section.cells), *types);
        return 1;
    }
    ChangeStamp after;
    if (!grid->CopyValidatedCells({section.cells.get(), CWorldGrid::kCellCount}, *types, section.HandedAt(), after))
        return 0;
    section.CopiedOut(after);
    return 1;
}

// --- section 11: the world grid's flags ---

int FlagsSize(const SaveSectionRow&, std::uint64_t& size) {
    if (!SingletonTable.worldGrid) return 0;
    size = GetSection11Size();
    return 1;
}
int FlagsWrite(const SaveSectionRow&, std::span<std::uint8_t> destination) {
    return SingletonTable.worldGrid ? WriteSection11(destination, SingletonTable.worldGrid->cellFlags) : 0;
}
int FlagsRead(const SaveSectionRow&, StagedSection& section) {
    return SingletonTable.worldGrid ? ReadSection11(section.bytes, SingletonTable.worldGrid->cellFlags) : 0;
}

// --- section 24: the palette set's wanted column ---

constexpr std::uint64_t kPaletteColumnSectionSize = 4;
// The wanted column as a file holds it: 0 to 6, or this for "not yet
// determined".
constexpr std::uint32_t kNoPaletteColumn = 0xFFFFFFFFu;

int PaletteColumnSize(const SaveSectionRow&, std::uint64_t& size) {
    size = kPaletteColumnSectionSize;
    return 1;
}
int PaletteColumnWrite(const SaveSectionRow&, std::span<std::uint8_t> destination) {
    if (destination.size() != kPaletteColumnSectionSize) return 0;
    const CPaletteSet* palettes = SingletonTable.paletteSet;
    const std::int32_t column = palettes ? palettes->wantedColumn : CPaletteSet::kNoColumn;
    os::ByteWriter out(destination);
    out.u32(column >= 0 && column < kPaletteColumnCount ? std::uint32_t(column) : kNoPaletteColumn);
    return 1;
}
// Absent, or a column the palette table has, or "not yet determined".
int PaletteColumnCheck(const SaveSectionRow& row, const StagedSections& staged) {
    const std::span<const std::uint8_t> bytes = OwnBytes(row, staged);
    if (bytes.empty()) return 1;
    if (bytes.size() != kPaletteColumnSectionSize) return 0;
    const std::uint32_t column = os::U32At(bytes, 0);
    return column < std::uint32_t(kPaletteColumnCount) || column == kNoPaletteColumn ? 1 : 0;
}
// A file without the section leaves the column to be determined from the
// calendar when the session starts.
int PaletteColumnRead(const SaveSectionRow&, StagedSection& section) {
    CPaletteSet* palettes = SingletonTable.paletteSet;
    if (!palettes) return 1;
    const std::uint32_t column = section.bytes.empty() ? kNoPaletteColumn : os::U32At(section.bytes, 0);
    palettes->wantedColumn =
        column < std::uint32_t(kPaletteColumnCount) ? std::int32_t(column) : CPaletteSet::kNoColumn;
    return 1;
}

// --- section 14: the points schedule ---

int PointsSize(const SaveSectionRow&, std::uint64_t& size) {
    if (!SingletonTable.pointsSchedule) return 0;
    size = CPointsSchedule::GetSectionSize();
    return 1;
}
int PointsWrite(const SaveSectionRow&, std::span<std::uint8_t> destination) {
    return SingletonTable.pointsSchedule ? SingletonTable.pointsSchedule->WriteSection(destination) : 0;
}
std::span<const std::uint8_t> PointsView(const SaveSectionRow&) {
    return SingletonTable.pointsSchedule ? SingletonTable.pointsSchedule->SectionBytes()
                                         : std::span<const std::uint8_t>{};
}
// Every record in use on the map and of a points piece.
int PointsCheck(const SaveSectionRow& row, const StagedSections& staged) {
    return CPointsSchedule::CheckSection(OwnBytes(row, staged));
}
// The bytes passed the row's check. While the staging memory is kept, a
// schedule that holds them from the last read of this memory, untouched
// since, is not given them again.
int PointsRead(const SaveSectionRow&, StagedSection& section) {
    CPointsSchedule* points = SingletonTable.pointsSchedule;
    if (!points) return 0;
    return TakeUnlessHeld(section, [points](auto bytes, ChangeStamp handedAt, ChangeStamp& after) {
        return points->TakeCheckedSection(bytes, handedAt, after);
    });
}

// --- section 15: the station records ---

int StationsSize(const SaveSectionRow&, std::uint64_t& size) {
    if (!SingletonTable.stationList) return 0;
    size = CStationList::GetSectionSize();
    return 1;
}
int StationsWrite(const SaveSectionRow&, std::span<std::uint8_t> destination) {
    return SingletonTable.stationList ? SingletonTable.stationList->WriteSection(destination) : 0;
}
// The size of the file's format, and every record in use a station the game
// can run.
int StationsCheck(const SaveSectionRow& row, const StagedSections& staged) {
    return CStationList::CheckSection(OwnBytes(row, staged), staged.WideFlag());
}
// The controller sets the file's text flag before the owners read.
int StationsRead(const SaveSectionRow&, StagedSection& section) {
    return SingletonTable.stationList ? SingletonTable.stationList->LoadNames(section.bytes, SaveTextWideFlag) : 0;
}

// --- section 16: the station timetables ---

int TimetablesSize(const SaveSectionRow&, std::uint64_t& size) {
    if (!SingletonTable.stationTimetable) return 0;
    size = CStationTimetable::GetSectionSize();
    return 1;
}
int TimetablesWrite(const SaveSectionRow&, std::span<std::uint8_t> destination) {
    return SingletonTable.stationTimetable ? SingletonTable.stationTimetable->WriteSection(destination) : 0;
}
std::span<const std::uint8_t> TimetablesView(const SaveSectionRow&) {
    return SingletonTable.stationTimetable ? SingletonTable.stationTimetable->SectionBytes()
                                           : std::span<const std::uint8_t>{};
}
// As the points schedule's: not given again what they hold from the last
// read of the kept memory.
int TimetablesRead(const SaveSectionRow&, StagedSection& section) {
    CStationTimetable* timetables = SingletonTable.stationTimetable;
    if (!timetables) return 0;
    return TakeUnlessHeld(section, [timetables](auto bytes, ChangeStamp handedAt, ChangeStamp& after) {
        return timetables->ReadSection(bytes, handedAt, after);
    });
}

// --- section 18: the road traffic ---

// A world without traffic writes the fresh section: no vehicles, the
// junction phase of a new traffic.
int RoadTrafficSize(const SaveSectionRow&, std::uint64_t& size) {
    const CRoadTraffic* traffic = SingletonTable.roadTraffic;
    size = traffic ? traffic->GetSaveSize() : CRoadTraffic::kSectionHeaderSize;
    return 1;
}
int RoadTrafficWrite(const SaveSectionRow&, std::span<std::uint8_t> destination) {
    const CRoadTraffic* traffic = SingletonTable.roadTraffic;
    if (!traffic) return CRoadTraffic::WriteFreshSection(destination);
    std::uint64_t written = 0;
    return traffic->Save(destination, written);
}
int RoadTrafficCheck(const SaveSectionRow& row, const StagedSections& staged) {
    return CRoadTraffic::CheckSection(OwnBytes(row, staged));
}
// Read after the world grid, whose roads the traffic mirrors.
int RoadTrafficRead(const SaveSectionRow&, StagedSection& section) {
    CRoadTraffic* traffic = SingletonTable.roadTraffic;
    return traffic ? traffic->Load(section.bytes) : 1;
}

// --- the smallest valid form of a section whose owner is missing ---

int EmptyFormSize(const SaveSectionRow& row, std::uint64_t& size) {
    size = row.emptySize;
    return 1;
}

// Zeros, behind the list's version and size words where it has them.
int WriteEmptyForm(const SaveSectionRow& row, std::span<std::uint8_t> destination) {
    if (destination.size() != row.emptySize) return 0;
    std::fill(destination.begin(), destination.end(), std::uint8_t{0});
    if (row.listVersion != 0) {
        os::ByteWriter out(destination);
        out.u32(row.listVersion);
        out.u32(static_cast<std::uint32_t>(destination.size()));
    }
    return 1;
}


// --- section 21: the clouds ---

// A world without a land writes an empty list.
int CloudsSize(const SaveSectionRow&, std::uint64_t& size) {
    const CLand* land = SingletonTable.land;
    size = land ? land->clouds.GetBlockSize() : kCloudCountSize;
    return 1;
}
int CloudsWrite(const SaveSectionRow& row, std::span<std::uint8_t> destination) {
    const CLand* land = SingletonTable.land;
    return land ? land->clouds.SaveBlock(destination) : WriteEmptyForm(row, destination);
}
// The size of the count's records, and every record one the layer can
// draw and step: a texture's kind, numbers in its floats, a scale of at
// least 1 and no negative fade.
int CloudsCheck(const SaveSectionRow& row, const StagedSections& staged) {
    return CCloudLayer::CheckBlock(OwnBytes(row, staged)) ? 1 : 0;
}
// A file without the section starts with a clear sky.
int CloudsRead(const SaveSectionRow&, StagedSection& section) {
    CLand* land = SingletonTable.land;
    return land ? land->clouds.Load(section.bytes) : 1;
}

// --- section 22: the development timers ---

// Without the development the section is written in its fresh form: the
// header and zero timers.
int TimersWrite(const SaveSectionRow& row, std::span<std::uint8_t> destination) {
    const CStationDevelopment* development = SingletonTable.stationDevelopment;
    return development ? development->SaveTimers(destination) : WriteEmptyForm(row, destination);
}
// Refused here is what the reader would refuse: a block of another size or
// version.
int TimersCheck(const SaveSectionRow& row, const StagedSections& staged) {
    return CStationDevelopment::CheckTimerBlock(OwnBytes(row, staged)) ? 1 : 0;
}
// Read after the world grid: a file without the section gives every
// structure a fresh timer.
int TimersRead(const SaveSectionRow&, StagedSection& section) {
    CStationDevelopment* development = SingletonTable.stationDevelopment;
    return development ? development->LoadTimers(section.bytes) : 1;
}

// --- sections 12 and 13: the train fleet ---

int FleetSection12Size(const SaveSectionRow&, std::uint64_t& size) { return CTrainFleet::GetBlock12Size(size); }
int FleetSection13Size(const SaveSectionRow&, std::uint64_t& size) { return CTrainFleet::GetBlock13Size(size); }
int FleetSection12Write(const SaveSectionRow&, std::span<std::uint8_t> destination) {
    return SaveFleetSection12(destination);
}
int FleetSection13Write(const SaveSectionRow&, std::span<std::uint8_t> destination) {
    return SaveFleetSection13(destination);
}
int FleetSection12Check(const SaveSectionRow& row, const StagedSections& staged) {
    return CheckFleetSection1(OwnBytes(row, staged), StagedGameTime(staged));
}
// Section 13 names the vehicles of section 12's slots: it is
// checked with section 12 staged beside it.
int FleetSection13Check(const SaveSectionRow& row, const StagedSections& staged) {
    return CheckFleetSections(staged.Bytes(row.index - 1), OwnBytes(row, staged), StagedGameTime(staged));
}
int FleetSection12Read(const SaveSectionRow&, StagedSection& section) { return LoadFleetSection12(section.bytes); }
int FleetSection13Read(const SaveSectionRow&, StagedSection& section) { return LoadFleetSection13(section.bytes); }

// --- section 17: the construction sites ---

int SitesSize(const SaveSectionRow&, std::uint64_t& size) {
    std::size_t bytes = CConstructionMap::kSectionBaseSize;
    if (const CConstructionMap* sites = SingletonTable.constructionMap)
        if (!sites->GetSaveSize(bytes)) return 0;
    size = bytes;
    return 1;
}
int SitesWrite(const SaveSectionRow& row, std::span<std::uint8_t> destination) {
    const CConstructionMap* sites = SingletonTable.constructionMap;
    return sites ? sites->SaveTo(destination) : WriteEmptyForm(row, destination);
}
int SitesCheck(const SaveSectionRow& row, const StagedSections& staged) {
    return CConstructionMap::CheckSection(OwnBytes(row, staged));
}
int SitesRead(const SaveSectionRow&, StagedSection& section) {
    CConstructionMap* sites = SingletonTable.constructionMap;
    return sites ? sites->LoadFrom(section.bytes) : 1;
}

// --- section 19: the ships ---

// Without a ship manager the section is written in its fresh form: no
// ships, no ports.
int ShipsSize(const SaveSectionRow& row, std::uint64_t& size) {
    if (const CShipManager* ships = SingletonTable.shipManager)
        ships->GetSaveSize(size);
    else
        size = row.emptySize;
    return 1;
}
int ShipsWrite(const SaveSectionRow& row, std::span<std::uint8_t> destination) {
    const CShipManager* ships = SingletonTable.shipManager;
    return ships ? ships->Save(destination, destination.size()) : WriteEmptyForm(row, destination);
}
int ShipsCheck(const SaveSectionRow& row, const StagedSections& staged) {
    return CShipManager::CheckSection(OwnBytes(row, staged));
}
int ShipsRead(const SaveSectionRow&, StagedSection& section) {
    CShipManager* ships = SingletonTable.shipManager;
    return ships ? ships->Load(section.bytes) : 1;
}

// --- section 20: the ambient objects ---

// Without the manager the section is written in its empty form.
int AmbientSize(const SaveSectionRow& row, std::uint64_t& size) {
    const CAmbientObjectManager* ambient = SingletonTable.ambientObjects;
    size = ambient ? ambient->GetSaveSize() : row.emptySize;
    return 1;
}
int AmbientWrite(const SaveSectionRow& row, std::span<std::uint8_t> destination) {
    const CAmbientObjectManager* ambient = SingletonTable.ambientObjects;
    return ambient ? ambient->Save(destination, destination.size()) : WriteEmptyForm(row, destination);
}
int AmbientCheck(const SaveSectionRow& row, const StagedSections& staged) {
    return CAmbientObjectManager::CheckSection(OwnBytes(row, staged));
}
// Read after the land and the world grid, from which the ambient grid is
// rebuilt.
int AmbientRead(const SaveSectionRow&, StagedSection& section) {
    CAmbientObjectManager* ambient = SingletonTable.ambientObjects;
    return ambient ? ambient->Load(section.bytes) : 1;
}

// --- section 23: the fireworks' launch sites ---

// Without the fireworks the section is written without sites (the new games
// of the install tree are written so).
int FireworksSize(const SaveSectionRow& row, std::uint64_t& size) {
    const CFireworks* fireworks = SingletonTable.fireworks;
    size = fireworks ? fireworks->GetSaveSize() : row.emptySize;
    return 1;
}
int FireworksWrite(const SaveSectionRow& row, std::span<std::uint8_t> destination) {
    const CFireworks* fireworks = SingletonTable.fireworks;
    return fireworks ? fireworks->Save(destination) : WriteEmptyForm(row, destination);
}
// Refused here is what the reader refuses: a header cut short, a size or
// site count that does not give the section's size, a site off the map.
int FireworksCheck(const SaveSectionRow& row, const StagedSections& staged) {
    FireworksSection section;
    return ReadFireworksSection(OwnBytes(row, staged), section) ? 1 : 0;
}
// A file without the section, or of another version, has no sites.
int FireworksRead(const SaveSectionRow&, StagedSection& section) {
    CFireworks* fireworks = SingletonTable.fireworks;
    return fireworks ? fireworks->Load(section.bytes) : 1;
}

// ------------------------------------------------------------ the table

// A game-state row: a fixed block of an owner that is always there.
template<std::size_t (*Size)(), int (*Write)(std::span<std::uint8_t>), int (*Read)(std::span<const std::uint8_t>)>
SaveSectionRow GameStateRow(
    int index, const char* name, int (*check)(const SaveSectionRow&, const StagedSections&) = CheckExactSize) {
    return {.index = index,
        .name = name,
        .sizeRule = SectionSizeRule::Fixed,
        .maxSize = Size(),
        .required = true,
        .size = OwnerSize<Size>,
        .write = OwnerWrite<Write>,
        .check = check,
        .read = OwnerRead<Read>};
}

std::array<SaveSectionRow, kSaveSectionCount> MakeRows() {
    using enum SectionSizeRule;
    return {{
        {.index = 0,
            .name = "identification text",
            .sizeRule = Variable,
            .maxSize = kHeaderTextLimit,
            .size = OwnerSize<GetSaveHeaderTextSize>,
            .write = OwnerWrite<SaveHeaderText>,
            .check = TakenAsItIs,
            .read = NothingToRead},
        GameStateRow<GetGameInfoBlockSize, SaveGameInfoBlock, LoadGameInfoBlock>(1, "game information"),
        GameStateRow<GetClockBlockSize, SaveClockBlock, LoadClockBlock>(2, "clock", ClockCheck),
        GameStateRow<GetWindowBlockSize, SaveWindowBlock, LoadWindowBlock>(3, "window layer", WindowBlockCheck),
        GameStateRow<GetWeatherBlockSize, SaveWeatherBlock, LoadWeatherBlock>(4, "weather", WeatherCheck),
        GameStateRow<GetStocksBlockSize, SaveStocksBlock, LoadStocksBlock>(5, "stocks"),
        GameStateRow<GetPaymentsBlockSize, SavePaymentsBlock, LoadPaymentsBlock>(6, "payments"),
        GameStateRow<GetPropertyBlockSize, SavePropertyBlock, LoadPropertyBlock>(7, "property", PropertyCheck),
        GameStateRow<GetFinanceBlockSize, SaveFinanceBlock, LoadFinanceBlock>(8, "company accounts"),
        {.index = 9,
            .name = "land",
            .sizeRule = Fixed,
            .maxSize = kLandBlockSize,
            .required = true,
            .size = LandSize,
            .write = LandWrite,
            .check = LandCheck,
            .read = LandTake},
        {.index = 10,
            .name = "world grid cells",
            .sizeRule = Fixed,
            .maxSize = CWorldGrid::GetSection10Size(),
            .required = true,
            .size = GridSize,
            .write = GridWrite,
            .view = GridView,
            .stage = StageGridCells,
            .check = GridCheck,
            .read = GridTake},
        {.index = 11,
            .name = "world grid flags",
            .sizeRule = Fixed,
            .maxSize = GetSection11Size(),
            .required = true,
            .size = FlagsSize,
            .write = FlagsWrite,
            .check = CheckExactSize,
            .read = FlagsRead},
        {.index = 12,
            .name = "train fleet: trains and cars",
            .sizeRule = Fixed,
            .maxSize = kFleetSection12Size,
            .required = true,
            .size = FleetSection12Size,
            .write = FleetSection12Write,
            .check = FleetSection12Check,
            .read = FleetSection12Read},
        {.index = 13,
            .name = "train fleet: runs, vehicles and map-edge lines",
            .sizeRule = Fixed,
            .maxSize = kFleetSection13Size,
            .required = true,
            .size = FleetSection13Size,
            .write = FleetSection13Write,
            .check = FleetSection13Check,
            .read = FleetSection13Read},
        {.index = 14,
            .name = "points schedule",
            .sizeRule = Fixed,
            .maxSize = kPointsSectionSize,
            .required = true,
            .size = PointsSize,
            .write = PointsWrite,
            .view = PointsView,
            .check = PointsCheck,
            .read = PointsRead},
        // The older format's records are smaller; the check takes either by
        // the file's text flag.
        {.index = 15,
            .name = "station records",
            .sizeRule = Fixed,
            .maxSize = kStationSectionSize,
            .required = true,
            .size = StationsSize,
            .write = StationsWrite,
            .check = StationsCheck,
            .read = StationsRead},
        {.index = 16,
            .name = "station timetables",
            .sizeRule = Fixed,
            .maxSize = kTimetableSectionSize,
            .required = true,
            .size = TimetablesSize,
            .write = TimetablesWrite,
            .view = TimetablesView,
            .check = CheckExactSize,
            .read = TimetablesRead},
        {.index = 17,
            .name = "construction sites",
            .sizeRule = Counted,
            .maxSize = CConstructionMap::kSectionBaseSize + CConstructionMap::kSiteRecordSize * kMostSites,
            .emptySize = CConstructionMap::kSectionBaseSize,
            .size = SitesSize,
            .write = SitesWrite,
            .check = SitesCheck,
            .read = SitesRead},
        {.index = 18,
            .name = "road traffic",
            .sizeRule = Variable,
            .maxSize = kVariableSectionLimit,
            .size = RoadTrafficSize,
            .write = RoadTrafficWrite,
            .check = RoadTrafficCheck,
            .read = RoadTrafficRead},
        {.index = 19,
            .name = "ships",
            .sizeRule = Variable,
            .maxSize = kVariableSectionLimit,
            .emptySize = kShipSectionHeaderSize,
            .listVersion = kShipSectionVersion,
            .size = ShipsSize,
            .write = ShipsWrite,
            .check = ShipsCheck,
            .read = ShipsRead},
        {.index = 20,
            .name = "ambient objects",
            .sizeRule = Variable,
            .maxSize = kVariableSectionLimit,
            .emptySize = kAmbientSectionHeaderSize,
            .listVersion = kAmbientSectionLayout,
            .size = AmbientSize,
            .write = AmbientWrite,
            .check = AmbientCheck,
            .read = AmbientRead},
        {.index = 21,
            .name = "clouds",
            .sizeRule = Variable,
            .maxSize = kVariableSectionLimit,
            .emptySize = kCloudCountSize,
            .size = CloudsSize,
            .write = CloudsWrite,
            .check = CloudsCheck,
            .read = CloudsRead},
        {.index = 22,
            .name = "development timers",
            .sizeRule = Fixed,
            .maxSize = kTimerBlockSize,
            .emptySize = kTimerBlockSize,
            .listVersion = kTimerBlockVersion,
            .size = EmptyFormSize,
            .write = TimersWrite,
            .check = TimersCheck,
            .read = TimersRead},
        {.index = 23,
            .name = "fireworks",
            .sizeRule = Variable,
            .maxSize = kVariableSectionLimit,
            .emptySize = kFireworksHeaderSize,
            .listVersion = kFireworksSectionVersion,
            .size = FireworksSize,
            .write = FireworksWrite,
            .check = FireworksCheck,
            .read = FireworksRead},
        {.index = 24,
            .name = "palette index",
            .sizeRule = Fixed,
            .maxSize = kPaletteColumnSectionSize,
            .size = PaletteColumnSize,
            .write = PaletteColumnWrite,
            .check = PaletteColumnCheck,
            .read = PaletteColumnRead},
    }};
}

} // namespace

namespace {

// Each block of the pool starts with its size, kept in a header as large as
// the strictest alignment so that the bytes after it stay aligned.
constexpr std::size_t kPoolHeader = alignof(std::max_align_t);
static_assert(kPoolHeader >= sizeof(std::size_t));

std::size_t PoolBlockSize(void* block) {
    std::size_t size = 0;
    std::memcpy(&size, static_cast<std::uint8_t*>(block) - kPoolHeader, sizeof size);
    return size;
}

void FreePoolBlock(void* block) { ::operator delete(static_cast<std::uint8_t*>(block) - kPoolHeader); }

} // namespace

InflateMemoryPool::~InflateMemoryPool() {
    for (void* block : spare_) FreePoolBlock(block);
}

void* InflateMemoryPool::Take(std::size_t size) {
    for (std::size_t i = 0; i < spare_.size(); ++i) {
        if (PoolBlockSize(spare_[i]) != size) continue;
        void* block = spare_[i];
        spare_[i] = spare_.back();
        spare_.pop_back();
        return block;
    }
    if (size > std::numeric_limits<std::size_t>::max() - kPoolHeader) return nullptr;
    auto* memory = static_cast<std::uint8_t*>(::operator new(size + kPoolHeader, std::nothrow));
    if (!memory) return nullptr;
    std::memcpy(memory, &size, sizeof size);
    return memory + kPoolHeader;
}

void InflateMemoryPool::Give(void* block) {
    if (!block) return;
    try {
        spare_.push_back(block);
    } catch (const std::bad_alloc&) {
        FreePoolBlock(block);
    }
}

std::uint8_t* StagedSection::OwnedBytes(std::uint64_t size) {
    if (size > std::numeric_limits<std::size_t>::max()) return nullptr;
    if (owned && ownedSize >= size) return owned.get();
    Forget();
    owned.reset();
    ownedSize = 0;
    owned.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]);
    if (owned) ownedSize = static_cast<std::size_t>(size);
    return owned.get();
}

bool StagedSection::TakeRemembered(std::span<const std::uint8_t> stored, std::uint64_t size) {
    if (!inflatedAt || inflatedSize != size || stored.size() != inflatedFrom.size() ||
        std::memcmp(stored.data(), inflatedFrom.data(), stored.size()) != 0)
        return false;
    bytes = {inflatedAt, static_cast<std::size_t>(size)};
    return true;
}

bool StagedSection::BytesInMemory() const {
    if (bytes.empty()) return false;
    const auto at = reinterpret_cast<std::uintptr_t>(bytes.data());
    const auto within = [&](const void* memory, std::size_t size) {
        const auto first = reinterpret_cast<std::uintptr_t>(memory);
        return memory && at >= first && at - first <= size && bytes.size() <= size - (at - first);
    };
    return within(owned.get(), ownedSize) || within(cells.get(), cells ? CWorldGrid::GetSection10Size() : 0);
}

ChangeStamp StagedSection::HandedAt() const {
    return copiedAtWrite == memoryWrites && BytesInMemory() ? copiedAt : ChangeStamp{};
}

void StagedSection::CopiedOut(ChangeStamp after) {
    copiedAt = BytesInMemory() ? after : ChangeStamp{};
    copiedAtWrite = memoryWrites;
}

void StagedSection::KeepOnlyMemory() {
    bytes = {};
    Forget();
    ++memoryWrites;
    copiedAt = {};
    cellsValidFor = nullptr;
    inflatedFrom = {};
    points = std::vector<InflatePoint>();
}

void StagedSection::Release() {
    KeepOnlyMemory();
    owned.reset();
    ownedSize = 0;
    cells.reset();
}

void StagedSections::Begin(int wideFlag, bool keepMemory) {
    wide = wideFlag;
    for (StagedSection& section : sections) {
        section.bytes = {};
        section.keepMemory = keepMemory;
    }
}

void StagedSections::KeepOnlyMemory() {
    for (StagedSection& section : sections) section.KeepOnlyMemory();
    trial.reset();
    trialSize = 0;
}

void StagedSections::Release() {
    for (StagedSection& section : sections) section.Release();
    trial.reset();
    trialSize = 0;
}

std::span<std::uint8_t> StagedSections::TrialMemory(std::uint64_t size) {
    if (size > std::numeric_limits<std::size_t>::max()) return {};
    if (!trial || trialSize < size) {
        trial.reset();
        trialSize = 0;
        trial.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]);
        if (!trial) return {};
        trialSize = static_cast<std::size_t>(size);
    }
    return {trial.get(), trialSize};
}

std::span<const std::uint8_t> StagedSections::Bytes(int index) const {
    if (index < 0 || index >= kSaveSectionCount) return {};
    return sections[std::size_t(index)].bytes;
}

const std::array<SaveSectionRow, kSaveSectionCount>& SaveSectionRows() {
    static const std::array<SaveSectionRow, kSaveSectionCount> rows = MakeRows();
    return rows;
}

const SaveSectionRow* FindSaveSectionRow(std::int64_t index) {
    if (index < 0 || index >= kSaveSectionCount) return nullptr;
    return &SaveSectionRows()[std::size_t(index)];
}

std::uint64_t GetSectionMaxSize(std::int64_t index) {
    const SaveSectionRow* row = FindSaveSectionRow(index);
    return row ? row->maxSize : kVariableSectionLimit;
}

int CheckStagedSection(const SaveSectionRow& row, const StagedSections& staged) {
    const std::span<const std::uint8_t> bytes = staged.Bytes(row.index);
    if (bytes.size() > row.maxSize) return 0;
    if (row.required && bytes.empty()) return 0;
    return row.check(row, staged);
}

int CheckStagedSections(std::span<const SaveSectionRow> rows, const StagedSections& staged) {
    for (const SaveSectionRow& row : rows)
        if (!CheckStagedSection(row, staged)) return 0;
    return 1;
}
