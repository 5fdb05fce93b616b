#include "platform/os/SharedMemory.h"

#include "platform/os/NamedMutex.h"
#include "platform/os/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {
namespace {

constexpr std::size_t kMaxBlockFileName = 255;
constexpr char kBlockPrefix[] = "shm-";
// A block that keeps being removed under our feet is given up after this many
// tries.
constexpr int kOpenTries = 16;


int Flock(int fd, int operation) {
    for (;;) {
        if (::flock(fd, operation) == 0) return 0;
        if (errno != EINTR) return -1;
    }
}

// A regular file of ours, mode 0600, still linked into the folder.
bool IsOurLinkedFile(int fd, struct stat& st) {
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink == 0) return false;
    return (st.st_mode & 07777) == 0600 || ::fchmod(fd, 0600) == 0;
}

bool StillLinked(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

} // namespace

bool SharedMemory::BlockFileName(std::string_view prefix, std::string_view name, std::string& out) {
    if (name.empty()) return false;
    std::string mapped = std::string(kBlockPrefix) + std::string(prefix) + EscapeObjectName(name);
    if (mapped.size() > kMaxBlockFileName) return false;
    out = std::move(mapped);
    return true;
}

std::unique_ptr<SharedMemory> SharedMemory::Create(
    std::string_view name, size_t size, bool& alreadyExisted, const Initialiser& init) {
    return CreateKind({}, name, size, alreadyExisted, init);
}

std::unique_ptr<SharedMemory> SharedMemory::Open(std::string_view name) { return OpenKind({}, name); }

std::unique_ptr<SharedMemory> SharedMemory::CreateKind(
    std::string_view prefix, std::string_view name, size_t size, bool& alreadyExisted, const Initialiser& init) {
    alreadyExisted = false;
    std::string fileName;
    if (size == 0 || size > size_t(PTRDIFF_MAX) || !BlockFileName(prefix, name, fileName)) return nullptr;
    std::string folderPath;
    UniqueFd folder(OpenRuntimeFolder(folderPath));
    if (folder.get() < 0) return nullptr;

    for (int tries = 0; tries < kOpenTries; ++tries) {
        UniqueFd fd(
            ::openat(folder.get(), fileName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
        if (fd.get() < 0) return nullptr;
        struct stat st {};
        if (!IsOurLinkedFile(fd.get(), st)) {
            if (st.st_nlink == 0 && S_ISREG(st.st_mode)) continue; // removed meanwhile
            return nullptr;
        }
        bool fresh = false;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
            // Nobody holds it: whatever it holds is left over, and it is ours
            // to make new.
            if (!StillLinked(fd.get())) continue;
            if (::ftruncate(fd.get(), 0) != 0 || ::ftruncate(fd.get(), off_t(size)) != 0) return nullptr;
            fresh = true;
        } else if (errno != EWOULDBLOCK && errno != EINTR) {
            return nullptr;
        }
        size_t mapSize = size;
        if (fresh) {
            void* view = ::mmap(nullptr, mapSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
            if (view == MAP_FAILED) return nullptr;
            if (init) init(std::span<uint8_t>(static_cast<uint8_t*>(view), mapSize));
            // From exclusive to shared: others may open it from here on.
            if (Flock(fd.get(), LOCK_SH) != 0 || !StillLinked(fd.get())) {
                ::munmap(view, mapSize);
                continue;
            }
            return std::unique_ptr<SharedMemory>(
                new SharedMemory(folder.release(), fd.release(), fileName, static_cast<uint8_t*>(view), mapSize));
        }
        // Held by others: wait for its maker to finish, then take it as it is.
        if (Flock(fd.get(), LOCK_SH) != 0) return nullptr;
        if (::fstat(fd.get(), &st) != 0) return nullptr;
        if (st.st_nlink == 0) continue;
        if (st.st_size <= 0) return nullptr;
        mapSize = size_t(st.st_size);
        void* view = ::mmap(nullptr, mapSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
        if (view == MAP_FAILED) return nullptr;
        alreadyExisted = true;
        return std::unique_ptr<SharedMemory>(
            new SharedMemory(folder.release(), fd.release(), fileName, static_cast<uint8_t*>(view), mapSize));
    }
    return nullptr;
}

std::unique_ptr<SharedMemory> SharedMemory::OpenKind(std::string_view prefix, std::string_view name) {
    std::string fileName;
    if (!BlockFileName(prefix, name, fileName)) return nullptr;
    std::string folderPath;
    UniqueFd folder(OpenRuntimeFolder(folderPath));
    if (folder.get() < 0) return nullptr;
    UniqueFd fd(::openat(folder.get(), fileName.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return nullptr;
    struct stat st {};
    if (!IsOurLinkedFile(fd.get(), st)) return nullptr;
    // Waits while a maker fills it. A file that nobody else holds is a
    // leftover, not a block: it is left to the next creator.
    if (Flock(fd.get(), LOCK_SH) != 0) return nullptr;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return nullptr;
    // The failed upgrade may have dropped the shared lock.
    if (Flock(fd.get(), LOCK_SH) != 0) return nullptr;
    if (::fstat(fd.get(), &st) != 0 || st.st_nlink == 0 || st.st_size <= 0) return nullptr;
    const size_t mapSize = size_t(st.st_size);
    void* view = ::mmap(nullptr, mapSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (view == MAP_FAILED) return nullptr;
    return std::unique_ptr<SharedMemory>(
        new SharedMemory(folder.release(), fd.release(), fileName, static_cast<uint8_t*>(view), mapSize));
}

SharedMemory::~SharedMemory() {
    ::munmap(data_, size_);
    // Last one out removes the name, unless the name already leads elsewhere.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        struct stat mine {
        }, named{};
        if (::fstat(fd_, &mine) == 0 && mine.st_nlink > 0 &&
            ::fstatat(folder_, fileName_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == mine.st_ino &&
            named.st_dev == mine.st_dev) {
            ::unlinkat(folder_, fileName_.c_str(), 0);
        }
    }
    ::close(fd_);
    ::close(folder_);
}

} // namespace os
