/*
 * Launches a child with posix_spawn and turns its wait status into a ProcessStatus. A positive
 * pid_ means a child still has to be collected. Start sets it, and Reap, the one place that calls
 * waitpid, resets it to -1 once the child has ended. Wait, Poll, the destructor and move
 * assignment all go through Reap, so after the end they work from the stored status.
 */
#include "platform/os/Process.h"

#include "platform/os/Path.h"

#include <cerrno>
#include <utility>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace os {

Process::~Process() {
    if (pid_ > 0) Reap(true);
}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), status_(std::exchange(other.status_, ProcessStatus{})) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        // Waits for the child held so far, since overwriting its pid would leave it unreaped. The
        // assignment can therefore block.
        if (pid_ > 0) Reap(true);
        pid_ = std::exchange(other.pid_, -1);
        status_ = std::exchange(other.status_, ProcessStatus{});
    }
    return *this;
}

bool Process::Start(std::string_view program, std::span<const std::string> arguments) {
    if (pid_ > 0) return false;
    status_ = ProcessStatus{};
    std::string native;
    if (!ResolvePath(program, native)) {
        status_.error = EINVAL;
        return false;
    }
    // posix_spawn never searches $PATH, but a name without a '/' would look
    // like one to a reader of the vector: make it explicit.
    if (native.find('/') == std::string::npos) native = "./" + native;

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(native.data());
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, native.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        // posix_spawn returns the error number itself, so errno is not read here.
        status_.error = rc;
        return false;
    }
    pid_ = static_cast<int>(pid);
    status_.outcome = ProcessOutcome::Running;
    return true;
}

// Needs pid_ > 0: waitpid with -1 would collect any child of this process.
void Process::Reap(bool block) {
    int wstatus = 0;
    pid_t r;
    do {
        r = ::waitpid(static_cast<pid_t>(pid_), &wstatus, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return; // still running
    if (r < 0) {
        // The child is gone without a status we can read (someone else reaped it).
        status_.outcome = ProcessOutcome::NotStarted;
        status_.error = errno;
    } else if (WIFEXITED(wstatus)) {
        status_.outcome = ProcessOutcome::Exited;
        status_.exitCode = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        status_.outcome = ProcessOutcome::Signaled;
        status_.signal = WTERMSIG(wstatus);
    } else {
        return; // stopped or continued: not an end
    }
    // The system may reuse a collected pid, so it must not be waited on again.
    pid_ = -1;
}

ProcessStatus Process::Wait() {
    while (pid_ > 0) Reap(true);
    return status_;
}

ProcessStatus Process::Poll() {
    if (pid_ > 0) Reap(false);
    return status_;
}

ProcessStatus RunProgram(std::string_view program, std::span<const std::string> arguments) {
    Process p;
    if (!p.Start(program, arguments)) return p.status();
    return p.Wait();
}

} // namespace os
