#pragma once
// A trace of the engine and world objects' creation and deletion. Objects
// report "+Name" when made and "-Name" when deleted; nothing listens unless a
// recorder is installed (the lifecycle tests install one to check the order).
#include <functional>
#include <string_view>

using LifecycleRecorder = std::function<void(std::string_view event)>;
void SetLifecycleRecorder(LifecycleRecorder recorder);
void TraceLifecycle(std::string_view event);
