#pragma once
// String tables: numbered texts in a data file, one per language, standing
// in for the string resources of a language module. They are data and are
// only ever parsed, never executed.
//
// The file is UTF-8 text: a first line "KVSTRINGS 1", then one "id=text"
// line per string (id 0-65535, each id once). In the text, "\n" is a line
// break, "\t" a tab and "\\" a backslash. Blank lines and lines starting
// with '#' are ignored.
//
// A file cut short is told apart from a whole one: an entry whose text is not
// valid UTF-8 (cut inside a character) or whose line has no line end (cut
// inside the line) is refused, never shown in part; the table keeps its other
// entries and reports itself damaged.
#include "platform/os/FileBytes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace os {

class StringTable {
public:
    // Parses a whole file's contents; on failure returns nothing and, when
    // error is given, says why (with the line number).
    static std::optional<StringTable> Parse(std::string_view contents, std::string* error = nullptr);
    // Reads and parses a regular file (at most 4 MiB). read, when given,
    // says how reading went (Ok when the file was read, parsed or not).
    static std::optional<StringTable> Load(
        const std::string& path, std::string* error = nullptr, FileReadResult* read = nullptr);

    // The text of an id, or nothing.
    const std::string* Find(uint32_t id) const;
    size_t Size() const { return strings_.size(); }
    // Whether entries were refused as cut short, and the first such one
    // ("line 12: ...").
    bool Damaged() const { return !damage_.empty(); }
    const std::string& Damage() const { return damage_; }

    // Writes a table in the file format (for the data tools and tests).
    static std::string Serialize(const std::map<uint32_t, std::string>& strings);

private:
    std::map<uint32_t, std::string> strings_;
    std::string damage_;
};

} // namespace os
