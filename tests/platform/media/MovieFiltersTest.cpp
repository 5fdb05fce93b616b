// The movie filters: frames of a known pattern pushed through "MJPEG Encode"
// (or straight), "AVI Mux" and "File Writer" into a file that the AVI reader
// reads back; the OpenDML forms and indexes the mux writes; the writer's
// safe replace.
#include "support/TempFolder.h"

#include "platform/media/AviFile.h"
#include "platform/media/AviSource.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/Jpeg.h"
#include "platform/media/MovieFilters.h"
#include "platform/os/FileBytes.h"
#include "platform/shell/SurfaceTable.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

using media::Result;

// Records numbered pattern frames through a filter graph and checks the file that comes out, both
// through the AVI reader and byte by byte. Chain builds and connects the filters, and Record runs
// the graph, pushes the frames, ends the stream and stops; the finished file is examined only
// after that. Pushing happens on the test's own thread, so a failure further down the chain comes
// back as the result of Push. PatternPixel links both ends, as the expected pixels are computed
// again from position and frame number. The byte helpers read little-endian values and check no
// bounds, so an offset has to lie inside the buffer.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// The high half is widened before the shift; shifting a 32-bit value by 32 would be undefined.
uint64_t U64(const std::vector<uint8_t>& b, size_t at) { return U32(b, at) | uint64_t(U32(b, at + 4)) << 32; }
std::string Tag(const std::vector<uint8_t>& b, size_t at) {
    return std::string(b.begin() + long(at), b.begin() + long(at + 4));
}

// A failed read gives an empty vector, never a partly filled one, so a test can check for empty
// before it uses offsets.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::vector<uint8_t> out;
    if (os::ReadRegularFile(path, 1u << 28, out) != os::FileReadResult::Ok) out.clear();
    return out;
}

// Counts every entry of the folder whatever its name, which is how a left-over temp file shows up.
int FilesIn(const std::string& folder) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

// Pixel (x, y) of frame k: smooth ramps that move with k, in X8R8G8B8
// (no wrap from 255 to 0, which JPEG would blur).
uint32_t PatternPixel(int x, int y, int k) {
    // No channel may pass 255, or it would spill into the next one. The largest use is 96 x 64
    // with k = 29: red 95 * 2 + 29 = 219, green 63 * 3 = 189, blue 95 + 63 + 58 = 216. Check these
    // sums before using larger frames or more of them.
    return uint32_t(x * 2 + k) << 16 | uint32_t(y * 3) << 8 | uint32_t(x + y + k * 2);
}

// A source the test pushes frames through on its own thread: one output pin
// of an uncompressed RGB type as the capture plug-in offers it (a bitmap
// header, rows bottom-up and padded to 4 bytes).
class PushSource final : public media::Filter {
public:
    class Out final : public media::OutputPin {
    public:
        explicit Out(PushSource& s) : OutputPin(s, "Out"), source_(s) {}
        // Reads the type when asked, not when the pin is made, since the source fills it in only
        // in its constructor's body.
        std::vector<media::MediaType> MediaTypes() const override { return {source_.type}; }

    private:
        PushSource& source_;
    };

    PushSource(media::Subtype subtype, int32_t w, int32_t ht) : width(w), height(ht) {
        const struct {
            media::Subtype subtype;
            shell::DibFormat format;
        } formats[] = {{media::Subtype::RGB32, shell::DibFormat::RGB32},
            {media::Subtype::RGB24, shell::DibFormat::RGB24}, {media::Subtype::RGB555, shell::DibFormat::RGB555}};
        // A subtype outside the table leaves format at its RGB32 default, so a new subtype needs a
        // row here.
        for (const auto& f : formats)
            if (f.subtype == subtype) format = f.format;
        media::BitmapHeader h;
        h.width = w;
        // A positive height in a bitmap header means that the rows run bottom-up.
        h.height = height;
        h.planes = 1;
        h.bitCount = uint16_t(shell::DibBitCount(format));
        h.compression = media::kCompressionRgb;
        // For 32 x 24 in RGB24 a row is 96 bytes and the image 2,304. The same number becomes the
        // sample size below, so type and header agree.
        h.sizeImage = uint32_t(shell::DibStride(w, h.bitCount) * height);
        type.major = media::MajorType::Video;
        type.subtype = subtype;
        type.formatType = media::FormatType::BitmapInfo;
        type.formatBlock = media::MakeBitmapInfoBlock(h, media::kVideoInfoBytes);
        type.fixedSizeSamples = true;
        type.sampleSize = h.sizeImage;
    }
    std::vector<media::Pin*> Pins() override { return {&out}; }
    // The source has no thread to start or end, so the three state changes only record the state;
    // frames move when the test calls Push.
    Result Stop() override {
        SetState(media::FilterState::Stopped);
        return media::kOk;
    }
    Result Pause() override {
        SetState(media::FilterState::Paused);
        return media::kOk;
    }
    Result Run(media::RefTime) override {
        SetState(media::FilterState::Running);
        return media::kOk;
    }
    // Frame k of the pattern as the sample's rows.
    Result Push(int k, media::RefTime duration) {
        std::vector<uint32_t> pixels(size_t(width * height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels[size_t(y * width + x)] = PatternPixel(x, y, k);
        // The surface is top-down with a pitch of width pixels; the copy below turns it into the
        // rows of the offered format.
        const shell::SurfaceDC dc{pixels.data(), width, width, height};
        std::vector<uint8_t> rows(size_t(shell::DibStride(width, shell::DibBitCount(format)) * height));
        if (!shell::CopySurfaceToDib(dc, {0, 0, width, height}, width, height, format, rows)) return media::kErrFail;
        // The samples follow each other without a gap: at 333,333 a frame, k = 1 runs from 333,333
        // to 666,666. The result is that of the delivery, so a refused or failed sample is visible
        // to the caller.
        return out.Deliver(media::MediaSample{rows, k * duration, (k + 1) * duration});
    }

    int32_t width, height;
    shell::DibFormat format = shell::DibFormat::RGB32;
    media::MediaType type;
    Out out{*this};
};

struct Chain {
    media::FilterGraph graph;
    std::shared_ptr<PushSource> source;
    std::shared_ptr<media::Filter> encoder, muxFilter, writerFilter;
    // Plain views of muxFilter and writerFilter, which keep the objects alive. The casts in the
    // constructor rely on the class id passed to MakeMovieFilter.
    media::AviMux* mux = nullptr;
    media::FileWriter* writer = nullptr;

    // Uses EXPECT throughout because the ASSERT macros return from the function, which a
    // constructor does not allow.
    Chain(media::Subtype subtype, int32_t w, int32_t h, bool compressed, const std::string& path) {
        source = std::make_shared<PushSource>(subtype, w, h);
        EXPECT_EQ(media::MakeMovieFilter(media::CLSID_MJPGEnc, encoder), media::kOk);
        EXPECT_EQ(media::MakeMovieFilter(media::CLSID_AviDest, muxFilter), media::kOk);
        EXPECT_EQ(media::MakeMovieFilter(media::CLSID_FileWriter, writerFilter), media::kOk);
        mux = static_cast<media::AviMux*>(muxFilter.get());
        writer = static_cast<media::FileWriter*>(writerFilter.get());
        EXPECT_EQ(graph.AddFilter(source, "source"), media::kOk);
        EXPECT_EQ(graph.AddFilter(encoder, "MJPEG Encode"), media::kOk);
        EXPECT_EQ(graph.AddFilter(muxFilter, "AVI Mux"), media::kOk);
        EXPECT_EQ(graph.AddFilter(writerFilter, "File Writer"), media::kOk);
        EXPECT_EQ(writer->SetFileName(path), media::kOk);
        // The pin to connect next. Without compression it goes straight to the mux and the encoder
        // stays in the graph unconnected, which must not keep the graph from running. With
        // compression it moves on to the encoder's output: pin 0 is the input, pin 1 the output.
        media::Pin* from = &source->out;
        if (compressed) {
            EXPECT_EQ(graph.Connect(from, encoder->Pins()[0]), media::kOk);
            from = encoder->Pins()[1];
        }
        EXPECT_EQ(graph.Connect(from, mux->Pins()[0]), media::kOk);
        EXPECT_EQ(graph.Connect(mux->Pins()[1], writer->Pins()[0]), media::kOk);
    }
    // Runs, pushes `frames` frames and ends the stream.
    void Record(int frames, media::RefTime duration = 333'333) {
        ASSERT_EQ(graph.Run(), media::kOk);
        for (int k = 0; k < frames; ++k) ASSERT_EQ(source->Push(k, duration), media::kOk) << k;
        // The end of the stream goes down the chain while the graph still runs; only then is it
        // stopped.
        source->out.DeliverEndOfStream();
        ASSERT_EQ(graph.Stop(), media::kOk);
    }
};

TEST(MovieFiltersTest, ThirtyFramesReadBackThroughTheAviSourceInBothChains) {
    kvtest::TempFolder folder("movie");
    constexpr int32_t kW = 96, kH = 64;
    // Uncompressed frames must come back exactly, hence a tolerance of 0; JPEG is lossy and gets
    // some room in each channel.
    const struct {
        media::Subtype subtype;
        bool compressed;
        media::AviCoding coding;
        int tolerance; // per channel
    } cases[] = {
        {media::Subtype::RGB24, false, media::AviCoding::Rgb24, 0},
        {media::Subtype::RGB32, false, media::AviCoding::Rgb32, 0},
        {media::Subtype::RGB24, true, media::AviCoding::Mjpeg, 24},
        {media::Subtype::RGB555, true, media::AviCoding::Mjpeg, 24},
        {media::Subtype::RGB32, true, media::AviCoding::Mjpeg, 24},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        // Every case writes its own file, so the number of files at the end must equal the number
        // of cases.
        const std::string path = folder.File("m" + std::to_string(n++) + ".avi");
        Chain chain(c.subtype, kW, kH, c.compressed, path);
        chain.Record(30);
        EXPECT_EQ(chain.writer->LastResult(), media::kOk);
        EXPECT_EQ(chain.mux->FrameCount(), 30u);
        std::shared_ptr<media::AviSource> source;
        media::AviError error = media::AviError::None;
        ASSERT_EQ(media::AviSource::Open(path, source, &error), media::kOk) << media::DescribeAviError(error);
        const media::AviVideo& v = source->Video();
        EXPECT_EQ(v.width, kW);
        EXPECT_EQ(v.height, kH);
        EXPECT_EQ(v.coding, c.coding);
        EXPECT_EQ(v.frameDuration, 333'333);
        ASSERT_EQ(v.frames.size(), 30u);
        std::vector<uint8_t> frame;
        // The first, one middle and the last frame, so a shift in the frame order would show.
        for (int k : {0, 17, 29}) {
            ASSERT_TRUE(source->DecodeFrame(size_t(k), frame)) << k;
            int worst = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    uint32_t want = PatternPixel(x, y, k);
                    if (c.subtype == media::Subtype::RGB555) {
                        // The 555 frame carries 5 bits a channel, widened again.
                        uint32_t widened = 0;
                        for (int s : {0, 8, 16}) {
                            // Keeps the top 5 bits and repeats the highest of them below: 200 >> 3
                            // = 25, then 25 << 3 | 25 >> 2 = 200 | 6 = 206. Without this the loss
                            // of the 555 format would be counted as JPEG error.
                            const uint32_t v = (want >> s & 0xFF) >> 3;
                            widened |= (v << 3 | v >> 2) << s;
                        }
                        want = widened;
                    }
                    // Decoded frames have 4 bytes a pixel with the top row first. Byte 0 is blue,
                    // the low byte of the wanted pixel; the fourth byte is not compared.
                    const uint8_t* p = frame.data() + size_t(y * kW + x) * 4;
                    for (int ch = 0; ch < 3; ++ch)
                        worst = std::max(worst, std::abs(int(p[ch]) - int(want >> (8 * ch) & 0xFF)));
                }
            EXPECT_LE(worst, c.tolerance) << "frame " << k;
        }
    }
    EXPECT_EQ(FilesIn(folder.path()), int(std::size(cases))) << "no temp file is left";
}

// The file's top-level forms and what their indexes say.
struct Forms {
    std::vector<std::string> types;       // "AVI ", "AVIX" ...
    std::vector<uint64_t> offsets, sizes; // of each form
};
Forms ReadForms(const std::vector<uint8_t>& f) {
    Forms forms;
    size_t at = 0;
    // A form needs 12 bytes to be read: the tag, the size and the type.
    while (at + 12 <= f.size() && Tag(f, at) == "RIFF") {
        forms.types.push_back(Tag(f, at + 8));
        forms.offsets.push_back(at);
        forms.sizes.push_back(U32(f, at + 4));
        // The size field does not count the tag and itself, hence the 8 more to reach the next
        // form. A size that is wrong in either direction makes the end check below fail.
        at += 8 + U32(f, at + 4);
    }
    EXPECT_EQ(at, f.size()) << "the forms end where the file ends";
    return forms;
}

// Compares bytes at every offset and knows nothing of chunks, so it returns the first match from
// the given place on, or npos.
size_t Find(const std::vector<uint8_t>& f, const std::string& tag, size_t from = 0) {
    for (size_t i = from; i + 4 <= f.size(); ++i)
        if (Tag(f, i) == tag) return i;
    return std::string::npos;
}

TEST(MovieFiltersTest, FormsPastTheLimitGoOnInAvixFormsListedByTheSuperIndex) {
    kvtest::TempFolder folder("movie");
    constexpr int32_t kW = 32, kH = 24; // 2,304 bytes a frame
    for (bool compatibility : {false, true}) {
        SCOPED_TRACE(compatibility);
        const std::string path = folder.File(compatibility ? "old.avi" : "new.avi");
        Chain chain(media::Subtype::RGB24, kW, kH, false, path);
        ASSERT_EQ(chain.mux->SetOutputCompatibilityIndex(compatibility), media::kOk);
        // A frame takes 2,304 bytes and an 8-byte chunk header, 2,312 in all, so at most 8 fit
        // into 20,000 bytes. Thirty frames therefore need at least 4 forms, which the check on the
        // number of types expects.
        constexpr uint64_t kLimit = 20'000;
        chain.mux->SetRiffLimit(kLimit);
        chain.Record(30, 666'666);
        const std::vector<uint8_t> f = ReadAll(path);
        ASSERT_FALSE(f.empty());
        const Forms forms = ReadForms(f);
        ASSERT_GE(forms.types.size(), 4u);
        EXPECT_EQ(forms.types[0], "AVI ");
        for (size_t i = 1; i < forms.types.size(); ++i) EXPECT_EQ(forms.types[i], "AVIX") << i;
        // The 8 bytes of tag and size belong to the form as well, so they count towards the limit.
        for (size_t i = 0; i < forms.types.size(); ++i) EXPECT_LE(forms.sizes[i] + 8, kLimit) << i;

        // The super index lists one standard index per form, whose entries
        // point at the frames' data in order.
        const size_t indx = Find(f, "indx");
        ASSERT_NE(indx, std::string::npos);
        // Offsets here count from the chunk's tag: 8 bytes of tag and size, 4 bytes of index
        // settings, then the number of entries in use.
        const uint32_t used = U32(f, indx + 12);
        ASSERT_EQ(used, forms.types.size());
        uint32_t total = 0;
        int k = 0;
        for (uint32_t i = 0; i < used; ++i) {
            // The entries start after the chunk header and 24 bytes of index header, 16 bytes
            // each: a 64-bit file offset, the size of the index chunk and the number of frames it
            // covers. Entry 1 is thus at indx + 48.
            const size_t e = indx + 8 + 24 + 16 * i;
            const uint64_t ix = U64(f, e);
            EXPECT_EQ(Tag(f, ix), "ix00");
            EXPECT_EQ(U32(f, e + 8), U32(f, ix + 4) + 8) << "the entry holds the chunk's size";
            // Each standard index has to lie within the form that it describes.
            EXPECT_GE(ix, forms.offsets[i]);
            EXPECT_LT(ix, forms.offsets[i] + forms.sizes[i]);
            const uint32_t frames = U32(f, e + 12);
            EXPECT_EQ(U32(f, ix + 12), frames);
            // The 64-bit base is added to the 32-bit offsets in the 8-byte entries, which start 32
            // bytes into the chunk.
            const uint64_t base = U64(f, ix + 20);
            for (uint32_t j = 0; j < frames; ++j, ++k) {
                const uint64_t data = base + U32(f, ix + 32 + 8 * j);
                // Entries of a standard index point at the frame's data, so its tag stands 8 bytes
                // earlier.
                EXPECT_EQ(Tag(f, data - 8), "00db");
                EXPECT_EQ(U32(f, ix + 36 + 8 * j), uint32_t(kW * 3 * kH));
                // The top row of frame k is the file's last row of it.
                const uint8_t* top = f.data() + data + size_t(kH - 1) * kW * 3;
                // The first byte is blue, which at (0, 0) is 2 * k: 0 for the first frame, 58 for
                // the last. As k runs on from form to form, a lost, repeated or swapped frame is
                // noticed.
                EXPECT_EQ(top[0], uint8_t(PatternPixel(0, 0, k)));
            }
            total += frames;
        }
        EXPECT_EQ(total, 30u);
        // The rate from the samples' times: 666,666 / 10,000,000 s a frame, reduced.
        const size_t strh = Find(f, "strh");
        // The common factor is 2, which gives 5,000,000 / 333,333, about 15 frames a second.
        // Scale, rate and length stand 20, 24 and 32 bytes into the stream header.
        EXPECT_EQ(U32(f, strh + 8 + 20), 333'333u);
        EXPECT_EQ(U32(f, strh + 8 + 24), 5'000'000u);
        EXPECT_EQ(U32(f, strh + 8 + 32), 30u) << "the stream's length counts every form's frames";
        const size_t dmlh = Find(f, "dmlh");
        EXPECT_EQ(U32(f, dmlh + 8), 30u);
        // The old index only with the compatibility flag, in the first form.
        const size_t idx1 = Find(f, "idx1");
        if (!compatibility) {
            EXPECT_EQ(idx1, std::string::npos);
            // Bit 0x10 of the main header's flags has to go with the old index: clear without it,
            // set with it.
            EXPECT_EQ(U32(f, Find(f, "avih") + 8 + 12) & 0x10u, 0u);
            continue;
        }
        ASSERT_NE(idx1, std::string::npos);
        EXPECT_LT(idx1, forms.sizes[0]);
        EXPECT_EQ(U32(f, Find(f, "avih") + 8 + 12) & 0x10u, 0x10u);
        // The frame count in the super index's first entry, that is, the frames of the first form.
        // The old index covers just these, with 16 bytes for each.
        const uint32_t first = U32(f, indx + 8 + 24 + 12);
        EXPECT_EQ(U32(f, idx1 + 4), first * 16);
        EXPECT_EQ(U32(f, Find(f, "avih") + 8 + 16), first) << "the main header counts the first form";
        const size_t movi = Find(f, "movi");
        for (uint32_t j = 0; j < first; ++j) {
            const size_t e = idx1 + 8 + 16 * j;
            EXPECT_EQ(Tag(f, e), "00db");
            // Unlike the standard index, an old entry points at the chunk's tag and not at its
            // data, and counts from "movi": a frame right behind the list's type would have offset
            // 4.
            EXPECT_EQ(Tag(f, movi + U32(f, e + 8)), "00db") << "offsets count from the list's type";
        }
    }
}

TEST(MovieFiltersTest, TheEncoderRefusesTypesThatDoNotMatchTheirRows) {
    // A valid type to start from: 16 pixels of 3 bytes make rows of 48 bytes, and 8 rows an image
    // of 384. The source itself is needed only for this line.
    auto base = PushSource(media::Subtype::RGB24, 16, 8).type;
    std::shared_ptr<media::Filter> encoder;
    ASSERT_EQ(media::MakeMovieFilter(media::CLSID_MJPGEnc, encoder), media::kOk);
    auto* in = static_cast<media::InputPin*>(encoder->Pins()[0]);
    EXPECT_EQ(in->CheckMediaType(base), media::kOk);
    // Each row spoils one field and leaves the rest valid, so a refusal can only be due to that
    // field. The image size, for instance, becomes 385 where 384 is right.
    const struct {
        const char* what;
        size_t at; // in the bitmap header
        uint32_t value;
    } wrong[] = {
        {"bits of another subtype", 14, 32},
        {"a compression", 16, media::kCompressionMjpg},
        {"two planes", 12, 2},
        {"an image size of another stride", 20, 16 * 3 * 8 + 1},
        {"no width", 4, 0},
        {"a width past the largest side", 4, uint32_t(media::kMaxMovieFrameSide + 1)},
    };
    for (const auto& w : wrong) {
        media::MediaType t = base;
        // Planes and bit count are 16-bit fields side by side. Writing four bytes at 12 would also
        // set the bit count to 0, and the case would no longer test the planes alone.
        if (w.at == 12 || w.at == 14) {
            t.formatBlock[media::kBitmapHeaderOffset + w.at] = uint8_t(w.value);
            t.formatBlock[media::kBitmapHeaderOffset + w.at + 1] = uint8_t(w.value >> 8);
        } else {
            for (size_t i = 0; i < 4; ++i)
                t.formatBlock[media::kBitmapHeaderOffset + w.at + i] = uint8_t(w.value >> (8 * i));
        }
        EXPECT_TRUE(media::Failed(in->CheckMediaType(t))) << w.what;
    }
    media::MediaType shortBlock = base;
    // One byte short of where the colours would start, so the header before them is incomplete.
    shortBlock.formatBlock.resize(media::kColoursOffset - 1);
    EXPECT_TRUE(media::Failed(in->CheckMediaType(shortBlock)));
    media::MediaType mjpg = base;
    mjpg.subtype = media::Subtype::MJPG;
    EXPECT_TRUE(media::Failed(in->CheckMediaType(mjpg)));
}

TEST(MovieFiltersTest, AWriterThatCannotFinishKeepsTheOldFileAndLeavesNoTempFile) {
    kvtest::TempFolder folder("movie");
    const std::string path = folder.File("old.avi");
    // Content that no movie would have, so any write to the old file is seen.
    const std::vector<uint8_t> old(1000, 0xAB);
    ASSERT_TRUE(os::ReplaceFileBytes(path, old));
    {
        Chain chain(media::Subtype::RGB24, 64, 48, false, path);
        ASSERT_EQ(chain.graph.Run(), media::kOk);
        ASSERT_EQ(chain.source->Push(0, 333'333), media::kOk);
        EXPECT_EQ(FilesIn(folder.path()), 2) << "the movie goes to a temp file first";
        // The next frame cannot be written: the file-size limit stands in
        // for a full disk.
        rlimit previous{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
        // A write past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write fails with an error that the writer can report.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = previous;
        // A frame is 64 * 3 * 48 = 9,216 bytes: the first is below the limit, two need 18,432.
        // Only the soft limit is lowered, so the old value can be put back without extra rights.
        small.rlim_cur = 12'000;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const Result pushed = chain.source->Push(1, 333'333);
        // The limit holds for the whole process, so it is lifted before anything else is checked
        // or written.
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &previous), 0);
        std::signal(SIGXFSZ, previousHandler);
        EXPECT_TRUE(Failed(pushed));
        // Ending the stream and stopping after the failure must not put the unfinished movie in
        // the old file's place.
        chain.source->out.DeliverEndOfStream();
        ASSERT_EQ(chain.graph.Stop(), media::kOk);
        EXPECT_EQ(ReadAll(path), old);
        EXPECT_EQ(FilesIn(folder.path()), 1) << "the temp file went with the failure";
        media::MediaEventRecord event;
        ASSERT_TRUE(chain.graph.GetEvent(event));
        EXPECT_EQ(event.code, media::EventCode::ErrorAbort);
        // The event carries the same result that the failing push returned, so an owner that sees
        // only events learns the cause.
        EXPECT_EQ(Result(event.param), pushed);
    }
    // A missing folder fails the start with its result, as do other errors.
    Chain missing(media::Subtype::RGB24, 16, 8, false, folder.File("none/x.avi"));
    // Naming and connecting succeed with such a path; the failure comes when the graph starts. The
    // file count below shows that the missing folder is not created.
    EXPECT_EQ(missing.graph.Run(), media::kErrPathNotFound);
    EXPECT_EQ(missing.writer->LastResult(), media::kErrPathNotFound);
    EXPECT_EQ(FilesIn(folder.path()), 1);

    // Two codes may share a result, as ENOSPC and EDQUOT do; EXDEV stands for the codes without a
    // result of their own, which become the general failure.
    const struct {
        int error;
        Result result;
    } table[] = {{ENOENT, media::kErrPathNotFound}, {EACCES, media::kErrAccessDenied}, {EROFS, media::kErrWriteProtect},
        {ENOSPC, media::kErrDiskFull}, {EDQUOT, media::kErrDiskFull}, {EMFILE, media::kErrTooManyOpenFiles},
        {EIO, media::kErrIoDevice}, {EXDEV, media::kErrFail}};
    for (const auto& row : table) EXPECT_EQ(media::ResultFromErrno(row.error), row.result) << row.error;
}

} // namespace
