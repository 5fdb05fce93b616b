#pragma once
// What the machine says about itself: the host and kernel names, the
// distribution, the maker's board data, the processor, the memory and swap
// figures, and this process's own memory and processor time.
//
// Everything comes from small text files under a root folder ("/" on a real
// run; tests point it at a folder of their own that looks like /proc, /sys
// and /etc). Every file is read with a size cap; a file that is missing,
// unreadable, not a regular file or malformed leaves its value empty or 0.
// Nothing here fails loudly: the callers only show these facts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sysinfo {

// The real machine's root.
inline constexpr const char* kSystemRoot = "/";

// Size caps of the files read here.
inline constexpr std::size_t kSmallFileCap = 256; // one-value files
inline constexpr std::size_t kMemInfoCap = 16 * 1024;
inline constexpr std::size_t kCpuInfoCap = 64 * 1024;
inline constexpr std::size_t kOsReleaseCap = 8 * 1024;
inline constexpr std::size_t kProcessStatCap = 1024;

// Up to `cap` bytes of a regular file. `cut` (when given) tells whether the
// file held more. Empty when the file cannot be opened or is not a regular
// file (a FIFO or a device would block or never end).
std::string ReadBoundedFile(const std::string& path, std::size_t cap, bool* cut = nullptr);

// The lines of a file read with a cap; when the read was cut, the last,
// unfinished line is dropped so that no value is taken from half a line.
std::vector<std::string_view> CompleteLines(std::string_view text, bool cut);

// The first line of a one-value file, without surrounding blanks and with
// control characters dropped; empty when there is none.
std::string ReadValueFile(const std::string& path);

// Joins a root and an absolute path ("/proc/meminfo") into one path.
std::string UnderRoot(const std::string& root, std::string_view absolutePath);

// --- memory --------------------------------------------------------------

struct MemoryFacts {
    bool valid = false;             // MemTotal was found
    uint64_t totalPhysical = 0;     // bytes
    uint64_t availablePhysical = 0; // MemAvailable, else MemFree + Buffers + Cached
    uint64_t totalSwap = 0;
    uint64_t freeSwap = 0;
};
// Parses the text of /proc/meminfo ("Key:   value kB" lines).
MemoryFacts ParseMemInfo(std::string_view text, bool cut = false);
MemoryFacts ReadMemoryFacts(const std::string& root);

// --- processor -----------------------------------------------------------

struct ProcessorFacts {
    std::string name; // "model name" of the first processor (or its nearest kin)
    int count = 0;    // processors online; 0 when unknown
};
// Parses /proc/cpuinfo: the name and the number of "processor" entries.
ProcessorFacts ParseCpuInfo(std::string_view text, bool cut = false);
// Counts the processors of a CPU list such as "0-3,6,8-9" (the format of
// /sys/devices/system/cpu/online); 0 for a malformed list.
int CountCpuList(std::string_view list);
// The name from /proc/cpuinfo; the count from the online list when it can
// be read (cpuinfo may be cut on large machines), else from cpuinfo.
ProcessorFacts ReadProcessorFacts(const std::string& root);

// --- the system ----------------------------------------------------------

// The value of a key of an os-release file, unquoted; empty when absent.
std::string OsReleaseValue(std::string_view text, std::string_view key, bool cut = false);

struct MachineFacts {
    std::string hostName;           // /proc/sys/kernel/hostname
    std::string kernelName;         // /proc/sys/kernel/ostype ("Linux")
    std::string kernelRelease;      // /proc/sys/kernel/osrelease ("6.1.0-18-amd64")
    std::string osName;             // PRETTY_NAME of os-release, else NAME and VERSION
    std::string systemManufacturer; // /sys/class/dmi/id/sys_vendor
    std::string systemModel;        // product_name
    std::string biosVendor, biosVersion, biosDate;
    ProcessorFacts processor;
    MemoryFacts memory;
};
// Reads everything above under the root. With the real root, the host and
// kernel names that cannot be read from /proc come from the system call that
// reports them.
MachineFacts ReadMachineFacts(const std::string& root);

// --- this process --------------------------------------------------------

struct ProcessFacts {
    bool memoryValid = false;
    uint64_t residentBytes = 0; // the working set
    bool timeValid = false;
    uint64_t cpuTicks = 0; // user + system time in clock ticks
};
// Resident pages (second field of /proc/self/statm) times the page size.
bool ParseStatm(std::string_view text, uint64_t pageSize, uint64_t& residentBytes);
// User plus system time (fields 14 and 15 of /proc/self/stat, counted after
// the command name, which may itself hold blanks and parentheses).
bool ParseProcessStat(std::string_view text, uint64_t& cpuTicks);
ProcessFacts ReadProcessFacts(const std::string& root);
// Clock ticks per second of the times in /proc/self/stat.
uint64_t ClockTicksPerSecond();

} // namespace sysinfo
