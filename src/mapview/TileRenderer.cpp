/*
 * Traces the renderer's construction and destruction; Init only returns 1, with no setup.
 */
#include "mapview/TileRenderer.h"

#include "core/LifecycleTrace.h"

CTileRenderer::CTileRenderer() { TraceLifecycle("+CTileRenderer"); }

CTileRenderer::~CTileRenderer() { TraceLifecycle("-CTileRenderer"); }

int CTileRenderer::Init() { return 1; }

void CTileRenderer::ClearTileObjectLists() {}
