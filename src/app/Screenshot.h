#pragma once
// The picture a run leaves of its last frame: a BMP or PNG file, chosen by
// the file name's extension.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class ScreenshotFormat { Bmp, Png };

// The format a file name asks for: ".bmp" or ".png" in any case; none for
// any other name.
std::optional<ScreenshotFormat> ScreenshotFormatOf(std::string_view path);

// Writes X8R8G8B8 pixels (top row first, pitchPixels pixels a row) to path
// in the format its name asks for. On success message says what was
// written; on failure (a name of no known format, a file that cannot be
// written) it says why and the result is false. The picture is written
// beside the target and renamed over it once whole: a failed write leaves
// no cut file, and a file of that name as it was.
[[nodiscard]] bool WriteScreenshotFile(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height,
    size_t pitchPixels, std::string& message);

// Writes the frame last presented by the game's device (still in its back
// buffer) as WriteScreenshotFile does. False, with the reason, when there is
// no device or nothing was presented yet.
[[nodiscard]] bool WriteLastFrame(const std::string& path, std::string& message);

// Whether the game's device has presented a frame: a picture of the last
// frame can be written.
bool LastFramePresented();
