/*
 * Filters messages by one shared level and writes those that pass to standard error. Log wraps its
 * arguments for LogV, which checks the level before it formats, so a dropped line costs little.
 * The text is built in a local buffer, and the mutex is held just for the write.
 */
#include "platform/os/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace os {
namespace {

// Runs once, at the first use of Level(); an unset or unrecognised value, "silent" included, gives
// Info.
LogLevel InitialLevel() {
    const char* env = std::getenv("KELVORIA_LOG");
    if (!env) return LogLevel::Info;
    if (!std::strcmp(env, "debug")) return LogLevel::Debug;
    if (!std::strcmp(env, "warn")) return LogLevel::Warn;
    if (!std::strcmp(env, "error")) return LogLevel::Error;
    return LogLevel::Info;
}

std::atomic<int>& Level() {
    static std::atomic<int> level{static_cast<int>(InitialLevel())};
    return level;
}

std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}

const char* LevelName(LogLevel l) {
    switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Silent: break;
    }
    return "?";
}

} // namespace

void SetLogLevel(LogLevel level) { Level().store(static_cast<int>(level)); }
LogLevel GetLogLevel() { return static_cast<LogLevel>(Level().load()); }

void LogV(LogLevel level, const char* area, const char* fmt, std::va_list args) {
    if (static_cast<int>(level) < Level().load()) return;
    // Longer text is cut to 2047 bytes, as vsnprintf keeps the last one for the terminator.
    char line[2048];
    std::vsnprintf(line, sizeof line, fmt, args);
    std::lock_guard<std::mutex> lock(LogMutex());
    std::fprintf(stderr, "%s%s [%s]: %s\n", kMessagePrefix, LevelName(level), area ? area : "-", line);
}

void Log(LogLevel level, const char* area, const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    LogV(level, area, fmt, args);
    va_end(args);
}

} // namespace os
