/*
 * Checks the file holder CMappedFile against real files in a temporary folder: creating, mapping,
 * reading, cutting, copying and moving. A holder has an open file and, separately, a view of its
 * bytes, so many tests ask about both and then read the file back by other means after closing.
 * Two rules run through them: a refused create, open or duplicate leaves the holder with what it
 * had, and a file being written is not shared with another opener. The last test runs under a file
 * size limit to stand in for a full disk.
 */
#include "core/MappedFile.h"

#include "platform/os/Path.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using kvtest::Bytes;
using kvtest::TempFolder;

// 30 lower-case hex digits, a dot, two more.
bool IsGuidShapedName(const std::string& name) {
    // The length is 30 + 1 + 2 = 33, and testing it first keeps the access to name[30] in range.
    // Upper-case hex digits are refused.
    if (name.size() != 33 || name[30] != '.') return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (i == 30) continue;
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Counts this process's open descriptors from Linux's /proc. The listing holds a descriptor of its
// own while it runs, so the number is only good for comparing two calls, where that extra one
// cancels out.
std::size_t OpenDescriptorCount() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

class MappedFileTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with an empty
    // folder path.
    void SetUp() override { ASSERT_FALSE(dir.path().empty()); }
    TempFolder dir{"mapped"};
};

// --- creating ---

TEST_F(MappedFileTest, CreateMapsAZeroFilledFileOfTheSizeAndKeepsWhatIsWritten) {
    const std::string path = dir.File("new.bin");
    CMappedFile file;
    // 5000 is not a multiple of the usual 4096-byte page, so a size rounded up to whole pages
    // would show in the checks on GetSize and on the file's length.
    std::uint8_t* view = file.Create(path, false, 5000);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.HasView());
    EXPECT_TRUE(file.IsWritable());
    EXPECT_EQ(file.GetSize(), 5000u);
    EXPECT_EQ(file.GetView(), view);
    for (std::size_t i = 0; i < 5000; ++i) ASSERT_EQ(view[i], 0) << i;
    // Fills bytes 4990 to 4999, the very last ten, to show that the view reaches the end of the
    // file.
    std::memcpy(view + 4990, "0123456789", 10);
    EXPECT_EQ(file.Close(), 1);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetSize(), 0u);

    const auto bytes = kvtest::ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 5000u);
    EXPECT_EQ(std::memcmp(bytes.data() + 4990, "0123456789", 10), 0);
}

TEST_F(MappedFileTest, CreateEmptiesAnExistingFile) {
    const std::string path = dir.File("old.bin");
    // The old content is longer than the new size and not zero: a file merely cut to 40 bytes
    // would still show 0xAB.
    kvtest::WriteFile(path, std::vector<std::uint8_t>(100, 0xAB));
    CMappedFile file;
    std::uint8_t* view = file.Create(path, true, 40);
    ASSERT_NE(view, nullptr);
    for (std::size_t i = 0; i < 40; ++i) ASSERT_EQ(view[i], 0) << i;
    EXPECT_EQ(file.Close(), 1);
    EXPECT_EQ(kvtest::ReadFileBytes(path), std::vector<std::uint8_t>(40, 0));
}

TEST_F(MappedFileTest, FailedCreateLeavesTheHolderAsItWasAndMakesNoFile) {
    const std::string first = dir.File("first.bin");
    CMappedFile file;
    std::uint8_t* view = file.Create(first, false, 64);
    ASSERT_NE(view, nullptr);
    // A mark in the first file's view. Finding 42 after each refusal shows that the old mapping is
    // still there and still readable, not just that the pointer is unchanged.
    view[0] = 42;

    const std::string zero = dir.File("zero.bin");
    struct Case {
        const char* what;
        std::string path;
        std::uint64_t size;
    } cases[] = {
        {"empty path", "", 64},
        {"missing folder", dir.File("missing/x.bin"), 64},
        {"size 0 cannot be mapped", zero, 0},
        {"a folder", dir.path(), 64},
    };
    // The four cases run on the same holder, so each refusal must also leave it fit for the next
    // one.
    for (const Case& c : cases) {
        EXPECT_EQ(file.Create(c.path, false, c.size), nullptr) << c.what;
        EXPECT_EQ(file.GetView(), view) << c.what;
        EXPECT_EQ(file.GetSize(), 64u) << c.what;
        EXPECT_EQ(view[0], 42) << c.what;
    }
    // The folder for zero.bin exists and the name is free, so only the size stands in the way; the
    // refusal must not leave an empty file behind.
    EXPECT_FALSE(fs::exists(zero));
    EXPECT_EQ(file.Close(), 1);
}

TEST_F(MappedFileTest, NewOnlyCreatesAPrivateFileAndRefusesATakenName) {
    const std::string path = dir.File("fresh.kvd");
    CMappedFile file;
    ASSERT_NE(file.Create(path, false, 16, os::CreateMode::NewOnly), nullptr);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits. What remains is read and write for the owner and nothing
    // for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(file.Close(), 1);

    // An existing name, and a link placed at the name, are both refused and
    // left untouched.
    CMappedFile other;
    // The holder asks for 8 bytes while the file has 16, so a file that was emptied or resized
    // before the refusal would show in its size.
    EXPECT_EQ(other.Create(path, false, 8, os::CreateMode::NewOnly), nullptr);
    EXPECT_EQ(fs::file_size(path), 16u);
    const std::string target = dir.File("target");
    kvtest::WriteFile(target, Bytes{1, 2, 3});
    fs::create_symlink(target, dir.File("link"));
    // The target's bytes are compared afterwards because a create that followed the link would
    // have emptied the target, not the link.
    EXPECT_EQ(other.Create(dir.File("link"), false, 8, os::CreateMode::NewOnly), nullptr);
    EXPECT_EQ(kvtest::ReadFileBytes(target), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(other.IsOpen());
}

// A file open in one holder is not emptied under it by another holder, and a
// file being written is not opened for reading.
TEST_F(MappedFileTest, HoldersDoNotShareAFileWithAWriter) {
    const std::string path = dir.File("shared.bin");
    kvtest::WriteFile(path, std::vector<std::uint8_t>(32, 7));
    CMappedFile reader;
    ASSERT_EQ(reader.OpenRead(path, true), 1);
    CMappedFile writer;
    // The refusal has to come before the file is emptied. Cutting it first would take the bytes
    // from under the reader's view, which is why byte 31 and the size of 32 are checked next.
    EXPECT_EQ(writer.Create(path, false, 8), nullptr);
    EXPECT_EQ(reader.GetView()[31], 7);
    EXPECT_EQ(fs::file_size(path), 32u);

    // Readers do not shut each other out; only a writer needs the file to itself.
    CMappedFile secondReader;
    EXPECT_EQ(secondReader.OpenRead(path, true), 1);
    EXPECT_EQ(reader.Close(), 1);
    EXPECT_EQ(secondReader.Close(), 1);

    // Works now only because both readers have closed. One of them left open would refuse it, as
    // above.
    ASSERT_NE(writer.Create(path, false, 8), nullptr);
    EXPECT_EQ(reader.OpenRead(path, true), 0);
    EXPECT_EQ(writer.Close(), 1);
    EXPECT_EQ(reader.OpenRead(path, true), 1);
}

// --- closing ---

TEST_F(MappedFileTest, CloseAndTruncateLeavesExactlyTheLength) {
    const std::string path = dir.File("cut.bin");
    CMappedFile file;
    std::uint8_t* view = file.Create(path, false, 1 << 20);
    ASSERT_NE(view, nullptr);
    // The pattern repeats after 256 bytes, so the last byte kept, number 999, holds 999 - 3 * 256
    // = 231.
    for (int i = 0; i < 1000; ++i) view[i] = static_cast<std::uint8_t>(i);
    // The usual way to write output of unknown length: create with ample room, here 1 MiB, fill
    // part of it, and cut to the used length on closing.
    EXPECT_EQ(file.CloseAndTruncate(1000), 1);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.HasView());
    EXPECT_EQ(file.GetSize(), 0u);

    const auto bytes = kvtest::ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(bytes[i], static_cast<std::uint8_t>(i)) << i;
}

TEST_F(MappedFileTest, CloseAndTruncateReportsWhatCannotBeCut) {
    CMappedFile closed;
    // A holder with no file reports failure here, unlike plain Close, which succeeds on one.
    EXPECT_EQ(closed.CloseAndTruncate(10), 0);

    // A read-only file cannot be cut: the failure is reported, the file is
    // untouched and the holder closed all the same.
    const std::string path = dir.File("ro.bin");
    kvtest::WriteFile(path, std::vector<std::uint8_t>(50, 1));
    CMappedFile reader;
    ASSERT_EQ(reader.OpenRead(path, true), 1);
    EXPECT_EQ(reader.CloseAndTruncate(10), 0);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(fs::file_size(path), 50u);
}

TEST_F(MappedFileTest, TruncateToKeepsTheFileOpenAtTheNewLength) {
    const std::string path = dir.File("keep.bin");
    CMappedFile file;
    std::uint8_t* view = file.Create(path, false, 4096);
    ASSERT_NE(view, nullptr);
    // Byte 99 is the last one that survives the cut to 100.
    view[99] = 9;
    EXPECT_EQ(file.TruncateTo(100), 1);
    EXPECT_TRUE(file.IsOpen());
    // The cut drops the view, so the pointer taken from Create must not be used any more; MapView
    // has to be called again before touching the bytes.
    EXPECT_FALSE(file.HasView());
    EXPECT_EQ(file.GetSize(), 100u);
    EXPECT_EQ(fs::file_size(path), 100u);
    ASSERT_EQ(file.MapView(), 1);
    EXPECT_EQ(file.GetView()[99], 9);
    // The offset may equal the size: 100 gives the position just past the last byte, which can be
    // compared but not read. 101 gives null.
    EXPECT_EQ(file.GetPointer(100), file.GetView() + 100);
    EXPECT_EQ(file.GetPointer(101), nullptr);
    EXPECT_EQ(file.Close(), 1);
}

TEST_F(MappedFileTest, ClosingIsIdempotentAndFlushNeedsAnOpenFile) {
    CMappedFile file;
    // Closing with nothing open counts as success, while flushing with nothing open is a failure.
    EXPECT_EQ(file.Close(), 1);
    EXPECT_EQ(file.Flush(), 0);
    ASSERT_NE(file.Create(dir.File("w.bin"), true, 10), nullptr);
    file.GetView()[0] = 1;
    EXPECT_EQ(file.Flush(), 1);
    EXPECT_EQ(file.Close(), 1);
    EXPECT_EQ(file.Close(), 1);
}

TEST_F(MappedFileTest, DeleteMappedFileClosesFreesAndClears) {
    const std::string path = dir.File("heap.bin");
    auto file = std::make_unique<CMappedFile>();
    ASSERT_NE(file->Create(path, false, 10), nullptr);
    // The pointer is null afterwards, and a second call with the null pointer succeeds too, so a
    // caller need not remember whether it has already deleted the file.
    EXPECT_EQ(DeleteMappedFile(file), 1);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(DeleteMappedFile(file), 1);
    // The file is no longer held: it can be opened for reading.
    CMappedFile reader;
    EXPECT_EQ(reader.OpenRead(path, false), 1);
}

// --- temporary files ---

TEST_F(MappedFileTest, TempFileHasNoNameAndIsGoneAfterClose) {
    kvtest::ScopedEnv tmp("TMPDIR", dir.path());
    // Taken before the inner scope, so that both holders in it must have given back their
    // descriptors when the count is compared.
    const std::size_t before = OpenDescriptorCount();
    {
        CMappedFile temp;
        std::uint8_t* view = temp.CreateTemp(1 << 16);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(temp.IsWritable());
        // The last of the 65536 bytes, checked later through the copy to show that its mapping
        // covers the whole file.
        view[(1 << 16) - 1] = 5;
        // Nothing in the temporary folder names it: no other program can
        // find or replace it.
        EXPECT_TRUE(fs::is_empty(dir.path()));

        // The file has no name to open again, so the copy can only come from the holder itself. It
        // keeps the file alive after the first holder closes, and the bytes last until the copy
        // closes as well.
        CMappedFile copy(temp);
        ASSERT_TRUE(copy.HasView());
        EXPECT_EQ(copy.GetView()[(1 << 16) - 1], 5);
        EXPECT_EQ(temp.Close(), 1);
        EXPECT_EQ(copy.GetView()[(1 << 16) - 1], 5);
        EXPECT_EQ(copy.Close(), 1);
    }
    // Every descriptor of it is closed, so the system has deleted it.
    EXPECT_EQ(OpenDescriptorCount(), before);
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_EQ(CMappedFile().CreateTemp(0), nullptr);
}

TEST_F(MappedFileTest, MakeTempFileNameGivesAFreshNameInTheTemporaryFolder) {
    kvtest::ScopedEnv tmp("TMPDIR", dir.path());
    std::string a, b;
    ASSERT_EQ(MakeTempFileName(a), 1);
    ASSERT_EQ(MakeTempFileName(b), 1);
    EXPECT_NE(a, b);
    const fs::path pa(a);
    EXPECT_EQ(pa.parent_path(), fs::path(dir.path()));
    EXPECT_TRUE(IsGuidShapedName(pa.filename().string())) << pa.filename();
    // The name is made up without creating the file, so another program could take it in the
    // meantime. That is why the create below asks for a new file only.
    EXPECT_FALSE(fs::exists(a));
    // The name is only a name: creating it is done exclusively.
    CMappedFile file;
    EXPECT_NE(file.Create(a, false, 8, os::CreateMode::NewOnly), nullptr);
}

// --- reading ---

TEST_F(MappedFileTest, OpenReadMapsOnlyWhenAskedAndMapViewKeepsTheView) {
    const std::string path = dir.File("data.bin");
    kvtest::WriteFile(path, Bytes{10, 20, 30, 40});
    CMappedFile file;
    // With false the file is open and its size known, but no byte can be reached: GetPointer gives
    // null even for offset 0, which lies within the file.
    ASSERT_EQ(file.OpenRead(path, false), 1);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_FALSE(file.IsWritable());
    EXPECT_FALSE(file.HasView());
    EXPECT_EQ(file.GetSize(), 4u);
    EXPECT_EQ(file.GetPointer(0), nullptr);

    ASSERT_EQ(file.MapView(), 1);
    const std::uint8_t* view = file.GetView();
    ASSERT_NE(view, nullptr);
    // Mapping again keeps the existing view instead of making a second one, so pointers handed out
    // earlier stay good.
    EXPECT_EQ(file.MapView(), 1);
    EXPECT_EQ(file.GetView(), view);
    EXPECT_EQ(*file.GetPointer(2), 30);

    // Drops only the view; the file stays open and can be mapped again without its path. After
    // Close that is no longer possible.
    EXPECT_EQ(file.UnmapView(), 1);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_FALSE(file.HasView());
    ASSERT_EQ(file.MapView(), 1);
    EXPECT_EQ(file.GetView()[3], 40);
    EXPECT_EQ(file.Close(), 1);
    EXPECT_EQ(file.MapView(), 0);
}

TEST_F(MappedFileTest, FailedOpenReadLeavesTheHolderAsItWas) {
    const std::string good = dir.File("good.bin");
    kvtest::WriteFile(good, Bytes{1, 2, 3});
    const std::string empty = dir.File("empty.bin");
    kvtest::WriteFile(empty, Bytes{});
    CMappedFile file;
    ASSERT_EQ(file.OpenRead(good, true), 1);
    const std::uint8_t* view = file.GetView();
    const char* refused[] = {"empty.bin", "missing.bin", ""};
    for (const char* name : refused) {
        // The empty entry is passed on as an empty path. Joined to the folder it would test
        // something else.
        EXPECT_EQ(file.OpenRead(*name ? dir.File(name) : std::string(), true), 0) << name;
        EXPECT_EQ(file.GetView(), view) << name;
        EXPECT_EQ(file.GetSize(), 3u) << name;
    }
    // A folder is refused even when no view is asked for, so the refusal does not depend on
    // mapping.
    EXPECT_EQ(file.OpenRead(dir.path(), false), 0);
    EXPECT_EQ(file.GetView()[2], 3);
}

TEST_F(MappedFileTest, ReadIntoHoldsTheFileInTheCallersBufferReadOnly) {
    const std::string small = dir.File("small.bin");
    kvtest::WriteFile(small, Bytes{7, 8, 9});
    const std::string large = dir.File("large.bin");
    kvtest::WriteFile(large, Bytes{1, 2, 3, 4, 5, 6});
    std::vector<std::uint8_t> buffer;
    CMappedFile file;
    // The limit is inclusive: a file of 6 bytes passes with a limit of 6, and the same file is
    // refused further down with 5.
    ASSERT_EQ(file.ReadInto(large, buffer, 6), 1);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.HasView());
    EXPECT_FALSE(file.IsWritable());
    EXPECT_EQ(file.GetSize(), 6u);
    // The view is the caller's buffer, not a copy of it. The buffer must therefore outlive the
    // holder and must not be resized by others while the file is held.
    EXPECT_EQ(file.GetView(), buffer.data());
    EXPECT_EQ(*file.GetPointer(5), 6);
    EXPECT_EQ(file.GetPointer(7), nullptr);

    // A smaller file reuses the buffer's room.
    const std::uint8_t* room = buffer.data();
    // Three bytes fit in the room left by six, so the buffer does not move. The holder goes
    // straight from one file to the next without a Close between.
    ASSERT_EQ(file.ReadInto(small, buffer, 6), 1);
    EXPECT_EQ(buffer.data(), room);
    EXPECT_EQ(Bytes(file.GetBytes().begin(), file.GetBytes().end()), (Bytes{7, 8, 9}));

    // Refusals before reading leave the holder as it was.
    const std::string empty = dir.File("empty.bin");
    kvtest::WriteFile(empty, Bytes{});
    // The first is over the limit of 5, the others are an empty file, a missing one and an empty
    // path. The small file's bytes are still in the buffer after each, so the refusal came before
    // the buffer was touched.
    for (const std::string& refused : {large, empty, dir.File("missing.bin"), std::string()}) {
        EXPECT_EQ(file.ReadInto(refused, buffer, 5), 0) << refused;
        EXPECT_EQ(file.GetSize(), 3u) << refused;
        EXPECT_EQ(file.GetView()[2], 9) << refused;
    }
    EXPECT_EQ(file.ReadInto(dir.path(), buffer, 1u << 20), 0);

    // Only the holder moves; the bytes stay in the caller's buffer, so the view keeps its address.
    CMappedFile moved(std::move(file));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(moved.GetView(), buffer.data());
    EXPECT_EQ(moved.Close(), 1);
    EXPECT_FALSE(moved.IsOpen());
    EXPECT_FALSE(moved.HasView());
    EXPECT_EQ(moved.GetSize(), 0u);
}

// --- sharing and handing over ---

TEST_F(MappedFileTest, DuplicatesAreIndependentHolders) {
    const std::string path = dir.File("dup.bin");
    CMappedFile original;
    std::uint8_t* view = original.Create(path, false, 256);
    ASSERT_NE(view, nullptr);

    // A read-write holder's duplicate always has a view of its own on the
    // same file.
    CMappedFile duplicate;
    // Passing false does not leave this duplicate without a view, because the original is open for
    // writing.
    ASSERT_EQ(duplicate.Duplicate(original, false), 1);
    ASSERT_TRUE(duplicate.HasView());
    EXPECT_NE(duplicate.GetView(), view);
    EXPECT_EQ(duplicate.GetSize(), 256u);
    // The two views have different addresses but show the same file, so a byte written through one
    // is seen through the other without a flush.
    view[7] = 77;
    EXPECT_EQ(duplicate.GetView()[7], 77);

    EXPECT_EQ(original.Close(), 1);
    EXPECT_EQ(duplicate.GetView()[7], 77);
    // The duplicate can still write after the original has closed, and the byte is found in the
    // file once it closes too.
    duplicate.GetView()[8] = 88;
    EXPECT_EQ(duplicate.Close(), 1);
    EXPECT_EQ(kvtest::ReadFileBytes(path)[8], 88);

    // A read-only holder's copy maps only when the other has a view.
    CMappedFile reader;
    ASSERT_EQ(reader.OpenRead(path, false), 1);
    CMappedFile noView(reader);
    EXPECT_TRUE(noView.IsOpen());
    EXPECT_FALSE(noView.HasView());
    ASSERT_EQ(reader.MapView(), 1);
    CMappedFile withView(reader);
    ASSERT_TRUE(withView.HasView());
    EXPECT_NE(withView.GetView(), reader.GetView());
    EXPECT_EQ(reader.Close(), 1);
    // The 77 written through the first holder's view is read back here through a copy whose own
    // source has already closed.
    EXPECT_EQ(withView.GetView()[7], 77);
}

TEST_F(MappedFileTest, DuplicateOfAClosedHolderFailsAndChangesNothing) {
    const std::string path = dir.File("keep.bin");
    kvtest::WriteFile(path, Bytes{5});
    CMappedFile file;
    ASSERT_EQ(file.OpenRead(path, true), 1);
    const std::uint8_t* view = file.GetView();
    CMappedFile closed;
    // Only an open holder can be duplicated. The refusal comes before the receiving holder lets go
    // of its own file.
    EXPECT_EQ(file.Duplicate(closed, true), 0);
    EXPECT_EQ(file.GetView(), view);
    EXPECT_EQ(file.GetView()[0], 5);
    CMappedFile copy(closed);
    EXPECT_FALSE(copy.IsOpen());
}

TEST_F(MappedFileTest, MoveLeavesTheSourceEmpty) {
    const std::string path = dir.File("move.bin");
    const std::string other = dir.File("other.bin");
    auto source = std::make_unique<CMappedFile>();
    std::uint8_t* view = source->Create(path, false, 32);
    ASSERT_NE(view, nullptr);

    CMappedFile target;
    // The target holds a file of its own before the move, so the assignment has something to
    // release.
    ASSERT_NE(target.Create(other, false, 16), nullptr);
    target = std::move(*source);
    EXPECT_FALSE(source->IsOpen());
    EXPECT_FALSE(source->HasView());
    EXPECT_EQ(source->GetView(), nullptr);
    EXPECT_EQ(source->GetSize(), 0u);
    // The mapping changes owner without being made again, so pointers into the view taken before
    // the move stay good.
    EXPECT_EQ(target.GetView(), view);
    EXPECT_EQ(target.GetSize(), 32u);

    // The source's destructor closes nothing; the target's earlier file was
    // released by the move.
    source.reset();
    // Writing after the source is destroyed shows that its destructor did not unmap the view,
    // which would make this access crash.
    view[31] = 31;
    CMappedFile reader;
    // Opening other.bin for reading works only when no holder has it open for writing, so success
    // proves that the move released it.
    EXPECT_EQ(reader.OpenRead(other, false), 1);

    CMappedFile moved(std::move(target));
    EXPECT_FALSE(target.IsOpen());
    EXPECT_EQ(moved.GetView(), view);
    EXPECT_EQ(moved.Close(), 1);
    EXPECT_EQ(kvtest::ReadFileBytes(path)[31], 31);
}

// --- a disk without room ---

// The space is reserved before any write through the view, so a file that
// cannot get its space fails to be created instead of crashing later.
TEST_F(MappedFileTest, CreateFailsCleanlyWhenTheSpaceCannotBeReserved) {
    const std::string path = dir.File("big.bin");
    const std::string small = dir.File("small.bin");
    // The limit is 65536 bytes: the 4096-byte file fits and the 8 MiB ones do not. The lambda
    // reports through its return value, where 1 to 5 names the step that failed and 0 means that
    // each step held.
    const int code = kvtest::RunWithFileSizeLimit(64 * 1024, [&] {
        CMappedFile file;
        std::uint8_t* view = file.Create(small, false, 4096);
        if (!view) return 1;
        view[4095] = 1;
        if (file.Create(path, false, 8 << 20) != nullptr) return 2;
        // The refused create must leave the holder on the small file with its last byte intact.
        if (file.GetView() != view || view[4095] != 1) return 3;
        if (CMappedFile().CreateTemp(8 << 20) != nullptr) return 4;
        if (file.Close() != 1) return 5;
        return 0;
    });
    EXPECT_EQ(code, 0);
    // The file begun for the large create must be gone again, while the small one keeps its full
    // size.
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(fs::file_size(small), 4096u);
}

} // namespace
