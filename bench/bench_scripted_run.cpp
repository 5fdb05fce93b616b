// A scripted headless run of the built program: 1,000 game frames of the
// second shipped new game on the script's fixed 16 ms frames, against a run
// of one frame, so that the start-up and the loading drop out. The counter
// "frames_per_s" is the 999 frames' rate; the time per iteration includes
// both runs. Needs the install tree beside the program (the install-data
// target).
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kFrames = 1'000;

// Runs the program in a game folder of its own; the seconds it took, or a
// negative value when it failed.
double RunScript(const kvtest::TempFolder& work, int frames) {
    const std::string script = work.File("run.txt");
    std::ofstream(script) << "wait " << frames << "\nquit\n";
    const std::string command = "cd '" + work.File("game") + "' && HOME='" + work.path() + "' XDG_RUNTIME_DIR='" +
        work.path() + "' XDG_CONFIG_HOME='" + work.File("cfg") + "' KELVORIA_PRODUCTS='" + work.File("none.ini") +
        "' ./kelvoria --headless --open Data/NEWGAME/NEWGAME02.kvd --script '" + script + "' >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int code = std::system(command.c_str());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return code == 0 ? took.count() : -1.0;
}

void BM_ScriptedHeadlessRun(benchmark::State& state) {
    namespace fs = std::filesystem;
    kvtest::TempFolder work("bench-script");
    const fs::path game = KV_BENCH_GAME_DIR;
    fs::create_directory(work.File("game"));
    fs::copy_file(game / "kelvoria", work.File("game") + "/kelvoria");
    for (const char* folder : {"Data", "Font", "Graphics", "Train", "Model"})
        if (fs::exists(game / folder)) fs::create_directory_symlink(game / folder, work.File("game") + "/" + folder);
    fs::copy(game / "User", work.File("game") + "/User", fs::copy_options::recursive);
    double frameSeconds = 0.0;
    for (auto _ : state) {
        const double one = RunScript(work, 1);
        const double many = RunScript(work, kFrames);
        if (one < 0.0 || many < 0.0) {
            state.SkipWithError("the program's run failed");
            return;
        }
        frameSeconds += many - one;
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(double(kFrames - 1) * double(state.iterations()) / frameSeconds);
}
BENCHMARK(BM_ScriptedHeadlessRun)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
