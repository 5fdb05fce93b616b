#include "app/CommandLine.h"

#include <charconv>

namespace {

int Refuse(std::string& message, const std::string& reason) {
    message = "kelvoria: " + reason + "\n" + kUsageText;
    return kExitBadCommandLine;
}

} // namespace

int ParseCommandLine(std::span<const std::string_view> args, CommandLineOptions& options, std::string& message) {
    CommandLineOptions parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--headless") {
            parsed.headless = true;
            continue;
        }
        std::string* text = arg == "--screenshot" ? &parsed.screenshot
            : arg == "--open"                     ? &parsed.openPath
            : arg == "--save"                     ? &parsed.savePath
                                                  : nullptr;
        if (!text && arg != "--frames") return Refuse(message, "unknown argument \"" + std::string(arg) + "\"");
        if (i + 1 >= args.size() || args[i + 1].empty())
            return Refuse(message, std::string(arg) + " needs " + (text ? "a file name" : "a count"));
        const std::string_view value = args[++i];
        if (text) {
            *text = value;
            continue;
        }
        long long n = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (error != std::errc() || end != value.data() + value.size() || n < 0)
            return Refuse(message, "--frames needs a count, not \"" + std::string(value) + "\"");
        parsed.frames = n;
    }
    options = std::move(parsed);
    message.clear();
    return 0;
}
