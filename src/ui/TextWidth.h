#pragma once
// Texts measured in half-width units: a UTF-16 code unit of the ASCII range
// is one unit wide, every other unit (kana, kanji, full-width forms, each
// half of a surrogate pair) two.
#include <cstdint>

// The width of the first `count` code units of `text` (no terminator is
// looked for); 0 for a count of 0 or less or no text.
int32_t GetTextDisplayWidth(int32_t count, const char16_t* text);
// The number of code units before the terminating zero, at most `limit`;
// 0 for no text.
uint32_t GetTextLength(const char16_t* text, uint32_t limit);
