#pragma once
// How long the thread and queue tests wait for something that should
// happen: long enough never to run out on a loaded machine; the tests fail
// instead of hanging when it does not happen.
#include <cstdint>

inline constexpr std::uint32_t kGenerousMs = 10000;
