// The marked threaded suites, and the count of threads the process starts.
#include "support/ThreadedSuites.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

#include <dlfcn.h>
#include <pthread.h>

namespace kvtest {
namespace {

std::mutex& SuitesLock() {
    static std::mutex lock;
    return lock;
}

std::set<std::string, std::less<>>& Suites() {
    static std::set<std::string, std::less<>> suites;
    return suites;
}

std::atomic<std::uint64_t> g_threadsStarted{0};

} // namespace

bool RegisterThreadedSuite(const char* suite) {
    std::lock_guard hold(SuitesLock());
    Suites().insert(suite);
    return true;
}

bool IsThreadedSuite(std::string_view suite) {
    // "Zooms/BandedBusyFrame" is an instantiation of "BandedBusyFrame".
    if (const auto slash = suite.rfind('/'); slash != std::string_view::npos) suite.remove_prefix(slash + 1);
    std::lock_guard hold(SuitesLock());
    return Suites().find(suite) != Suites().end();
}

std::vector<std::string> ThreadedSuites() {
    std::lock_guard hold(SuitesLock());
    return {Suites().begin(), Suites().end()};
}

std::string ThreadedSuitesFilter() {
    std::string filter;
    for (const std::string& suite : ThreadedSuites()) {
        if (!filter.empty()) filter += ':';
        filter += suite + ".*:*/" + suite + ".*";
    }
    return filter;
}

std::uint64_t ThreadsStarted() { return g_threadsStarted.load(std::memory_order_relaxed); }

std::optional<std::string> UnmarkedThreadFailure(std::string_view suite, std::uint64_t started) {
    if (started == 0 || IsThreadedSuite(suite)) return std::nullopt;
    std::string name(suite);
    if (const auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    return "suite " + std::string(suite) + " started " + std::to_string(started) +
        " thread(s) but is not marked threaded, so ThreadSanitizer never runs it: add KV_THREADED_SUITE(" + name +
        "); (tests/support/ThreadedSuites.h) to the file that declares its tests";
}

} // namespace kvtest

// Every thread of the test program starts here: std::thread and the
// libraries' threads call pthread_create through the dynamic linker, which
// finds the program's definition first. The call goes on to a sanitizer's
// own interceptor where one is linked (so that it still sees the thread),
// else to the C library's.
extern "C" {
int __interceptor_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) __attribute__((weak));

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) noexcept {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create next = [] {
        if (&__interceptor_pthread_create != nullptr) return Create(&__interceptor_pthread_create);
        return reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    }();
    kvtest::g_threadsStarted.fetch_add(1, std::memory_order_relaxed);
    return next(thread, attr, start, arg);
}
}
