#pragma once
// Logging to standard error. One line per call, prefixed with the program's
// prefix, the level and the area ("kelvoria: warning [save]: ..."). Thread-safe: a line is never interleaved.
#include <cstdarg>

namespace os {

// The prefix of every line the program prints, log lines included.
inline constexpr const char* kMessagePrefix = "kelvoria: ";

// Silent as the level drops every line.
enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Silent = 4 };

// Lines below this level are dropped. Default: Info; KELVORIA_LOG=debug lowers it.
void SetLogLevel(LogLevel level);
LogLevel GetLogLevel();

void Log(LogLevel level, const char* area, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void LogV(LogLevel level, const char* area, const char* fmt, std::va_list args);

} // namespace os

#define KV_LOG_DEBUG(area, ...) ::os::Log(::os::LogLevel::Debug, area, __VA_ARGS__)
#define KV_LOG_INFO(area, ...) ::os::Log(::os::LogLevel::Info, area, __VA_ARGS__)
#define KV_LOG_WARN(area, ...) ::os::Log(::os::LogLevel::Warn, area, __VA_ARGS__)
#define KV_LOG_ERROR(area, ...) ::os::Log(::os::LogLevel::Error, area, __VA_ARGS__)
