// Fuzz target for the WAVE file openers: every input is written to a file
// and opened by plain reads, as a mapped file and as a mapped file's reader;
// whatever opens is read to its end.
#include "FuzzScratchFile.h"
#include "sound/MappedWaveSource.h"
#include "sound/RiffWaveSource.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Reads to the end; the total must be the source's size.
void ReadAll(CWaveSource& source, std::vector<std::uint8_t>& scratch) {
    std::uint32_t size = 0;
    if (source.GetSize(size) != audio::kOk) std::abort();
    WaveFormatCopy format;
    if (source.GetFormat(format) != audio::kOk) std::abort();
    if (!HasUsableWaveFormat(format.format) || format.extra.size() != format.format.extraSize) std::abort();
    scratch.resize(4096);
    std::uint32_t total = 0;
    for (;;) {
        std::uint32_t read = 0;
        const audio::Result r = source.Read(scratch.data(), 4096, &read);
        if (audio::Failed(r) || read > 4096) std::abort();
        total += read;
        if (r == audio::kFalse) break;
        if (read == 0) std::abort();
    }
    if (total != size) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScratchFile scratch;
    static std::vector<std::uint8_t> buffer;
    if (!scratch.Write(data, size)) return 0;

    CNamedRiffWaveSource riff;
    if (audio::Succeeded(riff.Open(scratch.path()))) {
        ReadAll(riff, buffer);
        std::unique_ptr<CWaveSource> reader;
        if (riff.Clone(reader) != audio::kOk) std::abort();
        ReadAll(*reader, buffer);
    } else if (riff.IsOpen() != audio::kErrNotInitialized) {
        std::abort();
    }

    CMappedWaveSource mapped;
    const audio::Result mappedOpen = mapped.Open(scratch.path());
    if (audio::Succeeded(mappedOpen)) ReadAll(mapped, buffer);

    // The viewless file opens whatever maps; its reader decides as the
    // mapped source did.
    CMappedWaveFile file;
    if (audio::Succeeded(file.Open(scratch.path()))) {
        std::unique_ptr<CWaveSource> reader;
        const audio::Result cloned = file.Clone(reader);
        if (audio::Succeeded(cloned) != audio::Succeeded(mappedOpen)) std::abort();
        if (reader) ReadAll(*reader, buffer);
    }
    return 0;
}
