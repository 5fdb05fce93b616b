#include "app/CpuFeatures.h"

#include <gtest/gtest.h>

namespace {

#if defined(__x86_64__)
constexpr std::int32_t kExpected = 1; // every x86-64 processor has MMX, SSE and SSE2
#elif defined(__i386__)
constexpr std::int32_t kExpected = -1; // depends on the processor: not checked
#else
constexpr std::int32_t kExpected = 0; // the probes are x86 instructions
#endif

// The process-wide instance as it reads before any test runs: a test that
// starts the game detects the features, and the tests of one program run
// in any order.
const CCpuFeatures kBeforeAnyTest = GetCpuFeatures();

TEST(CpuFeatures, ProcessWideInstanceReadsZeroUntilDetected) {
    CCpuFeatures& features = GetCpuFeatures();
    EXPECT_EQ(&features, &GetCpuFeatures());
    EXPECT_EQ(kBeforeAnyTest.mmx, 0);
    EXPECT_EQ(kBeforeAnyTest.sse, 0);
    EXPECT_EQ(kBeforeAnyTest.sse2, 0);

    DetectCpuFeatures();
    if (kExpected >= 0) {
        EXPECT_EQ(features.mmx, kExpected);
        EXPECT_EQ(features.sse, kExpected);
        EXPECT_EQ(features.sse2, kExpected);
    }
}

TEST(CpuFeatures, DetectionOnAFreshObjectGivesTheSameFlags) {
    CCpuFeatures features;
    EXPECT_EQ(features.mmx + features.sse + features.sse2, 0);
    features.Detect();
    if (kExpected >= 0) {
        EXPECT_EQ(features.mmx, kExpected);
        EXPECT_EQ(features.sse, kExpected);
        EXPECT_EQ(features.sse2, kExpected);
    }
    // An SSE2 processor runs SSE too; the reverse need not hold.
    if (features.sse2) {
        EXPECT_EQ(features.sse, 1);
    }
}

} // namespace
