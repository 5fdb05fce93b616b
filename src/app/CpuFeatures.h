#pragma once
// The instruction sets this processor can run, found out once at start-up.
// The pixel-copy routines ask it to choose between 16-byte, 8-byte and plain
// copies of texture rows; before the detection every flag is 0, so they fall
// back to plain copies.
#include <cstdint>

class CCpuFeatures {
public:
    // Runs the probes in the order MMX, SSE, SSE2 and stores their results.
    void Detect();

    std::int32_t mmx = 0;  // 1 when an MMX instruction executes
    std::int32_t sse = 0;  // 1 when an SSE instruction executes
    std::int32_t sse2 = 0; // 1 when an SSE2 instruction executes
};

// The process-wide instance, made (all flags 0) on the first call and
// destroyed at process exit.
CCpuFeatures& GetCpuFeatures();

// Detects the features into the process-wide instance.
void DetectCpuFeatures();
