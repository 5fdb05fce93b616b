#pragma once
// The screen-item records of the construction palettes, from
// "data\itemdata.dat": 58 groups (item kinds) of 32 records of 64 bytes, the
// starting state of the items the window contents lay out and turn. This
// table handles them as bytes but for the state byte (the item's
// direction), which loading clears. The table starts empty.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace os {
class ByteWriter;
}

inline constexpr int kItemGroupCount = 58;
inline constexpr int kItemsPerGroup = 32;
inline constexpr size_t kItemRecordSize = 64;
// The record's state byte: the direction 0-3 in which the item is offered.
inline constexpr size_t kItemStateByte = 28;

using ItemRecord = std::array<uint8_t, kItemRecordSize>;
using ItemGroup = std::array<ItemRecord, kItemsPerGroup>;
extern std::array<ItemGroup, kItemGroupCount> ItemDataTable;

// Empties the table (tests).
void ResetItemData();

inline constexpr uint32_t kItemFileVersion = 5;
inline constexpr size_t kItemFileSize = 4 + size_t(kItemGroupCount) * kItemsPerGroup * kItemRecordSize;

// Takes an item file's bytes: version 5, then the table as in memory. A
// short file replaces only the bytes it holds; bytes past the table are not
// read; every state byte is cleared. 1 when taken; 0, the table unchanged,
// for another version.
[[nodiscard]] int ReadItemData(std::span<const uint8_t> file);
// Appends the item file (version and table). 1.
int WriteItemData(os::ByteWriter& out);
// Reads the file at a native path with ReadItemData: 1 when read, 0 when it
// cannot be read or is refused (the reason is logged).
int LoadItemData(const std::string& path);
// Writes the file at a native path, replacing an existing one only once the
// whole new file is on disk. 1 on success.
[[nodiscard]] int SaveItemData(const std::string& path);
