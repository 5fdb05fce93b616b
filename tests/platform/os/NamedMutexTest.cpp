/*
 * Checks os::NamedMutex, which is shared by name between handles and processes and backed by a
 * lock file, together with the helpers that pick and prepare the folder for that file. The fixture
 * points XDG_RUNTIME_DIR at a fresh folder, so the locks land there. The first tests settle
 * ownership between handles in one process and then with a forked child. The rest look at the
 * folder and file on disk: their modes, links planted in their place, and how a mutex name becomes
 * a file name.
 */
#include "platform/os/NamedMutex.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr char kGameMutex[] = "670DCC5A-8FF7-40de-A8B0-DD92024F5EE1";
constexpr char kSuiteMutex[] = "E0E66075-C5BE-49bd-849D-C336EBA8FCAF";

// Points $XDG_RUNTIME_DIR at a fresh private folder for the test and puts the
// old value back afterwards.
class NamedMutexTest : public ::testing::Test {
protected:
    // The variable names this folder before it exists, so it has to be made before a mutex is
    // created. The mode matters as well, since a runtime folder that others can write to is passed
    // over.
    void SetUp() override { ASSERT_EQ(mkdir(runtime_.c_str(), 0700), 0); }

    std::string LockPath(std::string_view name) const {
        std::string file;
        EXPECT_TRUE(os::NamedMutex::LockFileName(name, file));
        return runtime_ + "/" + file;
    }

    // Runs the function in a child process and returns its exit status (-3
    // when it did not exit). The wait ends with the child; a child that hangs
    // is ended by the test's time limit.
    static int InChild(int (*body)()) {
        // An exit status lies between 0 and 255, so the negative results cannot be mistaken for
        // one: -2 means that the fork or the wait itself failed.
        const pid_t pid = fork();
        if (pid == 0) _exit(body());
        if (pid < 0) return -2;
        int status = 0;
        pid_t done;
        // A signal can interrupt waitpid before the child has ended, and then the call is simply
        // repeated.
        do {
            done = waitpid(pid, &status, 0);
        } while (done < 0 && errno == EINTR);
        if (done != pid) return -2;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
    }

    // The order of these members matters: the paths come from tmp_ and the variable from runtime_.
    // They are destroyed in reverse, so the variable gets its old value back before the folder
    // object goes.
    kvtest::TempFolder tmp_{"mutex"};
    const std::string root_ = tmp_.path();
    const std::string runtime_ = tmp_.File("run");
    const kvtest::ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", runtime_};
};

TEST_F(NamedMutexTest, SecondCreateReportsAlreadyExistedAndDoesNotOwn) {
    bool existed = true;
    auto first = os::NamedMutex::Create(kGameMutex, true, existed);
    ASSERT_TRUE(first);
    EXPECT_FALSE(existed);
    EXPECT_TRUE(first->IsOwned());

    // Both handles belong to the same process, so ownership has to be kept by handle and not just
    // by process.
    auto second = os::NamedMutex::Create(kGameMutex, true, existed);
    ASSERT_TRUE(second);
    EXPECT_TRUE(existed);
    EXPECT_FALSE(second->IsOwned());

    // Another name is another mutex.
    auto other = os::NamedMutex::Create(kSuiteMutex, true, existed);
    ASSERT_TRUE(other);
    EXPECT_FALSE(existed);
}

TEST_F(NamedMutexTest, ReleaseOrCloseLetsAnotherTakeIt) {
    bool existed = false;
    auto first = os::NamedMutex::Create(kSuiteMutex, true, existed);
    auto second = os::NamedMutex::Create(kSuiteMutex, true, existed);
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(second->TryAcquire());
    EXPECT_FALSE(second->Release()); // never owned

    EXPECT_TRUE(first->Release());
    EXPECT_TRUE(second->TryAcquire());
    EXPECT_FALSE(first->TryAcquire());

    second.reset(); // closing gives it up too
    auto third = os::NamedMutex::Create(kSuiteMutex, true, existed);
    ASSERT_TRUE(third);
    // The first handle is still open here but owns nothing. So "existed" means that someone holds
    // the mutex, not that a handle or a lock file is around.
    EXPECT_FALSE(existed);
}

TEST_F(NamedMutexTest, CreateWithoutOwnershipOnlyReports) {
    bool existed = true;
    auto probe = os::NamedMutex::Create(kGameMutex, false, existed);
    ASSERT_TRUE(probe);
    EXPECT_FALSE(existed);
    EXPECT_FALSE(probe->IsOwned());
    // The probe is open without owning, so it neither blocks this request nor makes the mutex
    // count as existing.
    auto owner = os::NamedMutex::Create(kGameMutex, true, existed);
    ASSERT_TRUE(owner);
    EXPECT_FALSE(existed);
    EXPECT_TRUE(owner->IsOwned());
    auto late = os::NamedMutex::Create(kGameMutex, false, existed);
    EXPECT_TRUE(existed);
}

// Runs in the child, so it can answer through its exit status alone: 10 for held elsewhere, 20 for
// free, 2 when Create failed.
int ChildReportsExisted() {
    bool existed = false;
    auto mutex = os::NamedMutex::Create(kGameMutex, true, existed);
    if (!mutex) return 2;
    return existed ? 10 : 20;
}

TEST_F(NamedMutexTest, AnotherProcessSeesItHeldUntilReleased) {
    bool existed = false;
    auto held = os::NamedMutex::Create(kGameMutex, true, existed);
    ASSERT_TRUE(held);
    EXPECT_EQ(InChild(ChildReportsExisted), 10);
    EXPECT_TRUE(held->Release());
    // The child asks for ownership and exits while holding the mutex, which sets up the check
    // below that its hold ends with it.
    EXPECT_EQ(InChild(ChildReportsExisted), 20);
    // The child's hold ended with the child.
    EXPECT_TRUE(held->TryAcquire());
}

TEST_F(NamedMutexTest, UsesThePrivateRuntimeFolderAndPrivateLockFiles) {
    std::string folder;
    ASSERT_TRUE(os::GetRuntimeFolder(folder));
    EXPECT_EQ(folder, runtime_ + "/");

    const mode_t oldMask = umask(0); // a careless umask must not widen the file
    bool existed = false;
    auto mutex = os::NamedMutex::Create(kGameMutex, true, existed);
    // The umask belongs to the whole process, so it is put back before an assertion can leave the
    // test.
    umask(oldMask);
    ASSERT_TRUE(mutex);
    struct stat st {};
    // lstat does not follow links, so a link at this path would fail the regular-file check.
    ASSERT_EQ(lstat(LockPath(kGameMutex).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(NamedMutexTest, PrivateFolderIsCreatedOrTightenedToModeOwnerOnly) {
    // With a usual umask such as 022, the 0777 folder below would be made as 0755, and a new
    // folder's mode might look right by luck.
    const mode_t oldMask = umask(0);
    const std::string fresh = root_ + "/kelvoria-fresh";
    int fd = os::OpenPrivateFolder(fresh);
    ASSERT_GE(fd, 0);
    close(fd);
    struct stat st {};
    ASSERT_EQ(lstat(fresh.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    const std::string loose = root_ + "/kelvoria-loose";
    ASSERT_EQ(mkdir(loose.c_str(), 0777), 0);
    fd = os::OpenPrivateFolder(loose);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(lstat(loose.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    umask(oldMask);
}

TEST_F(NamedMutexTest, PrivateFolderRefusesLinksAndFiles) {
    const std::string target = root_ + "/elsewhere";
    ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
    const std::string link = root_ + "/kelvoria-link";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(os::OpenPrivateFolder(link), -1);
    struct stat st {};
    // The target was made as 0755, so a call that had gone through the link and tightened it would
    // show here as 0700.
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u); // not touched through the link

    const std::string file = root_ + "/kelvoria-file";
    kvtest::WriteFile(file, "x");
    EXPECT_EQ(os::OpenPrivateFolder(file), -1);
}

TEST_F(NamedMutexTest, RuntimeDirectoryOthersCanWriteIsNotUsed) {
    ASSERT_EQ(chmod(runtime_.c_str(), 0777), 0);
    const std::string fallback = "/tmp/kelvoria-" + std::to_string(geteuid());
    // The fallback lies outside the test's own folder, so one that was there before must be left
    // in place.
    const bool fallbackExisted = fs::exists(fallback);
    std::string folder;
    const bool found = os::GetRuntimeFolder(folder);
    // Whether the fallback can be used depends on the machine, so both outcomes are accepted. What
    // must not happen is that the open runtime folder is chosen.
    if (found) {
        EXPECT_EQ(folder, fallback + "/");
    }
    EXPECT_NE(folder, runtime_ + "/");
    if (!fallbackExisted) {
        std::error_code ec;
        fs::remove(fallback, ec); // only removes it when still empty
    }
}

TEST_F(NamedMutexTest, LinkPlantedAtTheLockPathIsNotFollowed) {
    const std::string victim = root_ + "/victim";
    const std::string link = LockPath(kGameMutex);
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    bool existed = false;
    EXPECT_EQ(os::NamedMutex::Create(kGameMutex, true, existed), nullptr);
    EXPECT_FALSE(fs::exists(victim)); // the link did not create its target

    // Now the link leads to a real file. Its mode of 0644 and its four bytes must stay, which
    // shows that it was neither tightened to 0600 nor emptied.
    kvtest::WriteFile(victim, "keep");
    ASSERT_EQ(chmod(victim.c_str(), 0644), 0);
    EXPECT_EQ(os::NamedMutex::Create(kGameMutex, true, existed), nullptr);
    struct stat st {};
    ASSERT_EQ(stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(st.st_size, 4);
}

TEST_F(NamedMutexTest, NamesMapToFileNamesInsideTheFolder) {
    struct Case {
        std::string name;
        const char* file; // null: refused
    };
    // Special bytes become a percent sign and two hex digits, so '/' gives %2F. The percent sign
    // is mapped too, which keeps "a%2Fb" and "a/b" apart. A hundred slashes grow to 300
    // characters, too long for a file name. The name with a NUL is built with its length, 6, as it
    // would otherwise end at "nul".
    const Case cases[] = {
        {kGameMutex, "mutex-670DCC5A-8FF7-40de-A8B0-DD92024F5EE1"}, {"a/b", "mutex-a%2Fb"}, {"../up", "mutex-..%2Fup"},
        {"Local\\x", "mutex-Local%5Cx"}, {"100%", "mutex-100%25"}, {"a b", "mutex-a%20b"},
        {std::string("nul\0in", 6), "mutex-nul%00in"}, {"", nullptr}, {std::string(300, 'x'), nullptr},
        {std::string(100, '/'), nullptr}, // fine alone, too long once mapped
    };
    for (const Case& c : cases) {
        std::string file;
        const bool ok = os::NamedMutex::LockFileName(c.name, file);
        EXPECT_EQ(ok, c.file != nullptr) << c.name;
        // Both are tested because c.file is null for a refused name, and a string must not be
        // compared with a null pointer even when the check above has failed.
        if (ok && c.file) {
            EXPECT_EQ(file, c.file);
        }
    }

    // A name with separators makes one file in the folder, nothing deeper.
    bool existed = false;
    auto mutex = os::NamedMutex::Create("../a/b", true, existed);
    ASSERT_TRUE(mutex);
    EXPECT_TRUE(fs::is_regular_file(runtime_ + "/mutex-..%2Fa%2Fb"));
    // The runtime folder lies directly in root_, so this is where "../a" would have led if the
    // name had been used as a path.
    EXPECT_FALSE(fs::exists(root_ + "/a"));
    EXPECT_EQ(os::NamedMutex::Create("", true, existed), nullptr);
}

} // namespace
