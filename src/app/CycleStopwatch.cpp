/*
 * Measures the ticks between Start and Lap; Report logs what the last Lap stored, or 0 before any
 * Lap.
 */
#include "app/CycleStopwatch.h"

#include "platform/os/Log.h"

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace {

// The processor's time-stamp counter; elsewhere a nanosecond clock stands in.
std::uint64_t ReadCycleCounter() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
#endif
}

} // namespace

void CCycleStopwatch::Start() { m_start = ReadCycleCounter(); }

std::int32_t CCycleStopwatch::Lap() {
    m_stop = ReadCycleCounter();
    // Keeps the low 32 bits of the difference, so a span of 2^31 ticks or more can come out
    // negative.
    m_elapsed = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_stop - m_start));
    return m_elapsed;
}

void CCycleStopwatch::Report() const {
    os::Log(os::LogLevel::Debug, "debug", "経過クロック数=%d", static_cast<int>(m_elapsed));
}
