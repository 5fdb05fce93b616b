// The marked threaded suites, and the count of threads the process starts.
#include "support/ThreadedSuites.h"

#include "support/TestMarks.h"

#include <algorithm>
#include <atomic>

#include <dlfcn.h>
#include <pthread.h>

namespace kvtest {
namespace {

MarkedNames& Suites() {
    static MarkedNames suites;
    return suites;
}

std::atomic<std::uint64_t> g_threadsStarted{0};

} // namespace

bool RegisterThreadedSuite(const char* suite) {
    Suites().Add(suite);
    return true;
}

bool IsThreadedSuite(std::string_view suite) { return Suites().Has(SuiteOfInstantiation(suite)); }

std::vector<std::string> ThreadedSuites() { return Suites().All(); }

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
    const std::string name(SuiteOfInstantiation(suite));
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
