/*
 * Reads regular files whole under a size cap, replaces files whole, and turns errno values into
 * causes and words. Both readers go through OpenRegularFile, which hands over a descriptor after
 * checking the kind of file twice. Both ReplaceFileBytes overloads end in WriteFileWhole, which
 * fills a temporary file in the target's folder, syncs it and renames it over the target. The
 * write functions report failure through an errno value, which WriteFailureCause and
 * DescribeFileFailure can turn into a log line.
 */
#include "platform/os/FileBytes.h"

#include "platform/os/Path.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

FileReadResult OpenRegularFile(std::string_view nativePath, int& fd) {
    fd = -1;
    const std::string path(nativePath);
    // The entry's kind is looked at before the open: opening a device can
    // have effects of its own.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileReadResult::NotFound : FileReadResult::ReadError;
    if (!S_ISREG(named.st_mode)) return FileReadResult::NotRegular;
    // O_NONBLOCK: a pipe put in the file's place after the look must not
    // wait for a writer; the kind is checked again on what was opened.
    const int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (opened < 0) return errno == ENOENT || errno == ENOTDIR ? FileReadResult::NotFound : FileReadResult::ReadError;
    struct stat st {};
    if (::fstat(opened, &st) != 0) {
        ::close(opened);
        return FileReadResult::ReadError;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(opened);
        return FileReadResult::NotRegular;
    }
    // Set only after the second check has passed, so on a failure the caller has no descriptor to
    // close.
    fd = opened;
    return FileReadResult::Ok;
}

FileReadResult ReadRegularFile(std::string_view nativePath, uint64_t maxBytes, std::vector<uint8_t>& out) {
    std::vector<uint8_t> bytes;
    // Reads into a local vector because the reusing variant may have resized its buffer by the
    // time it fails.
    const FileReadResult read = ReadRegularFileReusing(nativePath, maxBytes, bytes);
    if (read == FileReadResult::Ok) out = std::move(bytes);
    return read;
}

FileReadResult ReadRegularFileReusing(std::string_view nativePath, uint64_t maxBytes, std::vector<uint8_t>& buffer) {
    int fd = -1;
    const FileReadResult opened = OpenRegularFile(nativePath, fd);
    if (opened != FileReadResult::Ok) return opened;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return FileReadResult::ReadError;
    }
    // Checked before the resize, so the cap also bounds the allocation. With maxBytes 100, a file
    // of 100 bytes passes and one of 101 is refused.
    if (st.st_size < 0 || uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        return FileReadResult::TooLarge;
    }
    buffer.clear(); // nothing of the last file is copied if the buffer must grow
    buffer.resize(size_t(st.st_size));
    size_t done = 0;
    // One read may return less than was asked: if 4 of 10 bytes arrive, the next call asks for 6
    // at offset 4. An empty file skips the loop and gives Ok with an empty buffer.
    while (done < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended before the length fstat gave; the count check after the loop
        // turns that, or an error, into ReadError.
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
    if (done != buffer.size()) return FileReadResult::ReadError;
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
    // Reached only by a value that is none of the enumerators.
    return "cannot be read";
}

// A missing target is no error for a write, which creates it, so ENOENT here points at the folder.
// ReadFailureCause takes the same errno to mean the file itself.
FileFailureCause WriteFailureCause(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return FileFailureCause::FolderMissing;
    case EROFS:
    case EACCES:
    case EPERM: return FileFailureCause::ReadOnly;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FileFailureCause::NoSpace;
    case EISDIR: return FileFailureCause::NotAFile;
    default: return FileFailureCause::Other;
    }
}

FileFailureCause ReadFailureCause(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return FileFailureCause::FileMissing;
    case EACCES:
    case EPERM: return FileFailureCause::NoAccess;
    case EISDIR: return FileFailureCause::NotAFile;
    default: return FileFailureCause::Other;
    }
}

std::string DescribeFileFailure(FileFailureCause cause, int error) {
    switch (cause) {
    case FileFailureCause::FileMissing: return "the file does not exist";
    case FileFailureCause::FolderMissing: return "the folder does not exist";
    case FileFailureCause::ReadOnly: return "the folder is read-only";
    case FileFailureCause::NoAccess: return "the file may not be read";
    case FileFailureCause::NoSpace: return "there is no space left on the disk";
    case FileFailureCause::NotAFile: return "a folder or device stands in its place";
    case FileFailureCause::Other: break;
    }
    // An errno of 0 means no system call gave a reason, and strerror would then describe a
    // success.
    return error != 0 ? std::strerror(error) : "the system gave no reason";
}

bool ReplaceFileBytes(std::string_view nativePath, std::span<const uint8_t> bytes) {
    int error = 0;
    return ReplaceFileBytes(nativePath, bytes, error);
}

bool ReplaceFileBytes(std::string_view nativePath, std::span<const uint8_t> bytes, int& error) {
    error = 0;
    std::string target;
    if (!ResolvePath(nativePath, target)) return error = EINVAL, false;
    return WriteFileWhole(target, bytes, error);
}

bool WriteFileWhole(const std::string& target, std::span<const uint8_t> bytes, int& error) {
    error = 0;
    if (target.empty()) return error = EINVAL, false;
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return error = EISDIR, false;
        // The mask drops the file type bits and keeps the permissions. A target of mode 0444 gives
        // 0444 | 0200 = 0644.
        mode = (st.st_mode & 07777) | S_IWUSR;
    }
    std::string temp;
    // Cleared first so that a failure that sets no errno is reported as EIO and not as a leftover
    // from an earlier call.
    errno = 0;
    const int fd = CreateTempFileInNativeFolder(FolderPart(target), temp);
    if (fd < 0) return error = errno != 0 ? errno : EIO, false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so it is reported as a full disk; going round
            // again could loop forever.
            error = n < 0 ? errno : ENOSPC;
            ok = false;
        } else {
            done += size_t(n);
        }
    }
    // The sync must come before the rename: otherwise a crash could leave the target's name on a
    // file whose bytes never reached the disk. Setting the mode through fchmod also keeps the
    // umask out of it.
    if (ok && (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)) {
        error = errno;
        ok = false;
    }
    // The file stays open (and so locked) until it has its name, so that no
    // sweep of left temporary files takes it for one.
    if (ok) errno = 0;
    if (ok && !ReplaceNativeFile(temp, target)) {
        error = errno != 0 ? errno : EIO;
        ok = false;
    }
    // After a successful rename the temporary name is gone, so there is something to remove only
    // on failure.
    if (!ok) ::unlink(temp.c_str());
    (void)::close(fd);
    return ok;
}

} // namespace os
