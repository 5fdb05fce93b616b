/*
 * Serves wave data from files opened by path or through a duplicate of an open descriptor. One
 * class just keeps a file open and hands out readers; the other reads, through an inner RIFF
 * reader that holds the descriptor. Clones of either class go through CloneMappedWave, which
 * builds a new reader over a duplicated descriptor. A source must be opened before use: until then
 * cloning and data calls return the error from IsOpen. Opening again first closes what was open.
 */
#include "sound/MappedWaveSource.h"

#include <new>

// The out pointer is assigned only after the open succeeds, so on failure the caller's pointer
// keeps what it held. The nothrow allocation turns a lack of memory for the reader object into a
// result code instead of an exception.
audio::Result CloneMappedWave(const os::FileHandle& file, std::unique_ptr<CWaveSource>& out) {
    auto reader = std::unique_ptr<CMappedWaveSource>(new (std::nothrow) CMappedWaveSource);
    if (!reader) return audio::kErrOutOfMemory;
    const audio::Result opened = reader->OpenDuplicate(file);
    if (audio::Failed(opened)) return opened;
    out = std::move(reader);
    return audio::kOk;
}

// --- CMappedWaveFile ---

audio::Result CMappedWaveFile::Open(std::string_view path) {
    (void)Close();
    // Closing again after a failed open leaves file_ closed whatever the attempt did to it.
    if (!os::OpenFileForReading(path, file_)) {
        (void)Close();
        return audio::kErrInvalidArg;
    }
    return audio::kOk;
}

audio::Result CMappedWaveFile::Close() {
    // Taken before the handle closes, since the result tells whether there was anything to close;
    // a second Close returns kFalse.
    const bool wasOpen = file_.IsValid();
    (void)file_.Close();
    return wasOpen ? audio::kOk : audio::kFalse;
}

audio::Result CMappedWaveFile::IsOpen() { return file_.IsValid() ? audio::kOk : audio::kErrNotInitialized; }

audio::Result CMappedWaveFile::CheckOpen() { return IsOpen(); }

audio::Result CMappedWaveFile::Clone(std::unique_ptr<CWaveSource>& out) {
    // Tested here so that a closed source answers kErrNotInitialized; OpenDuplicate would report
    // the invalid handle as kErrFail.
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;
    return CloneMappedWave(file_, out);
}

audio::Result CMappedWaveFile::Unreadable() {
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;
    return audio::kErrFail;
}

// These calls leave their output arguments untouched, so a caller must test the result before
// using them.
audio::Result CMappedWaveFile::Read(void*, std::uint32_t, std::uint32_t*) { return Unreadable(); }
audio::Result CMappedWaveFile::SetPosition(std::uint32_t) { return Unreadable(); }
audio::Result CMappedWaveFile::GetPosition(std::uint32_t&) { return Unreadable(); }
audio::Result CMappedWaveFile::GetSize(std::uint32_t&) { return Unreadable(); }
audio::Result CMappedWaveFile::GetFormatFields(audio::WaveFormat&) { return Unreadable(); }
audio::Result CMappedWaveFile::GetFormat(WaveFormatCopy&) { return Unreadable(); }

// --- CMappedWaveSource ---

audio::Result CMappedWaveSource::TakeDescriptor(os::FileHandle& file) {
    // The reader stays local until it has opened, so a failure leaves inner_ empty; both callers
    // have closed the source by then.
    auto inner = std::unique_ptr<CRiffWaveSource>(new (std::nothrow) CRiffWaveSource);
    if (!inner) return audio::kErrOutOfMemory;
    const audio::Result opened = inner->OpenDescriptor(file, true);
    // Whatever is wrong with the file, it is not a usable WAVE file.
    if (audio::Failed(opened)) return opened == audio::kErrOutOfMemory ? opened : audio::kErrInvalidArg;
    inner_ = std::move(inner);
    return audio::kOk;
}

audio::Result CMappedWaveSource::Open(std::string_view path) {
    (void)Close();
    os::FileHandle file;
    if (!os::OpenFileForReading(path, file)) return audio::kErrInvalidArg;
    return TakeDescriptor(file);
}

// The descriptor passed in must not be the one this source holds, because Close runs before it is
// duplicated.
audio::Result CMappedWaveSource::OpenDuplicate(const os::FileHandle& other) {
    (void)Close();
    os::FileHandle file;
    if (!other.IsValid() || !other.Duplicate(file)) return audio::kErrFail;
    return TakeDescriptor(file);
}

audio::Result CMappedWaveSource::Close() {
    const bool wasOpen = inner_ != nullptr;
    inner_.reset();
    return wasOpen ? audio::kOk : audio::kFalse;
}

audio::Result CMappedWaveSource::IsOpen() {
    if (!inner_) return audio::kErrNotInitialized;
    return inner_->IsOpen();
}

audio::Result CMappedWaveSource::CheckOpen() { return IsOpen(); }

audio::Result CMappedWaveSource::Clone(std::unique_ptr<CWaveSource>& out) {
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;
    return CloneMappedWave(inner_->Descriptor(), out);
}

// The rest forwards to the inner source once the source is known to be open.
#define KV_FORWARD_TO_INNER(call)                                                                                      \
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;                                         \
    return inner_->call

// The macro expands to the open check and the return, so it has to be the whole body; the check
// also keeps a null inner_ from being used.
audio::Result CMappedWaveSource::Read(void* destination, std::uint32_t count, std::uint32_t* bytesRead) {
    KV_FORWARD_TO_INNER(Read(destination, count, bytesRead));
}
audio::Result CMappedWaveSource::SetPosition(std::uint32_t offset) { KV_FORWARD_TO_INNER(SetPosition(offset)); }
audio::Result CMappedWaveSource::GetPosition(std::uint32_t& offset) { KV_FORWARD_TO_INNER(GetPosition(offset)); }
audio::Result CMappedWaveSource::GetSize(std::uint32_t& size) { KV_FORWARD_TO_INNER(GetSize(size)); }
audio::Result CMappedWaveSource::GetFormatFields(audio::WaveFormat& fields) {
    KV_FORWARD_TO_INNER(GetFormatFields(fields));
}
audio::Result CMappedWaveSource::GetFormat(WaveFormatCopy& format) { KV_FORWARD_TO_INNER(GetFormat(format)); }

#undef KV_FORWARD_TO_INNER
