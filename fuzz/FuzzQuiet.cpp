// Linked into every fuzz target: the game's log is silent while fuzzing. A
// damaged input is the common case here, and the line it earns, printed for
// each of thousands of inputs a second, buries the fuzzer's own report and
// costs more than the read. KELVORIA_LOG set (to follow one input) keeps
// the log.
#include "platform/os/Log.h"

#include <cstdlib>

namespace {

bool SilenceTheLog() {
    if (!std::getenv("KELVORIA_LOG")) os::SetLogLevel(os::LogLevel::Silent);
    return true;
}

[[maybe_unused]] const bool kSilenced = SilenceTheLog();

} // namespace
