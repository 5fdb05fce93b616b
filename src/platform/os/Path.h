#pragma once
// Paths and files.
//
// The game writes paths the Windows way ("Data\Sound.Dat", "data\option.dat",
// "DATA\COASTLINE.DAT"). Here both '\' and '/' separate components, and each
// component is matched case-insensitively (ASCII letters) against what exists
// on disk, so "data\option.dat" finds "Data/Option.dat". A ".." component is
// always refused. Paths are UTF-8; native paths use '/', and every folder path
// this layer returns ends with '/'.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace os {

inline bool IsSeparator(char c) { return c == '/' || c == '\\'; }
// A path that starts with a separator is absolute; anything else is relative.
bool IsAbsolutePath(std::string_view path);

// Splits a path into its components, dropping empty and "." components.
// Returns false (and leaves out empty) when a component is "..".
[[nodiscard]] bool SplitPath(std::string_view path, std::vector<std::string>& out);

// Resolves an absolute path, or one relative to the current folder, to a
// native path. Each component is matched case-insensitively against the
// existing entries of its folder; a component with no match (a file about to
// be created) is kept as written. False when the path is refused ("..") or
// empty.
[[nodiscard]] bool ResolvePath(std::string_view path, std::string& native);

// Resolves a relative path against a root folder. Refuses absolute relative
// parts and "..", so the result always lies inside the root.
[[nodiscard]] bool ResolveRelative(std::string_view root, std::string_view relative, std::string& native);

// Joins a folder and a name with exactly one '/' between them (both kinds of
// separator in the inputs become '/').
std::string JoinPath(std::string_view folder, std::string_view name);
// The folder with '\' turned into '/' and one trailing '/'.
std::string WithTrailingSeparator(std::string_view folder);
// The last component of a path (after the last separator).
std::string_view FileNamePart(std::string_view path);
// Everything up to and including the last separator ("" when there is none).
std::string_view FolderPart(std::string_view path);

struct FileStatus {
    bool isDirectory = false;
    bool readOnly = false; // the owner write bit is clear
    bool hidden = false;   // always false: this platform has no hidden attribute
    std::uint64_t size = 0;
};
// Status of an existing entry (links are followed); false when it does not exist.
[[nodiscard]] bool GetFileStatus(std::string_view path, FileStatus& out);
bool FileExists(std::string_view path);      // exists and is not a folder
bool DirectoryExists(std::string_view path); // exists and is a folder
// Read-only maps to the owner write bit; hidden is accepted and ignored.
[[nodiscard]] bool SetFileAttributes(std::string_view path, bool readOnly, bool hidden);
// Free bytes available to this user on the file system holding the path.
[[nodiscard]] bool GetFreeDiskSpace(std::string_view path, std::uint64_t& freeBytes);

// The program's own file, the current folder (with trailing '/'), and the
// temporary folder ($TMPDIR when it is a folder, else /tmp, with trailing '/').
[[nodiscard]] bool GetExecutablePath(std::string& out);
[[nodiscard]] bool GetCurrentFolder(std::string& out);
[[nodiscard]] bool GetTempFolder(std::string& out);

// '*' matches any run of characters, '?' any one character; ASCII letters
// compare case-insensitively, as file names do here.
bool MatchWildcard(std::string_view pattern, std::string_view name);

struct FindEntry {
    std::string name; // the name alone, no folder
    bool isDirectory = false;
};
// Lists the entries matching "folder\pattern" (the last component is the
// wildcard pattern). Returns false when the folder is missing or the pattern
// is refused; an existing folder with no match gives true and an empty list.
// The entries come sorted by name (ASCII letters folded), so a listing does
// not depend on the order in which the file system keeps them.
[[nodiscard]] bool FindFiles(std::string_view patternPath, std::vector<FindEntry>& out);

[[nodiscard]] bool RemoveFile(std::string_view path);
[[nodiscard]] bool CreateFolder(std::string_view path); // one level, mode 0755

// Opens a file through the resolver; flags as for open(2) (O_CLOEXEC is
// added). Returns the descriptor or -1.
[[nodiscard]] int OpenFile(std::string_view path, int flags, unsigned mode = 0644);

// Creates a file that must not exist yet (O_CREAT | O_EXCL | O_NOFOLLOW, so a
// link placed at the name is never followed), mode 0600. Returns the
// descriptor (and the native path when asked) or -1.
[[nodiscard]] int CreateNewFile(std::string_view path, std::string* outNative = nullptr);
// Creates a new file with an unguessable name in the folder, exclusively
// (O_CREAT | O_EXCL | O_NOFOLLOW, mode 0600). Returns the descriptor and the
// native path, or -1.
[[nodiscard]] int CreateTempFileIn(std::string_view folder, std::string& outPath);
// The same in a native folder taken as it is (no name matching): for paths
// the player typed. On failure errno says why (ENOTDIR: not a folder).
[[nodiscard]] int CreateTempFileInNativeFolder(std::string_view folder, std::string& outPath);
// What the names of those files begin with. Each is held locked while its
// descriptor is open; the first temporary file this run creates in a folder
// first removes those a killed write left there.
inline constexpr std::string_view kTempFilePrefix = ".kvtmp-";
// Removes the temporary files of writes whose process is gone from a native
// folder (unlocked and not written for a few seconds). Returns how many.
int RemoveLeftTempFiles(std::string_view nativeFolder);
// Creates an unnamed temporary file in the temporary folder that disappears
// when its last descriptor closes (O_TMPFILE, else a named file removed at
// once). Returns the descriptor or -1.
[[nodiscard]] int CreateAnonymousTempFile();

// Safe replace: renames a fully written and synced file over the target and
// syncs the folder, so the target is either the old or the new file.
[[nodiscard]] bool ReplaceFile(std::string_view source, std::string_view target);
// The same for native paths taken as they are. On failure errno says why.
[[nodiscard]] bool ReplaceNativeFile(const std::string& from, const std::string& to);

// Fills a buffer with random bytes from the system's generator.
[[nodiscard]] bool GetRandomBytes(void* out, std::size_t size);

} // namespace os
