#include "gfx/TextureCache.h"

#include "app/LifecycleTrace.h"

CTextureCache::CTextureCache() { TraceLifecycle("+CTextureCache"); }
CTextureCache::~CTextureCache() { TraceLifecycle("-CTextureCache"); }

void CTextureCache::Destroy() {}
