#pragma once
// A temporary folder that relative game paths resolve into for the life of
// the object, for the tests and benchmarks that read install data.
#include "support/TempFolder.h"

#include "core/GamePaths.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace kvtest {

class GameFolder : public TempFolder {
public:
    explicit GameFolder(std::string_view tag = "game") : TempFolder(tag) { SetGameCurrentFolder(path()); }
    ~GameFolder() { SetGameCurrentFolder(""); }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    // The native path of a relative one ('/' separated), with the folders on
    // the way made, ready for a file to be written there.
    std::string Path(std::string_view relative) const {
        const std::string full = File(relative);
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        return full;
    }
};

} // namespace kvtest
