#include "platform/os/FileBytes.h"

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

} // namespace os
