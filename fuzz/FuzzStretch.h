#pragma once
// Repeats fuzz input to a section's exact size: out[i] = data[i % size],
// zeros for empty input. The copy doubles what is already in place with
// memcpy, so a section of megabytes costs a few library calls instead of a
// byte loop that the fuzzer's coverage hooks would see at every step. The
// output vector is reused between inputs to spare the allocation.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

inline void StretchInto(std::span<const std::uint8_t> data, std::size_t to, std::vector<std::uint8_t>& out) {
    out.resize(to);
    if (data.empty()) {
        std::fill(out.begin(), out.end(), std::uint8_t(0));
        return;
    }
    std::size_t done = std::min(data.size(), to);
    if (done) std::memcpy(out.data(), data.data(), done);
    // `done` stays a multiple of the input's size, so the copies keep the
    // repeat in phase.
    while (done < to) {
        const std::size_t n = std::min(done, to - done);
        std::memcpy(out.data() + done, out.data(), n);
        done += n;
    }
}

inline std::vector<std::uint8_t> Stretch(std::span<const std::uint8_t> data, std::size_t to) {
    std::vector<std::uint8_t> out;
    StretchInto(data, to, out);
    return out;
}
