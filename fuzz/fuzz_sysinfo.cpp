// Fuzzes the readers of the machine's description files (/proc/meminfo,
// /proc/cpuinfo, the online-CPU list, os-release, /proc/self/statm and stat,
// the routing table): any text, whole or cut off at a read limit.
#include "platform/sysinfo/MachineFacts.h"
#include "platform/sysinfo/NetworkInterfaces.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const bool cut : {false, true}) {
        (void)sysinfo::ParseMemInfo(text, cut);
        (void)sysinfo::ParseCpuInfo(text, cut);
        (void)sysinfo::OsReleaseValue(text, "PRETTY_NAME", cut);
        (void)sysinfo::ParseDefaultGateways(text, cut);
        for (std::string_view line : sysinfo::CompleteLines(text, cut)) (void)line;
    }
    (void)sysinfo::CountCpuList(text);
    std::uint64_t value = 0;
    (void)sysinfo::ParseStatm(text, 4096, value);
    (void)sysinfo::ParseProcessStat(text, value);
    return 0;
}
