// Fuzzes the ini reader behind the settings file and the installed-product
// records: parsing, looking up, re-writing and the typed record values, and
// the records' store read from its file.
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

    // The store is read through its file once; the values are then looked
    // up in a document of the same text.
    static ScratchFile scratch;
    if (!scratch.Write(data, size)) return 0;
    ::setenv("KELVORIA_PRODUCTS", scratch.path().c_str(), 1);
    os::RecordValueType type;
    std::string out;
    (void)os::ReadProductValue("SOFTWARE\\TORNIKA\\Kelvoria\\Application", "Directory", type, out);
    os::IniDocument store;
    store.Parse(text);
    for (const char* product : {"Kelvoria", "KV-LocoKit", "KV-LandKit", "KV-ScheduleKit"}) {
        const std::string key = std::string("SOFTWARE\\TORNIKA\\") + product + "\\Application";
        for (const char* value : {"Directory", "PathName", "Version"})
            (void)os::ReadProductValueIn(store, key, value, type, out);
    }
    return 0;
}
