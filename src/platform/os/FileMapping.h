#pragma once
// Files, file mappings and views.
//
// The game holds large files as one mapping of the whole file with one view of
// it (see CMappedFile). Here a file handle is an owned descriptor; a mapping
// is a descriptor of its own on the same open file together with the size and
// access its views get (a handle that outlives the file handle, as the game
// expects); a view is an mmap of the whole mapping.
//
// Space is reserved with posix_fallocate when a read-write mapping is made,
// before any byte can be written through a view, so a full disk or a file
// size limit is an error result here and never a SIGBUS later. A mapping of
// zero bytes cannot exist, so a zero-length file cannot be mapped.
//
// Writers lock their file exclusively and readers share a lock (flock), the
// way a file opened without sharing behaves: a file held by a reader cannot be
// emptied under its view by one of our writers, and a file being written
// cannot be opened for reading.
#include "platform/os/FileBytes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace os {

// An owned file descriptor (-1 when none). Closing reports close(2) errors.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { (void)Close(); }

    bool IsValid() const { return fd_ >= 0; }
    int Get() const { return fd_; }
    // Closes the descriptor; false when close(2) reported an error (the
    // descriptor is gone either way). Closing no descriptor succeeds.
    [[nodiscard]] bool Close();
    // A second descriptor on the same open file (dup, close-on-exec).
    [[nodiscard]] bool Duplicate(FileHandle& out) const;

private:
    int fd_ = -1;
};

enum class MapAccess { ReadOnly, ReadWrite };

enum class CreateMode {
    ReplaceExisting, // create the file, or empty an existing one (mode 0644)
    NewOnly,         // the name must be free: O_CREAT | O_EXCL | O_NOFOLLOW, mode 0600
};

// Creates a file for reading and writing and locks it exclusively. With
// ReplaceExisting an existing file is emptied once the lock is held; a file
// that another holder has open is refused and left as it is. `created` tells
// whether the name was new (so a failed create can remove what it made).
[[nodiscard]] bool CreateFileForWriting(std::string_view path, CreateMode mode, FileHandle& out, bool& created);
// Opens an existing regular file read-only with a shared lock, without ever
// waiting (OpenRegularFile): anything but a regular file is refused before
// it is read. `result` (optional) tells why a file was refused; a file that a
// writer holds locked is a ReadError.
[[nodiscard]] bool OpenFileForReading(std::string_view path, FileHandle& out, FileReadResult* result = nullptr);
// An unnamed read-write file in the temporary folder, gone when its last
// descriptor (file or mapping) closes.
[[nodiscard]] bool CreateTemporaryFile(FileHandle& out);

[[nodiscard]] bool GetFileSize(const FileHandle& file, std::uint64_t& size);
// Makes sure the first `size` bytes of the file have disk space (the file
// grows to at least that size; new bytes read as zero). False on a full disk,
// a file size limit or any other error.
[[nodiscard]] bool ReserveFileSpace(const FileHandle& file, std::uint64_t size);
// Sets the file's length (ftruncate).
[[nodiscard]] bool SetFileLength(const FileHandle& file, std::uint64_t length);
// Writes the file's data to the disk (fsync).
[[nodiscard]] bool FlushFile(const FileHandle& file);
// Removes a file that a killed writer left behind: only a regular file (a
// link is never followed) owned by this user on which no one holds a lock.
// Every writer here holds an exclusive flock on the file it creates for as
// long as it writes (CreateFileForWriting), so a file still being written
// cannot be locked with LOCK_NB and stays; the lock of a writer that died
// went with its process. True when the file was removed.
[[nodiscard]] bool RemoveAbandonedFile(std::string_view path);
// Whether any entry, even a dangling link, has this name.
bool PathEntryExists(std::string_view path);

// The mapping of the first `size` bytes of an open file.
class FileMapping {
public:
    FileMapping() = default;
    FileMapping(FileMapping&& other) noexcept;
    FileMapping& operator=(FileMapping&& other) noexcept;
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    // A read-write mapping reserves the space first (ReserveFileSpace); a
    // read-only one needs a regular file that already holds `size` bytes.
    // Size 0 is refused.
    [[nodiscard]] static bool Create(const FileHandle& file, std::uint64_t size, MapAccess access, FileMapping& out);
    [[nodiscard]] bool Duplicate(FileMapping& out) const;
    bool IsValid() const { return handle_.IsValid(); }
    std::uint64_t GetSize() const { return size_; }
    MapAccess GetAccess() const { return access_; }
    [[nodiscard]] bool Close();

private:
    friend class MappedView;
    FileHandle handle_;
    std::uint64_t size_ = 0;
    MapAccess access_ = MapAccess::ReadOnly;
};

// A view of a whole mapping with the mapping's access (MAP_SHARED).
class MappedView {
public:
    MappedView() = default;
    MappedView(MappedView&& other) noexcept;
    MappedView& operator=(MappedView&& other) noexcept;
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;
    ~MappedView() { (void)Unmap(); }

    [[nodiscard]] static bool Map(const FileMapping& mapping, MappedView& out);
    bool IsValid() const { return data_ != nullptr; }
    std::uint8_t* GetData() const { return data_; }
    std::size_t GetSize() const { return size_; }
    // Writes the view's changed pages to the file (msync, synchronous).
    [[nodiscard]] bool Flush() const;
    // Unmapping no view succeeds.
    [[nodiscard]] bool Unmap();

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace os
