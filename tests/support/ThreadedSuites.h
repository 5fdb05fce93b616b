#pragma once
// The mark of a threaded test suite. A suite whose tests start a thread, or
// run code on one (a device's raster workers, the loading thread, a work
// pool, a sound thread), is marked once in a file that declares its tests:
//
//     KV_THREADED_SUITE(LoadingThreadTest);
//
// The tsan build compiles the files that declare tests of marked suites and
// runs those suites alone (a parameterised suite's instantiations
// included). The dev build counts every thread the process starts and fails
// a test of an unmarked suite that started one, naming the mark to add.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvtest {

// Adds a suite to the marked ones; returns true so that it can initialise a
// file-local constant.
bool RegisterThreadedSuite(const char* suite);
// True for a marked suite; "Prefix/Suite", a parameterised suite's
// instantiation, is the suite's.
bool IsThreadedSuite(std::string_view suite);
// The marked suites, in name order.
std::vector<std::string> ThreadedSuites();
// A gtest filter that selects every test of the marked suites.
std::string ThreadedSuitesFilter();

// Threads the process has started so far (every pthread_create, std::thread
// included).
std::uint64_t ThreadsStarted();

// The failure for a suite that started `started` threads since it began:
// nullopt when it started none or is marked.
std::optional<std::string> UnmarkedThreadFailure(std::string_view suite, std::uint64_t started);

} // namespace kvtest

#define KV_THREADED_SUITE_NAME2(suite, line) kv_threaded_suite_##suite##_##line
#define KV_THREADED_SUITE_NAME(suite, line) KV_THREADED_SUITE_NAME2(suite, line)
#define KV_THREADED_SUITE(suite)                                                                                       \
    [[maybe_unused]] static const bool KV_THREADED_SUITE_NAME(suite, __LINE__) = ::kvtest::RegisterThreadedSuite(#suite)
