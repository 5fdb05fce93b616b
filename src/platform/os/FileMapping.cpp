/*
 * Wraps file descriptors, shared mappings and mapped views in movable owners, with helpers that
 * create, lock, size and remove files. A writer takes an exclusive flock and a reader a shared
 * one, both without waiting, so a reader is refused while a writer holds the file. Data then flows
 * from a FileHandle to a FileMapping, which keeps a duplicate descriptor with a size and access,
 * and on to a MappedView, which maps that many bytes from offset 0. Functions with an output
 * object build the result in a local and move it out on success.
 */
#include "platform/os/FileMapping.h"

#include "platform/os/FileBytes.h"
#include "platform/os/Path.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace os {

namespace {

// Lengths and offsets of the calls below are off_t and size_t.
bool FitsFileOffset(std::uint64_t n) { return n <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()); }

bool IsRegularFile(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Takes the lock without waiting. Only a conflicting lock refuses the file;
// a file system without flock support leaves the file unlocked.
bool LockFile(int fd, int operation) {
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) {
            errno = EBUSY;
            return false;
        }
        return true;
    }
}

} // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        (void)Close();
        // Ownership passes over: the source is left at -1, for which Close does nothing, so the
        // descriptor is not closed twice.
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool FileHandle::Close() {
    // Closing an empty handle counts as success, so Close may be called repeatedly.
    if (fd_ < 0) return true;
    const int fd = fd_;
    fd_ = -1;
    // The descriptor is released even when close reports EINTR; retrying
    // could close a descriptor another thread has just been given.
    return ::close(fd) == 0;
}

bool FileHandle::Duplicate(FileHandle& out) const {
    if (fd_ < 0) return false;
    // The new descriptor shares the open file with the old one, including its flock lock and its
    // offset. The lock therefore lasts until the last duplicate is closed, unless it is released
    // explicitly.
    const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return false;
    out = FileHandle(fd);
    return true;
}

// Opens or creates the file, checks its kind, locks it and only then empties it. If a step after
// the open fails, created still tells whether the file was made here, so the caller knows if it
// may remove it.
bool CreateFileForWriting(std::string_view path, CreateMode mode, FileHandle& out, bool& created) {
    created = false;
    int fd = -1;
    if (mode == CreateMode::NewOnly) {
        fd = CreateNewFile(path);
        if (fd < 0) return false;
        created = true;
    } else {
        // Tell a new file from an existing one, so that a failure can remove
        // only what was made here. A name that appears or vanishes between
        // the two opens is tried again a few times.
        for (int attempt = 0; attempt < 4 && fd < 0; ++attempt) {
            fd = OpenFile(path, O_RDWR | O_CREAT | O_EXCL, 0644);
            if (fd >= 0) {
                created = true;
                break;
            }
            if (errno != EEXIST) return false;
            fd = OpenFile(path, O_RDWR);
            // ENOENT means the file vanished after the exclusive create had reported it. The next
            // attempt can then create it; any other error ends the search.
            if (fd < 0 && errno != ENOENT) return false;
        }
        if (fd < 0) return false;
    }
    FileHandle file(fd);
    if (!IsRegularFile(fd)) return false;
    if (!LockFile(fd, LOCK_EX)) return false;
    // Truncation waits until the lock is held, since emptying the file earlier would destroy data
    // another writer is still working on.
    if (!created && !SetFileLength(file, 0)) return false;
    out = std::move(file);
    return true;
}

// Removes a file only if it is a regular file of the effective user that nobody holds locked. The
// lock is still held at the unlink, so no writer that uses LockFile can take the file in between.
bool RemoveAbandonedFile(std::string_view path) {
    std::string native;
    if (!ResolvePath(path, native)) return false;
    // O_NONBLOCK: opening a fifo put in the file's place must not wait.
    const int fd = ::open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const FileHandle file(fd);
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()) return false;
    // Unlike LockFile, a file system without flock support keeps the file:
    // there is no telling whether a writer has it.
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) return false;
    // The name must still be the file that was checked and locked.
    struct stat named;
    // Device and inode together identify a file, so another one put under the same name since the
    // open differs here and is kept.
    if (::lstat(native.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
        return false;
    return ::unlink(native.c_str()) == 0;
}

bool OpenFileForReading(std::string_view path, FileHandle& out, FileReadResult* result) {
    FileReadResult opened = FileReadResult::ReadError;
    std::string native;
    int fd = -1;
    // If the path does not resolve, fd stays at -1 and the result stays ReadError.
    if (ResolvePath(path, native)) opened = OpenRegularFile(native, fd);
    FileHandle file(fd);
    // A file a writer holds cannot be read yet.
    if (opened == FileReadResult::Ok && !LockFile(fd, LOCK_SH)) opened = FileReadResult::ReadError;
    // The result is filled in on success and failure alike, while out changes only on success.
    if (result) *result = opened;
    if (opened != FileReadResult::Ok) return false;
    out = std::move(file);
    return true;
}

bool CreateTemporaryFile(FileHandle& out) {
    const int fd = CreateAnonymousTempFile();
    if (fd < 0) return false;
    out = FileHandle(fd);
    return true;
}

bool GetFileSize(const FileHandle& file, std::uint64_t& size) {
    struct stat st;
    if (!file.IsValid() || ::fstat(file.Get(), &st) != 0 || st.st_size < 0) return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

// Makes sure the first size bytes have disk space behind them, so that later writes there do not
// run out of it. A file of 1000 bytes grows to 4096 when 4096 is asked for, while one of 8192
// keeps its length.
bool ReserveFileSpace(const FileHandle& file, std::uint64_t size) {
    if (!file.IsValid() || !FitsFileOffset(size)) return false;
    // posix_fallocate rejects a length of 0, so an empty request is answered here.
    if (size == 0) return true;
    int err;
    do {
        err = ::posix_fallocate(file.Get(), 0, static_cast<off_t>(size));
    } while (err == EINTR);
    if (err != 0) {
        // posix_fallocate returns its error and does not set errno, so it is copied there as for
        // the other calls.
        errno = err;
        return false;
    }
    return true;
}

bool SetFileLength(const FileHandle& file, std::uint64_t length) {
    if (!file.IsValid() || !FitsFileOffset(length)) return false;
    for (;;) {
        if (::ftruncate(file.Get(), static_cast<off_t>(length)) == 0) return true;
        if (errno != EINTR) return false;
    }
}

bool FlushFile(const FileHandle& file) {
    if (!file.IsValid()) return false;
    for (;;) {
        if (::fsync(file.Get()) == 0) return true;
        if (errno != EINTR) return false;
    }
}

bool PathEntryExists(std::string_view path) {
    std::string native;
    if (!ResolvePath(path, native)) return false;
    struct stat st;
    // lstat looks at the entry itself, so a link whose target is gone still counts as existing.
    return ::lstat(native.c_str(), &st) == 0;
}

FileMapping::FileMapping(FileMapping&& other) noexcept
    : handle_(std::move(other.handle_)), size_(other.size_), access_(other.access_) {
    other.size_ = 0;
}

FileMapping& FileMapping::operator=(FileMapping&& other) noexcept {
    if (this != &other) {
        handle_ = std::move(other.handle_);
        size_ = other.size_;
        access_ = other.access_;
        other.size_ = 0;
    }
    return *this;
}

bool FileMapping::Create(const FileHandle& file, std::uint64_t size, MapAccess access, FileMapping& out) {
    // mmap cannot map zero bytes, and a size beyond size_t could not be mapped in one piece on a
    // 32-bit system.
    if (!file.IsValid() || size == 0 || !FitsFileOffset(size) || size > std::numeric_limits<std::size_t>::max())
        return false;
    if (access == MapAccess::ReadWrite) {
        if (!ReserveFileSpace(file, size)) return false;
    } else {
        std::uint64_t fileSize = 0;
        // A read-only mapping cannot extend the file, so the file must already be long enough:
        // touching a page wholly past its end raises SIGBUS.
        if (!IsRegularFile(file.Get()) || !GetFileSize(file, fileSize) || fileSize < size) return false;
    }
    FileMapping mapping;
    // The mapping gets a descriptor of its own, so the caller may close the file handle
    // afterwards.
    if (!file.Duplicate(mapping.handle_)) return false;
    mapping.size_ = size;
    mapping.access_ = access;
    out = std::move(mapping);
    return true;
}

bool FileMapping::Duplicate(FileMapping& out) const {
    FileMapping copy;
    if (!handle_.Duplicate(copy.handle_)) return false;
    copy.size_ = size_;
    copy.access_ = access_;
    out = std::move(copy);
    return true;
}

bool FileMapping::Close() {
    // Cleared even if closing fails, so GetSize does not go on reporting a size for a closed
    // mapping.
    size_ = 0;
    return handle_.Close();
}

MappedView::MappedView(MappedView&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
}

MappedView& MappedView::operator=(MappedView&& other) noexcept {
    if (this != &other) {
        (void)Unmap();
        data_ = other.data_;
        size_ = other.size_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

bool MappedView::Map(const FileMapping& mapping, MappedView& out) {
    if (!mapping.IsValid() || mapping.GetSize() == 0) return false;
    const int prot = mapping.GetAccess() == MapAccess::ReadWrite ? PROT_READ | PROT_WRITE : PROT_READ;
    const auto size = static_cast<std::size_t>(mapping.GetSize());
    // MAP_SHARED carries writes through to the file and to other views of it. The view stays valid
    // after the mapping's descriptor is closed, because the kernel keeps its own reference to the
    // file.
    void* p = ::mmap(nullptr, size, prot, MAP_SHARED, mapping.handle_.Get(), 0);
    if (p == MAP_FAILED) return false;
    MappedView view;
    view.data_ = static_cast<std::uint8_t*>(p);
    view.size_ = size;
    out = std::move(view);
    return true;
}

bool MappedView::Flush() const {
    if (!data_) return true;
    // MS_SYNC returns only once the changed pages have been written out; an empty view has nothing
    // to write and succeeds.
    return ::msync(data_, size_, MS_SYNC) == 0;
}

bool MappedView::Unmap() {
    if (!data_) return true;
    void* p = data_;
    const std::size_t size = size_;
    // Cleared before munmap, so a second Unmap does nothing whatever this one returns.
    data_ = nullptr;
    size_ = 0;
    return ::munmap(p, size) == 0;
}

} // namespace os
