// The command line: the switches a run takes, and the lists it refuses with
// the usage line and its exit code.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using Args = std::vector<std::string_view>;

TEST(CommandLineTest, TakesEverySwitchWithItsValue) {
    CommandLineOptions options;
    std::string message = "stale";
    const Args args = {
        "--headless", "--frames", "30", "--screenshot", "shot.bmp", "--open", "in.kvd", "--save", "out.kvd"};
    ASSERT_EQ(ParseCommandLine(args, options, message), 0);
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.frames, 30);
    EXPECT_EQ(options.screenshot, "shot.bmp");
    EXPECT_EQ(options.openPath, "in.kvd");
    EXPECT_EQ(options.savePath, "out.kvd");
    EXPECT_TRUE(message.empty());
}

TEST(CommandLineTest, NoArgumentsMeanAWindowWithoutLimits) {
    CommandLineOptions options;
    std::string message;
    ASSERT_EQ(ParseCommandLine(Args{}, options, message), 0);
    EXPECT_FALSE(options.headless);
    EXPECT_EQ(options.frames, -1);
    EXPECT_TRUE(options.openPath.empty());
    EXPECT_TRUE(options.savePath.empty());
}

TEST(CommandLineTest, ZeroFramesAndALaterValueAreKept) {
    CommandLineOptions options;
    std::string message;
    ASSERT_EQ(ParseCommandLine(Args{"--frames", "5", "--frames", "0"}, options, message), 0);
    EXPECT_EQ(options.frames, 0);
}

TEST(CommandLineTest, RefusedListsGiveTheUsageAndLeaveTheOptionsAlone) {
    struct Case {
        Args args;
        const char* reason; // a part of the message naming what is wrong
    };
    const Case cases[] = {
        {{"--window"}, "unknown argument \"--window\""},
        {{"open", "x.kvd"}, "unknown argument \"open\""},
        {{"--frames"}, "--frames needs a count"},
        {{"--frames", "ten"}, "--frames needs a count"},
        {{"--frames", "-3"}, "--frames needs a count"},
        {{"--frames", "12x"}, "--frames needs a count"},
        {{"--frames", ""}, "--frames needs a count"},
        {{"--frames", "99999999999999999999999"}, "--frames needs a count"},
        {{"--open"}, "--open needs a file name"},
        {{"--open", ""}, "--open needs a file name"},
        {{"--save"}, "--save needs a file name"},
        {{"--headless", "--screenshot"}, "--screenshot needs a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        CommandLineOptions options;
        options.openPath = "kept.kvd";
        std::string message;
        EXPECT_EQ(ParseCommandLine(c.args, options, message), kExitBadCommandLine);
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_NE(message.find(kUsageText), std::string::npos) << message;
        EXPECT_EQ(options.openPath, "kept.kvd");
        EXPECT_FALSE(options.headless);
    }
}

} // namespace
