// The marked tests whose frames nobody looks at.
#include "support/UnseenFrames.h"

#include <functional>
#include <mutex>
#include <set>

namespace kvtest {
namespace {

std::mutex& MarksLock() {
    static std::mutex lock;
    return lock;
}

std::set<std::string, std::less<>>& Marks() {
    static std::set<std::string, std::less<>> marks;
    return marks;
}

} // namespace

bool MarkUnseenFrames(const char* suite, const char* test) {
    std::lock_guard hold(MarksLock());
    Marks().insert(std::string(suite) + "." + test);
    return true;
}

bool FramesUnseen(std::string_view suite, std::string_view test) {
    if (const auto slash = suite.rfind('/'); slash != std::string_view::npos) suite.remove_prefix(slash + 1);
    if (const auto slash = test.find('/'); slash != std::string_view::npos) test = test.substr(0, slash);
    const std::string prefix = std::string(suite) + ".";
    std::lock_guard hold(MarksLock());
    return Marks().count(prefix + "*") != 0 || Marks().count(prefix + std::string(test)) != 0;
}

std::vector<std::string> UnseenFramesMarks() {
    std::lock_guard hold(MarksLock());
    return {Marks().begin(), Marks().end()};
}

} // namespace kvtest
