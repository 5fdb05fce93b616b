// The open dialog of saved games: the preview of one saved game (the file
// opened, checked and its picture and values read), and one frame of the
// dialog over a folder of 500 saved games composited over a 1280 × 800
// frame (the panel painted again after a selection change, the name field
// drawn over it).
#include "BenchScreen.h"
#include "core/BlockDataFile.h"
#include "core/GameInfo.h"
#include "platform/shell/FileDialogView.h"
#include "platform/shell/ViewHost.h"
#include "save/SaveInfo.h"
#include "ui/FileDialogThumbnail.h"
#include "ui/FamiliesFixture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kSavedGames = 500;

// A folder of saved games written by the game's writer, removed at exit.
class SaveFolder {
public:
    explicit SaveFolder(int count) {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/kvbench-filedialog-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = pattern + "/";
        for (int i = 0; i < count; ++i) {
            GameInfo = GameInfoRecord{};
            GameInfo.gameName = "Saved game " + std::to_string(i);
            GameInfo.cityName = "Kelvoria City";
            GameInfo.companyName = "Kelvoria Railway";
            std::vector<std::uint8_t> block(GetSaveInfoBlockSize(), 0);
            if (!FillSaveInfoBlock(block, false)) std::abort();
            BlockFileImage image;
            if (!CreateBlockFileImage(image, 1, std::uint32_t(block.size()))) std::abort();
            std::copy(block.begin(), block.end(), GetBlockFileUserHeader(image).begin());
            char name[32];
            std::snprintf(name, sizeof name, "game%03d.kvd", i);
            std::ofstream(path_ + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        }
    }
    ~SaveFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The open command's dialog over the folder.
struct OpenDialog {
    explicit OpenDialog(const std::string& folder)
        : thumbnail(1, "kvd", "", shell::kFileDialogFileMustExist | shell::kFileDialogPathMustExist,
              "Kelvoria Save Data Files (*.kvd)|*.kvd|All Files (*.*)|*.*||", nullptr) {
        thumbnail.Request().initialFolder = folder;
        view = std::make_unique<shell::FileDialogView>(thumbnail.Request());
        opened = view->Open(host, kBenchScreenWidth, kBenchScreenHeight);
    }
    shell::ViewHost host{nullptr};
    CFileDialogThumbnail thumbnail;
    std::unique_ptr<shell::FileDialogView> view;
    bool opened = false;
};

void BM_UpdatePreview(benchmark::State& state) {
    SaveFolder folder(1);
    OpenDialog dialog(folder.path());
    if (!dialog.opened || dialog.view->Entries().size() != 1) {
        state.SkipWithError("no dialog");
        return;
    }
    dialog.view->Select(0);
    for (auto _ : state) {
        // Forgetting the shown preview makes the same file be read again.
        dialog.thumbnail.ShowNoPreview();
        if (!dialog.thumbnail.UpdatePreview()) state.SkipWithError("no preview");
    }
}
BENCHMARK(BM_UpdatePreview)->Unit(benchmark::kMicrosecond);

void BM_DialogFrameOver500SavedGames(benchmark::State& state) {
    SaveFolder folder(kSavedGames);
    OpenDialog dialog(folder.path());
    if (!dialog.opened || int(dialog.view->Entries().size()) != kSavedGames) {
        state.SkipWithError("no dialog");
        return;
    }
    std::vector<std::uint32_t> frame(std::size_t(kBenchScreenWidth) * kBenchScreenHeight, 0x405060);
    int next = 0;
    for (auto _ : state) {
        // A selection change (its preview read) and the frame it shows.
        dialog.view->Select(next);
        next = (next + 7) % kSavedGames;
        dialog.host.Compose(frame.data(), kBenchScreenWidth, kBenchScreenWidth, kBenchScreenHeight);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_DialogFrameOver500SavedGames)->Unit(benchmark::kMillisecond);

} // namespace
