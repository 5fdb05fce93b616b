#pragma once
// Work that may crash or never end, done by a child process: this program
// started afresh (not a bare fork: a fork of a process whose other threads
// hold a lock, the allocator's or a loader's, gives a child that waits on
// that lock for ever). The child is told by an environment variable what it
// is; before main it reads requests on its standard input, answers each on
// its standard output (a byte, or bytes of a bounded length), and ends at the
// end of its input. What a child answers is outside input to the asker.
//
// A request is bounded by the child's CPU time: a child that works past the
// limit is ended by the system; and by wall-clock time, kept wider than the
// CPU time so that a loaded machine's slower start does not end a child
// that works. A child may also be bounded in memory: its heap and private
// mappings (the data limit) in a plain build, each allocation's size in one
// with the address checker, whose own bookkeeping needs the address room.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace gpux {

struct ChildLimits {
    std::chrono::seconds cpu;       // CPU time for one request
    std::chrono::milliseconds wall; // wall-clock time for one request, start included
    uint64_t memoryBytes = 0;       // the child's memory, as above; 0 for no limit
};

// How a child starts besides its limits: with its error output sent nowhere
// (quiet), and with these "NAME=value" entries in the environment it takes
// from this process (each in place of an entry of the same name). With
// forkWorkers the child serves through a worker process it forks, and forks
// the next when one dies or runs past the CPU limit: the request it was on
// fails, and the next one costs a fork rather than a start of the program.
struct ChildSetup {
    bool quiet = false;
    std::vector<std::string> environment;
    bool forkWorkers = false;
};

// One child, started by the first request and serving the later ones until
// it fails or this is destroyed.
class ChildProbe {
public:
    // `variable` names the environment variable the child's program looks
    // for (see ServeChildRequests); it must outlive this.
    ChildProbe(const char* variable, const ChildLimits& limits, ChildSetup setup = {})
        : variable_(variable), limits_(limits), setup_(std::move(setup)) {}
    ~ChildProbe() { End(); }
    ChildProbe(const ChildProbe&) = delete;
    ChildProbe& operator=(const ChildProbe&) = delete;

    // The child's answer to `input`; none when the child could not be
    // started, died, or ran past a limit (it is ended then, and the next
    // request starts another). `started` is told the id of a child this
    // request started.
    [[nodiscard]] std::optional<uint8_t> Ask(
        std::span<const uint8_t> input, const std::function<void(int pid)>& started = nullptr);
    // The same for a child that answers with bytes: none also when the
    // answer would be longer than `mostAnswerBytes` (the child is ended).
    // The answer is taken in as it arrives, never sized by its length field.
    [[nodiscard]] std::optional<std::vector<uint8_t>> AskForBytes(std::span<const uint8_t> input,
        uint64_t mostAnswerBytes, const std::function<void(int pid)>& started = nullptr);

    // Starts the child now, when none runs, so that its start overlaps
    // other work instead of delaying the first request. False when it could
    // not be started (the first request then tries again).
    [[nodiscard]] bool StartAhead(const std::function<void(int pid)>& started = nullptr) {
        return pid_ >= 0 || Start(started);
    }

    // Ends the child now, if one runs; the next request starts another.
    void End();

private:
    [[nodiscard]] bool Start(const std::function<void(int pid)>& started);

    const char* variable_;
    ChildLimits limits_;
    ChildSetup setup_;
    int pid_ = -1;
    int socket_ = -1;
};

// The child's side, run before main (from a static initialiser): when this
// process was started for `variable`, answers every request with
// `answer` (input bytes) and ends the process at the end of its input;
// otherwise returns at once. Requests longer than `mostBytes` end the child
// unanswered; a worker's answer longer than `mostAnswerBytes` counts as its
// death.
using ChildAnswer = uint8_t (*)(std::span<const uint8_t> input);
using ChildBytesAnswer = std::vector<uint8_t> (*)(std::span<const uint8_t> input);
int ServeChildRequests(const char* variable, uint64_t mostBytes, ChildAnswer answer);
int ServeChildRequests(const char* variable, uint64_t mostBytes, uint64_t mostAnswerBytes, ChildBytesAnswer answer);

} // namespace gpux
