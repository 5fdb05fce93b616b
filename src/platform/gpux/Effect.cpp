/*
 * Vets effect source text byte by byte and wraps what passes in an Effect, which also stores float
 * values by parameter name. CreateEffect builds an object only when EffectSourceProblem returns an
 * empty string, so a rejected source leaves the caller's pointer alone. Parameter names are not
 * checked against the source.
 */
#include "platform/gpux/Effect.h"

namespace gpux {

// Replaces the whole entry: a name that held a matrix shrinks from 16 floats to 4.
void Effect::SetVector(const std::string& name, const float value[4]) { parameters_[name].assign(value, value + 4); }

void Effect::SetMatrix(const std::string& name, const gpu::Matrix& value) {
    parameters_[name].assign(&value.m[0][0], &value.m[0][0] + 16);
}

std::vector<float> Effect::GetParameter(const std::string& name) const {
    // A lookup with find adds no entry for an unknown name, as operator[] would.
    const auto it = parameters_.find(name);
    return it == parameters_.end() ? std::vector<float>{} : it->second;
}

namespace {

// Text bytes: tab, line feed, carriage return and printable ASCII.
bool IsTextByte(uint8_t c) { return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c < 0x7F); }

// The closing bracket of an opening one, or 0.
char ClosingOf(uint8_t c) {
    switch (c) {
    case '(': return ')';
    case '[': return ']';
    case '{': return '}';
    default: return 0;
    }
}

std::string At(const char* what, std::size_t offset) {
    return std::string(what) + " at byte " + std::to_string(offset);
}

} // namespace

std::string EffectSourceProblem(std::span<const uint8_t> source) {
    // Runs first over everything, comments and strings included, so later a zero byte can only
    // mean "none".
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (!IsTextByte(source[i])) return At("a byte that is not text", i);
    }
    std::string open; // the closing brackets still awaited, innermost last
    uint8_t last = 0; // the last byte outside comments and blanks
    for (std::size_t i = 0; i < source.size(); ++i) {
        const uint8_t c = source[i];
        const uint8_t next = i + 1 < source.size() ? source[i + 1] : 0;
        if (c == '/' && next == '/') {
            while (i < source.size() && source[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && next == '*') {
            const std::size_t start = i;
            for (i += 2; i + 1 < source.size() && !(source[i] == '*' && source[i + 1] == '/'); ++i) {}
            if (i + 1 >= source.size()) return At("a comment that is not closed", start);
            ++i;
            continue;
        }
        if (c == '"') {
            const std::size_t start = i;
            for (++i; i < source.size() && source[i] != '"' && source[i] != '\n'; ++i) {
                // Skips the escaped byte, so \" does not end the string; i may overshoot the end,
                // hence the >= below.
                if (source[i] == '\\') ++i;
            }
            if (i >= source.size() || source[i] != '"') return At("a string that is not closed", start);
            last = c;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (const char closing = ClosingOf(c)) {
            open.push_back(closing);
        } else if (c == ')' || c == ']' || c == '}') {
            // Only the innermost bracket may close: "([)]" fails at byte 2, where ']' is awaited.
            if (open.empty() || open.back() != char(c)) return At("a closing bracket without its opening one", i);
            open.pop_back();
        }
        last = c;
    }
    // Reached by empty text or by nothing but blanks and comments.
    if (last == 0) return "no statement";
    if (!open.empty()) return "a bracket that is not closed";
    if (last != ';' && last != '}') return "the text stops inside a statement";
    return {};
}

gpu::Result CreateEffect(gpu::Device& device, std::span<const uint8_t> source, std::unique_ptr<Effect>& out) {
    (void)device;
    if (!EffectSourceProblem(source).empty()) return gpu::kErrInvalidData;
    auto effect = std::make_unique<Effect>();
    effect->source_.assign(source.begin(), source.end());
    out = std::move(effect);
    return gpu::kOk;
}

} // namespace gpux
