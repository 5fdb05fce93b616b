#pragma once
// The filters that turn captured frames into a movie file:
//   "MJPEG Encode": uncompressed RGB frames (32, 24 or 555 bits, bottom-up
//     rows padded to 4 bytes, or top-down for a negative height) in, one
//     baseline JPEG picture per frame out;
//   "AVI Mux": one video stream in (motion JPEG or uncompressed RGB), the
//     bytes of an OpenDML AVI file out as a byte stream (each sample's start
//     is its offset in the file);
//   "File Writer": the byte stream into a file, which replaces the named file
//     only once the whole movie is written and synced.
// They are made by class id like the filters of plug-ins (MakeMovieFilter),
// and run on the streaming thread of the source that feeds them.
#include "platform/media/ComObject.h"
#include "platform/media/FilterGraph.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace media {

inline constexpr Guid CLSID_AviDest{0xE2510970, 0xF137, 0x11CE, {0x8B, 0x67, 0x00, 0xAA, 0x00, 0xA3, 0xF1, 0xA6}};
inline constexpr Guid CLSID_FileWriter{0x8596E5F0, 0x0DA5, 0x11D0, {0xBD, 0x21, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr Guid CLSID_MJPGEnc{0xB80AB0A0, 0x7416, 0x11D2, {0x9E, 0xEB, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};

// The picture quality of the encoder's frames (1 to 100).
inline constexpr int kMovieJpegQuality = 85;
// The largest frame side the movie filters take.
inline constexpr int32_t kMaxMovieFrameSide = 16'384;

// Results of file errors, as the system's codes of the same meaning.
inline constexpr Result kErrAccessDenied = Result{int32_t(0x80070005u)};
inline constexpr Result kErrPathNotFound = Result{int32_t(0x80070003u)};
inline constexpr Result kErrWriteProtect = Result{int32_t(0x80070013u)};
inline constexpr Result kErrSharingViolation = Result{int32_t(0x80070020u)};
inline constexpr Result kErrLockViolation = Result{int32_t(0x80070021u)};
inline constexpr Result kErrDiskFull = Result{int32_t(0x80070070u)};
inline constexpr Result kErrTooManyOpenFiles = Result{int32_t(0x80070004u)};
inline constexpr Result kErrIoDevice = Result{int32_t(0x8007045Du)};
// The result of an errno (kErrFail for one without its own code).
Result ResultFromErrno(int error);

// Makes one of the three filters by class id: kOk, or
// kErrClassNotRegistered for another id.
[[nodiscard]] Result MakeMovieFilter(const Guid& clsid, std::shared_ptr<Filter>& out);

// Where an uncompressed RGB video type's rows lie: the layout of one of the
// subtypes the movie filters take, from its bitmap header.
struct RgbLayout {
    Subtype subtype = Subtype::Unknown;
    int32_t width = 0, height = 0; // height positive
    bool topDown = false;
    size_t stride = 0; // bytes of a row, padded to 4
};
// False for a type the movie filters do not take: not video, not a whole
// bitmap-info block, another bit count or compression than the subtype's,
// planes other than 1, sides outside 1 to kMaxMovieFrameSide, or an image
// size other than 0 or stride × height.
[[nodiscard]] bool ReadRgbLayout(const MediaType& type, RgbLayout& out);
// Rows of the layout as top-down 32-bit pixels (blue, green, red, 0) into
// `out` (width × 4 bytes a row); false when `data` is short.
[[nodiscard]] bool ConvertToRgb32(const RgbLayout& layout, std::span<const uint8_t> data, std::vector<uint8_t>& out);

class MjpegEncoder final : public Filter {
public:
    static constexpr const char* kInputPinName = "Input";
    static constexpr const char* kOutputPinName = "Output";
    MjpegEncoder();
    std::vector<Pin*> Pins() override;
    Result Stop() override;
    Result Pause() override;
    Result Run(RefTime start) override;

private:
    class Input final : public InputPin {
    public:
        explicit Input(MjpegEncoder& owner) : InputPin(owner, kInputPinName), encoder_(owner) {}
        Result CheckMediaType(const MediaType& type) override;
        Result SetMediaType(const MediaType& type) override;
        Result Receive(const MediaSample& sample) override;
        void EndOfStream() override;

    private:
        MjpegEncoder& encoder_;
    };
    class Output final : public OutputPin {
    public:
        explicit Output(MjpegEncoder& owner) : OutputPin(owner, kOutputPinName), encoder_(owner) {}
        std::vector<MediaType> MediaTypes() const override;

    private:
        MjpegEncoder& encoder_;
    };

    Input input_{*this};
    Output output_{*this};
    RgbLayout layout_;
    std::mutex mutex_; // the buffers, on the streaming thread
    std::vector<uint8_t> pixels_, jpeg_;
};

class AviMux final : public Filter {
public:
    static constexpr const char* kInputPinName = "Input 01";
    static constexpr const char* kOutputPinName = "AVI Out";
    // A RIFF form of the file is closed once it would grow past this, and
    // the movie goes on in an "AVIX" form.
    static constexpr uint64_t kDefaultRiffLimit = 1ull << 30;
    // Standard indexes (one per RIFF form) the super index can list.
    static constexpr uint32_t kSuperIndexEntries = 256;
    // Interleaving modes; the mux has one stream and writes as it receives.
    static constexpr int kInterleaveNoneBuffered = 3;

    AviMux();
    std::vector<Pin*> Pins() override;
    Result Stop() override;
    Result Pause() override;
    Result Run(RefTime start) override;

    // The old index ("idx1" of the first form) as well as the OpenDML
    // indexes; refused while the filter is not stopped.
    [[nodiscard]] Result SetOutputCompatibilityIndex(bool on);
    bool OutputCompatibilityIndex() const { return compatibilityIndex_; }
    [[nodiscard]] Result SetMasterStream(int32_t stream);
    [[nodiscard]] Result SetInterleavingMode(int mode);
    // For tests: a smaller form size, to reach the "AVIX" forms with few bytes.
    void SetRiffLimit(uint64_t bytes) { riffLimit_ = bytes; }
    // Frames written in the current or last movie.
    uint32_t FrameCount() const;

private:
    class Input final : public InputPin {
    public:
        explicit Input(AviMux& owner) : InputPin(owner, kInputPinName), mux_(owner) {}
        Result CheckMediaType(const MediaType& type) override;
        Result SetMediaType(const MediaType& type) override;
        Result Receive(const MediaSample& sample) override;
        void EndOfStream() override;

    private:
        AviMux& mux_;
    };
    class Output final : public OutputPin {
    public:
        explicit Output(AviMux& owner) : OutputPin(owner, kOutputPinName) {}
        std::vector<MediaType> MediaTypes() const override;
    };
    struct IndexEntry {
        uint64_t offset; // of the chunk's data in the file
        uint32_t size;
    };
    struct Segment {
        uint64_t riffOffset = 0, moviOffset = 0; // of the "RIFF" and the "LIST" headers
        uint64_t indexOffset = 0;                // of its standard index chunk
        uint32_t indexBytes = 0, frames = 0;
    };

    Result WriteAt(uint64_t offset, std::span<const uint8_t> bytes);
    std::vector<uint8_t> Header() const;
    Result BeginSegment(bool first);
    Result EndSegment();
    Result WriteFrame(const MediaSample& sample);
    // Closes the file: the last form, the indexes, the header; then the end
    // of the stream downstream. Once per movie.
    void Finish();
    void Fail(Result r);

    Input input_{*this};
    Output output_{*this};
    bool compatibilityIndex_ = false;
    uint64_t riffLimit_ = kDefaultRiffLimit;

    mutable std::mutex mutex_; // below, between the streaming thread and the graph's
    MediaType type_;
    bool compressed_ = false;
    bool open_ = false; // a movie is being written
    bool failed_ = false;
    uint64_t end_ = 0; // the file's length so far
    RefTime frameDuration_ = 0;
    RefTime firstStart_ = 0;
    uint32_t largestFrame_ = 0;
    uint32_t frames_ = 0;
    std::vector<Segment> segments_;
    std::vector<IndexEntry> segmentIndex_; // frames of the open form
    std::vector<IndexEntry> oldIndex_;     // frames of the first form
    std::vector<uint8_t> chunk_;
};

class FileWriter final : public Filter {
public:
    static constexpr const char* kInputPinName = "in";
    // Modes of an existing file: it is replaced (overwrite) or kept.
    enum class Mode { Overwrite, Keep };

    FileWriter();
    ~FileWriter() override;
    std::vector<Pin*> Pins() override;
    Result Stop() override;
    Result Pause() override;
    Result Run(RefTime start) override;

    // The file the next stream replaces (refused while not stopped, or for
    // an empty path).
    [[nodiscard]] Result SetFileName(const std::string& path);
    const std::string& FileName() const { return path_; }
    [[nodiscard]] Result SetMode(Mode mode);
    Mode GetMode() const { return mode_; }
    // The result of the last stream: kOk once it replaced the file, kFalse
    // while none ended, else the failure that lost it.
    Result LastResult() const;

private:
    class Input final : public InputPin {
    public:
        explicit Input(FileWriter& owner) : InputPin(owner, kInputPinName), writer_(owner) {}
        Result CheckMediaType(const MediaType& type) override;
        Result SetMediaType(const MediaType&) override { return kOk; }
        void BreakConnect() override;
        Result Receive(const MediaSample& sample) override;
        void EndOfStream() override;

    private:
        FileWriter& writer_;
    };

    Result Open();
    void Discard();
    Result Commit();

    Input input_{*this};
    std::string path_;
    Mode mode_ = Mode::Overwrite;
    mutable std::mutex mutex_; // below
    int fd_ = -1;
    std::string temp_;
    Result error_ = kOk;
    Result last_ = kFalse;
};

} // namespace media
