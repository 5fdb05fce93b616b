// kvdata: builds the install tree the game reads, beside the program.
//
// The tree has the layout the data-folder layer resolves: the install data
// folder with its new-map and new-game folders, and the user folder with its
// music, movie, picture, data and map folders. Later data (textures, sound
// bank, language files ...) are written into it by the steps that add their
// readers. Running it again only fills in what is missing.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Folders of the install tree, relative to the program's folder.
constexpr const char* kFolders[] = {
    "Data",      "Data/NEWMAP", "Data/NEWGAME", "User",     "User/Bgm",
    "User/Movie", "User/Photo", "User/Data",    "User/Map",
};

bool MakeFolder(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec || !fs::is_directory(path)) {
        std::fprintf(stderr, "kvdata: cannot create folder %s: %s\n", path.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvdata INSTALL_FOLDER\n");
        return 2;
    }
    const fs::path root(argv[1]);
    bool ok = MakeFolder(root);
    for (const char* folder : kFolders) ok = MakeFolder(root / folder) && ok;
    if (!ok) return 1;
    std::printf("kvdata: install tree ready in %s\n", root.c_str());
    return 0;
}
