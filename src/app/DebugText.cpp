#include "app/DebugText.h"

#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/TextRenderer.h"
#include "platform/font/Font.h"

namespace {

// The renderer of the device's diagnostic font, made on the first draw;
// null when there is no device, no font or the font cannot be made.
CTextRenderer* DiagnosticRenderer() {
    CD3DDevice* d3d = SingletonTable.d3dDevice;
    if (!d3d || !d3d->GetDevice()) return nullptr;
    DiagnosticFont* font = d3d->GetDiagnosticFont();
    if (!font) return nullptr;
    if (!font->renderer) {
        const LogicalFont logical{
            font->height, font->width, font->weight, font->italic ? 1 : 0, font->charSet, font->face};
        // Full colour: the text keeps every step of its edges' coverage.
        font->renderer = std::make_unique<CTextRenderer>(&logical, false, true);
    }
    return font->renderer->HasFont() ? font->renderer.get() : nullptr;
}

} // namespace

int DrawDebugText(int x, int y, std::string_view text, uint32_t colour) {
    if (y >= kDebugTextBottom) return 0;
    CTextRenderer* renderer = DiagnosticRenderer();
    if (!renderer) return 0;
    font::Font& font = *renderer->GetFont();
    // The text has no average character width of its own; that of 'x'
    // stands for it, as it does for the fonts' Latin letters in general.
    const int tabWidth = kDebugTextTabColumns * font.Extent(std::string_view("x")).width;
    int drawn = 0;
    int pen = 0; // from x
    size_t start = 0;
    while (start <= text.size()) {
        const size_t tab = text.find('\t', start);
        const std::string_view piece = text.substr(start, tab == std::string_view::npos ? tab : tab - start);
        if (!piece.empty() && x + pen < kDebugTextRight) {
            drawn |= renderer->DrawTextImage(piece, float(x + pen), float(y), colour, 1.0f);
            pen += font.Extent(piece).width;
        }
        if (tab == std::string_view::npos) break;
        if (tabWidth > 0) pen = (pen / tabWidth + 1) * tabWidth;
        start = tab + 1;
    }
    return drawn;
}
