#include "core/GamePaths.h"

#include "core/DataFolders.h"
#include "platform/os/Path.h"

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
