/*
 * Checks the ini settings layer against real files in a temporary folder. Most tests put a text in
 * place, open a CSettingsFile on that folder, and compare both the returned values and the exact
 * text left behind, so the order and spacing of entries count too. Entries are reached either
 * through key constants, which bring their own section and default, or through a section index and
 * a key name. The closing tests drive CProfile directly, where a registry key redirects the same
 * calls from the ini file to a per-user store.
 */
#include "core/SettingsFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The base class supplies dir_, path_, Write() and Text(). Its file name must match the one
// CSettingsFile derives, because the tests prepare and inspect path_ while the settings object is
// given only dir_.
class SettingsFileTest : public kvtest::OneFileTest {
protected:
    SettingsFileTest() : OneFileTest("set", "Kelvoria.ini") {}
};

// How the settings file reads at start-up: each state it is named in the
// log for, and the whole file that is not.
TEST(SettingsFileState, TellsEachDamageFromAWholeFile) {
    kvtest::TempFolder folder("settingsstate");
    ASSERT_TRUE(kvtest::WriteFile(folder.File("whole.ini"), "[WINDOW]\nPosX=0\n"));
    ASSERT_TRUE(kvtest::WriteFile(folder.File("empty.ini"), ""));
    // This text ends inside a line, with no final newline, unlike whole.ini.
    ASSERT_TRUE(kvtest::WriteFile(folder.File("cut.ini"), "[WINDOW]\nPo"));
    fs::create_directory(folder.File("folder.ini"));
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here.
    // The reader therefore has to turn it down without waiting, or the test would hang.
    ASSERT_EQ(::mkfifo(folder.File("pipe.ini").c_str(), 0600), 0);
    const struct {
        const char* name;
        SettingsFileState state;
    } cases[] = {
        {"whole.ini", SettingsFileState::Ok},
        {"missing.ini", SettingsFileState::Missing},
        {"empty.ini", SettingsFileState::Empty},
        {"cut.ini", SettingsFileState::CutInALine},
        {"folder.ini", SettingsFileState::Unreadable},
        {"pipe.ini", SettingsFileState::Unreadable},
    };
    for (const auto& c : cases) EXPECT_EQ(ReportSettingsFile(folder.File(c.name)), c.state) << c.name;
}

TEST(SettingsFileSections, NamesByIndex) {
    const char* expected[] = {"WINDOW", "CAPTURE COMMON", "CAPTURE PRINT", "CAPTURE MOVIE", "CAPTURE PHOTO",
        "SAVE LOAD", "FONT", "RENDERTEX"};
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(GetSettingsSectionName(i), expected[i]);
    // A bad index yields a marker text and not a null pointer; 8 is the first index past the last
    // section.
    for (int i : {-1, 8, 100}) EXPECT_STREQ(GetSettingsSectionName(i), "--ERROR SECTION--");
}

TEST_F(SettingsFileTest, TheFileIsNamedAfterTheProgram) {
    CSettingsFile settings(dir_);
    EXPECT_EQ(settings.GetPath(), path_);
    EXPECT_EQ(settings.GetProfile().GetProfileName(), "Kelvoria");
    EXPECT_FALSE(settings.GetProfile().IsRegistryMode());

    // Without a folder: beside the program.
    CSettingsFile beside;
    // The link resolves to the running test binary, so the expected folder is that of the
    // executable and does not depend on the working directory.
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(beside.GetPath(), (exe.parent_path() / "Kelvoria.ini").string());
}

TEST_F(SettingsFileTest, WithoutAFileEveryKeyReadsItsDefault) {
    CSettingsFile settings(dir_);
    const struct {
        SettingsIntKey key;
        const char* section;
        int expected;
    } ints[] = {
        {kSettingsPosX, "WINDOW", 0},
        {kSettingsPosY, "WINDOW", 0},
        {kSettingsSizeX, "WINDOW", 0},
        {kSettingsSizeY, "WINDOW", 0},
        {kSettingsCaptureMenu, "CAPTURE COMMON", 0},
        {kSettingsPrintInfo, "CAPTURE PRINT", 1},
        {kSettingsMovieRate, "CAPTURE MOVIE", 0},
        {kSettingsMovieColor, "CAPTURE MOVIE", 0},
        {kSettingsMovieCompress, "CAPTURE MOVIE", 1},
        {kSettingsMovieBuffer, "CAPTURE MOVIE", 1},
        {kSettingsFontFixed, "FONT", 0},
        {kSettingsRenderTexSharing, "RENDERTEX", 0},
        {kSettingsRenderTexTrain, "RENDERTEX", 40},
    };
    for (const auto& c : ints) {
        EXPECT_STREQ(GetSettingsSectionName(c.key.section), c.section) << c.key.key;
        EXPECT_EQ(settings.Read(c.key), c.expected) << c.key.key;
    }
    for (const SettingsStringKey& k : {kSettingsMovieDir, kSettingsMovieFile, kSettingsPhotoDir, kSettingsPhotoFile,
             kSettingsSaveLoadDir, kSettingsSaveLoadFile})
        EXPECT_EQ(settings.Read(k), "") << GetSettingsSectionName(k.section) << "/" << k.key;
    EXPECT_FALSE(fs::exists(path_)) << "reading creates nothing";
}

TEST_F(SettingsFileTest, AFirstStartWritesTheNormalisedValues) {
    CSettingsFile settings(dir_);
    // The last argument asks for the value to be written back, even when it is only the default.
    // These three reads therefore create the file, with sections in the order they were first
    // written, so reordering the calls changes the expected text.
    EXPECT_EQ(settings.ReadSwitch(kSettingsFontFixed, true), 0);
    EXPECT_EQ(settings.ReadSwitch(kSettingsRenderTexSharing, true), 0);
    EXPECT_EQ(
        settings.ReadClampedInt(kSettingsRenderTexTrain, kSettingsRenderTexTrainMin, kSettingsRenderTexTrainMax, true),
        40);
    EXPECT_EQ(Text(), "[FONT]\nFIXED=0\n\n[RENDERTEX]\nSHARING=0\nTRAIN=40\n");
}

TEST_F(SettingsFileTest, ClampsAndNormalisesWhatItReads) {
    struct Case {
        const char* stored;
        int expected;
    } trains[] = {{"100", 74}, {"-3", 0}, {"74", 74}, {"0", 0}, {"12", 12}, {"junk", 0}};
    // Both bounds are inclusive: 100 comes down to 74, -3 goes up to 0, and 74 stays. The text
    // "junk" gives 0 and not the default of 40, because the default stands in for an absent key,
    // not for an unreadable number.
    for (const Case& c : trains) {
        Write(std::string("[RENDERTEX]\nTRAIN=") + c.stored + "\n");
        CSettingsFile settings(dir_);
        EXPECT_EQ(settings.ReadClampedInt(kSettingsRenderTexTrain, 0, 74, true), c.expected) << c.stored;
        EXPECT_EQ(Text(), "[RENDERTEX]\nTRAIN=" + std::to_string(c.expected) + "\n");
    }

    Write("[CAPTURE MOVIE]\nRATE=5\nCOLOR=-1\nBUFFER=0\n");
    CSettingsFile settings(dir_);
    // Any nonzero number counts as on, so 5 and -1 both read as 1 while the file keeps its
    // original digits.
    EXPECT_EQ(settings.ReadSwitch(kSettingsMovieRate, false), 1);
    EXPECT_EQ(settings.ReadSwitch(kSettingsMovieColor, false), 1);
    EXPECT_EQ(settings.ReadSwitch(kSettingsMovieBuffer, false), 0);
    EXPECT_EQ(settings.ReadSwitch(kSettingsMovieCompress, false), 1); // absent: its default
    EXPECT_EQ(Text(), "[CAPTURE MOVIE]\nRATE=5\nCOLOR=-1\nBUFFER=0\n") << "no write back unless asked";
    // The save step writes the switch value back.
    EXPECT_EQ(settings.Write(kSettingsMovieRate, 1), 1);
    EXPECT_EQ(Text(), "[CAPTURE MOVIE]\nRATE=1\nCOLOR=-1\nBUFFER=0\n");
}

TEST_F(SettingsFileTest, InvalidIndexReadsDefaultsAndWritesNothing) {
    Write("[WINDOW]\nPosX=5\n");
    CSettingsFile settings(dir_);
    // These are the indexes just outside the valid 0 to 7. PosX does exist under WINDOW with the
    // value 5, so getting the passed default back shows that a bad index is not diverted to a real
    // section.
    for (int index : {-1, 8}) {
        EXPECT_EQ(settings.ReadString(index, "PosX", "def"), "def");
        EXPECT_EQ(settings.ReadInt(index, "PosX", 7), 7);
        std::vector<std::uint8_t> data;
        EXPECT_EQ(settings.ReadBinary(index, "PosX", data), 0);
        EXPECT_EQ(settings.WriteString(index, "PosX", "x"), 0);
        EXPECT_EQ(settings.WriteInt(index, "PosX", 1), 0);
        EXPECT_EQ(settings.WriteBinary(index, "PosX", data), 0);
    }
    EXPECT_EQ(Text(), "[WINDOW]\nPosX=5\n");
    EXPECT_EQ(settings.ReadInt(kSettingsWindow, "PosX", 0), 5);
}

TEST_F(SettingsFileTest, AReadOnlyFileBecomesWritableAndReceivesTheValues) {
    Write("[WINDOW]\nPosX=5\n");
    ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
    CSettingsFile settings(dir_);
    EXPECT_EQ(settings.WriteInt(kSettingsWindow, "PosX", 640), 1);
    EXPECT_EQ(settings.WriteString(kSettingsSaveLoad, "DIR", "/home/user/saves/"), 1);
    EXPECT_EQ(settings.ReadInt(kSettingsWindow, "PosX", 0), 640);
    // The key constant and the pair of section index and "DIR" reach the same entry.
    EXPECT_EQ(settings.Read(kSettingsSaveLoadDir), "/home/user/saves/");
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    // A privileged user can write despite mode 0444, so the successful writes alone would not show
    // that the file was made writable; the owner's write bit does.
    EXPECT_TRUE(st.st_mode & S_IWUSR);
}

TEST_F(SettingsFileTest, WritesKeepOtherSectionsAndComments) {
    Write("; written by hand\n[WINDOW]\nPosX=1\n\n[USER]\nNote=keep me\n");
    CSettingsFile settings(dir_);
    // A new key joins the end of its section's entries, ahead of the blank line, while a new
    // section goes after the last one, set off by a blank line.
    EXPECT_EQ(settings.WriteInt(kSettingsWindow, "PosY", 2), 1);
    EXPECT_EQ(settings.WriteString(kSettingsFont, "FIXED", "1"), 1);
    EXPECT_EQ(Text(), "; written by hand\n[WINDOW]\nPosX=1\nPosY=2\n\n[USER]\nNote=keep me\n\n[FONT]\nFIXED=1\n");
    // A null text deletes the key.
    EXPECT_EQ(settings.WriteString(kSettingsWindow, "PosX", nullptr), 1);
    EXPECT_EQ(settings.ReadInt(kSettingsWindow, "PosX", -1), -1);
}

TEST_F(SettingsFileTest, BinaryEntriesRoundTripAndDamageIsRefused) {
    CSettingsFile settings(dir_);
    const std::vector<std::uint8_t> data = {0x10, 0x20, 0x30, 0xFE};
    ASSERT_EQ(settings.WriteBinary(kSettingsWindow, "Placement", data), 1);
    std::vector<std::uint8_t> any;
    ASSERT_EQ(settings.ReadBinary(kSettingsWindow, "Placement", any), 1);
    EXPECT_EQ(any, data);
    // A vector takes whatever size was stored, but a fixed array must match it exactly: four bytes
    // succeed and five are refused.
    std::uint8_t exact[4] = {};
    EXPECT_EQ(settings.ReadBinary(kSettingsWindow, "Placement", exact), 1);
    std::uint8_t wrongSize[5] = {};
    EXPECT_EQ(settings.ReadBinary(kSettingsWindow, "Placement", wrongSize), 0);

    std::string text = Text();
    // "Placement=" is 10 characters long, so this hits the first hex digit. Length and digits stay
    // valid, which leaves the checksum as the only sign of damage. The same settings object must
    // notice, so reads cannot rely on values remembered from before the file changed.
    text[text.find("Placement=") + 10] = '9'; // first byte 0x10 → 0x90: checksum no longer matches
    Write(text);
    EXPECT_EQ(settings.ReadBinary(kSettingsWindow, "Placement", any), 0);
    EXPECT_EQ(settings.ReadBinary(kSettingsWindow, "Placement", exact), 0);
}

TEST_F(SettingsFileTest, ProfileFilePathFromTheName) {
    CProfile p;
    p.SetProfileName("Kelvoria", dir_);
    EXPECT_EQ(p.GetFilePath(), dir_ + "/Kelvoria.ini");
    p.SetProfileName("vehicles.dat", dir_);
    EXPECT_EQ(p.GetFilePath(), dir_ + "/vehicles.dat");
    // A dot alone does not make an extension: "vehicles.dat" is kept as it is, but "a.b" still
    // gets ".ini" added.
    p.SetProfileName("a.b", dir_);
    EXPECT_EQ(p.GetFilePath(), dir_ + "/a.b.ini");
    // An empty profile has no file: reads give defaults, writes fail.
    CProfile empty;
    EXPECT_EQ(empty.GetInt("S", "K", 3), 3);
    EXPECT_EQ(empty.WriteInt("S", "K", 3), 0);
}

TEST_F(SettingsFileTest, RegistryModeUsesThePerUserStore) {
    const std::string config = dir_ + "/config";
    // This has to be in force before the profile touches its store, or the entries would land in
    // the user's own configuration. Being declared ahead of p, it also outlives it.
    const kvtest::ScopedEnv configHome("XDG_CONFIG_HOME", config);

    CProfile p;
    p.SetProfileName("Kelvoria", dir_);
    // Setting the key is what switches the mode. The profile name then becomes a level of the key
    // path, and the folder given with it is no longer used.
    p.SetRegistryKey("TORNIKA");
    EXPECT_TRUE(p.IsRegistryMode());
    EXPECT_EQ(p.OpenSectionKey("Window"), "Software\\TORNIKA\\Kelvoria\\Window");
    EXPECT_EQ(p.WriteInt("Window", "PosX", 12), 1);
    EXPECT_EQ(p.WriteString("Window", "Title", "駅"), 1);
    EXPECT_EQ(p.GetInt("Window", "PosX", 0), 12);
    // Section and key names match regardless of case: the entry was written as Window and Title.
    EXPECT_EQ(p.GetString("window", "title", ""), "駅");
    EXPECT_FALSE(fs::exists(dir_ + "/Kelvoria.ini"));
    const std::string store = config + "/kelvoria/registry.ini";
    ASSERT_TRUE(fs::exists(store));
    EXPECT_EQ(kvtest::ReadFileText(store), "[Software\\TORNIKA\\Kelvoria\\Window]\nPosX=12\nTitle=駅\n");
    // A null key removes the whole section key.
    EXPECT_EQ(p.WriteString("Window", nullptr, nullptr), 1);
    EXPECT_EQ(p.GetInt("Window", "PosX", -1), -1);
}

} // namespace
