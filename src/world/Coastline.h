#pragma once
// The coastline table: for every shape of a cell that reaches below the sea
// surface, the coast texture that draws its shore and two bytes that tell the
// tile drawing how to lay it (rotation and flip).
//
// The table comes from "DATA\COASTLINE.DAT", a plain run of 16-byte records:
//   offset 0   u32  shape key (CoastlineKey)
//   offset 4   8 bytes, not read
//   offset 12  u8   coast value 1 (land cell byte 10)
//   offset 13  u8   coast value 2 (land cell byte 11)
//   offset 14  u16  land texture number ("Graphics\land\T%04d.tga")
// LoadFromBytes takes the record count as the length / 16 (a remainder is
// ignored). The file read by Load must be a whole, non-empty run of records
// whose keys are shape keys (0 to kCoastlineMaxKey); anything else is
// reported as damaged and not taken. The record count is
// also the size of the land's coast texture table, so a record whose texture
// number is not below the count would name a slot that does not exist: such
// a record is dropped when the table is built (it never matches a key).
#include "core/ChangeStamp.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kCoastlineFile = "DATA\\COASTLINE.DAT";
inline constexpr std::size_t kCoastlineRecordSize = 16;
inline constexpr uint32_t kCoastlineBuckets = 1071;
// 17^4: the second half of the key range, for cells split by the diagonal
// from corner 1 to corner 3.
inline constexpr uint32_t kCoastlineDiagonalOffset = 83521;
// Largest key: all corners 16 on diagonal 1.
inline constexpr uint32_t kCoastlineMaxKey = 2 * kCoastlineDiagonalOffset - 1;
// The file holds at most one record per shape key (plus repeats, which a
// written file has no reason to carry): a longer one is not read.
inline constexpr std::size_t kMaxCoastlineFileSize = std::size_t(kCoastlineMaxKey + 1) * kCoastlineRecordSize;

struct CoastlineRecord {
    uint32_t key = 0;
    uint8_t coastValue1 = 0;
    uint8_t coastValue2 = 0;
    uint16_t texture = 0;
};

// A corner height rounded up to a whole level and capped at 16 (0, 4, 8, 12
// or 16): coast shapes only tell apart the depths down to two levels.
constexpr uint32_t CoastlineCornerStep(uint32_t height) {
    const uint32_t rounded = (height + 3) & ~3u;
    return rounded < 16 ? rounded : 16;
}

// The shape key of a cell from its corner heights (corners 0 to 3) and its
// diagonal byte.
constexpr uint32_t CoastlineKey(uint32_t h0, uint32_t h1, uint32_t h2, uint32_t h3, uint32_t diagonal) {
    const uint32_t key =
        ((CoastlineCornerStep(h0) * 17 + CoastlineCornerStep(h1)) * 17 + CoastlineCornerStep(h2)) * 17 +
        CoastlineCornerStep(h3);
    return diagonal == 1 ? key + kCoastlineDiagonalOffset : key;
}

class CCoastlineTable {
public:
    // Builds the table from a file's bytes, replacing what it held. Records
    // are indexed in file order, so a later record with the same key wins.
    void LoadFromBytes(std::span<const uint8_t> bytes);
    // False, with the reason, when a coastline file's bytes cannot be a
    // coastline table: empty, cut short, or a key that is no shape key.
    [[nodiscard]] static bool CheckFile(std::span<const uint8_t> bytes, std::string& problem);
    // Reads the coastline file by its game path. Nothing happens when a file
    // was read already (returns 1). 0 when the file is missing, not a regular
    // file, or damaged (one log line names the file and the cause); the table
    // then stays empty and the next call tries again.
    [[nodiscard]] int Load(std::string_view path = kCoastlineFile);
    // Forgets the file and the index.
    void Clear();

    bool IsLoaded() const { return loaded_; }
    // Number of records in the file (the size of the coast texture table).
    uint32_t RecordCount() const { return uint32_t(records_.size()); }
    // The record in file order (every record, dropped ones included).
    const CoastlineRecord& Record(uint32_t index) const { return records_[index]; }
    // The record the key maps to, or null.
    const CoastlineRecord* Find(uint32_t key) const;

    static uint32_t Bucket(uint32_t key) { return (key / 16) % kCoastlineBuckets; }

    // Names the table's contents: it moves whenever they are cleared or
    // replaced (see ChangeStamp).
    ChangeStamp Stamp() const { return changes_.Stamp(); }

private:
    struct IndexEntry {
        uint32_t key = 0;
        uint32_t keyDiv16 = 0;
        uint32_t record = 0;
    };

    std::vector<CoastlineRecord> records_;
    std::array<std::vector<IndexEntry>, kCoastlineBuckets> buckets_{};
    bool loaded_ = false;
    ChangeCounter changes_;
};
