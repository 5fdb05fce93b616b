#include "platform/os/Path.h"

#include "platform/os/AsciiText.h"
#include "platform/os/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

namespace os {
namespace {

// Case-folded order with the exact bytes as tie-break, so listings come out in
// the same order on every file system.
bool LessNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(FoldAscii(a[i]));
        const auto cb = static_cast<unsigned char>(FoldAscii(b[i]));
        if (ca != cb) return ca < cb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

// Appends one component to a native prefix ("" stands for the current folder).
std::string Append(std::string_view base, std::string_view component) {
    std::string out(base);
    if (!out.empty() && out.back() != '/') out += '/';
    out += component;
    return out;
}

bool EntryExists(const std::string& native) {
    struct stat st;
    return ::lstat(native.c_str(), &st) == 0;
}

// Looks for an entry of the folder whose name equals the component up to ASCII
// case. When several do (and none matches exactly, which the caller tried
// first), the smallest name wins so the choice does not depend on the order of
// the directory.
bool FindNoCase(const std::string& folder, std::string_view component, std::string& found) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    bool any = false;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        if (!EqualsNoCase(name, component)) continue;
        if (!any || name < std::string_view(found)) found.assign(name);
        any = true;
    }
    ::closedir(dir);
    return any;
}

// Resolves the components one by one below a native base. Once a component has
// no match, it and everything after it are kept as written (they name something
// about to be created).
std::string ResolveBelow(std::string base, const std::vector<std::string>& components) {
    bool searching = true;
    for (const std::string& c : components) {
        if (searching) {
            std::string exact = Append(base, c);
            if (EntryExists(exact)) {
                base = std::move(exact);
                continue;
            }
            std::string found;
            if (FindNoCase(base, c, found)) {
                base = Append(base, found);
                continue;
            }
            searching = false;
        }
        base = Append(base, c);
    }
    return base;
}

// Turns the resolved text into the final native path: the current folder is
// ".", and a trailing separator written by the caller is kept.
std::string Finish(std::string native, bool trailing) {
    if (native.empty()) return trailing ? "./" : ".";
    if (trailing && native.back() != '/') native += '/';
    return native;
}

bool EndsWithSeparator(std::string_view path) { return !path.empty() && IsSeparator(path.back()); }

// Resolves a path to its native form without the final touch of Finish.
bool ResolveRaw(std::string_view path, std::string& native) {
    if (path.empty()) return false;
    std::vector<std::string> components;
    if (!SplitPath(path, components)) return false;
    native = ResolveBelow(IsAbsolutePath(path) ? "/" : "", components);
    return true;
}

// Grows a buffer until a call that fills it fits (getcwd, readlink).
template<typename Fill>
bool ReadGrowing(std::string& out, Fill fill) {
    for (std::size_t size = 256; size <= (1u << 20); size *= 2) {
        std::string buffer(size, '\0');
        const long n = fill(buffer.data(), buffer.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            out = std::move(buffer);
            return true;
        }
    }
    return false;
}

void SyncFolderOf(const std::string& native, bool& ok) {
    std::string folder(FolderPart(native));
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        ok = false;
        return;
    }
    // Some file systems cannot sync a folder at all (EINVAL); that is no error.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) ok = false;
    ::close(fd);
}

} // namespace

bool IsAbsolutePath(std::string_view path) { return !path.empty() && IsSeparator(path.front()); }

bool SplitPath(std::string_view path, std::vector<std::string>& out) {
    out.clear();
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        const std::string_view c = path.substr(start, end - start);
        if (c == ".." || c.find('\0') != std::string_view::npos) {
            out.clear();
            return false;
        }
        if (!c.empty() && c != ".") out.emplace_back(c);
        start = end + 1;
    }
    return true;
}

bool ResolvePath(std::string_view path, std::string& native) {
    std::string raw;
    if (!ResolveRaw(path, raw)) return false;
    native = Finish(std::move(raw), EndsWithSeparator(path));
    return true;
}

bool ResolveRelative(std::string_view root, std::string_view relative, std::string& native) {
    if (IsAbsolutePath(relative)) return false;
    std::vector<std::string> components;
    if (!SplitPath(relative, components)) return false;
    std::string base;
    if (!ResolveRaw(root, base)) return false;
    const bool trailing = relative.empty() ? EndsWithSeparator(root) : EndsWithSeparator(relative);
    native = Finish(ResolveBelow(std::move(base), components), trailing);
    return true;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string f = WithTrailingSeparator(folder);
    while (!name.empty() && IsSeparator(name.front())) name.remove_prefix(1);
    std::string out = f;
    for (char c : name) out += (c == '\\') ? '/' : c;
    return out;
}

std::string WithTrailingSeparator(std::string_view folder) {
    // An empty folder stays empty: turning it into "/" would name the root.
    if (folder.empty()) return {};
    std::string out;
    out.reserve(folder.size() + 1);
    for (char c : folder) out += (c == '\\') ? '/' : c;
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    if (out.back() != '/') out += '/';
    return out;
}

std::string_view FileNamePart(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsSeparator(path[i - 1])) return path.substr(i);
    return path;
}

std::string_view FolderPart(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsSeparator(path[i - 1])) return path.substr(0, i);
    return {};
}

bool GetFileStatus(std::string_view path, FileStatus& out) {
    std::string native;
    if (!ResolvePath(path, native)) return false;
    struct stat st;
    if (::stat(native.c_str(), &st) != 0) return false;
    out.isDirectory = S_ISDIR(st.st_mode);
    out.readOnly = (st.st_mode & S_IWUSR) == 0;
    out.hidden = false;
    out.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    return true;
}

bool FileExists(std::string_view path) {
    FileStatus st;
    return GetFileStatus(path, st) && !st.isDirectory;
}

bool DirectoryExists(std::string_view path) {
    FileStatus st;
    return GetFileStatus(path, st) && st.isDirectory;
}

bool SetFileAttributes(std::string_view path, bool readOnly, bool /*hidden*/) {
    std::string native;
    if (!ResolvePath(path, native)) return false;
    struct stat st;
    if (::stat(native.c_str(), &st) != 0) return false;
    mode_t mode = st.st_mode & 07777;
    mode = readOnly ? (mode & ~static_cast<mode_t>(S_IWUSR)) : (mode | S_IWUSR);
    if (mode == (st.st_mode & 07777)) return true;
    return ::chmod(native.c_str(), mode) == 0;
}

bool GetFreeDiskSpace(std::string_view path, std::uint64_t& freeBytes) {
    std::string native;
    if (!ResolvePath(path, native)) return false;
    struct statvfs vfs;
    if (::statvfs(native.c_str(), &vfs) != 0) return false;
    std::uint64_t bytes = 0;
    if (__builtin_mul_overflow(
            static_cast<std::uint64_t>(vfs.f_bavail), static_cast<std::uint64_t>(vfs.f_frsize), &bytes))
        bytes = UINT64_MAX;
    freeBytes = bytes;
    return true;
}

bool GetExecutablePath(std::string& out) {
    return ReadGrowing(out, [](char* buf, std::size_t size) -> long {
        const ssize_t n = ::readlink("/proc/self/exe", buf, size);
        return n < 0 ? -1 : static_cast<long>(n);
    });
}

bool GetCurrentFolder(std::string& out) {
    std::string cwd;
    const bool ok = ReadGrowing(cwd, [](char* buf, std::size_t size) -> long {
        if (::getcwd(buf, size)) return static_cast<long>(std::strlen(buf));
        // ERANGE: the buffer is too small; report it as full so it grows.
        return errno == ERANGE ? static_cast<long>(size) : -1;
    });
    if (!ok || cwd.empty()) return false;
    out = WithTrailingSeparator(cwd);
    return true;
}

bool GetTempFolder(std::string& out) {
    const char* env = std::getenv("TMPDIR");
    if (env && *env == '/') {
        struct stat st;
        if (::stat(env, &st) == 0 && S_ISDIR(st.st_mode)) {
            out = WithTrailingSeparator(env);
            return true;
        }
    }
    out = "/tmp/";
    return true;
}

bool MatchWildcard(std::string_view pattern, std::string_view name) {
    // Greedy matching with one back-tracking point: the last '*' seen.
    std::size_t p = 0, n = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool FindFiles(std::string_view patternPath, std::vector<FindEntry>& out) {
    out.clear();
    const std::string_view pattern = FileNamePart(patternPath);
    const std::string_view folder = FolderPart(patternPath);
    if (pattern.empty() || pattern == "." || pattern == ".." || pattern.find('\0') != std::string_view::npos)
        return false;
    std::string native;
    if (folder.empty()) {
        native = ".";
    } else if (!ResolvePath(folder, native)) {
        return false;
    }
    DIR* dir = ::opendir(native.c_str());
    if (!dir) return false;
    const int dirFd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        if (name == "." || name == "..") continue;
        if (!MatchWildcard(pattern, name)) continue;
        FindEntry entry;
        entry.name.assign(name);
        if (e->d_type == DT_DIR) {
            entry.isDirectory = true;
        } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            // A link counts as what it points to, as opening it would.
            struct stat st;
            entry.isDirectory = ::fstatat(dirFd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        out.push_back(std::move(entry));
    }
    ::closedir(dir);
    std::sort(
        out.begin(), out.end(), [](const FindEntry& a, const FindEntry& b) { return LessNoCase(a.name, b.name); });
    return true;
}

bool RemoveFile(std::string_view path) {
    std::string native;
    if (!ResolvePath(path, native)) return false;
    return ::unlink(native.c_str()) == 0;
}

bool CreateFolder(std::string_view path) {
    std::string native;
    if (!ResolvePath(path, native)) return false;
    return ::mkdir(native.c_str(), 0755) == 0;
}

int OpenFile(std::string_view path, int flags, unsigned mode) {
    std::string native;
    if (!ResolvePath(path, native)) return -1;
    return ::open(native.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
}

int CreateNewFile(std::string_view path, std::string* outNative) {
    std::string native;
    if (!ResolvePath(path, native)) return -1;
    const int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    // The umask may have taken bits away; the mode is exactly 0600 either way.
    (void)::fchmod(fd, 0600);
    if (outNative) *outNative = std::move(native);
    return fd;
}

int CreateTempFileIn(std::string_view folder, std::string& outPath) {
    std::string native;
    if (!ResolvePath(folder, native)) {
        errno = EINVAL;
        return -1;
    }
    return CreateTempFileInNativeFolder(native, outPath);
}

namespace {

constexpr std::size_t kTempNameDigits = 32;

// How long an unlocked temporary file is left alone: the moment between
// creating a file and locking it, with room to spare.
constexpr time_t kUnlockedTempGraceSeconds = 5;

bool IsTempFileName(std::string_view name) {
    if (name.size() != kTempFilePrefix.size() + kTempNameDigits || !name.starts_with(kTempFilePrefix)) return false;
    return std::all_of(name.begin() + kTempFilePrefix.size(), name.end(),
        [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Removes a temporary file whose writer is gone: ours, a regular file, not
// written for a while, and not locked (a writer holds a shared lock on its
// file from just after creating it until it has been moved to its name).
bool RemoveLeftTempFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool removed = false;
    struct stat opened;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        opened.st_mtime + kUnlockedTempGraceSeconds < ::time(nullptr) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat named;
        removed = ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino && ::unlink(path.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

// A folder is swept of left temporary files the first time this run writes
// into it: files a killed write left behind cannot appear later in the run.
void SweepFolderOnce(const std::string& native) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        const std::lock_guard lock(mutex);
        if (!swept.insert(native).second) return;
    }
    const int removed = RemoveLeftTempFiles(native);
    if (removed > 0)
        KV_LOG_INFO("os", "removed %d temporary file(s) left by unfinished writes in %s", removed, native.c_str());
}

} // namespace

int RemoveLeftTempFiles(std::string_view nativeFolder) {
    const std::string native = WithTrailingSeparator(nativeFolder.empty() ? std::string_view("./") : nativeFolder);
    DIR* dir = ::opendir(native.c_str());
    if (!dir) return 0;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir))
        if (IsTempFileName(e->d_name)) names.emplace_back(e->d_name);
    ::closedir(dir);
    int removed = 0;
    for (const std::string& name : names)
        if (RemoveLeftTempFile(native + name)) ++removed;
    return removed;
}

int CreateTempFileInNativeFolder(std::string_view folder, std::string& outPath) {
    const std::string native = WithTrailingSeparator(folder.empty() ? std::string_view("./") : folder);
    struct stat st;
    if (::stat(native.c_str(), &st) != 0) return -1;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return -1;
    }
    SweepFolderOnce(native);
    static constexpr char kHex[] = "0123456789abcdef";
    for (int attempt = 0; attempt < 16; ++attempt) {
        unsigned char bytes[16];
        if (!GetRandomBytes(bytes, sizeof bytes)) return -1;
        std::string name(kTempFilePrefix);
        for (unsigned char b : bytes) {
            name += kHex[b >> 4];
            name += kHex[b & 15];
        }
        const std::string path = native + name;
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            (void)::fchmod(fd, 0600);
            // Held until the descriptor closes: tells a write in progress
            // from one whose process is gone. Shared, so that whoever reads
            // the file meanwhile (by its name) is not kept out.
            (void)::flock(fd, LOCK_SH | LOCK_NB);
            outPath = path;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

int CreateAnonymousTempFile() {
    std::string folder;
    if (!GetTempFolder(folder)) return -1;
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    // The file system cannot hold unnamed files: create a named one and remove
    // its name at once.
    std::string path;
    fd = CreateTempFileIn(folder, path);
    if (fd < 0) return -1;
    if (::unlink(path.c_str()) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool ReplaceFile(std::string_view source, std::string_view target) {
    std::string from, to;
    if (!ResolvePath(source, from) || !ResolvePath(target, to)) {
        errno = EINVAL;
        return false;
    }
    return ReplaceNativeFile(from, to);
}

bool ReplaceNativeFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    // The rename is only durable once the folder holding the name is synced.
    bool ok = true;
    SyncFolderOf(to, ok);
    if (!ok) KV_LOG_WARN("os", "could not sync the folder of %s", to.c_str());
    return ok;
}

bool GetRandomBytes(void* out, std::size_t size) {
    auto* p = static_cast<unsigned char*>(out);
    while (size > 0) {
        const ssize_t n = ::getrandom(p, size, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace os
