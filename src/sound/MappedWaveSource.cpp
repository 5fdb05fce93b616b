#include "sound/MappedWaveSource.h"

#include <new>

audio::Result CloneMappedWave(const CMappedFile& file, std::unique_ptr<CWaveSource>& out) {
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
    if (!file_.OpenRead(path, false)) {
        (void)Close();
        return audio::kErrInvalidArg;
    }
    return audio::kOk;
}

audio::Result CMappedWaveFile::Close() {
    const bool wasOpen = file_.IsOpen();
    (void)file_.Close();
    return wasOpen ? audio::kOk : audio::kFalse;
}

audio::Result CMappedWaveFile::IsOpen() { return file_.IsOpen() ? audio::kOk : audio::kErrNotInitialized; }

audio::Result CMappedWaveFile::CheckOpen() { return IsOpen(); }

audio::Result CMappedWaveFile::Clone(std::unique_ptr<CWaveSource>& out) {
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;
    return CloneMappedWave(file_, out);
}

audio::Result CMappedWaveFile::Unreadable() {
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;
    return audio::kErrFail;
}

audio::Result CMappedWaveFile::Read(void*, std::uint32_t, std::uint32_t*) { return Unreadable(); }
audio::Result CMappedWaveFile::SetPosition(std::uint32_t) { return Unreadable(); }
audio::Result CMappedWaveFile::GetPosition(std::uint32_t&) { return Unreadable(); }
audio::Result CMappedWaveFile::GetSize(std::uint32_t&) { return Unreadable(); }
audio::Result CMappedWaveFile::GetFormatFields(audio::WaveFormat&) { return Unreadable(); }
audio::Result CMappedWaveFile::GetFormat(WaveFormatCopy&) { return Unreadable(); }

// --- CMappedWaveSource ---

audio::Result CMappedWaveSource::TakeMapped(CMappedFile& file) {
    auto inner = std::unique_ptr<CBankWaveSource>(new (std::nothrow) CBankWaveSource);
    if (!inner) return audio::kErrOutOfMemory;
    // The image is the whole view; a file of 4 GiB or more is read as far as
    // a 32-bit length reaches.
    const auto length = static_cast<std::uint32_t>(file.GetBytes().size());
    const audio::Result opened = inner->Open(file.GetView(), length);
    if (audio::Failed(opened)) return opened;
    file_.MoveFrom(file);
    inner_ = std::move(inner);
    return audio::kOk;
}

audio::Result CMappedWaveSource::Open(std::string_view path) {
    (void)Close();
    CMappedFile file;
    if (!file.OpenRead(path, true) || !file.HasView()) return audio::kErrInvalidArg;
    return TakeMapped(file);
}

audio::Result CMappedWaveSource::OpenDuplicate(const CMappedFile& other) {
    (void)Close();
    CMappedFile file;
    if (!file.Duplicate(other, true) || !file.HasView()) return audio::kErrFail;
    return TakeMapped(file);
}

audio::Result CMappedWaveSource::Close() {
    const bool wasOpen = file_.IsOpen() || inner_;
    // The inner source points into the view: it goes first.
    inner_.reset();
    (void)file_.Close();
    return wasOpen ? audio::kOk : audio::kFalse;
}

audio::Result CMappedWaveSource::IsOpen() {
    if (!file_.IsOpen() || !inner_) return audio::kErrNotInitialized;
    return inner_->IsOpen();
}

audio::Result CMappedWaveSource::CheckOpen() { return IsOpen(); }

audio::Result CMappedWaveSource::Clone(std::unique_ptr<CWaveSource>& out) {
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;
    return CloneMappedWave(file_, out);
}

// The rest forwards to the inner source once the source is known to be open.
#define KV_FORWARD_TO_INNER(call)                                                                                      \
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;                                         \
    return inner_->call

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
