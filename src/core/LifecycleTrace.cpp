#include "core/LifecycleTrace.h"

#include <mutex>

namespace {
std::mutex& RecorderMutex() {
    static std::mutex mutex;
    return mutex;
}
LifecycleRecorder& Recorder() {
    static LifecycleRecorder recorder;
    return recorder;
}
} // namespace

void SetLifecycleRecorder(LifecycleRecorder recorder) {
    std::lock_guard lock(RecorderMutex());
    Recorder() = std::move(recorder);
}

void TraceLifecycle(std::string_view event) {
    // World objects are made on the loading thread, so the recorder is
    // called under a lock.
    std::lock_guard lock(RecorderMutex());
    if (Recorder()) Recorder()(event);
}
