#include "platform/os/NamedMutex.h"

#include "platform/os/UniqueFd.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {
namespace {

constexpr std::size_t kMaxFileName = 255;
constexpr char kLockPrefix[] = "mutex-";


int OpenFolderNoFollow(const char* path) { return ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }

// $XDG_RUNTIME_DIR when it is an absolute path to a folder (not a link) of
// ours that nobody else can write to; -1 otherwise.
int OpenXdgRuntimeFolder(std::string& path) {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (!xdg || xdg[0] != '/') return -1;
    UniqueFd fd(OpenFolderNoFollow(xdg));
    if (fd.get() < 0) return -1;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return -1;
    }
    path = xdg;
    return fd.release();
}

// 1: the lock was taken; 0: someone else holds it; -1: flock failed.
int TryLock(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 1;
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? 0 : -1;
    }
}

} // namespace

int OpenPrivateFolder(const std::string& path) {
    if (path.empty()) return -1;
    int raw = OpenFolderNoFollow(path.c_str());
    if (raw < 0 && errno == ENOENT) {
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return -1;
        raw = OpenFolderNoFollow(path.c_str());
    }
    UniqueFd fd(raw);
    if (fd.get() < 0) return -1; // a link (ELOOP), not a folder (ENOTDIR) ...
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return -1;
    if ((st.st_mode & 07777) != 0700 && ::fchmod(fd.get(), 0700) != 0) return -1;
    return fd.release();
}

int OpenRuntimeFolder(std::string& path) {
    int fd = OpenXdgRuntimeFolder(path);
    if (fd < 0) {
        path = "/tmp/kelvoria-" + std::to_string(::geteuid());
        fd = OpenPrivateFolder(path);
        if (fd < 0) return -1;
    }
    if (path.back() != '/') path += '/';
    return fd;
}

bool GetRuntimeFolder(std::string& out) {
    std::string path;
    UniqueFd fd(OpenRuntimeFolder(path));
    if (fd.get() < 0) return false;
    out = path;
    return true;
}

std::string EscapeObjectName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
            u == '_' || u == '.';
        if (plain) {
            out += c;
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

bool NamedMutex::LockFileName(std::string_view name, std::string& out) {
    if (name.empty()) return false;
    std::string mapped = std::string(kLockPrefix) + EscapeObjectName(name);
    if (mapped.size() > kMaxFileName) return false;
    out = std::move(mapped);
    return true;
}

std::unique_ptr<NamedMutex> NamedMutex::Create(std::string_view name, bool initiallyOwned, bool& alreadyExisted) {
    alreadyExisted = false;
    std::string fileName;
    if (!LockFileName(name, fileName)) return nullptr;
    std::string folderPath;
    UniqueFd folder(OpenRuntimeFolder(folderPath));
    if (folder.get() < 0) return nullptr;

    // O_NONBLOCK: a fifo planted at the path must not block the open; the
    // type check below refuses it.
    UniqueFd fd(::openat(folder.get(), fileName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (fd.get() < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return nullptr;
    if ((st.st_mode & 07777) != 0600 && ::fchmod(fd.get(), 0600) != 0) return nullptr;

    std::unique_ptr<NamedMutex> mutex(new NamedMutex(fd.release()));
    const int locked = TryLock(mutex->fd_);
    if (locked < 0) return nullptr;
    alreadyExisted = locked == 0;
    if (locked == 1) {
        mutex->owned_ = true;
        // Without initial ownership the lock was only a probe.
        // Owned just above, so the release succeeds.
        if (!initiallyOwned) (void)mutex->Release();
    }
    return mutex;
}

NamedMutex::~NamedMutex() {
    // False only when the mutex was not owned: nothing to let go then.
    (void)Release();
    ::close(fd_);
}

bool NamedMutex::TryAcquire() {
    if (owned_) return true;
    owned_ = TryLock(fd_) == 1;
    return owned_;
}

bool NamedMutex::Release() {
    if (!owned_) return false;
    ::flock(fd_, LOCK_UN);
    owned_ = false;
    return true;
}

} // namespace os
