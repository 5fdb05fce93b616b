/*
 * Measures UTF-16 text by code unit, as a display width or as a length; null text gives 0 in both.
 */
#include "ui/TextWidth.h"

namespace {

constexpr char16_t kFirstWideUnit = 128;
constexpr int32_t kNarrowWidth = 1;
constexpr int32_t kWideWidth = 2;

} // namespace

int32_t GetTextDisplayWidth(int32_t count, const char16_t* text) {
    if (!text) return 0;
    int32_t width = 0;
    for (int32_t i = 0; i < count; ++i) width += text[i] < kFirstWideUnit ? kNarrowWidth : kWideWidth;
    return width;
}

uint32_t GetTextLength(const char16_t* text, uint32_t limit) {
    if (!text) return 0;
    // The limit is tested first, so text[limit] is not read.
    uint32_t length = 0;
    while (length < limit && text[length] != 0) ++length;
    return length;
}
