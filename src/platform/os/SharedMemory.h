#pragma once
// Named shared memory of this user, shared by every process that opens it.
//
// A block is a file in the runtime folder (see NamedMutex.h), mode 0600,
// opened without following symbolic links and checked to be a regular file
// of ours, and mapped shared. Every handle holds a shared flock on the file,
// so a block lives as long as some handle does: the handle that closes last
// removes the file, and a file that nobody holds (left behind by a process
// that died) counts as no block at all and is made new by the next creator.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace os {

class SharedMemory {
public:
    // Runs on a new block while nobody else can open it yet (zero-filled).
    using Initialiser = std::function<void(std::span<uint8_t> bytes)>;

    // Opens the block of that name, creating it with `size` bytes when it does
    // not exist (then `init` runs on it). alreadyExisted tells which; an
    // existing block keeps its own size and contents. Null when the name is
    // refused, the size is 0 or the file cannot be made or mapped.
    static std::unique_ptr<SharedMemory> Create(
        std::string_view name, size_t size, bool& alreadyExisted, const Initialiser& init = {});
    // Opens an existing block; null when there is none.
    static std::unique_ptr<SharedMemory> Open(std::string_view name);

    // The same with a kind prefix of the file name, so that objects of
    // different kinds built on blocks (events) never meet one of another kind.
    static std::unique_ptr<SharedMemory> CreateKind(std::string_view prefix, std::string_view name, size_t size,
        bool& alreadyExisted, const Initialiser& init = {});
    static std::unique_ptr<SharedMemory> OpenKind(std::string_view prefix, std::string_view name);

    // "shm-" followed by the escaped name (EscapeObjectName); false for an
    // empty name or one too long for a file name.
    [[nodiscard]] static bool BlockFileName(std::string_view prefix, std::string_view name, std::string& out);

    ~SharedMemory(); // unmaps; the last handle removes the file
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    SharedMemory(int folder, int fd, std::string fileName, uint8_t* data, size_t size)
        : folder_(folder), fd_(fd), fileName_(std::move(fileName)), data_(data), size_(size) {}

    int folder_;
    int fd_;
    std::string fileName_;
    uint8_t* data_;
    size_t size_;
};

} // namespace os
