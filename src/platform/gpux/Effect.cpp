#include "platform/gpux/Effect.h"

namespace gpux {

void Effect::SetVector(const std::string& name, const float value[4]) { parameters_[name].assign(value, value + 4); }

void Effect::SetMatrix(const std::string& name, const gpu::Matrix& value) {
    parameters_[name].assign(&value.m[0][0], &value.m[0][0] + 16);
}

std::vector<float> Effect::GetParameter(const std::string& name) const {
    const auto it = parameters_.find(name);
    return it == parameters_.end() ? std::vector<float>{} : it->second;
}

gpu::Result CreateEffect(gpu::Device& device, std::span<const uint8_t> source, std::unique_ptr<Effect>& out) {
    (void)device;
    if (source.empty()) return gpu::kErrInvalidData;
    auto effect = std::make_unique<Effect>();
    effect->source_.assign(source.begin(), source.end());
    out = std::move(effect);
    return gpu::kOk;
}

} // namespace gpux
