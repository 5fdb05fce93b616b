// The test program's entry point. The tsan build runs the marked threaded
// suites alone (unless a filter names tests: a filter of exclusions alone,
// "-A.*:B.*", leaves those tests out of the marked suites), and the tests
// marked as looking at none of their frames with the pixel filling off; the
// other builds fail a test of an unmarked suite that started a thread.
#include "platform/gpu/PixelFill.h"
#include "support/ThreadedSuites.h"
#include "support/UnseenFrames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts the threads started from a suite's start on; the first test that
// ends with threads started by an unmarked suite fails, once a suite.
class UnmarkedThreadCheck : public testing::EmptyTestEventListener {
public:
    void OnTestSuiteStart(const testing::TestSuite&) override {
        atSuiteStart_ = kvtest::ThreadsStarted();
        reported_ = false;
    }
    void OnTestEnd(const testing::TestInfo& info) override {
        if (reported_) return;
        if (const auto failure =
                kvtest::UnmarkedThreadFailure(info.test_suite_name(), kvtest::ThreadsStarted() - atSuiteStart_)) {
            reported_ = true;
            ADD_FAILURE() << *failure;
        }
    }

private:
    std::uint64_t atSuiteStart_ = 0;
    bool reported_ = false;
};

// Turns the pixel filling off for the tests marked as looking at none of
// their frames, and on again after each.
class UnseenFramesSwitch : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo& info) override {
        gpu::SetPixelsFilled(!kvtest::FramesUnseen(info.test_suite_name(), info.name()));
    }
    void OnTestEnd(const testing::TestInfo&) override { gpu::SetPixelsFilled(true); }
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
#if defined(KV_TSAN_RUN)
    const std::string filter = GTEST_FLAG_GET(filter);
    if (filter == "*") {
        GTEST_FLAG_SET(filter, kvtest::ThreadedSuitesFilter());
    } else if (filter.starts_with('-')) {
        GTEST_FLAG_SET(filter, kvtest::ThreadedSuitesFilter() + filter);
    }
    testing::UnitTest::GetInstance()->listeners().Append(new UnseenFramesSwitch);
#else
    testing::UnitTest::GetInstance()->listeners().Append(new UnmarkedThreadCheck);
#endif
    return RUN_ALL_TESTS();
}
