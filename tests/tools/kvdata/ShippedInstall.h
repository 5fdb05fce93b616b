#pragma once
// The install tree kvdata writes beside the test program, and a test's game
// root made to read it: its pictures, its data and its vehicle catalogue
// (the shipped courses' trains run the catalogue's vehicles, and a saved
// train whose vehicle differs from the installed one is not loaded).
#include "app/GameFixture.h"
#include "text/LanguageText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kvtest {

inline std::filesystem::path ShippedInstallTree() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "game";
}

// The language files kvdata writes, one per language.
inline constexpr const char* kShippedLanguageFiles[] = {"gtjpn.dat", "gtusa.dat", "gteng.dat", "gtfra.dat", "gtger.dat",
    "gtspa.dat", "gtita.dat", "gtch1.dat", "gtch2.dat"};

// Makes the shipped language file the language texts.
inline void ReadShippedLanguage(const char* file) {
    const std::string path = (ShippedInstallTree() / "Data" / file).string();
    std::string error;
    ASSERT_EQ(ReadLanguageTextFile(path, &error), 1) << path << ": " << error;
}

inline std::string ShippedNewGameName(int row) { return "NEWGAME0" + std::to_string(row + 1) + ".kvd"; }

// Links every entry of the install tree's Graphics and Data folders that the
// root does not hold into it, and the install tree's Train folder entries in
// place of the root's own.
inline void LinkShippedInstall(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    for (const char* folder : {"Graphics", "Data", "Train"}) {
        const fs::path shipped = ShippedInstallTree() / folder;
        ASSERT_TRUE(fs::is_directory(shipped)) << shipped << " is built with the install data (kvdata)";
        fs::create_directories(root / folder);
        const bool replace = std::string(folder) == "Train";
        for (const fs::directory_entry& e : fs::directory_iterator(shipped)) {
            const fs::path link = root / folder / e.path().filename();
            if (replace) fs::remove_all(link);
            if (!fs::exists(fs::symlink_status(link))) fs::create_symlink(e.path(), link);
        }
    }
}

// The headless game started over the install tree (its pictures, data and
// vehicles) and run to the title.
class ShippedTitleFixture : public GameAppFixture {
protected:
    void SetUp() override {
        GameAppFixture::SetUp();
        LinkShippedInstall(root_);
        ASSERT_EQ(app_->InitInstance(), 1);
        ASSERT_TRUE(RunUntilState(app_->gameState, kStateTitle));
    }
};

} // namespace kvtest
