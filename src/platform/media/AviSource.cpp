/*
 * Plays a parsed movie held in memory as a timed stream of RGB32 pictures. FromBytes has ParseAvi
 * build a frame table whose offsets point into the file's bytes, so the source keeps both
 * together. Pause starts one thread that runs Stream, which decodes frame after frame and hands
 * each to the output pin until the movie ends, a delivery fails or stopRequested_ is set. Stop
 * joins that thread, after which the start position may change.
 */
#include "platform/media/AviSource.h"

#include "platform/os/FileBytes.h"
#include "platform/os/Log.h"

#include <algorithm>
#include <cstring>

namespace media {

namespace {
constexpr int kOutputBytesPerPixel = 4; // RGB32
constexpr uint8_t kOpaque = 0xFF;
} // namespace

Result AviSource::Open(std::string_view nativePath, std::shared_ptr<AviSource>& out, AviError* error) {
    std::vector<uint8_t> bytes;
    const os::FileReadResult read = os::ReadRegularFile(nativePath, kMaxMovieFileBytes, bytes);
    if (read != os::FileReadResult::Ok) {
        KV_LOG_WARN("media", "movie %.*s: %s", int(nativePath.size()), nativePath.data(), os::DescribeFileRead(read));
        // A file that could not be read leaves `error` as the caller set it; the return value and
        // the log tell what happened.
        return read == os::FileReadResult::NotFound ? kErrFileNotFound : kErrFail;
    }
    AviError parsed = AviError::None;
    const Result r = FromBytes(std::move(bytes), out, &parsed);
    if (error) *error = parsed;
    if (Failed(r))
        KV_LOG_WARN("media", "movie %.*s: %s", int(nativePath.size()), nativePath.data(), DescribeAviError(parsed));
    return r;
}

Result AviSource::FromBytes(std::vector<uint8_t> bytes, std::shared_ptr<AviSource>& out, AviError* error) {
    AviVideo video;
    const AviError e = ParseAvi(bytes, video);
    if (error) *error = e;
    if (e != AviError::None) return kErrInvalidFileFormat;
    // The frame offsets count from the start of the bytes the source keeps.
    out.reset(new AviSource(std::move(bytes), std::move(video)));
    return kOk;
}

AviSource::AviSource(std::vector<uint8_t> bytes, AviVideo video) : bytes_(std::move(bytes)), video_(std::move(video)) {}

AviSource::~AviSource() {
    // The graph stops its filters before it lets them go; a source used on
    // its own is stopped here.
    stopRequested_ = true;
    JoinStream();
}

std::vector<Pin*> AviSource::Pins() { return {&output_}; }

std::vector<MediaType> AviSource::Output::MediaTypes() const {
    const AviVideo& v = source_.video_;
    return {MakeVideoType(Subtype::RGB32, v.width, v.height, v.frameDuration)};
}

RefTime AviSource::Duration() const { return RefTime(video_.frames.size()) * video_.frameDuration; }

Result AviSource::SetStartPosition(RefTime position) {
    if (State() != FilterState::Stopped) return kErrWrongState;
    // Duration() itself is allowed: Stream then begins past the last frame and sends just the end
    // of stream.
    startPosition_ = std::clamp<RefTime>(position, 0, Duration());
    return kOk;
}

Result AviSource::Stop() {
    // The flag must be set before the join: Stream looks at it once a frame, and without it the
    // join would wait for the rest of the movie.
    stopRequested_ = true;
    JoinStream();
    SetState(FilterState::Stopped);
    return kOk;
}

Result AviSource::Pause() {
    // A thread that has run to its end stays joinable until it is joined, so Pause after the last
    // frame does not start the movie again; Stop has to come between.
    if (!thread_.joinable()) {
        stopRequested_ = false;
        thread_ = std::thread([this] { Stream(); });
    }
    SetState(FilterState::Paused);
    return kOk;
}

Result AviSource::Run(RefTime) {
    if (!thread_.joinable()) {
        const Result r = Pause();
        if (Failed(r)) return r;
    }
    SetState(FilterState::Running);
    return kOk;
}

void AviSource::JoinStream() {
    if (thread_.joinable()) thread_.join();
}

bool AviSource::DecodeFrame(size_t index, std::vector<uint8_t>& out) {
    if (index >= video_.frames.size()) return false;
    const AviFrame& f = video_.frames[index];
    if (f.size == 0) return false;
    const std::span<const uint8_t> data(bytes_.data() + f.offset, f.size); // checked by the parser
    const size_t w = size_t(video_.width), h = size_t(video_.height);
    const size_t rowBytes = w * kOutputBytesPerPixel;
    out.resize(rowBytes * h);
    if (video_.coding == AviCoding::Mjpeg)
        return jpeg_.DecodeRgb32(data, video_.width, video_.height, out.data(), rowBytes);
    for (size_t y = 0; y < h; ++y) {
        // Each row is addressed afresh through the stride, which skips the padding. Bottom-up with
        // h = 4, output row 0 comes from stored row 3 and output row 3 from stored row 0.
        const uint8_t* src = data.data() + (video_.bottomUp ? h - 1 - y : y) * video_.stride;
        uint8_t* dst = out.data() + y * rowBytes;
        if (video_.coding == AviCoding::Rgb32) {
            std::memcpy(dst, src, rowBytes);
            continue;
        }
        for (size_t x = 0; x < w; ++x, src += 3, dst += kOutputBytesPerPixel) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = kOpaque;
        }
    }
    return true;
}

void AviSource::Stream() {
    const RefTime duration = video_.frameDuration;
    std::vector<uint8_t> picture;
    // With a frame time of 100 and a start position of 250, i begins at 2; that frame is stamped
    // 200 - 250 = -50 to 50, so the picture showing at the start position is sent too.
    for (size_t i = size_t(startPosition_ / duration);; ++i) {
        if (stopRequested_) return;
        if (i >= video_.frames.size()) {
            output_.DeliverEndOfStream();
            return;
        }
        if (!DecodeFrame(i, picture)) {
            // An empty frame is normal and passes silently. The flag is not reset, so a source
            // logs at most one undecodable frame.
            if (video_.frames[i].size != 0 && !warnedUndecodable_) {
                warnedUndecodable_ = true;
                KV_LOG_WARN("media", "movie frame %zu cannot be decoded; the picture before it stays", i);
            }
            continue;
        }
        MediaSample sample;
        sample.data = picture;
        sample.start = RefTime(i) * duration - startPosition_;
        sample.stop = sample.start + duration;
        if (Failed(output_.Deliver(sample))) return;
    }
}

} // namespace media
