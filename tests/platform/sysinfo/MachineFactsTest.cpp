// The machine facts read under a root folder: bounded reads, the parsers of
// each /proc, /sys and /etc file, and a whole fixture machine.
#include "platform/sysinfo/MachineFacts.h"

#include "TestSupport.h"
#include "platform/sysinfo/FakeRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using sysinfo::MemoryFacts;

// The "kB" of /proc/meminfo means 1024 bytes, so expected values are written as the file's figure
// times this.
constexpr uint64_t kKiB = 1024;
// The value at which figures too large for 64 bits are expected to stop.
constexpr uint64_t kMaxU64 = ~uint64_t{0};

using kvtest::FakeRoot;

// --- bounded reads -------------------------------------------------------------

TEST(SysInfoBoundedRead, KeepsAtMostTheCapAndSaysWhetherTheFileWentOn) {
    FakeRoot root;
    root.Put("/f", "0123456789");
    // The file holds 10 bytes, so a cap of 10 takes it whole and is not a cut, while 9 loses the
    // last byte and is. With a cap of 0 nothing is kept, but the file still counts as cut because
    // it has content.
    struct Case {
        std::size_t cap;
        const char* text;
        bool cut;
    } cases[] = {{20, "0123456789", false}, {10, "0123456789", false}, {9, "012345678", true}, {0, "", true}};
    for (const Case& c : cases) {
        // Preset to the opposite of the expected answer, so a read that leaves the flag untouched
        // fails.
        bool cut = !c.cut;
        EXPECT_EQ(sysinfo::ReadBoundedFile(root.path() + "/f", c.cap, &cut), c.text) << c.cap;
        EXPECT_EQ(cut, c.cut) << c.cap;
    }
}

TEST(SysInfoBoundedRead, MissingFoldersAndPipesReadAsNothing) {
    FakeRoot root;
    root.Put("/dir/x", "x");
    // Opening a pipe for reading normally waits for a writer, and there is none here: a reader
    // that did not guard against this would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((root.path() + "/pipe").c_str(), 0600), 0);
    bool cut = true;
    for (const char* name : {"/missing", "/dir", "/pipe"}) {
        EXPECT_EQ(sysinfo::ReadBoundedFile(root.path() + name, 100, &cut), "") << name;
        EXPECT_FALSE(cut) << name;
    }
}

TEST(SysInfoBoundedRead, ValueFilesGiveTheirFirstLineTrimmedWithoutControlCharacters) {
    FakeRoot root;
    root.Put("/a", "  Maker Inc. \n second line\n");
    // Control characters are removed, not turned into blanks: the tab, 0x01 and 0x7F all vanish
    // and the words close up to "Tabhere!". Blanks inside a value stay, as in "Maker Inc.".
    root.Put("/b", "Tab\there\x01\x7F!");
    root.Put("/c", "\n");
    EXPECT_EQ(sysinfo::ReadValueFile(root.path() + "/a"), "Maker Inc.");
    EXPECT_EQ(sysinfo::ReadValueFile(root.path() + "/b"), "Tabhere!");
    EXPECT_EQ(sysinfo::ReadValueFile(root.path() + "/c"), "");
    // A one-value file larger than the cap gives its first 256 bytes.
    root.Put("/d", std::string(1000, 'v'));
    EXPECT_EQ(sysinfo::ReadValueFile(root.path() + "/d"), std::string(sysinfo::kSmallFileCap, 'v'));
}

TEST(SysInfoBoundedRead, CutTextsLoseTheirUnfinishedLastLine) {
    // The flag says that the text was cut. Only then is "c", which has no line end, dropped, since
    // it may be half a line.
    EXPECT_EQ(sysinfo::CompleteLines("a\nb\nc", true), (std::vector<std::string_view>{"a", "b"}));
    EXPECT_EQ(sysinfo::CompleteLines("a\nb\nc", false), (std::vector<std::string_view>{"a", "b", "c"}));
    // A cut that falls right after a line end loses nothing, and the final line end does not add
    // an empty line.
    EXPECT_EQ(sysinfo::CompleteLines("a\nb\n", true), (std::vector<std::string_view>{"a", "b"}));
}

// --- /proc/meminfo --------------------------------------------------------------

TEST(SysInfoMemInfo, ReadsTotalsAvailableAndSwapInBytes) {
    struct Case {
        const char* name;
        const char* text;
        bool cut;
        // The figures follow in the order total, available, total swap, free swap, all in bytes.
        // Without MemAvailable the sum stands in: 100 + 20 + 3 = 123 kB. For saturation, the first
        // figure is too large for 64 bits by itself, while 18014398509481984 is 2^54 and overflows
        // only when multiplied by 1024, giving 2^64. In the garbage case a bad number, a wrong
        // unit and a missing colon are passed over until the fourth line gives 3 kB.
        MemoryFacts want;
    } cases[] = {
        {"current kernel",
            "MemTotal:       16318216 kB\nMemFree:         1000000 kB\nMemAvailable:   12000000 kB\n"
            "Buffers:          100 kB\nCached:          200 kB\nSwapTotal:       2097148 kB\nSwapFree:        2000000 "
            "kB\n",
            false, {true, 16318216 * kKiB, 12000000 * kKiB, 2097148 * kKiB, 2000000 * kKiB}},
        {"before MemAvailable existed: free + buffers + cached",
            "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 20 kB\nCached: 3 kB\n", false,
            {true, 1000 * kKiB, 123 * kKiB, 0, 0}},
        {"no swap lines", "MemTotal: 64 kB\nMemAvailable: 32 kB\n", false, {true, 64 * kKiB, 32 * kKiB, 0, 0}},
        {"no total: nothing is believed", "MemAvailable: 32 kB\nSwapTotal: 8 kB\n", false, {}},
        {"available above total and free swap above total are kept within",
            "MemTotal: 10 kB\nMemAvailable: 50 kB\nSwapTotal: 4 kB\nSwapFree: 9 kB\n", false,
            {true, 10 * kKiB, 10 * kKiB, 4 * kKiB, 4 * kKiB}},
        {"huge figures saturate", "MemTotal: 99999999999999999999999 kB\nSwapTotal: 18014398509481984 kB\n", false,
            {true, kMaxU64, 0, kMaxU64, 0}},
        {"garbage and unknown units are skipped", "MemTotal: x kB\nMemTotal: 5 MB\nMemTotal 7 kB\nMemTotal: 3 kB\n",
            false, {true, 3 * kKiB, 0, 0, 0}},
        {"a cut file drops its half line", "MemTotal: 100 kB\nSwapTotal: 50 kB\nSwapFree: 4", true,
            {true, 100 * kKiB, 0, 50 * kKiB, 0}},
        {"empty", "", false, {}},
    };
    // Each figure is compared on its own, so a failure names both the case and the figure that is
    // wrong.
    for (const Case& c : cases) {
        const MemoryFacts got = sysinfo::ParseMemInfo(c.text, c.cut);
        EXPECT_EQ(got.valid, c.want.valid) << c.name;
        EXPECT_EQ(got.totalPhysical, c.want.totalPhysical) << c.name;
        EXPECT_EQ(got.availablePhysical, c.want.availablePhysical) << c.name;
        EXPECT_EQ(got.totalSwap, c.want.totalSwap) << c.name;
        EXPECT_EQ(got.freeSwap, c.want.freeSwap) << c.name;
    }
}

TEST(SysInfoMemInfo, AnOversizedFileIsReadOnlyUpToItsCap) {
    FakeRoot root;
    // The swap lines lie beyond the cap behind a long run of filler lines.
    std::string text = "MemTotal: 2048 kB\nMemAvailable: 1024 kB\n";
    while (text.size() < sysinfo::kMemInfoCap + 100) text += "Filler:   1 kB\n";
    text += "SwapTotal: 4096 kB\nSwapFree: 1024 kB\n";
    root.Put("/proc/meminfo", text);
    const MemoryFacts got = sysinfo::ReadMemoryFacts(root.path());
    // The total lies within the cap, so the facts stay valid, and the swap lines that were not
    // reached count as 0.
    EXPECT_TRUE(got.valid);
    EXPECT_EQ(got.totalPhysical, 2048 * kKiB);
    EXPECT_EQ(got.availablePhysical, 1024 * kKiB);
    EXPECT_EQ(got.totalSwap, 0u);
    EXPECT_EQ(got.freeSwap, 0u);
}

// --- processor -------------------------------------------------------------------

TEST(SysInfoProcessor, NamesAndCountsProcessorsOfSeveralArchitectures) {
    struct Case {
        const char* name;
        const char* text;
        const char* want;
        // The number of "processor" lines with a small p. Keys are told apart by case: on older
        // ARM "Processor" gives the name and is not counted, so the result is 3 and not 4.
        // "Hardware" serves as the name only where no better one exists, which is why BCM2835 is
        // passed over there but Board X is taken.
        int count;
    } cases[] = {
        {"x86",
            "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel name\t: Intel(R) Core(TM) i5 CPU @ "
            "2.40GHz\n"
            "cpu MHz\t\t: 2400.000\n\nprocessor\t: 1\nmodel name\t: Intel(R) Core(TM) i5 CPU @ 2.40GHz\n",
            "Intel(R) Core(TM) i5 CPU @ 2.40GHz", 2},
        {"older ARM",
            "Processor\t: ARMv7 Processor rev 4 (v7l)\nprocessor\t: 0\nprocessor\t: 1\nprocessor\t: 2\n"
            "Hardware\t: BCM2835\n",
            "ARMv7 Processor rev 4 (v7l)", 3},
        {"only the board name", "processor : 0\nHardware : Board X\n", "Board X", 1},
        {"nothing known", "flags : fpu\n", "", 0},
    };
    for (const Case& c : cases) {
        const sysinfo::ProcessorFacts got = sysinfo::ParseCpuInfo(c.text);
        EXPECT_EQ(got.name, c.want) << c.name;
        EXPECT_EQ(got.count, c.count) << c.name;
    }
}

TEST(SysInfoProcessor, CountsCpuLists) {
    struct Case {
        const char* list;
        // Ranges include both ends: 0-3,6,8-9 gives 4 + 1 + 2 = 7. One bad part voids the whole
        // list, so "0,,1" gives 0 and not 2. The same goes for a reversed range and for
        // 0-4294967295, whose 2^32 processors would not fit an int.
        int count;
    } cases[] = {{"0", 1}, {"0-7", 8}, {"0-3,6,8-9\n", 7}, {"", 0}, {"3-1", 0}, {"0-", 0}, {"a", 0}, {"0,,1", 0},
        {"0-4294967295", 0}};
    for (const Case& c : cases) EXPECT_EQ(sysinfo::CountCpuList(c.list), c.count) << c.list;
}

TEST(SysInfoProcessor, TheOnlineListOutweighsACutCpuinfo) {
    FakeRoot root;
    root.Put("/proc/cpuinfo", "processor : 0\nmodel name : Chip\nprocessor : 1\n");
    // The range gives 64 processors against the two listed in cpuinfo. The name still comes from
    // cpuinfo, so the two files are combined.
    root.Put("/sys/devices/system/cpu/online", "0-63\n");
    const sysinfo::ProcessorFacts got = sysinfo::ReadProcessorFacts(root.path());
    EXPECT_EQ(got.name, "Chip");
    EXPECT_EQ(got.count, 64);
}

// --- os-release --------------------------------------------------------------------

TEST(SysInfoOsRelease, UnquotesValues) {
    const char* text = "NAME=\"Debian GNU/Linux\"\n"
                       "VERSION='12 (bookworm)'\n"
                       "ID=debian\n"
                       "  PRETTY_NAME=\"Say \\\"hi\\\" \\\\ \\$HOME\"\n"
                       "EMPTY=\n"
                       "NAMEX=wrong\n";
    struct Case {
        const char* key;
        const char* want;
    } cases[] = {{"NAME", "Debian GNU/Linux"}, {"VERSION", "12 (bookworm)"}, {"ID", "debian"},
        {"PRETTY_NAME", "Say \"hi\" \\ $HOME"}, {"EMPTY", ""}, {"MISSING", ""}};
    // An empty value and a missing key look the same to the caller: both give empty text.
    for (const Case& c : cases) EXPECT_EQ(sysinfo::OsReleaseValue(text, c.key), c.want) << c.key;
}

// --- a whole machine ---------------------------------------------------------------

TEST(SysInfoMachine, ReadsAFixtureMachine) {
    FakeRoot root;
    root.Put("/proc/sys/kernel/hostname", "testbox\n");
    root.Put("/proc/sys/kernel/ostype", "Linux\n");
    root.Put("/proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
    // Both names are present, and PRETTY_NAME is the one expected in osName.
    root.Put("/etc/os-release", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    root.Put("/sys/class/dmi/id/sys_vendor", "Maker Inc.\n");
    root.Put("/sys/class/dmi/id/product_name", "Model 7\n");
    root.Put("/sys/class/dmi/id/bios_vendor", "BIOS Co.\n");
    root.Put("/sys/class/dmi/id/bios_version", "1.2.3\n");
    root.Put("/sys/class/dmi/id/bios_date", "01/02/2023\n");
    // This fixture has no list of online processors, so the count of 2 comes from the "processor"
    // lines alone.
    root.Put("/proc/cpuinfo", "processor : 0\nmodel name : Fast Chip\nprocessor : 1\n");
    root.Put("/proc/meminfo",
        "MemTotal: 4194304 kB\nMemAvailable: 1048576 kB\nSwapTotal: 1048576 kB\nSwapFree: 524288 kB\n");

    const sysinfo::MachineFacts m = sysinfo::ReadMachineFacts(root.path());
    EXPECT_EQ(m.hostName, "testbox");
    EXPECT_EQ(m.kernelName, "Linux");
    EXPECT_EQ(m.kernelRelease, "6.1.0-18-amd64");
    EXPECT_EQ(m.osName, "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(m.systemManufacturer, "Maker Inc.");
    EXPECT_EQ(m.systemModel, "Model 7");
    EXPECT_EQ(m.biosVendor, "BIOS Co.");
    EXPECT_EQ(m.biosVersion, "1.2.3");
    EXPECT_EQ(m.biosDate, "01/02/2023");
    EXPECT_EQ(m.processor.name, "Fast Chip");
    EXPECT_EQ(m.processor.count, 2);
    // 4194304 kB is 4096 MiB, and shifting by 20 turns MiB into bytes. The free swap of 524288 kB
    // is 512 MiB in the same way.
    EXPECT_EQ(m.memory.totalPhysical, 4096ull << 20);
    EXPECT_EQ(m.memory.freeSwap, 512ull << 20);
}

TEST(SysInfoMachine, NameAndVersionStandInForAMissingPrettyNameAndUsrLibForAMissingEtc) {
    FakeRoot root;
    // Two fallbacks are tried at once: the file exists only below /usr/lib, and it has no
    // PRETTY_NAME, so the name is put together as NAME, a blank and VERSION without its quotes.
    root.Put("/usr/lib/os-release", "NAME=Distro\nVERSION=\"3 (three)\"\n");
    EXPECT_EQ(sysinfo::ReadMachineFacts(root.path()).osName, "Distro 3 (three)");
}

TEST(SysInfoMachine, AnEmptyRootGivesEmptyFacts) {
    FakeRoot root;
    // Missing files are not an error: text stays empty, the count stays 0 and the memory facts are
    // marked invalid.
    const sysinfo::MachineFacts m = sysinfo::ReadMachineFacts(root.path());
    EXPECT_EQ(m.hostName, "");
    EXPECT_EQ(m.kernelName, "");
    EXPECT_EQ(m.osName, "");
    EXPECT_EQ(m.systemManufacturer, "");
    EXPECT_EQ(m.processor.name, "");
    EXPECT_EQ(m.processor.count, 0);
    EXPECT_FALSE(m.memory.valid);
}

// --- this process -------------------------------------------------------------------

TEST(SysInfoProcess, ParsesResidentPagesAndProcessorTime) {
    uint64_t bytes = 0;
    // The second number counts resident pages, here 250, and is multiplied by the page size passed
    // in: 250 * 4096 = 1024000 bytes.
    EXPECT_TRUE(sysinfo::ParseStatm("1000 250 30 4 0 60 0\n", 4096, bytes));
    EXPECT_EQ(bytes, 250u * 4096u);
    // The second number must be present and numeric, and the first must be a number too, as "x 5"
    // shows.
    for (const char* bad : {"", "1000", "x 5", "1000 y"}) EXPECT_FALSE(sysinfo::ParseStatm(bad, 4096, bytes)) << bad;

    uint64_t ticks = 0;
    // The command name may hold blanks and parentheses of its own.
    EXPECT_TRUE(
        sysinfo::ParseProcessStat("42 (odd ) name) S 1 42 42 0 -1 4194304 100 0 0 0 17 5 0 0 20 0 1 0 1 2 3\n", ticks));
    // Fields are counted from the last closing parenthesis, since the name "odd ) name" holds one
    // itself and stopping at the first would shift every field. The 14th and 15th fields of the
    // line, user and system time, are 17 and 5, which add up to 22 ticks.
    EXPECT_EQ(ticks, 22u);
    // The third text ends before the two time fields, and the last has "u" where the user time
    // belongs.
    for (const char* bad : {"", "42 no parenthesis", "42 (x) S 1 2 3", "42 (x) S 1 2 3 4 5 6 7 8 9 10 u 5"})
        EXPECT_FALSE(sysinfo::ParseProcessStat(bad, ticks)) << bad;
}

TEST(SysInfoProcess, ReadsTheFixtureProcessAndToleratesItsAbsence) {
    FakeRoot root;
    // Only stat is written, not statm, so the time is valid (300 + 45 = 345 ticks) while the
    // memory is not: each half has its own flag.
    root.Put("/proc/self/stat", "7 (kelvoria) R 1 7 7 0 -1 0 0 0 0 0 300 45 0 0 20 0 1 0 1 2 3\n");
    sysinfo::ProcessFacts p = sysinfo::ReadProcessFacts(root.path());
    EXPECT_FALSE(p.memoryValid);
    EXPECT_TRUE(p.timeValid);
    EXPECT_EQ(p.cpuTicks, 345u);

    FakeRoot empty;
    // The result replaces the earlier facts as a whole, so timeValid must turn from true to false.
    p = sysinfo::ReadProcessFacts(empty.path());
    EXPECT_FALSE(p.memoryValid);
    EXPECT_FALSE(p.timeValid);
}

} // namespace
