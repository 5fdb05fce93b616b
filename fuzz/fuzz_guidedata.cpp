// Fuzz target for the guide file "data\guidedata.dat".
//
// Input: one mode byte, then
//   even mode: the bytes are the file as they are;
//   odd mode:  a version-1 file of full size whose blocks are the bytes
//              repeated.
// A file is taken exactly when it starts with version 1; then record k of
// window w is record k of file block GuideWindowOrder[w] (zero where the
// file ends early, padding dropped). A refused file changes nothing.
#include "FuzzStretch.h"
#include "ui/GuideData.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

std::int32_t VersionOf(const std::vector<std::uint8_t>& file) {
    return std::int32_t(std::uint32_t(file[0]) | std::uint32_t(file[1]) << 8 | std::uint32_t(file[2]) << 16 |
        std::uint32_t(file[3]) << 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static std::vector<std::uint8_t> file;
    VersionedFileFromInput(data, size, kGuideFileVersion, kGuideFileSize, file);

    // A marker that a refused file must leave in place.
    ResetGuideData();
    GuideDataTable[69][5] = {1, 2, 3, 4, 1};
    const int taken = ReadGuideData(file);
    const bool valid = file.size() >= 4 && VersionOf(file) == std::int32_t(kGuideFileVersion);
    if (taken != (valid ? 1 : 0)) std::abort();
    if (!taken) {
        const GuideRecord& r = GuideDataTable[69][5];
        if (r.left != 1 || r.top != 2 || r.right != 3 || r.bottom != 4 || r.colourFlag != 1) std::abort();
        return 0;
    }
    // The file as far as it goes, zeros after: each record's four ints and
    // flag are its first 17 bytes (little-endian, like the table's fields).
    static std::vector<std::uint8_t> padded;
    padded.assign(file.begin(), file.begin() + std::ptrdiff_t(std::min(file.size(), kGuideFileSize)));
    padded.resize(kGuideFileSize, 0);
    constexpr std::size_t kRecordFields = 4 * sizeof(std::int32_t) + 1;
    constexpr std::size_t kBlockBytes = std::size_t(kGuideRecordsPerWindow) * kGuideRecordFileSize;
    for (int w = 0; w < kWindowCount; ++w) {
        const std::uint8_t* block = padded.data() + 4 + GuideWindowOrder[std::size_t(w)] * kBlockBytes;
        for (int k = 0; k < kGuideRecordsPerWindow; ++k)
            if (std::memcmp(&GuideDataTable[std::size_t(w)][std::size_t(k)],
                    block + std::size_t(k) * kGuideRecordFileSize, kRecordFields) != 0)
                std::abort();
    }
    return 0;
}
