#include "platform/os/FileBytes.h"

#include "platform/os/Path.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

FileReadResult ReadRegularFile(std::string_view nativePath, uint64_t maxBytes, std::vector<uint8_t>& out) {
    const std::string path(nativePath);
    // O_NONBLOCK: opening a pipe put where a file should be must not wait
    // for a writer; the type is checked right after.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? FileReadResult::NotFound : FileReadResult::ReadError;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return FileReadResult::ReadError;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileReadResult::NotRegular;
    }
    if (st.st_size < 0 || uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        return FileReadResult::TooLarge;
    }
    std::vector<uint8_t> bytes(size_t(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
    if (done != bytes.size()) return FileReadResult::ReadError;
    out = std::move(bytes);
    return FileReadResult::Ok;
}

const char* DescribeFileRead(FileReadResult result) {
    switch (result) {
    case FileReadResult::Ok: return "read";
    case FileReadResult::NotFound: return "not found";
    case FileReadResult::NotRegular: return "is not a regular file";
    case FileReadResult::TooLarge: return "is too large for its kind";
    case FileReadResult::ReadError: return "cannot be read";
    }
    return "cannot be read";
}

bool ReplaceFileBytes(std::string_view nativePath, std::span<const uint8_t> bytes) {
    std::string target;
    if (!ResolvePath(nativePath, target)) return false;
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return false;
        mode = (st.st_mode & 07777) | S_IWUSR;
    }
    std::string folder(FolderPart(target));
    if (folder.empty()) folder = "./";
    std::string temp;
    const int fd = CreateTempFileIn(folder, temp);
    if (fd < 0) return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += size_t(n);
    }
    ok = ok && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok) ok = ReplaceFile(temp, target);
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

} // namespace os
