#pragma once
// Whole-file reads of outside files with a size cap.
//
// Install and user files are read whole into memory. Each reader names the
// largest file of its kind it accepts, so a huge or endless file (a device,
// a pipe, a folder put where a file should be) is refused before anything is
// allocated for it, and the caller can say which of these went wrong.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace os {

enum class FileReadResult {
    Ok = 0,
    NotFound,   // no entry at the path
    NotRegular, // a folder, device, pipe or socket
    TooLarge,   // longer than the reader's cap
    ReadError,  // the system refused to open or read it
};

// Opens a file for reading without ever waiting: anything but a regular
// file (links followed) is refused before it is opened for reading, and the
// open itself does not block (O_NONBLOCK, O_NOCTTY), so a pipe, device or
// socket put where a file should be can neither hold the program nor be
// read. On Ok `fd` is a close-on-exec descriptor of the regular file; on any
// other result it is -1. Every reader of outside files opens through here.
[[nodiscard]] FileReadResult OpenRegularFile(std::string_view nativePath, int& fd);

// Reads a regular file (links followed) whole into out. out changes only on
// Ok. A file that shrinks while it is read is a ReadError.
[[nodiscard]] FileReadResult ReadRegularFile(std::string_view nativePath, uint64_t maxBytes, std::vector<uint8_t>& out);

// The same, reading into `buffer`, whose memory is reused: for a caller that
// reads many files one after the other and wants no fresh memory for each.
// On Ok the buffer holds the file's bytes (its size is the file's length); on
// any other result what it holds is unspecified.
[[nodiscard]] FileReadResult ReadRegularFileReusing(
    std::string_view nativePath, uint64_t maxBytes, std::vector<uint8_t>& buffer);

// A few words for a log line ("not found", "is not a regular file", ...).
const char* DescribeFileRead(FileReadResult result);

// What the errno of a failed file operation says about the file, as far as
// the program can tell: the few causes a player can act on, and the rest.
enum class FileFailureCause {
    Other = 0,     // a cause the program cannot name better than the system's words
    FileMissing,   // reading: the file does not exist
    FolderMissing, // writing: the folder it goes into does not exist
    ReadOnly,      // writing: the folder (or its disk) is read-only
    NoAccess,      // reading: the file may not be read
    NoSpace,       // writing: the disk (or the size allowed) is full
    NotAFile,      // a folder or device stands where the file should be
};
// The cause of a failed write (creating, writing, syncing, renaming) or a
// failed read, from its errno.
FileFailureCause WriteFailureCause(int error);
FileFailureCause ReadFailureCause(int error);
// The cause in a few words for a log line ("the folder is read-only"); for
// Other the system's words for the errno.
std::string DescribeFileFailure(FileFailureCause cause, int error);

// Puts a whole file in place safely: the bytes go to a new file in the
// target's folder, which is synced and then renamed over the target. True
// only when every byte reached the disk; on failure the target is as it was
// and the new file is gone. An existing target must be a regular file; a
// read-only one is replaced too, and the new file keeps its permissions with
// the owner's write bit added (0644 for a new target).
[[nodiscard]] bool ReplaceFileBytes(std::string_view nativePath, std::span<const uint8_t> bytes);
// The same; on failure error is the errno of the step that failed (EISDIR
// for a target that is not a regular file, EINVAL for a refused path).
[[nodiscard]] bool ReplaceFileBytes(std::string_view nativePath, std::span<const uint8_t> bytes, int& error);
// The same for a native path taken as it is (a path the player typed, which
// may hold ".." and is not matched against the names on disk). A file that
// cannot be written whole leaves nothing behind.
[[nodiscard]] bool WriteFileWhole(const std::string& nativePath, std::span<const uint8_t> bytes, int& error);

} // namespace os
