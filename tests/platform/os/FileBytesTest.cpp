// Whole-file reads with a cap: what is read, and what is refused unread.
#include "platform/os/FileBytes.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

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
    }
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

} // namespace
