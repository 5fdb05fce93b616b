#include "transport/TrainFleet.h"

#include "core/LifecycleTrace.h"

CTrainFleet::CTrainFleet() {
    typeByte.fill(kFreeSlot);
    TraceLifecycle("+CTrainFleet");
}

CTrainFleet::~CTrainFleet() { TraceLifecycle("-CTrainFleet"); }

void CTrainFleet::InitRenderData() {}

void CTrainFleet::ReleaseRenderData() {}

void CTrainFleet::Release() {}

void CTrainFleet::ClearTrain(int slot) {
    if (slot >= 0 && slot < kAllSlots) typeByte[size_t(slot)] = kFreeSlot;
}

void CTrainFleet::Tick() {}

void CTrainFleet::PlaceAllTrains() {}
