/*
 * Holds a fixed table of item records and converts it to and from a versioned byte image. Both
 * readers parse into a copy of the live table and assign it back only after the parse succeeds, so
 * a refused file changes nothing. Saving builds the whole image in memory before it replaces the
 * file.
 */
#include "ui/ItemData.h"

#include "platform/os/ByteIO.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Log.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Larger files than this are not item files at all.
constexpr uint64_t kItemFileCap = 1024 * 1024;
constexpr size_t kItemTableBytes = kItemFileSize - 4;

using ItemTable = std::array<ItemGroup, kItemGroupCount>;
// 58 x 32 x 64 = 118784 bytes with no padding, so the records can be read and written back to
// back.
static_assert(sizeof(ItemTable) == kItemTableBytes);

// Why a file was refused, for the log; null when it was taken. `loaded`
// starts as the current table: a short file replaces only what it holds.
const char* ParseItemFile(std::span<const uint8_t> file, ItemTable& loaded) {
    os::ByteReader reader(file);
    const uint32_t version = reader.u32();
    // The reasons are worded to follow the path in LoadItemData's log line.
    if (!reader.ok()) return "is cut short";
    if (version != kItemFileVersion) return "has another version";
    for (ItemGroup& group : loaded)
        for (ItemRecord& record : group) {
            // A 100-byte file has 96 bytes after the version: 64 fill the first record, 32 half of
            // the second, and n is 0 from there on.
            const size_t n = std::min(reader.remaining(), record.size());
            (void)reader.bytes(record.data(), n); // n is what is left
            // Runs even when n is 0, so records a short file does not reach lose their old
            // direction too.
            record[kItemStateByte] = 0;
        }
    return nullptr;
}

} // namespace

std::array<ItemGroup, kItemGroupCount> ItemDataTable{};

void ResetItemData() { ItemDataTable = {}; }

int ReadItemData(std::span<const uint8_t> file) {
    auto loaded = std::make_unique<ItemTable>(ItemDataTable);
    if (ParseItemFile(file, *loaded)) return 0;
    ItemDataTable = *loaded;
    return 1;
}

int WriteItemData(os::ByteWriter& out) {
    out.u32(kItemFileVersion);
    for (const ItemGroup& group : ItemDataTable)
        for (const ItemRecord& record : group) out.bytes(record.data(), record.size());
    return 1;
}

// Calls ParseItemFile itself, because ReadItemData returns no reason to log.
int LoadItemData(const std::string& path) {
    std::vector<uint8_t> bytes;
    const os::FileReadResult read = os::ReadRegularFile(path, kItemFileCap, bytes);
    if (read != os::FileReadResult::Ok) {
        KV_LOG_WARN("items", "%s %s; the screen items stay as they are", path.c_str(), os::DescribeFileRead(read));
        return 0;
    }
    auto loaded = std::make_unique<ItemTable>(ItemDataTable);
    if (const char* why = ParseItemFile(bytes, *loaded)) {
        KV_LOG_WARN("items", "%s %s; the screen items stay as they are", path.c_str(), why);
        return 0;
    }
    if (bytes.size() < kItemFileSize)
        KV_LOG_WARN("items", "%s is cut short (%zu of %zu bytes); the items past its end keep their values",
            path.c_str(), bytes.size(), kItemFileSize);
    ItemDataTable = *loaded;
    return 1;
}

int SaveItemData(const std::string& path) {
    os::ByteWriter out;
    (void)WriteItemData(out); // a growing writer cannot fail
    if (!os::ReplaceFileBytes(path, out.buffer())) {
        KV_LOG_WARN("items", "cannot write %s", path.c_str());
        return 0;
    }
    return 1;
}
