#pragma once
// One scratch file for a whole fuzz run, rewritten for every input, for the
// readers that open their input by path. Made exclusively with an
// unguessable name in the temporary folder and removed at the end.
#include "platform/os/Path.h"

#include <cstdint>
#include <string>

#include <unistd.h>

class ScratchFile {
public:
    ScratchFile() {
        std::string folder;
        if (os::GetTempFolder(folder)) fd_ = os::CreateTempFileIn(folder, path_);
    }
    ~ScratchFile() {
        if (fd_ < 0) return;
        ::close(fd_);
        // A file already gone needs no removing.
        (void)os::RemoveFile(path_);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return path_; }
    // The new bytes go over the old ones and the file is then cut to their
    // length. Cutting it to nothing first would make ext4 (its replace by
    // truncation heuristic) write the file out to the disk when the reader
    // closes it, for every input.
    bool Write(const std::uint8_t* data, std::size_t size) {
        if (fd_ < 0) return false;
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return ::ftruncate(fd_, static_cast<off_t>(size)) == 0;
    }

private:
    int fd_ = -1;
    std::string path_;
};
