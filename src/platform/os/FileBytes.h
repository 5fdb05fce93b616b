#pragma once
// Whole-file reads of outside files with a size cap.
//
// Install and user files are read whole into memory. Each reader names the
// largest file of its kind it accepts, so a huge or endless file (a device,
// a pipe, a folder put where a file should be) is refused before anything is
// allocated for it, and the caller can say which of these went wrong.
#include <cstdint>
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

// Reads a regular file (links followed) whole into out. out changes only on
// Ok. A file that shrinks while it is read is a ReadError.
[[nodiscard]] FileReadResult ReadRegularFile(std::string_view nativePath, uint64_t maxBytes, std::vector<uint8_t>& out);

// A few words for a log line ("not found", "is not a regular file", ...).
const char* DescribeFileRead(FileReadResult result);

} // namespace os
