/*
 * Turns dates, decimals, 64-bit integers, money and ratios into short UTF-16 pieces and draws
 * them. The work is split in two: a function that formats a value into the caller's array and
 * returns how many entries it filled, and a drawer that calls it and hands the pieces to
 * DrawPieces, after turning the colour where the value can be negative. CurrentLanguage comes in
 * from outside and settles the order of a date, the divisor of an amount and the places of a
 * decimal. DrawTextClipped stands apart: it narrows the viewport to a box and draws one given text
 * in it.
 */
#include "ui/contents/ValueFormats.h"

#include "text/LanguageText.h"
#include "ui/TextWidth.h"
#include "ui/WindowTable.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/TextDraw.h"

#include <cinttypes>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>

std::int32_t DateOrder = 0;
std::int32_t LanguageWidthFlag = 0;
std::int32_t DigitGroupSize = kDefaultDigitGroupSize;

namespace {

constexpr int kLanguageMonthDayYear = 1;
constexpr int kFirstDayMonthYearLanguage = 2;
constexpr int kLastDayMonthYearLanguage = 6;
// The pixels reckoned for one unit of GetTextDisplayWidth in a date. The pieces are spaced by this
// figure, so it has to suit the font that DrawPieces uses.
constexpr int kDateCharWidth = 7;
constexpr int kDateGap = 6;
constexpr int kMaxGroups = 6;
// The pixels from the right edge of one money group to that of the next group on its left: 25 for
// a comma and three digits, 33 for a comma and four.
constexpr int kGroupStepOfThree = 25;
constexpr int kGroupStepOfFour = 33;
constexpr std::int64_t kBaseOfThree = 1'000;
constexpr std::int64_t kBaseOfFour = 10'000;
constexpr int kMaxIntDigits = 30;
constexpr float kRatioLimit = 10'000.0f;
constexpr std::uint32_t kOtherNegative = 0xE00000;
constexpr std::uint32_t kLightTextColour = 0xE8F0FF;
constexpr std::uint32_t kLightTextNegative = 0xFFB86C;
constexpr std::uint32_t kMoneyNegative = 0xFF9944;

// Copies at most 23 units, since the last of the buffer's 24 is kept for the terminator; a longer
// text is cut there. An empty view gives an empty piece.
void SetPiece(ValueTextPiece& piece, std::u16string_view text, int x, int alignment) {
    const size_t n = std::min(text.size(), std::size(piece.text) - 1);
    std::copy_n(text.data(), n, piece.text);
    piece.text[n] = 0;
    piece.x = x;
    piece.alignment = alignment;
}

// Widens the text unit by unit under the same limit of 23. The test on n + 1 leaves room for the
// terminator.
void SetAsciiPiece(ValueTextPiece& piece, const char* ascii, int x, int alignment) {
    size_t n = 0;
    for (; ascii[n] != 0 && n + 1 < std::size(piece.text); ++n)
        piece.text[n] = char16_t(static_cast<unsigned char>(ascii[n]));
    piece.text[n] = 0;
    piece.x = x;
    piece.alignment = alignment;
}

// Draws the first count pieces on one line in one colour. A count of 0 draws nothing, and entries
// past the count are not read.
void DrawPieces(const ValueTextPieces& pieces, int count, int y, int alpha, std::uint32_t colour) {
    for (int i = 0; i < count; ++i) {
        const ValueTextPiece& p = pieces[size_t(i)];
        DrawTextAt(FontKindAutoNarrow, p.text, p.x, y, p.alignment, alpha, colour);
    }
}

// A language outside the table's 0 to 8 gives 1, so the result is positive and DrawMoneyText may
// divide by it unchecked.
int CurrentMoneyDivisor() {
    const int language = CurrentLanguage;
    return language >= 0 && language < int(MoneyUnitDivisor.size()) ? MoneyUnitDivisor[size_t(language)] : 1;
}

int PieceWidth(std::u16string_view piece) {
    return kDateCharWidth * GetTextDisplayWidth(std::int32_t(piece.size()), piece.data());
}

} // namespace

void SetDateOrderForLanguage(int language) {
    if (language == kLanguageMonthDayYear)
        DateOrder = 1;
    else if (language >= kFirstDayMonthYearLanguage && language <= kLastDayMonthYearLanguage)
        DateOrder = 2;
    else
        DateOrder = 0;
}

int SetLanguageWidthFlag(int language) {
    // Borrows the ends of the date ranges: language 1 and languages 2 to 6 lie side by side and so
    // make one range.
    LanguageWidthFlag = language >= kLanguageMonthDayYear && language <= kLastDayMonthYearLanguage ? 1 : 0;
    return LanguageWidthFlag;
}

std::uint32_t NegativeValueColour(std::uint32_t colour) {
    switch (colour) {
    case 0x77BBFF:
    case 0xEEEEEE:
    // Maps to itself, so a colour already turned for a negative value stays as it is when passed
    // in again.
    case kMoneyNegative: return kMoneyNegative;
    case kLightTextColour: return kLightTextNegative;
    default: return kOtherNegative;
    }
}

// Has one special case: 0x77BBFF, which becomes 0xFF9944 for integers and money, becomes 0xE00000
// here.
std::uint32_t NegativeDecimalColour(std::uint32_t colour) {
    return colour == kLightTextColour ? kLightTextNegative : kOtherNegative;
}

// A year of 0 or less gives a single dash in place of a date. A month or day out of range becomes
// 1; the day is tested against 31 whatever the month.
int DateTextPieces(int year, int month, int day, int x, int alignment, ValueTextPieces& out) {
    if (year < 0) year = 0;
    if (month < 1 || month > 12) month = 1;
    if (day < 1 || day > 31) day = 1;
    if (year == 0) {
        SetAsciiPiece(out[0], "-", x, alignment);
        return 1;
    }
    // Sets the global DateOrder anew, so a change of language shows at the next date and a value
    // set elsewhere is overwritten.
    SetDateOrderForLanguage(CurrentLanguage);
    char yearText[16], dayText[8];
    std::snprintf(yearText, sizeof yearText, "%04d", year);
    std::snprintf(dayText, sizeof dayText, "%02d", day);
    ValueTextPiece yearPiece, dayPiece, monthPiece;
    SetAsciiPiece(yearPiece, yearText, 0, 0);
    SetAsciiPiece(dayPiece, dayText, 0, 0);
    const char16_t* monthName = GetMonthName(month);
    // A string view must not be built from a null pointer, so a missing month name is turned into
    // an empty view.
    SetPiece(monthPiece, monthName ? std::u16string_view(monthName) : std::u16string_view(), 0, 0);
    ValueTextPiece p[3];
    switch (DateOrder) {
    case 1: p[0] = monthPiece, p[1] = dayPiece, p[2] = yearPiece; break;
    case 2: p[0] = dayPiece, p[1] = monthPiece, p[2] = yearPiece; break;
    default: p[0] = yearPiece, p[1] = monthPiece, p[2] = dayPiece; break;
    }
    const int w1 = PieceWidth(p[0].text), w2 = PieceWidth(p[1].text), w3 = PieceWidth(p[2].text);
    // Built from the right, last piece first. With widths 28, 21 and 14 and x = 200, the last
    // piece ends at 200, the middle one starts at 200 − 14 − 21 − 6 = 159 and the first ends at
    // 153. The first piece's own width is not needed.
    if (alignment == AlignRight) {
        SetPiece(out[0], p[2].text, x, AlignRight);
        SetPiece(out[1], p[1].text, x - w3 - w2 - kDateGap, AlignLeft);
        SetPiece(out[2], p[0].text, x - w3 - w2 - 2 * kDateGap, AlignRight);
        return 3;
    }
    // Centring moves x left by half the total and goes on as for the left: widths 28, 21 and 14
    // and two gaps of 6 make 75, so x moves by 37. An unknown alignment gives no pieces.
    if (alignment == AlignCentre)
        x -= (w1 + w2 + w3 + 2 * kDateGap) / 2;
    else if (alignment != AlignLeft)
        return 0;
    SetPiece(out[0], p[0].text, x, AlignLeft);
    SetPiece(out[1], p[1].text, x + w1 + kDateGap, AlignLeft);
    SetPiece(out[2], p[2].text, x + w1 + w2 + 2 * kDateGap, AlignLeft);
    return 3;
}

void DrawDateText(int year, int month, int day, int x, int y, int alignment, int alpha, std::uint32_t colour) {
    ValueTextPieces pieces;
    // DrawPieces takes the array by reference, so it sees what the inner call wrote while the
    // arguments were worked out. The other drawers rely on the same.
    DrawPieces(pieces, DateTextPieces(year, month, day, x, alignment, pieces), y, alpha, colour);
}

// The divisor does not scale the value, it picks the places: 10 shows 12.5 as "12.5", anything
// else as "12.50".
int DecimalTextPieces(float value, int divisor, int x, ValueTextPieces& out) {
    char text[64];
    if (divisor == 10)
        std::snprintf(text, sizeof text, "%.1f", double(value));
    else
        std::snprintf(text, sizeof text, "%.2f", double(value));
    SetAsciiPiece(out[0], text, x, AlignRight);
    return 1;
}

void DrawDecimalText(int x, int y, float value, int alpha, std::uint32_t colour) {
    if (value < 0.0f) colour = NegativeDecimalColour(colour);
    ValueTextPieces pieces;
    DrawPieces(pieces, DecimalTextPieces(value, CurrentMoneyDivisor(), x, pieces), y, alpha, colour);
}

// With padding, the width counts the sign: at 3 digits 5 becomes "005" and −5 becomes "-05".
int Int64TextPieces(std::int64_t value, int digits, int x, int alignment, ValueTextPieces& out) {
    char text[64];
    if (digits <= 0)
        std::snprintf(text, sizeof text, "% " PRId64, value);
    else
        std::snprintf(text, sizeof text, "%0*" PRId64, digits > kMaxIntDigits ? kMaxIntDigits : digits, value);
    SetAsciiPiece(out[0], text, x, alignment);
    return 1;
}

void DrawInt64Text(int x, int y, std::int64_t value, int digits, int alignment, int alpha, std::uint32_t colour) {
    if (value < 0) colour = NegativeValueColour(colour);
    ValueTextPieces pieces;
    DrawPieces(pieces, Int64TextPieces(value, digits, x, alignment, pieces), y, alpha, colour);
}

// Cuts the amount from its lowest group up, so the pieces run from right to left. 1234567 by three
// at x = 200 gives ",567" at 200, ",234" at 175 and the head " 1" at 150. The sign is carried by
// the head alone.
int MoneyTextPieces(std::int64_t amount, int divisor, int groupSize, int x, ValueTextPieces& out) {
    // The division rounds toward zero, so −50 with divisor 100 becomes 0 and has no sign.
    const std::int64_t q = amount / (divisor > 0 ? divisor : 1);
    // The magnitude as an unsigned number: the most negative amount has no
    // positive twin.
    const bool negative = q < 0;
    const std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(q) : std::uint64_t(q);
    const bool ofThree = groupSize == 3;
    const std::uint64_t base = std::uint64_t(ofThree ? kBaseOfThree : kBaseOfFour);
    const int step = ofThree ? kGroupStepOfThree : kGroupStepOfFour;
    std::uint64_t unit = 1;
    int cursor = x;
    char text[32];
    for (int count = 0; count < kMaxGroups; ++count) {
        // Divides rather than comparing with unit × base, which would
        // overflow for the largest amounts.
        const std::uint64_t rest = magnitude / unit;
        const int g = int(rest % base);
        // Less than one full group is left, so this is the head, without comma or padding. An
        // amount of 0 ends here on the first turn as " 0".
        if (rest < base) {
            std::snprintf(text, sizeof text, "% d", negative ? -g : g);
            SetAsciiPiece(out[size_t(count)], text, cursor, AlignRight);
            return count + 1;
        }
        if (ofThree)
            std::snprintf(text, sizeof text, ",%03d", g);
        else
            std::snprintf(text, sizeof text, ",%04d", g);
        SetAsciiPiece(out[size_t(count)], text, cursor, AlignRight);
        cursor -= step;
        unit *= base;
    }
    return kMaxGroups;
}

void DrawMoneyText(int x, int y, std::int64_t amount, int groupSize, int alpha, std::uint32_t colour) {
    const int divisor = CurrentMoneyDivisor();
    // Tests the quotient, not the amount, so that the colour agrees with the sign shown: −50 with
    // divisor 100 reads 0 and keeps its colour.
    if (amount / divisor < 0) colour = NegativeValueColour(colour);
    ValueTextPieces pieces;
    DrawPieces(pieces, MoneyTextPieces(amount, divisor, groupSize, x, pieces), y, alpha, colour);
}

// A denominator of 0 or less counts as 1: 1 over 8 gives 12.50, and 5 over 0 gives 500.00.
int RatioTextPieces(std::int64_t numerator, std::int64_t denominator, int percentFlag, int x, ValueTextPieces& out) {
    const double d = denominator <= 0 ? 1.0 : double(denominator);
    const float r = float(double(numerator) / d * 100.0);
    char text[48];
    // Both limits are excluded, so a ratio of exactly 10000 already shows as dashes.
    if (r < kRatioLimit && r > -kRatioLimit)
        std::snprintf(text, sizeof text, percentFlag == 1 ? "%.2f%%" : "%.2f", double(r));
    else
        std::snprintf(text, sizeof text, "%s", percentFlag == 1 ? "----.--%" : "----.--");
    SetAsciiPiece(out[0], text, x, AlignRight);
    return 1;
}

void DrawRatioText(
    int x, int y, std::int64_t numerator, std::int64_t denominator, int alpha, std::uint32_t colour, int percentFlag) {
    // The numerator's sign is enough, as RatioTextPieces replaces any denominator that is not
    // positive.
    if (numerator < 0) colour = NegativeValueColour(colour);
    ValueTextPieces pieces;
    DrawPieces(pieces, RatioTextPieces(numerator, denominator, percentFlag, x, pieces), y, alpha, colour);
}

void DrawPercentText(int x, int y, std::int64_t numerator, std::int64_t denominator, int alpha, std::uint32_t colour) {
    DrawRatioText(x, y, numerator, denominator, alpha, colour, 1);
}

void DrawTextClipped(int left, int right, int top, int bottom, int x, int y, const char16_t* text, int alignment,
    int kind, int alpha, std::uint32_t colour) {
    const int slide = MainBarSlide();
    // The viewport is set in screen pixels, so the box takes the slide here, while x goes to
    // DrawTextAt without it.
    left += slide;
    right += slide;
    const int clientLeft = ClientArea.left;
    const int clientRight = ClientArea.left + ClientArea.width;
    const int clientBottom = ClientArea.height;
    // Rejecting a box that ends left of the client area or above the screen also keeps the size at
    // 1 or more once left or top is raised below.
    if (left >= clientRight || top >= clientBottom || right < clientLeft || bottom < 0) return;
    if (left < clientLeft) left = clientLeft;
    // A box under the main bar is clipped from the screen's top, not the
    // bar's edge.
    if (top < ClientArea.mainBarHeight) top = 0;
    // Made before the viewport changes and alive until the text is drawn. Both edges belong to the
    // box: left 10 to right 19 is 10 wide.
    const SavedViewport kept;
    // The box is cut to the screen; right and bottom may reach past it.
    if (!SetViewportClipped(left, top, right - left + 1, bottom - top + 1)) return;
    DrawTextAt(kind, text, x, y, alignment, alpha, colour);
}
