#pragma once
// The memory bitmap that text is drawn into before it is copied into a
// texture, and the table of pixel formats such a bitmap can have.
#include "platform/font/Font.h"

#include <array>
#include <cstdint>
#include <memory>

// One row per bitmap format, ended by a row with format -1.
struct PixelFormatInfo {
    int32_t format;
    int32_t bits;
    uint32_t alphaMask, redMask, greenMask, blueMask;
    char name[256];
};

inline constexpr int32_t kTextFormatX8R8G8B8 = 22;
inline constexpr int32_t kTextFormatA8R8G8B8 = 21;
inline constexpr int32_t kTextFormatX1R5G5B5 = 24;
inline constexpr int32_t kTextFormatR5G6B5 = 23;
inline constexpr int32_t kTextFormatA1R5G5B5 = 25;
inline constexpr int32_t kTextFormatA4R4G4B4 = 26;

extern const std::array<PixelFormatInfo, 7> PixelFormatTable;

// The row of a format; null for -1 and formats not in the table.
const PixelFormatInfo* FindPixelFormat(int32_t format);

class CTextBitmapBase {
public:
    CTextBitmapBase() = default;
    virtual ~CTextBitmapBase();
    CTextBitmapBase(const CTextBitmapBase&) = delete;
    CTextBitmapBase& operator=(const CTextBitmapBase&) = delete;

    // A zeroed top-down bitmap of the size in a format of the table; the
    // stride is the row's bytes rounded up to a multiple of 4. 1 or 0 (an
    // unknown format or an impossible size); a bitmap made before is
    // replaced only on success.
    int CreateDib(int width, int height, int32_t format);
    // Drops the bitmap: format -1, sizes 0.
    void DeleteDib();
    // Zeroes the whole image.
    void ClearDib();

    int32_t dibFormat = -1;
    int32_t dibWidth = 0;
    int32_t dibHeight = 0;
    int32_t imageSize = 0;
    int32_t stride = 0;
    std::unique_ptr<font::DibSection> dib;
    uint8_t* bits = nullptr;
};
