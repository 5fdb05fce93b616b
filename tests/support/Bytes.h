#pragma once
// Byte helpers the tests share: a text's bytes, and little-endian values
// patched into a built buffer (a patch outside the buffer throws, which fails
// the test instead of writing past it).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kvtest {

inline std::vector<std::uint8_t> BytesOf(std::string_view s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

inline void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + std::size_t(i)) = std::uint8_t(v >> (8 * i));
}

} // namespace kvtest
