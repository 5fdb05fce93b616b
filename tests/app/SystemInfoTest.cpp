// The system information: the text block at its fixed positions, the
// memory figures, the capability flags, the adapter records, the time and
// page-file lines and the processor load.
#include "app/SystemInfo.h"

#include "TestSupport.h"
#include "app/FixedMachine.h"
#include "platform/sysinfo/FakeRoot.h"
#include "gfx/D3DDevice.h"
#include "platform/gpu/Gpu.h"
#include "platform/os/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Tree = std::shared_ptr<DxDiagMemoryContainer>;
namespace slot = sysinfo_slots;

std::string AsUtf8(std::u16string_view text) { return os::Utf16ToUtf8(text); }
std::u16string U16(std::string_view text) { return os::Utf8ToUtf16(text); }

// A diagnostics tree with one complete system record and, on request, one
// display and one sound device.
struct FakeDiagnostics {
    // Created by its initializer before the constructor body runs, because the body adds its
    // children to it.
    Tree root = std::make_shared<DxDiagMemoryContainer>();
    // display and sound stay null when the constructor is told to leave the device out, so a test
    // must not set properties on them then.
    Tree system, display, sound;
    // The parent containers for displays and sound devices are added in either case. A machine
    // without a device is therefore a container with no child, while the system record is always
    // there.
    explicit FakeDiagnostics(bool withDisplay = true, bool withSound = true) {
        system = root->AddChild(kDxDiagSystemContainer);
        AddDxDiagDefaultProperties(*system, DxDiagRecordKind::System);
        auto displays = root->AddChild(kDxDiagDisplayContainer);
        if (withDisplay) {
            display = displays->AddChild("0");
            AddDxDiagDefaultProperties(*display, DxDiagRecordKind::Display);
        }
        auto sounds = root->AddChild("DxDiag_DirectSound")->AddChild("DxDiag_SoundDevices");
        if (withSound) {
            sound = sounds->AddChild("0");
            AddDxDiagDefaultProperties(*sound, DxDiagRecordKind::Sound);
        }
    }
    // The root names a folder that is not expected to exist, so values read below it do not come
    // from the machine running the tests. The factory gets the shared tree, and the tests fill in
    // their properties before they call this.
    SystemInfoSources Sources() const {
        SystemInfoSources s;
        s.root = "/nonexistent-kelvoria-root";
        s.providerFactory = kvtest::ServeDxDiagTree(root);
        return s;
    }
};

// Properties are held as UTF-16, so the UTF-8 literal is converted on the way in. The container
// must not be null.
void Set(const Tree& c, const char* name, std::string_view value) { c->SetProp(name, U16(value)); }

// The block filled from a fake, through a fresh system information object.
std::unique_ptr<SystemInfoBlock> CopiedBlock(const FakeDiagnostics& fake) {
    CSystemInfo info(fake.Sources());
    // These checks are EXPECT because the function returns a value, which gtest's ASSERT does not
    // allow.
    EXPECT_EQ(info.CreateDxDiagReader(), 1);
    auto block = std::make_unique<SystemInfoBlock>();
    // The filler makes a position that the copy neither writes nor clears show up as # in the
    // caller's checks.
    block->fill(u'#');
    EXPECT_EQ(info.CopyDxDiagStrings(*block), 1);
    return block;
}

// --- the text block -------------------------------------------------------------------------

TEST(SystemInfoText, CopiesEachTextToItsPosition) {
    FakeDiagnostics fake;
    struct Case {
        SystemInfoSlot slot;
        // A pointer to member lets the table say which record of the local fake receives the
        // property, without repeating the object in each row.
        Tree FakeDiagnostics::*container;
        const char* property;
        const char* value;
    } cases[] = {
        {slot::kMachineName, &FakeDiagnostics::system, "szMachineNameLocalized", "testbox"},
        {slot::kOperatingSystem, &FakeDiagnostics::system, "szOSExLongEnglish", "Distro 12 (Linux 6.1)"},
        {slot::kSystemManufacturer, &FakeDiagnostics::system, "szSystemManufacturerEnglish", "Maker Inc."},
        {slot::kSystemModel, &FakeDiagnostics::system, "szSystemModelEnglish", "Model 7"},
        {slot::kBios, &FakeDiagnostics::system, "szBIOSEnglish", "BIOS 1.2"},
        {slot::kProcessor, &FakeDiagnostics::system, "szProcessorEnglish", "Fast Chip (4 CPUs)"},
        {slot::kPhysicalMemory, &FakeDiagnostics::system, "szPhysicalMemoryEnglish", "8192MB RAM"},
        {slot::kPageFile, &FakeDiagnostics::system, "szPageFileEnglish", "1MB used, 2MB available"},
        {slot::kDirectXVersion, &FakeDiagnostics::system, "szDirectXVersionLongEnglish", "SDL 2.0.0"},
        {slot::kCardName, &FakeDiagnostics::display, "szDescription", "Software renderer"},
        {slot::kDisplayManufacturer, &FakeDiagnostics::display, "szManufacturer", "Kelvoria"},
        {slot::kChipType, &FakeDiagnostics::display, "szChipType", "Rasterizer"},
        {slot::kDacType, &FakeDiagnostics::display, "szDACType", "x11"},
        {slot::kDisplayMemory, &FakeDiagnostics::display, "szDisplayMemoryLocalized", "256 MB"},
        {slot::kCurrentMode, &FakeDiagnostics::display, "szDisplayModeLocalized", "1280 x 800 (32 bit)"},
        {slot::kMonitor, &FakeDiagnostics::display, "szMonitorName", "Panel 24"},
        {slot::kSoundCard, &FakeDiagnostics::sound, "szDescription", "Speakers"},
    };
    for (const Case& c : cases) Set(fake.*c.container, c.property, c.value);
    // Fields the block does not show stay out of it.
    Set(fake.system, "szMachineNameEnglish", "english name");
    // The record carries localized and English forms side by side, and the block takes one of
    // them: the localized machine name, but the English system name. Setting the other form to a
    // different text shows a mix-up between them.
    Set(fake.system, "szOSExLongLocalized", "localized system");
    Set(fake.display, "szDisplayMemoryEnglish", "999 MB");

    const auto block = CopiedBlock(fake);
    std::size_t used = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(AsUtf8(SlotText(*block, c.slot)), c.value) << c.property;
        // strlen counts bytes, which equals the number of UTF-16 units because each value in the
        // table is plain ASCII. A non-ASCII value would make the total below disagree.
        used += std::strlen(c.value);
    }
    // The whole block was cleared: nothing but the texts is left.
    const auto nonZero = std::count_if(block->begin(), block->end(), [](char16_t u) { return u != 0; });
    // A surviving # or a text from one of the three extra properties would raise this count above
    // the sum of the expected lengths.
    EXPECT_EQ(std::size_t(nonZero), used);
    // 5200 bytes are 2600 units of two bytes, so the last valid index is 2599.
    EXPECT_EQ(sizeof(SystemInfoBlock), 5200u);
}

TEST(SystemInfoText, TheSoundTextIsCutToTheNinetyNineUnitsBeforeTheEndOfTheBlock) {
    FakeDiagnostics fake;
    // Of the 150 units 99 are kept, and the last unit of the block remains zero, so the text is
    // still terminated. A longer copy would run past the end of the block.
    fake.sound->SetProp("szDescription", std::u16string(150, u's'));
    // 400 units go in and 299 come out: this text is already shortened in the record, before it is
    // copied to the block.
    fake.system->SetProp("szOSExLongEnglish", std::u16string(400, u'o'));
    const auto block = CopiedBlock(fake);
    EXPECT_EQ(SlotText(*block, slot::kSoundCard), std::u16string(99, u's'));
    EXPECT_EQ((*block)[2599], u'\0');
    // Texts already cut by their record field keep that length.
    EXPECT_EQ(SlotText(*block, slot::kOperatingSystem), std::u16string(299, u'o'));
    EXPECT_EQ((*block)[499], u'\0');
}

// The first character decides. A name that starts with an opening parenthesis is shown as empty,
// even if it is that one character, while a parenthesis further in or after a leading space leaves
// the name untouched.
TEST(SystemInfoText, AMonitorNameInParenthesesIsLeftOut) {
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = {
        {"(Standard monitor types)", ""},
        {"(none)", ""},
        {"(", ""},
        {"Panel (24 inch)", "Panel (24 inch)"},
        {" (spaced)", " (spaced)"},
        {"", ""},
    };
    for (const Case& c : cases) {
        FakeDiagnostics fake;
        Set(fake.display, "szMonitorName", c.name);
        // The mode is set as well, to show that leaving out the monitor name empties that one
        // position and does not stop the copy of other texts.
        Set(fake.display, "szDisplayModeLocalized", "mode");
        const auto block = CopiedBlock(fake);
        EXPECT_EQ(AsUtf8(SlotText(*block, slot::kMonitor)), c.shown) << c.name;
        EXPECT_EQ(AsUtf8(SlotText(*block, slot::kCurrentMode)), "mode") << c.name;
    }
}

TEST(SystemInfoText, AMissingDeviceLeavesItsPositionsEmpty) {
    // The copy must still report success, which CopiedBlock checks, and the system texts must
    // arrive although two records are absent.
    FakeDiagnostics fake(/*withDisplay=*/false, /*withSound=*/false);
    Set(fake.system, "szMachineNameLocalized", "box");
    const auto block = CopiedBlock(fake);
    EXPECT_EQ(AsUtf8(SlotText(*block, slot::kMachineName)), "box");
    for (const SystemInfoSlot s : {slot::kCardName, slot::kDisplayMemory, slot::kMonitor, slot::kSoundCard})
        EXPECT_EQ(SlotText(*block, s), u"") << s.position;
}

TEST(SystemInfoText, WithoutAReaderNothingIsCopied) {
    FakeDiagnostics fake;
    SystemInfoSources sources = fake.Sources();
    // A factory that returns a null provider stands for a system without diagnostics. No reader is
    // made, and both forms of the copy must then return 0 before touching their output, as the #
    // and "kept" show.
    sources.providerFactory = [] { return std::unique_ptr<DxDiagProvider>(); };
    CSystemInfo info(sources);
    EXPECT_EQ(info.CreateDxDiagReader(), 0);
    EXPECT_EQ(info.DxDiagReader(), nullptr);
    SystemInfoBlock block;
    block.fill(u'#');
    EXPECT_EQ(info.CopyDxDiagStrings(block), 0);
    EXPECT_EQ(block[0], u'#');
    SystemInfoText text;
    text.machineName = "kept";
    EXPECT_EQ(info.CopyDxDiagStrings(text), 0);
    EXPECT_EQ(text.machineName, "kept");
}

TEST(SystemInfoText, TheReaderIsMadeOnce) {
    FakeDiagnostics fake;
    CSystemInfo info(fake.Sources());
    EXPECT_EQ(info.CreateDxDiagReader(), 1);
    const CDxDiagReader* first = info.DxDiagReader();
    // Here 0 means that no new reader was made, not that none is available. The first one stays in
    // place, so a pointer taken earlier remains valid after the second call.
    EXPECT_EQ(info.CreateDxDiagReader(), 0);
    EXPECT_EQ(info.DxDiagReader(), first);
}

TEST(SystemInfoText, FillsTheGameStateFieldsAsUtf8) {
    FakeDiagnostics fake(/*withDisplay=*/true, /*withSound=*/false);
    // A name outside ASCII shows that the text goes from UTF-16 back to UTF-8 without loss.
    Set(fake.system, "szMachineNameLocalized", "計算機");
    Set(fake.system, "szPhysicalMemoryEnglish", "2048MB RAM");
    Set(fake.system, "szDirectXVersionLongEnglish", "SDL 2.0.0");
    Set(fake.display, "szDisplayMemoryLocalized", "256 MB");
    Set(fake.display, "szMonitorName", "(none)");
    CSystemInfo info(fake.Sources());
    ASSERT_EQ(info.CreateDxDiagReader(), 1);
    SystemInfoText text;
    // Old values are put in so that an emptied field can be told from an untouched one. The sound
    // card is cleared because there is no device, the monitor because its name is in parentheses.
    text.soundCard = "old card";
    text.monitor = "old monitor";
    ASSERT_EQ(info.CopyDxDiagStrings(text), 1);
    EXPECT_EQ(text.machineName, "計算機");
    EXPECT_EQ(text.memory, "2048MB RAM");
    EXPECT_EQ(text.directXVersion, "SDL 2.0.0");
    EXPECT_EQ(text.displayMemory, "256 MB");
    EXPECT_EQ(text.monitor, "");
    EXPECT_EQ(text.soundCard, "");
}

TEST(SystemInfoText, TheMachineProviderGivesTheDisplayMemoryTheTextureChoiceReads) {
    gpu::Adapter& adapter = gpu::Adapter::Get();
    gpu::Caps caps = adapter.GetDeviceCaps(gpu::DeviceType::Hal);
    // Shifting by 20 turns megabytes into bytes, so the expected text is "512 MB". The number must
    // stay at the front of that text, because LeadingWholeNumber reads it back from there.
    caps.textureMemoryBytes = 512ull << 20;
    adapter.SetCaps(gpu::DeviceType::Hal, caps);
    kvtest::TempFolder root("sysroot");
    // No provider factory is given here, unlike in the tests with a fake, so the display memory
    // has to come from the adapter set up above.
    SystemInfoSources sources;
    sources.root = root.path();
    CSystemInfo info(sources);
    ASSERT_EQ(info.CreateDxDiagReader(), 1);
    SystemInfoText text;
    ASSERT_EQ(info.CopyDxDiagStrings(text), 1);
    EXPECT_EQ(text.displayMemory, "512 MB");
    EXPECT_EQ(LeadingWholeNumber(text.displayMemory), 512);
    // The adapter is shared by the process, so the changed capabilities must be undone before
    // other tests read them.
    adapter.ResetTestControls();
}

// --- memory --------------------------------------------------------------------------------

class SystemInfoMemory : public ::testing::Test {
protected:
    // Placed in the destructor so that the shared adapter is restored even when a failed ASSERT
    // leaves the test body early.
    ~SystemInfoMemory() override { gpu::Adapter::Get().ResetTestControls(); }
    void Put(const std::string& absolute, std::string_view text) const { root_.Put(absolute, text); }
    // Each call builds a new CSystemInfo over the same root, so a test can replace a file and read
    // again. The null provider shows that the memory figures do not depend on the diagnostics.
    MemoryStatus Read() {
        SystemInfoSources sources;
        sources.root = root_.path();
        sources.providerFactory = [] { return std::unique_ptr<DxDiagProvider>(); };
        CSystemInfo info(sources);
        MemoryStatus status;
        // Filling with 7 first makes a figure that is never written differ from a true zero.
        status.values.fill(7);
        EXPECT_EQ(info.GetMemoryStatus(&status), 1);
        EXPECT_EQ(info.GetMemoryStatus(nullptr), 0);
        return status;
    }
    kvtest::FakeRoot root_;
};

// The kernel's kB are units of 1024 bytes, so the file describes 16 GiB of memory with 4
// available, and 8 GiB of swap with 6 free. Paging space in use is (16 - 4) + (8 - 6) = 14 GiB,
// available is 4 + 6 = 10 GiB, and the total is 16 + 8 = 24 GiB.
TEST_F(SystemInfoMemory, FillsTheNineFiguresInBytes) {
    constexpr uint64_t kGiB = 1ull << 30;
    Put("/proc/meminfo",
        "MemTotal: 16777216 kB\nMemAvailable: 4194304 kB\nSwapTotal: 8388608 kB\nSwapFree: 6291456 kB\n");
    // The second number is the resident size in pages. It has to be multiplied by the page size of
    // the running machine: with 4096-byte pages, 2560 pages are 10 MiB.
    Put("/proc/self/statm", "100000 2560 300 4 0 600 0\n");
    gpu::Caps caps = gpu::Adapter::Get().GetDeviceCaps(gpu::DeviceType::Hal);
    caps.textureMemoryBytes = 128ull << 20;
    gpu::Adapter::Get().SetCaps(gpu::DeviceType::Hal, caps);

    const MemoryStatus s = Read();
    const uint64_t page = uint64_t(::sysconf(_SC_PAGESIZE));
    // The order is the layout that callers index. The available and total paging figures appear
    // twice, and the last entry comes from the adapter's texture memory rather than from a file.
    const uint64_t want[9] = {
        14 * kGiB, 2560 * page, 4 * kGiB, 16 * kGiB, 10 * kGiB, 24 * kGiB, 10 * kGiB, 24 * kGiB, 128ull << 20};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(s[i], want[i]) << i;
}

TEST_F(SystemInfoMemory, WithoutTheProcessFigureTheWorkingSetRepeatsTheMemoryInUse) {
    // There is no MemAvailable line, so all the memory counts as used: 1024 + (3072 - 1024) = 3072
    // kB. No statm file is written either, and the working set falls back to that same figure.
    Put("/proc/meminfo", "MemTotal: 1024 kB\nSwapTotal: 3072 kB\nSwapFree: 1024 kB\n");
    const MemoryStatus s = Read();
    EXPECT_EQ(s[MemoryStatus::kPageFileInUse], 3072u * 1024u);
    EXPECT_EQ(s[MemoryStatus::kWorkingSet], 3072u * 1024u);
}

// The paging space is physical memory and swap together: a machine without
// swap still shows the memory it uses and the memory it has free.
TEST_F(SystemInfoMemory, ThePagingSpaceHoldsPhysicalMemoryAndSwap) {
    struct Case {
        const char* meminfo;
        // In kB, as in the text above them. The third case works out as (8000 - 3000) + (2000 -
        // 500) = 6500 in use and 3000 + 500 = 3500 available, which together give the total of
        // 10000. Absent swap lines count the same as zero swap.
        uint64_t inUseKb, availableKb, totalKb;
    } cases[] = {
        {"MemTotal: 8000 kB\nMemAvailable: 3000 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n", 5000, 3000, 8000},
        {"MemTotal: 8000 kB\nMemAvailable: 3000 kB\n", 5000, 3000, 8000},
        {"MemTotal: 8000 kB\nMemAvailable: 3000 kB\nSwapTotal: 2000 kB\nSwapFree: 500 kB\n", 6500, 3500, 10000},
        {"MemTotal: 8000 kB\nMemAvailable: 8000 kB\nSwapTotal: 2000 kB\nSwapFree: 2000 kB\n", 0, 10000, 10000},
    };
    for (const Case& c : cases) {
        Put("/proc/meminfo", c.meminfo);
        const MemoryStatus s = Read();
        EXPECT_EQ(s[MemoryStatus::kPageFileInUse], c.inUseKb * 1024u) << c.meminfo;
        EXPECT_EQ(s[MemoryStatus::kAvailPageFile], c.availableKb * 1024u) << c.meminfo;
        EXPECT_EQ(s[MemoryStatus::kTotalPageFile], c.totalKb * 1024u) << c.meminfo;
    }
}

TEST_F(SystemInfoMemory, NothingReadableGivesZeros) {
    const MemoryStatus s = Read();
    // The loop stops at 8 because the ninth figure comes from the adapter and may be nonzero even
    // when no file can be read.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s[i], 0u) << i;
}

// --- capabilities -----------------------------------------------------------------------------

TEST(SystemInfoCapabilities, ShaderFlagsFollowTheAdaptersVersionsAndTheInternetFlagStaysOff) {
    struct Case {
        // The high byte is the major version and the low byte the minor one, so 0x0104 is 1.4.
        // That pixel version with vertex version 1.1 sets flags 2 to 5 and flag 8, which shows
        // that the two versions are judged separately.
        uint32_t pixel, vertex;
        std::array<uint8_t, 9> shaderFlags; // flags 2 to 10
    } cases[] = {
        {0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x0104, 0x0101, {1, 1, 1, 1, 0, 0, 1, 0, 0}},
        {0x0200, 0x0200, {1, 1, 1, 1, 1, 0, 1, 1, 0}},
        {0x0300, 0x0300, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        gpu::Caps caps = gpu::Adapter::Get().GetDeviceCaps(gpu::DeviceType::Hal);
        caps.pixelShaderVersion = c.pixel;
        caps.vertexShaderVersion = c.vertex;
        gpu::Adapter::Get().SetCaps(gpu::DeviceType::Hal, caps);
        // The value 9 is neither on nor off, so a flag that construction fails to write is caught.
        CapabilityFlags.fill(9);
        // Constructing the object is what fills the global flags, so the adapter's capabilities
        // have to be set before this point.
        CSystemInfo info(
            SystemInfoSources{"/nonexistent-kelvoria-root", [] { return std::unique_ptr<DxDiagProvider>(); }});
        for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(CapabilityFlags[2 + i], c.shaderFlags[i]) << c.pixel << " " << i;
        EXPECT_EQ(CapabilityFlags[kCapInternet], 0);
        // The argument has a high word that the adapter's stored version lacks, so the comparison
        // must use the low 16 bits: 0x0300 satisfies 0xFFFF0300. Any equal or higher version
        // passes.
        EXPECT_EQ(info.SupportsPixelShader(0xFFFF0300u), c.pixel >= 0x0300 ? 1 : 0);
        EXPECT_EQ(info.SupportsVertexShader(0xFFFE0101u), c.vertex >= 0x0101 ? 1 : 0);
#if defined(__x86_64__)
        // MMX and SSE belong to the x86-64 baseline, so these two flags can be expected on every
        // such processor.
        EXPECT_EQ(CapabilityFlags[kCapMmx], 1);
        EXPECT_EQ(CapabilityFlags[kCapSse], 1);
#endif
    }
    gpu::Adapter::Get().ResetTestControls();
}

// --- adapters ---------------------------------------------------------------------------------

template<std::size_t N>
std::string Field(const std::array<char, N>& f) {
    // The length is bounded by the array, so a field filled to its last character without a
    // terminator is not read past its end.
    return std::string(f.data(), ::strnlen(f.data(), N));
}

TEST(SystemInfoAdapters, FormatsARecordFromAnInterface) {
    sysinfo::NetworkInterface nic;
    nic.name = "eth0";
    nic.driver = "e1000e";
    nic.arpType = sysinfo::kArpEther;
    nic.ipv4 = "192.168.1.20";
    nic.ipv4Mask = "255.255.255.0";
    nic.gateway = "192.168.1.1";
    // The bytes are written in mixed case and with small values on purpose: each must come out as
    // two uppercase digits, so 0x1b becomes 1B and 0x09 becomes 09.
    nic.hardware = {0x00, 0x1b, 0x2C, 0xa0, 0xff, 0x09};
    nic.hasHardware = true;
    const NetworkAdapterRecord r = MakeAdapterRecord(nic);
    EXPECT_EQ(Field(r.name), "eth0");
    EXPECT_EQ(Field(r.description), "e1000e");
    EXPECT_EQ(Field(r.type), "6");
    EXPECT_EQ(Field(r.ipAddress), "192.168.1.20");
    EXPECT_EQ(Field(r.ipMask), "255.255.255.0");
    EXPECT_EQ(Field(r.hardwareAddress), "00:1B:2C:A0:FF:09");
    EXPECT_EQ(Field(r.gateway), "192.168.1.1");
    EXPECT_EQ(Field(r.primaryWinsServer), "N/A");
    EXPECT_EQ(Field(r.dhcpServer), "N/A");
    // With no lease known, the time is formatted from a zero date and -1 for hour, minute and
    // second. That gives the same text as the zero case in the TimeText test, so a change to that
    // format shows up here too.
    EXPECT_EQ(Field(r.leaseObtained), "   0/00/00/(Sun) -1:-1:-1");
    EXPECT_EQ(Field(r.leaseExpires), "   0/00/00/(Sun) -1:-1:-1");
}

TEST(SystemInfoAdapters, AnInterfaceWithoutAddressesAndAnOverlongNameStayWithinTheirFields) {
    sysinfo::NetworkInterface nic;
    // 300 characters are cut to 259, which leaves the last place of the name field for the
    // terminator.
    nic.name = std::string(300, 'n');
    const NetworkAdapterRecord r = MakeAdapterRecord(nic);
    EXPECT_EQ(Field(r.name), std::string(259, 'n'));
    EXPECT_EQ(r.name[259], '\0');
    EXPECT_EQ(Field(r.ipAddress), "0.0.0.0");
    EXPECT_EQ(Field(r.ipMask), "0.0.0.0");
    EXPECT_EQ(Field(r.gateway), "0.0.0.0");
    EXPECT_EQ(Field(r.hardwareAddress), "00:00:00:00:00:00");
    EXPECT_EQ(Field(r.type), "1");
}

// An Ethernet link gives 6, or 71 when it is wireless, so the wireless mark has to be looked at as
// well as the link type. Link types without an entry of their own, negative ones included, give 1.
TEST(SystemInfoAdapters, TypeNumbers) {
    struct Case {
        int arp;
        bool wireless;
        int type;
    } cases[] = {{sysinfo::kArpEther, false, 6}, {sysinfo::kArpEther, true, 71}, {sysinfo::kArpLoopback, false, 24},
        {sysinfo::kArpPpp, false, 23}, {-1, false, 1}, {65534, false, 1}};
    for (const Case& c : cases) {
        sysinfo::NetworkInterface nic;
        nic.arpType = c.arp;
        nic.wireless = c.wireless;
        EXPECT_EQ(AdapterTypeNumber(nic), c.type) << c.arp;
    }
}

TEST(SystemInfoAdapters, RecordsAreHandedOutOnlyForListedIndexes) {
    CSystemInfo info(SystemInfoSources{"/nonexistent-kelvoria-root", [] { return std::unique_ptr<DxDiagProvider>(); }});
    NetworkAdapterRecord r{};
    EXPECT_EQ(info.GetAdapterRecord(-1, &r), 0);
    // The count itself is the first index out of range, whatever the number of interfaces on the
    // machine.
    EXPECT_EQ(info.GetAdapterRecord(info.AdapterCount(), &r), 0);
    EXPECT_EQ(info.GetAdapterRecord(0, nullptr), 0);
    // The interfaces come from the machine running the test and there may be none, so success is
    // checked only when at least one is listed.
    if (info.AdapterCount() > 0) {
        EXPECT_EQ(info.GetAdapterRecord(0, &r), 1);
    }
}

// --- time and page-file lines ----------------------------------------------------------------

TEST(SystemInfoLines, TimeText) {
    const char* const days[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // FormatTimeText takes the weekday as an index into this list, so the order, starting with
    // Sunday, matters as much as the names.
    for (std::size_t i = 0; i < 7; ++i) EXPECT_STREQ(kWeekdayNames[i], days[i]);
    struct Case {
        int y, mo, d, wd, h, mi, s;
        const char* want;
    } cases[] = {
        {2024, 3, 9, 6, 7, 5, 3, "2024/03/09/(Sat) 07:05:03"},
        {1999, 12, 31, 5, 23, 59, 59, "1999/12/31/(Fri) 23:59:59"},
        {0, 0, 0, 0, -1, -1, -1, "   0/00/00/(Sun) -1:-1:-1"},
        {2024, 1, 1, 9, 0, 0, 0, "2024/01/01/(Sun) 00:00:00"},
    };
    // The year is padded with spaces to four places and the other numbers with zeros to two, so
    // year 0 becomes "   0" while -1 already fills its two places. A weekday outside 0 to 6, such
    // as the 9 in the last case, falls back to Sun instead of reading past the list.
    for (const Case& c : cases) EXPECT_EQ(FormatTimeText(c.y, c.mo, c.d, c.wd, c.h, c.mi, c.s), c.want);

    EXPECT_EQ(FormatLocalTime(nullptr), 0);
    std::string now;
    EXPECT_EQ(FormatLocalTime(&now), 1);
    // Whatever the time, it reads back into the same text.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    // Three letters and the terminator. The scan below limits the day to three letters to match.
    char day[4] = "";
    // %d reads "08" and "09" as decimal; %i would take the leading zero as octal and stop at the
    // digit.
    ASSERT_EQ(std::sscanf(now.c_str(), "%d/%d/%d/(%3[A-Za-z]) %d:%d:%d", &y, &mo, &d, day, &h, &mi, &sec), 7) << now;
    const auto weekday =
        std::find_if(kWeekdayNames.begin(), kWeekdayNames.end(), [&](const char* n) { return std::string(n) == day; });
    ASSERT_NE(weekday, kWeekdayNames.end()) << now;
    EXPECT_EQ(FormatTimeText(y, mo, d, int(weekday - kWeekdayNames.begin()), h, mi, sec), now);
}

// The time text changes exactly when UntilNextSecond says: a still title
// that waits that long shows the next second, and not a moment before.
TEST(SystemInfoLines, TheTimeTextChangesWhenTheNextSecondBegins) {
    using std::chrono::milliseconds, std::chrono::nanoseconds, std::chrono::seconds;
    // A whole number of seconds, so each offset added to it is exactly the time already spent in
    // that second.
    const std::chrono::system_clock::time_point second{seconds(1'765'000'000)};
    const struct {
        // On the boundary the answer is a full second, not zero, so a caller that sleeps for the
        // result does not wake again at once. The nanosecond cases need a system clock that counts
        // in nanoseconds; with a coarser one they would not compile.
        std::chrono::system_clock::duration into;
        std::chrono::system_clock::duration left;
    } cases[] = {
        {std::chrono::system_clock::duration::zero(), seconds(1)},
        {milliseconds(250), milliseconds(750)},
        {milliseconds(999), milliseconds(1)},
        {seconds(1) - nanoseconds(1), nanoseconds(1)},
    };
    for (const auto& c : cases) {
        const std::chrono::system_clock::time_point at = second + c.into;
        EXPECT_EQ(UntilNextSecond(at), c.left) << c.into.count();
        std::string shown, before, after;
        ASSERT_EQ(FormatLocalTime(&shown, at), 1);
        // For an offset of 250 ms this is 999,999,999 ns into the second, still the same text. One
        // nanosecond later, in the next call, the text must differ.
        ASSERT_EQ(FormatLocalTime(&before, at + UntilNextSecond(at) - nanoseconds(1)), 1);
        ASSERT_EQ(FormatLocalTime(&after, at + UntilNextSecond(at)), 1);
        EXPECT_EQ(before, shown) << c.into.count();
        EXPECT_NE(after, shown) << c.into.count();
    }
}

TEST(SystemInfoLines, PageFileTextDropsTheRemainderBelowOneMegabyte) {
    // Bytes are divided by 2^20 and the rest dropped, never rounded: one byte over 512 MB still
    // shows 512, and one byte under 2048 MB shows 2047.
    EXPECT_EQ(FormatPageFileText((512ull << 20) + 1, (2048ull << 20) - 1), "512MB used, 2047MB available");
    EXPECT_EQ(FormatPageFileText(0, 0), "0MB used, 0MB available");
    // These byte counts do not fit in 32 bits: 64 GiB is 65536 MB and 1 TiB is 1048576 MB.
    EXPECT_EQ(FormatPageFileText(64ull << 30, 1ull << 40), "65536MB used, 1048576MB available");
    EXPECT_EQ(FormatMemoryLine(nullptr), 0);
    std::string line;
    EXPECT_EQ(FormatMemoryLine(&line), 1);
    unsigned long long used = 0, available = 0;
    // The real figures are not known in advance, so the line is checked by its form: the two
    // numbers are read back and must format to the same line.
    ASSERT_EQ(std::sscanf(line.c_str(), "%lluMB used, %lluMB available", &used, &available), 2) << line;
    EXPECT_EQ(FormatPageFileText(used << 20, available << 20), line);
}

// --- processor load and stopwatches --------------------------------------------------------------

TEST(SystemInfoLoad, LoadIsProcessorTimeOverElapsedTimeInPerCentOfOneProcessor) {
    constexpr uint64_t kSecond = 1000000000ull;
    struct Case {
        // t counts processor ticks, n nanoseconds of elapsed time, and hz ticks per second. 50
        // ticks at 100 per second are 0.5 s of work in 1 s, or 50 per cent; 400 ticks over 2 s
        // give 200, so several busy processors exceed 100.
        uint64_t t0, n0, t1, n1, hz;
        double want;
    } cases[] = {
        {0, 0, 50, kSecond, 100, 50.0},
        {1000, kSecond, 1400, 3 * kSecond, 100, 200.0},
        {10, 0, 10, kSecond, 100, 0.0},
        {10, kSecond, 20, kSecond, 100, 0.0},
        {20, 0, 10, kSecond, 100, 0.0},
        {0, 2 * kSecond, 10, kSecond, 100, 0.0},
        {0, 0, 10, kSecond, 0, 0.0},
    };
    // The cases that expect 0 cover no work done, no time elapsed, either counter running
    // backwards and a tick rate of zero. They must be caught before the arithmetic: 10 - 20 in
    // unsigned 64 bits would be a huge load, and a zero rate a division by zero.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(CpuLoadPercent(c.t0, c.n0, c.t1, c.n1, c.hz), c.want);
}

TEST(SystemInfoLoad, WithoutAProcessTimeTheLoadReadsZero) {
    // Without the process files under the root there is no tick count to compare, and both
    // readings give 0 instead of an error value.
    CSystemInfo info(SystemInfoSources{"/nonexistent-kelvoria-root", [] { return std::unique_ptr<DxDiagProvider>(); }});
    EXPECT_EQ(info.ReadCpuLoad(), 0);
    EXPECT_EQ(info.ReadCpuLoadReal(), 0.0);
}

TEST(SystemInfoLoad, StopwatchesOutsideTheSevenSlotsAreIgnored) {
    CSystemInfo info(SystemInfoSources{"/nonexistent-kelvoria-root", [] { return std::unique_ptr<DxDiagProvider>(); }});
    // One below the first slot, the first one past the last, and one far beyond. Starting and
    // stopping them must do nothing, and the lookup returns null for them, so callers have to
    // check it.
    for (int i : {-1, 7, 100}) {
        info.StartStopwatch(i);
        info.StopStopwatch(i);
        EXPECT_EQ(info.StopwatchElapsed(i), 0u);
        EXPECT_EQ(info.Stopwatch(i), nullptr);
    }
    for (int i = 0; i < kStopwatchCount; ++i) {
        ASSERT_NE(info.Stopwatch(i), nullptr);
        // Still zero after the calls above, so none of the refused indexes was mapped onto a real
        // slot.
        EXPECT_EQ(info.Stopwatch(i)->elapsed, 0u);
    }
}

} // namespace
