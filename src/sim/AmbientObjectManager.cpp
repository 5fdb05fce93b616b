#include "sim/AmbientObjectManager.h"

#include "core/LifecycleTrace.h"
#include "core/Random.h"
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "sim/CompanyAccounts.h"
#include "sim/PassengerPool.h"
#include "sim/StationDevelopment.h"
#include "sound/PointSoundPlayer.h"
#include "transport/StationList.h"

#include <algorithm>

struct CAmbientObjectManager::Grid {
    std::array<AmbientCell, std::size_t(kAmbientLevels) * kAmbientSide * kAmbientSide> cells{};
};

namespace {

constexpr std::size_t CellIndex(int x, int y, int level) {
    return (std::size_t(level) * kAmbientSide + std::size_t(y)) * kAmbientSide + std::size_t(x);
}

} // namespace

// ------------------------------------------------------------ neighbours

const CMapView* AmbientNeighbours::View() { return SingletonTable.mapView; }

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

CPointSoundPlayer* AmbientNeighbours::PointSounds() { return GamePointSoundPlayer(); }

void AmbientNeighbours::PlayMusic(int32_t track) {
    if (CMusicPlayer* music = GameMusicPlayer()) (void)music->Play(track, 1.0f, -1, 0, 1, 1, 1, 1);
}

// ------------------------------------------------------------ the manager

CAmbientObjectManager::CAmbientObjectManager() {
    TraceLifecycle("+CAmbientObjectManager");
    CAmbientObjectManager::Reset();
}

CAmbientObjectManager::~CAmbientObjectManager() {
    CAmbientObjectManager::Clear();
    TraceLifecycle("-CAmbientObjectManager");
}

void CAmbientObjectManager::Reset() {
    grid_ = std::make_unique<Grid>();
    distance_.assign(std::size_t(kAmbientSide) * kAmbientSide, 0);
    active_.clear();
    active_.reserve(8);
    for (int kind = 0; kind < kAmbientKindCount; ++kind) {
        auto& list = kinds_[std::size_t(kind)];
        list.clear();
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
    distance_.clear();
}

int16_t CAmbientObjectManager::DrawEventDay() { return int16_t(GameRandom() % 25 + 1); }

void CAmbientObjectManager::SetNeighbours(AmbientNeighbours* neighbours) {
    neighbours_ = neighbours ? neighbours : &gameNeighbours_;
}

void CAmbientObjectManager::ReplaceObject(int kind, std::unique_ptr<CAmbientObject> object) {
    if (kind < 0 || kind >= kAmbientKindCount) return;
    auto& list = kinds_[std::size_t(kind)];
    for (auto& o : list) o->End();
    list.clear();
    if (object) list.push_back(std::move(object));
}

const CMapView* CAmbientObjectManager::View() const { return neighbours_->View(); }

int CAmbientObjectManager::ViewDirection() const {
    const CMapView* view = View();
    return view ? view->direction & 3 : 0;
}

float CAmbientObjectManager::Zoom() const {
    const CMapView* view = View();
    return view ? view->zoom : 1.0f;
}

// ------------------------------------------------------------ the grid

AmbientCell* CAmbientObjectManager::CellAt(int x, int y, int level) {
    if (!grid_ || !OnAmbientGrid(x, y, level)) return nullptr;
    return &grid_->cells[CellIndex(x, y, level)];
}

const AmbientCell* CAmbientObjectManager::CellAt(int x, int y, int level) const {
    if (!grid_ || !OnAmbientGrid(x, y, level)) return nullptr;
    return &grid_->cells[CellIndex(x, y, level)];
}

int CAmbientObjectManager::CellFlags(int x, int y, int level) const {
    const AmbientCell* cell = CellAt(x, y, level);
    return cell ? cell->flags : 0;
}

bool CAmbientObjectManager::LinkNode(AmbientLinkNode& node) {
    AmbientCell* cell = CellAt(node.x, node.y, node.level);
    if (!cell) return false;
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

void CAmbientObjectManager::UnlinkNode(AmbientLinkNode& node) {
    AmbientCell* cell = CellAt(node.x, node.y, node.level);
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

int CAmbientObjectManager::NodeCount(int level, int y, int x) const {
    const AmbientCell* cell = CellAt(x, y, level);
    return cell ? cell->nodeCount : 0;
}

void CAmbientObjectManager::DrawCell(int level, int y, int x, float a, float b, float c) {
    const AmbientCell* cell = CellAt(x, y, level);
    if (!cell) return;
    for (const AmbientLinkNode* node = cell->first; node;) {
        const AmbientLinkNode* next = node->next;
        if (node->owner) node->owner->DrawInCell(*node, a, b, c);
        node = next;
    }
}

void CAmbientObjectManager::OnStructurePlaced(int, int, int) {}

void CAmbientObjectManager::OnStructureRemoved(int, int, int, int) {}

void CAmbientObjectManager::UpdateGridRect(int, int, int, int) {}

void CAmbientObjectManager::RebuildGrid() {}

int CAmbientObjectManager::FindPath(AmbientCellPos, AmbientCellPos, std::vector<AmbientRoutePoint>& route, int, int) {
    route.clear();
    return 0;
}

bool CAmbientObjectManager::LineClear(AmbientCellPos, AmbientCellPos) const { return false; }

// ------------------------------------------------------------ the lists

CAmbientObject* CAmbientObjectManager::GetObject(std::size_t index) const {
    return index < active_.size() ? active_[index] : nullptr;
}

CAmbientObject* CAmbientObjectManager::GetIdleObject(int kind) const {
    if (kind < 0 || kind >= kAmbientKindCount) return nullptr;
    for (const auto& object : kinds_[std::size_t(kind)])
        if (object->state == kAmbientIdle) return object.get();
    return nullptr;
}

void CAmbientObjectManager::Activate(CAmbientObject* object) {
    if (!object) return;
    auto at = active_.end();
    if (!active_.empty() && object->kind != kAmbientJet)
        at = std::find_if(active_.begin(), active_.end(),
            [&](const CAmbientObject* o) { return o->cell.level >= object->cell.level; });
    active_.insert(at, object);
    ++serial_;
}

void CAmbientObjectManager::RemoveFromActive(CAmbientObject* object) {
    const auto at = std::find(active_.begin(), active_.end(), object);
    if (at != active_.end()) active_.erase(at);
}

void CAmbientObjectManager::MoveToFront(CAmbientObject* object) {
    const auto at = std::find(active_.begin(), active_.end(), object);
    if (at != active_.end()) std::rotate(active_.begin(), at, at + 1);
}

void CAmbientObjectManager::MoveToBack(CAmbientObject* object) {
    const auto at = std::find(active_.begin(), active_.end(), object);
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

void CAmbientObjectManager::Update(int64_t) {}

void CAmbientObjectManager::Draw() {}

void CAmbientObjectManager::AddStar(const std::array<ViewPoint, kViewCount>&) {}

void CAmbientObjectManager::OnHour(int, int, int) {}

int CAmbientObjectManager::BuildRoute(int, int) { return 0; }

// ------------------------------------------------------------ airports

void CAmbientObjectManager::AddAirport(int, int, int, int) {}

void CAmbientObjectManager::RemoveAirport(int, int, int) {}

void CAmbientObjectManager::NextAirport() {}

AmbientAirportRecord* CAmbientObjectManager::FindAirport(int32_t airportId) {
    for (AmbientAirportRecord& a : airports_)
        if (a.id == airportId) return &a;
    return nullptr;
}

void CAmbientObjectManager::SetRestHours(int32_t airportId, uint8_t hours) {
    if (AmbientAirportRecord* a = FindAirport(airportId)) a->restHours = hours;
}

// ------------------------------------------------------------ section 20

uint64_t CAmbientObjectManager::GetSaveSize() const { return 0; }

int CAmbientObjectManager::Save(std::span<uint8_t>, uint64_t) const { return 0; }

int CAmbientObjectManager::Load(std::span<const uint8_t>) { return 1; }

int CAmbientObjectManager::CheckSection(std::span<const uint8_t>) { return 1; }
