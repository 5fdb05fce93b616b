/*
 * Turns the text sources of the guide and item tables into their binary install files and copies
 * the manual beside them. For each table a parser resets the shared global table and fills it line
 * by line, then a serialiser writes that table into a growing buffer which goes to WriteFile. The
 * tables are the only link between parsing and writing, so a parse must succeed before its file is
 * written. The first failure ends the run, and files written before it stay.
 */
#include "tools/kvdata/WindowLayerData.h"

#include "platform/os/ByteIO.h"
#include "ui/GuideData.h"
#include "ui/ItemData.h"
#include "ui/contents/PaletteItems.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace kvdata {

namespace {

// The words of a line without its comment ('#' to the end).
std::vector<std::string> Words(const std::string& line) {
    // Without a '#', find gives npos and substr keeps the whole line. A trailing carriage return
    // counts as white space, so CRLF sources split the same way.
    std::istringstream in(line.substr(0, line.find('#')));
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// The whole word must be a decimal number: "12x" and "+5" fail. Parsing in 64 bits lets 3000000000
// reach the range check instead of wrapping, and out is untouched on failure.
bool ToInt(const std::string& word, int64_t low, int64_t high, int32_t& out) {
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size() || v < low || v > high) return false;
    out = int32_t(v);
    return true;
}

std::string LineError(int number, const char* what) { return "line " + std::to_string(number) + ": " + what; }

// An empty file still counts as read; the parsers then succeed and leave their table as the reset
// made it.
bool ReadText(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

bool ParseGuideSource(const std::string& text, std::string& error) {
    // Records the source doesn't name keep their reset values. If a record is named twice, the
    // later line wins.
    ResetGuideData();
    std::istringstream in(text);
    std::string line;
    // Blank and comment lines are counted too, so the reported number matches the source file.
    for (int number = 1; std::getline(in, line); ++number) {
        const std::vector<std::string> w = Words(line);
        if (w.empty()) continue;
        int32_t v[7];
        if (w.size() != 7)
            return error = LineError(number, "expected window record left top right bottom colour"), false;
        const bool ok = ToInt(w[0], 0, kWindowCount - 1, v[0]) && ToInt(w[1], 0, kGuideRecordsPerWindow - 1, v[1]) &&
            ToInt(w[2], INT32_MIN, INT32_MAX, v[2]) && ToInt(w[3], INT32_MIN, INT32_MAX, v[3]) &&
            ToInt(w[4], INT32_MIN, INT32_MAX, v[4]) && ToInt(w[5], INT32_MIN, INT32_MAX, v[5]) &&
            ToInt(w[6], 0, 1, v[6]);
        if (!ok) return error = LineError(number, "a number is not one or out of range"), false;
        // "0 0 10 20 110 60 1" stores {10, 20, 110, 60, 1} in record 0 of window 0.
        GuideDataTable[size_t(v[0])][size_t(v[1])] = {v[2], v[3], v[4], v[5], uint8_t(v[6])};
    }
    return true;
}

// The fields of an item line: x, y, the two extents, the picture size,
// the preview position and the preview area.
constexpr size_t kItemFieldWords = 10;

bool ParseItemSource(const std::string& text, std::string& error) {
    ResetItemData();
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::vector<std::string> w = Words(line);
        if (w.empty()) continue;
        int32_t group = 0, item = 0;
        const bool fields = w.size() == 2 + kItemFieldWords;
        // The word count is tested first, so w[0] to w[2] exist when read. The digit count is
        // tested here too, which keeps the hexadecimal loop below inside the word.
        if ((w.size() != 3 && !fields) || !ToInt(w[0], 0, kItemGroupCount - 1, group) ||
            !ToInt(w[1], 0, kItemsPerGroup - 1, item) || (!fields && w[2].size() != 2 * kItemRecordSize))
            return error = LineError(number, "expected group item and 10 fields or 128 hexadecimal digits"), false;
        ItemRecord& record = ItemDataTable[size_t(group)][size_t(item)];
        if (fields) {
            int32_t v[kItemFieldWords];
            // All ten numbers are parsed before the record is touched, so a bad field leaves it as
            // it was.
            for (size_t i = 0; i < kItemFieldWords; ++i)
                if (!ToInt(w[2 + i], INT32_MIN, INT32_MAX, v[i]))
                    return error = LineError(number, "a field is not a number"), false;
            PaletteItemFields f;
            // The field form has no word for this mark, so listing an item sets it.
            f.used = kItemUsed;
            f.x = v[0];
            f.y = v[1];
            f.extentX = v[2];
            f.extentY = v[3];
            f.pictureWidth = v[4];
            f.pictureHeight = v[5];
            f.previewX = v[6];
            f.previewY = v[7];
            f.areaWidth = v[8];
            f.areaHeight = v[9];
            WriteItemFields(record, f);
            continue;
        }
        for (size_t i = 0; i < kItemRecordSize; ++i) {
            const int high = HexDigit(w[2][2 * i]), low = HexDigit(w[2][2 * i + 1]);
            if (high < 0 || low < 0) return error = LineError(number, "not a hexadecimal digit"), false;
            // The first digit is the high half: "3F" gives 3 * 16 + 15 = 63.
            record[i] = uint8_t(high * 16 + low);
        }
    }
    return true;
}

bool WriteWindowLayerData(const Context& ctx) {
    std::string text, error;
    const fs::path guideSource = ctx.source / "ui" / "guidedata.txt";
    // A failed read leaves error empty, which selects "cannot read" in the message. The parsers
    // set error only on failure, so it is still empty when the item source is read.
    if (!ReadText(guideSource, text) || !ParseGuideSource(text, error)) {
        std::fprintf(stderr, "kvdata: %s: %s\n", guideSource.c_str(), error.empty() ? "cannot read" : error.c_str());
        return false;
    }
    os::ByteWriter guide;
    (void)WriteGuideData(guide); // a growing writer cannot fail
    if (!WriteFile(ctx, "Data/guidedata.dat", guide.take())) return false;

    const fs::path itemSource = ctx.source / "ui" / "itemdata.txt";
    if (!ReadText(itemSource, text) || !ParseItemSource(text, error)) {
        std::fprintf(stderr, "kvdata: %s: %s\n", itemSource.c_str(), error.empty() ? "cannot read" : error.c_str());
        return false;
    }
    os::ByteWriter items;
    (void)WriteItemData(items); // a growing writer cannot fail
    if (!WriteFile(ctx, "Data/itemdata.dat", items.take())) return false;

    // The manual the system menu opens, as it is written.
    const fs::path manualSource = ctx.source / "doc" / "Manual.html";
    if (!ReadText(manualSource, text)) {
        std::fprintf(stderr, "kvdata: %s: cannot read\n", manualSource.c_str());
        return false;
    }
    return WriteFile(ctx, "Document/Manual/Manual.html", text);
}

} // namespace kvdata
