#include "ui/contents/ValueFormats.h"

#include "text/LanguageText.h"
#include "ui/TextWidth.h"
#include "ui/WindowTable.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/TextDraw.h"

#include <cinttypes>
#include <cstdio>
#include <string_view>

std::int32_t DateOrder = 0;
std::int32_t LanguageWidthFlag = 0;
std::int32_t DigitGroupSize = kDefaultDigitGroupSize;

namespace {

constexpr int kLanguageMonthDayYear = 1;
constexpr int kFirstDayMonthYearLanguage = 2;
constexpr int kLastDayMonthYearLanguage = 6;
constexpr int kDateCharWidth = 7;
constexpr int kDateGap = 6;
constexpr int kMaxGroups = 6;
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

// A short ASCII text widened to UTF-16 on the stack.
class ShortText {
public:
    explicit ShortText(const char* ascii) {
        while (ascii[length_] != 0 && length_ < kCapacity) {
            units_[length_] = char16_t(static_cast<unsigned char>(ascii[length_]));
            ++length_;
        }
    }
    std::u16string_view View() const { return {units_, length_}; }

private:
    static constexpr std::size_t kCapacity = 63;
    char16_t units_[kCapacity + 1]{};
    std::size_t length_ = 0;
};

void DrawAscii(const char* ascii, int x, int y, int alignment, int alpha, std::uint32_t colour) {
    DrawTextAt(FontKindAutoNarrow, ShortText(ascii).View(), x, y, alignment, alpha, colour);
}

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
    LanguageWidthFlag = language >= kLanguageMonthDayYear && language <= kLastDayMonthYearLanguage ? 1 : 0;
    return LanguageWidthFlag;
}

std::uint32_t NegativeValueColour(std::uint32_t colour) {
    switch (colour) {
    case 0x77BBFF:
    case 0xEEEEEE:
    case kMoneyNegative: return kMoneyNegative;
    case kLightTextColour: return kLightTextNegative;
    default: return kOtherNegative;
    }
}

std::uint32_t NegativeDecimalColour(std::uint32_t colour) {
    return colour == kLightTextColour ? kLightTextNegative : kOtherNegative;
}

void DrawDateText(int year, int month, int day, int x, int y, int alignment, int alpha, std::uint32_t colour) {
    if (year < 0) year = 0;
    if (month < 1 || month > 12) month = 1;
    if (day < 1 || day > 31) day = 1;
    if (year == 0) {
        DrawAscii("-", x, y, alignment, alpha, colour);
        return;
    }
    SetDateOrderForLanguage(CurrentLanguage);
    char yearText[16], dayText[8];
    std::snprintf(yearText, sizeof yearText, "%04d", year);
    std::snprintf(dayText, sizeof dayText, "%02d", day);
    const ShortText yearPiece(yearText), dayPiece(dayText);
    const char16_t* monthName = GetMonthName(month);
    const std::u16string_view monthPiece = monthName ? std::u16string_view(monthName) : std::u16string_view();
    std::u16string_view p[3];
    switch (DateOrder) {
    case 1: p[0] = monthPiece, p[1] = dayPiece.View(), p[2] = yearPiece.View(); break;
    case 2: p[0] = dayPiece.View(), p[1] = monthPiece, p[2] = yearPiece.View(); break;
    default: p[0] = yearPiece.View(), p[1] = monthPiece, p[2] = dayPiece.View(); break;
    }
    const int w1 = PieceWidth(p[0]), w2 = PieceWidth(p[1]), w3 = PieceWidth(p[2]);
    if (alignment == AlignRight) {
        DrawTextAt(FontKindAutoNarrow, p[2], x, y, AlignRight, alpha, colour);
        DrawTextAt(FontKindAutoNarrow, p[1], x - w3 - w2 - kDateGap, y, AlignLeft, alpha, colour);
        DrawTextAt(FontKindAutoNarrow, p[0], x - w3 - w2 - 2 * kDateGap, y, AlignRight, alpha, colour);
        return;
    }
    if (alignment == AlignCentre)
        x -= (w1 + w2 + w3 + 2 * kDateGap) / 2;
    else if (alignment != AlignLeft)
        return;
    DrawTextAt(FontKindAutoNarrow, p[0], x, y, AlignLeft, alpha, colour);
    DrawTextAt(FontKindAutoNarrow, p[1], x + w1 + kDateGap, y, AlignLeft, alpha, colour);
    DrawTextAt(FontKindAutoNarrow, p[2], x + w1 + w2 + 2 * kDateGap, y, AlignLeft, alpha, colour);
}

void DrawDecimalText(int x, int y, float value, int alpha, std::uint32_t colour) {
    if (value < 0.0f) colour = NegativeDecimalColour(colour);
    char text[64];
    std::snprintf(text, sizeof text, CurrentMoneyDivisor() == 10 ? "%.1f" : "%.2f", double(value));
    DrawAscii(text, x, y, AlignRight, alpha, colour);
}

void DrawInt64Text(int x, int y, std::int64_t value, int digits, int alignment, int alpha, std::uint32_t colour) {
    if (value < 0) colour = NegativeValueColour(colour);
    char text[64];
    if (digits <= 0)
        std::snprintf(text, sizeof text, "% " PRId64, value);
    else
        std::snprintf(text, sizeof text, "%0*" PRId64, digits > kMaxIntDigits ? kMaxIntDigits : digits, value);
    DrawAscii(text, x, y, alignment, alpha, colour);
}

void DrawMoneyText(int x, int y, std::int64_t amount, int groupSize, int alpha, std::uint32_t colour) {
    const std::int64_t q = amount / CurrentMoneyDivisor();
    // The magnitude as an unsigned number: the most negative amount has no
    // positive twin.
    const bool negative = q < 0;
    const std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(q) : std::uint64_t(q);
    if (negative) colour = NegativeValueColour(colour);
    const bool ofThree = groupSize == 3;
    const std::uint64_t base = std::uint64_t(ofThree ? kBaseOfThree : kBaseOfFour);
    const int step = ofThree ? kGroupStepOfThree : kGroupStepOfFour;
    std::uint64_t unit = 1;
    int cursor = x;
    char text[32];
    for (int count = 0; count < kMaxGroups; ++count) {
        // Divides rather than multiplying unit by base, which would overflow
        // for the largest amounts.
        const std::uint64_t rest = magnitude / unit;
        const int g = int(rest % base);
        if (rest < base) {
            std::snprintf(text, sizeof text, "% d", negative ? -g : g);
            DrawAscii(text, cursor, y, AlignRight, alpha, colour);
            return;
        }
        if (ofThree)
            std::snprintf(text, sizeof text, ",%03d", g);
        else
            std::snprintf(text, sizeof text, ",%04d", g);
        DrawAscii(text, cursor, y, AlignRight, alpha, colour);
        cursor -= step;
        unit *= base;
    }
}

void DrawRatioText(int x, int y, std::int64_t numerator, std::int64_t denominator, int alpha, std::uint32_t colour,
    int percentFlag) {
    if (numerator < 0) colour = NegativeValueColour(colour);
    const double d = denominator <= 0 ? 1.0 : double(denominator);
    const float r = float(double(numerator) / d * 100.0);
    char text[48];
    if (r < kRatioLimit && r > -kRatioLimit)
        std::snprintf(text, sizeof text, percentFlag == 1 ? "%.2f%%" : "%.2f", double(r));
    else
        std::snprintf(text, sizeof text, "%s", percentFlag == 1 ? "----.--%" : "----.--");
    DrawAscii(text, x, y, AlignRight, alpha, colour);
}

void DrawPercentText(int x, int y, std::int64_t numerator, std::int64_t denominator, int alpha, std::uint32_t colour) {
    DrawRatioText(x, y, numerator, denominator, alpha, colour, 1);
}

void DrawTextClipped(int left, int right, int top, int bottom, int x, int y, const char16_t* text, int alignment,
    int kind, int alpha, std::uint32_t colour) {
    const int slide = MainBarSlide();
    left += slide;
    right += slide;
    const int clientLeft = ClientArea.left;
    const int clientRight = ClientArea.left + ClientArea.width;
    const int clientBottom = ClientArea.height;
    if (left >= clientRight || top >= clientBottom || right < clientLeft || bottom < 0) return;
    if (left < clientLeft) left = clientLeft;
    // A box under the main bar is clipped from the screen's top, not the
    // bar's edge.
    if (top < ClientArea.mainBarHeight) top = 0;
    const SavedViewport kept;
    // The box is cut to the screen; right and bottom may reach past it.
    if (!SetViewportClipped(left, top, right - left + 1, bottom - top + 1)) return;
    DrawTextAt(kind, text, x, y, alignment, alpha, colour);
}
