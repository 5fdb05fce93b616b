/*
 * Converts the language texts between three forms: a binary image of fixed size, the tables in
 * memory, and a source of "key = text" lines. A constant list of block layouts drives both the
 * parsing and the writing of the image, so the two walk the blocks in the same order. Four sets of
 * texts live in pools, each reached through a table of offsets. A source is first parsed into a
 * map of keys, then packed into fixed fields and pools. Parsing and packing return 0 on failure
 * and put a message into an optional error string.
 */
#include "text/TextTables.h"

#include "platform/os/AsciiText.h"
#include "platform/os/ByteIO.h"
#include "platform/os/TextCodec.h"

#include <charconv>
#include <unordered_map>

namespace {

using K = TextBlockKind;

// A block of count fields, each of units UTF-16 units with its terminator: T(19, 31) takes 19 * 31
// * 2 = 1,178 bytes.
constexpr TextBlockLayout T(std::uint16_t count, std::uint16_t units) {
    return {std::uint32_t(count) * units * 2u, K::Texts, count, units, 0};
}

// Blocks 1-56 in file order (index 0 unused).
constexpr std::array<TextBlockLayout, kLanguageTextBlockCount + 1> kLayouts = {{
    {0, K::Texts, 0, 0, 0}, {96, K::Holidays, 24, 0, 0}, // 1 holiday table
    T(19, 31),                                           // 2 goal messages
    T(4, 7),                                             // 3 weather names
    T(6, 28),                                            // 4 performance panel labels
    T(7, 4),                                             // 5 weekday names, Sunday first
    T(12, 4),                                            // 6 month names
    T(2, 3),                                             // 7 AM and PM
    T(3, 9),                                             // 8 points settings
    T(6, 21),                                            // 9 station code texts
    T(8, 14),                                            // 10 timetable stop modes
    T(2, 9),                                             // 11 running directions
    T(4, 14),                                            // 12 cargo work
    T(4, 10),                                            // 13 operating days
    T(14, 7),                                            // 14 month choices
    {100, K::Numbers, 25, 0, 0},                         // 15 built-in names lookup
    T(6, 12),                                            // 16 city sizes
    T(10, 18),                                           // 17 city characters
    T(10, 16),                                           // 18 vehicle types
    {14'848, K::OldPointers, 3'712, 0, 0},               // 19
    T(126, 199),                                         // 20 the 63 stocks: name, description
    {448, K::Speakers, 8, 0, 0},                         // 21 advisers
    {14'848, K::Offsets, 3'712, 0, kTableA}, {20'000, K::Pool, 10'000, 0, kTableA},
    {60'792, K::Offsets, 15'198, 0, kTableB}, {48'000, K::Pool, 24'000, 0, kTableB},
    {57'216, K::Offsets, 14'304, 0, kTableC}, {56'000, K::Pool, 28'000, 0, kTableC},
    {1'280, K::Offsets, 320, 0, kTableN}, {56'000, K::Pool, 28'000, 0, kTableN}, T(1, 51), // 30 load error caption
    T(1, 51),                                                                              // 31 load error text
    T(16, 256),                                                                            // 32 movie capture messages
    T(11, 151),                                                                            // 33 still capture messages
    {14'056, K::SaveLoad, 28, 251, 0},                                                     // 34 saved-game messages
    T(4, 21),                                                                              // 35 game information labels
    T(1, 21),                                  // 36 new-game data window title
    T(70, 44),                                 // 37 vehicle editor
    T(1, 62),                                  // 38 vehicle kit mode name
    T(13, 151),                                // 39 vehicle export errors
    T(3, 31),                                  // 40 train name patterns
    T(1, 51), T(1, 51), T(1, 51),              // 41-43 kit start-up error captions
    T(1, 251), T(1, 251), T(1, 251),           // 44-49 kit start-up error texts
    T(1, 251), T(1, 251), T(1, 251), T(1, 31), // 50 multiple-start caption
    T(1, 81),                                  // 51 multiple-start text
    T(22, 31),                                 // 52 music titles
    T(15, 31),                                 // 53 terrain tools
    T(1, 31),                                  // 54 status text
    T(1, 31),                                  // 55 map initialisation title
    T(1, 31),                                  // 56 map initialisation question
}};

// Starts at 4 for the word in front of the first block. The assertion below ties the layout list
// to the image size, so a changed block cannot slip through unnoticed.
constexpr std::size_t SumBytes() {
    std::size_t sum = 4;
    for (const auto& layout : kLayouts) sum += layout.bytes;
    return sum;
}
static_assert(SumBytes() == kLanguageTextImageBytes);

// Gives each block its first unit in the one array that holds all fixed fields. Blocks 0 and 1 add
// nothing, so block 2 starts at 0, block 3 at 19 * 31 = 589 and block 4 at 589 + 4 * 7 = 617. The
// extra last element is the total.
constexpr std::array<std::size_t, kLanguageTextBlockCount + 2> MakeStarts() {
    std::array<std::size_t, kLanguageTextBlockCount + 2> starts{};
    std::size_t at = 0;
    for (int b = 0; b <= kLanguageTextBlockCount; ++b) {
        starts[b] = at;
        // Blocks of other kinds are stored elsewhere and take no room here; their start is just
        // that of the next block of texts.
        if (kLayouts[b].kind == K::Texts) at += std::size_t(kLayouts[b].count) * kLayouts[b].units;
    }
    starts[kLanguageTextBlockCount + 1] = at;
    return starts;
}
constexpr auto kStarts = MakeStarts();
static_assert(kStarts[kLanguageTextBlockCount + 1] == kFixedTextUnits);
// Two 32-bit values and a title of 24 units make 8 + 48 = 56 bytes; eight such records are the 448
// bytes of block 21.
static_assert(sizeof(SpeakerRecord) == 56);

// The empty text that PoolText returns when it has nothing to point at, so its callers get a
// terminated string and not null.
constexpr char16_t kNoTableText[1] = {0};

void SetError(std::string* error, std::string text) {
    // Callers that do not want the message pass null.
    if (error) *error = std::move(text);
}

} // namespace

const TextBlockLayout& GetTextBlockLayout(int block) {
    // A number out of range gets the unused layout 0, whose count of 0 makes every index invalid
    // for the caller.
    if (block < 1 || block > kLanguageTextBlockCount) return kLayouts[0];
    return kLayouts[std::size_t(block)];
}

std::size_t TextBlockStart(int block) {
    if (block < 1 || block > kLanguageTextBlockCount) return 0;
    return kStarts[std::size_t(block)];
}

std::span<std::uint32_t> TextTableData::Offsets(int table) {
    switch (table) {
    case kTableA: return offsetsA;
    case kTableB: return offsetsB;
    case kTableC: return offsetsC;
    case kTableN: return offsetsN;
    default: return {};
    }
}
std::span<const std::uint32_t> TextTableData::Offsets(int table) const {
    // The other overload only chooses a view and writes nothing, and the result turns back into a
    // read-only span.
    return const_cast<TextTableData*>(this)->Offsets(table);
}
std::span<char16_t> TextTableData::Pool(int table) {
    switch (table) {
    case kTableA: return poolA;
    case kTableB: return poolB;
    case kTableC: return poolC;
    case kTableN: return poolN;
    default: return {};
    }
}
std::span<const char16_t> TextTableData::Pool(int table) const { return const_cast<TextTableData*>(this)->Pool(table); }

std::span<char16_t> TextTableData::Field(int block, int index) {
    const TextBlockLayout& layout = GetTextBlockLayout(block);
    if (layout.kind != K::Texts || layout.count == 0 || index < 0 || index >= layout.count) return {};
    // Field 2 of block 3 starts at 589 + 2 * 7 = 603 and spans 7 units. A wrong block, a block of
    // another kind or an index out of range gave an empty span above.
    return std::span<char16_t>(texts).subspan(TextBlockStart(block) + std::size_t(index) * layout.units, layout.units);
}
std::span<const char16_t> TextTableData::Field(int block, int index) const {
    return const_cast<TextTableData*>(this)->Field(block, index);
}

const char16_t* TextTableData::PoolText(int table, std::size_t index) const {
    const auto offsets = Offsets(table);
    const auto pool = Pool(table);
    // Checks the index before the offset it selects. That a text ends inside its pool is not
    // checked here: ParseLanguageTextImage refuses offsets without a following zero, and code that
    // fills a pool otherwise has to keep that rule.
    if (index >= offsets.size() || offsets[index] >= pool.size()) return kNoTableText;
    return pool.data() + offsets[index];
}

// ----- the image -----

int CheckLanguageTextImageSize(std::size_t size, std::string* error) {
    if (size == kLanguageTextImageBytes) return 1;
    SetError(error,
        "the language text has " + std::to_string(size) + " bytes, not " + std::to_string(kLanguageTextImageBytes));
    return 0;
}

int ParseLanguageTextImage(
    std::span<const std::uint8_t> image, TextTableData& out, SaveLoadMessageTable& messages, std::string* error) {
    // A wrong size is refused before anything is written. Later failures return with out and
    // messages partly overwritten, so the caller must not use them then.
    if (!CheckLanguageTextImageSize(image.size(), error)) return 0;
    os::ByteReader r(image);
    // Kept as read, so that WriteLanguageTextImage can put the same word back.
    out.leadingWord = r.u32();
    // The pools come after their offsets; the offsets are checked once the
    // pool is read.
    for (int block = 1; block <= kLanguageTextBlockCount; ++block) {
        const TextBlockLayout& layout = GetTextBlockLayout(block);
        switch (layout.kind) {
        case K::Texts:
            for (int i = 0; i < layout.count; ++i) {
                auto field = out.Field(block, i);
                for (char16_t& unit : field) unit = char16_t(r.u16());
                // Forces a terminator; a field filled to its last unit loses that unit. Every
                // block of this kind has at least two units to a field, so back() exists.
                field.back() = 0;
            }
            break;
        case K::Holidays: r.bytes(out.holidays.data(), out.holidays.size()); break;
        case K::Numbers:
            for (auto& value : out.builtInNames) value = r.i32();
            break;
        // These bytes are passed over and not kept; the writer puts zeros in their place, so an
        // image read and written again may differ here.
        case K::OldPointers: r.skip(layout.bytes); break;
        case K::Speakers:
            for (auto& speaker : out.speakers) {
                speaker.value0 = r.i32();
                speaker.value1 = r.i32();
                for (char16_t& unit : speaker.title) unit = char16_t(r.u16());
                speaker.title.back() = 0;
            }
            break;
        case K::Offsets:
            // Only stored for now: each offsets block stands directly before the pool block with
            // the same table number.
            for (auto& offset : out.Offsets(layout.table)) offset = r.u32();
            break;
        case K::Pool: {
            auto pool = out.Pool(layout.table);
            for (char16_t& unit : pool) unit = char16_t(r.u16());
            // Each offset must start a text that ends inside the pool: mark
            // the units from which a zero is reachable.
            std::vector<bool> ends(pool.size() + 1, false);
            // Runs from the back, so each unit knows the answer for the one after it. In a pool of
            // x, 0, y the marks are true, true, false: a text may start at 0 or 1, but one at 2
            // would have no end. The extra mark behind the pool stays false.
            for (std::size_t i = pool.size(); i-- > 0;) ends[i] = pool[i] == 0 || ends[i + 1];
            const auto offsets = out.Offsets(layout.table);
            for (std::size_t i = 0; i < offsets.size(); ++i) {
                // Has to come before the look into ends, which has no mark for an offset far
                // beyond the pool. The message names block - 1 because the offsets were in the
                // block before.
                if (offsets[i] >= pool.size()) {
                    SetError(error,
                        "block " + std::to_string(block - 1) + ": entry " + std::to_string(i) +
                            " lies outside its pool");
                    return 0;
                }
                if (!ends[offsets[i]]) {
                    SetError(error,
                        "block " + std::to_string(block) + ": the text of entry " + std::to_string(i) +
                            " runs past the end of its pool");
                    return 0;
                }
            }
            break;
        }
        case K::SaveLoad:
            for (auto& text : messages) {
                for (char16_t& unit : text) unit = char16_t(r.u16());
                text.back() = 0;
            }
            break;
        }
    }
    // The total size was compared at the start, so this catches a block whose loop reads a
    // different number of bytes than its layout states.
    if (!r.ok() || !r.atEnd()) {
        SetError(error, "the language text's blocks do not fill its image");
        return 0;
    }
    return 1;
}

// Mirrors ParseLanguageTextImage block by block; a change to what one of them reads or writes for
// a kind needs the same change in the other. Fields and pools are written at full length,
// including the units behind a terminator.
std::vector<std::uint8_t> WriteLanguageTextImage(const TextTableData& data, const SaveLoadMessageTable& messages) {
    os::ByteWriter w;
    w.u32(data.leadingWord);
    for (int block = 1; block <= kLanguageTextBlockCount; ++block) {
        const TextBlockLayout& layout = GetTextBlockLayout(block);
        switch (layout.kind) {
        case K::Texts:
            for (int i = 0; i < layout.count; ++i)
                for (char16_t unit : data.Field(block, i)) w.u16(unit);
            break;
        case K::Holidays: w.bytes(data.holidays.data(), data.holidays.size()); break;
        case K::Numbers:
            for (auto value : data.builtInNames) w.i32(value);
            break;
        // Keeps the later blocks at their places, although the contents of this one are not held
        // in memory.
        case K::OldPointers: w.zeros(layout.bytes); break;
        case K::Speakers:
            for (const auto& speaker : data.speakers) {
                w.i32(speaker.value0);
                w.i32(speaker.value1);
                for (char16_t unit : speaker.title) w.u16(unit);
            }
            break;
        case K::Offsets:
            for (auto offset : data.Offsets(layout.table)) w.u32(offset);
            break;
        case K::Pool:
            for (char16_t unit : data.Pool(layout.table)) w.u16(unit);
            break;
        case K::SaveLoad:
            for (const auto& text : messages)
                for (char16_t unit : text) w.u16(unit);
            break;
        }
    }
    return w.take();
}

// ----- source files -----

namespace {

bool ParseNumber(std::string_view s, long long& out) {
    s = os::TrimBlanks(s, os::kLineBlanks);
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    // The whole text must be used up: "12x" fails although out already holds 12 by then. A number
    // too large for the type fails through ec, and a leading plus sign is not accepted.
    return ec == std::errc() && ptr == end;
}

// Splits "a.b.c" into numbers after the table letter.
bool ParseKey(std::string_view key, LanguageTextKey& out) {
    std::vector<long long> parts;
    char table = 'F';
    // A key without a letter, such as "2.5", means block 2, entry 5. A letter must be followed by
    // a dot: "A.7" is entry 7 of table A, while "A7" is refused.
    if (!key.empty() && (key[0] == 'A' || key[0] == 'B' || key[0] == 'C' || key[0] == 'N')) {
        table = key[0];
        if (key.size() < 2 || key[1] != '.') return false;
        key.remove_prefix(2);
    }
    while (true) {
        const std::size_t dot = key.find('.');
        long long n = 0;
        // An empty part does not parse, so "2..5" and "2." both fail. The upper limit bounds the
        // numbers before they are multiplied and narrowed below.
        if (!ParseNumber(key.substr(0, dot), n) || n < 0 || n > 1'000'000) return false;
        parts.push_back(n);
        if (dot == std::string_view::npos) break;
        key.remove_prefix(dot + 1);
    }
    out.table = table;
    out.block = 0;
    switch (table) {
    case 'F':
        if (parts.size() != 2 || parts[0] < 1 || parts[0] > kLanguageTextBlockCount) return false;
        out.block = int(parts[0]);
        // The entry is not compared with the block's count here; PackLanguageTextSource does that.
        // The entries of the lettered tables are checked in this function, because packing uses
        // them as indexes without another check.
        out.index = std::uint32_t(parts[1]);
        return true;
    case 'A':
        if (parts.size() != 1 || parts[0] >= kPointerTableEntries[kTableA]) return false;
        out.index = std::uint32_t(parts[0]);
        return true;
    case 'B':
        // The column must stay below the row length; otherwise two different keys would name the
        // same entry.
        if (parts.size() != 2 || parts[1] >= kWindowTextColumns) return false;
        // Row and column become one running index; FormatLanguageTextKey divides it again to get
        // the same key back.
        out.index = std::uint32_t(parts[0] * kWindowTextColumns + parts[1]);
        return out.index < kPointerTableEntries[kTableB];
    case 'C':
        if (parts.size() != 2 || parts[1] >= kGuideRecordsPerWindow) return false;
        out.index = std::uint32_t(parts[0] * kGuideRecordsPerWindow + parts[1]);
        return out.index < kPointerTableEntries[kTableC];
    case 'N':
        if (parts.size() != 2 || parts[1] >= kNoticeEntriesPerGroup) return false;
        out.index = std::uint32_t(parts[0] * kNoticeEntriesPerGroup + parts[1]);
        return out.index < kPointerTableEntries[kTableN];
    default: return false;
    }
}

bool Unescape(std::string_view in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out.push_back(in[i]);
            continue;
        }
        // A backslash as the last character has nothing to escape.
        if (++i == in.size()) return false;
        switch (in[i]) {
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        // Blanks at either end of a text are trimmed before this runs, so "\s" is the way to keep
        // one there: "\sAM" gives " AM".
        case 's': out.push_back(' '); break;
        case '\\': out.push_back('\\'); break;
        default: return false;
        }
    }
    return true;
}

// True for well-formed UTF-8 (the converter would turn anything else into
// replacement characters silently).
bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int more = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            // The lead byte tells how many bytes follow and supplies the top bits. E3 81 82 starts
            // with 3, then gives 3 * 64 + 1 = 193 and 193 * 64 + 2 = 12354, which is U+3042.
            more = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Refuses a sequence cut off by the end of the text before its missing bytes are read.
        if (i + std::size_t(more) >= s.size()) return false;
        for (int k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(s[i + std::size_t(k)]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Refuses values written with more bytes than they need, values above 10FFFF and
        // surrogates. C0 80, for example, decodes to 0, which belongs in a single byte.
        if ((more == 1 && cp < 0x80) || (more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += std::size_t(more) + 1;
    }
    return true;
}

// These two lines are the ends of a C++ raw string literal. Both must stay as they stand in the
// source files, or a file read as plain text would fail on its first or last line.
constexpr std::string_view kFrameOpen = "R\"KVLANG(";
constexpr std::string_view kFrameClose = ")KVLANG\"";

} // namespace

// The reverse of ParseKey, used to name entries in error messages: block 2, index 5 gives "2.5".
std::string FormatLanguageTextKey(const LanguageTextKey& key) {
    switch (key.table) {
    case 'F': return std::to_string(key.block) + "." + std::to_string(key.index);
    case 'A': return "A." + std::to_string(key.index);
    case 'B':
        return "B." + std::to_string(key.index / kWindowTextColumns) + "." +
            std::to_string(key.index % kWindowTextColumns);
    case 'C':
        return "C." + std::to_string(key.index / kGuideRecordsPerWindow) + "." +
            std::to_string(key.index % kGuideRecordsPerWindow);
    case 'N':
        return "N." + std::to_string(key.index / kNoticeEntriesPerGroup) + "." +
            std::to_string(key.index % kNoticeEntriesPerGroup);
    default: return "?";
    }
}

int ParseLanguageTextSource(std::string_view text, LanguageTextSource& out, std::string* error) {
    // Entries gather here first, so a bad line leaves out untouched.
    LanguageTextSource parsed;
    int lineNumber = 0;
    std::string value;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // A last line without a line break takes all that is left, which ends the loop.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++lineNumber;
        const std::string_view trimmed = os::TrimBlanks(line, os::kLineBlanks);
        // The first and last lines frame the file as a string the program
        // compiles in.
        if (trimmed.empty() || trimmed[0] == '#' || trimmed == kFrameOpen || trimmed == kFrameClose) continue;
        // The first "=" separates, so a text may contain further ones.
        const std::size_t eq = line.find('=');
        LanguageTextKey key;
        if (eq == std::string_view::npos || !ParseKey(os::TrimBlanks(line.substr(0, eq), os::kLineBlanks), key)) {
            SetError(error, "line " + std::to_string(lineNumber) + ": expected \"key = text\" with a valid key");
            return 0;
        }
        // Trimmed before the escapes are resolved; the other order would remove the blanks that
        // "\s" is meant to keep.
        const std::string_view raw = os::TrimBlanks(line.substr(eq + 1), os::kLineBlanks);
        if (!IsUtf8(raw) || !Unescape(raw, value)) {
            SetError(error, "line " + std::to_string(lineNumber) + ": bad UTF-8 or escape");
            return 0;
        }
        // An existing key is not replaced, which is how a repeat within one source is found. The
        // line number stays with the text for the messages of PackLanguageTextSource.
        if (!parsed.emplace(key, LanguageTextValue{os::Utf8ToUtf16(value), lineNumber}).second) {
            SetError(error, "line " + std::to_string(lineNumber) + ": " + FormatLanguageTextKey(key) + " given twice");
            return 0;
        }
    }
    // Entries already in out are replaced and the others stay, so a second source can be laid over
    // a first.
    for (auto& [parsedKey, parsedValue] : parsed) out.insert_or_assign(parsedKey, std::move(parsedValue));
    return 1;
}

int PackLanguageTextSource(
    const LanguageTextSource& source, TextTableData& out, SaveLoadMessageTable& messages, std::string* error) {
    // The tables start afresh, but messages is not reset: a saved-game text the source does not
    // give keeps what it held. A failure further down leaves both partly filled.
    out = TextTableData{};
    // Holds pointers to the texts in source, which therefore must not change until the pools are
    // packed at the end.
    std::array<std::vector<std::pair<std::uint32_t, const std::u16string*>>, kPointerTableCount> tableTexts;
    for (const auto& [key, value] : source) {
        const std::string where = "line " + std::to_string(value.line) + " (" + FormatLanguageTextKey(key) + "): ";
        const std::u16string& text = value.text;
        if (key.table != 'F') {
            const int table = key.table == 'A' ? kTableA
                : key.table == 'B'             ? kTableB
                : key.table == 'C'             ? kTableC
                                               : kTableN;
            tableTexts[std::size_t(table)].emplace_back(key.index, &text);
            continue;
        }
        const TextBlockLayout& layout = GetTextBlockLayout(key.block);
        // Needed before the index is used on the arrays below, since ParseKey accepts any entry
        // number for a block.
        if (key.index >= layout.count) {
            SetError(error, where + "no such entry in the block");
            return 0;
        }
        switch (layout.kind) {
        case K::Texts: {
            auto field = out.Field(key.block, int(key.index));
            // Equal length is refused too, as one unit belongs to the terminator: a field of 4
            // units takes 3. The terminator itself is not written but left from the fresh table.
            if (text.size() >= field.size()) {
                SetError(error, where + "longer than " + std::to_string(field.size() - 1) + " units");
                return 0;
            }
            std::copy(text.begin(), text.end(), field.begin());
            break;
        }
        case K::SaveLoad: {
            auto& field = messages[key.index];
            if (text.size() >= field.size()) {
                SetError(error, where + "longer than 250 units");
                return 0;
            }
            // This table was not reset above, so without the fill the end of a longer old text
            // would remain behind a shorter new one.
            field.fill(0);
            std::copy(text.begin(), text.end(), field.begin());
            break;
        }
        case K::Speakers: {
            // A source can set only the title; value0 and value1 keep what the fresh table gave
            // them.
            auto& title = out.speakers[key.index].title;
            if (text.size() >= title.size()) {
                SetError(error, where + "longer than 23 units");
                return 0;
            }
            std::copy(text.begin(), text.end(), title.begin());
            break;
        }
        case K::Numbers: {
            long long n = 0;
            // Parsed in a wider type first, so a number outside 32 bits is reported and not
            // wrapped.
            if (!ParseNumber(os::Utf16ToUtf8(text), n) || n < INT32_MIN || n > INT32_MAX) {
                SetError(error, where + "expected a number");
                return 0;
            }
            out.builtInNames[key.index] = std::int32_t(n);
            break;
        }
        case K::Holidays: {
            // "month day class"
            const std::string s = os::Utf16ToUtf8(text);
            long long v[3] = {};
            std::size_t at = 0;
            bool ok = true;
            for (long long& n : v) {
                while (at < s.size() && s[at] == ' ') ++at;
                // When no blank follows, find returns npos and min turns it into the end of the
                // text. With fewer than three numbers the piece is empty, which ParseNumber
                // refuses.
                const std::size_t end = std::min(s.find(' ', at), s.size());
                ok = ok && ParseNumber(std::string_view(s).substr(at, end - at), n);
                at = end;
            }
            // Anything but blanks after the third number, such as a fourth one, is an error.
            ok = ok && os::TrimBlanks(std::string_view(s).substr(std::min(at, s.size())), os::kLineBlanks).empty();
            if (!ok || v[0] < 1 || v[0] > 12 || v[1] < 1 || v[1] > 31 || v[2] < 0 || v[2] > 127) {
                SetError(error, where + "expected \"month day class\"");
                return 0;
            }
            // Each entry takes four bytes: "5 3 0" for entry 2 writes 1, 5, 3 and 0 to bytes 8 to
            // 11. The leading 1 is set only for entries the source gives.
            const std::size_t p = std::size_t(key.index) * 4;
            out.holidays[p] = 1;
            out.holidays[p + 1] = std::uint8_t(v[0]);
            out.holidays[p + 2] = std::uint8_t(v[1]);
            out.holidays[p + 3] = std::uint8_t(v[2]);
            break;
        }
        // Reached by keys such as "22.0", which pass the count check but name an offsets or pool
        // block, and by keys into block 19.
        default: SetError(error, where + "this block is written through its pointer table"); return 0;
        }
    }
    // Pack each pointer table: the pool starts with the empty text that
    // every entry without a text points at; equal texts share their place.
    for (int table = 0; table < kPointerTableCount; ++table) {
        auto pool = out.Pool(table);
        auto offsets = out.Offsets(table);
        std::unordered_map<std::u16string, std::uint32_t> placed;
        // Unit 0 is the shared empty text, so the first real one goes to 1. If "ab", "c" and "ab"
        // come in that order, they get the offsets 1, 4 and 1, and used ends at 6.
        std::size_t used = 1;
        for (const auto& [index, text] : tableTexts[std::size_t(table)]) {
            // A text given as empty is treated like one not given at all.
            if (text->empty()) continue;
            auto it = placed.find(*text);
            if (it == placed.end()) {
                // The subtraction cannot wrap: used starts at 1 and grows only after this check,
                // so it never passes the pool's size. The added 1 is for the terminator.
                if (text->size() + 1 > pool.size() - used) {
                    // The letters stand in the order of the table numbers, so renumbering the
                    // tables means reordering this string.
                    SetError(error, std::string("the texts of table ") + "ABCN"[table] + " overflow its pool");
                    return 0;
                }
                // Only the text is copied; its end is the zero already in the fresh pool, which
                // used steps over below.
                std::copy(text->begin(), text->end(), pool.begin() + std::ptrdiff_t(used));
                it = placed.emplace(*text, std::uint32_t(used)).first;
                used += text->size() + 1;
            }
            offsets[index] = it->second;
        }
    }
    return 1;
}

std::string_view GetBuiltInLanguageTextSource() {
    // The included file must itself be a string literal, here a raw one, so its backslashes reach
    // Unescape as written. Being static, the array outlives every view returned.
    static constexpr char kSource[] =
#include "../../data/lang/gtjpn.txt"
        ;
    // Leaves out the terminating zero, which would otherwise be parsed as part of the last line.
    return std::string_view(kSource, sizeof kSource - 1);
}
