// Fuzz target for the play list file ("playlist.dat", the program's own
// file in the install data folder, read back at every start).
//
// Input: the file's bytes. A game sound started over the install tree beside
// the program (its bank and tunes make the list; the tree's own play list is
// neither read nor written: the installed game is a folder of its own whose
// Data is a link to the tree's, and the sound is never closed) takes them. A
// refused file leaves the list exactly as it was; a taken one writes back to
// bytes that are taken again and give the same list. The list is put back
// between inputs.
#include "core/GamePaths.h"
#include "core/InstalledProducts.h"
#include "platform/audio/AudioClock.h"
#include "platform/os/Path.h"
#include "sound/GameSound.h"
#include "sound/Playlist.h"
#include "ui/WindowClassTable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <stdlib.h> // mkdtemp, setenv

namespace {

// An installed game in a new temporary folder whose Data is the install
// tree's; false when the tree is not beside the program.
bool InstallBesideTheTree() {
    std::string exe;
    if (!os::GetExecutablePath(exe)) return false;
    const std::filesystem::path tree = std::filesystem::path(std::string(os::FolderPart(exe))) / "game";
    if (!std::filesystem::exists(tree / "Data" / "Sound.Dat")) return false;
    std::string pattern = (std::filesystem::temp_directory_path() / "kv-fuzz-playlist-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return false;
    const std::filesystem::path root(pattern);
    // The folder goes at the end of the run (the link to the tree's Data
    // with it, not what it points to).
    static const struct Remover {
        std::filesystem::path path;
        ~Remover() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } remover{root};
    std::error_code error;
    std::filesystem::create_directories(root / "User" / "Bgm", error);
    std::filesystem::create_symlink(tree / "Data", root / "Data", error);
    if (error) return false;
    const std::string store = (root / "products.ini").string();
    std::ofstream(store) << "[SOFTWARE\\TORNIKA\\Kelvoria\\Application]\nDirectory=\"" << root.string()
                         << "\"\nPathName=\"x\"\nVersion=\"1.0.0.1\"\n";
    ::setenv("KELVORIA_PRODUCTS", store.c_str(), 1);
    static CInstalledProducts products(1);
    SetAppInstalledProducts(&products);
    SetGameCurrentFolder(root.string());
    return true;
}

CPlaylist* StartedList() {
    // Kept for the whole run: its threads end with the process.
    static CGameSound* sound = []() -> CGameSound* {
        if (!InstallBesideTheTree()) {
            std::fprintf(stderr, "fuzz_playlist: no install tree beside the program (build install-data)\n");
            return nullptr;
        }
        audio::UseManualClock();
        auto* s = new CGameSound;
        if (!s->Start(nullptr) || !s->Playlist() || !s->Playlist()->IsAttached()) std::abort();
        return s;
    }();
    return sound ? sound->Playlist() : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The window families a window layer would hold.
    static const WindowFamiliesHandle families = MakeWindowFamilies();
    CPlaylist* started = StartedList();
    if (!started) std::abort();
    CPlaylist& list = *started;
    static const std::vector<std::uint8_t> fresh = list.Serialize();
    if (fresh.empty()) std::abort();

    const std::span<const std::uint8_t> input(data, size);
    if (!list.Deserialize(input)) {
        if (list.Serialize() != fresh) std::abort();
        return 0;
    }
    const std::vector<std::uint8_t> written = list.Serialize();
    if (!list.Deserialize(written) || list.Serialize() != written) std::abort();
    if (!list.Deserialize(fresh) || list.Serialize() != fresh) std::abort();
    return 0;
}
