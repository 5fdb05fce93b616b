#include "ui/contents/TextDraw.h"

#include "core/SingletonTable.h"
#include "gfx/FontSet.h"
#include "gfx/GlyphComposition.h"
#include "ui/TextWidth.h"
#include "ui/contents/Draw2D.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kRectHeight = 10;
constexpr int kWideCharWidthPixels = kWideTextUnitPixels;
constexpr char16_t kIdeographicFullStop = u'\u3002';
constexpr char16_t kIdeographicComma = u'\u3001';
constexpr char16_t kLineFeed = u'\n';

int DisplayWidth(std::u16string_view text) { return GetTextDisplayWidth(int32_t(text.size()), text.data()); }

bool IsWide(char16_t c) { return GetTextDisplayWidth(1, &c) == 2; }

std::u16string_view Terminated(const char16_t* text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

// How many characters of the line a row of `limit` units takes.
size_t RowLength(std::u16string_view line, int limit) {
    int used = 0;
    size_t i = 0;
    const size_t examined = size_t(std::max(0, limit) + 10);
    while (i < line.size() && i < examined) {
        const char16_t c = line[i];
        if (IsWide(c)) {
            if (used >= limit - 1 && c != kIdeographicFullStop && c != kIdeographicComma) break;
            used += 2;
        } else {
            const std::u16string_view rest = line.substr(i);
            if (used >= limit && rest != u"." && rest != u",") break;
            used += 1;
        }
        ++i;
    }
    return i;
}

// Draws the rows of one line; y moves down by a row for each row that leaves
// a rest.
void DrawLineRows(
    std::u16string_view line, int x, int& y, int flags, int kind, int alpha, std::uint32_t colour, int limit) {
    for (int row = 0; row < kTextBoxMaxRows; ++row) {
        const size_t n = RowLength(line, limit);
        DrawTextAt(kind, line.substr(0, n), x, y, flags, alpha, colour);
        line.remove_prefix(n);
        if (line.empty()) return;
        y += kTextRowHeight;
    }
}

// A block of text keeps one font: the automatic choice is made once for the
// whole text, so that a row of plain letters inside a text that needs the
// text font does not drop to the smaller label font.
bool EveryLineGlyphDrawn(std::u16string_view text) {
    for (;;) {
        const size_t feed = text.find(kLineFeed);
        if (!GlyphPathDraws(text.substr(0, feed))) return false;
        if (feed == std::u16string_view::npos) return true;
        text.remove_prefix(feed + 1);
    }
}

int WholeTextKind(int kind, std::u16string_view text) {
    if (kind != FontKindAuto && kind != FontKindAutoNarrow) return kind;
    return EveryLineGlyphDrawn(text) ? kind : FontKindPlain;
}

} // namespace

void DrawTextAt(int kind, std::u16string_view text, int x, int y, int flags, int alpha, std::uint32_t colour) {
    DrawTextAtPixel(kind, text, x + MainBarSlide(), y, flags, alpha, colour);
}

void DrawTextAtPixel(int kind, std::u16string_view text, int x, int y, int flags, int alpha, std::uint32_t colour) {
    const CFontSet* fonts = SingletonTable.fontSet;
    if (!fonts || text.empty()) return;
    // The label font draws ASCII and the Latin letters it composes from it;
    // a text with any other character goes whole to the text font, so that
    // one label keeps one size and one baseline.
    if (kind == FontKindAuto || kind == FontKindAutoNarrow)
        kind = GlyphPathDraws(text) ? FontKindAutoNarrow : FontKindAuto;
    const std::uint32_t c = colour | (std::uint32_t(alpha) << 24);
    const int left = x;
    const TextRect rect{left, y, left, y + kRectHeight};
    switch (kind) {
    case FontKindPlain:
    case FontKindAuto: (void)fonts->DrawTextImageInRect(kFontSlotText, text, rect, flags, c); break;
    case FontKindAutoNarrow: (void)fonts->DrawTextInRect(kFontSlotNarrow, text, rect, flags, c); break;
    case FontKindLarge: (void)fonts->DrawTextImage(kFontSlotLarge, text, float(left), float(y), c, 1.0f); break;
    default: break;
    }
}

void DrawTextAt(int kind, const char16_t* text, int x, int y, int flags, int alpha, std::uint32_t colour) {
    if (text) DrawTextAt(kind, std::u16string_view(text), x, y, flags, alpha, colour);
}

const char16_t* DrawTextRow(
    const char16_t* text, int x, int y, int flags, int kind, int alpha, std::uint32_t colour, int limit) {
    if (!text) return text;
    const std::u16string_view line(text);
    const size_t n = RowLength(line, limit);
    DrawTextAt(kind, line.substr(0, n), x, y, flags, alpha, colour);
    return text + n;
}

void DrawTextBox(int x, const char16_t* text, int flags, int kind, int alpha, std::uint32_t colour, int y, int limit) {
    std::u16string_view rest = Terminated(text);
    if (!text || rest.size() >= size_t(kTextBoxLimit)) return;
    kind = WholeTextKind(kind, rest);
    for (int lines = 0; lines < kTextBoxMaxLines; ++lines) {
        const size_t feed = rest.find(kLineFeed);
        if (feed == std::u16string_view::npos) {
            DrawLineRows(rest, x, y, flags, kind, alpha, colour, limit);
            return;
        }
        DrawLineRows(rest.substr(0, feed), x, y, flags, kind, alpha, colour, limit);
        rest.remove_prefix(feed + 1);
        y += kTextRowHeight;
    }
}

void MeasureTextBlock(const char16_t* text, int& width, int& lines) {
    width = lines = 0;
    std::u16string_view rest = Terminated(text);
    if (!text || rest.size() >= size_t(kTextBoxLimit)) return;
    const CFontSet* fonts = SingletonTable.fontSet;
    const bool narrow = EveryLineGlyphDrawn(rest);
    while (lines < kTextBoxMaxLines) {
        const size_t feed = rest.find(kLineFeed);
        const std::u16string_view line = rest.substr(0, feed);
        const int w = narrow ? (fonts ? fonts->TextExtent(kFontSlotNarrow, line).width : 0)
                             : kWideCharWidthPixels * DisplayWidth(line);
        width = std::max(width, w);
        ++lines;
        if (feed == std::u16string_view::npos) break;
        rest.remove_prefix(feed + 1);
    }
}

int StringDisplayWidth(const char16_t* text) { return DisplayWidth(Terminated(text)); }
