// Saving and loading a whole game: all 25 sections at their full sizes, with
// contents like a game's (a shaped land, mostly empty grids with noise in
// the cell flags), against plain zlib level-9 compression of the same bytes.
// The counter "vs_zlib" is the save's (or load's) time divided by the time
// zlib alone takes to compress (or decompress) those sections.
#include "app/GameInfo.h"
#include "app/SaveLoad.h"
#include "app/SingletonTable.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/WorldGrid.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class BenchWorld {
public:
    BenchWorld() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/kv-bench-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data())) folder_ = buf.data();
        types_.SetTextureLoader([](const std::string&, gpux::ImageInfo&) { return gpu::TexturePtr(); });
        types_.Load();
        land_.Init();
        SingletonTable.structureTable = &types_;
        SingletonTable.land = &land_;
        SingletonTable.worldGrid = &grid_;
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
        SingletonTable.worldGrid = nullptr;
        SingletonTable.land = nullptr;
        SingletonTable.structureTable = nullptr;
        land_.Destroy();
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    std::string File(const char* name) const { return folder_ + "/" + name; }
    CSaveLoad& saveLoad() { return saveLoad_; }

    // Every section as its owner writes it.
    std::vector<std::vector<std::uint8_t>> Sections() const {
        std::vector<std::vector<std::uint8_t>> out(kSaveSectionCount);
        for (int i = 0; i < kSaveSectionCount; ++i) {
            std::uint64_t size = 0;
            if (!CSaveLoad::GetSectionSize(i, size)) continue;
            out[std::size_t(i)].assign(size, 0);
            CSaveLoad::WriteSection(i, out[std::size_t(i)]);
        }
        return out;
    }

private:
    std::string folder_;
    CStructureTable types_;
    CLand land_;
    CWorldGrid grid_;
    CSaveLoad saveLoad_;
    SaveLoadHolder holder_;
};

using Clock = std::chrono::steady_clock;

// Seconds zlib alone takes to compress every section at level 9.
double PlainCompressSeconds(const std::vector<std::vector<std::uint8_t>>& sections,
                            std::vector<std::vector<std::uint8_t>>* streams = nullptr) {
    const auto start = Clock::now();
    for (const auto& s : sections) {
        std::vector<std::uint8_t> out(compressBound(s.size()));
        uLongf length = out.size();
        compress2(out.data(), &length, s.data(), s.size(), 9);
        out.resize(length);
        if (streams) streams->push_back(std::move(out));
        benchmark::DoNotOptimize(length);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double PlainUncompressSeconds(const std::vector<std::vector<std::uint8_t>>& sections,
                              const std::vector<std::vector<std::uint8_t>>& streams) {
    const auto start = Clock::now();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        std::vector<std::uint8_t> out(sections[i].size());
        uLongf length = out.size();
        uncompress(out.data(), &length, streams[i].data(), streams[i].size());
        benchmark::DoNotOptimize(out.data());
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_SaveGame(benchmark::State& state) {
    BenchWorld world;
    const double zlibSeconds = PlainCompressSeconds(world.Sections());
    const std::string path = world.File("bench.kvd");
    double total = 0;
    for (auto _ : state) {
        std::filesystem::remove(path);
        const auto start = Clock::now();
        if (!world.saveLoad().WriteFile(path)) state.SkipWithError("save failed");
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["ms"] = total * 1000.0 / double(state.iterations());
    state.counters["vs_zlib"] = total / double(state.iterations()) / zlibSeconds;
    state.counters["file_bytes"] = double(std::filesystem::file_size(path));
}
BENCHMARK(BM_SaveGame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadGame(benchmark::State& state) {
    BenchWorld world;
    const auto sections = world.Sections();
    std::vector<std::vector<std::uint8_t>> streams;
    PlainCompressSeconds(sections, &streams);
    const double zlibSeconds = PlainUncompressSeconds(sections, streams);
    const std::string path = world.File("bench.kvd");
    if (!world.saveLoad().WriteFile(path)) state.SkipWithError("save failed");
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!world.saveLoad().ReadFile(path, 1)) state.SkipWithError("load failed");
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["ms"] = total * 1000.0 / double(state.iterations());
    state.counters["vs_zlib"] = total / double(state.iterations()) / zlibSeconds;
}
BENCHMARK(BM_LoadGame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
