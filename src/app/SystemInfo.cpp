/*
 * Gathers what the machine can tell about itself and turns it into numbers and short texts.
 * Constructing CSystemInfo takes a first processor-time sample, lists the network adapters and
 * fills the global CapabilityFlags; the diagnostic strings wait until CreateDxDiagReader has
 * succeeded. Those strings travel from the reader's records into fixed slots of a UTF-16 block,
 * and from there into UTF-8 fields. Memory and load figures are read afresh on each call, load
 * being the difference from a stored sample that every successful reading replaces. The free
 * functions above the class do the formatting and arithmetic and need no object.
 */
#include "app/SystemInfo.h"

#include "core/LifecycleTrace.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "platform/gpu/Gpu.h"
#include "platform/os/CpuProbe.h"
#include "platform/os/TextCodec.h"
#include "platform/os/Saturating.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

// Shared by the whole program and indexed by the kCap constants. The flags stay zero until
// ReadCapabilities runs, which each CSystemInfo constructor does, so a later object overwrites
// what an earlier one found.
std::array<uint8_t, kCapabilityCount> CapabilityFlags{};

// Order matters: the index is tm_wday, where Sunday is 0.
const std::array<const char*, 7> kWeekdayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

namespace {

// Copies a text into a fixed char field: at most capacity - 1 bytes, then
// zeros to the end.
template<std::size_t N>
void SetField(std::array<char, N>& field, std::string_view text) {
    // One byte is kept back for the terminator: with N = 4, "abcdef" is stored as "abc" and a
    // zero. The cut counts bytes, so it can fall inside a multibyte character.
    const std::size_t n = std::min(text.size(), N - 1);
    std::copy_n(text.begin(), n, field.begin());
    std::fill(field.begin() + std::ptrdiff_t(n), field.end(), '\0');
}


// Only differences between two readings mean anything, since the steady clock's epoch is
// unspecified. It never runs backwards when the wall clock is set, which the load calculation
// relies on.
uint64_t MonotonicNanoseconds() {
    return uint64_t(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// The processor's time-stamp counter; elsewhere a nanosecond clock.
uint64_t TimeStamp() {
#if defined(__x86_64__) || defined(__i386__)
    // The unit depends on the platform: counter ticks here, nanoseconds in the other branch.
    // Stopwatch results are therefore not comparable across builds.
    return __rdtsc();
#else
    return MonotonicNanoseconds();
#endif
}

// A null adapter means that no Direct3D device existed when the object was built; the shared
// adapter then answers instead, so capability queries work either way.
gpu::Caps AdapterCaps(const gpu::Adapter* adapter) {
    const gpu::Adapter& a = adapter ? *adapter : gpu::Adapter::Get();
    return a.GetDeviceCaps(gpu::DeviceType::Hal);
}

// The slot's position and capacity must lie inside the block; the span built from them is what
// bounds the copy.
void PutSlot(SystemInfoBlock& block, SystemInfoSlot slot, std::u16string_view text) {
    CopyFieldText(text, std::span<char16_t>(block.data() + slot.position, slot.capacity));
}

} // namespace

// --- adapters ----------------------------------------------------------------------

int AdapterTypeNumber(const sysinfo::NetworkInterface& nic) {
    // The ARP type decides first, and the wireless flag matters only for Ethernet types: a
    // wireless card gives 71, a wired one 6. Any type not listed gives 1.
    if (nic.arpType == sysinfo::kArpLoopback) return 24;
    if (nic.arpType == sysinfo::kArpPpp) return 23;
    if (nic.arpType == sysinfo::kArpEther) return nic.wireless ? 71 : 6;
    return 1;
}

NetworkAdapterRecord MakeAdapterRecord(const sysinfo::NetworkInterface& nic) {
    NetworkAdapterRecord r{};
    SetField(r.name, nic.name);
    SetField(r.description, nic.driver);
    char number[16];
    std::snprintf(number, sizeof number, "%d", AdapterTypeNumber(nic));
    SetField(r.type, number);
    SetField(r.ipAddress, nic.ipv4.empty() ? std::string_view("0.0.0.0") : std::string_view(nic.ipv4));
    SetField(r.ipMask, nic.ipv4Mask.empty() ? std::string_view("0.0.0.0") : std::string_view(nic.ipv4Mask));
    char hardware[64];
    const auto& h = nic.hardware;
    std::snprintf(hardware, sizeof hardware, "%02X:%02X:%02X:%02X:%02X:%02X", h[0], h[1], h[2], h[3], h[4], h[5]);
    SetField(r.hardwareAddress, hardware);
    SetField(r.gateway, nic.gateway.empty() ? std::string_view("0.0.0.0") : std::string_view(nic.gateway));
    SetField(r.primaryWinsServer, "N/A");
    SetField(r.dhcpServer, "N/A");
    // No lease stamp: the date fields read 0 and the clock fields -1.
    const std::string noStamp = FormatTimeText(0, 0, 0, 0, -1, -1, -1);
    SetField(r.leaseObtained, noStamp);
    SetField(r.leaseExpires, noStamp);
    return r;
}

// --- texts -------------------------------------------------------------------------

std::string FormatTimeText(int year, int month, int day, int weekday, int hour, int minute, int second) {
    // A weekday outside 0 to 6 falls back to "Sun" instead of indexing past the table. The call
    // for "no stamp", with zeros and -1 for the clock, gives "   0/00/00/(Sun) -1:-1:-1".
    const char* name = kWeekdayNames[weekday >= 0 && weekday < 7 ? std::size_t(weekday) : 0];
    char text[64];
    std::snprintf(text, sizeof text, "%4d/%02d/%02d/(%s) %02d:%02d:%02d", year, month, day, name, hour, minute, second);
    return text;
}

int FormatLocalTime(std::string* out) {
    return FormatLocalTime(out, std::chrono::system_clock::from_time_t(std::time(nullptr)));
}

// Returns 0 only for a null target. A time that cannot be converted to local time still returns 1,
// with the "no stamp" text in place of a date.
int FormatLocalTime(std::string* out, std::chrono::system_clock::time_point at) {
    if (!out) return 0;
    // Flooring first fixes the rounding direction, which to_time_t leaves to the library. Half a
    // second before the epoch becomes -1, not 0.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(at));
    std::tm local{};
    if (!localtime_r(&now, &local)) {
        *out = FormatTimeText(0, 0, 0, 0, -1, -1, -1);
        return 1;
    }
    *out = FormatTimeText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday, local.tm_hour,
        local.tm_min, local.tm_sec);
    return 1;
}

// The result is above zero and at most one second. At 250 ms past a second it is 750 ms; exactly
// on a second it is a full second, so a timer set from it never fires at once.
std::chrono::system_clock::duration UntilNextSecond(std::chrono::system_clock::time_point at) {
    const std::chrono::system_clock::time_point second = std::chrono::floor<std::chrono::seconds>(at);
    return second + std::chrono::seconds(1) - at;
}

// The shift divides by 1,048,576 and drops the remainder, so 1.5 MB in use prints as "1MB used".
std::string FormatPageFileText(uint64_t usedBytes, uint64_t availableBytes) {
    char text[64];
    std::snprintf(text, sizeof text, "%lluMB used, %lluMB available", static_cast<unsigned long long>(usedBytes >> 20),
        static_cast<unsigned long long>(availableBytes >> 20));
    return text;
}

namespace {

// The paging space of the figures: physical memory and swap together, as the
// system can commit them. A machine without swap still has memory to use.
struct PagingSpace {
    uint64_t total = 0, available = 0;
    // The guard keeps the unsigned subtraction from wrapping to a huge number should the available
    // figure exceed the total.
    uint64_t InUse() const { return total > available ? total - available : 0; }
};

// With 8 GB of memory and 2 GB of swap the total is 10 GB. The sums saturate, so absurd inputs
// stop at the maximum instead of wrapping to a small figure.
PagingSpace PagingSpaceOf(const sysinfo::MemoryFacts& m) {
    return {os::SaturatingAdd(m.totalPhysical, m.totalSwap), os::SaturatingAdd(m.availablePhysical, m.freeSwap)};
}

} // namespace

// Works without a CSystemInfo, so it reads from kSystemRoot and not from the root an object was
// given in its sources.
int FormatMemoryLine(std::string* out) {
    if (!out) return 0;
    const PagingSpace v = PagingSpaceOf(sysinfo::ReadMemoryFacts(sysinfo::kSystemRoot));
    *out = FormatPageFileText(v.InUse(), v.available);
    return 1;
}

std::u16string_view SlotText(const SystemInfoBlock& block, SystemInfoSlot slot) {
    return FieldText(std::span<const char16_t>(block.data() + slot.position, slot.capacity));
}

void SystemInfoTextFromBlock(const SystemInfoBlock& block, SystemInfoText& text) {
    namespace s = sysinfo_slots;
    // Each slot is read only up to its own capacity and converted to UTF-8 on its own, so slots
    // cannot run into one another.
    auto get = [&block](SystemInfoSlot slot) { return os::Utf16ToUtf8(SlotText(block, slot)); };
    text.machineName = get(s::kMachineName);
    text.operatingSystem = get(s::kOperatingSystem);
    text.systemManufacturer = get(s::kSystemManufacturer);
    text.systemModel = get(s::kSystemModel);
    text.bios = get(s::kBios);
    text.processor = get(s::kProcessor);
    text.memory = get(s::kPhysicalMemory);
    text.directXVersion = get(s::kDirectXVersion);
    text.cardName = get(s::kCardName);
    text.displayManufacturer = get(s::kDisplayManufacturer);
    text.chipType = get(s::kChipType);
    text.dacType = get(s::kDacType);
    text.displayMemory = get(s::kDisplayMemory);
    text.currentMode = get(s::kCurrentMode);
    text.monitor = get(s::kMonitor);
    text.soundCard = get(s::kSoundCard);
}

// 50 ticks at 100 ticks per second is 0.5 s busy; over 1 s of wall time that is 50. Several busy
// threads can push the result above 100, as it is not divided by the number of processors. No
// elapsed time, ticks running backwards or an unknown tick rate give 0, which also avoids dividing
// by zero.
double CpuLoadPercent(uint64_t ticksBefore, uint64_t nanosecondsBefore, uint64_t ticksAfter, uint64_t nanosecondsAfter,
    uint64_t ticksPerSecond) {
    if (nanosecondsAfter <= nanosecondsBefore || ticksAfter < ticksBefore || ticksPerSecond == 0) return 0.0;
    const double busySeconds = double(ticksAfter - ticksBefore) / double(ticksPerSecond);
    const double wallSeconds = double(nanosecondsAfter - nanosecondsBefore) / 1e9;
    return 100.0 * busySeconds / wallSeconds;
}

// --- the object ----------------------------------------------------------------------

CSystemInfo::CSystemInfo(SystemInfoSources sources) : sources_(std::move(sources)) {
    TraceLifecycle("+CSystemInfo");
    // Must come before ReadCapabilities, whose shader queries use direct3D_. A device created
    // after this constructor is not picked up here.
    if (CD3DDevice* d3d = SingletonTable.d3dDevice) direct3D_ = d3d->direct3D;
    SampleCpuLoad();
    ReadAdapters();
    stopwatches_.fill(StopwatchSlot{});
    (void)ReadCapabilities(); // always 1
}

CSystemInfo::~CSystemInfo() {
    // The reader is told to clean up while it is still alive, and only then destroyed.
    if (reader_) reader_->Cleanup();
    reader_.reset();
    TraceLifecycle("-CSystemInfo");
}

int CSystemInfo::CreateDxDiagReader() {
    // An existing reader is kept and the call returns 0, the same value as a failure, so 0 does
    // not mean that there is no reader.
    if (reader_) return 0;
    auto reader = std::make_unique<CDxDiagReader>(sources_.providerFactory
            ? sources_.providerFactory
            : DxDiagProviderFactory([root = sources_.root] { return MakeMachineDxDiagProvider(root); }));
    // Collect runs only if Init succeeded. The member is set only after both, so a non-null
    // reader_ always has been through collection, and a failed attempt can be repeated.
    if (DxDiagFailed(reader->Init(1)) || DxDiagFailed(reader->Collect())) return 0;
    reader_ = std::move(reader);
    return 1;
}

int CSystemInfo::CopyDxDiagStrings(SystemInfoBlock& block) const {
    if (!reader_) return 0;
    namespace s = sysinfo_slots;
    // Clearing first leaves slots empty where the reader has no matching record, instead of
    // keeping text from an earlier use of the block. Without a reader the block is not touched.
    block.fill(u'\0');
    if (const DxDiagSystemRecord* sys = reader_->systemRecord()) {
        PutSlot(block, s::kMachineName, FieldText(sys->szMachineNameLocalized));
        PutSlot(block, s::kOperatingSystem, FieldText(sys->szOSExLongEnglish));
        PutSlot(block, s::kSystemManufacturer, FieldText(sys->szSystemManufacturerEnglish));
        PutSlot(block, s::kSystemModel, FieldText(sys->szSystemModelEnglish));
        PutSlot(block, s::kBios, FieldText(sys->szBIOSEnglish));
        PutSlot(block, s::kProcessor, FieldText(sys->szProcessorEnglish));
        PutSlot(block, s::kPhysicalMemory, FieldText(sys->szPhysicalMemoryEnglish));
        PutSlot(block, s::kPageFile, FieldText(sys->szPageFileEnglish));
        PutSlot(block, s::kDirectXVersion, FieldText(sys->szDirectXVersionLongEnglish));
    }
    // Only the first display device is reported, and likewise only the first sound device below;
    // front() needs the check for an empty list.
    if (!reader_->displayDevices().empty()) {
        const DxDiagDisplayRecord& d = *reader_->displayDevices().front();
        PutSlot(block, s::kCardName, FieldText(d.szDescription));
        PutSlot(block, s::kDisplayManufacturer, FieldText(d.szManufacturer));
        PutSlot(block, s::kChipType, FieldText(d.szChipType));
        PutSlot(block, s::kDacType, FieldText(d.szDACType));
        PutSlot(block, s::kDisplayMemory, FieldText(d.szDisplayMemoryLocalized));
        PutSlot(block, s::kCurrentMode, FieldText(d.szDisplayModeLocalized));
        // A monitor the system could not name comes as a placeholder in
        // parentheses; it is left out rather than shown.
        const std::u16string_view monitor = FieldText(d.szMonitorName);
        if (monitor.empty() || monitor.front() != u'(') PutSlot(block, s::kMonitor, monitor);
    }
    if (!reader_->soundDevices().empty())
        PutSlot(block, s::kSoundCard, FieldText(reader_->soundDevices().front()->szDescription));
    return 1;
}

int CSystemInfo::CopyDxDiagStrings(SystemInfoText& text) const {
    if (!reader_) return 0;
    // The block is 5,200 bytes; it lives on the heap for the moment it takes.
    auto block = std::make_unique<SystemInfoBlock>();
    (void)CopyDxDiagStrings(*block); // the reader is there
    text.Clear();
    SystemInfoTextFromBlock(*block, text);
    return 1;
}

int CSystemInfo::ReadCapabilities() {
    CapabilityFlags[kCapMmx] = uint8_t(os::ProbeMmx());
    CapabilityFlags[kCapSse] = uint8_t(os::ProbeSse());
    // The order here must match the consecutive flags starting at kCapPixelShader11, since the
    // loop below adds the table index to it: entry 3, version 1.4, lands three flags on. The
    // vertex table follows the same rule.
    static constexpr std::array<uint32_t, 6> kPixel = {
        PixelShaderToken(1, 1),
        PixelShaderToken(1, 2),
        PixelShaderToken(1, 3),
        PixelShaderToken(1, 4),
        PixelShaderToken(2, 0),
        PixelShaderToken(3, 0),
    };
    static constexpr std::array<uint32_t, 3> kVertex = {
        VertexShaderToken(1, 1),
        VertexShaderToken(2, 0),
        VertexShaderToken(3, 0),
    };
    for (std::size_t i = 0; i < kPixel.size(); ++i)
        CapabilityFlags[kCapPixelShader11 + i] = uint8_t(SupportsPixelShader(kPixel[i]));
    for (std::size_t i = 0; i < kVertex.size(); ++i)
        CapabilityFlags[kCapVertexShader11 + i] = uint8_t(SupportsVertexShader(kVertex[i]));
    // The program never asks the network anything.
    CapabilityFlags[kCapInternet] = 0;
    return 1;
}

int CSystemInfo::SupportsVertexShader(uint32_t versionToken) const {
    const gpu::Caps caps = AdapterCaps(direct3D_);
    // Only the low 16 bits of the reported version are kept and put on a version 0.0 token, so
    // both sides carry the same upper half and the comparison is purely by version. A 2.0 adapter
    // thus passes for 1.1 and 2.0 but not for 3.0.
    return VertexShaderToken(0, 0) + (caps.vertexShaderVersion & 0xFFFFu) >= versionToken ? 1 : 0;
}

int CSystemInfo::SupportsPixelShader(uint32_t versionToken) const {
    const gpu::Caps caps = AdapterCaps(direct3D_);
    return PixelShaderToken(0, 0) + (caps.pixelShaderVersion & 0xFFFFu) >= versionToken ? 1 : 0;
}

int CSystemInfo::GetMemoryStatus(MemoryStatus* out) const {
    if (!out) return 0;
    const sysinfo::MemoryFacts m = sysinfo::ReadMemoryFacts(sources_.root);
    const sysinfo::ProcessFacts p = sysinfo::ReadProcessFacts(sources_.root);
    auto& v = out->values;
    const PagingSpace paging = PagingSpaceOf(m);
    v[MemoryStatus::kPageFileInUse] = paging.InUse();
    // Falls back to the paging figure when the process's own memory cannot be read, so
    // kPageFileInUse has to be assigned first.
    v[MemoryStatus::kWorkingSet] = p.memoryValid ? p.residentBytes : v[MemoryStatus::kPageFileInUse];
    v[MemoryStatus::kAvailPhysical] = m.availablePhysical;
    v[MemoryStatus::kTotalPhysical] = m.totalPhysical;
    v[MemoryStatus::kAvailPageFile] = paging.available;
    v[MemoryStatus::kTotalPageFile] = paging.total;
    v[MemoryStatus::kAvailTotal] = os::SaturatingAdd(m.availablePhysical, m.freeSwap);
    v[MemoryStatus::kTotalTotal] = os::SaturatingAdd(m.totalPhysical, m.totalSwap);
    // The software device keeps no count of what its textures use; its
    // whole texture memory is what it offers.
    v[MemoryStatus::kAvailTextureMemory] = AdapterCaps(direct3D_).textureMemoryBytes;
    return 1;
}

// On failure the output is left alone, which lets callers keep an earlier sample. Processor ticks
// and wall time are taken back to back so that they describe nearly the same moment.
bool CSystemInfo::TakeCpuSample(CpuSample& out) const {
    const sysinfo::ProcessFacts p = sysinfo::ReadProcessFacts(sources_.root);
    if (!p.timeValid) return false;
    out.ticks = p.cpuTicks;
    out.nanoseconds = MonotonicNanoseconds();
    return true;
}

// Starts a new measuring interval. If the sample fails, load readings return 0 until a later call
// here succeeds.
void CSystemInfo::SampleCpuLoad() { loadQueryOpen_ = TakeCpuSample(lastSample_); }

double CSystemInfo::CpuLoadSinceLastSample() {
    if (!loadQueryOpen_) return 0.0;
    CpuSample now;
    // A failed reading keeps the old sample, so the next good one averages over the longer
    // interval.
    if (!TakeCpuSample(now)) return 0.0;
    const double load = CpuLoadPercent(
        lastSample_.ticks, lastSample_.nanoseconds, now.ticks, now.nanoseconds, sysinfo::ClockTicksPerSecond());
    lastSample_ = now;
    return load;
}

// Drops the fraction: 37.9 becomes 37. It shares its stored sample with ReadCpuLoadReal, so
// calling one right after the other measures only the short time between them.
long CSystemInfo::ReadCpuLoad() { return long(CpuLoadSinceLastSample()); }

double CSystemInfo::ReadCpuLoadReal() { return CpuLoadSinceLastSample(); }

int CSystemInfo::ReadAdapters() {
    adapters_.clear();
    for (const sysinfo::NetworkInterface& nic : sysinfo::ListNetworkInterfaces(sources_.root))
        adapters_.push_back(MakeAdapterRecord(nic));
    // Kept equal to the list's size, because GetAdapterRecord checks its index against this count
    // before reading the list.
    adapterCount_ = int(adapters_.size());
    return adapterCount_;
}

int CSystemInfo::GetAdapterRecord(int index, NetworkAdapterRecord* out) const {
    if (!out || index < 0 || index >= adapterCount_) return 0;
    *out = adapters_[std::size_t(index)];
    return 1;
}

void CSystemInfo::StartStopwatch(int index) {
    if (index < 0 || index >= kStopwatchCount) return;
    const uint64_t t = TimeStamp();
    stopwatches_[std::size_t(index)].startHigh = uint32_t(t >> 32);
    stopwatches_[std::size_t(index)].startLow = uint32_t(t);
}

void CSystemInfo::StopStopwatch(int index) {
    if (index < 0 || index >= kStopwatchCount) return;
    const uint64_t t = TimeStamp();
    StopwatchSlot& s = stopwatches_[std::size_t(index)];
    s.endHigh = uint32_t(t >> 32);
    s.endLow = uint32_t(t);
    // The halves are joined before subtracting so that a borrow crosses them: from 0xFFFFFFF0 to
    // 0x100000010 is 0x20. The stored result keeps the low 32 bits of the difference.
    const uint64_t start = (uint64_t(s.startHigh) << 32) | s.startLow;
    s.elapsed = uint32_t(t - start);
}

uint32_t CSystemInfo::StopwatchElapsed(int index) const {
    return index >= 0 && index < kStopwatchCount ? stopwatches_[std::size_t(index)].elapsed : 0;
}

// The pointer leads into the object's own array: it is valid only as long as the object, and later
// starts and stops show through it.
const StopwatchSlot* CSystemInfo::Stopwatch(int index) const {
    return index >= 0 && index < kStopwatchCount ? &stopwatches_[std::size_t(index)] : nullptr;
}
