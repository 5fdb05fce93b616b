#pragma once
// The memory bitmap that text is drawn into before it is copied into a
// texture, and the table of pixel formats such a bitmap can have.
#include "platform/font/Font.h"
#include "platform/gpu/Gpu.h"

#include <array>
#include <cstdint>
#include <memory>

// One row per bitmap format, ended by a row with format Unknown.
struct PixelFormatInfo {
    gpu::Format format;
    int32_t bits;
    uint32_t alphaMask, redMask, greenMask, blueMask;
    char name[256];
};

extern const std::array<PixelFormatInfo, 7> PixelFormatTable;

// The row of a format; null for Unknown and formats not in the table.
const PixelFormatInfo* FindPixelFormat(gpu::Format format);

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
    [[nodiscard]] int CreateDib(int width, int height, gpu::Format format);
    // Drops the bitmap: format Unknown, sizes 0.
    void DeleteDib();
    // Zeroes the whole image.
    void ClearDib();

    gpu::Format dibFormat = gpu::Format::Unknown;
    int32_t dibWidth = 0;
    int32_t dibHeight = 0;
    int32_t imageSize = 0;
    int32_t stride = 0;
    std::unique_ptr<font::DibSection> dib;
    uint8_t* bits = nullptr;
};
