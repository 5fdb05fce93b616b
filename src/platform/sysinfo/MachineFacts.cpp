/*
 * Collects facts about the machine and this process by keeping file access apart from parsing.
 * ReadBoundedFile fetches capped text, CompleteLines or ReadValueFile reduces it to whole lines or
 * one clean value, and the Parse functions turn text into numbers without touching the system. The
 * Read functions join the two: ReadMachineFacts fills the names itself and calls
 * ReadProcessorFacts and ReadMemoryFacts, while ReadProcessFacts stands apart. No state is shared
 * between calls, but the `cut` flag of a read must travel with its text to the parser.
 */
#include "platform/sysinfo/MachineFacts.h"
#include "platform/os/AsciiText.h"
#include "platform/os/Saturating.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace sysinfo {

namespace {

constexpr uint64_t kMaxU64 = std::numeric_limits<uint64_t>::max();

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The leading unsigned number of a text after blanks; false when there is
// none. A number too large for 64 bits saturates.
bool LeadingNumber(std::string_view s, uint64_t& out) {
    // Only a digit may start the number, so a sign or a letter is refused, while "12 kB" gives 12
    // because parsing stops at the blank.
    s = os::TrimBlanks(s, os::kAllBlanks);
    if (s.empty() || s.front() < '0' || s.front() > '9') return false;
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars leaves `value` unchanged on overflow, so without this branch a huge figure would
    // come out as 0.
    if (ec == std::errc::result_out_of_range)
        value = kMaxU64;
    else if (ec != std::errc())
        return false;
    (void)end;
    out = value;
    return true;
}

uint64_t SaturatingMul(uint64_t a, uint64_t b) {
    // Dividing first finds the overflow without causing it. The test for 0 keeps the division
    // valid, and 0 times anything falls through to 0.
    if (a != 0 && b > kMaxU64 / a) return kMaxU64;
    return a * b;
}


// Decides whether facts about the running system may stand in for files that cannot be read. Any
// other root, even one that leads back to "/", counts as a test folder.
bool IsRealRoot(const std::string& root) { return root.empty() || root == "/"; }

} // namespace

std::string ReadBoundedFile(const std::string& path, std::size_t cap, bool* cut) {
    if (cut) *cut = false;
    std::string text;
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, so that the type check
    // below is reached. O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return text;
    struct stat st {};
    // Checking the open descriptor rather than the path means that the file tested is the very one
    // that is read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return text;
    }
    // One byte beyond the cap tells whether the file goes on.
    text.resize(cap + 1);
    std::size_t got = 0;
    // One read may return less than was asked for, so reading goes on until the buffer is full,
    // the file ends or an error occurs. The size from fstat is not used, since files in /proc
    // commonly report 0. After an error the bytes already read are kept.
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // With a cap of 256 the buffer holds 257 bytes: a file of exactly 256 gives got = 256 and is
    // not cut, a longer one gives 257 and is.
    if (got > cap) {
        got = cap;
        if (cut) *cut = true;
    }
    text.resize(got);
    return text;
}

// The views point into the caller's text, which must outlive them. "a\nb" gives "a" and "b", or
// just "a" when cut; a final newline adds no empty line after it.
std::vector<std::string_view> CompleteLines(std::string_view text, bool cut) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            if (!cut) lines.push_back(text);
            break;
        }
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string ReadValueFile(const std::string& path) {
    bool cut = false;
    const std::string text = ReadBoundedFile(path, kSmallFileCap, &cut);
    std::string_view line = text;
    // Without a newline, find returns npos and substr keeps the whole text.
    line = line.substr(0, line.find('\n'));
    line = os::TrimBlanks(line, os::kAllBlanks);
    std::string out;
    out.reserve(line.size());
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would
    // otherwise compare as negative and be dropped.
    for (const char c : line)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    return out;
}

// Trailing slashes of the root go first, so "/" and "/tmp/t/" with "/proc/meminfo" give
// "/proc/meminfo" and "/tmp/t/proc/meminfo", with no doubled slash.
std::string UnderRoot(const std::string& root, std::string_view absolutePath) {
    std::string out = root;
    while (!out.empty() && out.back() == '/') out.pop_back();
    if (absolutePath.empty() || absolutePath.front() != '/') out += '/';
    out.append(absolutePath);
    return out;
}

// --- memory --------------------------------------------------------------

MemoryFacts ParseMemInfo(std::string_view text, bool cut) {
    // Lines may come in any order, so the parts of the fallback sum are gathered first and used
    // after the loop. If a key is repeated, its last usable line wins.
    MemoryFacts facts;
    bool haveAvailable = false;
    uint64_t freeBytes = 0, buffers = 0, cached = 0;
    bool haveFree = false;
    for (const std::string_view line : CompleteLines(text, cut)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, colon);
        std::string_view rest = os::TrimBlanks(line.substr(colon + 1), os::kAllBlanks);
        uint64_t value = 0;
        if (!LeadingNumber(rest, value)) continue;
        // What follows the digits is the unit. "16384 kB" leaves "kB" and becomes 16384 * 1024 =
        // 16777216 bytes; a bare number is kept as it is, and a line with another unit is skipped.
        const std::size_t digitsEnd = rest.find_first_not_of("0123456789");
        const std::string_view unit = os::TrimBlanks(
            digitsEnd == std::string_view::npos ? std::string_view() : rest.substr(digitsEnd), os::kAllBlanks);
        if (unit == "kB")
            value = SaturatingMul(value, 1024);
        else if (!unit.empty())
            continue;
        if (key == "MemTotal") {
            facts.totalPhysical = value;
            facts.valid = true;
        } else if (key == "MemAvailable") {
            facts.availablePhysical = value;
            haveAvailable = true;
        } else if (key == "MemFree") {
            freeBytes = value;
            haveFree = true;
        } else if (key == "Buffers") {
            buffers = value;
        } else if (key == "Cached") {
            cached = value;
        } else if (key == "SwapTotal") {
            facts.totalSwap = value;
        } else if (key == "SwapFree") {
            facts.freeSwap = value;
        }
    }
    // Kernels before 3.14 have no MemAvailable; the free, buffer and cache
    // figures are what they offered instead.
    if (!haveAvailable && haveFree)
        facts.availablePhysical = os::SaturatingAdd(os::SaturatingAdd(freeBytes, buffers), cached);
    // Figures that contradict each other are kept within their totals.
    facts.availablePhysical = std::min(facts.availablePhysical, facts.totalPhysical);
    // Keeping free within total lets a caller compute used swap as total minus free without
    // unsigned wraparound.
    facts.freeSwap = std::min(facts.freeSwap, facts.totalSwap);
    // Without MemTotal the other figures are dropped too, so an invalid result is all zeros and
    // never half filled.
    if (!facts.valid) facts = MemoryFacts{};
    return facts;
}

MemoryFacts ReadMemoryFacts(const std::string& root) {
    bool cut = false;
    const std::string text = ReadBoundedFile(UnderRoot(root, "/proc/meminfo"), kMemInfoCap, &cut);
    return ParseMemInfo(text, cut);
}

// --- processor -----------------------------------------------------------

ProcessorFacts ParseCpuInfo(std::string_view text, bool cut) {
    ProcessorFacts facts;
    // Processor names by preference: x86 "model name", then the names other
    // architectures use.
    static constexpr std::string_view kNameKeys[] = {"model name", "cpu model", "Processor", "cpu", "Hardware"};
    // Holds the rank of the best name so far; one past the last rank means none was found yet.
    std::size_t bestRank = std::size(kNameKeys);
    for (const std::string_view line : CompleteLines(text, cut)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view key = os::TrimBlanks(line.substr(0, colon), os::kAllBlanks);
        const std::string_view value = os::TrimBlanks(line.substr(colon + 1), os::kAllBlanks);
        // The comparison is case-sensitive: "processor" numbers an entry, while "Processor" is one
        // of the name keys. An entry whose value is not a number is not counted.
        if (key == "processor") {
            uint64_t index = 0;
            if (LeadingNumber(value, index)) ++facts.count;
            continue;
        }
        // Only ranks better than the current one are tried. A "cpu" line sets the rank to 3 and a
        // later "model name" replaces it with 0; after that the loop body no longer runs, so the
        // first processor's name stays.
        for (std::size_t rank = 0; rank < bestRank; ++rank) {
            if (key == kNameKeys[rank] && !value.empty()) {
                facts.name.assign(value);
                bestRank = rank;
                break;
            }
        }
    }
    return facts;
}

// Adds up the comma-separated items, each a single number or an inclusive range: "0-3,6,8-9" gives
// 4 + 1 + 2 = 7. One bad item makes the whole result 0, not a partial count.
int CountCpuList(std::string_view list) {
    list = os::TrimBlanks(list, os::kAllBlanks);
    if (list.empty()) return 0;
    uint64_t total = 0;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        // The item is taken off the list before it is parsed, so each turn shortens the list and
        // the loop ends. A comma at the very end leaves an empty list and is accepted.
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        const std::size_t dash = item.find('-');
        uint64_t first = 0, last = 0;
        const std::string_view a = item.substr(0, dash);
        auto parse = [](std::string_view s, uint64_t& v) {
            const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
            // The whole text must be digits, so "3x" or an empty item, as in "0,,2", is refused.
            return ec == std::errc() && end == s.data() + s.size() && !s.empty();
        };
        if (!parse(a, first)) return 0;
        // An item without a dash is a range of one.
        last = first;
        if (dash != std::string_view::npos && !parse(item.substr(dash + 1), last)) return 0;
        if (last < first) return 0;
        total += last - first + 1;
        if (total > 1u << 20) return 0; // no machine has this many; the list is damaged
    }
    return static_cast<int>(total);
}

ProcessorFacts ReadProcessorFacts(const std::string& root) {
    bool cut = false;
    const std::string text = ReadBoundedFile(UnderRoot(root, "/proc/cpuinfo"), kCpuInfoCap, &cut);
    ProcessorFacts facts = ParseCpuInfo(text, cut);
    const int online = CountCpuList(ReadValueFile(UnderRoot(root, "/sys/devices/system/cpu/online")));
    // A missing or malformed list counts as 0 and leaves the count from cpuinfo in place.
    if (online > 0) facts.count = online;
    return facts;
}

// --- the system ----------------------------------------------------------

std::string OsReleaseValue(std::string_view text, std::string_view key, bool cut) {
    for (const std::string_view raw : CompleteLines(text, cut)) {
        const std::string_view line = os::TrimBlanks(raw, os::kAllBlanks);
        // The key must start the line and be followed directly by "=", so "NAME" does not match
        // "PRETTY_NAME=" nor "VERSION" match "VERSION_ID=". The size test comes first and keeps
        // line[key.size()] in range.
        if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=') continue;
        std::string_view value = line.substr(key.size() + 1);
        std::string out;
        // The size test keeps a lone quote character from being taken as both the opening and the
        // closing quote.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            const char quote = value.front();
            value = value.substr(1, value.size() - 2);
            // Skipping the backslash leaves the character after it to be appended: a\"b inside
            // double quotes becomes a"b. Before other characters, and inside single quotes, the
            // backslash is kept.
            for (std::size_t i = 0; i < value.size(); ++i) {
                // Shell-style escapes inside double quotes.
                if (quote == '"' && value[i] == '\\' && i + 1 < value.size() &&
                    std::string_view("\"\\$`").find(value[i + 1]) != std::string_view::npos)
                    ++i;
                out += value[i];
            }
        } else {
            out.assign(value);
        }
        // The first line with the key decides, even when its value is empty.
        return out;
    }
    return {};
}

MachineFacts ReadMachineFacts(const std::string& root) {
    MachineFacts facts;
    facts.hostName = ReadValueFile(UnderRoot(root, "/proc/sys/kernel/hostname"));
    facts.kernelName = ReadValueFile(UnderRoot(root, "/proc/sys/kernel/ostype"));
    facts.kernelRelease = ReadValueFile(UnderRoot(root, "/proc/sys/kernel/osrelease"));
    // uname describes the running machine, so it must not fill gaps under a test folder. Each name
    // is replaced only if it is empty, which keeps what /proc gave.
    if (IsRealRoot(root) && (facts.hostName.empty() || facts.kernelName.empty() || facts.kernelRelease.empty())) {
        struct utsname names {};
        if (::uname(&names) == 0) {
            // The fields are zero-terminated arrays; strnlen keeps the copy
            // inside them even if one were not.
            auto field = [](const char* s, std::size_t n) { return std::string(s, ::strnlen(s, n)); };
            if (facts.hostName.empty()) facts.hostName = field(names.nodename, sizeof names.nodename);
            if (facts.kernelName.empty()) facts.kernelName = field(names.sysname, sizeof names.sysname);
            if (facts.kernelRelease.empty()) facts.kernelRelease = field(names.release, sizeof names.release);
        }
    }

    bool cut = false;
    std::string release = ReadBoundedFile(UnderRoot(root, "/etc/os-release"), kOsReleaseCap, &cut);
    // The second read sets `cut` anew, so the flag belongs to whichever text ends up in `release`.
    if (release.empty()) release = ReadBoundedFile(UnderRoot(root, "/usr/lib/os-release"), kOsReleaseCap, &cut);
    facts.osName = OsReleaseValue(release, "PRETTY_NAME", cut);
    if (facts.osName.empty()) {
        facts.osName = OsReleaseValue(release, "NAME", cut);
        const std::string version = OsReleaseValue(release, "VERSION", cut);
        // The version is added only to a name that was found, so a file with VERSION alone leaves
        // osName empty.
        if (!facts.osName.empty() && !version.empty()) facts.osName += ' ' + version;
    }

    facts.systemManufacturer = ReadValueFile(UnderRoot(root, "/sys/class/dmi/id/sys_vendor"));
    facts.systemModel = ReadValueFile(UnderRoot(root, "/sys/class/dmi/id/product_name"));
    facts.biosVendor = ReadValueFile(UnderRoot(root, "/sys/class/dmi/id/bios_vendor"));
    facts.biosVersion = ReadValueFile(UnderRoot(root, "/sys/class/dmi/id/bios_version"));
    facts.biosDate = ReadValueFile(UnderRoot(root, "/sys/class/dmi/id/bios_date"));
    facts.processor = ReadProcessorFacts(root);
    facts.memory = ReadMemoryFacts(root);
    return facts;
}

// --- this process --------------------------------------------------------

bool ParseStatm(std::string_view text, uint64_t pageSize, uint64_t& residentBytes) {
    // Only the first line is looked at. For "1200 300 50" and a page size of 4096 the result is
    // 300 * 4096 = 1228800 bytes.
    text = os::TrimBlanks(text.substr(0, text.find('\n')), os::kAllBlanks);
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) return false;
    uint64_t size = 0, pages = 0;
    // The first field is parsed only to check the format. `residentBytes` is left untouched on
    // failure.
    if (!LeadingNumber(text.substr(0, blank), size) || !LeadingNumber(text.substr(blank + 1), pages)) return false;
    residentBytes = SaturatingMul(pages, pageSize);
    return true;
}

bool ParseProcessStat(std::string_view text, uint64_t& cpuTicks) {
    // The command name is in parentheses and may hold anything, ")" too;
    // the fields after the last ")" are plain numbers and letters.
    const std::size_t close = text.rfind(')');
    if (close == std::string_view::npos) return false;
    std::string_view rest = text.substr(close + 1);
    // After ")" come state (field 3) ... utime (14) and stime (15).
    uint64_t utime = 0, stime = 0;
    // The name that ends at the last ")" is field 2, so the first item after it raises the counter
    // to 3, the state.
    int field = 2;
    while (!rest.empty()) {
        while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
        if (rest.empty()) break;
        std::size_t end = 0;
        while (end < rest.size() && !IsBlank(rest[end])) ++end;
        const std::string_view item = rest.substr(0, end);
        rest.remove_prefix(end);
        ++field;
        // Both times must be numbers. `cpuTicks` is written only once field 15 is reached, so a
        // shorter text returns false and leaves it alone.
        if (field == 14 && !LeadingNumber(item, utime)) return false;
        if (field == 15) {
            if (!LeadingNumber(item, stime)) return false;
            cpuTicks = os::SaturatingAdd(utime, stime);
            return true;
        }
    }
    return false;
}

ProcessFacts ReadProcessFacts(const std::string& root) {
    ProcessFacts facts;
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::string statm = ReadBoundedFile(UnderRoot(root, "/proc/self/statm"), kSmallFileCap);
    // A file that could not be read gives an empty text, which the parser refuses, so the valid
    // flag covers read and format failures alike. Memory and time are judged separately. If
    // sysconf fails, 4096 is assumed.
    facts.memoryValid = ParseStatm(statm, page > 0 ? uint64_t(page) : 4096u, facts.residentBytes);
    const std::string stat = ReadBoundedFile(UnderRoot(root, "/proc/self/stat"), kProcessStatCap);
    facts.timeValid = ParseProcessStat(stat, facts.cpuTicks);
    return facts;
}

// Divide cpuTicks by this to get seconds: 250 ticks at 100 per second are 2.5 s. 100 is also the
// value used when sysconf fails.
uint64_t ClockTicksPerSecond() {
    const long ticks = ::sysconf(_SC_CLK_TCK);
    return ticks > 0 ? uint64_t(ticks) : 100u;
}

} // namespace sysinfo
