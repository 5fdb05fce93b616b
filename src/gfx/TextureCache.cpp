#include "gfx/TextureCache.h"

#include "core/LifecycleTrace.h"

CTextureCache::CTextureCache() { TraceLifecycle("+CTextureCache"); }
CTextureCache::~CTextureCache() { TraceLifecycle("-CTextureCache"); }

void CTextureCache::Destroy() {}
