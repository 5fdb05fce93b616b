// The game's own neighbours of the map-edge lines (world/MapEdgeLinks.h):
// the train fleet, the model set, the vehicle catalogue and the minimap.
#include "core/SingletonTable.h"
#include "transport/CarRender.h"
#include "transport/TrainFleet.h"
#include "transport/TrainModelSet.h"
#include "transport/VehicleCatalog.h"
#include "ui/ZoomSteps.h"
#include "world/MapEdgeLinks.h"

void MapEdgeNeighbours::ClearTrainSlot(int slot) {
    if (CTrainFleet* fleet = SingletonTable.trainFleet) fleet->ClearTrain(slot);
}
void MapEdgeNeighbours::StartTrain(int slot, int cars, int directionFlag) {
    if (CTrainFleet* fleet = SingletonTable.trainFleet) fleet->StartLinkTrain(slot, cars, directionFlag);
}
// A link train shows its vehicle's longest formation.
void MapEdgeNeighbours::PrepareTrainModel(int slot, int vehicleId) {
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    if (CTrainModelSet* models = SingletonTable.trainModelSet)
        (void)models->SetupType(slot, vehicleId, catalog ? catalog->GetMaxFormation(vehicleId) : -1);
}
void MapEdgeNeighbours::ReleaseTrainModel(int slot) {
    if (CTrainModelSet* models = SingletonTable.trainModelSet) (void)models->ReleaseType(slot);
}
void MapEdgeNeighbours::DropCarRenderRecords(int slot) {
    for (int car = 0; car < CTrainFleet::kLinkCars; ++car) RemoveCarRenderRecords(slot, car);
}
// Every car's records come out before the cars on the map are placed anew.
void MapEdgeNeighbours::SubmitCarRenderRecords(int slot, int car, int, int, int) { RemoveCarRenderRecords(slot, car); }
void MapEdgeNeighbours::PlaceCar(int slot, int car, int x, int y, int height, int orientation) {
    if (CTrainFleet* fleet = SingletonTable.trainFleet) fleet->PlaceCar(slot, car, x, y, height, orientation);
}
int MapEdgeNeighbours::SpeedGrade(int vehicleId) {
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    return catalog ? catalog->GetSpeedGrade(vehicleId) : kSlowestSpeedGrade;
}
// The track layer of the minimap over the rectangle (x, width, y, height),
// clamped to the map: the window layer's refresh.
void MapEdgeNeighbours::RefreshMinimapRect(int x, int width, int y, int height) {
    ::RefreshMinimapRect(x, width, y, height);
}
