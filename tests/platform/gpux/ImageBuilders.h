#pragma once
// Builders of small TGA, BMP and DDS files for the image tests: each writes
// the header fields it is given, byte by byte, and appends the data as given,
// so a test can also build files that lie.
#include "platform/gpu/Gpu.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace gpuxtest {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
}
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// Pixel bytes as files store them.
inline Bytes Bgra(std::initializer_list<uint32_t> argb) {
    Bytes b;
    for (uint32_t c : argb) Put32(b, c);
    return b;
}
inline Bytes Bgr(std::initializer_list<uint32_t> rgb) {
    Bytes b;
    for (uint32_t c : rgb) {
        b.push_back(uint8_t(c));
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c >> 16));
    }
    return b;
}
inline Bytes Le16(std::initializer_list<uint32_t> values) {
    Bytes b;
    for (uint32_t v : values) Put16(b, v);
    return b;
}

struct Tga {
    uint8_t type = 2, bits = 32, descriptor = 0;
    uint16_t width = 2, height = 2;
    std::string id;      // image-ID field
    uint8_t mapType = 0; // 1: a colour map follows
    uint16_t mapFirst = 0, mapLength = 0;
    uint8_t mapBits = 0;
    Bytes map;  // colour map entries as stored
    Bytes data; // pixel data as stored

    Bytes Build() const {
        Bytes b;
        b.push_back(uint8_t(id.size()));
        b.push_back(mapType);
        b.push_back(type);
        Put16(b, mapFirst);
        Put16(b, mapLength);
        b.push_back(mapBits);
        Put16(b, 0);
        Put16(b, 0);
        Put16(b, width);
        Put16(b, height);
        b.push_back(bits);
        b.push_back(descriptor);
        b.insert(b.end(), id.begin(), id.end());
        Append(b, map);
        Append(b, data);
        return b;
    }
};

struct Bmp {
    int32_t width = 2, height = 2;
    uint16_t bits = 24, planes = 1;
    uint32_t compression = 0, coloursUsed = 0;
    Bytes palette;            // 4 bytes an entry (B, G, R, 0)
    Bytes masks;              // bit-field masks after the 40-byte header
    Bytes data;               // rows as stored, padding included
    int64_t pixelOffset = -1; // -1: right after the palette

    Bytes Build() const {
        const uint32_t offset = pixelOffset >= 0 ? uint32_t(pixelOffset) : uint32_t(54 + masks.size() + palette.size());
        Bytes b{'B', 'M'};
        Put32(b, uint32_t(offset + data.size()));
        Put32(b, 0);
        Put32(b, offset);
        Put32(b, 40);
        Put32(b, uint32_t(width));
        Put32(b, uint32_t(height));
        Put16(b, planes);
        Put16(b, bits);
        Put32(b, compression);
        Put32(b, uint32_t(data.size()));
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, coloursUsed);
        Put32(b, 0);
        Append(b, masks);
        Append(b, palette);
        Append(b, data);
        return b;
    }
};

inline constexpr uint32_t FourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | (uint32_t(uint8_t(s[1])) << 8) | (uint32_t(uint8_t(s[2])) << 16) |
        (uint32_t(uint8_t(s[3])) << 24);
}

struct Dds {
    uint32_t width = 4, height = 4, mipCount = 1;
    uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000;
    uint32_t headerSize = 124, pfSize = 32;
    uint32_t pfFlags = 0x4; // fourCC
    uint32_t fourCC = FourCC("DXT5");
    uint32_t rgbBits = 0, rMask = 0, gMask = 0, bMask = 0, aMask = 0;
    uint32_t caps2 = 0;
    Bytes data;

    static Dds Argb32(uint32_t w, uint32_t h, bool alpha) {
        Dds d;
        d.width = w;
        d.height = h;
        d.pfFlags = 0x40 | (alpha ? 0x1u : 0u);
        d.fourCC = 0;
        d.rgbBits = 32;
        d.rMask = 0x00FF0000;
        d.gMask = 0x0000FF00;
        d.bMask = 0x000000FF;
        d.aMask = alpha ? 0xFF000000u : 0u;
        return d;
    }

    Bytes Build() const {
        Bytes b{'D', 'D', 'S', ' '};
        Put32(b, headerSize);
        Put32(b, flags);
        Put32(b, height);
        Put32(b, width);
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, mipCount);
        for (int i = 0; i < 11; ++i) Put32(b, 0);
        Put32(b, pfSize);
        Put32(b, pfFlags);
        Put32(b, fourCC);
        Put32(b, rgbBits);
        Put32(b, rMask);
        Put32(b, gMask);
        Put32(b, bMask);
        Put32(b, aMask);
        Put32(b, 0x1000);
        Put32(b, caps2);
        for (int i = 0; i < 3; ++i) Put32(b, 0);
        Append(b, data);
        return b;
    }
};

// A DXT5 block of one colour: alpha endpoints a, a; colour endpoints c565,
// c565; all indices 0.
inline Bytes FlatDxt5Block(uint8_t alpha, uint16_t c565) {
    Bytes b{alpha, alpha, 0, 0, 0, 0, 0, 0};
    Put16(b, c565);
    Put16(b, c565);
    Put32(b, 0);
    return b;
}

// A 4 × 4 DXT5 file with three stored levels, each a flat block.
inline Dds ThreeLevelDxt5() {
    Dds d;
    d.mipCount = 3;
    Append(d.data, FlatDxt5Block(0x80, 0xF800));
    Append(d.data, FlatDxt5Block(0xFF, 0x07E0));
    Append(d.data, FlatDxt5Block(0x00, 0x001F));
    return d;
}

// A 16 × 16 device for tests that load textures, made after the adapter's
// test controls are reset; null if it cannot be made.
inline gpu::DevicePtr SmallDevice() {
    gpu::Adapter::Get().ResetTestControls();
    gpu::PresentParameters pp;
    pp.backBufferWidth = 16;
    pp.backBufferHeight = 16;
    gpu::DevicePtr device;
    if (gpu::Adapter::Get().CreateDevice(gpu::DeviceType::Hal, nullptr, 0, pp, device) != gpu::kOk) return nullptr;
    return device;
}

} // namespace gpuxtest
