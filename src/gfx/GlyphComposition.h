#pragma once
// The letters and signs beyond ASCII that the glyph path draws from the
// ASCII glyphs of its atlas: a letter with an accent is its base letter and
// a small mark above or below it, a ligature or a typographic sign its ASCII
// spelling, "¡" and "¿" the turned "!" and "?". A label of such letters then
// keeps the font, size and baseline of its ASCII neighbours.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

enum class GlyphMark : uint8_t {
    None,
    Grave,
    Acute,
    Circumflex,
    Tilde,
    Diaeresis,
    Ring,
    Cedilla,
    Turned, // the base glyph turned half round
};

struct GlyphParts {
    static constexpr int kMaxBase = 3;
    char16_t base[kMaxBase] = {};
    uint8_t count = 0; // ASCII glyphs drawn one after another
    GlyphMark mark = GlyphMark::None;
};

// Whether a mark sits above the letter (a cedilla sits below it).
inline bool MarkAbove(GlyphMark mark) {
    return mark != GlyphMark::None && mark != GlyphMark::Cedilla && mark != GlyphMark::Turned;
}

// A mark's pixels: `rows` rows of `width` bits, the lowest bit the leftmost
// pixel; the first row is the top one.
struct MarkPattern {
    uint8_t width = 0;
    uint8_t rows = 0;
    uint8_t bits[3] = {};
};

namespace glyph_detail {

constexpr char16_t kFirstPrintable = 32;
constexpr char16_t kFirstBeyondAscii = 128;
constexpr char16_t kFirstLatinLetter = 0xC0;
constexpr char16_t kLastLatinLetter = 0xFF;
constexpr char16_t kInvertedExclamation = 0xA1;
constexpr char16_t kInvertedQuestion = 0xBF;
constexpr char16_t kCapitalOe = 0x152;
constexpr char16_t kSmallOe = 0x153;
constexpr char16_t kEnDash = 0x2013;
constexpr char16_t kEmDash = 0x2014;
constexpr char16_t kLeftSingleQuote = 0x2018;
constexpr char16_t kRightSingleQuote = 0x2019;
constexpr char16_t kLeftDoubleQuote = 0x201C;
constexpr char16_t kRightDoubleQuote = 0x201D;
constexpr char16_t kLowDoubleQuote = 0x201E;
constexpr char16_t kEllipsis = 0x2026;

struct LatinLetter {
    char base[3]; // "" for a code the glyph path cannot draw
    GlyphMark mark;
};

using M = GlyphMark;
// U+00C0 to U+00FF in order.
constexpr std::array<LatinLetter, std::size_t(kLastLatinLetter - kFirstLatinLetter + 1)> kLatinLetters = {{
    {"A", M::Grave},
    {"A", M::Acute},
    {"A", M::Circumflex},
    {"A", M::Tilde},
    {"A", M::Diaeresis},
    {"A", M::Ring},
    {"AE", M::None},
    {"C", M::Cedilla},
    {"E", M::Grave},
    {"E", M::Acute},
    {"E", M::Circumflex},
    {"E", M::Diaeresis},
    {"I", M::Grave},
    {"I", M::Acute},
    {"I", M::Circumflex},
    {"I", M::Diaeresis},
    {"", M::None}, // eth
    {"N", M::Tilde},
    {"O", M::Grave},
    {"O", M::Acute},
    {"O", M::Circumflex},
    {"O", M::Tilde},
    {"O", M::Diaeresis},
    {"", M::None}, // multiplication sign
    {"", M::None}, // O with stroke
    {"U", M::Grave},
    {"U", M::Acute},
    {"U", M::Circumflex},
    {"U", M::Diaeresis},
    {"Y", M::Acute},
    {"", M::None}, // thorn
    {"ss", M::None},
    {"a", M::Grave},
    {"a", M::Acute},
    {"a", M::Circumflex},
    {"a", M::Tilde},
    {"a", M::Diaeresis},
    {"a", M::Ring},
    {"ae", M::None},
    {"c", M::Cedilla},
    {"e", M::Grave},
    {"e", M::Acute},
    {"e", M::Circumflex},
    {"e", M::Diaeresis},
    {"i", M::Grave},
    {"i", M::Acute},
    {"i", M::Circumflex},
    {"i", M::Diaeresis},
    {"", M::None}, // eth
    {"n", M::Tilde},
    {"o", M::Grave},
    {"o", M::Acute},
    {"o", M::Circumflex},
    {"o", M::Tilde},
    {"o", M::Diaeresis},
    {"", M::None}, // division sign
    {"", M::None}, // o with stroke
    {"u", M::Grave},
    {"u", M::Acute},
    {"u", M::Circumflex},
    {"u", M::Diaeresis},
    {"y", M::Acute},
    {"", M::None}, // thorn
    {"y", M::Diaeresis},
}};

inline bool Spell(const char* ascii, GlyphMark mark, GlyphParts& out) {
    out = GlyphParts{};
    while (ascii[out.count] != 0 && out.count < GlyphParts::kMaxBase) {
        out.base[out.count] = char16_t(ascii[out.count]);
        ++out.count;
    }
    out.mark = mark;
    return out.count > 0;
}

} // namespace glyph_detail

// The parts of a UTF-16 unit that is no printable ASCII; false for a unit
// the glyph path cannot draw.
[[nodiscard]] inline bool ComposeGlyph(char16_t c, GlyphParts& out) {
    using namespace glyph_detail;
    if (c >= kFirstLatinLetter && c <= kLastLatinLetter) {
        const LatinLetter& letter = kLatinLetters[std::size_t(c - kFirstLatinLetter)];
        return Spell(letter.base, letter.mark, out);
    }
    switch (c) {
    case kInvertedExclamation: return Spell("!", M::Turned, out);
    case kInvertedQuestion: return Spell("?", M::Turned, out);
    case kCapitalOe: return Spell("OE", M::None, out);
    case kSmallOe: return Spell("oe", M::None, out);
    case kEnDash:
    case kEmDash: return Spell("-", M::None, out);
    case kLeftSingleQuote:
    case kRightSingleQuote: return Spell("'", M::None, out);
    case kLeftDoubleQuote:
    case kRightDoubleQuote:
    case kLowDoubleQuote: return Spell("\"", M::None, out);
    case kEllipsis: return Spell("...", M::None, out);
    default: return false;
    }
}

// Whether every unit of the text is printable ASCII or composed.
inline bool GlyphPathDraws(std::u16string_view text) {
    using namespace glyph_detail;
    GlyphParts parts;
    for (char16_t c : text) {
        if (c >= kFirstPrintable && c < kFirstBeyondAscii) continue;
        if (!ComposeGlyph(c, parts)) return false;
    }
    return true;
}

// The pixels of a mark (none for GlyphMark::None and Turned).
inline MarkPattern GlyphMarkPattern(GlyphMark mark) {
    using M = GlyphMark;
    switch (mark) {
    case M::Grave: return {2, 2, {0b01, 0b10}};
    case M::Acute: return {2, 2, {0b10, 0b01}};
    case M::Circumflex: return {3, 2, {0b010, 0b101}};
    case M::Tilde: return {4, 2, {0b1010, 0b0101}};
    case M::Diaeresis: return {4, 1, {0b1001}};
    case M::Ring: return {3, 3, {0b010, 0b101, 0b010}};
    case M::Cedilla: return {2, 3, {0b01, 0b10, 0b01}};
    default: return {};
    }
}
