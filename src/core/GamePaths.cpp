#include "core/GamePaths.h"

#include "core/DataFolders.h"
#include "platform/os/Path.h"
#include "platform/os/ProfileFile.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex& FolderMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& FolderOverride() {
    static std::string folder;
    return folder;
}

} // namespace

std::string GetGameCurrentFolder() {
    {
        std::lock_guard lock(FolderMutex());
        if (!FolderOverride().empty()) return FolderOverride();
    }
    std::string root;
    if (GetProductRootFolder(0, root)) return os::WithTrailingSeparator(root);
    // Before the product records are read (the language module is loaded
    // first) the game runs from its own folder, wherever it was started from.
    if (GetExeFolder(root)) return os::WithTrailingSeparator(root);
    std::string cwd;
    // Nothing better is left when even the current folder cannot be read:
    // the root is then made from an empty name.
    (void)os::GetCurrentFolder(cwd);
    return os::WithTrailingSeparator(cwd);
}

void SetGameCurrentFolder(std::string_view folder) {
    std::lock_guard lock(FolderMutex());
    FolderOverride() = folder.empty() ? std::string() : os::WithTrailingSeparator(folder);
}

int ResolveGameFile(std::string_view path, std::string& native) {
    if (path.empty()) return 0;
    if (path.front() == '/') return os::ResolvePath(path, native) ? 1 : 0;
    return os::ResolveRelative(GetGameCurrentFolder(), path, native) ? 1 : 0;
}

namespace {

// Where a settings file is kept when its install place cannot be written:
// the player's own configuration folder (the game's User folder lies in the
// install tree, read-only with the rest of it).
bool UserCopyOf(std::string_view path, std::string& native, bool create) {
    const std::string folder = os::GetUserConfigFolder(create);
    if (folder.empty()) return false;
    std::string name(os::FileNamePart(path));
    // The game's paths use either separator.
    if (const std::size_t cut = name.find_last_of('\\'); cut != std::string::npos) name.erase(0, cut + 1);
    if (name.empty()) return false;
    native = os::JoinPath(folder, name);
    return true;
}

} // namespace

int ResolveSettingsFileToRead(std::string_view path, std::string& native) {
    std::string user;
    if (UserCopyOf(path, user, false) && os::FileExists(user)) {
        native = user;
        return 1;
    }
    return ResolveGameFile(path, native);
}

int WriteSettingsFile(std::string_view path, bool (*write)(const std::string&), std::string& native) {
    std::string install, user;
    const bool named = ResolveGameFile(path, install) != 0;
    if (named && write(install)) {
        // The install place holds the settings again: a copy kept while it
        // could not be written would hide them.
        if (UserCopyOf(path, user, false) && os::FileExists(user)) std::remove(user.c_str());
        native = install;
        return 1;
    }
    // Only an install folder that is there but cannot be written sends the
    // file to the user's folder; a game without its data folder keeps none.
    if (named && os::DirectoryExists(os::FolderPart(install)) && UserCopyOf(path, user, true) && write(user)) {
        native = user;
        return 1;
    }
    return 0;
}
