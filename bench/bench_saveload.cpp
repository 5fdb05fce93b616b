// Saving and loading a whole game: all 25 sections at their full sizes, with
// contents like a game's (a shaped land, mostly empty grids with noise in
// the cell flags), against plain zlib level-9 compression of the same bytes.
// The counter "vs_zlib" is the save's (or load's) time divided by the time
// zlib alone takes to compress (or decompress) those sections ("zlib_ms");
// "codec_ms" is the time the save's own compressor (or decompressor) alone
// takes for them, timed the same way, and "codec_vs_zlib" its share of
// zlib's.
#include "core/GameInfo.h"
#include "save/SaveLoad.h"
#include "save/SectionDeflate.h"
#include "support/TempFolder.h"
#include "core/SingletonTable.h"
#include "transport/PointsSchedule.h"
#include "transport/StationList.h"
#include "transport/StationTimetable.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/WorldGrid.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

class BenchWorld {
public:
    BenchWorld() {
        types_.SetTextureLoader([](const std::string&, gpux::ImageInfo&) { return gpu::TexturePtr(); });
        types_.Load();
        land_.Init();
        SingletonTable.structureTable = &types_;
        SingletonTable.land = &land_;
        SingletonTable.worldGrid = &grid_;
        points_.Init();
        stations_.Init();
        timetables_.InitAll();
        SingletonTable.pointsSchedule = &points_;
        SingletonTable.stationList = &stations_;
        SingletonTable.stationTimetable = &timetables_;
        holder_.saveLoad = &saveLoad_;
        SingletonTable.saveLoad = &holder_;
        GameInfo.gameName = "Bench Line";
        std::mt19937 random(42);
        for (int y = 0; y <= 256; ++y)
            for (int x = 0; x <= 256; ++x)
                land_.heights[std::size_t(y) * 257 + std::size_t(x)] =
                    std::uint8_t(6 + (x * 7 + y * 3) / 64 % 14 + random() % 2);
        land_.RepairSlopes(0, 0, 256, 256);
        land_.RebuildCells();
        auto flags = grid_.cellFlags.Bytes();
        for (int i = 0; i < 4000; ++i) flags[random() % flags.size()] = std::uint8_t(random() & 1);
    }
    ~BenchWorld() {
        SingletonTable.saveLoad = nullptr;
        SingletonTable.stationTimetable = nullptr;
        SingletonTable.stationList = nullptr;
        SingletonTable.pointsSchedule = nullptr;
        SingletonTable.worldGrid = nullptr;
        SingletonTable.land = nullptr;
        SingletonTable.structureTable = nullptr;
        land_.Destroy();
    }
    std::string File(const char* name) const { return folder_.File(name); }
    CSaveLoad& saveLoad() { return saveLoad_; }

    // Every section as its owner writes it.
    std::vector<std::vector<std::uint8_t>> Sections() const {
        std::vector<std::vector<std::uint8_t>> out(kSaveSectionCount);
        for (int i = 0; i < kSaveSectionCount; ++i) {
            std::uint64_t size = 0;
            if (!CSaveLoad::GetSectionSize(i, size)) continue;
            out[std::size_t(i)].assign(size, 0);
            // Only the plain-zlib reference uses these bytes: a section that
            // could not be written stays zeros of its size, and the save itself
            // reports the failure.
            (void)CSaveLoad::WriteSection(i, out[std::size_t(i)]);
        }
        return out;
    }

private:
    kvtest::TempFolder folder_{"bench"};
    CStructureTable types_;
    CLand land_;
    CWorldGrid grid_;
    CPointsSchedule points_;
    CStationList stations_;
    CStationTimetable timetables_;
    CSaveLoad saveLoad_;
    SaveLoadHolder holder_;
};

using Clock = std::chrono::steady_clock;
using Sections = std::vector<std::vector<std::uint8_t>>;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Seconds zlib alone takes to compress every section at level 9, each into
// a buffer of its bound (not zero-filled: the save does not clear its room
// either).
double PlainCompressSeconds(const Sections& sections, Sections* streams = nullptr) {
    const auto start = Clock::now();
    for (const auto& s : sections) {
        uLongf length = compressBound(s.size());
        const auto out = std::make_unique_for_overwrite<std::uint8_t[]>(length);
        compress2(out.get(), &length, s.data(), s.size(), 9);
        if (streams) streams->emplace_back(out.get(), out.get() + length);
        benchmark::DoNotOptimize(length);
    }
    return SecondsSince(start);
}

// Seconds zlib alone takes to decompress those streams, each into a fresh
// buffer of the section's size.
double PlainUncompressSeconds(const Sections& sections, const Sections& streams) {
    const auto start = Clock::now();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (sections[i].empty()) continue;
        uLongf length = sections[i].size();
        const auto out = std::make_unique_for_overwrite<std::uint8_t[]>(length);
        uncompress(out.get(), &length, streams[i].data(), streams[i].size());
        benchmark::DoNotOptimize(out.get());
    }
    return SecondsSince(start);
}

// The same with the save's own compressor, which is reused from section to
// section as in a save.
double CodecCompressSeconds(const Sections& sections) {
    const auto start = Clock::now();
    CSectionDeflater deflater;
    for (const auto& s : sections) {
        std::span<const std::uint8_t> stream;
        if (deflater.Deflate(s, stream) != Z_OK) return 0;
        benchmark::DoNotOptimize(stream.data());
    }
    return SecondsSince(start);
}

// The same with the load's own decompressor.
double CodecUncompressSeconds(const Sections& sections, const Sections& streams) {
    const auto start = Clock::now();
    CSectionInflater inflater;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (sections[i].empty()) continue;
        const auto out = std::make_unique_for_overwrite<std::uint8_t[]>(sections[i].size());
        if (inflater.Inflate(streams[i], {out.get(), sections[i].size()}) != Z_OK) return 0;
        benchmark::DoNotOptimize(out.get());
    }
    return SecondsSince(start);
}

// Both benchmarks time zlib's part afresh in every iteration, just before the
// save or load, so that the two see the same state of caches and allocator
// and the ratio is not one cold run against warm ones; one untimed round of
// each comes first (first-use allocations of the owners, page cache).
void Report(benchmark::State& state, double total, double zlibTotal, double codecTotal) {
    const double n = double(state.iterations());
    state.counters["ms"] = total * 1000.0 / n;
    state.counters["zlib_ms"] = zlibTotal * 1000.0 / n;
    state.counters["vs_zlib"] = total / zlibTotal;
    state.counters["codec_ms"] = codecTotal * 1000.0 / n;
    state.counters["codec_vs_zlib"] = codecTotal / zlibTotal;
}

// The player's save over an existing file: the whole file is written beside
// it, flushed to the disk, and moved over it (the folder flushed too).
void BM_SaveGame(benchmark::State& state) {
    BenchWorld world;
    const Sections sections = world.Sections();
    const std::string path = world.File("bench.kvd");
    if (!world.saveLoad().WriteFile(path)) state.SkipWithError("save failed");
    PlainCompressSeconds(sections);
    if (!world.saveLoad().SafeWrite(path)) state.SkipWithError("save failed");
    double total = 0, zlibTotal = 0, codecTotal = 0;
    for (auto _ : state) {
        zlibTotal += PlainCompressSeconds(sections);
        codecTotal += CodecCompressSeconds(sections);
        const auto start = Clock::now();
        if (!world.saveLoad().SafeWrite(path)) state.SkipWithError("save failed");
        const double seconds = SecondsSince(start);
        total += seconds;
        state.SetIterationTime(seconds);
    }
    Report(state, total, zlibTotal, codecTotal);
    state.counters["file_bytes"] = double(std::filesystem::file_size(path));
}
BENCHMARK(BM_SaveGame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadGame(benchmark::State& state) {
    BenchWorld world;
    const Sections sections = world.Sections();
    Sections streams;
    PlainCompressSeconds(sections, &streams);
    const std::string path = world.File("bench.kvd");
    if (!world.saveLoad().WriteFile(path)) state.SkipWithError("save failed");
    PlainUncompressSeconds(sections, streams);
    if (!world.saveLoad().ReadFile(path, 1)) state.SkipWithError("load failed");
    double total = 0, zlibTotal = 0, codecTotal = 0;
    for (auto _ : state) {
        zlibTotal += PlainUncompressSeconds(sections, streams);
        codecTotal += CodecUncompressSeconds(sections, streams);
        const auto start = Clock::now();
        if (!world.saveLoad().ReadFile(path, 1)) state.SkipWithError("load failed");
        const double seconds = SecondsSince(start);
        total += seconds;
        state.SetIterationTime(seconds);
    }
    Report(state, total, zlibTotal, codecTotal);
}
BENCHMARK(BM_LoadGame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same file read again and again with the staging memory kept (as the
// saved-game fuzz target reads): no allocation, and no stream the memory
// already holds is decompressed again.
void BM_LoadGameAgainWithKeptStaging(benchmark::State& state) {
    BenchWorld world;
    const std::string path = world.File("bench.kvd");
    if (!world.saveLoad().WriteFile(path)) state.SkipWithError("save failed");
    world.saveLoad().KeepStagingMemory(true);
    if (!world.saveLoad().ReadFile(path, 1)) state.SkipWithError("load failed");
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!world.saveLoad().ReadFile(path, 1)) state.SkipWithError("load failed");
        state.SetIterationTime(SecondsSince(start));
    }
    world.saveLoad().KeepStagingMemory(false);
}
BENCHMARK(BM_LoadGameAgainWithKeptStaging)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
