/*
 * Keeps the building sites of high-rises, one per map column: a stage byte in stageGrid, an owned
 * job in jobGrid and an entry in siteList. StartSite sets up all three, Step walks the list and
 * raises stages as jobs complete, and ClearSite ends a site early. The list spares Step a walk
 * over all 65,536 columns, so it has to name the same columns as the jobs. A saved section is
 * checked in full before it replaces this state. The free functions tell a finished building from
 * a site and place blocks of material yards.
 */
#include "world/ConstructionMap.h"

#include "core/ClockRecords.h"
#include "core/LifecycleTrace.h"
#include "core/SingletonTable.h"
#include "core/WholeMapScan.h"
#include "world/CostTable.h"
#include "world/BuildTool.h"
#include "world/CellRules.h"
#include "world/CraneModel.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kVersionText[] = "1.00000";
constexpr int kLevels = CWorldGrid::kLevels;
// The block bits the anchor of each material yard block carries.
constexpr std::array<uint8_t, 3> kYardBlockMarks = {0x02, 0x04, 0x08};
// A yard cell with no stock.
constexpr int kEmptyYard = 0;

static_assert(CConstructionMap::kSide == kMapSide, "the construction map covers the world");

// The type standing at a cell of the grid: its category and subtype, or
// (0, 0) without a grid or off the levels.
std::pair<int, int> TypeAt(int x, int y, int level) {
    const CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid || !OnMap(x, y) || level < 0 || level >= kLevels) return {0, 0};
    const CellRecord& c = *grid->CellAt(level, x, y);
    return {c.category, c.subtype};
}

int HeightLevelsAt(int x, int y, int level) {
    const CStructureTable* types = SingletonTable.structureTable;
    if (!types) return 1;
    const auto [category, subtype] = TypeAt(x, y, level);
    return types->GetHeightLevels(category, subtype);
}

// A missing type table or an unknown type counts as no high-rise, so ClearSite then leaves the
// column alone.
bool IsHighRiseAt(int x, int y, int level) {
    const CStructureTable* types = SingletonTable.structureTable;
    if (!types) return false;
    const auto [category, subtype] = TypeAt(x, y, level);
    const StructureTypeRecord* record = types->GetRecord(category, subtype);
    return record && (record->flags & kStructureFlagHighRise);
}

} // namespace

CConstructionMap::CConstructionMap() : jobGrid(kColumns) { TraceLifecycle("+CConstructionMap"); }

CConstructionMap::~CConstructionMap() { TraceLifecycle("-CConstructionMap"); }

void CConstructionMap::Reset() {
    versionText.fill(0);
    stageGrid.fill(0);
    FreeJobs();
    ResetCraneState();
    SiteStepRunning = 0;
}

int CConstructionMap::Init() {
    reserved.fill(0);
    stageGrid.fill(0);
    FreeJobs();
    versionText.fill(0);
    // The size includes the closing zero, so 8 of the 16 bytes are written and the rest stay zero
    // from the fill.
    std::memcpy(versionText.data(), kVersionText, sizeof kVersionText);
    InitCraneArms();
    ClearSiteList();
    return 1;
}

void CConstructionMap::Clear() {
    FreeJobs();
    stageGrid.fill(0);
    reserved.fill(0);
    ClearSiteList();
    ReleaseCraneArms();
}

void CConstructionMap::FreeRecords() {
    FreeJobs();
    ReleaseCraneArms();
}

KV_WHOLE_MAP_SCAN void CConstructionMap::FreeJobs() {
    // Only the jobs are freed. The vector keeps its 65,536 slots, which the other methods index
    // without a size check.
    for (std::unique_ptr<CBuildJob>& job : jobGrid) job.reset();
}

void CConstructionMap::StartSite(int x, int y, int level, int period) {
    if (!OnMap(x, y)) return;
    std::unique_ptr<CBuildJob>& slot = jobGrid[Column(x, y)];
    // A column is listed once: a new high-rise on a site replaces its job.
    if (slot) RemoveSite(x, y);
    const auto [category, subtype] = TypeAt(x, y, level);
    auto job = std::make_unique<CBuildJob>();
    // The need comes from the type found in the grid, so the structure has to stand there before
    // this call; an empty cell would be looked up as type (0, 0).
    job->total = uint16_t(GetCostMaterialNeed(category, subtype));
    job->filter = kMaterialFromYards;
    job->period = period;
    job->x = int16_t(x);
    job->y = int16_t(y);
    job->level = int16_t(level);
    slot = std::move(job);
    stageGrid[Column(x, y)] = kFirstStage;
    AddToSiteList(x, y);
}

void CConstructionMap::ClearSite(int level, int x, int y) {
    // The type is read from the grid, so this has to run while the structure still stands there.
    // The level test keeps a removal on another level of the same column from ending the site.
    if (!OnMap(x, y) || level != GroundLevelAt(x, y) || !IsHighRiseAt(x, y, level)) return;
    stageGrid[Column(x, y)] = 0;
    jobGrid[Column(x, y)].reset();
    RemoveSite(x, y);
}

void CConstructionMap::Step() {
    if (PlayState.frameAdvance == 0) return;
    SiteStepRunning = 1;
    std::size_t i = 0;
    // The index moves on only when the entry stays in the list, so the size is read again on each
    // pass.
    while (i < siteList.size()) {
        const int x = siteList[i].first, y = siteList[i].second;
        const int height = HeightLevelsAt(x, y, GroundLevelAt(x, y));
        uint8_t& stage = stageGrid[Column(x, y)];
        std::unique_ptr<CBuildJob>& job = jobGrid[Column(x, y)];
        // A building is complete at stage height + 1. With 5 levels that is stage 6, so a site
        // starting at stage 2 needs four completed batches.
        if ((stage & kStageMask) < height + 1 && job) {
            BuildJobStepFlag = 1;
            if (job->Advance() == CBuildJob::kComplete) {
                // The remainder keeps the stage within the low four bits and drops whatever the
                // upper four held.
                stage = uint8_t((stage + 1) % 16);
                if ((stage & kStageMask) < height + 1) {
                    job->Reset();
                } else {
                    // This empties the column's slot in the grid. The stage byte stays, because
                    // IsConstructionStageReached reads it to recognise the finished building.
                    job.reset();
                    RemoveSite(x, y);
                    continue; // the next site moved into this entry
                }
            }
        }
        ++i;
    }
    SiteStepRunning = 0;
}

void CConstructionMap::AddToSiteList(int x, int y) { siteList.emplace_back(int16_t(x), int16_t(y)); }

void CConstructionMap::RemoveSite(int x, int y) {
    // The casts match the stored pair type. A column that is not listed is no error, which lets
    // ClearSite run on a finished building whose entry is already gone.
    const auto it = std::find(siteList.begin(), siteList.end(), std::pair<int16_t, int16_t>(int16_t(x), int16_t(y)));
    if (it != siteList.end()) siteList.erase(it);
}

void CConstructionMap::ClearSiteList() { siteList.clear(); }

// --- section 17 ---

KV_WHOLE_MAP_SCAN int CConstructionMap::GetSaveSize(std::size_t& size) const {
    const auto jobs = std::count_if(jobGrid.begin(), jobGrid.end(), [](const auto& job) { return job != nullptr; });
    // Three sites, for example, take 65,548 + 3 × 40 = 65,668 bytes.
    size = kSectionBaseSize + kSiteRecordSize * std::size_t(jobs);
    return 1;
}

KV_WHOLE_MAP_SCAN int CConstructionMap::SaveTo(std::span<std::uint8_t> destination) const {
    std::size_t size = 0;
    // The buffer has to be exactly as long as GetSaveSize says, so no site may start or end
    // between the two calls.
    if (!GetSaveSize(size) || destination.size() != size) return 0;
    os::ByteWriter out(destination);
    out.i32(reserved[0]);
    out.i32(reserved[1]);
    out.bytes(stageGrid.data(), stageGrid.size());
    out.u32(uint32_t((size - kSectionBaseSize) / kSiteRecordSize));
    // The sites in column order (y outer, x inner), as the grid keeps them.
    for (std::size_t column = 0; column < jobGrid.size(); ++column)
        if (const CBuildJob* job = jobGrid[column].get()) {
            // This undoes Column: column 515 gives x = 3 and y = 2.
            out.i32(int32_t(column % kSide));
            out.i32(int32_t(column / kSide));
            job->Write(out);
        }
    return out.ok() && out.pos() == size ? 1 : 0;
}

int CConstructionMap::CheckSection(std::span<const std::uint8_t> source) {
    if (source.empty()) return 1;
    // The length is compared first because the subtraction is unsigned and would wrap for a short
    // section.
    if (source.size() < kSectionBaseSize || (source.size() - kSectionBaseSize) % kSiteRecordSize != 0) return 0;
    os::ByteReader in(source);
    if (!in.seek(kCountOffset)) return 0;
    const uint32_t count = in.u32();
    // Matching the count against the length also bounds the reserve and the loop below.
    if (count != (source.size() - kSectionBaseSize) / kSiteRecordSize) return 0;
    // The columns listed, sorted afterwards to find one listed twice: a
    // section lists a few sites, and a map-sized table of flags would cost
    // more to clear than the whole check.
    std::vector<std::size_t> listed;
    listed.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t x = in.i32(), y = in.i32();
        CBuildJob job;
        job.Read(in);
        // The position is stored twice, beside the job and inside it, and both have to agree.
        // LoadFrom relies on this test when it indexes the grid with x and y.
        if (!in.ok() || !OnMap(x, y) || job.x != x || job.y != y || job.level < 0 || job.level >= kLevels) return 0;
        listed.push_back(std::size_t(Column(x, y)));
    }
    std::sort(listed.begin(), listed.end());
    if (std::adjacent_find(listed.begin(), listed.end()) != listed.end()) return 0;
    return in.ok() ? 1 : 0;
}

int CConstructionMap::LoadFrom(std::span<const std::uint8_t> source) {
    // Checking before Clear leaves the present sites untouched when the section is refused.
    if (!CheckSection(source)) return 0;
    Clear();
    (void)Init();
    if (source.empty()) return 1;
    os::ByteReader in(source);
    reserved[0] = in.i32();
    reserved[1] = in.i32();
    (void)in.bytes(stageGrid.data(), stageGrid.size());
    const uint32_t count = in.u32();
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t x = in.i32(), y = in.i32();
        auto job = std::make_unique<CBuildJob>();
        job->Read(in);
        jobGrid[Column(x, y)] = std::move(job);
        // The list is not saved itself; it is rebuilt in the order of the section's records.
        AddToSiteList(x, y);
    }
    RedrawCraneArmsOnce();
    return 1;
}

// --- queries and the yard blocks ---

int IsConstructionStageReached(int x, int y, int level, const CConstructionMap& map) {
    if (!OnMap(x, y)) return 0;
    return (map.Stage(x, y) & CConstructionMap::kStageMask) >= HeightLevelsAt(x, y, level) + 1 ? 1 : 0;
}

int PlaceMaterialYard(int level, int test, int subtype, int rotation, int x, int y, int) {
    CWorldGrid* grid = SingletonTable.worldGrid;
    const CStructureTable* types = SingletonTable.structureTable;
    // A placing call returns 0 here just as it does after success, so a refusal shows only when
    // test is set.
    if (!grid || !types || subtype < kFirstMaterialBlock || subtype > kLastMaterialBlock ||
        types->GetTypeNumber(CategoryMaterialYard, subtype) == kNoStructureType)
        return test ? kPlacementRefused : 0;
    const int width = types->GetFootprintWidth(CategoryMaterialYard, subtype, rotation);
    const int depth = types->GetFootprintDepth(CategoryMaterialYard, subtype, rotation);
    if (test) {
        // Taking the maximum relies on the placement results growing with severity, with
        // kPlacementFree as the start.
        int worst = kPlacementFree;
        for (int i = 0; i < depth; ++i)
            for (int j = 0; j < width; ++j)
                worst = std::max(worst,
                    CBuildTool::CheckPlacement(
                        *grid, CategoryMaterialYard, kEmptyYard, rotation, x - j, y - i, level, 1));
        return worst;
    }
    // The anchor is the corner with the highest x and y. A block 3 wide and 2 deep at (10, 20)
    // covers x 8 to 10 and y 19 to 20, and each cell is given its offset from the anchor.
    for (int i = 0; i < depth; ++i)
        for (int j = 0; j < width; ++j)
            (void)grid->PutObject(CategoryMaterialYard, kEmptyYard, rotation, x - j, y - i, level, j, i);
    // The anchor's record is written directly, so its position is tested first. Subtype 13 gets
    // 0x02, 14 gets 0x04 and 15 gets 0x08.
    if (OnMap(x, y) && level >= 0 && level < kLevels)
        grid->CellAt(level, x, y)->marks = kYardBlockMarks[std::size_t(subtype - kFirstMaterialBlock)];
    return 0;
}
