#pragma once
// The guide markers of every window, from "data\guidedata.dat": 96 records
// a window, record k of window w drawn with guide text k of window w
// (GetGuideText, text/LanguageText.h) while the window's guide is shown.
// The table starts empty (no markers); the game reads the file and never
// writes it.
#include "core/WindowIds.h"
#include "text/TextTables.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace os {
class ByteWriter;
}

struct GuideRecord {
    // The marker's point (left, top) and the end of its pointer line
    // (right, bottom), relative to the marker's anchor.
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    uint8_t colourFlag; // 1: a red balloon
};
static_assert(sizeof(GuideRecord) == 20);

// A block for every window (kWindowCount), a record for every guide text of
// the window (kGuideRecordsPerWindow).
// A record's size in the file: the four ints, the flag and three zero bytes.
inline constexpr size_t kGuideRecordFileSize = 20;
using GuideBlock = std::array<GuideRecord, kGuideRecordsPerWindow>;

extern std::array<GuideBlock, kWindowCount> GuideDataTable;

// Entry w is the place in the file of window w's block.
extern const std::array<uint8_t, kWindowCount> GuideWindowOrder;

// Record k of window w; an empty record outside the table.
const GuideRecord& GetGuideRecord(int window, int record);
// Empties the table (tests).
void ResetGuideData();

inline constexpr uint32_t kGuideFileVersion = 1;
inline constexpr size_t kGuideFileSize = 4 + size_t(kWindowCount) * kGuideRecordsPerWindow * kGuideRecordFileSize;

// Takes a guide file's bytes: version 1, then the blocks in file order. A
// short file gives empty records for what it does not hold; bytes past the
// last block are not read. 1 when taken; 0, the table unchanged, for
// another version.
[[nodiscard]] int ReadGuideData(std::span<const uint8_t> file);
// Appends the guide file (version, blocks in file order, zero padding). 1.
int WriteGuideData(os::ByteWriter& out);
// Reads the file at a native path with ReadGuideData: 1 when read, 0 when it
// cannot be read or is refused (the reason is logged).
int LoadGuideData(const std::string& path);
// Writes the file at a native path, replacing an existing one only once the
// whole new file is on disk. 1 on success.
[[nodiscard]] int SaveGuideData(const std::string& path);
