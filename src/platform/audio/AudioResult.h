#pragma once
// Results of the sound layer: signed 32-bit codes, 0 or more for success and
// negative for failure, with the values the sound code has always compared
// against.
#include <cstdint>

namespace audio {

using Result = std::int32_t;

inline constexpr Result kOk = 0;
// Success that changed nothing (nothing locked, no item waiting).
inline constexpr Result kFalse = 1;

inline constexpr Result kErrNotImplemented = static_cast<Result>(0x80004001u);
inline constexpr Result kErrNoInterface = static_cast<Result>(0x80004002u);
inline constexpr Result kErrPointer = static_cast<Result>(0x80004003u);
inline constexpr Result kErrFail = static_cast<Result>(0x80004005u);
inline constexpr Result kErrPending = static_cast<Result>(0x8000000Au);
inline constexpr Result kErrAccessDenied = static_cast<Result>(0x80070005u);
inline constexpr Result kErrHandle = static_cast<Result>(0x80070006u);
inline constexpr Result kErrOutOfMemory = static_cast<Result>(0x8007000Eu);
inline constexpr Result kErrInvalidArg = static_cast<Result>(0x80070057u);
inline constexpr Result kErrNotInitialized = static_cast<Result>(0x800401F0u);
// The device layer's own failures.
inline constexpr Result kErrBufferLost = static_cast<Result>(0x88780096u);
inline constexpr Result kErrInvalidCall = static_cast<Result>(0x88780032u);
inline constexpr Result kErrBadFormat = static_cast<Result>(0x88780064u);
inline constexpr Result kErrControlUnavailable = static_cast<Result>(0x8878001Eu);
inline constexpr Result kErrNoDriver = static_cast<Result>(0x88780078u);

constexpr bool Succeeded(Result result) { return result >= 0; }
constexpr bool Failed(Result result) { return result < 0; }

} // namespace audio
