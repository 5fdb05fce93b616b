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

} // namespace
