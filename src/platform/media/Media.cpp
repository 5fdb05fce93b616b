/*
 * Describes video formats and converts bitmap headers to and from their little-endian bytes.
 * ReadBitmapHeader and MakeBitmapInfoBlock use the same field offsets and must change together.
 * The byte helpers check no bounds, so their callers make sure the block is long enough.
 */
#include "platform/media/Media.h"

#include <algorithm>

namespace media {

int BytesPerPixel(Subtype subtype) {
    switch (subtype) {
    case Subtype::RGB8: return 1;
    case Subtype::RGB565:
    case Subtype::RGB555: return 2;
    case Subtype::RGB24: return 3;
    case Subtype::RGB32:
    case Subtype::ARGB32: return 4;
    case Subtype::Unknown:
    case Subtype::MJPG: return 0;
    }
    // Reached only by a value outside the enumeration.
    return 0;
}

MediaType MakeVideoType(Subtype subtype, int32_t width, int32_t height, RefTime frameDuration) {
    MediaType t;
    t.major = MajorType::Video;
    t.subtype = subtype;
    t.formatType = FormatType::VideoInfo;
    t.video = VideoInfo{width, height, frameDuration};
    return t;
}

// Widening before the product keeps large frames from overflowing 32 bits. RGB24 at 640 by 480
// gives 921,600; MJPG gives 0 because its pixel size is 0.
size_t FrameBytes(const MediaType& type) {
    if (type.major != MajorType::Video || type.formatType != FormatType::VideoInfo || type.video.width <= 0 ||
        type.video.height <= 0)
        return 0;
    return size_t(type.video.width) * size_t(type.video.height) * size_t(BytesPerPixel(type.subtype));
}

// Needs at + 4 bytes. The lowest byte comes first: 4D 4A 50 47 reads as 0x47504A4D,
// kCompressionMjpg.
uint32_t ReadLe32(std::span<const uint8_t> b, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= uint32_t(b[at + i]) << (8 * i);
    return v;
}

namespace {
uint16_t ReadLe16(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
} // namespace

BitmapHeader ReadBitmapHeader(std::span<const uint8_t> block) {
    BitmapHeader h;
    // A block of exactly 88 bytes passes; the last field read ends at byte 84.
    if (block.size() < kColoursOffset) return h;
    const size_t at = kBitmapHeaderOffset;
    h.width = int32_t(ReadLe32(block, at + 4));
    // The cast keeps the sign: 0xFFFFFE20 becomes -480.
    h.height = int32_t(ReadLe32(block, at + 8));
    h.planes = ReadLe16(block, at + 12);
    h.bitCount = ReadLe16(block, at + 14);
    h.compression = ReadLe32(block, at + 16);
    h.sizeImage = ReadLe32(block, at + 20);
    h.coloursUsed = ReadLe32(block, at + 32);
    return h;
}

std::vector<uint8_t> MakeBitmapInfoBlock(const BitmapHeader& h, size_t bytes) {
    // A smaller request grows to 88 bytes so that every write below fits. Fields not written stay
    // zero.
    std::vector<uint8_t> b(std::max(bytes, kColoursOffset), 0);
    const size_t at = kBitmapHeaderOffset;
    PutLe32(b, at, uint32_t(kBitmapHeaderBytes));
    PutLe32(b, at + 4, uint32_t(h.width));
    PutLe32(b, at + 8, uint32_t(h.height));
    b[at + 12] = uint8_t(h.planes);
    b[at + 13] = uint8_t(h.planes >> 8);
    b[at + 14] = uint8_t(h.bitCount);
    b[at + 15] = uint8_t(h.bitCount >> 8);
    PutLe32(b, at + 16, h.compression);
    PutLe32(b, at + 20, h.sizeImage);
    PutLe32(b, at + 32, h.coloursUsed);
    return b;
}

} // namespace media
