#pragma once
// Starting other programs.
//
// A program is started with an argument vector (posix_spawn), never through a
// shell, so no argument is ever split, expanded or interpreted. The program's
// path goes through the path resolver like every other path ('\' or '/',
// case-insensitive components); a bare name means a file in the current
// folder, not a search of $PATH.
#include <span>
#include <string>
#include <string_view>

namespace os {

enum class ProcessOutcome {
    NotStarted, // never started, or it failed to start (see error)
    Running,    // started and not yet ended
    Exited,     // ended by itself; exitCode holds its exit code
    Signaled,   // killed by a signal; signal holds its number
};

struct ProcessStatus {
    ProcessOutcome outcome = ProcessOutcome::NotStarted;
    int exitCode = -1;
    int signal = 0;
    int error = 0; // errno of a failed start (ENOENT, EACCES ...)

    bool exitedWith(int code) const { return outcome == ProcessOutcome::Exited && exitCode == code; }
};

// One started program. The destructor waits for a program that is still
// running, so no child is left behind unreaped.
class Process {
public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;

    // Starts the program with the given arguments (those after the program's
    // name; the program's own name is passed as the first element of its
    // argument vector). The environment and the standard streams are
    // inherited. False (status().error set) when it cannot be started; also
    // false when this object already holds a running program.
    [[nodiscard]] bool Start(std::string_view program, std::span<const std::string> arguments);

    // Waits for the program to end and returns how it ended.
    ProcessStatus Wait();
    // Returns at once: Running while the program runs, else how it ended.
    ProcessStatus Poll();

    const ProcessStatus& status() const { return status_; }
    int pid() const { return pid_; }

private:
    void Reap(bool block);

    int pid_ = -1;
    ProcessStatus status_;
};

// Starts a program and waits for it to end.
ProcessStatus RunProgram(std::string_view program, std::span<const std::string> arguments);

} // namespace os
