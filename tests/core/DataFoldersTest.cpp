/*
 * Checks how the folders of a game and its kits are found, first the bare choice among candidates
 * and then the getters on a real directory tree. The choice is run from a table with a fake folder
 * check, so it does not touch the disk. For the getters, the fixture builds a tree, writes a
 * record store and makes the records read from it the application's, which has to happen before a
 * getter can find a product. Lookups that fail leave their output string as it was, which many
 * tests show with the text "untouched".
 */
#include "core/DataFolders.h"

#include "core/InstalledProducts.h"
#include "platform/os/Path.h"

#include "TestSupport.h"
#include "core/InstalledGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

using kvtest::ProductRecord;

namespace {

// --- the choice of the root and of the user folder ---

struct PickCase {
    const char* what;
    // When false, recordDirectory must be ignored even if it is filled in and the folder exists.
    bool recordFound;
    const char* recordDirectory;
    const char* exeFolder;
    const char* currentFolder;
    // Written with a trailing separator, because FakeDisk looks up the normalized form.
    std::set<std::string> existing; // the folders that exist
    const char* root;               // "" = no root
    const char* user;               // "" = no user folder
};

// Accepts exactly the listed folders, in any spelling of the trailing separator.
FolderCheck FakeDisk(const std::set<std::string>& existing) {
    // The set is captured by value, so the check stays valid after the caller's set is gone. The
    // folder is rewritten only on success: "/rec" becomes "/rec/" if that is listed, and otherwise
    // keeps its spelling.
    return [existing](std::string& folder) {
        const std::string normal = os::WithTrailingSeparator(folder);
        if (!existing.count(normal)) return 0;
        folder = normal;
        return 1;
    };
}

// Candidates are tried in the order record, program folder, current folder. Root and user folder
// are chosen separately and may come from different places: with "/rec/" present but no
// "/rec/User/", the root is "/rec/" and the user folder "/exe/User/". In the last case "/" exists,
// so an empty candidate turned into "/" would wrongly give a root.
TEST(DataFoldersPick, RootAndUserFolderFallBackInOrder) {
    const PickCase cases[] = {
        {"installed game", true, "/rec", "/exe/", "/cur/", {"/rec/", "/exe/", "/cur/", "/rec/User/", "/exe/User/"},
            "/rec/", "/rec/User/"},
        {"record points to a removed folder", true, "/rec/", "/exe/", "/cur/", {"/exe/", "/cur/", "/exe/User/"},
            "/exe/", "/exe/User/"},
        {"record without its User folder", true, "/rec/", "/exe/", "/cur/", {"/rec/", "/exe/", "/exe/User/"}, "/rec/",
            "/exe/User/"},
        {"no record: a stale directory is ignored", false, "/rec/", "/exe/", "/cur/",
            {"/rec/", "/exe/", "/rec/User/", "/cur/User/"}, "/exe/", "/cur/User/"},
        {"no record, User beside the program", false, "", "/exe/", "/cur/", {"/exe/", "/cur/", "/exe/User/"}, "/exe/",
            "/exe/User/"},
        {"program folder gone", false, "", "/exe/", "/cur/", {"/cur/", "/cur/User/"}, "/cur/", "/cur/User/"},
        {"program folder unreadable", true, "/rec/", "", "/cur/", {"/cur/", "/cur/User/"}, "/cur/", "/cur/User/"},
        {"found record with an empty directory", true, "", "/exe/", "/cur/", {"/exe/"}, "/exe/", ""},
        {"nothing exists", true, "/rec/", "/exe/", "/cur/", {}, "", ""},
        {"nothing known", false, "", "", "", {"/"}, "", ""},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RootCandidates candidates{c.recordFound, c.recordDirectory, c.exeFolder, c.currentFolder};
        std::string root = "untouched", user = "untouched";
        // The first character of the expected path decides: an empty string stands for a lookup
        // that must fail.
        EXPECT_EQ(PickRootFolder(candidates, FakeDisk(c.existing), root), *c.root ? 1 : 0);
        EXPECT_EQ(root, *c.root ? c.root : "untouched");
        EXPECT_EQ(PickUserFolder(candidates, FakeDisk(c.existing), user), *c.user ? 1 : 0);
        EXPECT_EQ(user, *c.user ? c.user : "untouched");
    }
}

// --- the getters on a real tree ---

// An install tree in a temporary folder, the record store pointing at it, and
// the records set as the application's.
class DataFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pointer is shared by the whole test program, so the former value is kept for
        // TearDown.
        previous_ = GetAppInstalledProducts();

        // The game's tree, with the install data in a lower-case "data".
        for (const char* d : {"game/data/NEWMAP", "game/data/newgame", "game/User/Bgm", "game/User/Movie",
                 "game/User/Photo", "game/User/Data", "game/User/Map", "loco/Works_Loco/Data", "land"})
            fs::create_directories(dir_ + "/" + d);
    }
    void TearDown() override {
        // The pointer goes back before the records are freed, so the application does not keep one
        // to destroyed records.
        SetAppInstalledProducts(previous_);
        products_.reset();
    }

    // Writes the store and reads the records as start-up does.
    void install(const std::string& store) {
        // The store must be on disk before the records object is made. The environment variable
        // set by productsEnv_ already names this file.
        kvtest::WriteFile(tmp_.File("products.ini"), store);
        products_ = std::make_unique<CInstalledProducts>(1);
        SetAppInstalledProducts(products_.get());
    }
    void installGame() {
        // The game's directory is written without a trailing separator and in
        // the other separator, as a record from another tool might be.
        std::string game = dir_ + "/game";
        install(ProductRecord("Kelvoria", game) + ProductRecord("KV-LocoKit", dir_ + "\\loco\\") +
            ProductRecord("KV-LandKit", dir_ + "/land/"));
    }
    void touch(const std::string& rel) const { kvtest::WriteFile(at(rel), "x"); }
    std::string at(const std::string& rel) const { return tmp_.File(rel); }

    // Must stay the first member: dir_ and productsEnv_ are initialized from it, and members are
    // initialized in the order of their declaration.
    kvtest::TempFolder tmp_{"dirs"};
    const std::string dir_ = tmp_.path();
    const kvtest::ScopedEnv productsEnv_{"KELVORIA_PRODUCTS", tmp_.File("products.ini")};
    std::unique_ptr<CInstalledProducts> products_;
    CInstalledProducts* previous_ = nullptr;
};

TEST_F(DataFoldersTest, FoldersOfAnInstalledGame) {
    installGame();
    using Getter = int (*)(std::string&);
    // One table serves all getters, as they share a signature. The expected paths are relative to
    // the temporary folder and end in a separator, although the game's record was written without
    // one.
    const struct {
        const char* name;
        Getter get;
        const char* expected;
    } cases[] = {
        {"user", GetUserFolder, "game/User/"},
        {"music", GetUserBgmFolder, "game/User/Bgm/"},
        {"movies", GetMovieFolder, "game/User/Movie/"},
        {"pictures", GetPhotoFolder, "game/User/Photo/"},
        {"user data", GetUserDataFolder, "game/User/Data/"},
        {"user maps", GetUserMapFolder, "game/User/Map/"},
        {"new maps", GetNewMapFolder, "game/data/NEWMAP/"},
        {"new games", GetNewGameFolder, "game/data/newgame/"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(c.get(out), 1) << c.name;
        EXPECT_EQ(out, at(c.expected)) << c.name;
    }

    std::string out;
    ASSERT_EQ(GetProductRootFolder(0, out), 1);
    EXPECT_EQ(out, at("game/"));
    // Product -1 gives the same folders as product 0, the game.
    ASSERT_EQ(GetProductRootFolder(-1, out), 1);
    EXPECT_EQ(out, at("game/"));
    ASSERT_EQ(GetInstallDataFolder(0, out), 1);
    EXPECT_EQ(out, at("game/data/"));
    ASSERT_EQ(GetInstallDataFolder(-1, out), 1);
    EXPECT_EQ(out, at("game/data/"));
}

TEST_F(DataFoldersTest, KitRootsAreTheirSubFolders) {
    installGame();
    std::string out;
    // A kit's root is not the recorded folder itself but a fixed sub-folder of it, here "loco/"
    // plus "Works_Loco/", and its install data lies below that.
    ASSERT_EQ(GetProductRootFolder(1, out), 1);
    EXPECT_EQ(out, at("loco/Works_Loco/"));
    ASSERT_EQ(GetInstallDataFolder(1, out), 1);
    EXPECT_EQ(out, at("loco/Works_Loco/Data/"));

    // The map kit's recorded folder exists but lacks its "Works_Land": no root,
    // and no fall-back once a root was chosen.
    out = "untouched";
    EXPECT_EQ(GetProductRootFolder(2, out), 0);
    EXPECT_EQ(GetInstallDataFolder(2, out), 0);
    EXPECT_EQ(out, "untouched");

    // Created in lower case: the sub-folder is found whatever its case, and the path comes back in
    // the spelling used on disk.
    fs::create_directories(at("land/works_land"));
    ASSERT_EQ(GetProductRootFolder(2, out), 1);
    EXPECT_EQ(out, at("land/works_land/"));

    // -1 is accepted as the game, so -2 is the nearest refused number below it.
    for (int bad : {-2, 4, 1000}) {
        EXPECT_EQ(GetProductRootFolder(bad, out), 0) << bad;
        EXPECT_EQ(GetInstallDataFolder(bad, out), 0) << bad;
    }
}

TEST_F(DataFoldersTest, MissingSubFoldersAreNotReturned) {
    installGame();
    // Plain remove is enough because the folder is empty. Its neighbour Photo stays and must still
    // be found at the end.
    fs::remove(at("game/User/Movie"));
    fs::remove_all(at("game/data/NEWMAP"));
    std::string out = "untouched";
    EXPECT_EQ(GetMovieFolder(out), 0);
    EXPECT_EQ(GetNewMapFolder(out), 0);
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(GetPhotoFolder(out), 1);
}

TEST_F(DataFoldersTest, RemovedGameFolderFallsBackToTheProgramFolder) {
    // The folder "gone" is never created, so the record is found but its directory fails the
    // check, and the next candidate, the program's folder, is used.
    install(ProductRecord("Kelvoria", dir_ + "/gone/"));
    std::string exe, root;
    ASSERT_EQ(GetExeFolder(exe), 1);
    ASSERT_EQ(GetProductRootFolder(0, root), 1);
    EXPECT_EQ(root, exe);
}

TEST_F(DataFoldersTest, WithoutAnApplicationNoFolderIsFound) {
    installGame();
    // The records object itself still exists, held by products_; only the application's pointer to
    // it is cleared.
    SetAppInstalledProducts(nullptr);
    std::string out = "untouched";
    EXPECT_EQ(GetProductRootFolder(0, out), 0);
    EXPECT_EQ(GetInstallDataFolder(0, out), 0);
    EXPECT_EQ(GetUserFolder(out), 0);
    EXPECT_EQ(GetUserDataFolder(out), 0);
    EXPECT_EQ(GetNewGameFolder(out), 0);
    EXPECT_EQ(out, "untouched");
    // Unlike the output strings, a list is emptied on failure, so old names cannot be mistaken for
    // results.
    std::vector<std::string> list{"stale"};
    EXPECT_EQ(FindNewGameFiles(list), 0);
    EXPECT_TRUE(list.empty());
    // The program's own folder needs no application.
    EXPECT_EQ(GetExeFolder(out), 1);
}

TEST_F(DataFoldersTest, ListsFilesOfTheirFoldersButNoFolders) {
    installGame();
    touch("game/User/Bgm/Theme.WAV");
    touch("game/User/Bgm/a.wav");
    touch("game/User/Bgm/notes.txt");
    // A folder whose name matches the music pattern; it must not show up in the list.
    fs::create_directories(at("game/User/Bgm/old.wav"));
    touch("game/data/NEWMAP/Island.map");
    touch("game/data/NEWMAP/river.MAP");
    touch("game/data/newgame/start.kvd");
    touch("game/data/newgame/start.map");

    std::vector<std::string> list{"stale"};
    ASSERT_EQ(FindUserMusicFiles(list), 1);
    // The extension matches in either case, and the order ignores case as well: by byte value
    // "Theme.WAV" would come before "a.wav", because 'T' is 0x54 and 'a' is 0x61.
    EXPECT_EQ(list, (std::vector<std::string>{"a.wav", "Theme.WAV"}));
    ASSERT_EQ(FindNewMapFiles(list), 1);
    EXPECT_EQ(list, (std::vector<std::string>{"Island.map", "river.MAP"}));
    ASSERT_EQ(FindNewGameFiles(list), 1);
    // Only the .kvd file counts as a new game; the .map file beside it is passed over.
    EXPECT_EQ(list, (std::vector<std::string>{"start.kvd"}));
}

TEST_F(DataFoldersTest, NoFilesIsNoSuccess) {
    installGame();
    std::vector<std::string> list{"stale"};
    // An existing folder without a match gives 0, just as a missing folder does at the end of this
    // test. Since 1 can also come with an empty list, callers have to look at the list too.
    EXPECT_EQ(FindUserMusicFiles(list), 0);
    EXPECT_TRUE(list.empty());
    // A folder named like a music file matches the pattern but is not a file:
    // the pattern matched, so the answer is 1, but nothing is listed.
    fs::create_directories(at("game/User/Bgm/old.wav"));
    EXPECT_EQ(FindUserMusicFiles(list), 1);
    EXPECT_TRUE(list.empty());
    fs::remove_all(at("game/data/NEWMAP"));
    EXPECT_EQ(FindNewMapFiles(list), 0);
}

// --- file tests and names ---

TEST_F(DataFoldersTest, FileAndFolderTests) {
    touch("game/User/Data/save.kvs");
    // Names are matched without regard to case, in the folders of the path as well as in the file
    // name.
    EXPECT_EQ(FileExists(at("game/user/data/SAVE.KVS")), 1);
    EXPECT_EQ(FileExists(at("game/User/Data")), 0);
    EXPECT_EQ(FileExists(at("game/User/Data/none.kvs")), 0);
    EXPECT_EQ(DirectoryExists(at("game/User/Data")), 1);
    EXPECT_EQ(DirectoryExists(at("game\\User\\Data\\")), 1);
    EXPECT_EQ(DirectoryExists(at("game/User/Data/save.kvs")), 0);
    EXPECT_EQ(DirectoryExists(at("game/User/Nothing/")), 0);
}

TEST_F(DataFoldersTest, NormalizeFolderPathNeedsAnExistingFolder) {
    touch("game/file.txt");
    // Differs from the tree in three ways: separators, upper case and the missing separator at the
    // end. The call rewrites the string in place to the form found on disk.
    std::string path = dir_ + "\\GAME\\DATA";
    ASSERT_EQ(NormalizeFolderPath(path), 1);
    EXPECT_EQ(path, at("game/data/"));
    ASSERT_EQ(NormalizeFolderPath(path), 1); // already normal: unchanged
    EXPECT_EQ(path, at("game/data/"));
    // Taken by value because the call may change its argument. "game/../game" is refused although
    // it leads to an existing folder, so a path with ".." has to be resolved before it is passed
    // in.
    for (std::string bad : {at("game/missing"), at("game/file.txt"), at("game/../game"), std::string()}) {
        const std::string before = bad;
        EXPECT_EQ(NormalizeFolderPath(bad), 0) << before;
        EXPECT_EQ(bad, before);
    }
}

TEST(DataFoldersName, ExtractFileName) {
    struct Case {
        const char* path;
        // The name is what follows the last separator of either kind, with blanks at the ends
        // removed and inner ones kept. A colon is refused and not treated as a separator, so
        // "C:slot.kvs" fails while "C:/Games/Save/slot 2.kvs" gives "slot 2.kvs". The UTF-8 name
        // has bytes above 0x7F, which are negative as signed chars and must not be taken for
        // control characters.
        const char* name; // nullptr: refused
    };
    const Case cases[] = {
        {"save1.kvs", "save1.kvs"},
        {"  save1.kvs \t", "save1.kvs"},
        {"C:/Games/Save/slot 2.kvs", "slot 2.kvs"},
        {"Data\\User\\slot.kvs", "slot.kvs"},
        {"a/b\\c/d", "d"},
        {"Data\\User\\", nullptr},
        {"Data/User/", nullptr},
        {"C:slot.kvs", nullptr},
        {"slot:1", nullptr},
        {"a*b", nullptr},
        {"a?b", nullptr},
        {"a\"b", nullptr},
        {"a<b", nullptr},
        {"a>b", nullptr},
        {"a|b", nullptr},
        {"", nullptr},
        {"   ", nullptr},
        {".", nullptr},
        {"Data\\..", nullptr},
        {"tab\there", nullptr},
        {".hidden", ".hidden"},
        {"名前.kvs", "名前.kvs"},
    };
    for (const Case& c : cases) {
        std::string name = "untouched";
        EXPECT_EQ(ExtractFileName(c.path, name), c.name ? 1 : 0) << c.path;
        EXPECT_EQ(name, c.name ? c.name : "untouched") << c.path;
    }
}

TEST_F(DataFoldersTest, SetFileAttributeFlagsTogglesReadOnly) {
    touch("game/User/Data/work.dat");
    const std::string file = at("game/User/Data/work.dat");
    // The path is given in another case than on disk, and the change must reach the real file.
    ASSERT_EQ(SetFileAttributeFlags(at("game/user/data/WORK.DAT"), 1, 1), 1);
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Looks at the permission bit and does not try to write, since a privileged user could write
    // to a read-only file anyway.
    EXPECT_EQ(st.st_mode & S_IWUSR, 0u);
    ASSERT_EQ(SetFileAttributeFlags(file, 0, 0), 1);
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IWUSR, 0u);
    EXPECT_EQ(SetFileAttributeFlags("", 1, 0), 0);
    EXPECT_EQ(SetFileAttributeFlags(at("game/none.dat"), 1, 0), 0);
}

TEST(DataFoldersExe, ExeFolderHoldsTheProgram) {
    std::string folder, exe;
    ASSERT_EQ(GetExeFolder(folder), 1);
    ASSERT_TRUE(os::GetExecutablePath(exe));
    EXPECT_EQ(folder.back(), '/');
    // Folder and file name joined directly must give the full path, so the folder ends in exactly
    // one separator.
    EXPECT_EQ(folder + std::string(os::FileNamePart(exe)), exe);
}

} // namespace
