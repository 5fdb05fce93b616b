#pragma once
// Builds RIFF WAVE images chunk by chunk for the sound tests and benchmarks.
// Free of GoogleTest.
#include "TestSupport.h"
#include "platform/os/ByteIO.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace kvtest {

struct WaveFields {
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 22'050;
    std::uint16_t bits = 16;
    std::uint16_t blockAlign() const { return static_cast<std::uint16_t>(channels * (bits / 8)); }
};

// The 16 fixed bytes of a format body.
inline std::vector<std::uint8_t> FormatBody(const WaveFields& f, std::uint16_t blockAlign) {
    os::ByteWriter w;
    w.u16(f.tag);
    w.u16(f.channels);
    w.u32(f.rate);
    w.u32(f.rate * blockAlign);
    w.u16(blockAlign);
    w.u16(f.bits);
    return w.take();
}
inline std::vector<std::uint8_t> FormatBody(const WaveFields& f) { return FormatBody(f, f.blockAlign()); }

class WaveImage {
public:
    // A chunk with its body; the declared length is the body's size unless
    // given, and an odd body gets its pad byte.
    WaveImage& Chunk(std::string_view id, const std::vector<std::uint8_t>& body, std::int64_t declared = -1) {
        chunks_.insert(chunks_.end(), id.begin(), id.end());
        const auto length = static_cast<std::uint32_t>(declared < 0 ? std::int64_t(body.size()) : declared);
        for (int i = 0; i < 4; ++i) chunks_.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
        chunks_.insert(chunks_.end(), body.begin(), body.end());
        if (body.size() & 1) chunks_.push_back(0);
        return *this;
    }
    WaveImage& Format(const WaveFields& f) { return Chunk("fmt ", FormatBody(f)); }
    WaveImage& Data(const std::vector<std::uint8_t>& samples) { return Chunk("data", samples); }

    std::vector<std::uint8_t> Bytes() const {
        os::ByteWriter w;
        w.bytes("RIFF", 4);
        w.u32(static_cast<std::uint32_t>(4 + chunks_.size()));
        w.bytes("WAVE", 4);
        w.bytes(chunks_.data(), chunks_.size());
        return w.take();
    }

private:
    std::vector<std::uint8_t> chunks_;
};

// Bytes 0, 1, 2 ... wrapping at 251, so that every offset reads back a
// telling value.
inline std::vector<std::uint8_t> CountingBytes(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i % 251);
    return v;
}

// A plain mono 16-bit wave of the given samples.
inline std::vector<std::uint8_t> SimpleWave(const std::vector<std::uint8_t>& samples, WaveFields f = {}) {
    return WaveImage().Format(f).Data(samples).Bytes();
}


} // namespace kvtest
