// Fuzz target for the wave bank: every input is written to a file and opened
// as "Sound.Dat" over the built-in sound list, with and without the sums
// checked; every sound it accepts is read from start to end.
#include "FuzzScratchFile.h"
#include "sound/MusicList.h"
#include "sound/WaveBank.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScratchFile scratch;
    // The bank is read into memory kept for the run: mapping and unmapping
    // it for each of thousands of inputs a second costs more than the read.
    static std::vector<std::uint8_t> bankBytes;
    static std::vector<std::uint8_t> samples;
    static CMusicList list;
    static const int built = list.Build();
    if (!built) std::abort();
    if (!scratch.Write(data, size)) return 0;

    for (int verify : {0, 1}) {
        CWaveBank bank;
        if (!bank.Load(list, scratch.path(), verify, &bankBytes)) continue;
        for (std::int32_t i = 0; i < list.Count(); ++i) {
            std::unique_ptr<CWaveSource> reader;
            bank.CreateReader(reader, list.WaveIdAt(i));
            if (!reader) continue;
            std::uint32_t bytes = 0;
            if (audio::Failed(reader->GetSize(bytes))) std::abort();
            samples.resize(bytes);
            std::uint32_t read = 0;
            if (audio::Failed(reader->Read(samples.data(), bytes, &read)) || read != bytes) std::abort();
            WaveFormatCopy format;
            if (audio::Failed(reader->GetFormat(format))) std::abort();
        }
    }
    return 0;
}
