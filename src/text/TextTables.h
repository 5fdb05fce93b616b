#pragma once
// The language text tables as data: the layout of the language text file's
// 56 blocks, one complete set of tables (TextTableData), the reader and
// writer of the file's inflated image, and the readable source the install
// builder and the program's built-in Japanese texts are made from.
//
// Image: a u32 leading word, then the 56 blocks in order, no separators,
// 425,694 bytes in all. Texts are little-endian UTF-16. The four pointer
// tables (A: structure and item names; B: the window texts, 149 rows of 102;
// C: the guide texts, 149 windows of 96; N: the event notices, 8 groups of
// 40) are stored as u32 offsets in UTF-16 units into a pool of texts.
//
// Source: UTF-8 lines "key = text"; '#' starts a comment line. Keys:
//   <block>.<index>   a field of a fixed block (1.0, 34.9, 52.3 ...)
//   A.<entry>         structure and item names
//   B.<row>.<column>  window texts
//   C.<window>.<n>    guide texts
//   N.<group>.<n>     event notices
// Escapes: \n new line, \t tab, \s space (for leading or trailing spaces,
// which are trimmed otherwise), \\ backslash. Block 1 takes "month day class"
// (a holiday), block 15 a number, block 21 the adviser's title.
#include "text/SaveLoadMessages.h"

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kLanguageTextImageBytes = 425'694;
inline constexpr int kLanguageTextBlockCount = 56;

enum class TextBlockKind : std::uint8_t {
    Texts,       // `count` zero-terminated fields of `units` UTF-16 units
    Holidays,    // 24 records {used, month, day, class}
    Numbers,     // `count` int32
    OldPointers, // the pointers of table A as they once lay in memory; not read
    Offsets,     // u32 offsets of pointer table `table`
    Pool,        // the text pool of pointer table `table`
    Speakers,    // 8 records {int32, int32, 24 units of title}
    SaveLoad,    // the saved-game message table (28 × 251 units)
};

enum PointerTableId : std::uint8_t { kTableA = 0, kTableB = 1, kTableC = 2, kTableN = 3, kPointerTableCount = 4 };

struct TextBlockLayout {
    std::uint32_t bytes;
    TextBlockKind kind;
    std::uint16_t count;
    std::uint16_t units;
    std::uint8_t table; // pointer table of an Offsets or Pool block
};

// Layout of block 1-56 (a zero layout for other numbers).
const TextBlockLayout& GetTextBlockLayout(int block);
// Where a Texts block starts in TextTableData::texts.
std::size_t TextBlockStart(int block);

inline constexpr std::array<std::uint32_t, kPointerTableCount> kPointerTableEntries = {3'712, 15'198, 14'304, 320};
inline constexpr std::array<std::uint32_t, kPointerTableCount> kPointerTablePoolUnits = {
    10'000, 24'000, 28'000, 28'000};
inline constexpr int kWindowTextColumns = 102;
inline constexpr int kGuideRecordsPerWindow = 96;
inline constexpr int kNoticeEntriesPerGroup = 40;
inline constexpr std::size_t kFixedTextUnits = 41'003; // every Texts block together

struct SpeakerRecord {
    std::int32_t value0 = 0;
    std::int32_t value1 = 0;
    std::array<char16_t, 24> title{};
    bool operator==(const SpeakerRecord&) const = default;
};

// One whole set of language texts (without the saved-game messages, whose
// live table belongs to the saved-game code).
struct TextTableData {
    std::uint32_t leadingWord = 1;
    std::array<std::uint8_t, 96> holidays{};
    std::array<std::int32_t, 25> builtInNames{};
    std::array<SpeakerRecord, 8> speakers{};
    std::array<char16_t, kFixedTextUnits> texts{};
    std::array<std::uint32_t, 3'712> offsetsA{};
    std::array<std::uint32_t, 15'198> offsetsB{};
    std::array<std::uint32_t, 14'304> offsetsC{};
    std::array<std::uint32_t, 320> offsetsN{};
    std::array<char16_t, 10'000> poolA{};
    std::array<char16_t, 24'000> poolB{};
    std::array<char16_t, 28'000> poolC{};
    std::array<char16_t, 28'000> poolN{};

    std::span<std::uint32_t> Offsets(int table);
    std::span<const std::uint32_t> Offsets(int table) const;
    std::span<char16_t> Pool(int table);
    std::span<const char16_t> Pool(int table) const;
    // Field `index` of a Texts block (empty span for a bad block or index).
    std::span<char16_t> Field(int block, int index);
    std::span<const char16_t> Field(int block, int index) const;
    // The text of entry `index` of a pointer table; empty for a bad index.
    const char16_t* PoolText(int table, std::size_t index) const;

    bool operator==(const TextTableData&) const = default;
};

// 1 when an inflated image of `size` bytes has the image's size; else 0 and
// `error` says so.
[[nodiscard]] int CheckLanguageTextImageSize(std::size_t size, std::string* error);
// Reads an inflated image into the tables. Every field is cut at its last
// unit, every offset must lie inside its pool with the text ending there.
// 1 on success; 0 (and `error` set) for an image of the wrong size or a bad
// offset, in which case `out` and `messages` may be half written.
[[nodiscard]] int ParseLanguageTextImage(
    std::span<const std::uint8_t> image, TextTableData& out, SaveLoadMessageTable& messages, std::string* error);
// The inflated image of a set of tables (leading word 1).
std::vector<std::uint8_t> WriteLanguageTextImage(const TextTableData& data, const SaveLoadMessageTable& messages);

// ----- source files -----

struct LanguageTextKey {
    char table = 0;          // 'F' a fixed block, or 'A', 'B', 'C', 'N'
    int block = 0;           // the block of an 'F' key
    std::uint32_t index = 0; // the field, or the flat entry of a pointer table
    auto operator<=>(const LanguageTextKey&) const = default;
};

struct LanguageTextValue {
    std::u16string text;
    int line = 0;
};

using LanguageTextSource = std::map<LanguageTextKey, LanguageTextValue>;

// Parses source text into `out` (added to what it holds; a key given twice
// in one text is an error). 1 on success; 0 with the line in `error`.
[[nodiscard]] int ParseLanguageTextSource(std::string_view text, LanguageTextSource& out, std::string* error);
// Builds tables from a source: every text not given stays empty; the
// saved-game messages not given keep what `messages` holds. 0 when a text
// is too long for its field, a number is malformed or a pool overflows.
[[nodiscard]] int PackLanguageTextSource(
    const LanguageTextSource& source, TextTableData& out, SaveLoadMessageTable& messages, std::string* error);
// The key text of a key ("34.9", "B.77.84").
std::string FormatLanguageTextKey(const LanguageTextKey& key);

// The source of the program's built-in Japanese texts (data/lang/gtjpn.txt,
// compiled in).
std::string_view GetBuiltInLanguageTextSource();
