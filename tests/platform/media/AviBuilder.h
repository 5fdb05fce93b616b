#pragma once
// Writes small AVI movies for the tests: a header list with the main header,
// an optional sound stream before the video stream, the movie data (frames
// optionally grouped in record lists) and an index that nothing reads.
// Frames are made from top-down 32-bit pixels, stored uncompressed (24- or
// 32-bit, bottom-up or top-down) or as JPEG pictures.
#include "platform/media/Jpeg.h"
#include "platform/os/ByteIO.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mediatest {

inline constexpr uint32_t kRgb = 0;
inline constexpr uint32_t kMjpg = 0x47504A4Du; // "MJPG"

inline uint32_t Tag(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | (uint32_t(uint8_t(s[1])) << 8) | (uint32_t(uint8_t(s[2])) << 16) |
        (uint32_t(uint8_t(s[3])) << 24);
}

struct AviRecipe {
    int32_t width = 4;
    int32_t height = 2; // negative: uncompressed rows top-down
    uint16_t bitCount = 32;
    uint32_t compression = kRgb;
    uint32_t scale = 1, rate = 25;
    uint32_t microsecondsPerFrame = 40'000;
    bool soundStreamFirst = false; // the video is then stream 1
    bool recordLists = false;
    int64_t declaredFrames = -1; // -1: the number of frames
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> extraMovieData; // chunks put after the frames
};

// One chunk: id, size, data, pad byte.
inline void PutChunk(os::ByteWriter& w, uint32_t id, const std::vector<uint8_t>& data) {
    w.u32(id);
    w.u32(uint32_t(data.size()));
    w.bytes(data.data(), data.size());
    if (data.size() & 1) w.u8(0);
}

inline std::vector<uint8_t> List(const char (&type)[5], const std::vector<uint8_t>& contents) {
    os::ByteWriter w;
    w.u32(Tag(type));
    w.bytes(contents.data(), contents.size());
    return w.take();
}

inline std::vector<uint8_t> StreamList(
    const char (&type)[5], uint32_t scale, uint32_t rate, uint32_t length, const std::vector<uint8_t>& format) {
    os::ByteWriter strh;
    strh.u32(Tag(type));
    strh.u32(0);                                        // handler
    strh.u32(0);                                        // flags
    strh.u16(0), strh.u16(0);                           // priority, language
    strh.u32(0);                                        // initial frames
    strh.u32(scale), strh.u32(rate);                    //
    strh.u32(0), strh.u32(length);                      // start, length
    strh.u32(0), strh.u32(0xFFFFFFFFu);                 // buffer size, quality
    strh.u32(0);                                        // sample size
    strh.u16(0), strh.u16(0), strh.u16(0), strh.u16(0); // frame rectangle
    os::ByteWriter strl;
    PutChunk(strl, Tag("strh"), strh.take());
    PutChunk(strl, Tag("strf"), format);
    return List("strl", strl.take());
}

inline std::vector<uint8_t> BuildAvi(const AviRecipe& s) {
    const uint32_t length = s.declaredFrames < 0 ? uint32_t(s.frames.size()) : uint32_t(s.declaredFrames);
    os::ByteWriter avih;
    avih.u32(s.microsecondsPerFrame);
    avih.u32(0), avih.u32(0), avih.u32(0x10); // max bytes per second, padding, flags (has index)
    avih.u32(length), avih.u32(0);            // total and initial frames
    avih.u32(s.soundStreamFirst ? 2 : 1);     // streams
    avih.u32(0);                              // suggested buffer size
    avih.i32(s.width), avih.i32(s.height > 0 ? s.height : -s.height);
    avih.zeros(16);

    os::ByteWriter bih;
    bih.u32(40);
    bih.i32(s.width), bih.i32(s.height);
    bih.u16(1), bih.u16(s.bitCount);
    bih.u32(s.compression);
    bih.u32(0), bih.i32(0), bih.i32(0), bih.u32(0), bih.u32(0);

    os::ByteWriter wave; // 16-bit stereo at 22,050 Hz
    wave.u16(1), wave.u16(2), wave.u32(22'050), wave.u32(88'200), wave.u16(4), wave.u16(16);

    os::ByteWriter hdrl;
    PutChunk(hdrl, Tag("avih"), avih.take());
    if (s.soundStreamFirst) PutChunk(hdrl, Tag("LIST"), StreamList("auds", 1, 22'050, 0, wave.take()));
    PutChunk(hdrl, Tag("LIST"), StreamList("vids", s.scale, s.rate, length, bih.take()));

    const std::string stream = s.soundStreamFirst ? "01" : "00";
    const uint32_t frameId = Tag("00dc") & 0xFFFF0000u;
    const uint32_t digits = uint32_t(uint8_t(stream[0])) | (uint32_t(uint8_t(stream[1])) << 8);
    os::ByteWriter movi;
    os::ByteWriter idx1;
    for (const std::vector<uint8_t>& frame : s.frames) {
        idx1.u32(frameId | digits), idx1.u32(0x10), idx1.u32(uint32_t(movi.pos() + 4)),
            idx1.u32(uint32_t(frame.size()));
        if (s.recordLists) {
            os::ByteWriter rec;
            PutChunk(rec, frameId | digits, frame);
            if (s.soundStreamFirst) PutChunk(rec, Tag("00wb"), std::vector<uint8_t>(8, 0));
            PutChunk(movi, Tag("LIST"), List("rec ", rec.take()));
        } else {
            PutChunk(movi, frameId | digits, frame);
            if (s.soundStreamFirst) PutChunk(movi, Tag("00wb"), std::vector<uint8_t>(8, 0));
        }
    }

    movi.bytes(s.extraMovieData.data(), s.extraMovieData.size());

    os::ByteWriter body;
    PutChunk(body, Tag("LIST"), List("hdrl", hdrl.take()));
    PutChunk(body, Tag("JUNK"), std::vector<uint8_t>(6, 0));
    PutChunk(body, Tag("LIST"), List("movi", movi.take()));
    PutChunk(body, Tag("idx1"), idx1.take());
    const std::vector<uint8_t> contents = body.take();

    os::ByteWriter file;
    file.u32(Tag("RIFF"));
    file.u32(uint32_t(contents.size() + 4));
    file.u32(Tag("AVI "));
    file.bytes(contents.data(), contents.size());
    return file.take();
}

// A frame of `bitCount` bits per pixel from top-down pixels (0xAARRGGBB),
// rows padded to 4 bytes.
inline std::vector<uint8_t> UncompressedFrame(
    const std::vector<uint32_t>& pixels, int32_t width, int32_t height, uint16_t bitCount, bool bottomUp) {
    const size_t bytesPerPixel = bitCount / 8;
    const size_t stride = (size_t(width) * bitCount + 31) / 32 * 4;
    std::vector<uint8_t> out(stride * size_t(height), 0);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = out.data() + size_t(bottomUp ? height - 1 - y : y) * stride;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            for (size_t b = 0; b < bytesPerPixel; ++b) row[size_t(x) * bytesPerPixel + b] = uint8_t(p >> (8 * b));
        }
    }
    return out;
}

inline std::vector<uint8_t> JpegFrame(const std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
    std::vector<uint8_t> out;
    if (!media::EncodeJpegRgb32(
            reinterpret_cast<const uint8_t*>(pixels.data()), width, height, size_t(width) * 4, 95, out))
        out.clear();
    return out;
}

inline std::vector<uint32_t> Solid(uint32_t colour, int32_t width, int32_t height) {
    return std::vector<uint32_t>(size_t(width) * size_t(height), colour);
}

} // namespace mediatest
