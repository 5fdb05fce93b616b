#pragma once
// The source filter of an AVI movie: one output pin "Output" that sends the
// video stream as RGB32 samples (motion-JPEG frames decoded, 24-bit frames
// widened, rows turned top-down), one sample per frame stamped with its
// stream time. An empty frame or a frame the decoder cannot read sends
// nothing, so the picture before it stays.
#include "platform/media/AviFile.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/Jpeg.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

namespace media {

// The largest movie file read.
inline constexpr uint64_t kMaxMovieFileBytes = 512ull << 20;

class AviSource final : public Filter, public SeekableSource {
public:
    static constexpr const char* kOutputPinName = "Output";

    // Reads and checks a movie file. On failure `out` is unchanged and
    // `error` (when given) tells what is wrong with a file that was read.
    [[nodiscard]] static Result Open(std::string_view nativePath, std::shared_ptr<AviSource>& out, AviError* error);
    // The same from the file's bytes, which the source keeps.
    [[nodiscard]] static Result FromBytes(std::vector<uint8_t> bytes, std::shared_ptr<AviSource>& out, AviError* error);
    ~AviSource() override;

    std::vector<Pin*> Pins() override;
    Result Stop() override;
    Result Pause() override;
    Result Run(RefTime start) override;

    RefTime Duration() const override;
    Result SetStartPosition(RefTime position) override;

    const AviVideo& Video() const { return video_; }
    // Frame `index` as top-down RGB32 rows into `out` (width × height × 4
    // bytes); false for an empty frame or one the decoder cannot read. The
    // streaming thread's: call it only while the source is stopped.
    [[nodiscard]] bool DecodeFrame(size_t index, std::vector<uint8_t>& out);

private:
    class Output final : public OutputPin {
    public:
        explicit Output(AviSource& owner) : OutputPin(owner, kOutputPinName), source_(owner) {}
        std::vector<MediaType> MediaTypes() const override;

    private:
        AviSource& source_;
    };

    AviSource(std::vector<uint8_t> bytes, AviVideo video);
    void Stream();
    void JoinStream();

    std::vector<uint8_t> bytes_;
    AviVideo video_;
    Output output_{*this};
    JpegDecoder jpeg_; // the streaming thread's (DecodeFrame's)
    RefTime startPosition_ = 0;
    std::thread thread_;
    std::atomic<bool> stopRequested_{false};
    bool warnedUndecodable_ = false;
};

} // namespace media
