#pragma once
// Ini-style profile files.
//
// A profile file is UTF-8 text of sections ("[name]") holding entries
// ("key=value"). The rules are those settings files have always had:
// - section and key names compare case-insensitively (ASCII letters);
// - the first section of a name is the one that counts, and within it the
//   first entry of a key;
// - blanks around keys and values are dropped, and a value wrapped in a pair
//   of matching quotes ('...' or "...") is read without them;
// - an absent key reads as the caller's default, and the file is created by
//   the first write;
// - a write replaces an existing value in place, adds a new key after the
//   last entry of its section and a new section at the end of the file, and
//   keeps every other line (comments, blank lines, other sections) as it was.
// Every write replaces the file safely: the new text goes to a temporary file
// in the same folder, is synced, and is renamed over the old one, so a crash
// leaves either the old or the new file, never half of one. A file whose
// owner write bit is clear is read-only and refuses writes.
//
// Paths go through the path resolver (os::ResolvePath).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// The buffer callers read strings into, in characters including the
// terminating one; a longer value is cut to one character less.
inline constexpr std::size_t kProfileBufferChars = 4096;

// An ini document held in memory line by line, so that a write can change one
// line and leave the rest of the file byte for byte as it was.
class IniDocument {
public:
    struct Entry {
        std::string_view key;   // trimmed
        std::string_view value; // trimmed, quotes kept
        std::size_t line = 0;   // index of the entry's line
    };

    // Splits UTF-8 text into lines. Never fails: a line that is neither a
    // section header nor an entry is kept and ignored by lookups.
    void Parse(std::string_view text);
    // The document as text, with the line endings it was read with (new
    // lines take the document's first line ending, "\n" for a new file).
    std::string Serialize() const;
    bool Empty() const { return lines_.empty(); }

    // Section and key names compare case-insensitively (ASCII letters only).
    static bool NamesEqual(std::string_view a, std::string_view b);

    bool HasSection(std::string_view section) const;
    // The trimmed raw value (quotes kept) of the key in the first section of
    // that name; nullopt when absent. The view lives until the next change.
    std::optional<std::string_view> FindValue(std::string_view section, std::string_view key) const;
    // The entries of the first section of that name, in file order (views
    // into the document, valid until its next change).
    std::vector<Entry> Entries(std::string_view section) const;
    // Names of all sections, in file order (duplicates included).
    std::vector<std::string> SectionNames() const;

    std::size_t LineCount() const { return lines_.size(); }
    // The text of a line without its line ending ("" beyond the end).
    std::string_view LineText(std::size_t index) const;

    // Sets a value, written as given (wrapped in quotes when it would not
    // read back unchanged otherwise). False when a name or the value cannot
    // be stored in a line (line breaks, '=' or a leading '[' in a key, ']'
    // in a section name, empty names).
    [[nodiscard]] bool SetValue(std::string_view section, std::string_view key, std::string_view value);
    // Removes every entry of the key from the first section of that name.
    // Returns true when something was removed.
    [[nodiscard]] bool RemoveKey(std::string_view section, std::string_view key);
    // Removes every section of that name with all its lines.
    [[nodiscard]] bool RemoveSection(std::string_view section);

private:
    struct Line {
        std::string text; // without the line ending
        std::string eol;  // "\r\n", "\n", or "" for a last line without one
    };
    std::size_t FirstSection(std::string_view section) const; // header line, or npos
    std::size_t SectionEnd(std::size_t header) const;         // the next header, or the end
    const std::string& NewLineEnding() const;

    std::vector<Line> lines_;
    bool bom_ = false;
    std::string eol_ = "\n";
};

// A value as it reads: the trimmed raw text without one pair of surrounding
// matching quotes.
std::string_view UnquoteProfileValue(std::string_view raw);
// The int a value reads as: blank → the default; otherwise an optional sign
// and decimal digits, or "0x" and hex digits; text that is not a number → 0.
// Decimal values beyond the int range are clamped; hex values wrap like the
// 32-bit words they usually are ("0xFFFFFFFF" → −1).
int ParseProfileInt(std::string_view value, int defaultValue);

// The largest profile file read.
inline constexpr std::uint64_t kMaxProfileFileBytes = 16u * 1024u * 1024u;

enum class IniLoadResult { Ok, Missing, Error };
// Reads a whole profile file. Missing: there is no such file (the document is
// then empty). Error: the path is refused, it names a folder, it cannot be
// read, or it is larger than a profile file can sensibly be (16 MiB).
IniLoadResult LoadIniFile(std::string_view path, IniDocument& out);
// Writes a whole document through the safe replace. The file keeps its
// permission bits; a new file gets 0644. Refused for a read-only file.
[[nodiscard]] bool SaveIniFile(std::string_view path, const IniDocument& doc);

// Reads a string: the value, or the default when the file, the section or the
// key is missing; either is cut to bufferChars − 1 characters (whole UTF-8
// sequences). found (optional) tells whether the key exists.
std::string ReadProfileString(std::string_view path, std::string_view section, std::string_view key,
    std::string_view defaultValue, std::size_t bufferChars = kProfileBufferChars, bool* found = nullptr);
// Reads an int (see ParseProfileInt); an absent key gives the default.
int ReadProfileInt(std::string_view path, std::string_view section, std::string_view key, int defaultValue);

// Writes an entry, creating the file and the section when needed. A null key
// deletes the whole section, a null value deletes the key. True on success
// (also when a deletion finds nothing to delete).
[[nodiscard]] bool WriteProfileString(
    std::string_view path, std::string_view section, const char* key, const char* value);
[[nodiscard]] bool DeleteProfileKey(std::string_view path, std::string_view section, std::string_view key);
[[nodiscard]] bool DeleteProfileSection(std::string_view path, std::string_view section);

// The per-user folder of the program's own configuration stores:
// $XDG_CONFIG_HOME/kelvoria/ (when that is an absolute path), else
// ~/.config/kelvoria/, with a trailing '/'; "" when there is no home folder.
// With create, the missing folders are made (mode 0700 for new ones).
std::string GetUserConfigFolder(bool create = false);

// Binary "struct" entries: the bytes as pairs of upper-case hex digits, then
// one more pair holding their checksum (the sum of the bytes modulo 256).
[[nodiscard]] bool WriteProfileStruct(
    std::string_view path, std::string_view section, std::string_view key, std::span<const std::uint8_t> data);
// Reads an entry of exactly out.size() bytes; false (out left unchanged) when
// the entry is missing, has another size, is not hex, or its checksum fails.
[[nodiscard]] bool ReadProfileStruct(
    std::string_view path, std::string_view section, std::string_view key, std::span<std::uint8_t> out);
// Reads an entry of whatever size it holds.
[[nodiscard]] bool ReadProfileStruct(
    std::string_view path, std::string_view section, std::string_view key, std::vector<std::uint8_t>& out);
// The text of a struct entry, and its decoding (false for a malformed or
// checksum-failing text); shared with other stores of the same format.
std::string EncodeProfileStruct(std::span<const std::uint8_t> data);
[[nodiscard]] bool DecodeProfileStruct(std::string_view text, std::vector<std::uint8_t>& out);

} // namespace os
