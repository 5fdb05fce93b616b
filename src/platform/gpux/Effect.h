#pragma once
// An effect stand-in: keeps the bytes of the effect file it was made from
// and the values its parameters are given. Nothing is compiled or run: the
// fixed-function path draws.
#include "platform/gpu/Gpu.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace gpux {

class Effect {
public:
    const std::vector<uint8_t>& Source() const { return source_; }
    // Sets a parameter to four floats or to a matrix (16 floats, row by row).
    void SetVector(const std::string& name, const float value[4]);
    void SetMatrix(const std::string& name, const gpu::Matrix& value);
    // The values a parameter was last given (empty: never set).
    std::vector<float> GetParameter(const std::string& name) const;

private:
    friend gpu::Result CreateEffect(gpu::Device&, std::span<const uint8_t>, std::unique_ptr<Effect>&);
    std::vector<uint8_t> source_;
    std::map<std::string, std::vector<float>> parameters_;
};

// What keeps an effect's source text from compiling, as a compiler's first
// pass finds it: no statement at all, a byte that is not text, a comment or a
// string left open, a bracket without its partner, or text that stops inside
// a statement (a file cut short). Empty when the text holds together.
[[nodiscard]] std::string EffectSourceProblem(std::span<const uint8_t> source);

// An effect from a file's bytes. kErrInvalidData for source text that does
// not hold together (EffectSourceProblem); out changes only on success.
[[nodiscard]] gpu::Result CreateEffect(
    gpu::Device& device, std::span<const uint8_t> source, std::unique_ptr<Effect>& out);

} // namespace gpux
