#include "gfx/MeshCache.h"

#include "core/LifecycleTrace.h"
#include "core/SingletonTable.h"

CMeshCache::CMeshCache() { TraceLifecycle("+CMeshCache"); }
CMeshCache::~CMeshCache() { TraceLifecycle("-CMeshCache"); }

int CMeshCache::Init() {
    textureCache = SingletonTable.textureCache;
    return 1;
}

void CMeshCache::Destroy() { textureCache = nullptr; }
