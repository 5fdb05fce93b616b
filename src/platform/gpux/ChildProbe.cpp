#include "platform/gpux/ChildProbe.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gpux {

namespace {

// A request is its length (8 bytes, little-endian), then its bytes.
constexpr size_t kLengthBytes = 8;
// The child's variable holds its CPU limit, then its memory limit (after
// kMemoryMark, when it has one), then kForkWorkersMark when it forks its
// workers.
constexpr std::string_view kMemoryMark = ",memory=";
constexpr std::string_view kForkWorkersMark = ",fork";

// The address checker reserves terabytes of address room for its shadow
// memory, which a data limit would refuse it: in a build with the checker
// the child's allocator refuses each allocation past the limit instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressChecked = true;
#else
constexpr bool kAddressChecked = false;
#endif
#else
constexpr bool kAddressChecked = false;
#endif
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadChecked = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kThreadChecked = true;
#else
constexpr bool kThreadChecked = false;
#endif
#else
constexpr bool kThreadChecked = false;
#endif
// Whether the child bounds its memory by the system's data limit.
constexpr bool kDataLimited = !kAddressChecked && !kThreadChecked;
constexpr std::string_view kAddressCheckerOptions = "ASAN_OPTIONS";
constexpr uint64_t kMebibyte = uint64_t{1} << 20;
// Its answers come behind a byte that tells whether the worker answered
// (the answer follows) or died on the request.
constexpr uint8_t kWorkerAnswered = 1;
constexpr uint8_t kWorkerDied = 0;

// The time left until `deadline`, in whole milliseconds for poll.
int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return int(std::clamp<int64_t>(left.count(), 0, 1000 * 1000 * 1000));
}

// Sends all of `bytes` on a non-blocking socket before `deadline`.
bool SendAll(int socket, std::span<const uint8_t> bytes, std::chrono::steady_clock::time_point deadline) {
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
        pollfd wait{socket, POLLOUT, 0};
        if (::poll(&wait, 1, MillisecondsLeft(deadline)) == 0) return false;
    }
    return true;
}

// Exactly `out.size()` bytes from a non-blocking socket before `deadline`.
bool Receive(int socket, std::span<uint8_t> out, std::chrono::steady_clock::time_point deadline) {
    for (size_t got = 0; got < out.size();) {
        pollfd wait{socket, POLLIN, 0};
        const int ready = ::poll(&wait, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = ::recv(socket, out.data() + got, out.size() - got, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}

std::optional<uint8_t> ReceiveByte(int socket, std::chrono::steady_clock::time_point deadline) {
    uint8_t byte = 0;
    if (!Receive(socket, std::span(&byte, 1), deadline)) return std::nullopt;
    return byte;
}

void EncodeLength(uint64_t size, std::span<uint8_t, kLengthBytes> out) {
    for (size_t i = 0; i < kLengthBytes; ++i) out[i] = uint8_t(size >> (8 * i));
}

uint64_t DecodeLength(std::span<const uint8_t, kLengthBytes> in) {
    uint64_t size = 0;
    for (size_t i = 0; i < kLengthBytes; ++i) size |= uint64_t(in[i]) << (8 * i);
    return size;
}

// An answer is taken in by pieces of this size at most, so that a length
// field the bytes do not follow costs no more memory than what came.
constexpr size_t kAnswerPiece = size_t{64} << 10;

// An answer (its length, then its bytes) of at most `most` bytes before
// `deadline`.
std::optional<std::vector<uint8_t>> ReceiveAnswer(
    int socket, uint64_t most, std::chrono::steady_clock::time_point deadline) {
    uint8_t length[kLengthBytes];
    if (!Receive(socket, length, deadline)) return std::nullopt;
    const uint64_t size = DecodeLength(length);
    if (size > most) return std::nullopt;
    std::vector<uint8_t> answer;
    while (answer.size() < size) {
        const size_t at = answer.size();
        answer.resize(at + size_t(std::min<uint64_t>(size - at, kAnswerPiece)));
        if (!Receive(socket, std::span(answer).subspan(at), deadline)) return std::nullopt;
    }
    return answer;
}

// Reads exactly `out.size()` bytes from a blocking descriptor; false at the
// end of input or on an error.
bool ReadAll(int fd, std::span<uint8_t> out) {
    for (size_t got = 0; got < out.size();) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}

// The child may spend `cpuSeconds` more of CPU time from now: the system
// sends it SIGXCPU, which ends it, once it has used more. The limit is
// counted from the process's start, so it is raised before each request.
void AllowCpuSeconds(uint64_t cpuSeconds) {
    timespec used{};
    rlimit cpu{};
    if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0 || ::getrlimit(RLIMIT_CPU, &cpu) != 0) return;
    rlim_t soft = rlim_t(used.tv_sec) + 1 + rlim_t(cpuSeconds);
    if (cpu.rlim_max != RLIM_INFINITY) soft = std::min(soft, cpu.rlim_max);
    cpu.rlim_cur = soft;
    (void)::setrlimit(RLIMIT_CPU, &cpu); // a lower limit inherited is kept
}

// Lowers the process's data limit to `bytes` (a lower limit inherited is
// kept); false when it cannot be set.
bool LimitData(uint64_t bytes) {
    rlimit data{};
    if (::getrlimit(RLIMIT_DATA, &data) != 0) return false;
    if (data.rlim_max != RLIM_INFINITY && data.rlim_max < bytes) bytes = data.rlim_max;
    data.rlim_cur = rlim_t(bytes);
    return ::setrlimit(RLIMIT_DATA, &data) == 0;
}

} // namespace

bool ChildProbe::Start(const std::function<void(int pid)>& started) {
    // One socket for the child's input and answers: a child that ends early
    // makes a send fail instead of raising SIGPIPE here.
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0) {
        ::close(sv[0]), ::close(sv[1]);
        return false;
    }
    (void)::posix_spawn_file_actions_adddup2(&actions, sv[1], 0);
    (void)::posix_spawn_file_actions_adddup2(&actions, sv[1], 1);
    if (setup_.quiet) (void)::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> environment = setup_.environment;
    environment.push_back(std::string(variable_) + "=" + std::to_string(limits_.cpu.count()) +
        (limits_.memoryBytes ? std::string(kMemoryMark) + std::to_string(limits_.memoryBytes) : std::string()) +
        (setup_.forkWorkers ? std::string(kForkWorkersMark) : std::string()));
    const auto named = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    if (kAddressChecked && limits_.memoryBytes) {
        // The checker's options, the child's own or else inherited, with
        // the limit of one allocation added.
        auto own = std::find_if(environment.begin(), environment.end(),
            [&](const std::string& e) { return named(e) == kAddressCheckerOptions; });
        if (own == environment.end()) {
            const char* inherited = std::getenv(std::string(kAddressCheckerOptions).c_str());
            environment.push_back(std::string(kAddressCheckerOptions) + "=" + (inherited ? inherited : ""));
            own = environment.end() - 1;
        }
        if (own->back() != '=') own->push_back(':');
        *own += "max_allocation_size_mb=" + std::to_string(std::max<uint64_t>(1, limits_.memoryBytes / kMebibyte));
    }
    // An inherited entry stays unless one of the child's own has its name.
    const std::size_t ownCount = environment.size();
    for (char** e = environ; e && *e; ++e) {
        const auto own = environment.begin(), ownEnd = own + std::ptrdiff_t(ownCount);
        if (std::none_of(own, ownEnd, [&](const std::string& o) { return named(o) == named(*e); }))
            environment.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    char name[] = "kelvoria-probe";
    char* argv[] = {name, nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, envp.data());
    (void)::posix_spawn_file_actions_destroy(&actions);
    ::close(sv[1]);
    const int flags = spawned == 0 ? ::fcntl(sv[0], F_GETFL) : -1;
    if (spawned == 0) {
        pid_ = pid;
        socket_ = sv[0];
    } else {
        ::close(sv[0]);
        return false;
    }
    if (flags < 0 || ::fcntl(socket_, F_SETFL, flags | O_NONBLOCK) != 0) {
        End();
        return false;
    }
    if (started) started(pid_);
    return true;
}

void ChildProbe::End() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    if (pid_ > 0) {
        // Whatever it is doing (serving, working, stopped), the child is
        // ended: its answers are in.
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    }
    pid_ = -1;
}

std::optional<uint8_t> ChildProbe::Ask(std::span<const uint8_t> input, const std::function<void(int pid)>& started) {
    const std::optional<std::vector<uint8_t>> answer = AskForBytes(input, 1, started);
    if (!answer) return std::nullopt;
    if (answer->size() == 1) return answer->front();
    End();
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> ChildProbe::AskForBytes(
    std::span<const uint8_t> input, uint64_t mostAnswerBytes, const std::function<void(int pid)>& started) {
    const auto deadline = std::chrono::steady_clock::now() + limits_.wall;
    if (pid_ < 0 && !Start(started)) return std::nullopt;
    uint8_t length[kLengthBytes];
    EncodeLength(uint64_t(input.size()), length);
    std::optional<std::vector<uint8_t>> answer;
    if (SendAll(socket_, length, deadline) && SendAll(socket_, input, deadline)) {
        if (setup_.forkWorkers) {
            // A worker that died has been replaced already: the child serves on.
            const std::optional<uint8_t> worker = ReceiveByte(socket_, deadline);
            if (worker == kWorkerDied) return std::nullopt;
            if (worker == kWorkerAnswered) answer = ReceiveAnswer(socket_, mostAnswerBytes, deadline);
        } else {
            answer = ReceiveAnswer(socket_, mostAnswerBytes, deadline);
        }
    }
    if (!answer) End();
    return answer;
}

namespace {

using Answerer = std::function<std::vector<uint8_t>(std::span<const uint8_t>)>;

// Writes all of `bytes` to a blocking descriptor; false when it is closed.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

// One answer (its length, then its bytes) of at most `most` bytes from a
// blocking descriptor; false at its end, on a cut answer or a longer one.
bool ReadAnswer(int fd, uint64_t most, std::vector<uint8_t>& answer) {
    uint8_t length[kLengthBytes];
    if (!ReadAll(fd, length)) return false;
    const uint64_t size = DecodeLength(length);
    if (size > most) return false;
    answer.resize(size_t(size));
    return ReadAll(fd, answer);
}

// Answers requests on standard input until its end; a child's whole work
// when it has no workers, a worker's otherwise. An answer longer than
// `mostAnswerBytes` ends the process unanswered, as a death.
[[noreturn]] void Serve(uint64_t cpuSeconds, uint64_t mostBytes, uint64_t mostAnswerBytes, const Answerer& answer) {
    std::vector<uint8_t> input;
    for (;;) {
        uint8_t length[kLengthBytes];
        if (!ReadAll(0, length)) break;
        const uint64_t size = DecodeLength(length);
        if (size > mostBytes) break;
        input.resize(size_t(size));
        if (!ReadAll(0, input)) break;
        AllowCpuSeconds(cpuSeconds);
        const std::vector<uint8_t> reply = answer(input);
        if (reply.size() > mostAnswerBytes) ::_exit(1);
        EncodeLength(uint64_t(reply.size()), length);
        if (!WriteAll(1, length) || !WriteAll(1, reply)) ::_exit(0); // the reader is gone
    }
    ::_exit(0);
}

// Forks a worker for the requests, and another whenever one dies (telling
// the parent that the request it was on died with it), until a worker ends
// at the end of the input. A death costs a fork, not a start of the program;
// each worker starts from this process's state, before any request. A
// worker answers into a pipe of its own, and only its whole answers are
// passed on: one that dies while answering leaves no part of an answer
// behind.
[[noreturn]] void ServeThroughWorkers(
    uint64_t cpuSeconds, uint64_t mostBytes, uint64_t mostAnswerBytes, const Answerer& answer) {
    const pid_t server = ::getpid();
    for (;;) {
        int answers[2];
        if (::pipe2(answers, O_CLOEXEC) != 0) ::_exit(1);
        const pid_t worker = ::fork();
        if (worker < 0) ::_exit(1);
        if (worker == 0) {
            // A worker does not outlive its server, which is what the parent
            // ends.
            (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != server) ::_exit(0);
            if (::dup2(answers[1], 1) < 0) ::_exit(1);
            ::close(answers[0]);
            ::close(answers[1]);
            Serve(cpuSeconds, mostBytes, mostAnswerBytes, answer);
        }
        ::close(answers[1]);
        std::vector<uint8_t> reply;
        while (ReadAnswer(answers[0], mostAnswerBytes, reply)) {
            uint8_t head[1 + kLengthBytes] = {kWorkerAnswered};
            EncodeLength(uint64_t(reply.size()), std::span(head).subspan<1>());
            if (!WriteAll(1, head) || !WriteAll(1, reply)) ::_exit(0); // the parent is gone
        }
        ::close(answers[0]);
        // The worker has ended, or its answer broke off or ran long: it dies
        // now (ending one that has ended already changes nothing).
        ::kill(worker, SIGKILL);
        int status = 0;
        while (::waitpid(worker, &status, 0) < 0)
            if (errno != EINTR) ::_exit(1);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) ::_exit(0);
        if (!WriteAll(1, std::span(&kWorkerDied, 1))) ::_exit(0); // the parent is gone
    }
}

int ServeRequests(const char* variable, uint64_t mostBytes, uint64_t mostAnswerBytes, const Answerer& answer) {
    const char* asked = std::getenv(variable);
    if (!asked) return 0;
    char* end = nullptr;
    const unsigned long long cpuSeconds = std::strtoull(asked, &end, 10);
    if (end == asked) return 0;
    unsigned long long memoryBytes = 0;
    if (std::string_view(end).starts_with(kMemoryMark)) {
        const char* from = end + kMemoryMark.size();
        memoryBytes = std::strtoull(from, &end, 10);
        if (end == from) return 0;
    }
    const bool workers = std::string_view(end) == kForkWorkersMark;
    if (*end != '\0' && !workers) return 0;
    // A crash or a spent CPU limit ends the child quietly: no handler, no
    // core file.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGXCPU}) std::signal(sig, SIG_DFL);
    const rlimit noCore{0, 0};
    (void)::setrlimit(RLIMIT_CORE, &noCore); // a refusal only leaves core files possible
    // Past the data limit an allocation fails at once: a request that would
    // need more memory fails instead of filling the machine's.
    if (kDataLimited && memoryBytes && !LimitData(memoryBytes)) ::_exit(1);
    if (workers) ServeThroughWorkers(cpuSeconds, mostBytes, mostAnswerBytes, answer);
    Serve(cpuSeconds, mostBytes, mostAnswerBytes, answer);
}

} // namespace

int ServeChildRequests(const char* variable, uint64_t mostBytes, ChildAnswer answer) {
    if (!std::getenv(variable)) return 0;
    return ServeRequests(variable, mostBytes, 1,
        [answer](std::span<const uint8_t> input) { return std::vector<uint8_t>{answer(input)}; });
}

int ServeChildRequests(const char* variable, uint64_t mostBytes, uint64_t mostAnswerBytes, ChildBytesAnswer answer) {
    if (!std::getenv(variable)) return 0;
    return ServeRequests(variable, mostBytes, mostAnswerBytes, answer);
}

} // namespace gpux
