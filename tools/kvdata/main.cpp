// kvdata: builds the install tree the game reads, beside the program.
//
// The tree has the layout the data-folder layer resolves: the install data
// folder with its new-map and new-game folders, and the user folder with its
// music, movie, picture, data and map folders; then the files the game reads
// at start-up: the language modules' string tables (from data/lang) and the
// loading screen's pictures. Later data are written into it by the steps
// that add their readers. Running it again rewrites only the files whose
// bytes changed; the others keep their times.
#include "tools/kvdata/KvData.h"

#include "tools/kvdata/AmbientModels.h"
#include "tools/kvdata/BitmapFonts.h"
#include "tools/kvdata/CloudTextures.h"
#include "tools/kvdata/Coastline.h"
#include "tools/kvdata/FireworksModel.h"
#include "tools/kvdata/LandTextures.h"
#include "tools/kvdata/LanguageFiles.h"
#include "tools/kvdata/Models.h"
#include "tools/kvdata/ShipModels.h"
#include "tools/kvdata/TrainModels.h"
#include "tools/kvdata/NewGames.h"
#include "tools/kvdata/PaletteImages.h"
#include "tools/kvdata/SoundBank.h"
#include "tools/kvdata/StructureTextures.h"
#include "tools/kvdata/VehicleData.h"
#include "tools/kvdata/VehicleSheets.h"
#include "tools/kvdata/WindowLayerData.h"
#include "tools/kvdata/WindowPictures.h"

#include "platform/os/StringTable.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace kvdata {

namespace {

// Folders of the install tree, relative to the program's folder.
constexpr const char* kFolders[] = {
    "Data",
    "Data/NEWMAP",
    "Data/NEWGAME",
    "User",
    "User/Bgm",
    "User/Movie",
    "User/Photo",
    "User/Data",
    "User/Map",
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

// The base names of the nine languages' files.
constexpr const char* kLanguageFolders[] = {
    "gtjpn", "gtusa", "gteng", "gtfra", "gtger", "gtspa", "gtita", "gtch1", "gtch2"};

} // namespace

namespace {

std::vector<uint8_t> ReadBytes(const fs::path& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = bool(in);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// True when the file at path holds exactly these bytes.
bool HoldsBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) != bytes.size() || ec) return false;
    bool ok = false;
    return ReadBytes(path, ok) == bytes && ok;
}

} // namespace

fs::path StagingPath(const fs::path& target) {
    fs::path staging = target;
    staging += ".new";
    return staging;
}

bool CommitStaged(const fs::path& target) {
    const fs::path staging = StagingPath(target);
    bool ok = false;
    const std::vector<uint8_t> bytes = ReadBytes(staging, ok);
    std::error_code ec;
    if (ok && HoldsBytes(target, bytes)) {
        fs::remove(staging, ec);
        return true;
    }
    fs::rename(staging, target, ec);
    if (!ok || ec) {
        std::fprintf(stderr, "kvdata: cannot replace %s: %s\n", target.c_str(), ec.message().c_str());
        fs::remove(staging, ec);
        return false;
    }
    return true;
}

bool WriteFile(const Context& ctx, const std::string& relative, const std::vector<uint8_t>& bytes) {
    const fs::path path = ctx.root / relative;
    if (!MakeFolder(path.parent_path())) return false;
    // An unchanged file is left alone, its time included, so that a rebuild
    // of the install tree touches only what changed.
    if (HoldsBytes(path, bytes)) return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "kvdata: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool WriteFile(const Context& ctx, const std::string& relative, const std::string& text) {
    return WriteFile(ctx, relative, std::vector<uint8_t>(text.begin(), text.end()));
}

// The language modules are string tables named like the modules the game
// loads ("data\gtjpn.dll"): data only, checked here as the game will read
// them. A language without its own source is not written.
bool WriteLanguageModules(const Context& ctx) {
    bool ok = true;
    for (const char* name : kLanguageFolders) {
        const fs::path source = ctx.source / "lang" / (std::string(name) + ".strings");
        if (!fs::exists(source)) continue;
        std::string error;
        std::optional<os::StringTable> table = os::StringTable::Load(source.string(), &error);
        if (table && table->Damaged()) error = table->Damage();
        if (!table || table->Damaged()) {
            std::fprintf(stderr, "kvdata: %s: %s\n", source.c_str(), error.c_str());
            ok = false;
            continue;
        }
        std::ifstream in(source, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ok = WriteFile(ctx, std::string("Data/") + name + ".dll", text) && ok;
    }
    return ok;
}

} // namespace kvdata

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kvdata INSTALL_FOLDER SOURCE_FOLDER\n");
        return 2;
    }
    kvdata::Context ctx{fs::path(argv[1]), fs::path(argv[2])};
    bool ok = kvdata::MakeFolder(ctx.root);
    for (const char* folder : kvdata::kFolders) ok = kvdata::MakeFolder(ctx.root / folder) && ok;
    ok = ok && kvdata::WriteLanguageModules(ctx);
    ok = ok && kvdata::WriteLanguageTextFiles(ctx);
    ok = ok && kvdata::WriteLoadingImages(ctx);
    ok = ok && kvdata::WriteCoastline(ctx);
    ok = ok && kvdata::WriteLandTextures(ctx);
    ok = ok && kvdata::WriteCloudTextures(ctx);
    ok = ok && kvdata::WriteStructureTextures(ctx);
    ok = ok && kvdata::WritePaletteImages(ctx);
    ok = ok && kvdata::WriteBitmapFonts(ctx);
    ok = ok && kvdata::WriteModels(ctx);
    ok = ok && kvdata::WriteShipModels(ctx);
    ok = ok && kvdata::WriteFireworksModel(ctx);
    ok = ok && kvdata::WriteAmbientModels(ctx);
    ok = ok && kvdata::WriteVehicleData(ctx);
    // The new games after the vehicles: the courses' trains run them.
    ok = ok && kvdata::WriteNewGames(ctx);
    ok = ok && kvdata::WriteSharedTrainModels(ctx);
    ok = ok && kvdata::WriteVehicleSheets(ctx);
    ok = ok && kvdata::WriteWindowLayerData(ctx);
    ok = ok && kvdata::WriteWindowPictures(ctx);
    ok = ok && kvdata::WriteSoundBank(ctx);
    if (!ok) return 1;
    std::printf("kvdata: install tree ready in %s\n", ctx.root.c_str());
    return 0;
}
