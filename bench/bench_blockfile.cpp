// Writing and reading back a block data file of the size of a saved game:
// 25 entries of 1 MiB each, stored as they are.
#include "core/BlockDataFile.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Measures writing a block file, reading it back with its sums checked, and summing bytes in
// memory. All three use the same pseudo-random buffer, which the file benchmarks store in each
// entry. The read benchmark writes its file once before timing, then opens, checks and walks it in
// every iteration. Throughput counts payload bytes only, not the header or directory.
constexpr std::uint32_t kEntries = 25;
constexpr std::size_t kEntrySize = std::size_t{1} << 20;
constexpr std::int64_t kFileBytes = std::int64_t{kEntries} * kEntrySize;

std::vector<std::uint8_t> Payload() {
    std::vector<std::uint8_t> bytes(kEntrySize);
    std::uint32_t x = 0x12345678u;
    for (auto& b : bytes) {
        x = x * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator, which wraps at 32 bits,
        // repeat after short periods.
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return bytes;
}

// The saved games' sequence: image with bounds, file at the upper bound,
// entries written in place, used size, sums, cut and close.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& payload) {
    BlockFileImage image;
    if (!CreateBlockFileImage(image, kEntries, 0)) return false;
    BlockFileHeader header;
    if (!ReadBlockFileHeader(image, header)) return false;
    // Room reserved for each entry: 1,048,576 bytes give 1,049,636, aligned to 1,049,640. The 12
    // added bytes keep it at or above the aligned payload, which the unchecked copies below rely
    // on.
    const std::uint64_t bound = BlockFileAlign8((payload.size() + 12) * 1001 / 1000);
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        BlockFileEntry entry;
        entry.size = payload.size();
        entry.storedSize = bound;
        if (!WriteBlockFileEntry(image, i, entry)) return false;
    }
    header.totalSize = header.dataOffset + bound * kEntries;
    if (!WriteBlockFileHeader(image, header)) return false;

    CBlockFileWriter writer;
    if (!writer.CreateFromImage(image, path)) return false;
    const std::span<std::uint8_t> data = writer.GetDataArea();
    std::uint64_t pos = 0;
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        std::memcpy(data.data() + pos, payload.data(), payload.size());
        // The stored size of 0 replaces the bound written into the image. Offsets advance by the
        // aligned payload, so entry 1 starts at 1,048,576 and not at 1,049,640.
        if (!writer.SetEntryStoredSize(i, 0) || !writer.SetEntryOffset(i, pos)) return false;
        pos += BlockFileAlign8(payload.size());
    }
    // The final pos is 26,214,400 against 26,241,000 reserved, so the new total drops 26,600
    // unused bytes.
    if (!writer.SetDirectoryFlags(kBlockFileCompressed) || !writer.SetTotalSize(header.dataOffset + pos) ||
        !writer.Finish())
        return false;
    return writer.Close() == 1;
}

void BM_BlockFileWrite(benchmark::State& state) {
    const kvtest::TempFolder folder("bench");
    const auto payload = Payload();
    const std::string path = folder.File("bench.kvd");
    for (auto _ : state) {
        if (!WriteFile(path, payload)) {
            state.SkipWithError("writing failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
// Wall time is reported, so that waiting for the disk counts as well as processor time.
BENCHMARK(BM_BlockFileWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlockFileReadVerified(benchmark::State& state) {
    const kvtest::TempFolder folder("bench");
    const std::string path = folder.File("bench.kvd");
    if (!WriteFile(path, Payload())) {
        state.SkipWithError("writing failed");
        return;
    }
    for (auto _ : state) {
        CBlockFileReader reader;
        if (!OpenMappedBlockFile(path, reader) || !reader.HasSums() || !reader.VerifyTotal() ||
            !reader.VerifyEntrySums()) {
            state.SkipWithError("reading failed");
            break;
        }
        // Hand every entry to a consumer, as the section readers do.
        std::uint64_t first = 0;
        for (std::uint32_t i = 0; i < kEntries; ++i) {
            std::uint64_t size = 0;
            const std::uint8_t* data = reader.GetEntryData(i, &size);
            // The size test keeps size - 1 from wrapping round on an empty entry.
            if (data && size) first += data[size - 1];
        }
        benchmark::DoNotOptimize(first);
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_BlockFileReadVerified)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ByteSum(benchmark::State& state) {
    const auto payload = Payload();
    for (auto _ : state) benchmark::DoNotOptimize(ComputeByteSum(payload));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(payload.size()));
}
BENCHMARK(BM_ByteSum);

} // namespace
