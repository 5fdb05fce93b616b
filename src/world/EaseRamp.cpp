#include "world/EaseRamp.h"

#include "core/MoneyMath.h"

#include <algorithm>
#include <limits>

namespace {

// One value eased |k| times. v and e are at most 2^32 apart in magnitude, so
// their products need more than 64 bits in general; 128-bit arithmetic keeps
// them exact.
std::int64_t Ease(std::int64_t v, int k, std::int64_t e) {
    if (e == 0 || k == 0) return v;
    const std::int64_t steps = k < 0 ? -std::int64_t(k) : std::int64_t(k);
    for (std::int64_t s = 0; s < steps; ++s) {
        std::int64_t next;
        if (k > 0) {
            next = std::int64_t((__int128(v) * v) / e);
        } else {
            const __int128 d = __int128(e) - v;
            next = std::int64_t(__int128(e) - (d * d) / e);
        }
        if (next == v) break; // a fixed point: the remaining steps change nothing
        v = next;
    }
    return v;
}


} // namespace

bool EaseRamp(int k, std::int32_t a, std::int32_t c, int n, std::span<std::int32_t> output, std::size_t stride) {
    if (n < 3 || stride == 0) return false;
    const std::size_t count = std::size_t(n);
    if ((count - 1) > (output.size() - 1) / stride || output.empty()) return false;
    // The range can reach 2^32 - 1, so the ramp is worked in 64 bits. Each
    // value is computed on its own: no shared work table, no size limit.
    std::int64_t e = std::int64_t(c) - std::int64_t(a);
    if (c < a) {
        e = -e;
        k = k == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -k;
    }
    const std::int64_t last = std::int64_t(n) - 1;
    for (std::int64_t i = 0; i < std::int64_t(n); ++i) {
        // Falling ramps read the eased table backwards from c.
        const std::int64_t j = c >= a ? i : last - i;
        const std::int64_t linear = (j * e) / last;
        const std::int64_t eased = Ease(linear, k, e);
        const std::int64_t base = c >= a ? a : c;
        output[std::size_t(i) * stride] = std::int32_t(base + eased);
    }
    return true;
}

void FillLinearRamp(std::span<std::int32_t> table, std::int32_t e) {
    const std::size_t n = table.size();
    if (n < 2) return;
    const std::int64_t last = std::int64_t(n) - 1;
    for (std::size_t i = 0; i < n; ++i) table[i] = money::ClampToInt32((std::int64_t(i) * e) / last);
}

void ApplyEasing(std::span<std::int32_t> table, int k, std::int32_t e) {
    if (table.size() <= 2 || e == 0 || k == 0) return;
    for (std::int32_t& v : table) v = money::ClampToInt32(Ease(v, k, e));
}
