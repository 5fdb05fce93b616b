// The test program's entry point. The tsan build runs the marked threaded
// suites alone (unless a filter is given); the other builds fail a test of
// an unmarked suite that started a thread.
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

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

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
#if defined(KV_TSAN_RUN)
    if (GTEST_FLAG_GET(filter) == "*") GTEST_FLAG_SET(filter, kvtest::ThreadedSuitesFilter());
#else
    testing::UnitTest::GetInstance()->listeners().Append(new UnmarkedThreadCheck);
#endif
    return RUN_ALL_TESTS();
}
