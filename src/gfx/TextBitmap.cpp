/*
 * Holds the table of pixel formats a text bitmap can have, and makes, clears and drops such a
 * bitmap. A format's row supplies the bit count and channel masks of the bitmap's layout, so a
 * format without a row cannot be created.
 */
#include "gfx/TextBitmap.h"

const std::array<PixelFormatInfo, 7> PixelFormatTable = {{
    {gpu::Format::X8R8G8B8, 32, 0, 0xFF0000, 0xFF00, 0xFF, "D3DFMT_X8R8G8B8"},
    {gpu::Format::A8R8G8B8, 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF, "D3DFMT_A8R8G8B8"},
    {gpu::Format::X1R5G5B5, 16, 0, 0x7C00, 0x3E0, 0x1F, "D3DFMT_X1R5G5B5"},
    {gpu::Format::R5G6B5, 16, 0, 0xF800, 0x7E0, 0x1F, "D3DFMT_R5G6B5"},
    {gpu::Format::A1R5G5B5, 16, 0x8000, 0x7C00, 0x3E0, 0x1F, "D3DFMT_A1R5G5B5"},
    {gpu::Format::A4R4G4B4, 16, 0xF000, 0xF00, 0xF0, 0xF, "D3DFMT_A4R4G4B4"},
    {gpu::Format::Unknown, 0, 0, 0, 0, 0, ""},
}};

const PixelFormatInfo* FindPixelFormat(gpu::Format format) {
    if (format == gpu::Format::Unknown) return nullptr;
    for (const PixelFormatInfo& row : PixelFormatTable) {
        // The end row stops the search, so new formats have to go before it.
        if (row.format == gpu::Format::Unknown) break;
        if (row.format == format) return &row;
    }
    return nullptr;
}

CTextBitmapBase::~CTextBitmapBase() = default;

int CTextBitmapBase::CreateDib(int width, int height, gpu::Format format) {
    const PixelFormatInfo* info = FindPixelFormat(format);
    if (!info) return 0;
    const font::PixelLayout layout{info->bits, info->alphaMask, info->redMask, info->greenMask, info->blueMask};
    std::unique_ptr<font::DibSection> made = font::DibSection::Create(width, height, layout);
    if (!made) return 0;
    // The old bitmap is let go once the new one exists, and the mirrored fields follow at once:
    // bits would otherwise still point into the freed image.
    dib = std::move(made);
    bits = dib->Bits();
    stride = dib->Stride();
    imageSize = int32_t(dib->ImageSize());
    dibWidth = width;
    dibHeight = height;
    dibFormat = format;
    return 1;
}

void CTextBitmapBase::DeleteDib() {
    dib.reset();
    bits = nullptr;
    dibFormat = gpu::Format::Unknown;
    dibWidth = dibHeight = imageSize = stride = 0;
}

void CTextBitmapBase::ClearDib() {
    if (dib) dib->Clear();
}
