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

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

std::uint8_t ByteAt(const std::vector<std::uint8_t>& file, std::size_t at) { return at < file.size() ? file[at] : 0; }

std::int32_t FieldAt(const std::vector<std::uint8_t>& file, std::size_t at) {
    return std::int32_t(std::uint32_t(ByteAt(file, at)) | std::uint32_t(ByteAt(file, at + 1)) << 8 |
        std::uint32_t(ByteAt(file, at + 2)) << 16 | std::uint32_t(ByteAt(file, at + 3)) << 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> body(data + 1, size - 1);
    static std::vector<std::uint8_t> file;
    if (data[0] % 2 == 0) {
        file.assign(body.begin(), body.end());
    } else {
        std::vector<std::uint8_t> blocks;
        StretchInto(body, kGuideFileSize - 4, blocks);
        file = {std::uint8_t(kGuideFileVersion), 0, 0, 0};
        file.insert(file.end(), blocks.begin(), blocks.end());
    }

    // A marker that a refused file must leave in place.
    ResetGuideData();
    GuideDataTable[69][5] = {1, 2, 3, 4, 1};
    const int taken = ReadGuideData(file);
    const bool valid = file.size() >= 4 && FieldAt(file, 0) == std::int32_t(kGuideFileVersion);
    if (taken != (valid ? 1 : 0)) std::abort();
    if (!taken) {
        const GuideRecord& r = GuideDataTable[69][5];
        if (r.left != 1 || r.top != 2 || r.right != 3 || r.bottom != 4 || r.colourFlag != 1) std::abort();
        return 0;
    }
    for (int w = 0; w < kWindowCount; ++w)
        for (int k = 0; k < kGuideRecordsPerWindow; ++k) {
            const std::size_t at = 4 +
                (std::size_t(GuideWindowOrder[std::size_t(w)]) * kGuideRecordsPerWindow + std::size_t(k)) *
                    kGuideRecordFileSize;
            const GuideRecord& r = GetGuideRecord(w, k);
            if (r.left != FieldAt(file, at) || r.top != FieldAt(file, at + 4) || r.right != FieldAt(file, at + 8) ||
                r.bottom != FieldAt(file, at + 12) || r.colourFlag != ByteAt(file, at + 16))
                std::abort();
        }
    return 0;
}
