#pragma once
// Named mutexes shared by every process of this user.
//
// A named mutex is a lock file in the user's runtime folder, held with flock.
// Every handle opens the file anew, so two handles conflict even in one
// process, and the lock goes away with the handle or the process that held
// it. The lock files are left in place: removing one while another process
// is about to lock it would let two processes hold "the same" mutex.
//
// The runtime folder is $XDG_RUNTIME_DIR when that is a folder of this user
// that nobody else can write to, else /tmp/kelvoria-<uid>, created mode 0700
// and checked to be ours and not a symbolic link. Lock files are mode 0600
// and opened without following symbolic links.
#include <memory>
#include <string>
#include <string_view>

namespace os {

// Makes sure the path is a private folder of this user: creates it with mode
// 0700 when it is missing; refuses a symbolic link, something that is not a
// folder, or a folder of another user; sets the mode of a folder of ours to
// 0700. Returns an open descriptor of the folder (close-on-exec) or -1.
[[nodiscard]] int OpenPrivateFolder(const std::string& path);

// The runtime folder for named objects, with a trailing '/'; false when
// neither choice is usable.
[[nodiscard]] bool GetRuntimeFolder(std::string& out);
// The runtime folder opened (close-on-exec), its path with a trailing '/' in
// `path`; -1 when neither choice is usable.
[[nodiscard]] int OpenRuntimeFolder(std::string& path);

// A name of a named object as a file name part: letters, digits, '-', '_'
// and '.' stand for themselves and every other byte becomes %XX, so distinct
// names give distinct files and no name can reach outside the folder.
std::string EscapeObjectName(std::string_view name);

class NamedMutex {
public:
    // Opens the mutex of that name, creating its lock file when needed. With
    // initiallyOwned the handle tries to take the mutex at once. In every case
    // alreadyExisted tells whether someone else (another process, or another
    // handle in this process) held the mutex at that moment; the new handle
    // then does not own it. Returns null when the name is refused or the lock
    // file cannot be opened.
    static std::unique_ptr<NamedMutex> Create(std::string_view name, bool initiallyOwned, bool& alreadyExisted);

    // Maps a name to the lock file's name, "mutex-" followed by the name in
    // which letters, digits, '-', '_' and '.' stand for themselves and every
    // other byte becomes %XX: distinct names give distinct files, and no name
    // can reach outside the folder. False for an empty name or one too long
    // for a file name.
    [[nodiscard]] static bool LockFileName(std::string_view name, std::string& out);

    ~NamedMutex(); // releases and closes
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Takes the mutex when nobody holds it; true when this handle owns it.
    [[nodiscard]] bool TryAcquire();
    // Gives the mutex up; false when this handle did not own it.
    [[nodiscard]] bool Release();
    bool IsOwned() const { return owned_; }

private:
    explicit NamedMutex(int fd) : fd_(fd) {}

    int fd_;
    bool owned_ = false;
};

} // namespace os
