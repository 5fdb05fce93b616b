// The temporary files of the safe replace: what a killed or failed save
// leaves behind, and the clean-up that removes only abandoned files of the
// save layer's own names.
#include "SaveLoadTestSupport.h"

#include "core/SettingsFile.h"
#include "core/InstalledGame.h"
#include "platform/os/Path.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

namespace kvtest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStaleName = "0123456789abcdef0123456789abcd.ef";

// The names in the folder that have the form of the save layer's temporary
// files.
std::vector<std::string> TempFilesIn(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (IsSaveTempName(e.path().filename().string())) out.push_back(e.path().filename().string());
    return out;
}

TEST(SaveTempName, TellsTheLayersOwnNamesFromOthers) {
    const struct {
        const char* name;
        bool own;
    } cases[] = {
        {kStaleName, true},
        {"0123456789abcdef0123456789abcdef0", false},  // no dot
        {"0123456789ABCDEF0123456789ABCD.EF", false},  // upper case
        {"0123456789abcdef0123456789abcde.ef", false}, // stem one digit long
        {"0123456789abcdef0123456789abc.ef", false},   // stem one digit short
        {"0123456789abcdef0123456789abcd.e", false},
        {"0123456789abcdef0123456789abcd.efa", false},
        {"0123456789abcdef0123456789abcg.ef", false},
        {"0123456789abcdef0123456789abcd.kvd", false},
        {"SaveData.kvd", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSaveTempName(c.name), c.own) << c.name;
    std::string made;
    ASSERT_EQ(MakeSaveTempName("/saves/SaveData.kvd", made), 1);
    EXPECT_TRUE(IsSaveTempName(os::FileNamePart(made)));
}

// Every kind of entry a save folder may hold, and whether the clean-up takes
// it.
TEST(SaveTempCleanUp, RemovesOnlyAbandonedRegularFilesOfItsOwnNames) {
    TempFolder tmp("savetemps");
    const std::string folder = tmp.path();
    const auto at = [&](const std::string& name) { return folder + "/" + name; };
    const struct {
        std::string name;
        const char* kind;
        bool removed;
    } cases[] = {
        {kStaleName, "file", true},
        {"ffffffffffffffffffffffffffffff.00", "empty file", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.aa", "locked file", false},
        {"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.bb", "folder", false},
        {"cccccccccccccccccccccccccccccc.cc", "link", false},
        {"dddddddddddddddddddddddddddddd.dd", "fifo", false},
        {"SaveData.kvd", "file", false},
        {"0123456789ABCDEF0123456789ABCD.EF", "file", false},
        {"notes.txt", "file", false},
    };
    const std::string linkTarget = at("target.kvd");
    ASSERT_TRUE(WriteFile(linkTarget, std::string_view("the link's target")));
    int lockedFd = -1;
    for (const auto& c : cases) {
        const std::string kind = c.kind;
        if (kind == "file") {
            ASSERT_TRUE(WriteFile(at(c.name), std::string_view("saved bytes")));
        } else if (kind == "empty file") {
            ASSERT_TRUE(WriteFile(at(c.name), std::string_view()));
        } else if (kind == "locked file") {
            // A save in progress: its writer holds the file locked.
            ASSERT_TRUE(WriteFile(at(c.name), std::string_view("half a save")));
            lockedFd = ::open(at(c.name).c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(lockedFd, 0);
            ASSERT_EQ(::flock(lockedFd, LOCK_EX), 0);
        } else if (kind == "folder") {
            fs::create_directory(at(c.name));
        } else if (kind == "link") {
            fs::create_symlink(linkTarget, at(c.name));
        } else if (kind == "fifo") {
            ASSERT_EQ(::mkfifo(at(c.name).c_str(), 0600), 0);
        }
    }

    EXPECT_EQ(RemoveStaleSaveTempFiles(folder), 2);
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(fs::symlink_status(at(c.name))), !c.removed) << c.name << " (" << c.kind << ")";
    EXPECT_EQ(ReadFileText(linkTarget), "the link's target");

    // The writer gone, its file is abandoned.
    ASSERT_EQ(::close(lockedFd), 0);
    EXPECT_EQ(RemoveStaleSaveTempFiles(folder), 1);
    EXPECT_FALSE(fs::exists(at("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.aa")));
    EXPECT_EQ(RemoveStaleSaveTempFiles(folder), 0);
    EXPECT_EQ(RemoveStaleSaveTempFiles(at("missing")), 0);
}

TEST_F(SaveWorld, AFileOfAnotherUserIsKept) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file to another user";
    const std::string path = tmp_.File(kStaleName);
    ASSERT_TRUE(WriteFile(path, std::string_view("someone else's")));
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    EXPECT_EQ(RemoveStaleSaveTempFiles(tmp_.path()), 0);
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(SaveWorld, SettingUpTheControllerCleansTheRememberedFolder) {
    const std::string saves = tmp_.File("saves");
    fs::create_directory(saves);
    ASSERT_TRUE(WriteFile(saves + "/" + kStaleName, std::string_view("left by a killed save")));
    ASSERT_TRUE(WriteFile(saves + "/SaveData.kvd", std::string_view("a save")));
    CSettingsFile settings(tmp_.path());
    ASSERT_NE(settings.Write(kSettingsSaveLoadDir, saves.c_str()), 0);
    const auto window = MakeWindow();
    ASSERT_EQ(saveLoad_->Init(window.get()), 1);
    EXPECT_TRUE(TempFilesIn(saves).empty());
    EXPECT_TRUE(fs::exists(saves + "/SaveData.kvd"));
}

TEST_F(SaveWorld, SettingUpTheControllerCleansTheUserDataFolder) {
    // An installed game whose user data folder holds what a killed save
    // left, a save, and a locked temporary file of a save still running.
    const std::string root = tmp_.File("game");
    const std::string data = root + "/User/Data";
    fs::create_directories(data);
    const InstalledGame game(root);
    constexpr const char* kRunningName = "fedcba9876543210fedcba98765432.10";
    ASSERT_TRUE(WriteFile(data + "/" + kStaleName, std::string_view("left by a killed save")));
    ASSERT_TRUE(WriteFile(data + "/" + kRunningName, std::string_view("a save being written")));
    ASSERT_TRUE(WriteFile(data + "/headless.kvd", std::string_view("a save")));
    const int held = ::open((data + "/" + kRunningName).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const auto window = MakeWindow();
    ASSERT_EQ(saveLoad_->Init(window.get()), 1);
    ::close(held);
    EXPECT_EQ(TempFilesIn(data), std::vector<std::string>{kRunningName});
    EXPECT_TRUE(fs::exists(data + "/headless.kvd"));
}

// A child saves and is killed at a different point each time: before, during
// or after the write of its temporary file, or after the move.
TEST_F(SaveWorld, ASaveKilledAtAnyPointLeavesAReadableSaveAndNoTemporaryFileAfterTheCleanUp) {
    constexpr int kTries = 20;
    constexpr unsigned kSeed = 20'240'611;
    ShapeGame(31);
    const GameSnapshot oldGame = SnapshotGame();
    const std::string path = tmp_.File("SaveData.kvd");
    ASSERT_EQ(saveLoad_->SafeWrite(path), 1);
    const Bytes old = ReadFileBytes(path);

    // The kill points spread over the time one save takes here.
    ShapeGame(32);
    const GameSnapshot newGame = SnapshotGame();
    const std::string expected = tmp_.File("expected.kvd");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(saveLoad_->SafeWrite(expected), 1);
    const auto saveTime =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    const Bytes saved = ReadFileBytes(expected);
    fs::remove(expected);

    std::mt19937 random(kSeed);
    std::uniform_int_distribution<long long> killAfter(0, saveTime + saveTime / 4);
    for (int i = 0; i < kTries; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(WriteFile(path, old));
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(started[0]);
            const char go = 1;
            if (::write(started[1], &go, 1) != 1) ::_exit(2);
            ::_exit(saveLoad_->SafeWrite(path) == 1 ? 0 : 1);
        }
        ::close(started[1]);
        char go = 0;
        ASSERT_EQ(::read(started[0], &go, 1), 1); // the child is at the save
        ::close(started[0]);
        // The wait only picks the kill point; nothing waits for the child's
        // progress.
        std::this_thread::sleep_for(std::chrono::microseconds(killAfter(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "status " << status;

        // The save is the old one or the new one, whole.
        const Bytes now = ReadFileBytes(path);
        EXPECT_TRUE(now == old || now == saved);
        ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << HeldMessage();
        EXPECT_TRUE(SnapshotGame() == (now == old ? oldGame : newGame));

        (void)RemoveStaleSaveTempFiles(tmp_.path());
        EXPECT_TRUE(TempFilesIn(tmp_.path()).empty());
        ShapeGame(32);
    }
}

TEST_F(SaveWorld, ASaveBeyondTheFileSizeLimitFailsAndLeavesTheOldSave) {
    ShapeGame(41);
    const std::string path = tmp_.File("SaveData.kvd");
    ASSERT_EQ(saveLoad_->SafeWrite(path), 1);
    const Bytes old = ReadFileBytes(path);
    constexpr rlim_t kLimit = 64 * 1024;
    ASSERT_GT(old.size(), kLimit); // a save of this game does not fit

    ShapeGame(42);
    const int code = RunWithFileSizeLimit(kLimit, [&] {
        if (saveLoad_->SafeWrite(path) != 0) return 1;
        return HeldMessage() == ExpectedMessage(19, {TableText(15)}) ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(ReadFileBytes(path) == old);
    EXPECT_TRUE(TempFilesIn(tmp_.path()).empty());
}

} // namespace
} // namespace kvtest
