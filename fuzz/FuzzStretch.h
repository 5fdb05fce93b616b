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

// The file of a reader whose files begin with a 32-bit version: an input
// whose first byte is even is taken as the whole file; an odd one gives a
// file of `fileSize` bytes, the version then the rest of the input stretched
// behind it, so that most inputs reach past the version check.
inline void VersionedFileFromInput(const std::uint8_t* data, std::size_t size, std::uint32_t version,
    std::size_t fileSize, std::vector<std::uint8_t>& file) {
    const std::span<const std::uint8_t> body(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        file.assign(body.begin(), body.end());
        return;
    }
    static std::vector<std::uint8_t> rest;
    StretchInto(body, fileSize - 4, rest);
    file = {
        std::uint8_t(version), std::uint8_t(version >> 8), std::uint8_t(version >> 16), std::uint8_t(version >> 24)};
    file.insert(file.end(), rest.begin(), rest.end());
}
