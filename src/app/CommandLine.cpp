/*
 * Turns the program's arguments into a CommandLineOptions and, as a second step, tries out the
 * sound file that those options name. ParseCommandLine gathers everything in a local copy and
 * hands it over after the last check, so a refused command line leaves the caller's options as
 * they were. Both functions report through an exit code and a message, with 0 and an empty message
 * for an ordinary success.
 */
#include "app/CommandLine.h"

#include "app/Screenshot.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Path.h"

#include <cerrno>
#include <charconv>
#include <cstdio>

namespace {

int Refuse(std::string& message, const std::string& reason) {
    message = std::string(os::kMessagePrefix) + reason + "\n" + os::kMessagePrefix + kUsageText;
    return kExitBadCommandLine;
}

} // namespace

int ParseCommandLine(std::span<const std::string_view> args, CommandLineOptions& options, std::string& message) {
    CommandLineOptions parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Replaces whatever was gathered before it, so "--headless --help" gives options with just
        // `help` set.
        if (arg == "--help") {
            options = CommandLineOptions{};
            options.help = true;
            message = kUsageText;
            return 0;
        }
        if (arg == "--headless" || arg == "--title") {
            (arg == "--headless" ? parsed.headless : parsed.title) = true;
            continue;
        }
        // Null here means a switch that takes a count, which the code below relies on to tell the
        // two kinds apart.
        std::string* text = arg == "--screenshot" ? &parsed.screenshot
            : arg == "--open"                     ? &parsed.openPath
            : arg == "--save"                     ? &parsed.savePath
            : arg == "--audio-wav"                ? &parsed.audioWavPath
            : arg == "--script"                   ? &parsed.scriptPath
                                                  : nullptr;
        if (!text && arg != "--frames" && arg != "--frame-ms" && arg != "--seed")
            return Refuse(message, "unknown argument \"" + std::string(arg) + "\"");
        // Refusing an empty value also makes value.front() below valid.
        if (i + 1 >= args.size() || args[i + 1].empty())
            return Refuse(message, std::string(arg) + " needs " + (text ? "a file name" : "a count"));
        const std::string_view value = args[++i];
        if (text == &parsed.screenshot && !ScreenshotFormatOf(value))
            return Refuse(message, "--screenshot writes a .bmp or .png file, not \"" + std::string(value) + "\"");
        if (text) {
            *text = value;
            continue;
        }
        long long n = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
        // Digits only: no sign (not even "-0"), no spaces, nothing after.
        const bool digitFirst = value.front() >= '0' && value.front() <= '9';
        // from_chars takes a minus sign by itself, hence the digit test; `error` catches a number
        // too large for n, and `end` catches a tail as in "12x".
        if (!digitFirst || error != std::errc() || end != value.data() + value.size())
            return Refuse(message, std::string(arg) + " needs a count, not \"" + std::string(value) + "\"");
        if (arg == "--frame-ms") {
            if (n < 1 || n > kMaxFixedFrameMs)
                return Refuse(message,
                    "--frame-ms takes 1 to " + std::to_string(kMaxFixedFrameMs) + " ms, not \"" + std::string(value) +
                        "\"");
            parsed.frameMs = int(n);
            continue;
        }
        if (arg == "--seed") {
            if (n > kMaxSeed) return Refuse(message, "--seed takes 0 to " + std::to_string(kMaxSeed));
            parsed.seed = n;
            continue;
        }
        parsed.frames = n;
    }
    // These pairs are checked after the loop so that the order of the switches does not matter.
    if (parsed.frames == 0 && !(parsed.openPath.empty() && parsed.savePath.empty()))
        return Refuse(message, "--frames 0 runs no frame: there is no game to open or save");
    if (parsed.title && !parsed.openPath.empty())
        return Refuse(message, "--title stays at the title: it takes no --open");
    options = std::move(parsed);
    message.clear();
    return 0;
}

int CheckOutputFiles(const CommandLineOptions& options, std::string& message) {
    message.clear();
    const std::string& path = options.audioWavPath;
    if (path.empty()) return 0;
    // Appending leaves a file that is there as it is; a file made here goes
    // again, to be made by the sound device when it opens.
    const bool existed = os::FileExists(path);
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) {
        // Kept at once, since building the message may change errno.
        const int error = errno;
        message = std::string(os::kMessagePrefix) + "cannot write the sound to \"" + path +
            "\": " + os::DescribeFileFailure(os::WriteFailureCause(error), error);
        return kExitOutputFailed;
    }
    std::fclose(file);
    // A file that was there keeps its content, as nothing was written to it.
    if (!existed) std::remove(path.c_str());
    return 0;
}
