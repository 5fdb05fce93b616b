#include "sim/AmbientObjectManager.h"

#include "core/LifecycleTrace.h"

CAmbientObjectManager::CAmbientObjectManager() { TraceLifecycle("+CAmbientObjectManager"); }

CAmbientObjectManager::~CAmbientObjectManager() { TraceLifecycle("-CAmbientObjectManager"); }

void CAmbientObjectManager::Update(int64_t) {}

void CAmbientObjectManager::SetViewDirection(int) {}

void CAmbientObjectManager::OnStructurePlaced(int, int, int) {}

void CAmbientObjectManager::OnStructureRemoved(int, int, int, int) {}

void CAmbientObjectManager::Draw() {}

void CAmbientObjectManager::UpdateGridRect(int, int, int, int) {}

std::vector<std::array<int, 2>> CAmbientObjectManager::MinimapCells() const { return {}; }
