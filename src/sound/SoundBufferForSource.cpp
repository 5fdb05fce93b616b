// The buffer makers that take their size and format from a wave source; they
// live beside the wave sources, whose classes they use.
#include "sound/RiffWaveSource.h"
#include "sound/SoundBuffer.h"
#include "sound/WaveSource.h"

audio::Result CSoundBuffer::CreateForSource(CWaveSource* source, CSoundBuffer* holder, std::uint32_t flags,
    const std::shared_ptr<audio::Device>& device, const audio::Guid& algorithm) {
    if (!holder || !source) return audio::kErrPointer;
    if (audio::Failed(source->IsOpen())) return audio::kErrInvalidArg;
    std::uint32_t bytes = 0;
    if (const audio::Result r = source->GetSize(bytes); audio::Failed(r)) return r;
    WaveFormatCopy format;
    if (const audio::Result r = source->GetFormat(format); audio::Failed(r)) return r;
    return Create(&format.format, bytes, holder, device, flags, algorithm);
}

audio::Result CSoundBuffer::CreateForFile(CSoundBuffer* holder, std::string_view path, std::uint32_t flags,
    const std::shared_ptr<audio::Device>& device, const audio::Guid& algorithm) {
    if (!holder || path.empty()) return audio::kErrPointer;
    CRiffWaveSource source;
    if (const audio::Result r = source.Open(path); audio::Failed(r)) return r;
    return CreateForSource(&source, holder, flags, device, algorithm);
}
