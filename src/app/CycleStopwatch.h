#pragma once
// A processor-cycle stopwatch for measuring code by hand: Start, then Lap
// returns the cycles since Start (the low 32 bits of the time-stamp counter's
// difference) and Report writes them to the debug log.
#include <cstdint>

class CCycleStopwatch {
public:
    void Start();
    std::int32_t Lap();
    void Report() const;
    std::int32_t GetElapsed() const { return m_elapsed; }

private:
    std::uint64_t m_start = 0;
    std::uint64_t m_stop = 0;
    std::int32_t m_elapsed = 0;
};
