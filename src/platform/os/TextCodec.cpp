/*
 * Converts text between UTF-8 and UTF-16, and from code page 932 to UTF-16 through iconv. The UTF
 * conversions go one code point at a time: a sequence is decoded, then one of the two append
 * helpers encodes it. Malformed input does not make a conversion fail; U+FFFD takes the place of
 * what cannot be decoded. The readers of fixed fields and raw bytes stop at the first zero unit or
 * byte, or at the end of the input.
 */
#include "platform/os/TextCodec.h"

#include <cstdint>
#include <iconv.h>

namespace os {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Above U+FFFF a surrogate pair is written: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D
// give D83D and whose lower ten bits 0x200 give DE00.
void AppendUtf16(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at text[i]; advances i past it.
char32_t DecodeUtf8(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int extra = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, minimum = 0x10000;
    } else {
        // A stray continuation byte or impossible lead uses up one byte, so the caller's loop
        // still moves on.
        ++i;
        return kReplacement;
    }
    std::size_t k = i + 1;
    for (int n = 0; n < extra; ++n, ++k) {
        if (k >= text.size() || (byte(k) & 0xC0) != 0x80) {
            // The byte that broke the sequence is not consumed: E2 41 gives U+FFFD and then the
            // letter A.
            i = k;
            return kReplacement;
        }
        c = (c << 6) | (byte(k) & 0x3F);
    }
    i = k;
    // i is already past the sequence, so an overlong form or encoded surrogate becomes a single
    // U+FFFD.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
    return c;
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) AppendUtf16(out, DecodeUtf8(text, i));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // Three bytes per unit is the most needed: a surrogate pair takes four bytes for its two
    // units.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form.
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

// The result is a view into the field, not a copy, so the field must outlive it. A field without a
// zero is taken whole.
std::u16string_view Utf16FieldText(std::span<const char16_t> field) {
    std::size_t n = 0;
    while (n < field.size() && field[n] != 0) ++n;
    return {field.data(), n};
}

std::u16string Utf16FromBytes(std::span<const std::uint8_t> bytes) {
    std::u16string out;
    // Units are read low byte first, so 41 30 gives 0x3041; an odd last byte is ignored.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t u = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (u == 0) break;
        out.push_back(u);
    }
    return out;
}

std::u16string AnsiToUtf16(std::span<const std::uint8_t> bytes) {
    std::size_t n = 0;
    while (n < bytes.size() && bytes[n] != 0) ++n;
    std::u16string out;
    if (n == 0) return out;
    // Naming the byte order keeps iconv from writing a byte-order mark and fixes the order in
    // which the bytes are joined below.
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // Without the code page's tables only ASCII is certain.
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(bytes[i] < 0x80 ? char16_t(bytes[i]) : char16_t(kReplacement));
        return out;
    }
    std::string in(reinterpret_cast<const char*>(bytes.data()), n);
    std::string buffer(4 * n + 4, '\0');
    char* inPtr = in.data();
    std::size_t inLeft = n;
    char* outPtr = buffer.data();
    std::size_t outLeft = buffer.size();
    // iconv moves the pointers and counts past what it has converted even when it fails, so each
    // round resumes at the offending byte.
    while (inLeft > 0) {
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1)) break;
        // An invalid or cut-off sequence: replace one byte and go on.
        if (outLeft < 2) break;
        *outPtr++ = static_cast<char>(0xFD);
        *outPtr++ = static_cast<char>(0xFF);
        outLeft -= 2;
        ++inPtr;
        --inLeft;
        // Puts the descriptor back in its initial state before the next round; the input and
        // output positions stay as they are.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    const std::size_t produced = buffer.size() - outLeft;
    for (std::size_t i = 0; i + 1 < produced; i += 2)
        out.push_back(static_cast<char16_t>(
            static_cast<unsigned char>(buffer[i]) | (static_cast<unsigned char>(buffer[i + 1]) << 8)));
    return out;
}

// Counts units, not characters: U+1F600 counts as 2. The whole text is converted to find out.
std::size_t Utf16Length(std::string_view utf8) { return Utf8ToUtf16(utf8).size(); }

} // namespace os
