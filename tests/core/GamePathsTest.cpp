// The settings files kept beside the install data: where they are written
// when the install place cannot be, and where they are read from then.
#include "TestSupport.h"
#include "core/GamePaths.h"
#include "platform/os/Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Writes one line of text to the file; refuses the paths the test marks
// read-only (an installed game's folder).
std::string g_readOnlySettingsFolder;
bool WriteSettingsText(const std::string& path) {
    if (!g_readOnlySettingsFolder.empty() && path.rfind(g_readOnlySettingsFolder, 0) == 0) return false;
    std::ofstream out(path, std::ios::binary);
    out << "settings\n";
    return bool(out);
}

class InstallSettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(game_.File("data"));
        SetGameCurrentFolder(game_.path() + "/");
    }
    void TearDown() override {
        SetGameCurrentFolder("");
        g_readOnlySettingsFolder.clear();
    }
    std::string Install() const { return game_.File("data/option.dat"); }
    std::string UserCopy() const { return config_.File("kelvoria/option.dat"); }

    kvtest::TempFolder game_{"game"};
    kvtest::TempFolder config_{"config"};
    const kvtest::ScopedEnv env_{"XDG_CONFIG_HOME", config_.path()};
};

TEST_F(InstallSettingsFileTest, AReadOnlyInstallKeepsTheFileInThePlayersFolderUntilItCanBeWrittenAgain) {
    std::string native;
    // A writable install: the file goes where it always went.
    ASSERT_EQ(WriteSettingsFile("data\\option.dat", WriteSettingsText, native), 1);
    EXPECT_EQ(native, Install());
    ASSERT_EQ(ResolveSettingsFileToRead("data\\option.dat", native), 1);
    EXPECT_EQ(native, Install());

    // A read-only install: kept in the player's folder and read from there.
    g_readOnlySettingsFolder = game_.path();
    ASSERT_EQ(WriteSettingsFile("data\\option.dat", WriteSettingsText, native), 1);
    EXPECT_EQ(native, UserCopy());
    EXPECT_TRUE(os::FileExists(UserCopy()));
    ASSERT_EQ(ResolveSettingsFileToRead("data\\option.dat", native), 1);
    EXPECT_EQ(native, UserCopy());

    // Writable again: the install holds the settings, the copy goes.
    g_readOnlySettingsFolder.clear();
    ASSERT_EQ(WriteSettingsFile("data\\option.dat", WriteSettingsText, native), 1);
    EXPECT_EQ(native, Install());
    EXPECT_FALSE(os::FileExists(UserCopy()));
    ASSERT_EQ(ResolveSettingsFileToRead("data\\option.dat", native), 1);
    EXPECT_EQ(native, Install());
}

TEST_F(InstallSettingsFileTest, NothingIsWrittenWhereNeitherPlaceTakesIt) {
    std::string native = "kept";
    // No data folder at all: no copy is made elsewhere.
    std::filesystem::remove(game_.File("data"));
    EXPECT_EQ(WriteSettingsFile("data\\option.dat", WriteSettingsText, native), 0);
    EXPECT_EQ(native, "kept");
    EXPECT_FALSE(os::FileExists(UserCopy()));
    // Neither the install nor the player's folder can be written.
    std::filesystem::create_directory(game_.File("data"));
    g_readOnlySettingsFolder = "/";
    EXPECT_EQ(WriteSettingsFile("data\\option.dat", WriteSettingsText, native), 0);
    EXPECT_EQ(native, "kept");
}

} // namespace
