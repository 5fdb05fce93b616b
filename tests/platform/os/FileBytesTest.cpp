// Whole-file reads with a cap: what is read, and what is refused unread.
#include "platform/os/FileBytes.h"

#include "TestSupport.h"
#include "platform/os/FileMapping.h"
#include "platform/os/Path.h"
#include "platform/os/ProfileFile.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

KV_THREADED_SUITE(FileBytes);

namespace {

TEST(FileBytes, ReadsOnlyRegularFilesWithinTheCap) {
    kvtest::TempFolder folder("filebytes");
    ASSERT_TRUE(kvtest::WriteFile(folder.File("ten"), "0123456789"));
    std::filesystem::create_directory(folder.File("folder"));
    ASSERT_EQ(::mkfifo(folder.File("pipe").c_str(), 0600), 0);
    // Sparse: its length is large, its blocks are not.
    ASSERT_TRUE(kvtest::WriteFile(folder.File("huge"), ""));
    ASSERT_EQ(::truncate(folder.File("huge").c_str(), off_t(1) << 40), 0);

    struct Case {
        const char* name;
        uint64_t cap;
        os::FileReadResult result;
        const char* description;
    };
    const Case cases[] = {
        {"ten", 10, os::FileReadResult::Ok, "read"},
        {"ten", 9, os::FileReadResult::TooLarge, "is too large for its kind"},
        {"missing", 10, os::FileReadResult::NotFound, "not found"},
        {"ten/below", 10, os::FileReadResult::NotFound, "not found"},
        {"folder", 10, os::FileReadResult::NotRegular, "is not a regular file"},
        {"pipe", 10, os::FileReadResult::NotRegular, "is not a regular file"},
        {"huge", 1u << 20, os::FileReadResult::TooLarge, "is too large for its kind"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = {1, 2, 3};
        EXPECT_EQ(os::ReadRegularFile(folder.File(c.name), c.cap, bytes), c.result) << c.name;
        EXPECT_STREQ(os::DescribeFileRead(c.result), c.description);
        if (c.result == os::FileReadResult::Ok)
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");
        else
            EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3})) << c.name; // untouched
        // The reusing read: the same results, and a buffer holding no more
        // and no less than the file whatever it held before.
        std::vector<uint8_t> reused(20, 'x');
        EXPECT_EQ(os::ReadRegularFileReusing(folder.File(c.name), c.cap, reused), c.result) << c.name;
        if (c.result == os::FileReadResult::Ok) {
            EXPECT_EQ(std::string(reused.begin(), reused.end()), "0123456789");
        }
    }
}

// Every reader of outside files, given a pipe, a socket, a device, a folder
// or a link to a pipe where a file should be: it refuses the entry at once,
// never waiting for a writer, and reads nothing.
TEST(FileBytes, EveryReaderRefusesWhatIsNotARegularFileWithoutWaiting) {
    kvtest::TempFolder folder("nonregular");
    ASSERT_EQ(::mkfifo(folder.File("pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(folder.File("folder"));
    std::filesystem::create_symlink(folder.File("pipe"), folder.File("link"));
    std::filesystem::create_symlink("/dev/null", folder.File("device"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = folder.File("socket");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    // Each reader says whether it refused the path.
    const struct {
        const char* reader;
        std::function<bool(const std::string&)> refuses;
    } readers[] = {
        {"ReadRegularFile",
            [](const std::string& path) {
                std::vector<uint8_t> bytes;
                return os::ReadRegularFile(path, 1u << 20, bytes) == os::FileReadResult::NotRegular;
            }},
        {"OpenRegularFile",
            [](const std::string& path) {
                int fd = 0;
                return os::OpenRegularFile(path, fd) == os::FileReadResult::NotRegular && fd == -1;
            }},
        {"OpenFileForReading",
            [](const std::string& path) {
                os::FileHandle file;
                os::FileReadResult why = os::FileReadResult::Ok;
                return !os::OpenFileForReading(path, file, &why) && why == os::FileReadResult::NotRegular &&
                    !file.IsValid();
            }},
        {"LoadIniFile",
            [](const std::string& path) {
                os::IniDocument doc;
                return os::LoadIniFile(path, doc) == os::IniLoadResult::Error;
            }},
    };
    for (const char* entry : {"pipe", "link", "socket", "device", "folder"}) {
        for (const auto& r : readers) {
            const std::string path = folder.File(entry);
            auto refused = std::async(std::launch::async, r.refuses, path);
            if (refused.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
                // A reader waits for a writer: give it one so the test ends.
                const int writer = ::open(folder.File("pipe").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0) ::close(writer);
                ADD_FAILURE() << r.reader << " waits on " << entry;
            }
            EXPECT_TRUE(refused.get()) << r.reader << " " << entry;
        }
    }
    ::close(listener);
}

// The safe replace: a new file takes the target's place whole, or nothing
// changes.
TEST(FileBytes, ReplaceFileBytesPutsAWholeFileInPlace) {
    kvtest::TempFolder tmp("replace");
    const std::string path = tmp.File("a.dat");
    const std::vector<uint8_t> first = {1, 2, 3}, second = {4, 5};
    ASSERT_TRUE(os::ReplaceFileBytes(path, first));
    EXPECT_EQ(kvtest::ReadFileBytes(path), first);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // A read-only file keeps its other permissions and becomes writable.
    ASSERT_EQ(::chmod(path.c_str(), 0440), 0);
    ASSERT_TRUE(os::ReplaceFileBytes(path, second));
    EXPECT_EQ(kvtest::ReadFileBytes(path), second);
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A folder in the way, a missing folder, a file that cannot grow: the
    // old state stays and no new file is left behind.
    std::filesystem::create_directories(tmp.File("folder"));
    EXPECT_FALSE(os::ReplaceFileBytes(tmp.File("folder"), first));
    EXPECT_FALSE(os::ReplaceFileBytes(tmp.File("missing/a.dat"), first));
    const std::vector<uint8_t> large(4'096, 7);
    EXPECT_EQ(kvtest::RunWithFileSizeLimit(1'000, [&] { return os::ReplaceFileBytes(path, large) ? 1 : 0; }), 0);
    EXPECT_EQ(kvtest::ReadFileBytes(path), second);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 2); // a.dat and the folder
}

// A whole file at a path taken as it is: the cause of each failure the
// program can name, and nothing left behind by any of them.
TEST(FileBytes, WriteFileWholeNamesTheCauseAndLeavesNothingBehind) {
    kvtest::TempFolder tmp("whole");
    const std::vector<uint8_t> bytes(4'096, 7);
    ASSERT_TRUE(kvtest::WriteFile(tmp.File("plain"), std::string_view("a file, not a folder")));
    std::filesystem::create_directories(tmp.File("folder/sub"));
    // A path the player typed is written where it points, ".." and all.
    int error = -1;
    ASSERT_TRUE(os::WriteFileWhole(tmp.File("folder/sub/../up.dat"), bytes, error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(kvtest::ReadFileBytes(tmp.File("folder/up.dat")), bytes);

    struct Case {
        std::string path;
        os::FileFailureCause cause;
        const char* words;
    };
    const Case cases[] = {
        {tmp.File("missing/a.dat"), os::FileFailureCause::FolderMissing, "the folder does not exist"},
        {tmp.File("plain/a.dat"), os::FileFailureCause::FolderMissing, "the folder does not exist"},
        {tmp.File("folder/sub"), os::FileFailureCause::NotAFile, "a folder or device stands in its place"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        error = 0;
        EXPECT_FALSE(os::WriteFileWhole(c.path, bytes, error));
        EXPECT_EQ(os::WriteFailureCause(error), c.cause);
        EXPECT_EQ(os::DescribeFileFailure(os::WriteFailureCause(error), error), c.words);
    }
    EXPECT_TRUE(std::filesystem::is_directory(tmp.File("folder/sub")));

    // A disk that fills up (the child's files may not grow past 1,000 bytes):
    // the old file stays whole and the new one is gone.
    const std::string kept = tmp.File("folder/up.dat");
    const int cause = kvtest::RunWithFileSizeLimit(1'000, [&] {
        int failed = 0;
        return os::WriteFileWhole(kept, std::vector<uint8_t>(8'192, 9), failed) ? 100
                                                                                : int(os::WriteFailureCause(failed));
    });
    EXPECT_EQ(cause, int(os::FileFailureCause::NoSpace));
    EXPECT_EQ(kvtest::ReadFileBytes(kept), bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.File("folder")), {}), 2); // sub and up.dat
}

// A write killed before its file got its name leaves the temporary file; the
// next write into that folder removes it, and only what no writer holds.
TEST(FileBytes, AKilledWritesTemporaryFileGoesWithTheNextWriteIntoItsFolder) {
    kvtest::TempFolder tmp("lefttemp");
    const auto tempNames = [&](const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().filename().string().starts_with(os::kTempFilePrefix))
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // A child that starts writing a file into the folder and is killed.
    const auto killedWrite = [](const std::string& folder) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::string temp;
            const int fd = os::CreateTempFileInNativeFolder(folder, temp);
            if (fd < 0 || ::write(fd, "half", 4) != 4) ::_exit(1);
            ::kill(::getpid(), SIGKILL);
        }
        int status = 0;
        return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status);
    };
    const auto age = [](const std::string& path) {
        const timespec old[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
        return ::utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW) == 0;
    };

    const std::string folder = tmp.File("a");
    std::filesystem::create_directory(folder);
    ASSERT_TRUE(killedWrite(folder));
    const std::vector<std::string> left = tempNames(folder);
    ASSERT_EQ(left.size(), 1u);
    // Just made, unlocked: the moment between creating and locking.
    ASSERT_TRUE(killedWrite(folder));
    std::string fresh;
    for (const std::string& n : tempNames(folder))
        if (n != left[0]) fresh = n;
    // A write in progress, old but held. (This first write into the folder
    // sweeps it while the killed write's file is still new: it stays.)
    std::string heldPath;
    const int held = os::CreateTempFileInNativeFolder(folder, heldPath);
    ASSERT_GE(held, 0);
    ASSERT_TRUE(age(heldPath));
    ASSERT_TRUE(age(folder + "/" + left[0]));
    // Look-alikes: a link and a folder under a temporary file's name, and a
    // name that is not one.
    const std::string lookAlike = std::string(os::kTempFilePrefix) + std::string(32, 'a');
    ASSERT_TRUE(kvtest::WriteFile(tmp.File("target"), "kept"));
    ASSERT_EQ(::symlink(tmp.File("target").c_str(), (folder + "/" + lookAlike).c_str()), 0);
    ASSERT_TRUE(age(folder + "/" + lookAlike));
    std::filesystem::create_directory(folder + "/" + std::string(os::kTempFilePrefix) + std::string(32, 'b'));
    const std::string shortName = std::string(os::kTempFilePrefix) + "abc";
    ASSERT_TRUE(kvtest::WriteFile(folder + "/" + shortName, "not ours"));
    ASSERT_TRUE(age(folder + "/" + shortName));

    EXPECT_EQ(os::RemoveLeftTempFiles(folder), 1);
    std::vector<std::string> kept = tempNames(folder);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), left[0]), 0);
    for (const std::string& name : {fresh, std::string(os::FileNamePart(heldPath)), lookAlike, shortName})
        EXPECT_EQ(std::count(kept.begin(), kept.end(), name), 1) << name;
    EXPECT_EQ(kvtest::ReadFileText(tmp.File("target")), "kept");
    ::close(held);

    // Through the program's own writer: the first write into a folder sweeps it.
    const std::string other = tmp.File("b");
    std::filesystem::create_directory(other);
    ASSERT_TRUE(killedWrite(other));
    const std::vector<std::string> otherLeft = tempNames(other);
    ASSERT_EQ(otherLeft.size(), 1u);
    ASSERT_TRUE(age(other + "/" + otherLeft[0]));
    int error = 0;
    ASSERT_TRUE(os::WriteFileWhole(other + "/shot.bmp", std::vector<uint8_t>(64, 1), error));
    EXPECT_TRUE(tempNames(other).empty());
}

// The errno of a failed read or write, as the causes the player is told.
TEST(FileBytes, ErrnoGivesTheCauseThePlayerCanActOn) {
    struct Case {
        int error;
        os::FileFailureCause writing, reading;
    };
    const Case cases[] = {
        {ENOENT, os::FileFailureCause::FolderMissing, os::FileFailureCause::FileMissing},
        {ENOTDIR, os::FileFailureCause::FolderMissing, os::FileFailureCause::FileMissing},
        {EROFS, os::FileFailureCause::ReadOnly, os::FileFailureCause::Other},
        {EACCES, os::FileFailureCause::ReadOnly, os::FileFailureCause::NoAccess},
        {ENOSPC, os::FileFailureCause::NoSpace, os::FileFailureCause::Other},
        {EDQUOT, os::FileFailureCause::NoSpace, os::FileFailureCause::Other},
        {EFBIG, os::FileFailureCause::NoSpace, os::FileFailureCause::Other},
        {EISDIR, os::FileFailureCause::NotAFile, os::FileFailureCause::NotAFile},
        {EIO, os::FileFailureCause::Other, os::FileFailureCause::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(os::WriteFailureCause(c.error), c.writing);
        EXPECT_EQ(os::ReadFailureCause(c.error), c.reading);
    }
    // A cause the program cannot name is said in the system's words.
    EXPECT_EQ(os::DescribeFileFailure(os::FileFailureCause::Other, EIO), std::strerror(EIO));
}

} // namespace
