/*
 * Runs the moving scenery above and around the city: gulls, a whale, Santa, the monthly event
 * flyers and the airport jet. Each kind has at most one object, owned by a per-kind list, while
 * the active list holds plain pointers to those now running. The hourly call picks a kind, builds
 * its route and activates it; the frame call turns elapsed time into steps, and an object whose
 * step fails leaves the list. A grid of flags and node lists, built from structures and land,
 * serves path searches and per-cell drawing. Objects must be out of the cells before that grid is
 * replaced, because the lists run through nodes linked there.
 */
#include "sim/AmbientObjectManager.h"

#include "core/LifecycleTrace.h"
#include "core/Random.h"
#include "core/MapViewPlace.h"
#include "core/PlacedSounds.h"
#include "core/SingletonTable.h"
#include "core/SoundWaves.h"
#include "core/WholeMapScan.h"
#include "gfx/D3DDevice.h"
#include "gfx/ScreenPrimitives.h"
#include "platform/os/ByteIO.h"
#include "sim/Calendar.h"
#include "sim/CompanyAccounts.h"
#include "sim/PassengerPool.h"
#include "sim/StationDevelopment.h"
#include "world/StationRecord.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <cmath>
#include <numbers>

namespace {
// One cell for every x and y of every level, held in one flat array; the first factor is widened
// so that the product is worked out in size_t.
constexpr std::size_t kGridCells = std::size_t(kAmbientLevels) * kAmbientSide * kAmbientSide;
}


namespace {

// The x coordinate runs fastest, then y, then level, so stepping one level up moves by a whole map
// of cells. Nothing is checked here: callers test the position with OnAmbientGrid first.
constexpr std::size_t CellIndex(int x, int y, int level) {
    return (std::size_t(level) * kAmbientSide + std::size_t(y)) * kAmbientSide + std::size_t(x);
}

// The star of Santa's trail.
constexpr const char* kStarTexture = "Model\\santa\\star.tga";

// Whether any of the four boxes of a tile around a star's point meets the
// view's rectangle.
bool StarInView(const ViewPoint& p, const MapViewPlace& view) {
    constexpr float kReach = 32.0f;
    for (const float sx : {-kReach, kReach})
        for (const float sy : {-kReach, kReach}) {
            const int h = int(p.x + sx), v = int(p.y + sy);
            if (view.TileBoxInView(h, v)) return true;
        }
    return false;
}

} // namespace

// ------------------------------------------------------------ neighbours

const MapViewPlace* AmbientNeighbours::View() { return GameMapView(); }

// Gives at most count positions, best first as the development list ranks them. Empty slots are
// skipped, so the result may be shorter than asked, and it is empty when there is no development
// object or count is not positive. Callers must look at the size.
std::vector<AmbientCellPos> AmbientNeighbours::RankedStations(int count, int c) {
    std::vector<AmbientCellPos> cells;
    CStationDevelopment* development = SingletonTable.stationDevelopment;
    if (!development || count <= 0) return cells;
    std::vector<StationRecord*> stations(std::size_t(count), nullptr);
    const int n = development->ListRankedStations(stations, c);
    for (int i = 0; i < n && i < count; ++i)
        if (const StationRecord* s = stations[std::size_t(i)])
            cells.push_back({int16_t(s->AnchorX), int16_t(s->AnchorY), int16_t(s->AnchorLevel)});
    return cells;
}

// Writes to out only when a station was found, which lets BuildRoute try a second ranking with the
// same variable after a miss.
bool AmbientNeighbours::TopStation(int c, AmbientCellPos& out) {
    CStationDevelopment* development = SingletonTable.stationDevelopment;
    int x = 0, y = 0, level = 0;
    if (!development || !development->FindTopStation(c, x, y, level)) return false;
    out = {int16_t(x), int16_t(y), int16_t(level)};
    return true;
}

void AmbientNeighbours::ChargeAirportEventCost(int x, int y, int level) {
    (void)::ChargeAirportEventCost(1, x, y, level);
}

int32_t AmbientNeighbours::PassengersAt(int x, int y) { return SumPassengerPool(x, y, 0, 0); }

void AmbientNeighbours::EarnAirportIncome(int32_t count, int x, int y) { (void)::EarnAirportIncome(count, x, y, 1); }

PlacedSounds* AmbientNeighbours::PointSounds() { return &GamePlacedSounds(); }

void AmbientNeighbours::PlayMusic(int32_t track) { GamePlacedSounds().PlayTune(track); }

// ------------------------------------------------------------ the manager

CAmbientObjectManager::CAmbientObjectManager() {
    TraceLifecycle("+CAmbientObjectManager");
    CAmbientObjectManager::Reset();
    // Without a device no texture is asked for here; DrawStars tests the texture and draws nothing
    // while there is none.
    if (const CD3DDevice* d3d = SingletonTable.d3dDevice)
        ReportTextureNotLoaded("ambient", "star texture", kStarTexture,
            LoadTexture(kStarTexture, d3d->GetTextureFormat(), starTexture_, nullptr, nullptr));
}

CAmbientObjectManager::~CAmbientObjectManager() {
    // The active list goes before the objects it points to, and the objects before the grid.
    CAmbientObjectManager::Clear();
    TraceLifecycle("-CAmbientObjectManager");
}

void CAmbientObjectManager::Reset() {
    // An all-zero cell is an empty one (flags 0, no nodes).
    static_assert(std::is_aggregate_v<AmbientCell>);
    // The grid comes first, before the new objects are created with a reference to this manager.
    grid_ = core::MakeZeroedArray<AmbientCell>(kGridCells);
    MarkGridChanged();
    linkedCells_.clear();
    distance_.assign(std::size_t(kAmbientSide) * kAmbientSide, 0);
    active_.clear();
    active_.reserve(8);
    for (int kind = 0; kind < kAmbientKindCount; ++kind) {
        auto& list = kinds_[std::size_t(kind)];
        list.clear();
        // A kind for which no object is created keeps an empty list. GetIdleObject then returns
        // null for it, and Load refuses a section holding a record of that kind.
        if (auto object = CreateAmbientObject(kind, *this)) list.push_back(std::move(object));
    }
    stepPeriod_ = kAmbientStepPeriod;
    accumulator_ = 0;
    serial_ = 0;
    airports_.clear();
    nextAirportId_ = 0;
    chosenAirportId_ = -1;
    stars_.clear();
    whaleFlags_ = {};
    eventDay_ = DrawEventDay();
}

void CAmbientObjectManager::Clear() {
    active_.clear();
    for (auto& list : kinds_) list.clear();
    grid_.reset();
    MarkGridChanged();
    linkedCells_.clear();
    distance_.clear();
}

// Gives a day from 1 to 25, for example 49 % 25 + 1 = 25, so the day chosen exists in every month,
// February included.
int16_t CAmbientObjectManager::DrawEventDay() { return int16_t(GameRandom() % 25 + 1); }

void CAmbientObjectManager::SetNeighbours(AmbientNeighbours* neighbours) {
    // Null puts the game's own neighbours back, so the pointer can be used without a test
    // elsewhere.
    neighbours_ = neighbours ? neighbours : &gameNeighbours_;
}

// The old object is ended before it is destroyed, since the active list and the cells may still
// point to it. A null object leaves the kind without one, and a kind out of range changes nothing.
void CAmbientObjectManager::ReplaceObject(int kind, std::unique_ptr<CAmbientObject> object) {
    if (kind < 0 || kind >= kAmbientKindCount) return;
    auto& list = kinds_[std::size_t(kind)];
    for (auto& o : list) o->End();
    list.clear();
    if (object) list.push_back(std::move(object));
}

const MapViewPlace* CAmbientObjectManager::View() const { return neighbours_->View(); }

int CAmbientObjectManager::ViewDirection() const {
    const MapViewPlace* view = View();
    // Held to 0 to 3 because DrawStars uses the result to index a star's points; without a view it
    // is 0.
    return view ? view->ViewDirection() & 3 : 0;
}

float CAmbientObjectManager::Zoom() const {
    const MapViewPlace* view = View();
    return view ? view->ViewZoom() : 1.0f;
}

// ------------------------------------------------------------ the grid

AmbientCell* CAmbientObjectManager::GridCell(int x, int y, int level) {
    // Null stands for both a missing grid and a position off it. Unlike the public CellAt this
    // does not report a change, so code here that alters flags through it calls MarkGridChanged
    // itself.
    if (!grid_ || !OnAmbientGrid(x, y, level)) return nullptr;
    return &grid_[CellIndex(x, y, level)];
}

AmbientCell* CAmbientObjectManager::CellAt(int x, int y, int level) {
    // The caller may write through the returned pointer, so the grid counts as changed even if the
    // caller then only reads.
    MarkGridChanged();
    return GridCell(x, y, level);
}

const AmbientCell* CAmbientObjectManager::CellAt(int x, int y, int level) const {
    if (!grid_ || !OnAmbientGrid(x, y, level)) return nullptr;
    return &grid_[CellIndex(x, y, level)];
}

// A position off the grid reads as 0, the same as an open cell, so a search has to test the bounds
// before it trusts a zero.
int CAmbientObjectManager::CellFlags(int x, int y, int level) const {
    const AmbientCell* cell = CellAt(x, y, level);
    return cell ? cell->flags : 0;
}

// Appends the node to the end of its cell's doubly linked list. The node's x, y and level must be
// set beforehand and stay unchanged until UnlinkNode, which finds the cell again from them.
bool CAmbientObjectManager::LinkNode(AmbientLinkNode& node) {
    AmbientCell* cell = GridCell(node.x, node.y, node.level);
    if (!cell) return false;
    // A cell whose list starts now is noted, so RebuildGrid can empty just those cells when
    // nothing else differs. A cell that empties and fills again may be noted twice, which does no
    // harm. Past the cap the grid is reported as changed instead of the note growing without end.
    if (!cell->first && gridBuilt_) {
        if (linkedCells_.size() < kMostLinkedCells)
            linkedCells_.push_back(uint32_t(CellIndex(node.x, node.y, node.level)));
        else
            MarkGridChanged();
    }
    node.prev = cell->last;
    node.next = nullptr;
    if (cell->last)
        cell->last->next = &node;
    else
        cell->first = &node;
    cell->last = &node;
    ++cell->nodeCount;
    return true;
}

// Closes the gap between the node's two neighbours. The ends of the cell's list move only if they
// point to this very node, and the node's own links are cleared so that it holds no stale
// pointers.
void CAmbientObjectManager::UnlinkNode(AmbientLinkNode& node) {
    AmbientCell* cell = GridCell(node.x, node.y, node.level);
    if (!cell) return;
    if (node.prev)
        node.prev->next = node.next;
    else if (cell->first == &node)
        cell->first = node.next;
    if (node.next)
        node.next->prev = node.prev;
    else if (cell->last == &node)
        cell->last = node.prev;
    node.prev = node.next = nullptr;
    if (cell->nodeCount > 0) --cell->nodeCount;
}

// Takes level, y, x, the reverse of the order used by CellAt; swapping x and y would compile
// without a complaint.
int CAmbientObjectManager::NodeCount(int level, int y, int x) const {
    const AmbientCell* cell = CellAt(x, y, level);
    return cell ? cell->nodeCount : 0;
}

void CAmbientObjectManager::DrawCell(int level, int y, int x, float a, float b, float c) {
    const AmbientCell* cell = GridCell(x, y, level);
    if (!cell) return;
    for (const AmbientLinkNode* node = cell->first; node;) {
        // The next node is read before the owner draws, so the walk goes on even if drawing clears
        // this node's links.
        const AmbientLinkNode* next = node->next;
        if (node->owner) node->owner->DrawInCell(*node, a, b, c);
        node = next;
    }
}

void CAmbientObjectManager::MarkStructure(int x, int y, int level, int height, bool set) {
    // Levels past the top of the grid are cut off: a structure of height 3 starting on the topmost
    // level marks that one level.
    for (int l = level; l < level + height && l < kAmbientLevels; ++l)
        if (AmbientCell* cell = GridCell(x, y, l)) {
            if (set)
                cell->flags |= kAmbientStructure;
            else
                cell->flags &= uint8_t(~kAmbientStructure);
        }
}

// The world cell must already hold the structure when this is called, because category, subtype
// and direction are read from it. An empty cell is ignored.
void CAmbientObjectManager::OnStructurePlaced(int x, int y, int level) {
    const CWorldGrid* world = SingletonTable.worldGrid;
    if (!world || !world->HasCells() || !OnAmbientGrid(x, y, level)) return;
    const CellRecord& raw = *world->CellAt(level, x, y);
    if (raw.category == CategoryEmpty) return;
    MarkGridChanged();
    MarkStructure(x, y, level, StructureHeight(x, y, level), true);
    // Only subtype 0 of the airport category enters the airport list; other subtypes just mark
    // their cells.
    if (raw.category == CategoryAirport && raw.subtype == 0) AddAirport(x, y, level, raw.direction);
}

// To be called while the world cell still holds the structure: once the cell is empty the category
// test returns early and neither the flags nor the airport would be removed. The count is the
// number of levels to clear upward from level.
void CAmbientObjectManager::OnStructureRemoved(int count, int x, int y, int level) {
    const CWorldGrid* world = SingletonTable.worldGrid;
    if (!world || !world->HasCells() || !OnAmbientGrid(x, y, level)) return;
    const CellRecord& raw = *world->CellAt(level, x, y);
    if (raw.category == CategoryEmpty) return;
    MarkGridChanged();
    MarkStructure(x, y, level, count, false);
    if (raw.category == CategoryAirport && raw.subtype == 0) RemoveAirport(x, y, level);
}

int CAmbientObjectManager::StructureHeight(int x, int y, int level) const {
    const CWorldGrid* world = SingletonTable.worldGrid;
    const CStructureTable* types = SingletonTable.structureTable;
    if (!world || !world->HasCells() || !types) return 1;
    // At least 1, so a structure whose type gives no height still marks its own cell.
    return std::max(1, types->GetHeightLevels(world->GetCellCategory(level, x, y), world->GetCellSubtype(level, x, y)));
}

// What the land says of a column: whether its level-0 cell is water, and
// then whether it is shore (a coastline entry, or the lowest corner above
// 2), and how many levels lie below the lowest corner: (height + 3) ÷ 4.
CAmbientObjectManager::LandColumn CAmbientObjectManager::LandAt(int x, int y) {
    LandColumn column;
    const CLand* land = SingletonTable.land;
    // Columns beyond the land come back as not known, and SetLandFlags leaves those alone.
    // Negative coordinates are not tested here; callers pass x and y from 0 up.
    if (!land || land->cells.empty() || x >= land->CellsPerSide() || y >= land->CellsPerSide()) return column;
    const LandCell& c = land->cells[std::size_t(y) * std::size_t(land->CellsPerSide()) + std::size_t(x)];
    const int corners = land->CornersPerSide();
    // Index steps from the tile's first corner to its four corners, going round the tile: itself,
    // the next in x, the diagonal one, and the next in y. A corner row is longer than a cell row,
    // hence the separate width.
    const std::array<int, 4> offsets = {0, 1, corners + 1, corners};
    const std::size_t corner =
        std::size_t(y) * std::size_t(corners) + std::size_t(x) + std::size_t(offsets[std::size_t(c.lowestCorner & 3)]);
    const int lowest = corner < land->heights.size() ? land->heights[corner] : 0;
    column.known = true;
    column.water = c.WaterClass() == kLandUnderWater;
    column.shore = column.water && (c.coastTexture != kNoCoastTexture || lowest > 2);
    // Rounds up to whole levels of four height units: a lowest corner of 0 gives 0, 1 to 4 give 1,
    // and 5 gives 2.
    column.solidLevels = (lowest + 3) / 4;
    return column;
}

// Sets the land's flags of a column: solid ground below the surface and
// dry land at level 0, shore on the level-0 water by steep land and on its
// eight neighbours (held on the map).
void CAmbientObjectManager::SetLandFlags(int x, int y, const LandColumn& column) {
    // The cells are used below without a null test, so the grid must exist and x and y must lie on
    // it.
    if (!column.known) return;
    if (!column.water) {
        GridCell(x, y, 0)->flags |= kAmbientSolid;
    } else if (column.shore) {
        // At the map's edge the clamp visits some cells more than once, which changes nothing
        // since the flag is only set.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                GridCell(std::clamp(x + dx, 0, kAmbientSide - 1), std::clamp(y + dy, 0, kAmbientSide - 1), 0)->flags |=
                    kAmbientShore;
    }
    // Level 0 was settled above, so this begins at 1. A lowest corner of 9 gives (9 + 3) / 4 = 3
    // solid levels, of which levels 1 and 2 are marked here.
    for (int level = 1; level < std::min(column.solidLevels, kAmbientLevels); ++level)
        GridCell(x, y, level)->flags |= kAmbientSolid;
}

// A column's land in one byte: bit 0 known, bit 1 water, bit 2 shore, the
// solid levels (held to the grid's levels, all SetLandFlags uses) from bit 3.
uint8_t CAmbientObjectManager::PackLandColumn(const LandColumn& column) {
    if (!column.known) return 0;
    const int solid = std::clamp(column.solidLevels, 0, kAmbientLevels);
    // Known shore water with two solid levels packs as 1 + 2 + 4 + 16 = 23, and 23 >> 3 gives the
    // 2 back. The levels have five bits, so kAmbientLevels must not exceed 31.
    return uint8_t(1 | (column.water ? 2 : 0) | (column.shore ? 4 : 0) | solid << 3);
}

CAmbientObjectManager::LandColumn CAmbientObjectManager::UnpackLandColumn(uint8_t packed) {
    LandColumn column;
    column.known = (packed & 1) != 0;
    column.water = (packed & 2) != 0;
    column.shore = (packed & 4) != 0;
    column.solidLevels = packed >> 3;
    return column;
}

// Collects everything the built flags depend on: the world's identity and change stamp, the height
// of each structure type, and the land of each column. RebuildGrid compares two of these to tell
// whether the old flags still hold, so a new input to the flags must be added here too.
KV_WHOLE_MAP_SCAN CAmbientObjectManager::GridSources CAmbientObjectManager::CurrentGridSources() {
    GridSources sources;
    if (const CWorldGrid* world = SingletonTable.worldGrid; world && world->HasCells()) {
        const CWorldGrid::CellsStamp stamp = world->Stamp();
        sources.worldGrid = stamp.owner;
        sources.worldChange = stamp.change;
        // Categories past the table's have no type: height 1 whatever the
        // table holds.
        const CStructureTable* types = SingletonTable.structureTable;
        // Starts at 1 for every type, the height StructureHeight gives when there is no table.
        sources.structureHeights.resize(std::size_t(kStructureCategoryCount) * 256, 1);
        if (types)
            for (int category = 0; category < kStructureCategoryCount; ++category)
                for (int subtype = 0; subtype < 256; ++subtype)
                    sources.structureHeights[std::size_t(category) * 256 + std::size_t(subtype)] =
                        uint8_t(std::clamp(types->GetHeightLevels(category, subtype), 1, kAmbientLevels));
    }
    if (const CLand* land = SingletonTable.land; land && !land->cells.empty()) {
        // Left empty when there is no land, which RebuildGrid takes as the sign to set no land
        // flags.
        sources.landColumns.resize(std::size_t(kAmbientSide) * kAmbientSide);
        for (int y = 0; y < kAmbientSide; ++y)
            for (int x = 0; x < kAmbientSide; ++x)
                sources.landColumns[std::size_t(y) * kAmbientSide + std::size_t(x)] = PackLandColumn(LandAt(x, y));
    }
    return sources;
}

// Empties the cells of objects, then either keeps the flags, if their sources are unchanged, or
// builds them anew. Active objects with links are ended from the back of the list, with the index
// tested again each time because End may shorten it.
KV_WHOLE_MAP_SCAN void CAmbientObjectManager::RebuildGrid() {
    if (!grid_) return;
    // Only objects link themselves into cells: ended, they leave every
    // cell's list empty.
    for (std::size_t i = active_.size(); i-- > 0;)
        if (i < active_.size() && active_[i]->linkCount > 0) active_[i]->End();
    // Objects outside the active list may hold links too, so every pooled object is unlinked
    // before the cells go away.
    for (const auto& list : kinds_)
        for (const auto& object : list) object->Unlink();
    GridSources sources = CurrentGridSources();
    if (gridBuilt_ && sources == builtFrom_) {
        // The cells are as built: the lists the objects started are taken
        // out whatever the objects left in them.
        for (const uint32_t index : linkedCells_) {
            AmbientCell& linked = grid_[index];
            linked.first = linked.last = nullptr;
            linked.nodeCount = 0;
        }
        linkedCells_.clear();
        return;
    }
    // A fresh zeroed grid rather than every cell cleared in place: the
    // empty cells' pages are never touched.
    grid_ = core::MakeZeroedArray<AmbientCell>(kGridCells);
    // Structures, then land, then the sea: MarkOpenSea needs the solid and shore flags of all
    // columns, or water behind an unmarked coast would count as open.
    if (const CWorldGrid* world = SingletonTable.worldGrid; world && world->HasCells())
        for (int level = 0; level < kAmbientLevels; ++level)
            for (int y = 0; y < kAmbientSide; ++y)
                for (int x = 0; x < kAmbientSide; ++x)
                    if (world->GetRawCategory(level, x, y) != CategoryEmpty)
                        MarkStructure(x, y, level, StructureHeight(x, y, level), true);
    if (!sources.landColumns.empty())
        for (int y = 0; y < kAmbientSide; ++y)
            for (int x = 0; x < kAmbientSide; ++x)
                SetLandFlags(
                    x, y, UnpackLandColumn(sources.landColumns[std::size_t(y) * kAmbientSide + std::size_t(x)]));
    MarkOpenSea();
    // The sources are stored only now, after the land loop has read them, and then describe the
    // grid just finished.
    builtFrom_ = std::move(sources);
    gridBuilt_ = true;
    linkedCells_.clear();
}

// The open sea: level-0 water reached from the map's border through cells
// that are neither ground nor shore. The rest of the level-0 water is
// enclosed.
KV_WHOLE_MAP_SCAN void CAmbientObjectManager::MarkOpenSea() {
    // The flood mark is itself a block, so a cell enters the stack at most once and the fill must
    // come to an end.
    constexpr uint8_t kBlocks = kAmbientSolid | kAmbientShore | kAmbientFloodMark;
    std::vector<std::array<int16_t, 2>> stack;
    auto push = [&](int x, int y) {
        AmbientCell& cell = *GridCell(x, y, 0);
        if (cell.flags & kBlocks) return;
        // Marked when pushed, not when taken off; otherwise several neighbours could push the same
        // cell before its turn came.
        cell.flags |= kAmbientFloodMark;
        stack.push_back({int16_t(x), int16_t(y)});
    };
    // Works from an explicit stack, so the call depth stays the same however wide the sea is.
    auto fill = [&](int x, int y) {
        push(x, y);
        while (!stack.empty()) {
            const auto [cx, cy] = stack.back();
            stack.pop_back();
            for (const auto& [dx, dy] : AmbientStepTable) {
                const int nx = cx + dx, ny = cy + dy;
                if (nx >= 0 && nx < kAmbientSide && ny >= 0 && ny < kAmbientSide) push(nx, ny);
            }
        }
    };
    // Each border cell is tried as a source. The corners come up twice, and the second attempt
    // stops at once on the mark.
    for (int i = 0; i < kAmbientSide; ++i) {
        fill(i, 0);
        fill(i, kAmbientSide - 1);
        fill(0, i);
        fill(kAmbientSide - 1, i);
    }
    for (int y = 0; y < kAmbientSide; ++y)
        for (int x = 0; x < kAmbientSide; ++x) {
            AmbientCell& cell = *GridCell(x, y, 0);
            // Shore cells are not entered by the fill, so those that are not solid become enclosed
            // along with the lakes.
            if (!(cell.flags & (kAmbientSolid | kAmbientFloodMark))) cell.flags |= kAmbientEnclosed;
            // The mark is a working flag of this fill and must be gone afterwards, since FindPath
            // treats any flag as a block.
            cell.flags &= uint8_t(~kAmbientFloodMark);
        }
}

// Takes the land's flags off the rectangle at every level and sets them again from the present
// land. Structure flags stay, and so do the enclosed ones, because the sea is not filled anew
// here.
void CAmbientObjectManager::UpdateGridRect(int x, int y, int width, int height) {
    if (!grid_) return;
    MarkGridChanged();
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The sums are made in 64 bits so that a huge width cannot overflow. With x = -2 and width 5
    // the columns 0 to 2 are updated; a rectangle wholly off the map gives empty loops.
    const int x1 = int(std::min<int64_t>(int64_t(x) + width, kAmbientSide));
    const int y1 = int(std::min<int64_t>(int64_t(y) + height, kAmbientSide));
    constexpr uint8_t kLandBits = kAmbientSolid | kAmbientOccupied | kAmbientShore;
    for (int level = 0; level < kAmbientLevels; ++level)
        for (int cy = y0; cy < y1; ++cy)
            for (int cx = x0; cx < x1; ++cx) GridCell(cx, cy, level)->flags &= uint8_t(~kLandBits);
    for (int cy = y0; cy < y1; ++cy)
        for (int cx = x0; cx < x1; ++cx) SetLandFlags(cx, cy, LandAt(cx, cy));
}

// Searches breadth first over open cells of one level and returns 1 with the route from start to
// goal, both included. On any failure it returns 0 and leaves the route empty. A start equal to
// the goal gives a route of one point.
int CAmbientObjectManager::FindPath(
    AmbientCellPos start, AmbientCellPos goal, std::vector<AmbientRoutePoint>& route, int smooth, int limit) {
    route.clear();
    if (start.level != goal.level || !OnAmbientGrid(start.x, start.y, start.level) ||
        !OnAmbientGrid(goal.x, goal.y, goal.level))
        return 0;
    const int level = start.level;
    // Any flag blocks a cell, so at level 0 a route keeps off ground, shore and enclosed water.
    if (CellFlags(start.x, start.y, level) != 0 || CellFlags(goal.x, goal.y, level) != 0) return 0;
    // The distance map is all zeros between searches: each search clears
    // the cells it reached (they are all in its queue) before it returns,
    // so that a search costs the cells it visits, not the whole map.
    auto at = [](int x, int y) { return std::size_t(y) * kAmbientSide + std::size_t(x); };
    std::vector<std::array<int16_t, 2>>& queue = searchQueue_;
    queue.clear();
    // Its destructor clears the reached cells on every way out of the function. The walk back
    // still reads the distances and the queue is the list of what to clear, so neither may be
    // reset earlier.
    struct ClearReached {
        std::vector<uint16_t>& distance;
        const std::vector<std::array<int16_t, 2>>& reached;
        ~ClearReached() {
            for (const auto& [x, y] : reached) distance[std::size_t(y) * kAmbientSide + std::size_t(x)] = 0;
        }
    } clearReached{distance_, queue};
    // The start counts as 1 because 0 means not reached.
    distance_[at(start.x, start.y)] = 1;
    queue.push_back({start.x, start.y});
    bool found = start == goal;
    // The distances are 16-bit: a search that would count past them stops.
    constexpr int kMostDistance = 0xFFFE;
    for (std::size_t head = 0; head < queue.size() && !found; ++head) {
        const auto [cx, cy] = queue[head];
        const int next = distance_[at(cx, cy)] + 1;
        // The limit counts the start cell: a limit of 5 reaches goals up to four steps away, and a
        // negative one sets no bound. Stopping outright is right because the queue is in order of
        // distance, so later cells are no nearer.
        if ((limit >= 0 && next > limit) || next > kMostDistance) break;
        for (const auto& [dx, dy] : AmbientStepTable) {
            const int nx = cx + dx, ny = cy + dy;
            if (nx < 0 || nx >= kAmbientSide || ny < 0 || ny >= kAmbientSide) continue;
            uint16_t& d = distance_[at(nx, ny)];
            if (d != 0 || CellFlags(nx, ny, level) != 0) continue;
            d = uint16_t(next);
            queue.push_back({int16_t(nx), int16_t(ny)});
            if (nx == goal.x && ny == goal.y) {
                found = true;
                break;
            }
        }
    }
    if (!found) return 0;
    // Back from the goal: each step to the neighbour one nearer the start
    // that lies nearest the goal.
    std::vector<AmbientRoutePoint> backwards{goal};
    int cx = goal.x, cy = goal.y;
    while (cx != start.x || cy != start.y) {
        // Cells other than the start hold at least 2, so the wanted value is at least 1 and an
        // unreached cell, holding 0, cannot match.
        const int want = distance_[at(cx, cy)] - 1;
        int bestX = -1, bestY = -1;
        int64_t best = 0;
        for (const auto& [dx, dy] : AmbientStepTable) {
            const int nx = cx + dx, ny = cy + dy;
            if (nx < 0 || nx >= kAmbientSide || ny < 0 || ny >= kAmbientSide || distance_[at(nx, ny)] != want) continue;
            const int64_t ex = nx - goal.x, ey = ny - goal.y, e = ex * ex + ey * ey;
            // On equal distance from the goal the neighbour earlier in the step table stays, which
            // makes the route repeatable.
            if (bestX < 0 || e < best) {
                bestX = nx;
                bestY = ny;
                best = e;
            }
        }
        if (bestX < 0) return 0;
        cx = bestX;
        cy = bestY;
        backwards.push_back({int16_t(cx), int16_t(cy), int16_t(level)});
    }
    route.assign(backwards.rbegin(), backwards.rend());
    if (smooth) SmoothRoute(route);
    return 1;
}

void CAmbientObjectManager::SmoothRoute(std::vector<AmbientRoutePoint>& route) const {
    if (route.size() < 3) return;
    // The turning points first.
    std::vector<AmbientRoutePoint> corners{route.front()};
    // Keeps a point where the step into it differs from the step out of it: (0,0), (1,0), (2,0),
    // (2,1) leaves (0,0), (2,0), (2,1).
    for (std::size_t i = 1; i + 1 < route.size(); ++i) {
        const int ax = route[i].x - route[i - 1].x, ay = route[i].y - route[i - 1].y;
        const int bx = route[i + 1].x - route[i].x, by = route[i + 1].y - route[i].y;
        if (ax != bx || ay != by) corners.push_back(route[i]);
    }
    corners.push_back(route.back());
    // Then from each kept point straight on to the farthest one in sight.
    std::vector<AmbientRoutePoint> kept{corners.front()};
    for (std::size_t i = 0; i + 1 < corners.size();) {
        // Tries the farthest corner first and comes nearer until the line is clear. The very next
        // corner is taken without a test, as the searched path already leads straight there, so
        // each round moves on by at least one.
        std::size_t j = corners.size() - 1;
        while (j > i + 1 && !LineClear(corners[i], corners[j])) --j;
        kept.push_back(corners[j]);
        i = j;
    }
    route = std::move(kept);
}

// Samples the line between the two cell centres at 100 even points, from 0 to 0.99 of its length.
// Over 50 cells along an axis that is two samples a cell; on much longer lines the samples lie
// farther apart.
bool CAmbientObjectManager::LineClear(AmbientCellPos from, AmbientCellPos to) const {
    constexpr int kSamples = 100;
    for (int k = 0; k < kSamples; ++k) {
        const float t = float(k) / float(kSamples);
        const float fx = float(from.x) + 0.5f + t * float(to.x - from.x);
        const float fy = float(from.y) + 0.5f + t * float(to.y - from.y);
        if (CellFlags(int(std::floor(fx)), int(std::floor(fy)), 0) != 0) return false;
    }
    return true;
}

// ------------------------------------------------------------ the lists

CAmbientObject* CAmbientObjectManager::GetObject(std::size_t index) const {
    return index < active_.size() ? active_[index] : nullptr;
}

// Finding an object does not reserve it: it is returned again until something changes its state,
// so a caller starts it right away.
CAmbientObject* CAmbientObjectManager::GetIdleObject(int kind) const {
    if (kind < 0 || kind >= kAmbientKindCount) return nullptr;
    for (const auto& object : kinds_[std::size_t(kind)])
        if (object->state == kAmbientIdle) return object.get();
    return nullptr;
}

// To be called after a successful start, since the object's level decides its place. The serial
// moves on only here, so a start that failed leaves its number for the next object.
void CAmbientObjectManager::Activate(CAmbientObject* object) {
    if (!object) return;
    auto at = active_.end();
    // The list runs from low to high levels, and a newcomer goes before its equals: into levels 2,
    // 5, 5 a new 5 goes in second place. A jet is put at the end whatever its level.
    if (!active_.empty() && object->kind != kAmbientJet)
        at = std::find_if(active_.begin(), active_.end(),
            [&](const CAmbientObject* o) { return o->cell.level >= object->cell.level; });
    active_.insert(at, object);
    // The serial names objects; it runs on past the top of its type into
    // the negative numbers rather than overflow (a saved game may hold any).
    serial_ = int32_t(uint32_t(serial_) + 1u);
}

void CAmbientObjectManager::RemoveFromActive(CAmbientObject* object) {
    const auto at = std::find(active_.begin(), active_.end(), object);
    if (at != active_.end()) active_.erase(at);
}

void CAmbientObjectManager::MoveToFront(CAmbientObject* object) {
    const auto at = std::find(active_.begin(), active_.end(), object);
    // Rotating keeps the order of the others: bringing c forward in a, b, c, d gives c, a, b, d.
    if (at != active_.end()) std::rotate(active_.begin(), at, at + 1);
}

void CAmbientObjectManager::MoveToBack(CAmbientObject* object) {
    const auto at = std::find(active_.begin(), active_.end(), object);
    // The reverse of MoveToFront: sending b back in a, b, c, d gives a, c, d, b.
    if (at != active_.end()) std::rotate(at, at + 1, active_.end());
}

void CAmbientObjectManager::EndAll() {
    while (!active_.empty()) {
        CAmbientObject* object = active_.front();
        object->End();
        // An object that is idle already leaves the list here.
        RemoveFromActive(object);
    }
}

void CAmbientObjectManager::SetViewDirection(int direction) {
    for (CAmbientObject* object : active_) object->SetViewDirection(direction);
}

void CAmbientObjectManager::SetHalfSpeed(int on) { stepPeriod_ = on ? kAmbientHalfSpeedPeriod : kAmbientStepPeriod; }

std::vector<std::array<int, 2>> CAmbientObjectManager::MinimapCells() const {
    std::vector<std::array<int, 2>> cells;
    for (const CAmbientObject* object : active_)
        if (object->ShowsOnMinimap()) cells.push_back({object->cell.x, object->cell.y});
    return cells;
}

// ------------------------------------------------------------ frame, hour

void CAmbientObjectManager::Update(int64_t frameAdvance) {
    const uint32_t advance = uint32_t(uint64_t(frameAdvance));
    accumulator_ += advance;
    if (accumulator_ < stepPeriod_) {
        // A held or paused game only renders the objects again.
        if (advance == 0) RunObjects(0);
        return;
    }
    // At least 1 here, and capped so that a long stall does not end in a burst of steps. What is
    // left over is dropped below: with a period of 10 and 25 gathered, at most two steps run and 5
    // is lost.
    const uint32_t steps = std::min(accumulator_ / stepPeriod_, kAmbientMostSteps);
    accumulator_ = 0;
    RunObjects(int(steps));
    if (steps > 0) AgeStars(steps);
}

void CAmbientObjectManager::RunObjects(int steps) {
    // The index moves on only past an object that keeps running. One that ended has been erased,
    // so the same index already holds the next object.
    for (std::size_t i = 0; i < active_.size();) {
        CAmbientObject* object = active_[i];
        if (object->Step(steps) == 1) {
            ++i;
            continue;
        }
        // An ended object has taken itself off the list; one that has not is
        // taken off here, so the walk always moves on.
        if (i < active_.size() && active_[i] == object) {
            object->End();
            // The place is tested again because End normally removes the object itself; erasing
            // without the test would drop its neighbour.
            if (i < active_.size() && active_[i] == object) active_.erase(active_.begin() + std::ptrdiff_t(i));
        }
    }
}

void CAmbientObjectManager::AgeStars(uint32_t steps) {
    constexpr int kFullTurn = 360;
    for (std::size_t i = 0; i < stars_.size();) {
        AmbientStar& star = stars_[i];
        // Stars of even and odd index turn opposite ways.
        const int turn = (star.index & 1) ? -star.spin : star.spin;
        // The second remainder keeps the angle in 0 to 359 for a backward turn: 3 - 8 = -5 becomes
        // 355.
        star.angle = int16_t(((star.angle + turn) % kFullTurn + kFullTurn) % kFullTurn);
        const int life = int(star.life) - int(std::min<uint32_t>(steps, kAmbientMostSteps));
        if (life <= 0) {
            stars_.erase(stars_.begin() + std::ptrdiff_t(i));
            continue;
        }
        star.life = int16_t(life);
        ++i;
    }
}

// Takes the star's position for every view direction at once, so it can be drawn from its stored
// points after the map is turned. When the list is full the new star is dropped and the old ones
// stay.
void CAmbientObjectManager::AddStar(const std::array<ViewPoint, kViewCount>& points) {
    if (stars_.size() >= kAmbientMostStars) return;
    AmbientStar star;
    star.points = points;
    star.index = int16_t(stars_.size());
    star.life = kAmbientStarLife;
    star.colour = int16_t(GameRandom() % int(StarColourTable.size()));
    star.angle = int16_t(GameRandom() % 360);
    // Gives 4 to 8 degrees a turn.
    star.spin = int16_t(GameRandom() % 5 + 4);
    stars_.push_back(star);
}

float AmbientNightAlpha(int day, int hour, int minute) {
    // The least opacity is 0.4 up to the 25th and 0 afterwards, so later in the month the stars
    // vanish by day.
    const float floor = day <= 25 ? 0.4f : 0.0f;
    // Falls from 1 at the full hour towards 0. At 3:15 the result is 0.75; at 3:45 the 0.25 is
    // raised to 0.4 up to the 25th. From 18:00 the same curve runs the other way, so 18:45 gives
    // 0.75.
    const float fade = float(60 - minute) / 60.0f;
    if (hour <= 2) return 1.0f;
    if (hour == 3) return std::clamp(fade, floor, 1.0f);
    if (hour <= 17) return floor;
    if (hour == 18) return std::clamp(1.0f - fade, floor, 1.0f);
    return 1.0f;
}

void CAmbientObjectManager::Draw() {
    gpu::Device* device = gfx_detail::ScreenDevice();
    const MapViewPlace* view = View();
    if (!device || !view || !view->HasActiveRecord()) return;
    // Fixed states in range: the device cannot refuse them.
    (void)device->SetRenderState(gpu::kRsAlphaBlendEnable, 1);
    // Stars go first, so the overlay objects are painted over them.
    DrawStars(*device, *view);
    const int direction = ViewDirection();
    const float zoom = Zoom();
    // Objects without the overlay flag are passed over here; DrawCell draws objects through the
    // nodes they link into cells.
    for (std::size_t i = 0; i < active_.size(); ++i)
        if (active_[i]->overlay) active_[i]->Draw(direction, zoom);
    (void)device->SetRenderState(gpu::kRsAlphaBlendEnable, 0);
}

void CAmbientObjectManager::DrawStars(gpu::Device& device, const MapViewPlace& view) {
    if (stars_.empty() || !starTexture_) return;
    const float alpha = AmbientNightAlpha(GameCalendar.day, GameCalendar.hour, GameCalendar.minute);
    // The opacity goes into the top byte of the colour: 0.4 becomes 102, shared by all stars of
    // the frame.
    const uint32_t alphaByte = uint32_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f) << 24;
    const std::size_t direction = std::size_t(ViewDirection());
    // The device's blend factors are read so that they can be put back after the loop. The values
    // set here are what is restored if a read leaves them untouched.
    uint32_t srcBlend = gpu::kBlendSrcAlpha, destBlend = gpu::kBlendInvSrcAlpha;
    (void)device.GetRenderState(gpu::kRsSrcBlend, srcBlend);
    (void)device.GetRenderState(gpu::kRsDestBlend, destBlend);
    (void)device.SetRenderState(gpu::kRsSrcBlend, gpu::kBlendSrcAlpha);
    (void)device.SetRenderState(gpu::kRsDestBlend, gpu::kBlendDestAlpha);
    (void)device.SetTexture(0, starTexture_);
    (void)device.SetTextureStageState(0, gpu::kTssAlphaOp, gpu::kTopModulate);
    (void)device.SetTextureStageState(0, gpu::kTssColorArg1, gpu::kTaTexture);
    (void)device.SetTextureStageState(0, gpu::kTssColorArg2, gpu::kTaDiffuse);
    (void)device.SetFVF(kScreenVertexFvf);
    for (const AmbientStar& star : stars_) {
        const ViewPoint& p = star.points[direction];
        if (!StarInView(p, view)) continue;
        // A star grows as it ages: size 0 at full life, the zoom itself at half life, and nearly
        // twice the zoom just before it goes.
        const float s = view.ViewZoom() * 2.0f * (1.0f - float(star.life) / float(kAmbientStarLife));
        const float side = kStarSide * s;
        float x = 0.0f, y = 0.0f;
        view.ViewToScreen(p.x, p.y, x, y);
        const StarColour& c = StarColourTable[std::size_t(std::clamp<int>(star.colour, 0, 6))];
        const uint32_t colour = alphaByte | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | uint32_t(c.blue);
        const float radians = float(star.angle) * std::numbers::pi_v<float> / 180.0f;
        const std::array<ScreenVertex, 4> quad =
            RotatedQuadVertices(colour, x - side / 2, y - side / 2, side, side, 0.0f, radians);
        gfx_detail::SubmitDraw(
            device, gpu::PrimitiveType::TriangleStrip, 2, quad.data(), 4, sizeof(ScreenVertex), nullptr, 0);
    }
    (void)device.SetRenderState(gpu::kRsSrcBlend, srcBlend);
    (void)device.SetRenderState(gpu::kRsDestBlend, destBlend);
}

void CAmbientObjectManager::OnHour(int month, int day, int hour) {
    // Chains the three things a start needs: an idle object, a route and the object's consent.
    // BuildRoute leaves its result in route_, which Start reads. On null nothing has been
    // activated, and the caller must activate the object it gets.
    auto startWithRoute = [&](int kind, int c) -> CAmbientObject* {
        CAmbientObject* object = GetIdleObject(kind);
        if (!object || !BuildRoute(kind, c) || !object->Start(serial_, route_, kRouteMode)) return nullptr;
        return object;
    };
    // The gulls come in spring and autumn.
    if (hour == 5 && ((month == 4 && day == 5) || (month == 10 && day == 1)))
        if (CAmbientObject* gulls = startWithRoute(kAmbientGull, month)) Activate(gulls);
    // Santa on Christmas Eve; the whale once in each of its months.
    if (month == 12 && day == 24 && hour == 19) {
        if (CAmbientObject* santa = startWithRoute(kAmbientSanta, -1)) {
            // The music is asked for only after Santa has really started, so a city with too few
            // stations for his tour stays quiet.
            neighbours_->PlayMusic(WaveSantaMusic);
            Activate(santa);
        }
    } else if (month >= 1 && month <= 12 && month % 3 == 2 && hour >= 3 && hour <= 5 &&
        !(whaleFlags_[std::size_t(month - 1)] & kWhaleCameFlag)) {
        CAmbientObject* whale = GetIdleObject(kAmbientWhale);
        if (whale && whale->StartWhale(serial_) == 1) {
            // Set only after a start that worked, so a whale that could not come is tried again at
            // the next fitting hour.
            whaleFlags_[std::size_t(month - 1)] |= kWhaleCameFlag;
            Activate(whale);
        }
    }
    // The month's event object: the UFO, the helicopter or the airship.
    if (day == eventDay_ && hour == 12 && month >= 1) {
        // Taken in turn by month: January the UFO, February the helicopter, March the airship,
        // April the UFO again. The second number is the ranking BuildRoute uses to find the
        // station to fly over.
        static constexpr std::array<std::array<int, 2>, 3> kEvent = {
            {{kAmbientUfo, 1}, {kAmbientHelicopter, 2}, {kAmbientAirship, 0}}};
        const auto [kind, c] = kEvent[std::size_t((month - 1) % 3)];
        if (CAmbientObject* object = startWithRoute(kind, c)) Activate(object);
    }
    // The jet to the chosen airport.
    if (!airports_.empty() && chosenAirportId_ != -1) {
        const AmbientAirportRecord* airport = FindAirport(chosenAirportId_);
        CAmbientObject* jet = GetIdleObject(kAmbientJet);
        // Rest hours are counted down further below, after this test, so an airport whose count
        // reaches 0 in this hour gets its jet in the next one at the earliest.
        if (airport && airport->restHours == 0 && jet) {
            if (jet->StartAtAirport(serial_, *airport) == 1)
                Activate(jet);
            else
                NextAirport();
        }
    }
    // The airports' fees in the working day.
    if (hour >= kFeeFirstHour && hour <= kFeeLastHour)
        for (std::size_t i = 0; i < airports_.size(); ++i) {
            AmbientAirportRecord& airport = airports_[i];
            // The count falls only in the hours when fees are charged, so a rest that is not over
            // by the last of them goes on the next day.
            if (airport.restHours > 0) --airport.restHours;
            const int x = airport.x, y = airport.y, level = airport.level;
            neighbours_->ChargeAirportEventCost(x, y, level);
        }
}

// ------------------------------------------------------------ routes

int CAmbientObjectManager::BuildRoute(int kind, int c) {
    // Fills route_ and returns 1, or returns 0 if there is no station to fly to. The whale also
    // returns 1 but with an empty route, as it is started by StartWhale without one.
    route_.clear();
    // A coordinate from 64 to 192, which keeps the gulls away from the map's corners.
    auto middle = [] { return int16_t(GameRandom() % 129 + 64); };
    auto add = [&](int x, int y, int level) { route_.push_back({int16_t(x), int16_t(y), int16_t(level)}); };
    switch (kind) {
    case kAmbientGull: {
        const int level = AmbientAltitudeTable[kAmbientGull];
        // In April the flock crosses from the last row to row 0, and otherwise the other way,
        // always by way of the middle row.
        const bool april = c == 4;
        const int16_t entryX = middle();
        add(entryX, april ? kAmbientSide - 1 : 0, level);
        const int16_t middleX = middle();
        add(middleX, kAmbientSide / 2, level);
        const int16_t exitX = middle();
        add(exitX, april ? 0 : kAmbientSide - 1, level);
        return 1;
    }
    case kAmbientWhale: return 1;
    case kAmbientSanta: {
        const int level = AmbientAltitudeTable[kAmbientSanta];
        const auto [entry, exit] = EdgePair(level);
        const std::vector<AmbientCellPos> stations = neighbours_->RankedStations(kSantaStations, -1);
        // A tour needs two stations to fly between; with fewer the start fails.
        if (stations.size() < 2) return 0;
        Tour(entry, exit, stations, level);
        return 1;
    }
    case kAmbientUfo: {
        const std::vector<AmbientCellPos> stations = neighbours_->RankedStations(kUfoTourStations, -1);
        // The draw lies between 1000 and 2000 and is made only when there are enough stations. If
        // either test fails the UFO takes the plain route below, over a single station.
        if (stations.size() > kUfoTourAbove && GameRandom() % 1001 + 1000 >= kUfoTourChance) {
            const int level = AmbientAltitudeTable[kAmbientUfo];
            const auto [entry, exit] = EdgePair(level);
            Tour(entry, exit, stations, level);
            return 1;
        }
        break;
    }
    default: break;
    }
    if (kind < 0 || kind >= kAmbientKindCount) return 0;
    AmbientCellPos station;
    // If the wanted ranking has no station the general one, -1, is tried before giving up.
    if (!neighbours_->TopStation(c, station) && !neighbours_->TopStation(-1, station)) return 0;
    const int level = AmbientAltitudeTable[std::size_t(kind)];
    const auto [entry, exit] = EdgePair(level);
    // In from one edge, over the station at the kind's own altitude, and out by the opposite edge.
    route_ = {entry, {station.x, station.y, int16_t(level)}, exit};
    return 1;
}

void CAmbientObjectManager::Tour(
    AmbientRoutePoint entry, AmbientRoutePoint exit, const std::vector<AmbientCellPos>& stations, int level) {
    // Both end points stand twice, so three stations give a route of seven points.
    route_ = {entry, entry};
    for (const AmbientCellPos& s : stations) route_.push_back({s.x, s.y, int16_t(level)});
    route_.push_back(exit);
    route_.push_back(exit);
}

// Picks a random point on a random side of the map and another on the side opposite. Sides are
// counted 0 to 3 round the map, and the mask wraps them: side 3 leaves by 3 + 2 = 5, which is side
// 1.
std::pair<AmbientRoutePoint, AmbientRoutePoint> CAmbientObjectManager::EdgePair(int level) {
    auto edgePoint = [level](int side) {
        const int16_t r = int16_t(GameRandom() % kAmbientSide);
        constexpr int16_t kLast = kAmbientSide - 1;
        switch (side & 3) {
        case 0: return AmbientRoutePoint{r, 0, int16_t(level)};
        case 1: return AmbientRoutePoint{kLast, r, int16_t(level)};
        case 2: return AmbientRoutePoint{r, kLast, int16_t(level)};
        default: return AmbientRoutePoint{0, r, int16_t(level)};
        }
    };
    const int side = GameRandom() % 4;
    const AmbientRoutePoint entry = edgePoint(side);
    return {entry, edgePoint(side + 2)};
}

// ------------------------------------------------------------ airports

void CAmbientObjectManager::AddAirport(int x, int y, int level, int direction) {
    // The first airport becomes the chosen one. This also replaces a choice left over from an
    // airport removed when it was the last.
    if (airports_.empty()) chosenAirportId_ = nextAirportId_;
    AmbientAirportRecord airport;
    airport.x = int16_t(x);
    airport.y = int16_t(y);
    airport.level = int16_t(level);
    airport.id = nextAirportId_;
    airport.direction = uint8_t(direction & 3);
    airports_.push_back(airport);
    // The ids count on as unsigned and skip the value that means none.
    const uint32_t next = uint32_t(nextAirportId_) + 1;
    // The id -2 is followed by 0, so no airport is given -1, which OnHour reads as no choice.
    nextAirportId_ = next == 0xFFFFFFFFu ? 0 : int32_t(next);
}

void CAmbientObjectManager::RemoveAirport(int x, int y, int level) {
    const auto it = std::find_if(airports_.begin(), airports_.end(),
        [&](const AmbientAirportRecord& a) { return a.x == x && a.y == y && a.level == level; });
    if (it == airports_.end()) return;
    // Kept as a copy because the record is looked up anew by id after the jet has been ended.
    const int32_t airportId = it->id;
    // The jet bound to this airport is ended while the airport's record still exists.
    for (std::size_t i = 0; i < active_.size(); ++i) {
        CAmbientObject* object = active_[i];
        if (object->kind == kAmbientJet && JetAirportId(*object) == airportId) {
            object->End();
            break;
        }
    }
    // Must come before the erase, since NextAirport steps on from the chosen record's place. With
    // a single airport it lands on the same id again, which AddAirport later replaces.
    if (airportId == chosenAirportId_) NextAirport();
    airports_.erase(std::find_if(
        airports_.begin(), airports_.end(), [&](const AmbientAirportRecord& a) { return a.id == airportId; }));
}

int32_t CAmbientObjectManager::JetAirportId(const CAmbientObject& jet) {
    // The local keeps the bytes alive while the reader looks into them. The offset has a meaning
    // for a jet only, so callers test the kind first.
    const auto area = jet.KindFields();
    os::ByteReader in(std::span<const uint8_t>(area).subspan(kJetAirportIdField));
    return in.i32();
}

void CAmbientObjectManager::NextAirport() {
    if (airports_.empty()) return;
    const auto it = std::find_if(
        airports_.begin(), airports_.end(), [&](const AmbientAirportRecord& a) { return a.id == chosenAirportId_; });
    // A chosen id that is no longer in the list falls back to the first airport. Otherwise the
    // choice moves on and wraps: with ids 4, 7 and 9, after 9 comes 4.
    if (it == airports_.end()) {
        chosenAirportId_ = airports_.front().id;
        return;
    }
    chosenAirportId_ = airports_[(std::size_t(it - airports_.begin()) + 1) % airports_.size()].id;
}

// The pointer goes into the vector, so it must not be kept across adding or removing an airport.
AmbientAirportRecord* CAmbientObjectManager::FindAirport(int32_t airportId) {
    for (AmbientAirportRecord& a : airports_)
        if (a.id == airportId) return &a;
    return nullptr;
}

void CAmbientObjectManager::SetRestHours(int32_t airportId, uint8_t hours) {
    if (AmbientAirportRecord* a = FindAirport(airportId)) a->restHours = hours;
}

// ------------------------------------------------------------ section 20

namespace {


// Holds a whole section while it is being tested, so Load can refuse a bad one before it has
// changed the running state.
struct ParsedSection {
    int32_t serial = 0, nextAirportId = 0, chosenAirportId = -1, eventDay = 0;
    std::array<int16_t, 12> whaleFlags{};
    std::vector<AmbientAirportRecord> airports;
    std::vector<AmbientObjectRecord> objects;
};

// Must match WriteAirportRecord field by field: 16 bytes, with two unused ones after the level and
// two at the end.
AmbientAirportRecord ReadAirport(os::ByteReader& in) {
    AmbientAirportRecord a;
    a.x = in.i16();
    a.y = in.i16();
    a.level = in.i16();
    (void)in.skip(2);
    a.id = in.i32();
    a.direction = in.u8();
    a.restHours = in.u8();
    (void)in.skip(2);
    return a;
}

} // namespace

void WriteAirportRecord(os::ByteWriter& out, const AmbientAirportRecord& a) {
    out.i16(a.x);
    out.i16(a.y);
    out.i16(a.level);
    out.zeros(2);
    out.i32(a.id);
    out.u8(a.direction);
    out.u8(a.restHours);
    out.zeros(2);
}

namespace {

bool IsLayout(std::span<const uint8_t> source) {
    os::ByteReader in(source);
    return in.u32() == kAmbientSectionLayout && in.ok();
}

// Everything of a block in the layout, each count bounded by the bytes left
// before anything is made of it; false for anything Load cannot run.
bool ParseSection(std::span<const uint8_t> source, ParsedSection& out) {
    os::ByteReader in(source);
    if (!in.need(kAmbientSectionHeaderSize)) return false;
    (void)in.u32(); // layout mark
    (void)in.u32(); // the size as written
    const uint32_t objects = in.u32();
    const uint32_t airports = in.u32();
    out.serial = in.i32();
    out.nextAirportId = in.i32();
    out.chosenAirportId = in.i32();
    out.eventDay = in.i32();
    for (int16_t& f : out.whaleFlags) f = in.i16();
    // Dividing the bytes left, rather than multiplying the count, cannot overflow, and it keeps a
    // false count from reserving huge memory.
    if (airports > in.remaining() / kAmbientAirportSize) return false;
    out.airports.reserve(airports);
    for (uint32_t i = 0; i < airports; ++i) {
        const AmbientAirportRecord a = ReadAirport(in);
        if (!OnAmbientGrid(a.x, a.y, a.level) || a.direction > 3) return false;
        out.airports.push_back(a);
    }
    if (objects > in.remaining() / kAmbientRecordBaseSize) return false;
    std::array<bool, kAmbientKindCount> taken{};
    std::size_t at = in.pos();
    for (uint32_t i = 0; i < objects; ++i) {
        AmbientObjectRecord record;
        // Records differ in length, so each one tells how many bytes it used, and 0 means it could
        // not be read. IsRunnable is asked before the kind is used as an index below.
        const std::size_t length = record.Read(source.subspan(at));
        if (length == 0 || !record.IsRunnable()) return false;
        // One object of each kind: a second record of a kind has none left.
        if (taken[std::size_t(record.kind)]) return false;
        taken[std::size_t(record.kind)] = true;
        at += length;
        out.objects.push_back(std::move(record));
    }
    // The records must end exactly at the end of the block; one byte too many makes the section
    // invalid.
    return in.ok() && at == source.size();
}

} // namespace

// Must agree with what Save writes, as Save fails unless it fills the size it was given exactly.
uint64_t CAmbientObjectManager::GetSaveSize() const {
    uint64_t size = kAmbientSectionHeaderSize + kAmbientAirportSize * airports_.size();
    for (const CAmbientObject* object : active_) size += object->GetSaveSize();
    return size;
}

// Writes the header, the airports and then the objects in the order of the active list, which Load
// restores. On a return of 0 the destination may already be partly written.
int CAmbientObjectManager::Save(std::span<uint8_t> destination, uint64_t expectedSize) const {
    if (destination.size() < expectedSize) return 0;
    os::ByteWriter out(destination.first(std::size_t(expectedSize)));
    out.u32(kAmbientSectionLayout);
    out.u32(uint32_t(expectedSize));
    out.u32(uint32_t(active_.size()));
    out.u32(uint32_t(airports_.size()));
    out.i32(serial_);
    out.i32(nextAirportId_);
    out.i32(chosenAirportId_);
    out.i32(eventDay_);
    for (const int16_t f : whaleFlags_) out.i16(f);
    for (const AmbientAirportRecord& a : airports_) WriteAirportRecord(out, a);
    std::size_t written = out.pos();
    if (!out.ok()) return 0;
    for (const CAmbientObject* object : active_) {
        // Tested before each object, because the objects write straight into the destination and
        // not through the bounded writer above.
        if (written + object->GetSaveSize() > expectedSize) return 0;
        written += object->Save(destination.subspan(written));
    }
    return written == expectedSize ? 1 : 0;
}

// Source bytes that do not carry the layout mark are not an error: the running objects are ended,
// the airports and stars cleared, a new event day drawn, and 1 returned. A marked section that
// fails its tests returns 0 with the state untouched.
int CAmbientObjectManager::Load(std::span<const uint8_t> source) {
    const bool layout = IsLayout(source);
    ParsedSection parsed;
    if (layout && !ParseSection(source, parsed)) return 0;
    // Every record's kind has its object, idle once the objects are ended.
    for (const AmbientObjectRecord& record : parsed.objects)
        if (kinds_[std::size_t(record.kind)].empty()) return 0;
    // This ends the objects that are linked into cells; EndAll then takes care of the rest, so
    // every object is idle when the records are handed out.
    RebuildGrid();
    EndAll();
    airports_.clear();
    nextAirportId_ = 0;
    chosenAirportId_ = -1;
    whaleFlags_ = {};
    eventDay_ = DrawEventDay();
    stars_.clear();
    if (!layout) return 1;
    serial_ = parsed.serial;
    nextAirportId_ = parsed.nextAirportId;
    chosenAirportId_ = parsed.chosenAirportId;
    eventDay_ = int16_t(parsed.eventDay);
    whaleFlags_ = parsed.whaleFlags;
    airports_ = std::move(parsed.airports);
    for (const AmbientObjectRecord& record : parsed.objects) {
        CAmbientObject* object = GetIdleObject(record.kind);
        if (!object) {
            EndAll();
            return 0;
        }
        (void)object->Load(record);
        // Added directly and not through Activate, which would sort the object in anew and move
        // the loaded serial on.
        active_.push_back(object);
    }
    // A jet on the ground is drawn below the others.
    const auto grounded = std::find_if(active_.begin(), active_.end(),
        [](const CAmbientObject* o) { return o->kind == kAmbientJet && o->state >= 4 && o->state <= 6; });
    if (grounded != active_.end()) MoveToFront(*grounded);
    return 1;
}

// Gives the verdict of Load's parsing without changing any state, and like Load accepts a source
// without the mark. It does not look at whether an object exists for each record's kind.
int CAmbientObjectManager::CheckSection(std::span<const uint8_t> source) {
    if (!IsLayout(source)) return 1;
    ParsedSection parsed;
    return ParseSection(source, parsed) ? 1 : 0;
}
