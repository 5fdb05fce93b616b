/*
 * Keeps ini-style settings files as lists of raw lines and layers lookups, edits, value decoding
 * and whole-file reading and writing on top. An IniDocument stores no index: lookups and edits
 * classify the lines again as they scan them, so an edit only has to keep the line list right. The
 * profile readers load a fresh document per call and decode the raw text they find. The profile
 * writers go through ModifyIniFile, which loads, edits and saves under one process-wide mutex.
 * Saving fills a temporary file in the target's folder and then puts it in the target's place.
 */
#include "platform/os/ProfileFile.h"
#include "platform/os/AsciiText.h"

#include "platform/os/FileBytes.h"
#include "platform/os/Path.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::size_t npos = std::string_view::npos;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }


enum class LineKind { Other, Section, Entry };

// The views borrow from the text given to ClassifyLine, so they die with that line's string. Code
// that rewrites a line must build the new string before assigning it.
struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;  // section name or key, trimmed
    std::string_view value; // entry value, trimmed
};

// What a line is. Comments start with ';' or '#'; a section header is
// "[name]" (text after the ']' is ignored); an entry is "key=value" with a
// non-empty key. Anything else (blank lines, stray text) is kept untouched.
ParsedLine ClassifyLine(std::string_view text) {
    ParsedLine out;
    std::string_view t = os::TrimBlanks(text, os::kIniBlanks);
    if (t.empty() || t.front() == ';' || t.front() == '#') return out;
    if (t.front() == '[') {
        // A '[' line without a ']' is neither a header nor an entry, even if it holds a '=';
        // lookups pass over it and it does not end the section above.
        std::size_t close = t.find(']');
        if (close == npos) return out;
        out.kind = LineKind::Section;
        out.name = os::TrimBlanks(t.substr(1, close - 1), os::kIniBlanks);
        return out;
    }
    // The first '=' splits the line, so a value may hold more of them: "a=b=c" is key "a" with
    // value "b=c".
    std::size_t eq = t.find('=');
    if (eq == npos) return out;
    std::string_view key = os::TrimBlanks(t.substr(0, eq), os::kIniBlanks);
    if (key.empty()) return out;
    out.kind = LineKind::Entry;
    out.name = key;
    out.value = os::TrimBlanks(t.substr(eq + 1), os::kIniBlanks);
    return out;
}

// The explicit length 3 keeps the NUL in the search set; built from the bare literal, the view
// would stop before it.
bool HasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != npos; }

// These are the names that ClassifyLine reads back unchanged. A ']' inside would end the name
// early: "[a]b]" reads as section "a".
bool ValidSectionName(std::string_view section) {
    return !section.empty() && !HasLineBreakOrNul(section) && section.find(']') == npos;
}

// Refuses keys whose line would be classified as something else: a leading '[' makes a header, ';'
// or '#' a comment, and a '=' would move the split point.
bool ValidKeyName(std::string_view key) {
    return !key.empty() && !HasLineBreakOrNul(key) && key.find('=') == npos && key.front() != '[' &&
        key.front() != ';' && key.front() != '#';
}

// The text to store so that the value reads back exactly: values with blanks
// at either end, or already wrapped in matching quotes, get one more pair.
std::string StoredValue(std::string_view value) {
    bool quote = false;
    if (!value.empty()) {
        if (IsBlank(value.front()) || IsBlank(value.back())) quote = true;
        // A value already in quotes would lose them on reading, so 'x' with its quotes is stored
        // as "'x'" and UnquoteProfileValue strips only the outer pair. The size test keeps a
        // single quote character from counting as its own partner.
        if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\''))
            quote = true;
    }
    if (!quote) return std::string(value);
    std::string s;
    s.reserve(value.size() + 2);
    s += '"';
    s += value;
    s += '"';
    return s;
}

// The first bufferChars − 1 characters of a UTF-8 text, never splitting a
// multi-byte sequence.
std::string CutToBuffer(std::string_view s, std::size_t bufferChars) {
    // Counts characters, not bytes, and leaves room for the terminating one. With bufferChars 4
    // the limit is 3, so "aébc" is cut before 'c' and gives "aéb", which is four bytes. A size of
    // 0 or 1 gives an empty string.
    if (bufferChars == 0) return {};
    std::size_t limit = bufferChars - 1;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx; every other byte starts a character.
        // Cutting only in front of such a byte keeps sequences whole.
        bool lead = (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
        if (lead) {
            if (chars == limit) return std::string(s.substr(0, i));
            ++chars;
        }
    }
    return std::string(s);
}

int ProfileHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A function-local static is built on first use, and thread-safely, so a write made during static
// initialisation of another source file finds the mutex ready.
std::mutex& WriteMutex() {
    static std::mutex m;
    return m;
}

// Tells ModifyIniFile what to do after an edit. Unchanged counts as success but skips the save, so
// deleting something absent neither rewrites nor creates the file.
enum class Change { Failed, Unchanged, Changed };

// Read, change, write back: one writer at a time within the process, so two
// threads writing different keys do not lose each other's entries.
template<typename F>
bool ModifyIniFile(std::string_view path, F&& change) {
    // Held from the load to the end of the save, whatever the path is. The mutex is not recursive,
    // so a change callback must not call one of the profile write or delete functions.
    std::lock_guard<std::mutex> lock(WriteMutex());
    IniDocument doc;
    // Missing is let through with an empty document, which is how a first write creates the file.
    // Error must stop here: saving after it would replace a file that could not be read with one
    // holding just the new entry.
    if (LoadIniFile(path, doc) == IniLoadResult::Error) return false;
    switch (change(doc)) {
    case Change::Failed: return false;
    case Change::Unchanged: return true;
    case Change::Changed: break;
    }
    return SaveIniFile(path, doc);
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take only part of the data, so the loop goes on with the rest.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

// --- the document ---

bool IniDocument::NamesEqual(std::string_view a, std::string_view b) { return EqualsNoCase(a, b); }

void IniDocument::Parse(std::string_view text) {
    lines_.clear();
    bom_ = false;
    eol_ = "\n";
    // The byte order mark is removed before the lines are split, as it would otherwise stick to
    // the first line and hide a header there. The flag lets Serialize put it back.
    if (text.substr(0, kBom.size()) == kBom) {
        bom_ = true;
        text.remove_prefix(kBom.size());
    }
    bool eolChosen = false;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        Line line;
        // The last line has no line feed and keeps an empty ending. "a=1\r\nb=2" becomes "a=1"
        // with "\r\n" and "b=2" with "". Text that does end in a line feed gets no extra empty
        // line.
        if (nl == npos) {
            line.text = std::string(text);
            text = {};
        } else {
            std::string_view body = text.substr(0, nl);
            if (!body.empty() && body.back() == '\r') {
                body.remove_suffix(1);
                line.eol = "\r\n";
            } else {
                line.eol = "\n";
            }
            line.text = std::string(body);
            text.remove_prefix(nl + 1);
            // The first line ending met becomes the one for added lines; existing lines keep their
            // own, so a file with mixed endings is written back as it was.
            if (!eolChosen) {
                eol_ = line.eol;
                eolChosen = true;
            }
        }
        lines_.push_back(std::move(line));
    }
}

std::string IniDocument::Serialize() const {
    std::string out;
    if (bom_) out += kBom;
    for (const Line& l : lines_) {
        out += l.text;
        out += l.eol;
    }
    return out;
}

const std::string& IniDocument::NewLineEnding() const { return eol_; }

std::string_view IniDocument::LineText(std::size_t index) const {
    return index < lines_.size() ? std::string_view(lines_[index].text) : std::string_view();
}

// Returns the first header of that name, so later sections with the same name stay invisible to
// lookups. Entries above the first header belong to no section and are never found.
std::size_t IniDocument::FirstSection(std::string_view section) const {
    section = os::TrimBlanks(section, os::kIniBlanks);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        ParsedLine p = ClassifyLine(lines_[i].text);
        if (p.kind == LineKind::Section && NamesEqual(p.name, section)) return i;
    }
    return npos;
}

// The result is exclusive: a section's lines run from header + 1 up to it. Comments and blank
// lines before the next header count as part of the section.
std::size_t IniDocument::SectionEnd(std::size_t header) const {
    for (std::size_t i = header + 1; i < lines_.size(); ++i)
        if (ClassifyLine(lines_[i].text).kind == LineKind::Section) return i;
    return lines_.size();
}

bool IniDocument::HasSection(std::string_view section) const { return FirstSection(section) != npos; }

std::optional<std::string_view> IniDocument::FindValue(std::string_view section, std::string_view key) const {
    std::size_t header = FirstSection(section);
    if (header == npos) return std::nullopt;
    key = os::TrimBlanks(key, os::kIniBlanks);
    std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        ParsedLine p = ClassifyLine(lines_[i].text);
        if (p.kind == LineKind::Entry && NamesEqual(p.name, key)) return p.value;
    }
    return std::nullopt;
}

std::vector<IniDocument::Entry> IniDocument::Entries(std::string_view section) const {
    std::vector<Entry> out;
    std::size_t header = FirstSection(section);
    if (header == npos) return out;
    std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        ParsedLine p = ClassifyLine(lines_[i].text);
        if (p.kind == LineKind::Entry) out.push_back(Entry{p.name, p.value, i});
    }
    return out;
}

// Copies the names, so unlike the views from Entries the result survives later changes to the
// document.
std::vector<std::string> IniDocument::SectionNames() const {
    std::vector<std::string> out;
    for (const Line& l : lines_) {
        ParsedLine p = ClassifyLine(l.text);
        if (p.kind == LineKind::Section) out.emplace_back(p.name);
    }
    return out;
}

bool IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    section = os::TrimBlanks(section, os::kIniBlanks);
    key = os::TrimBlanks(key, os::kIniBlanks);
    // All checks come before the first edit, so a refused call leaves the document untouched.
    if (!ValidSectionName(section) || !ValidKeyName(key) || HasLineBreakOrNul(value)) return false;
    const std::string stored = StoredValue(value);

    std::size_t header = FirstSection(section);
    if (header == npos) {
        // A new section goes at the end, after a blank line when the file
        // does not already end with one.
        if (!lines_.empty()) {
            // A last line without an ending needs one first, or the new header would be glued to
            // its text.
            if (lines_.back().eol.empty()) lines_.back().eol = eol_;
            if (!os::TrimBlanks(lines_.back().text, os::kIniBlanks).empty())
                lines_.push_back(Line{std::string(), eol_});
        }
        lines_.push_back(Line{"[" + std::string(section) + "]", eol_});
        lines_.push_back(Line{std::string(key) + "=" + stored, eol_});
        return true;
    }

    std::size_t end = SectionEnd(header);
    // Starting at the header makes a section without entries take the new key directly below its
    // header.
    std::size_t lastEntry = header;
    for (std::size_t i = header + 1; i < end; ++i) {
        ParsedLine p = ClassifyLine(lines_[i].text);
        if (p.kind != LineKind::Entry) continue;
        if (NamesEqual(p.name, key)) {
            // Keep the key as the file spells it; only the value changes.
            lines_[i].text = std::string(p.name) + "=" + stored;
            return true;
        }
        lastEntry = i;
    }
    if (lines_[lastEntry].eol.empty()) lines_[lastEntry].eol = eol_;
    // Inserting after the last entry rather than at the section's end leaves trailing blank lines
    // and comments below it. With the header at 0, entries at 1 and 2, a blank line at 3 and the
    // next header at 4, the new line becomes index 3.
    lines_.insert(
        lines_.begin() + static_cast<std::ptrdiff_t>(lastEntry + 1), Line{std::string(key) + "=" + stored, eol_});
    return true;
}

bool IniDocument::RemoveKey(std::string_view section, std::string_view key) {
    std::size_t header = FirstSection(section);
    if (header == npos) return false;
    key = os::TrimBlanks(key, os::kIniBlanks);
    bool removed = false;
    // Walks backwards so that an erase shifts only lines already visited, and the end computed
    // once stays good. The test runs before the decrement, so the last index visited is header +
    // 1. Removing duplicates too matters, as a later entry of the key would otherwise become the
    // one that counts.
    for (std::size_t i = SectionEnd(header); i-- > header + 1;) {
        ParsedLine p = ClassifyLine(lines_[i].text);
        if (p.kind == LineKind::Entry && NamesEqual(p.name, key)) {
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    }
    return removed;
}

bool IniDocument::RemoveSection(std::string_view section) {
    bool removed = false;
    // Searches afresh after each erase because the indexes have moved. Removing only the first
    // section would bring a later one of the same name into view.
    for (std::size_t header = FirstSection(section); header != npos; header = FirstSection(section)) {
        std::size_t end = SectionEnd(header);
        lines_.erase(
            lines_.begin() + static_cast<std::ptrdiff_t>(header), lines_.begin() + static_cast<std::ptrdiff_t>(end));
        removed = true;
    }
    return removed;
}

// --- values ---

std::string_view UnquoteProfileValue(std::string_view raw) {
    raw = os::TrimBlanks(raw, os::kIniBlanks);
    // Strips a single pair and leaves the blanks inside it, which is how a value with outer blanks
    // survives storing. A lone quote character is returned as it is.
    if (raw.size() >= 2 && raw.front() == raw.back() && (raw.front() == '"' || raw.front() == '\''))
        return raw.substr(1, raw.size() - 2);
    return raw;
}

int ParseProfileInt(std::string_view value, int defaultValue) {
    // Trims a second time because blanks may stand inside the quotes: a value of " 42 " in quotes
    // reads as 42.
    std::string_view s = os::TrimBlanks(UnquoteProfileValue(value), os::kIniBlanks);
    if (s.empty()) return defaultValue;
    bool negative = false;
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        // Hex: a 32-bit word, wrapping into the int range.
        std::uint64_t v = 0;
        for (std::size_t i = 2; i < s.size(); ++i) {
            int d = ProfileHexDigit(s[i]);
            if (d < 0) break;
            v = (v << 4) | static_cast<std::uint64_t>(d);
            // Holds the value at 32 set bits, so more than eight significant digits do not drop
            // the high ones: "0x100000000" reads as -1. It also keeps the next shift within 64
            // bits.
            if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu;
        }
        std::uint32_t word = static_cast<std::uint32_t>(v);
        // Negates in unsigned arithmetic, where wrapping is defined: "-0x10" gives 0xFFFFFFF0,
        // which is -16 as an int.
        if (negative) word = 0u - word;
        return static_cast<int>(word);
    }
    std::int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        // Clamps at each digit so that the multiplication cannot overflow on long input. The bound
        // is one above INT_MAX because the sign is applied later: "-2147483648" must still reach
        // INT_MIN, while the positive form is cut to INT_MAX below.
        if (v > static_cast<std::int64_t>(INT_MAX) + 1) v = static_cast<std::int64_t>(INT_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return static_cast<int>(v);
}

std::string EncodeProfileStruct(std::span<const std::uint8_t> data) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(data.size() * 2 + 2);
    // Only the low eight bits are written, so the sum may grow freely. The bytes 12 F0 add up to
    // 0x102 and are stored as "12F002".
    unsigned sum = 0;
    for (std::uint8_t b : data) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
        sum += b;
    }
    out += kHex[(sum >> 4) & 15];
    out += kHex[sum & 15];
    return out;
}

bool DecodeProfileStruct(std::string_view text, std::vector<std::uint8_t>& out) {
    text = os::TrimBlanks(text, os::kIniBlanks);
    // Two digits are the least possible: the checksum alone. "00" therefore decodes to an empty
    // block, while empty text fails.
    if (text.size() < 2 || text.size() % 2 != 0) return false;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = ProfileHexDigit(text[i]);
        int lo = ProfileHexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    std::uint8_t checksum = bytes.back();
    bytes.pop_back();
    unsigned sum = 0;
    for (std::uint8_t b : bytes) sum += b;
    if (static_cast<std::uint8_t>(sum) != checksum) return false;
    // Assigned only after the checksum matches, so a failed decode leaves the caller's vector
    // alone.
    out = std::move(bytes);
    return true;
}

// --- files ---

IniLoadResult LoadIniFile(std::string_view path, IniDocument& out) {
    // Empties the document first, so a result other than Ok never leaves the caller with lines
    // from an earlier load.
    out.Parse({});
    std::string native;
    if (!ResolvePath(path, native)) return IniLoadResult::Error;
    int fd = -1;
    const FileReadResult opened = OpenRegularFile(native, fd);
    if (opened == FileReadResult::NotFound) return IniLoadResult::Missing;
    if (opened != FileReadResult::Ok) return IniLoadResult::Error;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) > kMaxProfileFileBytes) {
        ::close(fd);
        return IniLoadResult::Error;
    }
    std::string text;
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return IniLoadResult::Error;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        // Checked again while reading, since the file may grow after fstat reported its size.
        if (text.size() > kMaxProfileFileBytes) {
            ::close(fd);
            return IniLoadResult::Error;
        }
    }
    ::close(fd);
    out.Parse(text);
    return IniLoadResult::Ok;
}

bool SaveIniFile(std::string_view path, const IniDocument& doc) {
    std::string target;
    if (!ResolvePath(path, target)) return false;

    // Write through a symbolic link to the file it names, so the link stays.
    struct stat lst {};
    if (::lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        char* real = ::realpath(target.c_str(), nullptr);
        if (real) {
            target = real;
            std::free(real);
        }
    }

    mode_t mode = 0644;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return false;
        // Must be tested explicitly: a rename needs write permission on the folder, not on the
        // file it replaces, so a read-only file would otherwise be overwritten.
        if (!(st.st_mode & S_IWUSR)) return false; // read-only
        mode = st.st_mode & 07777;
    }

    // The temporary file has to share the target's folder, as a rename works only within one file
    // system. A bare file name has no folder part and uses the current one.
    std::string folder(FolderPart(target));
    if (folder.empty()) folder = "./";
    std::string temp;
    int fd = CreateTempFileIn(folder, temp);
    if (fd < 0) return false;
    // Content, permissions and sync all come before the replacement, so the target name never
    // leads to a file that is incomplete or has the wrong mode.
    bool ok = WriteAll(fd, doc.Serialize()) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    // Closed (and so unlocked) only once it has its name.
    if (ok) ok = ReplaceFile(temp, target);
    if (!ok) ::unlink(temp.c_str());
    (void)::close(fd);
    return ok;
}

std::string ReadProfileString(std::string_view path, std::string_view section, std::string_view key,
    std::string_view defaultValue, std::size_t bufferChars, bool* found) {
    IniDocument doc;
    std::optional<std::string_view> raw;
    // A missing file and an unreadable one both leave raw empty and give the default. The view
    // points into doc, which must outlive its use below.
    if (LoadIniFile(path, doc) == IniLoadResult::Ok) raw = doc.FindValue(section, key);
    if (found) *found = raw.has_value();
    // Only a stored value is unquoted; the default is returned with any quotes it has, though it
    // is cut to the same length.
    return CutToBuffer(raw ? UnquoteProfileValue(*raw) : defaultValue, bufferChars);
}

int ReadProfileInt(std::string_view path, std::string_view section, std::string_view key, int defaultValue) {
    IniDocument doc;
    if (LoadIniFile(path, doc) != IniLoadResult::Ok) return defaultValue;
    std::optional<std::string_view> raw = doc.FindValue(section, key);
    if (!raw) return defaultValue;
    // The default is passed on because a key that is present but blank also reads as the default.
    return ParseProfileInt(*raw, defaultValue);
}

bool WriteProfileString(std::string_view path, std::string_view section, const char* key, const char* value) {
    // The null checks must come first, since a string_view cannot be made from a null pointer. A
    // null key wins over whatever the value is.
    if (!key) return DeleteProfileSection(path, section);
    if (!value) return DeleteProfileKey(path, section, key);
    return ModifyIniFile(
        path, [&](IniDocument& doc) { return doc.SetValue(section, key, value) ? Change::Changed : Change::Failed; });
}

bool DeleteProfileKey(std::string_view path, std::string_view section, std::string_view key) {
    return ModifyIniFile(
        path, [&](IniDocument& doc) { return doc.RemoveKey(section, key) ? Change::Changed : Change::Unchanged; });
}

bool DeleteProfileSection(std::string_view path, std::string_view section) {
    return ModifyIniFile(
        path, [&](IniDocument& doc) { return doc.RemoveSection(section) ? Change::Changed : Change::Unchanged; });
}

bool WriteProfileStruct(
    std::string_view path, std::string_view section, std::string_view key, std::span<const std::uint8_t> data) {
    const std::string text = EncodeProfileStruct(data);
    return ModifyIniFile(
        path, [&](IniDocument& doc) { return doc.SetValue(section, key, text) ? Change::Changed : Change::Failed; });
}

bool ReadProfileStruct(
    std::string_view path, std::string_view section, std::string_view key, std::vector<std::uint8_t>& out) {
    IniDocument doc;
    if (LoadIniFile(path, doc) != IniLoadResult::Ok) return false;
    std::optional<std::string_view> raw = doc.FindValue(section, key);
    return raw && DecodeProfileStruct(UnquoteProfileValue(*raw), out);
}

bool ReadProfileStruct(
    std::string_view path, std::string_view section, std::string_view key, std::span<std::uint8_t> out) {
    std::vector<std::uint8_t> bytes;
    // Decodes into a local vector first, so out is written only when the entry is valid and has
    // exactly the size asked for.
    if (!ReadProfileStruct(path, section, key, bytes) || bytes.size() != out.size()) return false;
    if (!bytes.empty()) std::memcpy(out.data(), bytes.data(), bytes.size());
    return true;
}

// --- the per-user configuration folder ---

std::string GetUserConfigFolder(bool create) {
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        std::string homeDir;
        if (home && home[0] == '/') {
            homeDir = home;
        } else {
            struct passwd pw {};
            struct passwd* result = nullptr;
            std::vector<char> buf(16384);
            // getpwuid_r returns 0 even when the user has no entry, and only result tells the two
            // apart. pw_dir points into buf, so it is copied before buf goes out of scope.
            if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && pw.pw_dir &&
                pw.pw_dir[0] == '/')
                homeDir = pw.pw_dir;
        }
        if (homeDir.empty()) return {};
        base = homeDir + "/.config";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string folder = base + "/kelvoria/";
    if (create) {
        // Make each missing folder along the way, private to the user.
        for (std::size_t i = 1; i < folder.size(); ++i) {
            if (folder[i] != '/') continue;
            // The trailing '/' of folder makes the loop create the last folder as well. Starting
            // at index 1 skips the root: "/home/u/.config/kelvoria/" tries "/home", "/home/u",
            // "/home/u/.config" and then the whole path.
            std::string part = folder.substr(0, i);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return {};
        }
        // EEXIST is also reported when a plain file has the name, so the result is checked to be a
        // folder.
        if (!DirectoryExists(folder)) return {};
    }
    return folder;
}

} // namespace os
