#pragma once
// A description of the machine the program runs on: instruction-set and
// shader capabilities, memory figures, the program's own processor load,
// the network adapters and a text block with the machine, system, display
// and sound names from the diagnostics reader. The text is shown on the
// loading screen; the memory figures feed the performance panel. Nothing of
// it leaves the machine or goes into saved games.
//
// Everything is collected when the object is made; the memory figures are
// read on demand. Every failure is silent: what cannot be read stays empty
// or zero.
#include "app/DxDiagReader.h"
#include "app/GameState.h"
#include "core/MemoryStatus.h"
#include "platform/sysinfo/NetworkInterfaces.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace gpu {
class Adapter;
} // namespace gpu

// --- capabilities ------------------------------------------------------------

inline constexpr int kCapabilityCount = 12;
enum CapabilityIndex : int {
    kCapMmx = 0,
    kCapSse = 1,
    kCapPixelShader11 = 2,
    kCapPixelShader12 = 3,
    kCapPixelShader13 = 4,
    kCapPixelShader14 = 5,
    kCapPixelShader20 = 6,
    kCapPixelShader30 = 7,
    kCapVertexShader11 = 8,
    kCapVertexShader20 = 9,
    kCapVertexShader30 = 10,
    kCapInternet = 11, // never set: the program makes no network query
};
// 1 where the capability is present; filled by CSystemInfo::ReadCapabilities.
extern std::array<uint8_t, kCapabilityCount> CapabilityFlags;

// Shader version tokens: 0xFFFF (pixel) or 0xFFFE (vertex) above the major
// and minor version bytes.
constexpr uint32_t PixelShaderToken(uint32_t major, uint32_t minor) { return 0xFFFF0000u | (major << 8) | minor; }
constexpr uint32_t VertexShaderToken(uint32_t major, uint32_t minor) { return 0xFFFE0000u | (major << 8) | minor; }

// --- network adapters ------------------------------------------------------------

// One adapter, each text zero-terminated in a field of fixed capacity.
struct NetworkAdapterRecord {
    std::array<char, 260> name;
    std::array<char, 132> description;
    std::array<char, 16> type; // "%d"
    std::array<char, 32> ipAddress;
    std::array<char, 32> ipMask;
    std::array<char, 64> hardwareAddress; // "%02X:%02X:%02X:%02X:%02X:%02X"
    std::array<char, 32> gateway;
    std::array<char, 32> primaryWinsServer; // "N/A" when none
    std::array<char, 32> dhcpServer;        // "N/A" when DHCP is off or unknown
    std::array<char, 32> leaseObtained;     // local-time format, below
    std::array<char, 32> leaseExpires;
};

// Adapter types as numbers: ethernet 6, loopback 24, PPP 23, wireless 71,
// anything else 1.
int AdapterTypeNumber(const sysinfo::NetworkInterface& nic);
// The record of one interface. This system keeps no DHCP lease or WINS
// data with the interface: those fields read "N/A" and the lease times take
// the form of a stamp that could not be converted.
NetworkAdapterRecord MakeAdapterRecord(const sysinfo::NetworkInterface& nic);

// --- texts -----------------------------------------------------------------------

// "Sun" to "Sat", index 0 = Sunday.
extern const std::array<const char*, 7> kWeekdayNames;

// "%4d/%02d/%02d/(%s) %02d:%02d:%02d": year, month, day, weekday name,
// hour, minute, second. A weekday outside 0-6 shows as "Sun".
std::string FormatTimeText(int year, int month, int day, int weekday, int hour, int minute, int second);
// The local date and time at `at` (when not given, now as the C library's
// clock reads it, which turns its seconds at the system clock's next tick)
// in that format; 0 for a null output.
[[nodiscard]] int FormatLocalTime(std::string* out);
[[nodiscard]] int FormatLocalTime(std::string* out, std::chrono::system_clock::time_point at);
// How long after `at` its text above changes: when the next second begins.
std::chrono::system_clock::duration UntilNextSecond(std::chrono::system_clock::time_point at);
// "%ldMB used, %ldMB available" with both figures shifted right by 20 bits.
std::string FormatPageFileText(uint64_t usedBytes, uint64_t availableBytes);
// The page-file line of the machine now (swap in use and available); 0 for a
// null output.
[[nodiscard]] int FormatMemoryLine(std::string* out);

// The system information text: 2,600 UTF-16 units (5,200 bytes) holding
// zero-terminated texts at fixed positions.
inline constexpr std::size_t kSystemInfoTextUnits = 2600;
using SystemInfoBlock = std::array<char16_t, kSystemInfoTextUnits>;

// Where each text lies in the block and how many units it may take
// (terminator included).
struct SystemInfoSlot {
    std::size_t position;
    std::size_t capacity;
};
namespace sysinfo_slots {
inline constexpr SystemInfoSlot kMachineName{0, 200};
inline constexpr SystemInfoSlot kOperatingSystem{200, 300};
inline constexpr SystemInfoSlot kSystemManufacturer{500, 200};
inline constexpr SystemInfoSlot kSystemModel{700, 200};
inline constexpr SystemInfoSlot kBios{900, 200};
inline constexpr SystemInfoSlot kProcessor{1100, 200};
inline constexpr SystemInfoSlot kPhysicalMemory{1300, 100};
inline constexpr SystemInfoSlot kPageFile{1400, 100};
inline constexpr SystemInfoSlot kDirectXVersion{1500, 100};
inline constexpr SystemInfoSlot kCardName{1600, 200};
inline constexpr SystemInfoSlot kDisplayManufacturer{1800, 200};
inline constexpr SystemInfoSlot kChipType{2000, 100};
inline constexpr SystemInfoSlot kDacType{2100, 100};
inline constexpr SystemInfoSlot kDisplayMemory{2200, 100};
inline constexpr SystemInfoSlot kCurrentMode{2300, 100};
inline constexpr SystemInfoSlot kMonitor{2400, 100};
inline constexpr SystemInfoSlot kSoundCard{2500, 100};
} // namespace sysinfo_slots

// The text at a slot of the block, up to its terminator.
std::u16string_view SlotText(const SystemInfoBlock& block, SystemInfoSlot slot);
// The game state's fields from the block (UTF-8).
void SystemInfoTextFromBlock(const SystemInfoBlock& block, SystemInfoText& text);

// --- stopwatches ---------------------------------------------------------------------

struct StopwatchSlot {
    uint32_t startHigh = 0, startLow = 0, endHigh = 0, endLow = 0;
    uint32_t elapsed = 0; // low 32 bits of end - start
};
inline constexpr int kStopwatchCount = 7;

// --- the object ---------------------------------------------------------------------

// Where the facts come from: the root of /proc, /sys and /etc, and the
// diagnostics provider (null: the machine's own, read under the root).
struct SystemInfoSources {
    std::string root = sysinfo::kSystemRoot;
    DxDiagProviderFactory providerFactory;
};

class CSystemInfo {
public:
    // Takes the adapter of the engine's CD3DDevice when there is one (else
    // the process-wide adapter), opens the processor-load sample, lists the adapters, clears the
    // stopwatches and fills the capability flags. Cannot fail.
    explicit CSystemInfo(SystemInfoSources sources = {});
    virtual ~CSystemInfo();
    CSystemInfo(const CSystemInfo&) = delete;
    CSystemInfo& operator=(const CSystemInfo&) = delete;

    // 0 when a reader exists already; otherwise makes one, initialises it
    // (tests allowed) and collects; 1 when both succeed. A reader that
    // fails is dropped.
    [[nodiscard]] int CreateDxDiagReader();
    // 0 without a reader; otherwise clears the whole block and copies the
    // texts of the system record, the first display device and the first
    // sound device into their slots; 1.
    [[nodiscard]] int CopyDxDiagStrings(SystemInfoBlock& block) const;
    // The same, into the game state's fields (they are cleared first).
    [[nodiscard]] int CopyDxDiagStrings(SystemInfoText& text) const;

    // Fills CapabilityFlags; 1.
    [[nodiscard]] int ReadCapabilities();
    // 1 when the device (else the adapter) reports at least that shader
    // version token.
    int SupportsVertexShader(uint32_t versionToken) const;
    int SupportsPixelShader(uint32_t versionToken) const;

    // 0 for a null output; else 1.
    [[nodiscard]] int GetMemoryStatus(MemoryStatus* out) const;

    // Takes the first processor-time sample, the base of later readings.
    void SampleCpuLoad();
    // The processor time this process used since the last sample, in per
    // cent of one processor; 0 without a first sample.
    long ReadCpuLoad();
    double ReadCpuLoadReal();

    // Lists the network adapters again; the number of records.
    int ReadAdapters();
    int AdapterCount() const { return adapterCount_; }
    // 1 and a copy of record index when it exists, else 0.
    [[nodiscard]] int GetAdapterRecord(int index, NetworkAdapterRecord* out) const;

    // Processor time-stamp stopwatches; an index outside 0-6 is ignored.
    void StartStopwatch(int index);
    void StopStopwatch(int index);
    uint32_t StopwatchElapsed(int index) const;
    const StopwatchSlot* Stopwatch(int index) const;

    const CDxDiagReader* DxDiagReader() const { return reader_.get(); }

private:
    struct CpuSample {
        uint64_t ticks = 0;
        uint64_t nanoseconds = 0;
    };
    [[nodiscard]] bool TakeCpuSample(CpuSample& out) const;
    double CpuLoadSinceLastSample();

    SystemInfoSources sources_;
    const gpu::Adapter* direct3D_ = nullptr;
    std::unique_ptr<CDxDiagReader> reader_;
    bool loadQueryOpen_ = false;
    CpuSample lastSample_{};
    std::vector<NetworkAdapterRecord> adapters_;
    int adapterCount_ = 0;
    std::array<StopwatchSlot, kStopwatchCount> stopwatches_{};
};

// The processor load between two samples in per cent of one processor:
// 100 × (tick difference / ticks per second) / elapsed seconds; 0 when no
// time passed or the counter went back.
double CpuLoadPercent(uint64_t ticksBefore, uint64_t nanosecondsBefore, uint64_t ticksAfter, uint64_t nanosecondsAfter,
    uint64_t ticksPerSecond);
