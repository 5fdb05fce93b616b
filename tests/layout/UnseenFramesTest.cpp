// The marks of tests whose frames nobody looks at: which tests they name,
// that each names a test of the program, and that the tsan build runs the
// marked ones with the pixel filling off and the others with it on.
#include "platform/gpu/PixelFill.h"
#include "support/ThreadedSuites.h"
#include "support/UnseenFrames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// Marked threaded so that the tsan build, where the marks switch the
// filling, runs them too.
KV_THREADED_SUITE(UnseenFramesMarkTest);
KV_THREADED_SUITE(UnseenFramesWholeSuite);
KV_UNSEEN_FRAMES(UnseenFramesMarkTest, MarkedAlone);
KV_UNSEEN_FRAMES(UnseenFramesWholeSuite, *);

namespace {

#if defined(KV_TSAN_RUN)
constexpr bool kMarksSwitch = true;
#else
constexpr bool kMarksSwitch = false;
#endif

TEST(UnseenFramesMarkTest, MatchesTheMarkedTestsWholeSuitesAndInstantiations) {
    const struct {
        const char* suite;
        const char* test;
        bool unseen;
    } cases[] = {
        {"UnseenFramesMarkTest", "MarkedAlone", true},
        {"UnseenFramesMarkTest", "MarkedAlone/2", true},
        {"Cases/UnseenFramesMarkTest", "MarkedAlone/Named", true},
        {"UnseenFramesMarkTest", "MarkedAloneMore", false},
        {"UnseenFramesMarkTest", "FillsUnmarked", false},
        {"UnseenFramesMark", "MarkedAlone", false},
        {"UnseenFramesWholeSuite", "AnyTest", true},
        {"Zooms/UnseenFramesWholeSuite", "AnyTest/0", true},
        {"UnseenFramesWholeSuiteMore", "AnyTest", false},
    };
    for (const auto& c : cases) EXPECT_EQ(kvtest::FramesUnseen(c.suite, c.test), c.unseen) << c.suite << "." << c.test;
}

// A mark whose name is mistyped would leave its test filling unnoticed.
TEST(UnseenFramesMarkTest, EveryMarkNamesATestOfTheProgram) {
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    std::set<std::string> names;
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *unit.GetTestSuite(i);
        std::string suiteName = suite.name();
        if (const auto slash = suiteName.rfind('/'); slash != std::string::npos) suiteName.erase(0, slash + 1);
        names.insert(suiteName + ".*");
        for (int k = 0; k < suite.total_test_count(); ++k) {
            std::string test = suite.GetTestInfo(k)->name();
            if (const auto slash = test.find('/'); slash != std::string::npos) test.erase(slash);
            names.insert(suiteName + "." + test);
        }
    }
    const std::vector<std::string> marks = kvtest::UnseenFramesMarks();
    EXPECT_GE(marks.size(), 2u);
    for (const std::string& mark : marks) EXPECT_TRUE(names.count(mark)) << mark << " names no test";
}

TEST(UnseenFramesMarkTest, MarkedAlone) { EXPECT_EQ(gpu::PixelsFilled(), !kMarksSwitch); }

TEST(UnseenFramesMarkTest, FillsUnmarked) { EXPECT_TRUE(gpu::PixelsFilled()); }

TEST(UnseenFramesWholeSuite, AnyTest) { EXPECT_EQ(gpu::PixelsFilled(), !kMarksSwitch); }

} // namespace
