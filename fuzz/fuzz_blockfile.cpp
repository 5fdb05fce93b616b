// Fuzz target for the block data file reader: every input is written to a
// file, opened the way the game opens saved games and the wave bank, checked,
// and every byte of every entry is read.
#include "FuzzScratchFile.h"
#include "core/BlockDataFile.h"
#include "platform/os/Path.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScratchFile scratch;

    // The checks on plain bytes first: they must stay inside the input.
    const std::span<const std::uint8_t> bytes(data, size);
    const bool wellFormed = IsBlockFileLayoutValid(bytes);
    std::uint64_t sum = 0;
    (void)SumBlockFileEntrySums(sum, bytes);
    (void)ComputeBlockFileEntrySum(0, bytes, sum);

    if (!scratch.Write(data, size)) return 0;
    CBlockFileReader reader;
    const int opened = OpenMappedBlockFile(scratch.path(), reader);
    // The file opens exactly when its bytes are a well-formed file.
    if ((opened == 1) != wellFormed) std::abort();
    if (!opened) return 0;

    (void)reader.HasSums();
    (void)reader.VerifyTotal();
    (void)reader.VerifyEntrySums();
    (void)reader.GetUserHeader();

    BlockFileDirectory directory;
    if (!reader.GetDirectory(directory)) std::abort();
    for (std::uint32_t i = 0; i < directory.entryCount; ++i) {
        BlockFileEntry entry;
        if (!reader.GetEntry(i, entry)) std::abort();
        (void)reader.VerifyEntrySum(i);
        std::uint64_t entrySize = 0;
        const std::uint8_t* start = reader.GetEntryData(i, &entrySize);
        const std::span<const std::uint8_t> stored = reader.GetEntryStoredBytes(i);
        // An accepted file hands out every entry, inside its view.
        if (!start || entrySize != entry.size) std::abort();
        if (stored.size() != GetBlockFileStoredLength(entry, directory.flags)) std::abort();
        if (!stored.empty() && stored.data() != start) std::abort();
        // Touch every byte, and hold the fast byte sum to the plain one.
        std::uint64_t plain = 0;
        for (std::uint8_t b : stored) plain += b;
        if (plain != ComputeByteSum(stored)) std::abort();
    }

    // A copy shares the file with a view of its own.
    CBlockFileReader copy(reader);
    if (!copy.HasView()) std::abort();
    (void)copy.VerifyTotal();
    (void)CloseMappedBlockFile(reader);
    (void)copy.VerifyEntrySums();
    return 0;
}
