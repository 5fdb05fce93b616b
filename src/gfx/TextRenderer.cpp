#include "gfx/TextRenderer.h"

CTextRenderer::CTextRenderer() = default;
CTextRenderer::~CTextRenderer() = default;

void CTextRenderer::DrawTextAt(std::string_view, float, float, float, uint32_t) {}

bool CTextRenderer::IsReady() const { return false; }
