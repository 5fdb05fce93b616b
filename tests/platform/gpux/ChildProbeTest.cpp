// Work done by a child process: bounded by the child's CPU time, not by the
// wall clock (a stopped child still answers), and in memory when asked; a
// child kept for many requests and replaced after one that died; the model
// import probe built on it.
#include "platform/gpux/ChildProbe.h"

#include "platform/gpux/XFile.h"
#include "platform/gpux/XFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The children this test program can be started as.
constexpr char kEchoChild[] = "KV_TEST_ECHO_CHILD";
constexpr char kBusyChild[] = "KV_TEST_BUSY_CHILD";
constexpr uint8_t kCrashRequest = 0xFF;
constexpr uint8_t kBusyDone = 1;
// A wall-clock limit no request here comes near: a request it ends fails.
constexpr std::chrono::milliseconds kLongWall = 10min;

// Answers the first byte of its input (0 for none); dies on kCrashRequest.
uint8_t Echo(std::span<const uint8_t> input) {
    if (!input.empty() && input[0] == kCrashRequest) std::raise(SIGSEGV);
    return input.empty() ? 0 : input[0];
}

// Works the CPU for input[0] tenths of a second, then answers.
uint8_t Busy(std::span<const uint8_t> input) {
    const auto cpuNow = [] {
        timespec t{};
        (void)clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    };
    const auto until = cpuNow() + std::chrono::milliseconds(100 * (input.empty() ? 0 : input[0]));
    volatile uint64_t work = 0;
    while (cpuNow() < until) work = work + 1;
    return kBusyDone;
}

// What a child was started with, as bits of its answer.
constexpr char kSetupChild[] = "KV_TEST_SETUP_CHILD";
constexpr char kSetupMark[] = "KV_TEST_SETUP_MARK";
constexpr uint8_t kSawOwnMark = 1;  // its mark variable is "child"
constexpr uint8_t kQuietOutput = 2; // its error output is the null device

uint8_t Setup(std::span<const uint8_t>) {
    uint8_t seen = 0;
    if (const char* mark = std::getenv(kSetupMark); mark && std::string_view(mark) == "child") seen |= kSawOwnMark;
    struct stat error {
    }, null{};
    if (::fstat(2, &error) == 0 && ::stat("/dev/null", &null) == 0 && error.st_rdev == null.st_rdev &&
        S_ISCHR(error.st_mode))
        seen |= kQuietOutput;
    return seen;
}

// Answers input[0] bytes of the value input[1] (none for a shorter input);
// on kDieWhileAnswering writes the start of an answer and dies.
constexpr char kBytesChild[] = "KV_TEST_BYTES_CHILD";
constexpr uint8_t kDieWhileAnswering = 0xFE;
constexpr uint64_t kMostBytesAnswer = 100;

std::vector<uint8_t> RepeatedBytes(std::span<const uint8_t> input) {
    if (input.size() < 2) return {};
    if (input[0] == kDieWhileAnswering) {
        const uint8_t start[] = {5, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3};
        if (::write(1, start, sizeof start) < 0) std::abort();
        std::raise(SIGSEGV);
    }
    return std::vector<uint8_t>(input[0], input[1]);
}

[[maybe_unused]] const int kBytesServed = gpux::ServeChildRequests(kBytesChild, 16, kMostBytesAnswer, &RepeatedBytes);
[[maybe_unused]] const int kEchoServed = gpux::ServeChildRequests(kEchoChild, 16, &Echo);
[[maybe_unused]] const int kBusyServed = gpux::ServeChildRequests(kBusyChild, 16, &Busy);
[[maybe_unused]] const int kSetupServed = gpux::ServeChildRequests(kSetupChild, 16, &Setup);

// Takes input[0] blocks of kMemoryBlock bytes in one allocation, writes
// every page and answers 1; answers 0 when the allocation is refused.
constexpr char kMemoryChild[] = "KV_TEST_MEMORY_CHILD";
constexpr std::size_t kMemoryBlock = std::size_t{16} << 20;

uint8_t TakeMemory(std::span<const uint8_t> input) {
    const std::size_t blocks = input.empty() ? 0 : input[0];
    try {
        std::vector<uint8_t> memory(blocks * kMemoryBlock, 1);
        return memory.empty() || memory.back() == 1 ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

[[maybe_unused]] const int kMemoryServed = gpux::ServeChildRequests(kMemoryChild, 16, &TakeMemory);

std::span<const uint8_t> ModelBytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(ChildProbeTest, OneChildServesRequestsUntilItDiesAndIsThenReplaced) {
    gpux::ChildProbe probe(kEchoChild, gpux::ChildLimits{1s, kLongWall});
    std::vector<int> started;
    const auto note = [&](int pid) { started.push_back(pid); };
    const uint8_t seven[] = {7}, crash[] = {kCrashRequest}, nine[] = {9};
    EXPECT_EQ(probe.Ask(seven, note), std::optional<uint8_t>(7));
    EXPECT_EQ(probe.Ask({}, note), std::optional<uint8_t>(0));
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(probe.Ask(crash, note), std::nullopt);
    EXPECT_EQ(probe.Ask(nine, note), std::optional<uint8_t>(9));
    ASSERT_EQ(started.size(), 2u);
    EXPECT_NE(started[0], started[1]);
    // A request longer than the child takes ends it unanswered.
    const std::vector<uint8_t> tooLong(17, 1);
    EXPECT_EQ(probe.Ask(tooLong, note), std::nullopt);
}

// With workers forked, a request that kills one, or runs past the CPU
// limit, fails, and the same child serves the next; a request longer than
// the child takes still ends it.
TEST(ChildProbeTest, AChildWithForkedWorkersOutlivesTheirDeaths) {
    struct Case {
        const char* child;
        std::vector<uint8_t> fatal; // a request the worker dies on
        std::vector<uint8_t> next;
        uint8_t answer; // to `next`
    };
    const Case cases[] = {
        {kEchoChild, {kCrashRequest}, {9}, 9},
        {kBusyChild, {25}, {0}, kBusyDone}, // 2.5 s of work against a limit of 1 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.child);
        gpux::ChildProbe probe(c.child, gpux::ChildLimits{1s, kLongWall},
            gpux::ChildSetup{.quiet = false, .environment = {}, .forkWorkers = true});
        std::vector<int> started;
        const auto note = [&](int pid) { started.push_back(pid); };
        EXPECT_EQ(probe.Ask(c.next, note), std::optional<uint8_t>(c.answer));
        EXPECT_EQ(probe.Ask(c.fatal, note), std::nullopt);
        EXPECT_EQ(probe.Ask(c.next, note), std::optional<uint8_t>(c.answer));
        EXPECT_EQ(started.size(), 1u);
        const std::vector<uint8_t> tooLong(17, 1);
        EXPECT_EQ(probe.Ask(tooLong, note), std::nullopt);
        EXPECT_EQ(probe.Ask(c.next, note), std::optional<uint8_t>(c.answer));
        EXPECT_EQ(started.size(), 2u);
    }
}

// A child's own environment entries stand in place of inherited ones of the
// same name, and a quiet child's error output goes nowhere.
TEST(ChildProbeTest, AChildIsStartedWithItsSetup) {
    ASSERT_EQ(::setenv(kSetupMark, "parent", 1), 0);
    const std::string ownMark = std::string(kSetupMark) + "=child";
    struct Case {
        const char* name;
        gpux::ChildSetup setup;
        uint8_t seen;
    };
    const Case cases[] = {
        {"plain", {}, 0},
        {"own mark", {.quiet = false, .environment = {ownMark}, .forkWorkers = false}, kSawOwnMark},
        {"quiet", {.quiet = true, .environment = {}, .forkWorkers = false}, kQuietOutput},
        {"both, with workers", {.quiet = true, .environment = {ownMark}, .forkWorkers = true},
            kSawOwnMark | kQuietOutput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gpux::ChildProbe probe(kSetupChild, gpux::ChildLimits{1s, kLongWall}, c.setup);
        EXPECT_EQ(probe.Ask({}), std::optional<uint8_t>(c.seen));
    }
    ASSERT_EQ(::unsetenv(kSetupMark), 0);
}

TEST(ChildProbeTest, TheCpuTimeOfARequestIsBoundedNotItsWallTime) {
    struct Case {
        std::chrono::seconds cpu;
        uint8_t tenths; // of a second of CPU the request takes
        std::optional<uint8_t> answer;
    };
    // A limit counts whole seconds from the request's start, rounded up by
    // at most one: 1 s ends 2.5 s of work; 4 s lets it finish.
    const Case cases[] = {{1s, 25, std::nullopt}, {4s, 25, kBusyDone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cpu.count());
        gpux::ChildProbe probe(kBusyChild, gpux::ChildLimits{c.cpu, kLongWall});
        const uint8_t request[] = {c.tenths};
        EXPECT_EQ(probe.Ask(request), c.answer);
    }
}

// A child bounded in memory fails a request that needs more (its
// allocation is refused, or it dies of it), and the next request within the
// bound is answered, with or without workers.
TEST(ChildProbeTest, AChildBoundedInMemoryFailsARequestThatNeedsMore) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread checker's child is not bounded in memory";
#endif
    constexpr uint64_t kBound = uint64_t{64} << 20;
    const uint8_t within[] = {1}, past[] = {8}; // 16 MiB, 128 MiB
    for (const bool workers : {false, true}) {
        SCOPED_TRACE(workers ? "forked workers" : "one process");
        gpux::ChildProbe probe(kMemoryChild, gpux::ChildLimits{5s, kLongWall, kBound},
            gpux::ChildSetup{.quiet = true, .environment = {}, .forkWorkers = workers});
        EXPECT_EQ(probe.Ask(within), std::optional<uint8_t>(1));
        EXPECT_NE(probe.Ask(past), std::optional<uint8_t>(1));
        EXPECT_EQ(probe.Ask(within), std::optional<uint8_t>(1));
    }
    // Unbounded, the same request is answered.
    gpux::ChildProbe unbounded(kMemoryChild, gpux::ChildLimits{5s, kLongWall});
    EXPECT_EQ(unbounded.Ask(past), std::optional<uint8_t>(1));
}

// True once the process is gone or a zombie: it runs no more.
bool Ended(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const std::size_t close = line.rfind(')');
    return close == std::string::npos || line.compare(close + 2, 1, "Z") == 0;
}

TEST(ChildProbeTest, AChildPastTheWallClockLimitIsEnded) {
    // A request that works 25 seconds of CPU against a wall-clock limit of
    // 3: the request fails, and the child does not go on working on its
    // own.
    gpux::ChildProbe probe(kBusyChild, gpux::ChildLimits{60s, 3s});
    int worker = -1;
    const uint8_t request[] = {250};
    EXPECT_EQ(probe.Ask(request, [&](int pid) { worker = pid; }), std::nullopt);
    ASSERT_GT(worker, 0);
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!Ended(worker) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(Ended(worker));
}

// An answer of bytes comes whole or not at all: one longer than the asker
// takes or the child gives, or one its worker died writing, is no answer,
// and nothing of it is taken for the next one.
TEST(ChildProbeTest, AnAnswerOfBytesComesWholeOrNotAtAll) {
    using Answer = std::optional<std::vector<uint8_t>>;
    for (const bool workers : {false, true}) {
        SCOPED_TRACE(workers ? "forked workers" : "one process");
        gpux::ChildProbe probe(kBytesChild, gpux::ChildLimits{1s, kLongWall},
            gpux::ChildSetup{.quiet = false, .environment = {}, .forkWorkers = workers});
        const uint8_t three[] = {3, 7}, none[] = {0, 7}, dies[] = {kDieWhileAnswering, 1},
                      tooLong[] = {kMostBytesAnswer + 1, 1};
        const Answer sevens = std::vector<uint8_t>{7, 7, 7};
        EXPECT_EQ(probe.AskForBytes(three, 100), sevens);
        EXPECT_EQ(probe.AskForBytes(none, 100), Answer(std::vector<uint8_t>{}));
        EXPECT_EQ(probe.AskForBytes(three, 2), std::nullopt) << "longer than the asker takes";
        EXPECT_EQ(probe.AskForBytes(three, 100), sevens);
        EXPECT_EQ(probe.AskForBytes(dies, 100), std::nullopt);
        EXPECT_EQ(probe.AskForBytes(three, 100), sevens);
        EXPECT_EQ(probe.AskForBytes(tooLong, 1000), std::nullopt) << "longer than the child gives";
        EXPECT_EQ(probe.AskForBytes(three, 100), sevens);
    }
}

// Whether a child of its own imports the model whole.
bool ImportsWhole(std::span<const uint8_t> model, const std::function<void(int pid)>& started = nullptr) {
    const std::optional<std::vector<uint8_t>> scene =
        gpux::ImportSceneInChild(model, gpux::ChildLimits{1s, kLongWall}, started);
    return scene && !scene->empty();
}

TEST(ChildProbeTest, AStoppedImportChildStillAcceptsAGoodModel) {
    // Stopped for three times its CPU limit, as a loaded machine may leave
    // it, the child still takes the model.
    const std::string model = xfixture::PlainSquare();
    const auto stopForThreeSeconds = [](int pid) {
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        std::this_thread::sleep_for(3s);
        ASSERT_EQ(::kill(pid, SIGCONT), 0);
    };
    EXPECT_TRUE(ImportsWhole(ModelBytes(model), stopForThreeSeconds));
}

TEST(ChildProbeTest, TheImportChildRefusesTheModelTheImporterDiesOn) {
    // A material list naming a material it does not hold: the importer
    // follows a null pointer; the child dies, this process does not.
    const std::string damaged =
        "xof 0303txt 0032\nMesh M {\n3;\n0.0;0.0;0.0;,\n1.0;0.0;0.0;,\n0.0;1.0;0.0;;\n1;\n3;0,1,2;;\n"
        "MeshMaterialList {\n1;\n1;\n0;;\n}\n}\n";
    EXPECT_FALSE(ImportsWhole(ModelBytes(damaged)));
    EXPECT_TRUE(ImportsWhole(ModelBytes(xfixture::PlainSquare())));
}

} // namespace
