// Fuzz target for the item file "data\itemdata.dat".
//
// Input: one mode byte, then
//   even mode: the bytes are the file as they are;
//   odd mode:  a version-5 file of full size whose table is the bytes
//              repeated.
// A file is taken exactly when it starts with version 5; then the table
// holds the file's bytes where the file has them and its earlier bytes
// elsewhere, with every state byte cleared. A refused file changes nothing.
#include "FuzzStretch.h"
#include "ui/ItemData.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

constexpr std::uint8_t kEarlier = 0xC3; // what the table held before

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static std::vector<std::uint8_t> file;
    VersionedFileFromInput(data, size, kItemFileVersion, kItemFileSize, file);

    for (ItemGroup& group : ItemDataTable)
        for (ItemRecord& record : group) record.fill(kEarlier);
    const int taken = ReadItemData(file);
    const bool valid = file.size() >= 4 && file[0] == kItemFileVersion && file[1] == 0 && file[2] == 0 && file[3] == 0;
    if (taken != (valid ? 1 : 0)) std::abort();
    // The table that should be there, byte for byte.
    static std::vector<std::uint8_t> expected;
    expected.assign(kItemFileSize - 4, kEarlier);
    if (taken) {
        if (file.size() > 4) std::memcpy(expected.data(), file.data() + 4, std::min(file.size(), kItemFileSize) - 4);
        for (std::size_t at = kItemStateByte; at < expected.size(); at += kItemRecordSize) expected[at] = 0;
    }
    if (std::memcmp(ItemDataTable.data(), expected.data(), expected.size()) != 0) std::abort();
    return 0;
}
