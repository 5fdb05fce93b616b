// kvdata, the install-tree builder, run as the build runs it: (1) into an
// empty folder, where it writes every file of the tree, the nine shipped
// new games among them; (2) again over the tree it has just written, where
// it rebuilds everything in memory, finds every file unchanged and rewrites
// nothing (no file's time moves); (3) over the tree without its nine new
// games, which it writes again (kvdata builds every file in memory on each
// run, so (3) less (2) is what writing the nine files adds). Reported per run: seconds of wall time
// and the files it wrote. Needs kvdata beside the program's folder (the
// release build's).
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The data sources kvdata reads: the checkout's data folder.
fs::path DataSources() { return KV_BENCH_DATA_SOURCE; }
fs::path Kvdata() { return fs::path(KV_BENCH_GAME_DIR).parent_path() / "kvdata"; }

// Runs kvdata into the tree; the seconds it took, or a negative value when
// it failed.
double RunKvdata(const fs::path& tree) {
    const std::string command =
        "'" + Kvdata().string() + "' '" + tree.string() + "' '" + DataSources().string() + "' >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int code = std::system(command.c_str());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return code == 0 ? took.count() : -1.0;
}

// The regular files of the tree and, of them, those written since `since`.
void CountFiles(const fs::path& tree, fs::file_time_type since, int& files, int& written) {
    files = written = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(tree)) {
        if (!e.is_regular_file()) continue;
        ++files;
        written += e.last_write_time() >= since;
    }
}

void BM_KvdataInstallTree(benchmark::State& state) {
    const int mode = int(state.range(0)); // 0 empty, 1 unchanged, 2 new games gone
    if (!fs::exists(Kvdata()) || !fs::is_directory(DataSources())) {
        state.SkipWithError("no kvdata beside the program or no data sources");
        return;
    }
    double seconds = 0.0;
    int files = 0, written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kvtest::TempFolder work("bench-kvdata");
        const fs::path tree = work.File("game");
        if (mode > 0 && RunKvdata(tree) < 0.0) {
            state.SkipWithError("kvdata failed");
            return;
        }
        if (mode == 2)
            for (const fs::directory_entry& e : fs::directory_iterator(tree / "Data" / "NEWGAME")) fs::remove(e.path());
        const fs::file_time_type before = fs::file_time_type::clock::now();
        state.ResumeTiming();
        const double took = RunKvdata(tree);
        state.PauseTiming();
        if (took < 0.0) {
            state.SkipWithError("kvdata failed");
            return;
        }
        seconds += took;
        CountFiles(tree, before, files, written);
        state.ResumeTiming();
    }
    state.counters["s_per_run"] = seconds / double(state.iterations());
    state.counters["files"] = files;
    state.counters["written"] = written;
}
BENCHMARK(BM_KvdataInstallTree)
    ->ArgName("tree")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

} // namespace
