#pragma once
// Results of the sound layer: signed 32-bit codes, 0 or more for success and
// negative for failure, with the values the sound code has always compared
// against. A type of its own, so that a caller reads every result it is
// given.
#include <cstdint>

namespace audio {

enum class [[nodiscard]] Result : std::int32_t{};

inline constexpr Result kOk = Result{0};
// Success that changed nothing (nothing locked, no item waiting).
inline constexpr Result kFalse = Result{1};

inline constexpr Result kErrNotImplemented = Result{static_cast<std::int32_t>(0x80004001u)};
inline constexpr Result kErrNoInterface = Result{static_cast<std::int32_t>(0x80004002u)};
inline constexpr Result kErrPointer = Result{static_cast<std::int32_t>(0x80004003u)};
inline constexpr Result kErrFail = Result{static_cast<std::int32_t>(0x80004005u)};
inline constexpr Result kErrPending = Result{static_cast<std::int32_t>(0x8000000Au)};
inline constexpr Result kErrAccessDenied = Result{static_cast<std::int32_t>(0x80070005u)};
inline constexpr Result kErrHandle = Result{static_cast<std::int32_t>(0x80070006u)};
inline constexpr Result kErrOutOfMemory = Result{static_cast<std::int32_t>(0x8007000Eu)};
inline constexpr Result kErrInvalidArg = Result{static_cast<std::int32_t>(0x80070057u)};
inline constexpr Result kErrNotInitialized = Result{static_cast<std::int32_t>(0x800401F0u)};
// The device layer's own failures.
inline constexpr Result kErrBufferLost = Result{static_cast<std::int32_t>(0x88780096u)};
inline constexpr Result kErrInvalidCall = Result{static_cast<std::int32_t>(0x88780032u)};
inline constexpr Result kErrBadFormat = Result{static_cast<std::int32_t>(0x88780064u)};
inline constexpr Result kErrControlUnavailable = Result{static_cast<std::int32_t>(0x8878001Eu)};
inline constexpr Result kErrNoDriver = Result{static_cast<std::int32_t>(0x88780078u)};

// The code as a number (for logs).
constexpr std::int32_t Code(Result result) { return static_cast<std::int32_t>(result); }
constexpr bool Succeeded(Result result) { return Code(result) >= 0; }
constexpr bool Failed(Result result) { return Code(result) < 0; }

} // namespace audio
