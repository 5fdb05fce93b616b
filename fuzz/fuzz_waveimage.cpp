// Fuzz target for the WAVE image walk: every input is opened as a WAVE image
// in memory, the way the wave bank opens its entries; an accepted image is
// read to its end through the source and through a reader made from it.
#include "sound/WaveSource.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace {

// Reads the source to its end in steps of `step` bytes; the total must be
// its size and every byte must be the image's.
void ReadAll(CWaveSource& source, std::span<const std::uint8_t> data, std::uint32_t size, std::uint32_t step,
    std::vector<std::uint8_t>& scratch) {
    scratch.resize(step);
    std::uint32_t total = 0;
    for (;;) {
        std::uint32_t read = 0;
        const audio::Result r = source.Read(scratch.data(), step, &read);
        if (audio::Failed(r) || read > step) std::abort();
        if (read && (data.data() + total + read > data.data() + data.size())) std::abort();
        if (read && !std::equal(scratch.begin(), scratch.begin() + read, data.begin() + total)) std::abort();
        total += read;
        if (r == audio::kFalse) break;
        if (read == 0) std::abort(); // kOk must mean progress
    }
    if (total != size) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::vector<std::uint8_t> scratch;
    const std::span<const std::uint8_t> image(data, size);

    WaveImageChunks chunks;
    const audio::Result found = FindWaveImageChunks(image, chunks);
    CBankWaveSource source;
    const audio::Result opened = source.Open(data, static_cast<std::uint32_t>(size));
    if (audio::Succeeded(found) != audio::Succeeded(opened)) std::abort();
    if (audio::Failed(opened)) {
        if (source.IsOpen() != audio::kErrNotInitialized) std::abort();
        return 0;
    }
    // Both bodies lie inside the input.
    for (auto body : {chunks.format, chunks.data}) {
        if (body.data() < data || body.data() + body.size() > data + size) std::abort();
    }

    WaveFormatCopy format;
    if (source.GetFormat(format) != audio::kOk) std::abort();
    if (!HasUsableWaveFormat(format.format) || format.extra.size() != format.format.extraSize) std::abort();
    if (format.format.formatTag == audio::kFormatPcm && !format.extra.empty()) std::abort();

    std::uint32_t dataSize = 0;
    if (source.GetSize(dataSize) != audio::kOk || dataSize != chunks.data.size()) std::abort();
    const std::uint32_t step = format.format.blockAlign;
    ReadAll(source, chunks.data, dataSize, step, scratch);

    std::unique_ptr<CWaveSource> reader;
    if (source.Clone(reader) != audio::kOk) std::abort();
    if (dataSize) {
        if (reader->SetPosition(dataSize - 1) != audio::kOk) std::abort();
        if (reader->SetPosition(0) != audio::kOk) std::abort();
    }
    if (reader->SetPosition(dataSize) != audio::kErrInvalidArg) std::abort();
    ReadAll(*reader, chunks.data, dataSize, 4096, scratch);
    return 0;
}
