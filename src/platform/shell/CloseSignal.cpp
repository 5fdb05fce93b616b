#include "platform/shell/CloseSignal.h"

#include "platform/os/Log.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/WindowInternal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace shell {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};
constexpr char kSignalByte = 's';
constexpr char kStopByte = 'q';

// Read by the handler: lock-free atomics and plain values set before the
// handlers are installed.
std::atomic<int> g_count{0};
int g_pipe[2] = {-1, -1};
pid_t g_ownerPid = 0;

static_assert(std::atomic<int>::is_always_lock_free);

struct Installed {
    std::mutex mutex;
    bool on = false;
    struct sigaction previous[std::size(kSignals)] = {};
    std::thread watcher;
    // A program that ends without removing the signals leaves the watcher
    // blocked in its read; the process ending ends it.
    ~Installed() {
        if (watcher.joinable()) watcher.detach();
    }
};
Installed& State() {
    static Installed state;
    return state;
}

void OnSignal(int sig) {
    if (::getpid() != g_ownerPid) {
        // A child forked without a new program (a message box runs in one)
        // ends as the signal would end it.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        ::sigaction(sig, &fallback, nullptr);
        ::raise(sig);
        return;
    }
    const int savedErrno = errno;
    g_count.fetch_add(1);
    const char byte = kSignalByte;
    // A full pipe already holds a wake-up for the watcher.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

void Watch(int readEnd) {
    for (;;) {
        char byte = 0;
        const ssize_t n = ::read(readEnd, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || byte == kStopByte) return;
        const int count = g_count.load();
        KV_LOG_INFO("shell", "close signal %d received; asking the program to close", count);
        if (count >= kCloseSignalsWithoutQuestion && AbandonMessageBox())
            KV_LOG_INFO("shell", "a further close signal: the question that was up goes unanswered");
        detail::PostClose();
    }
}

void ClosePipe() {
    for (int& fd : g_pipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

} // namespace

bool InstallCloseSignals() {
    Installed& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.on) return true;
    if (::pipe2(g_pipe, O_CLOEXEC) != 0) {
        KV_LOG_ERROR("shell", "cannot make the close-signal pipe (errno %d)", errno);
        return false;
    }
    // The handler never blocks on a full pipe.
    if (::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK) != 0) {
        ClosePipe();
        return false;
    }
    g_ownerPid = ::getpid();
    state.watcher = std::thread(Watch, g_pipe[0]);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        if (::sigaction(kSignals[i], &action, &state.previous[i]) != 0) {
            KV_LOG_ERROR("shell", "cannot install the handler of signal %d (errno %d)", kSignals[i], errno);
            for (size_t j = 0; j < i; ++j) ::sigaction(kSignals[j], &state.previous[j], nullptr);
            const char stop = kStopByte;
            [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &stop, 1);
            state.watcher.join();
            ClosePipe();
            return false;
        }
    }
    state.on = true;
    return true;
}

void RemoveCloseSignals() {
    Installed& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.on) return;
    for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &state.previous[i], nullptr);
    // Blocking write: the stop byte must reach the watcher.
    ::fcntl(g_pipe[1], F_SETFL, 0);
    const char stop = kStopByte;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &stop, 1);
    state.watcher.join();
    ClosePipe();
    state.on = false;
}

int CloseSignalCount() { return g_count.load(); }

void ResetCloseSignalCount() { g_count = 0; }

} // namespace shell
