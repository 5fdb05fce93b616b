#include "world/Land.h"

#include "app/LifecycleTrace.h"

CLand::CLand() { TraceLifecycle("+CLand"); }

CLand::~CLand() { TraceLifecycle("-CLand"); }

int CLand::Init() {
    return 1;
}

void CLand::DestroyBuffers() {}

int CLand::GetCellHeight(int x, int y) const {
    (void)x;
    (void)y;
    return 0;
}

void CLand::UpdateClouds() {}
