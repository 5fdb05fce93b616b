#include "transport/CarRender.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "gfx/PaletteState.h"
#include "sim/Calendar.h"
#include "sim/GameClock.h"
#include "transport/PointsSchedule.h"
#include "transport/TrainFleet.h"
#include "transport/TrainModelSet.h"
#include "world/MapEdgeLinks.h"
#include "world/TileRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

std::array<ScreenPolygon, kRenderRecordCount> TrainRenderState;
std::array<CarScreenPlace, kCarGroups> CarScreenPlaces;

namespace {

constexpr int kHeadingsPerView = 16;
constexpr int kHeadingOffset = 7;
// The distance classes of a view heading in which the front and rear
// copies are shifted horizontally (else vertically).
constexpr int kSideOnFirst = 8, kSideOnLast = 24, kSideOnSecondFirst = 40, kSideOnSecondLast = 56;
// The sprite cut of the front and rear copies for a positive distance.
constexpr int kFrontCut = 42;
constexpr int kRearHorizontalCut = 48;
// The base of a car stands this many pixels above its cell's corner.
constexpr int kBaseRaise = 11;
// Half a car's length in 1/32 cell: its ends seen from its centre.
constexpr int kHalfCar = 16;
constexpr int kHeadingAlongX = 16;
constexpr int kHeadingAlongY = 32;

constexpr double kDegreesPerRadian = 57.29579;
// The selection marker: hidden for 200 ms, shown for 400 ms; and the turn
// of a train that runs reversed.
constexpr std::uint32_t kBlinkStepMs = 200;
constexpr int kHalfTurnDegrees = 180;
// The camera's pitch, by which the screen foreshortens a model's yaw.
constexpr double kCameraPitchDegrees = 52.0;

// Headlights by the minute of the day: on from 19:31 over an hour, off from
// 04:00 over an hour.
constexpr int kLightsOnFrom = 1'170;
constexpr int kLightsOffAt = 1'740;
constexpr int kLightRampMinutes = 60;
constexpr double kLightStep = 4.25;
constexpr int kFullLight = 255;

// The headlight flag among the render parameters.
constexpr std::size_t kParamLights = 7;

int ViewDirection() {
    const CTileRenderer* renderer = SingletonTable.tileRenderer;
    return renderer ? renderer->viewDirection & 3 : 0;
}

int PlaceOf(int units) { return units / kUnitsPerCell; }

// Where a point stands on the screen: the corner of its cell and the offset
// within the cell.
struct ScreenPoint {
    int cellX = 0, cellY = 0, level = 0;
    int tableX = 0, tableY = 0;
    double offsetX = 0, offsetY = 0;
    double X() const { return tableX + offsetX; }
    double Y() const { return tableY + offsetY; }
};

ScreenPoint Project(const CarPoint& p, int view) {
    ScreenPoint s;
    s.cellX = PlaceOf(p.x);
    s.cellY = PlaceOf(p.y);
    s.level = PlaceOf(p.z);
    s.tableX = LookupTileScreenX(view, 1, s.cellX, s.cellY);
    s.tableY = LookupTileScreenY(view, 1, s.cellX, s.cellY);
    ProjectCellOffset(p.y, p.x, s.offsetX, s.offsetY);
    return s;
}

// The sprite cut of a copy standing in another cell than the centre.
int CopyCut(double at, double centre, int cut) {
    const int d = int(at - centre);
    return d >= 1 ? cut - d : d;
}

// The vehicle and car count a slot's pictures are made from.
void SlotVehicle(const CTrainFleet& fleet, int slot, int& vehicle, int& cars) {
    if (slot < CTrainFleet::kTrainSlots) {
        vehicle = fleet.IsSlotUsed(slot) ? fleet.GetVehicleId(slot) : -1;
        cars = fleet.CarCount(slot);
        return;
    }
    const CTrainModelSet* models = SingletonTable.trainModelSet;
    const TrainModelRecord* record = models ? &models->Types[std::size_t(slot)] : nullptr;
    vehicle = record && record->Loaded ? record->VehicleId : -1;
    const CMapEdgeLinks* links = SingletonTable.mapEdgeLinks;
    cars = links ? links->FindLinkCarCount(slot) : CTrainFleet::kLinkCars;
}

ScreenPolygon* GroupRecords(int group) { return &TrainRenderState[std::size_t(group) * kRecordsPerCar]; }

// A record filled anew has no picture until the map view asks for one.
void ClearPicture(ScreenPolygon& r) {
    r.texture = nullptr;
    r.lightTexture = nullptr;
    r.uOffset = 0;
    r.vOffset = 0;
}

void FillRecord(ScreenPolygon& r, const ScreenPoint& at, float screenX, float depthKey, int slot, int car) {
    r.SetCentre(screenX, depthKey);
    r.cellX = at.cellX;
    r.cellY = at.cellY;
    r.level = at.level;
    r.slot = slot;
    r.car = car;
    ClearPicture(r);
}

void ListRecord(ScreenPolygon& r) {
    if (CTileRenderer* renderer = SingletonTable.tileRenderer)
        InsertTileObject(*renderer, r.level, r.cellX, r.cellY, &r);
}

// The car of a link train whose picture stands for a car of the train: the
// first, the last (the vehicle's longest formation's last car) or a middle
// one.
int StandingCar(int slot, int car) {
    if (slot < CTrainFleet::kTrainSlots) return car;
    const CMapEdgeLinks* links = SingletonTable.mapEdgeLinks;
    const int count = links ? links->FindLinkCarCount(slot) : CTrainFleet::kLinkCars;
    if (car == 0) return 0;
    if (car < count - 1) return 1;
    const CTrainModelSet* models = SingletonTable.trainModelSet;
    const VehicleRecord* vehicle = models ? models->Types[std::size_t(slot)].Vehicle : nullptr;
    return vehicle ? std::clamp(vehicle->MaxFormation - 1, 0, kMaxCars - 1) : 0;
}

} // namespace

int CarRecordGroup(int slot, int car) {
    if (slot < 0 || car < 0) return -1;
    if (slot < CTrainFleet::kTrainSlots) return car < kMaxCars ? kMaxCars * slot + car : -1;
    if (slot < CTrainFleet::kAllSlots && car < CTrainFleet::kLinkCars)
        return kTrainCarGroups + CTrainFleet::kLinkCars * (slot - CTrainFleet::kTrainSlots) + car;
    return -1;
}

void RemoveCarRenderRecords(int slot, int car) {
    const int group = CarRecordGroup(slot, car);
    if (group < 0) return;
    CTileRenderer* renderer = SingletonTable.tileRenderer;
    ScreenPolygon* records = GroupRecords(group);
    for (int i = 0; i < kRecordsPerCar; ++i) {
        ScreenPolygon& r = records[i];
        if (renderer) RemoveTileObject(*renderer, r.level, r.cellX, r.cellY, &r);
        r.prev = r.next = nullptr;
    }
}

void RemoveCarRenderRecords(CTrainFleet& fleet, int slot, int car) {
    if (slot >= 0 && slot < CTrainFleet::kTrainSlots && car >= 0 && car < kMaxCars)
        fleet.pendingRecords[std::size_t(slot)][std::size_t(car)].set = false;
    RemoveCarRenderRecords(slot, car);
}

void BuildCarRenderRecords(CTrainFleet& fleet, int slot, int car, const CarPoint& front, const CarPoint& rear,
    const CarPoint& centre, int heading, int insert) {
    const int group = CarRecordGroup(slot, car);
    if (group < 0) return;
    // A record still listed comes out first, so none stands twice; what
    // earlier frames wanted is superseded.
    RemoveCarRenderRecords(fleet, slot, car);
    ScreenPolygon* records = GroupRecords(group);
    const int v = ViewDirection();
    int vehicle = -1, cars = 0;
    SlotVehicle(fleet, slot, vehicle, cars);
    const CPaletteState* palette = SingletonTable.paletteState;
    const std::int32_t lights = fleet.lightMode != 0 ? 1 : 0;
    const std::int32_t shade = palette ? palette->lightColour.shade : 0;
    const std::array<std::int32_t, CTrainFleet::kRecordSourceValues> source = {front.x, front.y, front.z, rear.x,
        rear.y, rear.z, centre.x, centre.y, centre.z, heading, v, vehicle, cars, lights, shade, 1};
    auto& built = fleet.carRecordSource[std::size_t(slot)][std::size_t(car)];
    if (built == source) {
        // Everything the records are made of is as it was: they stand as
        // built, give up their picture as a new filling does, and go back
        // into their lists.
        for (int i = 0; i < kFilledRecordsPerCar; ++i) {
            ClearPicture(records[i]);
            if (insert) ListRecord(records[i]);
        }
        return;
    }
    built = source;
    const ScreenPoint f = Project(front, v);
    const ScreenPoint b = Project(rear, v);
    const ScreenPoint c = Project(centre, v);

    const float screenX = float(std::ceil(c.offsetX) + c.tableX);
    const float depthKey = float(c.tableY - GetTileHeight(c.level) - kBaseRaise - centre.z % kUnitsPerCell + c.offsetY);
    const int viewHeading = (heading + kHeadingsPerView * v) % kHeadings;
    const int distance = std::abs(viewHeading - kHeadingOffset) % kHeadings;

    const std::array<std::int32_t, 10> params = {
        slot, vehicle, cars, car, viewHeading, f.tableY, f.tableX, lights, shade, 1};
    auto& stored = fleet.carRenderParams[std::size_t(slot)][std::size_t(car)];
    if (stored != params) {
        stored = params;
        fleet.carRenderChanged[std::size_t(slot)][std::size_t(car)] = 1;
    }
    CarScreenPlace& place = CarScreenPlaces[std::size_t(group)];
    place.screenX = screenX;
    place.depthKey = depthKey;
    place.angle = float(CarScreenAngle(f.X(), f.Y(), b.X(), b.Y()));

    FillRecord(records[0], c, screenX, depthKey, slot, car);
    BuildSpriteQuad64(records[0], 0, 0);

    const bool sideOn = (distance >= kSideOnFirst && distance <= kSideOnLast) ||
        (distance >= kSideOnSecondFirst && distance <= kSideOnSecondLast);
    const ScreenPoint* ends[2] = {&f, &b};
    for (int e = 0; e < 2; ++e) {
        const ScreenPoint& at = *ends[e];
        ScreenPolygon& r = records[1 + e];
        FillRecord(r, at, screenX, depthKey, slot, car);
        if (sideOn)
            BuildSpriteQuad64(r, float(CopyCut(at.X(), c.X(), e == 0 ? kFrontCut : kRearHorizontalCut)), 0);
        else
            BuildSpriteQuad64(r, 0, float(CopyCut(at.Y(), c.Y(), kFrontCut)));
    }
    if (insert)
        for (int i = 0; i < kFilledRecordsPerCar; ++i) ListRecord(records[i]);
}

void BuildCarRenderRecords(CTrainFleet& fleet, int slot, int car, int heading, int insert) {
    if (slot < 0 || slot >= CTrainFleet::kTrainSlots || car < 0 || car >= kMaxCars) return;
    const TrainCarRecord& r = fleet.cars[std::size_t(slot)][std::size_t(car)];
    BuildCarRenderRecords(fleet, slot, car, {r.frontX, r.frontY, r.frontZ}, {r.rearX, r.rearY, r.rearZ},
        {r.centreX, r.centreY, r.centreZ}, heading, insert);
}

void RedrawCar(CTrainFleet& fleet, int slot, int car) {
    if (slot < 0 || slot >= CTrainFleet::kTrainSlots || car < 0 || car >= kMaxCars) return;
    BuildCarRenderRecords(fleet, slot, car, fleet.cars[std::size_t(slot)][std::size_t(car)].heading, 1);
}

namespace {

// A car's records wanted as it stands now: built for a drawn frame, else
// noted for the next one.
void WantCarRecords(CTrainFleet& fleet, int slot, int car, int insert, bool drawn) {
    CTrainFleet::PendingCarRecords& pending = fleet.pendingRecords[std::size_t(slot)][std::size_t(car)];
    const TrainCarRecord& now = fleet.cars[std::size_t(slot)][std::size_t(car)];
    if (!drawn) {
        pending = {now, std::uint8_t(insert), true};
        return;
    }
    BuildCarRenderRecords(fleet, slot, car, now.heading, insert);
}

// The records a car that is not refreshed now was last wanted with, built
// once a frame is drawn.
void BuildPendingRecords(CTrainFleet& fleet, int slot, int car) {
    CTrainFleet::PendingCarRecords& pending = fleet.pendingRecords[std::size_t(slot)][std::size_t(car)];
    if (!pending.set) return;
    const TrainCarRecord r = pending.car;
    BuildCarRenderRecords(fleet, slot, car, {r.frontX, r.frontY, r.frontZ}, {r.rearX, r.rearY, r.rearZ},
        {r.centreX, r.centreY, r.centreZ}, r.heading, pending.insert);
}

} // namespace

void RefreshTrainRecords(CTrainFleet& fleet, int slot, bool drawn) {
    // A free slot has no train to draw, whatever a saved game left in its
    // flags and cars (the fleet's check reads the cars of used slots only).
    if (slot < 0 || slot >= CTrainFleet::kTrainSlots || !fleet.IsSlotUsed(slot) || !fleet.onTrack[std::size_t(slot)])
        return;
    const int n = fleet.CarCount(slot);
    const int lead = fleet.leadCar[std::size_t(slot)];
    bool allFlagged = true;
    for (int c = 0; c < n; ++c) {
        const bool flagged = fleet.carAtPathEnd[std::size_t(slot)][std::size_t(c)] != 0;
        allFlagged = allFlagged && flagged;
        if (flagged && c != lead) {
            if (drawn) BuildPendingRecords(fleet, slot, c);
            continue;
        }
        WantCarRecords(fleet, slot, c, flagged ? 0 : 1, drawn);
    }
    if (allFlagged) RedrawExitingCars(fleet, slot, drawn);
}

void RedrawExitingCars(CTrainFleet& fleet, int slot, bool drawn) {
    const int n = fleet.CarCount(slot);
    for (int c = 0; c < n; ++c)
        if (fleet.IsCarOnMapDuringReturn(slot, c)) WantCarRecords(fleet, slot, c, 1, drawn);
}

void ClearRenderRecordLinks() {
    for (ScreenPolygon& r : TrainRenderState) {
        r.prev = r.next = nullptr;
        r.texture = nullptr;
        r.uOffset = 0;
    }
}

int UpdateHeadlights(CTrainFleet& fleet, int m) {
    const int night = NightMinute(m);
    const int left = kLightsOffAt - night;
    if (fleet.lightMode == kLightsOn || fleet.lightMode == kLightsSwitchingOff) {
        if (left < 0) {
            fleet.lightMode = kLightsOff;
            return 0;
        }
        if (left <= kLightRampMinutes) {
            fleet.lightMode = kLightsSwitchingOff;
            return int(left * kLightStep);
        }
        return kFullLight;
    }
    if (night < kLightsOffAt && m > kLightsOnFrom) {
        if (m - kLightsOnFrom <= kLightRampMinutes) {
            fleet.lightMode = kLightsSwitchingOn;
            return int((m - kLightsOnFrom) * kLightStep);
        }
        fleet.lightMode = kLightsOn;
    }
    return kFullLight;
}

double CarModelYaw(double screenAngle) {
    // The camera looks down at its pitch from the model's -z side: the
    // model's +z shows on the screen along (-sin yaw, -cos yaw) with the
    // vertical part foreshortened by the sine of the pitch. The yaw whose
    // +z shows along the screen angle undoes that.
    const double rad = screenAngle / kDegreesPerRadian;
    const double squash = std::sin(kCameraPitchDegrees / kDegreesPerRadian);
    return std::atan2(-std::cos(rad), -std::sin(rad) / squash) * kDegreesPerRadian;
}

gpu::TexturePtr RenderCarModel(CTrainFleet& fleet, int lightFlag, int slot, int car, float pitch, float angle) {
    CTrainModelSet* models = SingletonTable.trainModelSet;
    if (!models || slot < 0 || slot >= CTrainModelSet::kTypes) return nullptr;
    TrainModelRecord& record = models->Types[std::size_t(slot)];
    if (!record.Loaded || !record.Vehicle) return nullptr;
    const int standing = StandingCar(slot, car);
    if (standing < 0 || standing >= kMaxCars) return nullptr;
    // The fleet keeps the reversed flag and the per-car loads itself; the
    // picture shows them as they are now.
    record.Turned = fleet.modelReversed[std::size_t(slot)];
    if (slot < CTrainFleet::kTrainSlots) record.CarLoad = fleet.carLoad[std::size_t(slot)];

    // A car the formation turns round is the same car the other way: the
    // model set adds the half turn to its yaw.
    const float angles[2] = {pitch, float(CarModelYaw(angle))};
    const int light = lightFlag && OptionValue(OptionId::Lights) == 1 ? 1 : 0;
    return models->RenderCar(slot, standing, angles, light);
}

int GetTrainFollowPoint(const CTrainFleet& fleet, int slot, int& x, int& y) {
    if (slot < 0 || slot >= CTrainFleet::kTrainSlots || !fleet.onTrack[std::size_t(slot)]) return 0;
    const int group = CarRecordGroup(slot, fleet.leadCar[std::size_t(slot)]);
    if (group < 0) return 0;
    x = int(CarScreenPlaces[std::size_t(group)].screenX);
    y = int(CarScreenPlaces[std::size_t(group)].depthKey);
    return 1;
}

// --- the fleet's own

namespace {

// The pictures rendered before the map view's pass, by slot and car, until
// the pass takes them.
std::array<std::array<gpu::TexturePtr, kMaxCars>, CTrainFleet::kTrainSlots> PreparedPictures;

} // namespace

void CTrainFleet::ForgetPreparedCars() {
    for (auto& pictures : PreparedPictures) pictures.fill(nullptr);
}

void CTrainFleet::PrepareCarModels(const std::function<bool(int level, int x, int y)>& drawn) {
    ForgetPreparedCars();
    const CTrainModelSet* models = SingletonTable.trainModelSet;
    const CTileRenderer* renderer = SingletonTable.tileRenderer;
    // Shared targets are rendered and drawn one car after another.
    if (!models || models->SharedMode || !renderer) return;
    // Whether a record is in its cell's list.
    auto listed = [renderer](const ScreenPolygon& r) {
        for (const ScreenPolygon* node = renderer->Head(r.level, r.cellX, r.cellY); node; node = node->next)
            if (node == &r) return true;
        return false;
    };
    for (int slot = 0; slot < kTrainSlots; ++slot)
        for (int car = 0; car < kMaxCars; ++car) {
            const int group = CarRecordGroup(slot, car);
            if (group < 0 || carRenderChanged[std::size_t(slot)][std::size_t(car)] != 1) continue;
            const ScreenPolygon* records = GroupRecords(group);
            bool shown = false;
            for (int i = 0; i < kFilledRecordsPerCar && !shown; ++i)
                shown = records[i].slot == slot && records[i].car == car && listed(records[i]) &&
                    drawn(records[i].level, records[i].cellX, records[i].cellY);
            if (!shown) continue;
            const CarScreenPlace& place = CarScreenPlaces[std::size_t(group)];
            PreparedPictures[std::size_t(slot)][std::size_t(car)] = RenderCarModel(*this,
                carRenderParams[std::size_t(slot)][std::size_t(car)][kParamLights], slot, car, 0.0f, place.angle);
        }
}

int CTrainFleet::SelectCarModels(int slot, int car) {
    const int group = CarRecordGroup(slot, car);
    if (group < 0) return 0;
    const std::size_t s = std::size_t(slot), k = std::size_t(car);
    CTrainModelSet* models = SingletonTable.trainModelSet;
    const bool shared = slot >= kTrainSlots || (models && models->SharedMode);
    ScreenPolygon* records = GroupRecords(group);
    auto give = [&](const gpu::TexturePtr& texture) {
        for (int i = 0; i < kRecordsPerCar; ++i) records[i].texture = texture;
    };
    if (!shared && carRenderChanged[s][k] == 0) return 0;
    if (!shared && carRenderChanged[s][k] == 2) {
        // The car's own target still holds its last rendering.
        const int held = carModelSlot[s][k] - 1;
        give(models && held >= 0 ? models->GetCarTarget(slot, held) : nullptr);
        return 0;
    }
    const CarScreenPlace& place = CarScreenPlaces[std::size_t(group)];
    gpu::TexturePtr texture;
    if (!shared && slot < kTrainSlots && PreparedPictures[s][k])
        // Rendered before the pass, from what it is rendered from now.
        texture = std::move(PreparedPictures[s][k]);
    else
        texture = RenderCarModel(*this, carRenderParams[s][k][kParamLights], slot, car, 0.0f, place.angle);
    give(texture);
    carModelSlot[s][k] = StandingCar(slot, car) + 1;
    carRenderChanged[s][k] = 2;
    return 1;
}

void CTrainFleet::BuildWantedRecords() {
    for (int slot = 0; slot < kTrainSlots; ++slot)
        for (int c = 0; c < kMaxCars; ++c) BuildPendingRecords(*this, slot, c);
}

void CTrainFleet::PlaceCar(int slot, int car, int x, int y, int z, int endMode) {
    if (CarRecordGroup(slot, car) < 0) return;
    const bool alongX = endMode != 0 && endMode != 2;
    const CarPoint centre{x, y, z};
    CarPoint front = centre, rear = centre;
    (alongX ? front.x : front.y) += kHalfCar;
    (alongX ? rear.x : rear.y) -= kHalfCar;
    BuildCarRenderRecords(*this, slot, car, front, rear, centre, alongX ? kHeadingAlongX : kHeadingAlongY, 1);
}

void CTrainFleet::PlaceAllTrains() {
    for (int slot = 0; slot < kTrainSlots; ++slot) {
        if (!IsSlotUsed(slot) || !onTrack[std::size_t(slot)]) continue;
        for (int c = 0; c < CarCount(slot); ++c) {
            if (IsCarOnMapDuringReturn(slot, c))
                RedrawCar(*this, slot, c);
            else
                RemoveCarRenderRecords(*this, slot, c);
        }
    }
}

void CTrainFleet::DrawSelectionMarker(int slot) {
    if (slot < 0 || slot >= kTrainSlots || !IsSlotUsed(slot) || !onTrack[std::size_t(slot)]) return;
    const std::uint32_t now = ReadClockTimer();
    if (now - markerBlinkTime > std::uint32_t(markerBlink + 1) * kBlinkStepMs) {
        markerBlink ^= 1;
        markerBlinkTime = now;
    }
    const CTileRenderer* renderer = SingletonTable.tileRenderer;
    const int group = CarRecordGroup(slot, leadCar[std::size_t(slot)]);
    if (!markerBlink || !renderer || group < 0) return;
    const CarScreenPlace& lead = CarScreenPlaces[std::size_t(group)];
    const int angle = int(lead.angle) + (modelReversed[std::size_t(slot)] ? kHalfTurnDegrees : 0);
    DrawMarkerTriangle(TurnArrowShape(angle, lead.screenX * renderer->zoom - float(renderer->viewOriginX),
                           lead.depthKey * renderer->zoom - float(renderer->viewOriginY)),
        kSelectionMarkerColour);
}
