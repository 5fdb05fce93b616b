// Fuzzes the ini reader behind the settings file and the installed-product
// records: parsing, looking up, re-writing and the typed record values.
#include "FuzzScratchFile.h"
#include "platform/os/ProductRecords.h"
#include "platform/os/ProfileFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    os::IniDocument doc;
    doc.Parse(text);
    for (const std::string& section : doc.SectionNames()) {
        for (const auto& entry : doc.Entries(section)) (void)entry;
        (void)doc.FindValue(section, "Directory");
    }
    const std::string again = doc.Serialize();
    // The fuzzer only exercises the writer; a refused name is a valid outcome.
    (void)doc.SetValue("WINDOW", "PosX", "12");
    // The fuzzer only exercises the writer; a missing section is a valid outcome.
    (void)doc.RemoveSection("SAVE LOAD");
    (void)os::ParseProfileInt(text.substr(0, 64), 7);
    std::vector<std::uint8_t> bytes;
    (void)os::DecodeProfileStruct(text.substr(0, 256), bytes);

    static ScratchFile scratch;
    if (!scratch.Write(data, size)) return 0;
    const std::string& path = scratch.path();
    ::setenv("KELVORIA_PRODUCTS", path.c_str(), 1);
    for (const char* product : {"Kelvoria", "KV-LocoKit", "KV-LandKit", "KV-ScheduleKit"}) {
        const std::string key = std::string("SOFTWARE\\TORNIKA\\") + product + "\\Application";
        for (const char* value : {"Directory", "PathName", "Version"}) {
            os::RecordValueType type;
            std::string out;
            (void)os::ReadProductValue(key, value, type, out);
        }
    }
    return 0;
}
