/*
 * Works out where the game's folders are and lists the files in some of them. A lookup gathers
 * candidate base folders, takes the first one that passes the folder check, then adds sub-folder
 * names and checks the result again. Functions return 1 on success and 0 on failure, and the
 * folder getters build their result in a local string, so the caller's string changes only on
 * success. Nothing found is kept here, so each call searches the disk anew.
 */
#include "core/DataFolders.h"

#include "core/InstalledProducts.h"
#include "platform/os/Path.h"

#include <array>
#include <initializer_list>
#include <utility>

namespace {

// Sub-folders of the game's root in which the kits keep their own trees.
constexpr std::array<const char*, CInstalledProducts::kProductCount> kProductSubFolders = {
    "", "Works_Loco", "Works_Land", "Works_Schedule"};

// The check also rewrites its argument, so FirstExisting hands out the resolved path with its
// trailing separator instead of the joined text.
int CheckFolder(std::string& folder) { return NormalizeFolderPath(folder); }

// Fills the root candidates of a product from its record and the process.
bool GatherCandidates(int index, RootCandidates& c) {
    // The index goes to the product records as it is, so callers must have checked its range.
    const CInstalledProducts* products = GetAppInstalledProducts();
    if (!products) return false;
    c.recordFound = products->IsFound(index) != 0;
    c.recordDirectory = products->GetDirectory(index);
    std::string folder;
    // A folder that cannot be determined leaves its candidate empty, and FirstExisting passes over
    // it; only missing product records make the gathering fail.
    if (GetExeFolder(folder)) c.exeFolder = std::move(folder);
    if (os::GetCurrentFolder(folder)) c.currentFolder = std::move(folder);
    return true;
}

// The first existing folder among the candidates, each with the sub-folder
// appended.
int FirstExisting(
    std::initializer_list<const std::string*> bases, std::string_view sub, const FolderCheck& check, std::string& out) {
    for (const std::string* base : bases) {
        // Null stands for a product without a record, empty for a folder that could not be
        // determined.
        if (!base || base->empty()) continue;
        std::string folder = sub.empty() ? *base : os::JoinPath(*base, sub);
        if (check(folder)) {
            out = std::move(folder);
            return 1;
        }
    }
    return 0;
}

// A named sub-folder of a base folder, when both exist.
int SubFolder(int (*getBase)(std::string&), std::string_view name, std::string& out) {
    std::string folder;
    if (!getBase(folder)) return 0;
    folder = os::JoinPath(folder, name);
    if (!NormalizeFolderPath(folder)) return 0;
    out = std::move(folder);
    return 1;
}

// The names of the files (not folders) of a folder that match a pattern.
int ListFiles(int (*getFolder)(std::string&), std::string_view pattern, std::vector<std::string>& out) {
    // Cleared before anything can fail, so a result of 0 leaves an empty list and not the names of
    // an earlier call.
    out.clear();
    std::string folder;
    if (!getFolder(folder)) return 0;
    std::vector<os::FindEntry> entries;
    if (!os::FindFiles(os::JoinPath(folder, pattern), entries)) return 0;
    for (os::FindEntry& e : entries)
        if (!e.isDirectory) out.push_back(std::move(e.name));
    // 1 when the pattern matched anything at all, even when every match was a
    // folder and the list stays empty.
    return entries.empty() ? 0 : 1;
}

} // namespace

int PickRootFolder(const RootCandidates& c, const FolderCheck& check, std::string& out) {
    const std::string* record = c.recordFound ? &c.recordDirectory : nullptr;
    return FirstExisting({record, &c.exeFolder, &c.currentFolder}, {}, check, out);
}

// The sub-folder is part of the test, so a base without it is passed over. If the recorded
// directory exists but only the program's folder contains User, PickRootFolder gives the former
// and this gives User in the latter.
int PickUserFolder(const RootCandidates& c, const FolderCheck& check, std::string& out) {
    const std::string* record = c.recordFound ? &c.recordDirectory : nullptr;
    return FirstExisting({record, &c.exeFolder, &c.currentFolder}, "User", check, out);
}

int GetProductRootFolder(int index, std::string& out) {
    // -1 is accepted as another way to ask for product 0, whose root gets no sub-folder.
    if (index == -1) index = 0;
    if (index < 0 || index >= CInstalledProducts::kProductCount) return 0;
    RootCandidates candidates;
    if (!GatherCandidates(index, candidates)) return 0;
    std::string root;
    if (!PickRootFolder(candidates, CheckFolder, root)) return 0;
    // The root is already chosen here: for index 2 a root without Works_Land gives 0, and the
    // remaining candidates are not tried.
    if (index > 0) {
        root = os::JoinPath(root, kProductSubFolders[static_cast<std::size_t>(index)]);
        if (!NormalizeFolderPath(root)) return 0;
    }
    out = std::move(root);
    return 1;
}

int GetInstallDataFolder(int index, std::string& out) {
    std::string folder;
    if (!GetProductRootFolder(index, folder)) return 0;
    folder = os::JoinPath(folder, "Data");
    if (!NormalizeFolderPath(folder)) return 0;
    out = std::move(folder);
    return 1;
}

int GetUserFolder(std::string& out) {
    RootCandidates candidates;
    if (!GatherCandidates(0, candidates)) return 0;
    return PickUserFolder(candidates, CheckFolder, out);
}

int GetUserBgmFolder(std::string& out) { return SubFolder(GetUserFolder, "Bgm", out); }
int GetMovieFolder(std::string& out) { return SubFolder(GetUserFolder, "Movie", out); }
int GetPhotoFolder(std::string& out) { return SubFolder(GetUserFolder, "Photo", out); }
int GetUserDataFolder(std::string& out) { return SubFolder(GetUserFolder, "Data", out); }
int GetUserMapFolder(std::string& out) { return SubFolder(GetUserFolder, "Map", out); }

namespace {
// Gives the data folder of product 0 the one-argument form that SubFolder takes.
int GetGameDataFolder(std::string& out) { return GetInstallDataFolder(0, out); }
} // namespace

int GetNewMapFolder(std::string& out) { return SubFolder(GetGameDataFolder, "NEWMAP", out); }
int GetNewGameFolder(std::string& out) { return SubFolder(GetGameDataFolder, "NEWGAME", out); }

int GetExeFolder(std::string& out) {
    std::string exe;
    if (!os::GetExecutablePath(exe)) return 0;
    const std::string_view folder = os::FolderPart(exe);
    if (folder.empty()) return 0;
    out = os::WithTrailingSeparator(folder);
    return 1;
}

int FileExists(std::string_view path) { return os::FileExists(path) ? 1 : 0; }

int DirectoryExists(std::string_view path) { return os::DirectoryExists(path) ? 1 : 0; }

// Accepts only a folder that exists; nothing is created, and on failure the path keeps its old
// text.
int NormalizeFolderPath(std::string& path) {
    if (path.empty()) return 0;
    std::string native;
    if (!os::ResolvePath(path, native)) return 0;
    if (!os::DirectoryExists(native)) return 0;
    path = os::WithTrailingSeparator(native);
    return 1;
}

int ExtractFileName(std::string_view path, std::string& name) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t first = path.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return 0;
    // For " a.wav " the first and last kept positions are 1 and 5, so 5 characters remain; blanks
    // inside the name stay.
    path = path.substr(first, path.find_last_not_of(kBlanks) - first + 1);

    const std::string_view part = os::FileNamePart(path);
    if (part.empty()) return 0;
    bool dotsOnly = true;
    for (char c : part) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and names
        // with non-ASCII letters would be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20) return 0;
        if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) return 0;
        if (c != '.') dotsOnly = false;
    }
    // Refuses "." and "..", which name folders; one other character, as in "..a", is enough to
    // pass.
    if (dotsOnly) return 0;
    name.assign(part);
    return 1;
}

int SetFileAttributeFlags(std::string_view path, int readOnly, int hidden) {
    if (path.empty()) return 0;
    os::FileStatus status;
    // Only the success of this query matters; the status itself is not used.
    if (!os::GetFileStatus(path, status)) return 0;
    return os::SetFileAttributes(path, readOnly != 0, hidden != 0) ? 1 : 0;
}

int FindUserMusicFiles(std::vector<std::string>& out) { return ListFiles(GetUserBgmFolder, "*.wav", out); }
int FindNewMapFiles(std::vector<std::string>& out) { return ListFiles(GetNewMapFolder, "*.map", out); }
int FindNewGameFiles(std::vector<std::string>& out) { return ListFiles(GetNewGameFolder, "*.kvd", out); }
