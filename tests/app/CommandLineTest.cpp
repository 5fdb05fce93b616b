// The command line: the switches a run takes, and the lists it refuses with
// the usage line and its exit code.
#include "TestSupport.h"
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Args = std::vector<std::string_view>;

// A list that is accepted must also clear the message: it starts as "stale" and has to come back
// empty, so a caller can print it without first looking at the return code. Each value travels as
// its own list element after its switch, not joined by an equals sign.
TEST(CommandLineTest, TakesEverySwitchWithItsValue) {
    CommandLineOptions options;
    std::string message = "stale";
    const Args args = {"--headless", "--frames", "30", "--screenshot", "shot.bmp", "--open", "in.kvd", "--save",
        "out.kvd", "--audio-wav", "mix.wav", "--frame-ms", "20"};
    // ASSERT rather than EXPECT, because after a refusal the fields below would only show defaults
    // and bury the real failure.
    ASSERT_EQ(ParseCommandLine(args, options, message), 0);
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.frames, 30);
    EXPECT_EQ(options.screenshot, "shot.bmp");
    EXPECT_EQ(options.openPath, "in.kvd");
    EXPECT_EQ(options.savePath, "out.kvd");
    EXPECT_EQ(options.audioWavPath, "mix.wav");
    EXPECT_EQ(options.frameMs, 20);
    EXPECT_TRUE(message.empty());
}

// Pins the defaults that stand for "not given". Frames is -1 and not 0, because 0 is a count a
// user can ask for.
TEST(CommandLineTest, NoArgumentsMeanAWindowWithoutLimits) {
    CommandLineOptions options;
    std::string message;
    ASSERT_EQ(ParseCommandLine(Args{}, options, message), 0);
    EXPECT_FALSE(options.headless);
    EXPECT_FALSE(options.title);
    EXPECT_EQ(options.frames, -1);
    EXPECT_TRUE(options.openPath.empty());
    EXPECT_TRUE(options.savePath.empty());
    EXPECT_TRUE(options.audioWavPath.empty());
}

// The title goes together with a script and a save file; it is --open that it refuses, as the
// table of refused lists below shows.
TEST(CommandLineTest, TitleStaysAtTheTitleWithAScriptOrFrames) {
    CommandLineOptions options;
    std::string message;
    ASSERT_EQ(
        ParseCommandLine(Args{"--title", "--headless", "--script", "s.txt", "--save", "out.kvd"}, options, message), 0)
        << message;
    EXPECT_TRUE(options.title);
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.scriptPath, "s.txt");
    EXPECT_EQ(options.savePath, "out.kvd");
}

// Help wins wherever it stands. In the second list the switches before it are dropped, so headless
// stays false and frames stays -1; in the third, the unknown switch after it causes no refusal.
// The options are reset, not left alone: the "stale.kvd" set beforehand must be gone. The message
// is exactly the usage text, without the prefix that refusals carry.
TEST(CommandLineTest, HelpAsksForTheUsageLineAlone) {
    const Args cases[] = {{"--help"}, {"--headless", "--frames", "3", "--help"}, {"--help", "--no-such-switch"}};
    for (const Args& args : cases) {
        CommandLineOptions options;
        options.savePath = "stale.kvd";
        std::string message;
        ASSERT_EQ(ParseCommandLine(args, options, message), 0) << message;
        EXPECT_TRUE(options.help);
        EXPECT_FALSE(options.headless);
        EXPECT_EQ(options.frames, -1);
        EXPECT_TRUE(options.savePath.empty());
        EXPECT_EQ(message, kUsageText);
    }
}

// The accepted edges. A leading zero does not mean octal ("007" is 7), and the largest count is
// the greatest 64-bit signed value; one more is refused in the table further down. The
// screenshot's type is read from the end of the name whatever its case, so "dir.jpg/shot.Bmp"
// passes in spite of its folder. Zero frames may go with a screenshot, though not with --open or
// --save.
TEST(CommandLineTest, CountsAndScreenshotNamesThatAreTaken) {
    struct Case {
        Args args;
        long long frames;
        const char* screenshot;
    };
    const Case cases[] = {
        {{"--frames", "0"}, 0, ""},
        {{"--frames", "007"}, 7, ""},
        {{"--frames", "9223372036854775807"}, 9223372036854775807LL, ""},
        {{"--frames", "0", "--screenshot", "zero.bmp"}, 0, "zero.bmp"},
        {{"--screenshot", "SHOT.PNG"}, -1, "SHOT.PNG"},
        {{"--screenshot", "dir.jpg/shot.Bmp"}, -1, "dir.jpg/shot.Bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenshot);
        CommandLineOptions options;
        std::string message = "stale";
        ASSERT_EQ(ParseCommandLine(c.args, options, message), 0) << message;
        EXPECT_EQ(options.frames, c.frames);
        EXPECT_EQ(options.screenshot, c.screenshot);
        EXPECT_TRUE(message.empty());
    }
}

TEST(CommandLineTest, AScriptAndItsSeed) {
    CommandLineOptions options;
    std::string message;
    ASSERT_EQ(ParseCommandLine(Args{"--script", "flow.txt", "--seed", "4294967295"}, options, message), 0) << message;
    EXPECT_EQ(options.scriptPath, "flow.txt");
    // The largest seed taken, 2^32 - 1. The field must be wider than 32 bits or signed beyond that
    // range, since -1 has to remain distinct as "no seed given".
    EXPECT_EQ(options.seed, 4294967295LL);
    // The frame time is the script's to set when none is given.
    EXPECT_EQ(options.frameMs, 0);
    // A second, untouched object shows the default seed, which the parse above has already
    // overwritten in the first one.
    CommandLineOptions plain;
    ASSERT_EQ(ParseCommandLine(Args{}, plain, message), 0);
    EXPECT_EQ(plain.seed, -1);
}

// A repeated switch is no error: the last value wins, and a final 0 must replace the earlier 5
// instead of being taken for "not given".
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
    // A count is digits only: signs (even "-0"), spaces, hex and exponents are refused, as is
    // 9223372036854775808, one past the largest value. A number that reads well but lies out of
    // range gets its own message, as with --frame-ms 0 and 101 or seed 4294967296. Pairs that
    // exclude each other are refused in either order, so that check cannot depend on which switch
    // came first. With two screenshots, a good first name does not excuse a bad second one.
    const Case cases[] = {
        {{"--window"}, "unknown argument \"--window\""},
        {{"open", "x.kvd"}, "unknown argument \"open\""},
        {{"--frames"}, "--frames needs a count"},
        {{"--frames", "ten"}, "--frames needs a count"},
        {{"--frames", "-3"}, "--frames needs a count"},
        {{"--frames", "12x"}, "--frames needs a count"},
        {{"--frames", ""}, "--frames needs a count"},
        {{"--frames", "99999999999999999999999"}, "--frames needs a count"},
        {{"--frames", "99999999999999999999"}, "--frames needs a count, not \"99999999999999999999\""},
        {{"--frames", "9223372036854775808"}, "--frames needs a count"},
        {{"--frames", "-0"}, "--frames needs a count"},
        {{"--frames", "+5"}, "--frames needs a count"},
        {{"--frames", " 5"}, "--frames needs a count"},
        {{"--frames", "5 "}, "--frames needs a count"},
        {{"--frames", "0x10"}, "--frames needs a count"},
        {{"--frames", "1e3"}, "--frames needs a count"},
        {{"--frames", "0", "--open", "in.kvd"}, "--frames 0 runs no frame: there is no game to open or save"},
        {{"--save", "out.kvd", "--frames", "0"}, "--frames 0 runs no frame: there is no game to open or save"},
        {{"--title", "--open", "in.kvd"}, "--title stays at the title: it takes no --open"},
        {{"--open", "in.kvd", "--headless", "--title"}, "--title stays at the title: it takes no --open"},
        {{"--screenshot", "x.jpg"}, "--screenshot writes a .bmp or .png file, not \"x.jpg\""},
        {{"--screenshot", "x"}, "--screenshot writes a .bmp or .png file, not \"x\""},
        {{"--screenshot", "x.png.tmp"}, "--screenshot writes a .bmp or .png file"},
        {{"--screenshot", "shot.bmp", "--screenshot", "shot.gif"}, "--screenshot writes a .bmp or .png file"},
        {{"--open"}, "--open needs a file name"},
        {{"--open", ""}, "--open needs a file name"},
        {{"--save"}, "--save needs a file name"},
        {{"--audio-wav"}, "--audio-wav needs a file name"},
        {{"--audio-wav", ""}, "--audio-wav needs a file name"},
        {{"--headless", "--screenshot"}, "--screenshot needs a file name"},
        {{"--frame-ms"}, "--frame-ms needs a count"},
        {{"--frame-ms", "-5"}, "--frame-ms needs a count"},
        {{"--frame-ms", "0"}, "--frame-ms takes 1 to 100 ms, not \"0\""},
        {{"--frame-ms", "101"}, "--frame-ms takes 1 to 100 ms"},
        {{"--script"}, "--script needs a file name"},
        {{"--seed"}, "--seed needs a count"},
        {{"--seed", "-1"}, "--seed needs a count"},
        {{"--seed", "4294967296"}, "--seed takes 0 to 4294967295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        CommandLineOptions options;
        // A marker to show that a refusal writes nothing to the caller's object. The list "--open
        // in.kvd --headless --title" is refused at the end, yet openPath must still be "kept.kvd"
        // and headless false, so values gathered on the way may not leak out.
        options.openPath = "kept.kvd";
        std::string message;
        EXPECT_EQ(ParseCommandLine(c.args, options, message), kExitBadCommandLine);
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_NE(message.find(kUsageText), std::string::npos) << message;
        EXPECT_EQ(options.openPath, "kept.kvd");
        EXPECT_FALSE(options.headless);
        // Two lines, the reason and the usage, each with the program's prefix.
        EXPECT_EQ(message.rfind(std::string(os::kMessagePrefix) + c.reason, 0), 0u) << message;
        EXPECT_NE(message.find("\n" + std::string(os::kMessagePrefix) + kUsageText), std::string::npos) << message;
    }
}

// The sound capture's file is made sure of before the run starts: a file
// that cannot be made ends the run with the reason; one that can is left as
// it was (none, or the one already there).
TEST(CommandLineTest, AnAudioWavFileThatCannotBeMadeEndsTheRunFirst) {
    kvtest::TempFolder tmp("outputs");
    const std::string existing = tmp.File("kept.wav");
    ASSERT_TRUE(kvtest::WriteFile(existing, "RIFF"));
    // An ordinary file used as if it were a folder: a path below it cannot be created, whatever
    // rights the user running the test has.
    const std::string plainFile = tmp.File("plain");
    ASSERT_TRUE(kvtest::WriteFile(plainFile, "x"));
    struct Case {
        std::string wav;
        int code;
        const char* reason;
    };
    // An empty name means no capture was asked for and passes. The three failures differ in cause:
    // the parent folder does not exist, the parent is a file, and the path is itself a folder.
    const Case cases[] = {
        {"", 0, ""},
        {tmp.File("new.wav"), 0, ""},
        {existing, 0, ""},
        {tmp.File("missing/mix.wav"), kExitOutputFailed, "cannot write the sound to"},
        {plainFile + "/mix.wav", kExitOutputFailed, "cannot write the sound to"},
        {tmp.path(), kExitOutputFailed, "cannot write the sound to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wav);
        CommandLineOptions options;
        options.audioWavPath = c.wav;
        // As with parsing, success has to clear the old text, while a failure replaces it with the
        // prefixed reason and the path concerned.
        std::string message = "stale";
        EXPECT_EQ(CheckOutputFiles(options, message), c.code);
        if (c.code == 0) {
            EXPECT_TRUE(message.empty()) << message;
        } else {
            EXPECT_EQ(message.rfind(std::string(os::kMessagePrefix) + c.reason, 0), 0u) << message;
            EXPECT_NE(message.find(c.wav), std::string::npos) << message;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(tmp.File("new.wav"))) << "made by the sound device, not before";
    // Still the four bytes of "RIFF": the check must not truncate a file that is already there.
    EXPECT_EQ(std::filesystem::file_size(existing), 4u);
}

} // namespace
