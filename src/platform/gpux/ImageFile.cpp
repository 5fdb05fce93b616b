// Readers and writers of TGA, BMP and DDS files.
//
// Every reader parses its header through a bounds-checked ByteReader, checks
// each offset and count against the file size with 64-bit arithmetic before
// it allocates anything, decodes into a local image and hands it over only
// when the whole file was good.
#include "platform/gpux/ImageFile.h"
#include "platform/gpu/Argb.h"
#include "platform/gpu/BlockDecode.h"
#include "platform/gpux/ImageFileDetail.h"
#include "platform/os/ByteIO.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace gpux {

using detail::kMaxImageSide;

namespace {

constexpr gpu::Result kBad = gpu::kErrInvalidData;

bool SideOk(uint64_t v) { return v >= 1 && v <= kMaxImageSide; }
bool WrittenSideOk(uint64_t v) { return v >= 1 && v <= detail::kMaxWrittenSide; }


// ---------------------------------------------------------------- TGA ----

// Pixels one run-length packet can hold (its count byte's low 7 bits, plus one).
constexpr uint32_t kTgaPacketPixels = 128;

struct TgaHeader {
    uint8_t idLength = 0, colourMapType = 0, imageType = 0;
    uint16_t mapFirst = 0, mapLength = 0;
    uint8_t mapEntryBits = 0;
    uint16_t width = 0, height = 0;
    uint8_t pixelBits = 0, descriptor = 0;

    bool Mapped() const { return imageType == 1 || imageType == 9; }
    bool Grey() const { return imageType == 3 || imageType == 11; }
    bool Rle() const { return imageType >= 9; }
    uint32_t MapEntryBytes() const { return (uint32_t(mapEntryBits) + 7) / 8; }
    uint32_t PixelBytes() const { return (uint32_t(pixelBits) + 7) / 8; }
    // Offset of the pixel data: after the header, the image-ID field and the colour map.
    uint64_t PixelOffset() const {
        return 18u + uint64_t(idLength) + (colourMapType ? uint64_t(mapLength) * MapEntryBytes() : 0);
    }
};

bool HasAlphaBit(const TgaHeader& h) { return (h.descriptor & 0x0F) != 0; }

// A 15/16/24/32-bit TGA value (little-endian, as read) to A8R8G8B8. Always
// inlined: where the depth is known when compiled, the switch folds away.
[[gnu::always_inline]] inline uint32_t TgaColour(uint32_t v, uint32_t bits, bool alphaBit) {
    switch (bits) {
    case 15:
    case 16: {
        const uint32_t a = (bits == 16 && alphaBit) ? ((v & 0x8000u) ? 255 : 0) : 255;
        return gpu::Argb(a, gpu::detail::FiveToEight((v >> 10) & 31), gpu::detail::FiveToEight((v >> 5) & 31),
            gpu::detail::FiveToEight(v & 31));
    }
    case 24: return 0xFF000000u | (v & 0x00FFFFFFu);
    case 32: return v;
    default: return 0;
    }
}

uint32_t ReadLE(const uint8_t* p, uint32_t bytes) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < bytes; ++i) v |= uint32_t(p[i]) << (8 * i);
    return v;
}

// ReadLE of a size known when compiled, which the compiler makes one load.
template<size_t kBytes>
uint32_t ReadLE(const uint8_t* p) {
    uint32_t v = p[0];
    if constexpr (kBytes > 1) v |= uint32_t(p[1]) << 8;
    if constexpr (kBytes > 2) v |= uint32_t(p[2]) << 16;
    if constexpr (kBytes > 3) v |= uint32_t(p[3]) << 24;
    return v;
}

gpu::Result ParseTgaHeader(std::span<const uint8_t> file, TgaHeader& h) {
    os::ByteReader r(file);
    h.idLength = r.u8();
    h.colourMapType = r.u8();
    h.imageType = r.u8();
    h.mapFirst = r.u16();
    h.mapLength = r.u16();
    h.mapEntryBits = r.u8();
    r.u16(); // x origin
    r.u16(); // y origin
    h.width = r.u16();
    h.height = r.u16();
    h.pixelBits = r.u8();
    h.descriptor = r.u8();
    if (!r.ok()) return kBad;
    if (h.colourMapType > 1) return kBad;
    if (!SideOk(h.width) || !SideOk(h.height)) return kBad;
    if (h.Mapped()) {
        if (h.colourMapType != 1 || h.pixelBits != 8 || h.mapLength == 0) return kBad;
        if (h.mapEntryBits != 15 && h.mapEntryBits != 16 && h.mapEntryBits != 24 && h.mapEntryBits != 32) return kBad;
    } else if (h.imageType == 2 || h.imageType == 10) {
        if (h.pixelBits != 15 && h.pixelBits != 16 && h.pixelBits != 24 && h.pixelBits != 32) return kBad;
    } else if (h.Grey()) {
        if (h.pixelBits != 8) return kBad;
    } else {
        return kBad;
    }
    // A colour map in front of a true-colour image is skipped, but it must fit.
    if (h.colourMapType == 1 && (h.mapEntryBits == 0 || h.mapEntryBits > 32)) return kBad;
    if (h.PixelOffset() > file.size()) return kBad;
    return gpu::kOk;
}

gpu::Format TgaFileFormat(const TgaHeader& h) {
    if (h.Mapped()) return gpu::Format::P8;
    if (h.Grey()) return gpu::Format::X8R8G8B8;
    switch (h.pixelBits) {
    case 15: return gpu::Format::X1R5G5B5;
    case 16: return HasAlphaBit(h) ? gpu::Format::A1R5G5B5 : gpu::Format::X1R5G5B5;
    case 24: return gpu::Format::R8G8B8;
    default: return gpu::Format::A8R8G8B8;
    }
}

void FillInfo(ImageInfo* info, uint32_t w, uint32_t h, uint32_t levels, gpu::Format format, ImageFileFormat kind) {
    if (!info) return;
    *info = ImageInfo{};
    info->width = w;
    info->height = h;
    info->mipLevels = levels;
    info->format = format;
    info->fileFormat = kind;
}

// Whether the pixel data can hold width × height pixels, checked before any
// storage is allocated for them: uncompressed data must hold every value; the
// shortest run-length packet (a count byte and one value) yields at most
// kTgaPacketPixels pixels.
bool TgaDataCanHold(std::span<const uint8_t> data, const TgaHeader& h) {
    const uint64_t count = uint64_t(h.width) * h.height;
    if (!h.Rle()) return count * h.PixelBytes() <= data.size();
    return count <= uint64_t(data.size()) / (1 + h.PixelBytes()) * kTgaPacketPixels;
}

// The colour map indexed by the stored values: entries before the first
// stored one stay 0, and only the first 256 can be reached by 8-bit indices.
// Empty for a file that is not colour-mapped.
std::vector<uint32_t> TgaPalette(std::span<const uint8_t> file, const TgaHeader& h) {
    std::vector<uint32_t> palette;
    if (!h.Mapped()) return palette;
    const uint64_t mapStart = 18u + h.idLength;
    const uint32_t entries = std::min<uint32_t>(256, uint32_t(h.mapFirst) + h.mapLength);
    palette.assign(entries, 0);
    const uint32_t eb = h.MapEntryBytes();
    for (uint32_t i = h.mapFirst; i < entries; ++i)
        palette[i] = TgaColour(
            ReadLE(file.data() + mapStart + uint64_t(i - h.mapFirst) * eb, eb), h.mapEntryBits, HasAlphaBit(h));
    return palette;
}

// How the values a TGA file stores become pixels: kBytes bytes a value, and
// the call gives false for a value that has no pixel. Each kind has a loop of
// its own (ReadTgaValues), so that a pixel costs no switch over the kinds.
// An index into the colour map: one no entry was stored for has no pixel.
struct TgaIndexValue {
    static constexpr size_t kBytes = 1;
    std::span<const uint32_t> palette;
    uint32_t first; // entries before it were not stored
    bool operator()(const uint8_t* p, uint32_t& pixel) const {
        if (p[0] < first || p[0] >= palette.size()) return false;
        pixel = palette[p[0]];
        return true;
    }
};

struct TgaGreyValue {
    static constexpr size_t kBytes = 1;
    bool operator()(const uint8_t* p, uint32_t& pixel) const {
        pixel = 0xFF000000u | (p[0] * 0x010101u);
        return true;
    }
};

// True colour of kBits bits. 15-bit values are read as 16-bit ones without
// an alpha bit: their top bit is not alpha whatever the descriptor says.
template<uint32_t kBits>
struct TgaColourValue {
    static constexpr size_t kBytes = kBits / 8;
    bool alphaBit;
    bool operator()(const uint8_t* p, uint32_t& pixel) const {
        pixel = TgaColour(ReadLE<kBytes>(p), kBits, alphaBit);
        return true;
    }
};

// ReadTgaPixels for one kind of value.
template<typename Value>
bool ReadTgaValues(
    std::span<const uint8_t> data, const TgaHeader& h, const Value& value, uint32_t* pixels, uint8_t* indices) {
    constexpr size_t bytesPer = Value::kBytes;
    const size_t width = h.width, height = h.height, count = width * height;
    const bool topDown = (h.descriptor & 0x20) != 0;
    const bool rightToLeft = (h.descriptor & 0x10) != 0;
    // Decodes n values at src (one value n times for a run) to columns
    // col ... col + n - 1 of the file's row `row`. Their places lie side by
    // side from `left` on, in the file's order or, right to left, reversed.
    const auto store = [&](size_t row, size_t col, size_t n, const uint8_t* src, bool run) {
        const size_t y = topDown ? row : height - 1 - row;
        const size_t left = y * width + (rightToLeft ? width - col - n : col);
        uint32_t* out = pixels + left;
        if (run) {
            uint32_t pixel = 0;
            if (!value(src, pixel)) return false;
            std::fill_n(out, n, pixel);
            if (indices) std::fill_n(indices + left, n, *src);
            return true;
        }
        // The direction is chosen outside the loops, so that each is a plain
        // loop the compiler can vectorise.
        const Value decode = value; // a copy the pixels written cannot alias
        if (rightToLeft) {
            for (size_t i = 0; i < n; ++i)
                if (!decode(src + i * bytesPer, out[n - 1 - i])) return false;
        } else {
            for (size_t i = 0; i < n; ++i)
                if (!decode(src + i * bytesPer, out[i])) return false;
        }
        if (indices) {
            uint8_t* const index = indices + left;
            if (rightToLeft) {
                for (size_t i = 0; i < n; ++i) index[n - 1 - i] = src[i * bytesPer];
            } else {
                for (size_t i = 0; i < n; ++i) index[i] = src[i * bytesPer];
            }
        }
        return true;
    };

    if (!h.Rle()) {
        const size_t rowBytes = width * bytesPer;
        for (size_t row = 0; row < height; ++row)
            if (!store(row, 0, width, data.data() + row * rowBytes, false)) return false;
        return true;
    }

    // Packets run on from one row to the next.
    size_t pos = 0, done = 0, row = 0, col = 0;
    while (done < count) {
        if (pos >= data.size()) return false;
        const uint8_t packet = data[pos++];
        size_t n = size_t(packet & (kTgaPacketPixels - 1)) + 1;
        if (n > count - done) return false; // a packet running past the image's end
        const bool run = (packet & 0x80) != 0;
        if ((run ? bytesPer : n * bytesPer) > data.size() - pos) return false;
        const uint8_t* src = data.data() + pos;
        pos += run ? bytesPer : n * bytesPer;
        done += n;
        while (n > 0) {
            const size_t k = std::min(n, width - col);
            if (!store(row, col, k, src, run)) return false;
            if (!run) src += k * bytesPer;
            n -= k;
            col += k;
            if (col == width) {
                col = 0;
                ++row;
            }
        }
    }
    return true;
}

// Reads a TGA file's pixels (and, for colour-mapped files, indices) straight
// to their places, top row first, left to right: width × height of each,
// every one written, none twice. False for a malformed file (a packet running
// past the image or the data, an index no colour map entry was stored for);
// what was written by then is garbage to the caller. The header must have
// passed ParseTgaHeader and the data TgaDataCanHold.
bool ReadTgaPixels(std::span<const uint8_t> data, const TgaHeader& h, std::span<const uint32_t> palette,
    uint32_t* pixels, uint8_t* indices) {
    if (h.Mapped()) return ReadTgaValues(data, h, TgaIndexValue{palette, h.mapFirst}, pixels, indices);
    if (h.Grey()) return ReadTgaValues(data, h, TgaGreyValue{}, pixels, indices);
    const bool alphaBit = HasAlphaBit(h);
    switch (h.pixelBits) {
    case 15: return ReadTgaValues(data, h, TgaColourValue<16>{false}, pixels, indices);
    case 16: return ReadTgaValues(data, h, TgaColourValue<16>{alphaBit}, pixels, indices);
    case 24: return ReadTgaValues(data, h, TgaColourValue<24>{alphaBit}, pixels, indices);
    case 32: return ReadTgaValues(data, h, TgaColourValue<32>{alphaBit}, pixels, indices);
    default: return false; // not a depth ParseTgaHeader lets through
    }
}

// ---------------------------------------------------------------- BMP ----

struct BmpHeader {
    uint32_t pixelOffset = 0, infoSize = 0;
    int32_t width = 0, height = 0;
    uint16_t bits = 0;
    uint32_t compression = 0, coloursUsed = 0;
    uint32_t Height() const { return height < 0 ? uint32_t(-int64_t(height)) : uint32_t(height); }
    bool TopDown() const { return height < 0; }
    uint64_t Pitch() const { return ((uint64_t(uint32_t(width)) * bits + 31) / 32) * 4; }
    uint32_t PaletteCount() const { return bits == 8 ? (coloursUsed ? coloursUsed : 256) : 0; }
};

gpu::Result ParseBmpHeader(std::span<const uint8_t> file, BmpHeader& h) {
    os::ByteReader r(file);
    if (r.u8() != 'B' || r.u8() != 'M') return kBad;
    r.u32(); // file size (writers disagree on it; the real size is what counts)
    r.u32(); // reserved
    h.pixelOffset = r.u32();
    h.infoSize = r.u32();
    h.width = r.i32();
    h.height = r.i32();
    const uint16_t planes = r.u16();
    h.bits = r.u16();
    h.compression = r.u32();
    r.u32(); // image size
    r.u32(); // x pixels per metre
    r.u32(); // y pixels per metre
    h.coloursUsed = r.u32();
    r.u32(); // important colours
    if (!r.ok()) return kBad;
    if (h.infoSize < 40 || h.infoSize > 124 || planes != 1) return kBad;
    if (h.width < 1 || !SideOk(uint32_t(h.width))) return kBad;
    if (h.height == 0 || h.height < -int32_t(kMaxImageSide) || h.height > int32_t(kMaxImageSide)) return kBad;
    if (h.bits != 8 && h.bits != 24 && h.bits != 32) return kBad;
    if (h.compression == 3) {
        // Bit fields are accepted for 32-bit pixels laid out as X8R8G8B8.
        if (h.bits != 32) return kBad;
        os::ByteReader m(file);
        m.seek(14 + 40);
        const uint32_t rm = m.u32(), gm = m.u32(), bm = m.u32();
        if (!m.ok() || rm != 0x00FF0000u || gm != 0x0000FF00u || bm != 0x000000FFu) return kBad;
    } else if (h.compression != 0) {
        return kBad;
    }
    if (h.bits == 8) {
        if (h.coloursUsed > 256) return kBad;
        if (14 + uint64_t(h.infoSize) + uint64_t(h.PaletteCount()) * 4 > file.size()) return kBad;
    }
    const uint64_t rowBytes = uint64_t(uint32_t(h.width)) * (h.bits / 8);
    const uint64_t need = h.Pitch() * (h.Height() - 1) + rowBytes;
    if (h.pixelOffset < 14 + 40 || h.pixelOffset > file.size() || need > file.size() - h.pixelOffset) return kBad;
    return gpu::kOk;
}

// The colour map of an 8-bit file (empty for the others).
std::vector<uint32_t> BmpPalette(std::span<const uint8_t> file, const BmpHeader& h) {
    std::vector<uint32_t> palette(h.PaletteCount());
    const uint8_t* p = file.data() + 14 + h.infoSize;
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = 0xFF000000u | ReadLE(p + i * 4, 3);
    return palette;
}

// Reads a BMP file's pixels (and, for 8-bit files, indices) to their places,
// top row first: width × height of each, every one written. Returns the
// file's pixel format, or Unknown for an index beyond the colour map (what
// was written by then is garbage to the caller).
gpu::Format ReadBmpPixels(std::span<const uint8_t> file, const BmpHeader& h, std::span<const uint32_t> palette,
    uint32_t* pixels, uint8_t* indices) {
    const uint32_t width = uint32_t(h.width), height = h.Height();
    const size_t bytesPer = h.bits / 8;
    bool anyAlpha = false;
    for (uint32_t row = 0; row < height; ++row) {
        const uint32_t y = h.TopDown() ? row : height - 1 - row;
        const uint8_t* src = file.data() + h.pixelOffset + size_t(h.Pitch()) * row;
        uint32_t* dst = pixels + size_t(y) * width;
        for (uint32_t x = 0; x < width; ++x, src += bytesPer) {
            if (h.bits == 8) {
                if (*src >= palette.size()) return gpu::Format::Unknown;
                if (indices) indices[size_t(y) * width + x] = *src;
                dst[x] = palette[*src];
            } else if (h.bits == 24) {
                dst[x] = 0xFF000000u | ReadLE(src, 3);
            } else {
                dst[x] = ReadLE(src, 4);
                anyAlpha = anyAlpha || (dst[x] >> 24) != 0;
            }
        }
    }
    // Most 32-bit files leave the fourth byte 0: only a file that uses it
    // somewhere is taken to carry alpha.
    if (h.bits == 32 && !anyAlpha)
        for (size_t i = 0; i < size_t(width) * height; ++i) pixels[i] |= 0xFF000000u;
    return h.bits == 8 ? gpu::Format::P8
        : h.bits == 24 ? gpu::Format::R8G8B8
        : anyAlpha     ? gpu::Format::A8R8G8B8
                       : gpu::Format::X8R8G8B8;
}

// ---------------------------------------------------------------- DDS ----

constexpr uint32_t kDdsdMipMapCount = 0x20000;
constexpr uint32_t kDdpfAlphaPixels = 0x1;
constexpr uint32_t kDdpfFourCC = 0x4;
constexpr uint32_t kDdpfRgb = 0x40;
constexpr uint32_t kDdsCaps2Cubemap = 0x200;
constexpr uint32_t kDdsCaps2Volume = 0x200000;
constexpr size_t kDdsHeaderBytes = 128; // magic and the 124-byte header

struct DdsHeader {
    uint32_t width = 0, height = 0, levels = 1;
    gpu::Format format = gpu::Format::Unknown;
};

gpu::Result ParseDdsHeader(std::span<const uint8_t> file, DdsHeader& h) {
    os::ByteReader r(file);
    if (r.u32() != gpu::MakeFourCC('D', 'D', 'S', ' ')) return kBad;
    const uint32_t size = r.u32();
    const uint32_t flags = r.u32();
    h.height = r.u32();
    h.width = r.u32();
    r.u32(); // pitch or linear size: levels are laid out tightly whatever it says
    r.u32(); // depth
    const uint32_t mipCount = r.u32();
    r.skip(11 * 4);
    const uint32_t pfSize = r.u32();
    const uint32_t pfFlags = r.u32();
    const uint32_t fourCC = r.u32();
    const uint32_t rgbBits = r.u32();
    const uint32_t rMask = r.u32(), gMask = r.u32(), bMask = r.u32(), aMask = r.u32();
    r.u32(); // caps
    const uint32_t caps2 = r.u32();
    r.skip(12); // caps3, caps4, reserved
    if (!r.ok() || r.pos() != kDdsHeaderBytes) return kBad;
    if (size != 124 || pfSize != 32) return kBad;
    if (!SideOk(h.width) || !SideOk(h.height)) return kBad;
    if (caps2 & (kDdsCaps2Cubemap | kDdsCaps2Volume)) return kBad;
    if (pfFlags & kDdpfFourCC) {
        if (fourCC == uint32_t(gpu::Format::DXT3))
            h.format = gpu::Format::DXT3;
        else if (fourCC == uint32_t(gpu::Format::DXT5))
            h.format = gpu::Format::DXT5;
        else
            return kBad;
    } else if (pfFlags & kDdpfRgb) {
        if (rgbBits != 32 || rMask != 0x00FF0000u || gMask != 0x0000FF00u || bMask != 0x000000FFu) return kBad;
        if ((pfFlags & kDdpfAlphaPixels) && aMask == 0xFF000000u)
            h.format = gpu::Format::A8R8G8B8;
        else if (aMask == 0 || !(pfFlags & kDdpfAlphaPixels))
            h.format = gpu::Format::X8R8G8B8;
        else
            return kBad;
    } else {
        return kBad;
    }
    h.levels = (flags & kDdsdMipMapCount) && mipCount > 0 ? mipCount : 1;
    if (h.levels > detail::FullChain(h.width, h.height)) return kBad;
    uint64_t total = 0;
    for (uint32_t i = 0; i < h.levels; ++i)
        total += detail::DdsLevelBytes(h.format, std::max(1u, h.width >> i), std::max(1u, h.height >> i));
    if (total > file.size() - kDdsHeaderBytes) return kBad;
    return gpu::kOk;
}

void PutU16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
    v[at] = uint8_t(x);
    v[at + 1] = uint8_t(x >> 8);
}

} // namespace

// ---------------------------------------------------------------- TGA ----

gpu::Result DecodeTga(std::span<const uint8_t> file, Image& out, ImageInfo* info) {
    TgaHeader h;
    if (ParseTgaHeader(file, h) != gpu::kOk) return kBad;
    const std::span<const uint8_t> data = file.subspan(size_t(h.PixelOffset()));
    if (!TgaDataCanHold(data, h)) return kBad;

    Image img;
    img.width = h.width;
    img.height = h.height;
    img.palette = TgaPalette(file, h);
    img.pixels.resize(size_t(h.width) * h.height);
    if (h.Mapped()) img.indices.resize(img.pixels.size());
    if (!ReadTgaPixels(data, h, img.palette, img.pixels.data(), h.Mapped() ? img.indices.data() : nullptr)) return kBad;
    FillInfo(info, h.width, h.height, 1, TgaFileFormat(h), ImageFileFormat::Tga);
    out = std::move(img);
    return gpu::kOk;
}

// ---------------------------------------------------------------- BMP ----

gpu::Result DecodeBmp(std::span<const uint8_t> file, Image& out, ImageInfo* info) {
    BmpHeader h;
    if (ParseBmpHeader(file, h) != gpu::kOk) return kBad;
    Image img;
    img.width = uint32_t(h.width);
    img.height = h.Height();
    img.palette = BmpPalette(file, h);
    img.pixels.resize(size_t(img.width) * img.height);
    if (h.bits == 8) img.indices.resize(img.pixels.size());
    const gpu::Format fmt =
        ReadBmpPixels(file, h, img.palette, img.pixels.data(), h.bits == 8 ? img.indices.data() : nullptr);
    if (fmt == gpu::Format::Unknown) return kBad;
    FillInfo(info, img.width, img.height, 1, fmt, ImageFileFormat::Bmp);
    out = std::move(img);
    return gpu::kOk;
}

// ---------------------------------------------------------------- DDS ----

namespace detail {

uint64_t DdsLevelBytes(gpu::Format format, uint32_t width, uint32_t height) {
    switch (format) {
    case gpu::Format::DXT3:
    case gpu::Format::DXT5: return uint64_t((width + 3) / 4) * ((height + 3) / 4) * 16;
    case gpu::Format::A8R8G8B8:
    case gpu::Format::X8R8G8B8: return uint64_t(width) * height * 4;
    default: return 0;
    }
}

gpu::Result ReadDdsLevels(std::span<const uint8_t> file, DdsLevels& out) {
    DdsHeader h;
    if (ParseDdsHeader(file, h) != gpu::kOk) return kBad;
    DdsLevels d;
    d.format = h.format;
    d.width = h.width;
    d.height = h.height;
    size_t pos = kDdsHeaderBytes;
    for (uint32_t i = 0; i < h.levels; ++i) {
        const size_t n = size_t(DdsLevelBytes(h.format, std::max(1u, h.width >> i), std::max(1u, h.height >> i)));
        d.levels.emplace_back(file.begin() + ptrdiff_t(pos), file.begin() + ptrdiff_t(pos + n));
        pos += n;
    }
    out = std::move(d);
    return gpu::kOk;
}

void DecodeStoredLevel(gpu::Format format, const uint8_t* data, uint32_t width, uint32_t height, uint32_t* out) {
    if (format == gpu::Format::DXT3 || format == gpu::Format::DXT5) {
        DecompressDxt(format, data, width, height, out);
        return;
    }
    const uint32_t force = format == gpu::Format::X8R8G8B8 ? 0xFF000000u : 0u;
    for (size_t i = 0; i < size_t(width) * height; ++i) out[i] = ReadLE(data + i * 4, 4) | force;
}

} // namespace detail

gpu::Result DecodeDds(std::span<const uint8_t> file, Image& image, CompressedImage* compressed, ImageInfo* info) {
    detail::DdsLevels d;
    if (detail::ReadDdsLevels(file, d) != gpu::kOk) return kBad;
    Image img;
    img.width = d.width;
    img.height = d.height;
    img.pixels.resize(size_t(d.width) * d.height);
    detail::DecodeStoredLevel(d.format, d.levels[0].data(), d.width, d.height, img.pixels.data());
    FillInfo(info, d.width, d.height, uint32_t(d.levels.size()), d.format, ImageFileFormat::Dds);
    if (compressed) {
        CompressedImage c;
        if (d.format == gpu::Format::DXT3 || d.format == gpu::Format::DXT5) {
            c.format = d.format;
            c.width = d.width;
            c.height = d.height;
            c.levels = std::move(d.levels);
        }
        *compressed = std::move(c);
    }
    image = std::move(img);
    return gpu::kOk;
}

// ------------------------------------------------------------ any kind ----

namespace {
enum class Kind { Dds, Bmp, Tga };
Kind Sniff(std::span<const uint8_t> file) {
    if (file.size() >= 4 && std::memcmp(file.data(), "DDS ", 4) == 0) return Kind::Dds;
    if (file.size() >= 2 && file[0] == 'B' && file[1] == 'M') return Kind::Bmp;
    return Kind::Tga;
}
} // namespace

gpu::Result DecodeImage(std::span<const uint8_t> file, Image& out, ImageInfo* info) {
    switch (Sniff(file)) {
    case Kind::Dds: return DecodeDds(file, out, nullptr, info);
    case Kind::Bmp: return DecodeBmp(file, out, info);
    default: return DecodeTga(file, out, info);
    }
}

gpu::Result ReadImageInfo(std::span<const uint8_t> file, ImageInfo& info) {
    switch (Sniff(file)) {
    case Kind::Dds: {
        DdsHeader h;
        if (ParseDdsHeader(file, h) != gpu::kOk) return kBad;
        FillInfo(&info, h.width, h.height, h.levels, h.format, ImageFileFormat::Dds);
        return gpu::kOk;
    }
    case Kind::Bmp: {
        BmpHeader h;
        if (ParseBmpHeader(file, h) != gpu::kOk) return kBad;
        // Whether a 32-bit file carries alpha shows only in its pixels.
        const gpu::Format fmt = h.bits == 8 ? gpu::Format::P8
            : h.bits == 24                  ? gpu::Format::R8G8B8
                                            : gpu::Format::X8R8G8B8;
        FillInfo(&info, uint32_t(h.width), h.Height(), 1, fmt, ImageFileFormat::Bmp);
        return gpu::kOk;
    }
    default: {
        TgaHeader h;
        if (ParseTgaHeader(file, h) != gpu::kOk) return kBad;
        FillInfo(&info, h.width, h.height, 1, TgaFileFormat(h), ImageFileFormat::Tga);
        return gpu::kOk;
    }
    }
}

namespace detail {

gpu::Result ReadPixelSize(std::span<const uint8_t> file, uint32_t& width, uint32_t& height) {
    switch (Sniff(file)) {
    case Kind::Dds: {
        DdsHeader h;
        if (ParseDdsHeader(file, h) != gpu::kOk) return kBad;
        width = h.width;
        height = h.height;
        return gpu::kOk;
    }
    case Kind::Bmp: {
        BmpHeader h;
        if (ParseBmpHeader(file, h) != gpu::kOk) return kBad;
        width = uint32_t(h.width);
        height = h.Height();
        return gpu::kOk;
    }
    default: {
        TgaHeader h;
        if (ParseTgaHeader(file, h) != gpu::kOk || !TgaDataCanHold(file.subspan(size_t(h.PixelOffset())), h))
            return kBad;
        width = h.width;
        height = h.height;
        return gpu::kOk;
    }
    }
}

gpu::Result DecodePixels(std::span<const uint8_t> file, uint32_t* pixels, ImageInfo* info) {
    switch (Sniff(file)) {
    case Kind::Dds: {
        DdsHeader h;
        if (ParseDdsHeader(file, h) != gpu::kOk) return kBad;
        DecodeStoredLevel(h.format, file.data() + kDdsHeaderBytes, h.width, h.height, pixels);
        FillInfo(info, h.width, h.height, h.levels, h.format, ImageFileFormat::Dds);
        return gpu::kOk;
    }
    case Kind::Bmp: {
        BmpHeader h;
        if (ParseBmpHeader(file, h) != gpu::kOk) return kBad;
        const gpu::Format fmt = ReadBmpPixels(file, h, BmpPalette(file, h), pixels, nullptr);
        if (fmt == gpu::Format::Unknown) return kBad;
        FillInfo(info, uint32_t(h.width), h.Height(), 1, fmt, ImageFileFormat::Bmp);
        return gpu::kOk;
    }
    default: {
        TgaHeader h;
        if (ParseTgaHeader(file, h) != gpu::kOk) return kBad;
        const std::span<const uint8_t> data = file.subspan(size_t(h.PixelOffset()));
        if (!TgaDataCanHold(data, h) || !ReadTgaPixels(data, h, TgaPalette(file, h), pixels, nullptr)) return kBad;
        FillInfo(info, h.width, h.height, 1, TgaFileFormat(h), ImageFileFormat::Tga);
        return gpu::kOk;
    }
    }
}

} // namespace detail

// ------------------------------------------------------------ writers ----

std::vector<uint8_t> EncodeBmp24(const uint32_t* pixels, uint32_t width, uint32_t height, size_t pitchPixels) {
    if (!pixels || !WrittenSideOk(width) || !WrittenSideOk(height) || pitchPixels < width) return {};
    const uint32_t pitch = (width * 3 + 3) & ~3u;
    const uint32_t imageBytes = pitch * height;
    os::ByteWriter w;
    w.u8('B');
    w.u8('M');
    w.u32(54 + imageBytes);
    w.u32(0);
    w.u32(54);
    w.u32(40);
    w.i32(int32_t(width));
    w.i32(int32_t(height)); // positive: bottom row first
    w.u16(1);
    w.u16(24);
    w.u32(0);
    w.u32(imageBytes);
    w.u32(2835); // 72 dots per inch
    w.u32(2835);
    w.u32(0);
    w.u32(0);
    std::vector<uint8_t> row(pitch, 0);
    for (uint32_t r = 0; r < height; ++r) {
        const uint32_t* src = pixels + size_t(height - 1 - r) * pitchPixels;
        for (uint32_t x = 0; x < width; ++x) {
            row[x * 3 + 0] = uint8_t(src[x]);
            row[x * 3 + 1] = uint8_t(src[x] >> 8);
            row[x * 3 + 2] = uint8_t(src[x] >> 16);
        }
        w.bytes(row.data(), row.size());
    }
    return w.take();
}

std::vector<uint8_t> EncodeTga32(const uint32_t* pixels, uint32_t width, uint32_t height) {
    if (!pixels || !WrittenSideOk(width) || !WrittenSideOk(height)) return {};
    std::vector<uint8_t> out(18 + size_t(width) * height * 4, 0);
    out[2] = 2;
    PutU16(out, 12, uint16_t(width));
    PutU16(out, 14, uint16_t(height));
    out[16] = 32;
    out[17] = 0x28; // top-left origin, 8 alpha bits
    for (size_t i = 0; i < size_t(width) * height; ++i)
        for (int k = 0; k < 4; ++k) out[18 + i * 4 + size_t(k)] = uint8_t(pixels[i] >> (8 * k));
    return out;
}

// Colour-mapped: 256 palette entries of 32 bits (B, G, R, A), so the
// palette's alpha survives; top-left origin.
std::vector<uint8_t> EncodeTga8(const uint8_t* indices, const uint32_t* palette256, uint32_t width, uint32_t height) {
    if (!indices || !palette256 || !WrittenSideOk(width) || !WrittenSideOk(height)) return {};
    std::vector<uint8_t> out(18 + 256 * 4 + size_t(width) * height, 0);
    out[1] = 1;
    out[2] = 1;
    PutU16(out, 5, 256);
    out[7] = 32;
    PutU16(out, 12, uint16_t(width));
    PutU16(out, 14, uint16_t(height));
    out[16] = 8;
    out[17] = 0x28; // top-left origin; the palette's entries carry 8 alpha bits
    for (size_t i = 0; i < 256; ++i)
        for (int k = 0; k < 4; ++k) out[18 + i * 4 + size_t(k)] = uint8_t(palette256[i] >> (8 * k));
    std::memcpy(out.data() + 18 + 256 * 4, indices, size_t(width) * height);
    return out;
}

std::vector<uint8_t> EncodeDds(const CompressedImage& image) {
    const gpu::Format f = image.format;
    if (detail::DdsLevelBytes(f, 1, 1) == 0) return {};
    if (!WrittenSideOk(image.width) || !WrittenSideOk(image.height) || image.levels.empty() ||
        image.levels.size() > detail::FullChain(image.width, image.height))
        return {};
    for (size_t i = 0; i < image.levels.size(); ++i) {
        const uint32_t lw = std::max(1u, image.width >> i), lh = std::max(1u, image.height >> i);
        if (image.levels[i].size() != detail::DdsLevelBytes(f, lw, lh)) return {};
    }
    const bool blocks = f == gpu::Format::DXT3 || f == gpu::Format::DXT5;
    const bool mips = image.levels.size() > 1;
    os::ByteWriter w;
    w.u32(gpu::MakeFourCC('D', 'D', 'S', ' '));
    w.u32(124);
    // caps, height, width, pixel format; linear size or pitch; mip count
    w.u32(0x1 | 0x2 | 0x4 | 0x1000 | (blocks ? 0x80000u : 0x8u) | (mips ? kDdsdMipMapCount : 0u));
    w.u32(image.height);
    w.u32(image.width);
    w.u32(blocks ? uint32_t(image.levels[0].size()) : image.width * 4);
    w.u32(0);
    w.u32(uint32_t(image.levels.size()));
    w.zeros(11 * 4);
    w.u32(32);
    if (blocks) {
        w.u32(kDdpfFourCC);
        w.u32(uint32_t(f));
        w.zeros(5 * 4);
    } else {
        const bool alpha = f == gpu::Format::A8R8G8B8;
        w.u32(kDdpfRgb | (alpha ? kDdpfAlphaPixels : 0u));
        w.u32(0);
        w.u32(32);
        w.u32(0x00FF0000u);
        w.u32(0x0000FF00u);
        w.u32(0x000000FFu);
        w.u32(alpha ? 0xFF000000u : 0u);
    }
    w.u32(0x1000 | (mips ? 0x400008u : 0u)); // texture; complex and mipmap when levels follow
    w.zeros(4 * 4);
    for (const auto& level : image.levels) w.bytes(level.data(), level.size());
    return w.take();
}

} // namespace gpux
