/*
 * Tests the path helpers that let Windows-style names work on a case-sensitive file system, along
 * with file status, listings, temporary files and replacement. The text functions are checked from
 * tables, while the others work on real files laid out in a Tree. The same rules return
 * throughout: both separators are accepted, existing names are found whatever their case, and a
 * parent component is refused rather than followed. The tests for files that get created or
 * replaced also check what is left in the folder afterwards.
 */
#include "platform/os/Path.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The test's temporary folder, with short ways to lay out a tree in it.
class Tree : public kvtest::TempFolder {
public:
    Tree() : TempFolder("path") {}
    // Joins text without looking at the disk, so it gives the exact spelling that a resolved path
    // is compared with.
    std::string operator/(const std::string& name) const { return File(name); }
    // What `written` resolves to under the folder, or "<refused>".
    std::string resolve(const std::string& written) const {
        std::string native;
        return os::ResolveRelative(path(), written, native) ? native : "<refused>";
    }

    void makeDir(const std::string& rel) const { fs::create_directories(File(rel)); }
    void writeFile(const std::string& rel, const std::string& text = "x") const { kvtest::WriteFile(File(rel), text); }
    // Lists one level, as a set so that the directory's own order does not matter. Tests use it to
    // show that no extra file was left behind.
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(path())) out.insert(e.path().filename().string());
        return out;
    }
};

// A listing as (name, is a folder) pairs, to compare in one go.
using Listing = std::vector<std::pair<std::string, bool>>;
// Keeps the order of the entries, so a comparison checks the sorting of the result too.
Listing Listed(const std::vector<os::FindEntry>& entries) {
    Listing out;
    for (const os::FindEntry& e : entries) out.emplace_back(e.name, e.isDirectory);
    return out;
}

// The descriptor has just been written to and stands at the end, so it is rewound before reading.
// End of file and a read error both stop the loop.
std::string ReadAll(int fd) {
    std::string out;
    char buf[256];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    return out;
}

// --- splitting and joining ---

TEST(PathSplit, DropsEmptyAndDotComponentsAndRefusesParent) {
    struct Case {
        const char* path;
        bool ok;
        std::vector<std::string> components;
    };
    // Two dots are refused only as a whole component, wherever it stands; "..x" and "y.." are
    // ordinary names. A refused path leaves no components, not even those before the dots.
    const Case cases[] = {
        {"Data\\Sound.Dat", true, {"Data", "Sound.Dat"}},
        {"/a//b/./c\\", true, {"a", "b", "c"}},
        {"...", true, {"..."}}, // an ordinary name, not the parent
        {"..x\\y..", true, {"..x", "y.."}},
        {"..", false, {}},
        {"a/../b", false, {}},
        {"a\\..\\b", false, {}},
        {"..\\Data", false, {}},
        {"Data/..", false, {}},
    };
    for (const Case& c : cases) {
        // The old entry must be gone in both outcomes: SplitPath replaces the list when it
        // succeeds and empties it when it refuses.
        std::vector<std::string> out{"stale"};
        EXPECT_EQ(os::SplitPath(c.path, out), c.ok) << c.path;
        EXPECT_EQ(out, c.components) << c.path;
    }
}

TEST(PathSplit, AbsoluteMeansLeadingSeparator) {
    EXPECT_TRUE(os::IsAbsolutePath("/tmp"));
    EXPECT_TRUE(os::IsAbsolutePath("\\Data"));
    EXPECT_FALSE(os::IsAbsolutePath("Data\\x"));
    EXPECT_FALSE(os::IsAbsolutePath(""));
}

TEST(PathJoin, JoinsWithOneSeparatorAndSplitsParts) {
    EXPECT_EQ(os::JoinPath("/a/b/", "c"), "/a/b/c");
    EXPECT_EQ(os::JoinPath("/a/b", "\\c\\d"), "/a/b/c/d");
    EXPECT_EQ(os::JoinPath("a\\b\\\\", "c"), "a/b/c");
    EXPECT_EQ(os::JoinPath("/", "etc"), "/etc");
    EXPECT_EQ(os::JoinPath("", "name"), "name"); // not "/name"
    EXPECT_EQ(os::WithTrailingSeparator("C\\x"), "C/x/");
    EXPECT_EQ(os::WithTrailingSeparator("/a//"), "/a/");
    EXPECT_EQ(os::WithTrailingSeparator("/"), "/");
    // Empty stays empty, since adding a separator would turn "no folder" into the root.
    EXPECT_EQ(os::WithTrailingSeparator(""), "");
    EXPECT_EQ(os::FileNamePart("a\\b/c.txt"), "c.txt");
    EXPECT_EQ(os::FileNamePart("c.txt"), "c.txt");
    EXPECT_EQ(os::FileNamePart("a/"), "");
    // The folder part is returned as written, with its backslash and its last separator, so folder
    // part and file name together give the input back.
    EXPECT_EQ(os::FolderPart("a\\b/c.txt"), "a\\b/");
    EXPECT_EQ(os::FolderPart("c.txt"), "");
}

// --- resolution ---

TEST(PathResolve, MatchesComponentsCaseInsensitively) {
    Tree t;
    t.makeDir("Data");
    t.writeFile("Data/Option.dat");
    const std::string expected = t / "Data/Option.dat";
    // The four spellings differ in case, separators, a "." and a doubled slash, and must lead to
    // the one file on disk.
    for (const char* written : {"data\\option.dat", "DATA/OPTION.DAT", "Data\\Option.dat", ".\\data//option.DAT"})
        EXPECT_EQ(t.resolve(written), expected) << written;
    // An absolute path written the Windows way resolves the same.
    std::string native;
    ASSERT_TRUE(os::ResolvePath(t.path() + "\\DATA\\option.dat", native));
    EXPECT_EQ(native, expected);
    EXPECT_TRUE(os::FileExists(t.path() + "\\data\\OPTION.DAT"));
}

TEST(PathResolve, ExactNameIsPreferredOverAnotherCase) {
    Tree t;
    t.makeDir("Data");
    // Both folders can exist only on a case-sensitive file system. For "DATA", which matches
    // neither exactly, the smallest name is Data, as 'D' is 0x44 and 'd' is 0x64.
    t.makeDir("data");
    EXPECT_EQ(t.resolve("data"), t / "data");
    EXPECT_EQ(t.resolve("Data"), t / "Data");
    // No exact match: the choice is stable (the smallest name), whatever the
    // order of the directory.
    EXPECT_EQ(t.resolve("DATA"), t / "Data");
}

TEST(PathResolve, KeepsMissingComponentsAsWrittenAndTheTrailingSeparator) {
    Tree t;
    t.makeDir("User/Data");
    // The part that exists takes the spelling on disk, user\data becoming User/Data, while the
    // missing file name stays as written. A file that is yet to be created can be resolved this
    // way.
    EXPECT_EQ(t.resolve("user\\data\\Save01.KVS"), t / "User/Data/Save01.KVS");
    EXPECT_EQ(t.resolve("USER\\New\\x\\"), t / "User/New/x/");
}

TEST(PathResolve, RefusesParentComponentsAndAbsoluteRelativeParts) {
    Tree t;
    t.makeDir("Data");
    for (const char* rel : {"..", "../etc/passwd", "Data\\..\\..\\x", "Data/..", "/etc/passwd", "\\etc\\passwd"}) {
        // A refusal must leave the output alone, unlike SplitPath, which clears its list.
        std::string native = "untouched";
        EXPECT_FALSE(os::ResolveRelative(t.path(), rel, native)) << rel;
        EXPECT_EQ(native, "untouched") << rel;
    }
    std::string native;
    // The base folder is held to the same rule as the relative part, although Data/.. does exist
    // on disk.
    EXPECT_FALSE(os::ResolveRelative(t.path() + "/Data/..", "Data", native));
    EXPECT_FALSE(os::ResolvePath(t.path() + "/Data/../Data", native));
    EXPECT_FALSE(os::ResolvePath("", native));
    EXPECT_FALSE(os::FileExists(t.path() + "/Data/../Data"));
    // O_CREAT is passed so that a path that slipped through would leave a file, which the next
    // check looks for.
    EXPECT_EQ(os::OpenFile(t.path() + "/Data/../x", O_RDWR | O_CREAT), -1);
    EXPECT_FALSE(fs::exists(t / "x"));
}

TEST(PathResolve, OpenFileCreatesInTheExistingFolderWhateverTheCase) {
    Tree t;
    t.makeDir("User");
    const int fd = os::OpenFile(t.path() + "\\USER\\Work.dat", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // The caller did not ask for close-on-exec, so OpenFile sets it itself. Without it, programs
    // started later would inherit the descriptor.
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    ::close(fd);
    EXPECT_TRUE(fs::is_regular_file(t / "User/Work.dat"));
    // The existing User folder was used, so no second folder in another case may appear next to
    // it.
    EXPECT_FALSE(fs::exists(t / "USER"));
}

// --- status and attributes ---

TEST(PathStatus, TellsFilesFromFolders) {
    Tree t;
    t.makeDir("Folder");
    t.writeFile("file.bin", "12345");
    os::FileStatus st;
    ASSERT_TRUE(os::GetFileStatus(t / "FILE.BIN", st));
    EXPECT_FALSE(st.isDirectory);
    EXPECT_EQ(st.size, 5u);
    EXPECT_TRUE(os::FileExists(t / "file.bin"));
    EXPECT_FALSE(os::DirectoryExists(t / "file.bin"));
    EXPECT_TRUE(os::DirectoryExists(t / "folder"));
    // A trailing separator, here a backslash, is accepted on a folder.
    EXPECT_TRUE(os::DirectoryExists(t / "folder\\"));
    EXPECT_FALSE(os::FileExists(t / "Folder"));
    EXPECT_FALSE(os::FileExists(t / "missing"));
    EXPECT_FALSE(os::GetFileStatus(t / "missing", st));
}

TEST(PathStatus, ReadOnlyIsTheOwnerWriteBit) {
    Tree t;
    t.writeFile("w.dat");
    ::chmod((t / "w.dat").c_str(), 0664);
    ASSERT_TRUE(os::SetFileAttributes(t / "W.DAT", true, true));
    struct stat st;
    ASSERT_EQ(::stat((t / "w.dat").c_str(), &st), 0);
    // Only the owner's write bit goes; the hidden request changes nothing.
    EXPECT_EQ(st.st_mode & 0777, 0464u);
    os::FileStatus fst;
    ASSERT_TRUE(os::GetFileStatus(t / "w.dat", fst));
    EXPECT_TRUE(fst.readOnly);
    EXPECT_FALSE(fst.hidden);
    // Clearing the attribute has to give back just the bit that was taken, which returns the mode
    // to 0664.
    ASSERT_TRUE(os::SetFileAttributes(t / "w.dat", false, false));
    ASSERT_EQ(::stat((t / "w.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
    EXPECT_FALSE(os::SetFileAttributes(t / "missing", true, false));
}

TEST(PathStatus, FreeDiskSpaceOfAnExistingFolder) {
    Tree t;
    std::uint64_t bytes = 0;
    ASSERT_TRUE(os::GetFreeDiskSpace(t.path(), bytes));
    EXPECT_GT(bytes, 0u);
    EXPECT_FALSE(os::GetFreeDiskSpace(t / "missing/deeper", bytes));
}

TEST(PathProcessFolders, ExecutableCurrentAndTempFolders) {
    std::string exe;
    ASSERT_TRUE(os::GetExecutablePath(exe));
    // Tied to the name of the test program, so renaming that program means changing this line.
    EXPECT_EQ(os::FileNamePart(exe), "kelvoria_tests");
    std::string cwd;
    ASSERT_TRUE(os::GetCurrentFolder(cwd));
    EXPECT_EQ(cwd.back(), '/');
    // Compares which folder is meant and not the text, so the trailing slash makes no difference.
    EXPECT_TRUE(fs::equivalent(cwd, fs::current_path()));

    Tree t;
    kvtest::ScopedEnv tmpdir("TMPDIR", t.path());
    std::string tmp;
    ASSERT_TRUE(os::GetTempFolder(tmp));
    EXPECT_EQ(tmp, t.path() + "/");
    // A TMPDIR that names no existing folder is passed over in favour of /tmp/, and the call still
    // succeeds.
    tmpdir.Set(t / "missing");
    ASSERT_TRUE(os::GetTempFolder(tmp));
    EXPECT_EQ(tmp, "/tmp/");
}

// --- wildcards and listings ---

TEST(PathWildcard, MatchesLikeFileNamePatterns) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // A star may stand for nothing, so "*.wav" matches ".wav", but the dot is literal and "wav"
    // fails. The name must be used up to its end: in "aXbYbZc" the second star covers "YbZ" and c
    // comes last, while "aXbYc_" has a character left over.
    const Case cases[] = {
        {"*.wav", "song.wav", true},
        {"*.wav", "SONG.WAV", true},
        {"*.WAV", "a.wav", true},
        {"*.wav", "song.wave", false},
        {"*.wav", "wav", false},
        {"*.wav", ".wav", true},
        {"*.wav", "a.b.wav", true},
        {"?.map", "x.map", true},
        {"?.map", "xy.map", false},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYc_", false},
        {"**.kvd", "g.kvd", true},
        {"New*.kvd", "newgame1.KVD", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST(PathFind, ListsMatchesCaseInsensitivelyAndMarksFolders) {
    Tree t;
    // Makes a folder whose name also fits the pattern, so the listing has to report it and mark it
    // as a folder.
    t.makeDir("Bgm/x.wav");
    t.writeFile("Bgm/A.WAV");
    t.writeFile("Bgm/b.wav");
    t.writeFile("Bgm/c.txt");
    std::vector<os::FindEntry> out;
    ASSERT_TRUE(os::FindFiles(t.path() + "\\BGM\\*.wav", out));
    EXPECT_EQ(Listed(out), (Listing{{"A.WAV", false}, {"b.wav", false}, {"x.wav", true}}));
}

TEST(PathFind, LinkToAFolderCountsAsAFolder) {
    Tree t;
    t.makeDir("real");
    t.writeFile("song.wav");
    // The link's own type is not a folder, so the listing has to look at what it points to.
    fs::create_directory_symlink(t / "real", t / "link.wav");
    std::vector<os::FindEntry> out;
    ASSERT_TRUE(os::FindFiles(t / "*.wav", out));
    EXPECT_EQ(Listed(out), (Listing{{"link.wav", true}, {"song.wav", false}}));
}

TEST(PathFind, MissingFolderRefusedPatternAndEmptyMatch) {
    Tree t;
    t.makeDir("Empty");
    t.makeDir("Data");
    t.writeFile("top.wav");
    std::vector<os::FindEntry> out{{"stale", false}};
    // A folder without a match is a success with an empty list, and the old entry must be gone. A
    // missing folder is a failure, so a caller can tell the two apart.
    EXPECT_TRUE(os::FindFiles(t / "Empty/*.wav", out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(os::FindFiles(t / "Missing/*.wav", out));
    // There is a top.wav in the parent, so following the dots would have found a match.
    EXPECT_FALSE(os::FindFiles(t / "Data/../*.wav", out));
    EXPECT_FALSE(os::FindFiles(t / "Data/..", out));
    EXPECT_FALSE(os::FindFiles(t / "Data/", out));
    EXPECT_TRUE(out.empty());
}

// --- temporary files and safe replace ---

TEST(PathTemp, TempFileIsPrivateAndFresh) {
    Tree t;
    const mode_t oldMask = ::umask(0); // a lax umask must not widen the mode
    std::string a, b;
    const int fa = os::CreateTempFileIn(t.path(), a);
    // The folder is given once without and once with its trailing slash, and both must work.
    const int fb = os::CreateTempFileIn(t.path() + "/", b);
    ::umask(oldMask);
    // The assertions wait until the umask is back, because one that failed earlier would leave the
    // whole process with a umask of 0.
    ASSERT_GE(fa, 0);
    ASSERT_GE(fb, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(os::FolderPart(a), t.path() + "/");
    struct stat st;
    ASSERT_EQ(::fstat(fa, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_NE(::fcntl(fa, F_GETFD) & FD_CLOEXEC, 0);
    ::close(fa);
    ::close(fb);
    EXPECT_EQ(t.names().size(), 2u);
    std::string c;
    EXPECT_EQ(os::CreateTempFileIn(t / "missing", c), -1);
}

TEST(PathTemp, NewFileRefusesToFollowAPreplacedLink) {
    Tree t;
    t.writeFile("victim", "keep");
    fs::create_symlink(t / "victim", t / "save.tmp");
    // This link has no target. Opening through it with plain creation would make "absent" appear,
    // so both kinds of link are tried.
    fs::create_symlink(t / "absent", t / "dangling.tmp");
    EXPECT_EQ(os::CreateNewFile(t / "save.tmp"), -1);
    EXPECT_EQ(os::CreateNewFile(t / "dangling.tmp"), -1);
    EXPECT_FALSE(fs::exists(t / "absent"));
    EXPECT_EQ(kvtest::ReadFileText(t / "victim"), "keep");

    std::string native;
    // The optional second argument receives the resolved path of the new file.
    const int fd = os::CreateNewFile(t / "fresh.tmp", &native);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(native, t / "fresh.tmp");
    ::close(fd);
    EXPECT_EQ(os::CreateNewFile(t / "fresh.tmp"), -1); // it exists now
}

TEST(PathTemp, AnonymousTempFileLeavesNothingBehind) {
    Tree t;
    kvtest::ScopedEnv tmpdir("TMPDIR", t.path());
    const int fd = os::CreateAnonymousTempFile();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "abc", 3), 3);
    EXPECT_EQ(ReadAll(fd), "abc");
    // Checked while the descriptor is still open: the file has no name even while in use, so a
    // process that dies cannot leave it behind. TMPDIR points at this folder so that a stray name
    // would show here.
    EXPECT_TRUE(t.names().empty());
    ::close(fd);
    EXPECT_TRUE(t.names().empty());
}

TEST(PathTemp, ReplaceFileSwapsInTheNewContent) {
    Tree t;
    t.writeFile("Save.dat", "old");
    std::string tmp;
    const int fd = os::CreateTempFileIn(t.path(), tmp);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "new", 3), 3);
    // The data goes to disk before the swap, the usual order for a replacement, so that a crash
    // does not leave the final name on unwritten content.
    ASSERT_EQ(::fsync(fd), 0);
    ::close(fd);
    // The target is written the Windows way; the existing file is replaced,
    // not joined by a second one in another case.
    ASSERT_TRUE(os::ReplaceFile(tmp, t.path() + "\\save.DAT"));
    // One name is left, so the temporary file is gone, and the file keeps the spelling it had on
    // disk instead of the one it was asked for with.
    EXPECT_EQ(t.names(), std::set<std::string>{"Save.dat"});
    EXPECT_EQ(kvtest::ReadFileText(t / "Save.dat"), "new");
    EXPECT_FALSE(os::ReplaceFile(t / "missing", t / "Save.dat"));
}

TEST(PathFiles, CreateAndRemove) {
    Tree t;
    ASSERT_TRUE(os::CreateFolder(t / "Movie"));
    EXPECT_FALSE(os::CreateFolder(t / "movie")); // it exists, whatever the case
    EXPECT_FALSE(os::CreateFolder(t / "a/b"));   // one level only
    t.writeFile("Movie/clip.avi");
    // Found whatever the case. The second removal below fails because the file is gone.
    ASSERT_TRUE(os::RemoveFile(t / "MOVIE/CLIP.AVI"));
    EXPECT_FALSE(fs::exists(t / "Movie/clip.avi"));
    EXPECT_FALSE(os::RemoveFile(t / "Movie/clip.avi"));
}

TEST(PathRandom, FillsTheBuffer) {
    std::array<unsigned char, 64> a{}, b{};
    ASSERT_TRUE(os::GetRandomBytes(a.data(), a.size()));
    ASSERT_TRUE(os::GetRandomBytes(b.data(), b.size()));
    // Both arrays start as zeros, so a call that reported success without writing would leave them
    // equal. Two random fills of 64 bytes being equal by chance is out of the question in
    // practice.
    EXPECT_NE(a, b);
}

} // namespace
