#pragma once
// Font descriptions shared by the printing and the text code.
#include <cstdint>
#include <string>

struct FontSpec {
    int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
    uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0, outPrecision = 0, clipPrecision = 0, quality = 0,
            pitchAndFamily = 0;
    std::string faceName;
};
// Height, weight and face (none: "System"; cut to 31 characters); Shift-JIS
// character set 128, proof quality 2, variable pitch 2.
void InitFontSpec(FontSpec& spec, int32_t height, int32_t weight, const char* face);
void InitDefaultFontSpec(FontSpec& spec);
void CopyFontSpec(FontSpec& to, const FontSpec& from);
