/*
 * Fills font descriptions from a few chosen values over zeroed defaults, with the face name cut to
 * a character limit.
 */
#include "gfx/FontDescription.h"

#include <algorithm>
#include <cstddef>

void InitFontSpec(FontSpec& spec, int32_t height, int32_t weight, const char* face) {
    spec = FontSpec{};
    spec.height = height;
    spec.weight = weight;
    spec.charSet = 128;
    spec.quality = 2;
    spec.pitchAndFamily = 2;
    spec.faceName = face ? std::string(face) : std::string("System");
    // Cut to 31 characters (UTF-8 sequences are not split).
    size_t count = 0, i = 0;
    while (i < spec.faceName.size() && count < 31) {
        const unsigned char c = static_cast<unsigned char>(spec.faceName[i]);
        // The lead byte gives the sequence length, so a three-byte kana moves i by 3 and count by
        // 1. A truncated last sequence can carry i past the end, hence the min below.
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++count;
    }
    spec.faceName.resize(std::min(i, spec.faceName.size()));
}

void InitDefaultFontSpec(FontSpec& spec) { InitFontSpec(spec, 0, 400, nullptr); }

void CopyFontSpec(FontSpec& to, const FontSpec& from) { to = from; }
