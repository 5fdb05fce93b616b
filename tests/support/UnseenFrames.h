#pragma once
// The mark of a test whose frames nobody looks at: it steps the game's
// frames for what the game does (trains, ships, saves, sounds) and reads no
// picture (no back buffer, screenshot, golden, pixel, still or movie
// capture, texture read, nor a saved file's bytes, which hold a drawn
// thumbnail). It is marked once in the file that declares it, a whole suite
// with *:
//
//     KV_UNSEEN_FRAMES(SoundMomentSaves, *);
//     KV_UNSEEN_FRAMES(ShippedScenarioTest, TheBaysContainerShipSailsInTowardItsPort);
//
// The tsan build runs a marked test with the raster threads' pixel filling
// off (platform/gpu/PixelFill.h): its draws are still recorded and handed
// to the raster threads, which pass over their pixels only, and those
// pixels are most of what its frames cost under ThreadSanitizer. The other
// builds fill every frame.
#include <string>
#include <string_view>
#include <vector>

namespace kvtest {

// Marks a test ("*": every test of the suite); returns true so that it can
// initialise a file-local constant.
bool MarkUnseenFrames(const char* suite, const char* test);
// True for a marked test. "Prefix/Suite", a parameterised suite's
// instantiation, is the suite's, and "Test/Param" its test's.
bool FramesUnseen(std::string_view suite, std::string_view test);
// The marks as "Suite.Test", in name order.
std::vector<std::string> UnseenFramesMarks();

} // namespace kvtest

#define KV_UNSEEN_FRAMES_NAME2(line) kv_unseen_frames_##line
#define KV_UNSEEN_FRAMES_NAME(line) KV_UNSEEN_FRAMES_NAME2(line)
#define KV_UNSEEN_FRAMES(suite, test)                                                                                  \
    [[maybe_unused]] static const bool KV_UNSEEN_FRAMES_NAME(__LINE__) = ::kvtest::MarkUnseenFrames(#suite, #test)
