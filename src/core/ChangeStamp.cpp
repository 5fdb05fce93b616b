#include "core/ChangeStamp.h"

#include <atomic>

namespace {

// The serial numbers of the counters of the process, from 1.
std::uint64_t NextCounterSerial() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

} // namespace

ChangeCounter::ChangeCounter() : serial_(NextCounterSerial()) {}
