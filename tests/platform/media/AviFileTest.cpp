// The AVI reader: what it takes from a good movie, the frames it finds, the
// damaged movies it refuses (leaving its output alone), and the source's
// decoding of each frame coding into top-down RGB32 rows.
#include <gtest/gtest.h>

#include "platform/media/AviBuilder.h"

#include "platform/gpu/Gpu.h"
#include "platform/media/AviFile.h"
#include "platform/media/AviSource.h"

#include <cstring>
#include <functional>

namespace {

using mediatest::AviRecipe;
using mediatest::BuildAvi;
using mediatest::Solid;
using mediatest::UncompressedFrame;

// Pixels are 0xAARRGGBB. UncompressedFrame stores the low byte first, so a frame holds blue,
// green, red and, at 32 bits, the top byte.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

// Makes one solid frame per colour. As in the format header, the sign of the height gives the row
// order: positive is bottom-up, negative top-down. The other fields keep their defaults, so these
// movies run at 25 frames per second.
AviRecipe Uncompressed(int32_t width, int32_t height, uint16_t bits, std::vector<uint32_t> colours) {
    AviRecipe s;
    s.width = width;
    s.height = height;
    s.bitCount = bits;
    // The pixel helpers cast the height to size_t, so they need the row count without its sign; -2
    // would turn into a huge allocation.
    const int32_t rows = height < 0 ? -height : height;
    for (uint32_t c : colours)
        s.frames.push_back(UncompressedFrame(Solid(c, width, rows), width, rows, bits, height > 0));
    return s;
}

// Builds each movie, parses it and compares the result with values worked out by hand. Strides are
// rounded up to 4 bytes: three 24-bit pixels take 9 bytes and give 12. Frame times are in
// 100-nanosecond units: scale 1 over rate 25 gives 10,000,000 / 25 = 400,000.
TEST(AviParse, ReadsTheVideoStreamOfGoodMovies) {
    struct Case {
        const char* name;
        AviRecipe spec;
        media::AviCoding coding;
        bool bottomUp;
        size_t stride;
        media::RefTime frameDuration;
        size_t frames;
    };
    // The expected stride is 0 and bottomUp is false although the height is positive, since
    // neither describes JPEG data. The empty middle frame still counts, so three frames are
    // expected and later ones keep their numbers.
    AviRecipe mjpeg;
    mjpeg.compression = mediatest::kMjpg;
    mjpeg.bitCount = 24;
    mjpeg.width = 16, mjpeg.height = 8;
    mjpeg.frames = {
        mediatest::JpegFrame(Solid(kRed, 16, 8), 16, 8), {}, mediatest::JpegFrame(Solid(kBlue, 16, 8), 16, 8)};
    // With the sound first, the video is stream 1 and its chunks are named 01dc. A 00wb sound
    // chunk follows each frame and must not be counted as one.
    AviRecipe afterSound = Uncompressed(2, 2, 32, {kRed, kGreen});
    afterSound.soundStreamFirst = true;
    // Each frame sits in its own "rec " list together with a sound chunk, so the frames are found
    // only by looking inside those lists.
    AviRecipe inRecords = Uncompressed(2, 2, 32, {kRed, kGreen, kBlue});
    inRecords.recordLists = true;
    inRecords.soundStreamFirst = true;
    AviRecipe fromMainHeader = Uncompressed(2, 2, 32, {kRed});
    // A rate of 0 gives no usable frame time in the stream header, so the main header's value is
    // taken: 33,367 microseconds times 10 is 333,670 units.
    fromMainHeader.rate = 0;
    fromMainHeader.microsecondsPerFrame = 33'367;
    AviRecipe ntsc = Uncompressed(2, 2, 32, {kRed});
    // 10,000,000 * 1001 / 30,000 is 333,666.67, and the expected 333,666 shows that the fraction
    // is dropped, not rounded.
    ntsc.scale = 1001, ntsc.rate = 30'000;
    const Case cases[] = {
        {"24-bit bottom-up, rows padded", Uncompressed(3, 2, 24, {kRed, kGreen}), media::AviCoding::Rgb24, true, 12,
            400'000, 2},
        {"32-bit top-down", Uncompressed(4, -2, 32, {kRed}), media::AviCoding::Rgb32, false, 16, 400'000, 1},
        {"motion JPEG with an empty frame", mjpeg, media::AviCoding::Mjpeg, false, 0, 400'000, 3},
        {"video after a sound stream", afterSound, media::AviCoding::Rgb32, true, 8, 400'000, 2},
        {"frames in record lists", inRecords, media::AviCoding::Rgb32, true, 8, 400'000, 3},
        {"frame time from the main header", fromMainHeader, media::AviCoding::Rgb32, true, 8, 333'670, 1},
        {"frame time from scale and rate", ntsc, media::AviCoding::Rgb32, true, 8, 333'666, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = BuildAvi(c.spec);
        media::AviVideo v;
        // This and the frame count check below stop the test on failure, because the loop after
        // them indexes both the parsed frames and the recipe's frames.
        ASSERT_EQ(media::ParseAvi(file, v), media::AviError::None);
        EXPECT_EQ(v.width, c.spec.width);
        // The parsed height has no sign; the row order is reported apart from it, in bottomUp.
        EXPECT_EQ(v.height, c.spec.height < 0 ? -c.spec.height : c.spec.height);
        EXPECT_EQ(v.coding, c.coding);
        EXPECT_EQ(v.bottomUp, c.bottomUp);
        EXPECT_EQ(v.stride, c.stride);
        EXPECT_EQ(v.frameDuration, c.frameDuration);
        ASSERT_EQ(v.frames.size(), c.frames);
        for (size_t i = 0; i < v.frames.size(); ++i) {
            // The size is that of the data alone: the pad byte after an odd-sized JPEG frame does
            // not count.
            ASSERT_EQ(v.frames[i].size, c.spec.frames[i].size()) << i;
            EXPECT_LE(v.frames[i].offset + v.frames[i].size, file.size());
            if (v.frames[i].size) {
                // Offsets run from the start of the whole file, not from the movie list, so they
                // can be added to file.data() directly. Empty frames have no bytes to compare.
                EXPECT_EQ(std::memcmp(file.data() + v.frames[i].offset, c.spec.frames[i].data(), v.frames[i].size), 0);
            }
        }
    }
}

// Overwrites the 32-bit value that follows the first occurrence of a tag.
void PatchAfter(std::vector<uint8_t>& file, const char (&tag)[5], size_t offset, uint32_t value) {
    // Adding on the left keeps the test right for files under 4 bytes, where size() - 4 would wrap
    // around. The search goes byte by byte, so "LIST" finds the header list, the first one in the
    // file.
    for (size_t i = 0; i + 4 <= file.size(); ++i)
        if (std::memcmp(file.data() + i, tag, 4) == 0) {
            // The offset counts from the start of the tag: 0 replaces the tag itself, 4 the chunk
            // size behind it. Writing through a span changes the bytes in place and leaves the
            // file's length as it was. Four bytes must exist at that place.
            os::ByteWriter w(std::span<uint8_t>(file.data() + i + offset, 4));
            w.u32(value);
            return;
        }
    // FAIL returns from this helper only; the test that called it goes on, already marked as
    // failed.
    FAIL() << "no " << tag;
}

// Every case starts from the same good movie and does one kind of damage, either to the recipe
// before the file is built or to the finished bytes. The parser must report the expected error and
// leave the caller's AviVideo untouched.
TEST(AviParse, RefusesDamagedMoviesAndKeepsItsOutput) {
    using SpecDamage = std::function<void(AviRecipe&)>;
    using FileDamage = std::function<void(std::vector<uint8_t>&)>;
    struct Case {
        const char* name;
        SpecDamage spec;
        FileDamage file;
        media::AviError error;
    };
    // A null function means that this stage does no damage. Recipe damage leaves chunk sizes
    // consistent, so it reaches the checks on content; file damage can make sizes and tags
    // disagree with the data.
    const Case cases[] = {
        {"empty file", nullptr, [](std::vector<uint8_t>& f) { f.clear(); }, media::AviError::NotAvi},
        {"a WAVE form", nullptr, [](std::vector<uint8_t>& f) { std::memcpy(f.data() + 8, "WAVE", 4); },
            media::AviError::NotAvi},
        {"RIFF size past the end", nullptr, [](std::vector<uint8_t>& f) { f.resize(f.size() - 1); },
            media::AviError::Truncated},
        {"RIFF size 0xFFFFFFFF", nullptr, [](std::vector<uint8_t>& f) { PatchAfter(f, "RIFF", 4, 0xFFFFFFFFu); },
            media::AviError::Truncated},
        {"header list runs past the file", nullptr,
            [](std::vector<uint8_t>& f) { PatchAfter(f, "LIST", 4, 0x7FFFFFF0u); }, media::AviError::Truncated},
        {"stream header runs past its list", nullptr, [](std::vector<uint8_t>& f) { PatchAfter(f, "strh", 4, 4000); },
            media::AviError::Truncated},
        {"main header short", nullptr, [](std::vector<uint8_t>& f) { PatchAfter(f, "avih", 4, 8); },
            media::AviError::NoMainHeader},
        {"no main header", nullptr, [](std::vector<uint8_t>& f) { PatchAfter(f, "avih", 0, mediatest::Tag("xxxx")); },
            media::AviError::NoMainHeader},
        {"no video stream", nullptr, [](std::vector<uint8_t>& f) { PatchAfter(f, "vids", 0, mediatest::Tag("txts")); },
            media::AviError::NoVideoStream},
        {"video without a format", nullptr,
            [](std::vector<uint8_t>& f) { PatchAfter(f, "strf", 0, mediatest::Tag("strd")); },
            media::AviError::BadStreamHeader},
        {"stream header short", nullptr, [](std::vector<uint8_t>& f) { PatchAfter(f, "strh", 4, 20); },
            media::AviError::BadStreamHeader},
        {"16-bit frames", [](AviRecipe& s) { s.bitCount = 16; }, nullptr, media::AviError::UnsupportedCompression},
        {"another codec", [](AviRecipe& s) { s.compression = mediatest::Tag("XVID"); }, nullptr,
            media::AviError::UnsupportedCompression},
        {"zero width", [](AviRecipe& s) { s.width = 0; }, nullptr, media::AviError::BadFrameSize},
        {"zero height", [](AviRecipe& s) { s.height = 0; }, nullptr, media::AviError::BadFrameSize},
        {"width above the largest texture", [](AviRecipe& s) { s.width = int32_t(gpu::kMaxTextureSide) + 1; }, nullptr,
            media::AviError::BadFrameSize},
        {"top-down height above the largest texture",
            [](AviRecipe& s) { s.height = -int32_t(gpu::kMaxTextureSide) - 1; }, nullptr,
            media::AviError::BadFrameSize},
        {"no frame time", [](AviRecipe& s) { s.rate = 0, s.microsecondsPerFrame = 0; }, nullptr,
            media::AviError::BadFrameRate},
        {"no movie data", nullptr, [](std::vector<uint8_t>& f) { PatchAfter(f, "movi", 0, mediatest::Tag("mova")); },
            media::AviError::NoMovieData},
        {"more frames declared than the data holds", [](AviRecipe& s) { s.declaredFrames = 1'000'000; }, nullptr,
            media::AviError::TooManyFrames},
        {"record lists nested five deep",
            [](AviRecipe& s) {
                s.recordLists = false;
                // Copied now because s.frames is cleared below.
                std::vector<uint8_t> frame = s.frames[0];
                os::ByteWriter chunk;
                mediatest::PutChunk(chunk, mediatest::Tag("00db"), frame);
                std::vector<uint8_t> nested = chunk.take();
                // Each round wraps the data in one more list and adds 12 bytes: the tag, the size
                // and the type. The 32-byte frame is a 40-byte chunk, and after five rounds the
                // data is 100 bytes long.
                for (int depth = 0; depth < 5; ++depth) {
                    os::ByteWriter list;
                    mediatest::PutChunk(list, mediatest::Tag("LIST"), mediatest::List("rec ", nested));
                    nested = list.take();
                }
                // With no ordinary frames left, the nested lists are all that the movie data
                // holds. The frame inside them is valid, so the depth is what gets refused.
                s.frames.clear();
                s.extraMovieData = nested;
            },
            nullptr, media::AviError::NestedTooDeep},
        {"no frame", [](AviRecipe& s) { s.frames.clear(); }, nullptr, media::AviError::NoFrames},
        {"only empty frames",
            [](AviRecipe& s) {
                // Unlike the case above, the frame chunks exist here but hold no data; a movie
                // needs at least one frame with content.
                s.frames = {{}, {}};
            },
            nullptr, media::AviError::NoFrames},
        {"a frame one byte short", [](AviRecipe& s) { s.frames[1].pop_back(); }, nullptr, media::AviError::ShortFrame},
        {"a JPEG movie with a raw frame", [](AviRecipe& s) { s.compression = mediatest::kMjpg; }, nullptr,
            media::AviError::BadJpegFrame},
        {"a JPEG frame of another size",
            [](AviRecipe& s) {
                // The picture is a valid 8 x 8 JPEG, but the headers still say 4 x 2.
                s.compression = mediatest::kMjpg;
                s.frames = {mediatest::JpegFrame(Solid(kRed, 8, 8), 8, 8)};
            },
            nullptr, media::AviError::BadJpegFrame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two frames are needed because one case shortens the second: 4 x 2 pixels at 32 bits take
        // 32 bytes, and 31 must be refused even though the first frame is whole.
        AviRecipe s = Uncompressed(4, 2, 32, {kRed, kGreen});
        if (c.spec) c.spec(s);
        std::vector<uint8_t> file = BuildAvi(s);
        if (c.file) c.file(file);
        media::AviVideo v;
        // Marker values that this movie could not produce: a parse that filled in its output
        // before failing would leave width 4 or a different number of frames.
        v.width = 77;
        v.frames.push_back({1, 2});
        const media::AviError e = media::ParseAvi(file, v);
        EXPECT_EQ(e, c.error) << media::DescribeAviError(e);
        EXPECT_EQ(v.width, 77);
        EXPECT_EQ(v.frames.size(), 1u);
    }
}

// All six pixels differ, so swapped rows, mirrored columns or exchanged colour bytes would each
// show up. At 24 bits a row is 9 bytes padded to 12, and the padding must not leak into the
// output.
TEST(AviSourceFrames, DecodesEveryCodingIntoTopDownRgb32) {
    // Two rows of three pixels: the rows must come out in picture order.
    const std::vector<uint32_t> picture = {
        0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u, 0xFFD0E0F0u, 0xFF010203u};
    struct Case {
        const char* name;
        uint16_t bits;
        bool bottomUp;
    };
    const Case cases[] = {{"24-bit bottom-up", 24, true}, {"24-bit top-down", 24, false},
        {"32-bit bottom-up", 32, true}, {"32-bit top-down", 32, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AviRecipe s;
        s.width = 3;
        // The sign must agree with the order in which UncompressedFrame lays out the rows below.
        s.height = c.bottomUp ? 2 : -2;
        s.bitCount = c.bits;
        s.frames = {UncompressedFrame(picture, 3, 2, c.bits, c.bottomUp)};
        std::shared_ptr<media::AviSource> source;
        ASSERT_EQ(media::AviSource::FromBytes(BuildAvi(s), source, nullptr), media::kOk);
        std::vector<uint8_t> out;
        ASSERT_TRUE(source->DecodeFrame(0, out));
        ASSERT_EQ(out.size(), 3u * 2u * 4u);
        for (size_t i = 0; i < picture.size(); ++i) {
            uint32_t p = 0;
            std::memcpy(&p, out.data() + i * 4, 4);
            // The top byte is masked out because 24-bit frames have no fourth byte to take it
            // from.
            EXPECT_EQ(p & 0x00FFFFFFu, picture[i] & 0x00FFFFFFu) << i;
        }
    }
}

TEST(AviSourceFrames, DecodesJpegFramesAndSkipsEmptyOnes) {
    AviRecipe s;
    s.compression = mediatest::kMjpg;
    s.width = 16, s.height = 16;
    s.frames = {mediatest::JpegFrame(Solid(kGreen, 16, 16), 16, 16), {}};
    std::shared_ptr<media::AviSource> source;
    ASSERT_EQ(media::AviSource::FromBytes(BuildAvi(s), source, nullptr), media::kOk);
    std::vector<uint8_t> out;
    ASSERT_TRUE(source->DecodeFrame(0, out));
    ASSERT_EQ(out.size(), 16u * 16u * 4u);
    // JPEG is lossy, so each colour may be off by up to 8 from pure green. The fourth byte of each
    // pixel is not checked.
    for (size_t i = 0; i < out.size(); i += 4) {
        EXPECT_LE(out[i + 0], 8) << i; // blue
        EXPECT_GE(out[i + 1], 247) << i;
        EXPECT_LE(out[i + 2], 8) << i; // red
    }
    // Frame 1 exists but is empty, and frame 2 is past the end; both give false.
    EXPECT_FALSE(source->DecodeFrame(1, out));
    EXPECT_FALSE(source->DecodeFrame(2, out));
}

// The stored frames are 24-bit, yet the pin offers a single type, RGB32, since decoding converts
// every frame. The duration is the frame count times the frame time: 3 * 400,000 = 1,200,000
// units.
TEST(AviSourceFrames, OfferRgb32OfTheMovieSizeAndTime) {
    std::shared_ptr<media::AviSource> source;
    ASSERT_EQ(media::AviSource::FromBytes(BuildAvi(Uncompressed(6, 4, 24, {kRed, kGreen, kBlue})), source, nullptr),
        media::kOk);
    media::Pin* out = source->FindPin("Output");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->Direction(), media::PinDirection::Output);
    // The cast is valid for output pins only, hence the direction check before it.
    const auto types = static_cast<media::OutputPin*>(out)->MediaTypes();
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0], media::MakeVideoType(media::Subtype::RGB32, 6, 4, 400'000));
    EXPECT_EQ(source->Duration(), 3 * 400'000);
}

TEST(AviSourceFrames, AFileThatCannotBeReadCreatesNoSource) {
    std::shared_ptr<media::AviSource> source;
    media::AviError error = media::AviError::None;
    EXPECT_EQ(media::AviSource::Open("/nonexistent/kv-movie.avi", source, &error), media::kErrFileNotFound);
    EXPECT_EQ(source, nullptr);
    // Four bytes hold the RIFF tag but no size or form type, so the data is refused as not being
    // an AVI at all, and the source stays null.
    EXPECT_EQ(media::AviSource::FromBytes({'R', 'I', 'F', 'F'}, source, &error), media::kErrInvalidFileFormat);
    EXPECT_EQ(error, media::AviError::NotAvi);
    EXPECT_EQ(source, nullptr);
}

} // namespace
