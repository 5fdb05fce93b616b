#pragma once
// The formats every number of the windows is shown in: the game date in the
// language's order, decimals, 64-bit integers, money in digit groups, ratios
// and percentages, each drawn at a point (x gets the main bar's slide) with
// a colour that turns for negative values; and any text drawn inside a
// clipping box. Each text is formatted into a small buffer on the stack.
//
// Main thread only, inside the frame's scene.
#include <array>
#include <cstdint>

// Alignment of the formatted texts: x is the left edge, the centre, the
// right edge.
enum TextAlignment : int { AlignLeft = 0, AlignCentre = 1, AlignRight = 2 };

// The order of the date's pieces: 0 year, month, day; 1 month, day, year;
// 2 day, month, year. The station code reads it too.
extern std::int32_t DateOrder;
// 1 for languages 1 to 6 (their texts are wider), else 0.
extern std::int32_t LanguageWidthFlag;
// DateOrder from a language: 1 gives 1, 2 to 6 give 2, others 0.
void SetDateOrderForLanguage(int language);
// LanguageWidthFlag from a language; returns it.
int SetLanguageWidthFlag(int language);

// The money shown per base unit, by language 0-8.
inline constexpr std::array<std::int32_t, 9> MoneyUnitDivisor = {1, 100, 100, 100, 100, 100, 100, 10, 10};
// Digits per money group (option 70's level, copied by the painter); 3
// groups by three, anything else by four.
extern std::int32_t DigitGroupSize;
inline constexpr std::int32_t kDefaultDigitGroupSize = 4;

// The colour a negative value is shown in instead of `colour`: the money,
// integer and ratio column, and the decimal column.
std::uint32_t NegativeValueColour(std::uint32_t colour);
std::uint32_t NegativeDecimalColour(std::uint32_t colour);

// One piece of a formatted value: its text, the x it is drawn at and the
// alignment there.
struct ValueTextPiece {
    char16_t text[24]{};
    int x = 0;
    int alignment = AlignLeft;
};
// The most pieces a value is drawn in: a money amount's six groups and head.
inline constexpr int kMaxValuePieces = 7;
using ValueTextPieces = std::array<ValueTextPiece, kMaxValuePieces>;

// The pieces of the formats, as the drawers below draw them; each returns
// the number of pieces.
int DateTextPieces(int year, int month, int day, int x, int alignment, ValueTextPieces& out);
int MoneyTextPieces(std::int64_t amount, int divisor, int groupSize, int x, ValueTextPieces& out);
int Int64TextPieces(std::int64_t value, int digits, int x, int alignment, ValueTextPieces& out);
int DecimalTextPieces(float value, int divisor, int x, ValueTextPieces& out);
int RatioTextPieces(std::int64_t numerator, std::int64_t denominator, int percentFlag, int x, ValueTextPieces& out);

void DrawDateText(int year, int month, int day, int x, int y, int alignment, int alpha, std::uint32_t colour);
void DrawDecimalText(int x, int y, float value, int alpha, std::uint32_t colour);
// digits 0: a blank before non-negative values; digits n > 0: zero-padded to
// n places.
void DrawInt64Text(int x, int y, std::int64_t value, int digits, int alignment, int alpha, std::uint32_t colour);
void DrawMoneyText(int x, int y, std::int64_t amount, int groupSize, int alpha, std::uint32_t colour);
void DrawRatioText(
    int x, int y, std::int64_t numerator, std::int64_t denominator, int alpha, std::uint32_t colour, int percentFlag);
void DrawPercentText(int x, int y, std::int64_t numerator, std::int64_t denominator, int alpha, std::uint32_t colour);
// Draws the text as DrawTextAt does, clipped to the box (left, top) to
// (right, bottom) inclusive; nothing when the box lies off the client area.
void DrawTextClipped(int left, int right, int top, int bottom, int x, int y, const char16_t* text, int alignment,
    int kind, int alpha, std::uint32_t colour);
