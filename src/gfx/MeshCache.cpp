#include "gfx/MeshCache.h"

#include "app/LifecycleTrace.h"
#include "app/SingletonTable.h"

CMeshCache::CMeshCache() { TraceLifecycle("+CMeshCache"); }
CMeshCache::~CMeshCache() { TraceLifecycle("-CMeshCache"); }

int CMeshCache::Init() {
    textureCache = SingletonTable.textureCache;
    return 1;
}

void CMeshCache::Destroy() { textureCache = nullptr; }
