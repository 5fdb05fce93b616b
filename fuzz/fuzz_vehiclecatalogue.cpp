// Fuzz target for the vehicle catalogue files: the input as a whole file
// (refusals), and its header with its body repeated to whole records (zero
// to two of them) so that the records themselves are parsed, added and
// looked up. Whatever the records hold, every vehicle that enters the
// catalogue has an id in range, passes the record checks, and its lookups
// stay within its record.
#include "FuzzStretch.h"

#include "platform/os/ByteIO.h"
#include "transport/VehicleCatalog.h"
#include "transport/VehicleCatalogFiles.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

// Records per stretched file: enough for two that can differ.
constexpr uint32_t kMaxFuzzRecords = 3;

void CheckCatalogue(const CVehicleCatalog& catalog) {
    for (const auto& r : catalog.GetRecordList()) {
        const int32_t id = r->VehicleId;
        if (id < kFirstVehicleId || id > kLastVehicleId) std::abort();
        if (CheckVehicleRecord(*r, kCataloguePartSlots) != RecordRefusal::None) std::abort();
        if (catalog.FindRecord(id) != r.get()) std::abort();
        const int grade = catalog.GetSpeedGrade(id);
        if (grade < 1 || grade > 20) std::abort();
        for (int n = 0; n <= kMaxFormationCars + 1; ++n) {
            if (n >= 1 && n <= r->MaxFormation) continue;
            if (CVehicleCatalog::SumCarValues(n, r.get()) != -1) std::abort();
            if (catalog.SumCarRunningCosts(id, n) != -1 || catalog.SumFormationValue(id, n) != -1) std::abort();
        }
        const int chosen = catalog.GetSelectedFormation(id);
        if (chosen < r->MinFormation || chosen > r->MaxFormation) std::abort();
        (void)catalog.GetCompanyNameOf(0, r.get());
        (void)catalog.GetTypeNameOf(0, r.get());
    }
    for (int mode = 0; mode <= 4; ++mode) catalog.BuildVehicleList(mode);
    if (VehicleListCount < 0 || VehicleListCount > kVehicleListCapacity) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::vector<CatalogueRecord> records;
    static std::vector<uint8_t> file;
    static std::vector<uint8_t> body;
    uint32_t count = 0;
    const std::span<const uint8_t> input(data, size);
    if (ParseCatalogueFile(input, records, count) == CatalogueFileStatus::Ok && count != records.size()) std::abort();
    if (size < kCatalogueHeaderBytes) return 0;

    // The header with a small count and the body stretched to its records.
    os::ByteReader header(data, size);
    header.skip(4);
    const uint32_t format = header.u32();
    const uint32_t wanted = header.u32() % kMaxFuzzRecords;
    const std::size_t recordBytes = format == kAnsiFormat ? kAnsiCatalogueRecordBytes : kCatalogueRecordBytes;
    StretchInto(input.subspan(kCatalogueHeaderBytes), wanted * recordBytes, body);
    file.assign(data, data + kCatalogueHeaderBytes);
    for (int i = 0; i < 4; ++i) file[std::size_t(8 + i)] = uint8_t(wanted >> (8 * i));
    file.insert(file.end(), body.begin(), body.end());
    const CatalogueFileStatus status = ParseCatalogueFile(file, records, count);
    const bool magic = std::memcmp(data, kCatalogueMagic.data(), 4) == 0;
    if ((status == CatalogueFileStatus::Ok) != magic) std::abort();
    if (status != CatalogueFileStatus::Ok) return 0;
    if (records.size() != wanted) std::abort();

    CVehicleCatalog catalog;
    (void)catalog.AddFileRecord(records, 0);
    (void)catalog.AddFileRecord(records, kLastVehicleId); // the second record lies beyond the range
    CheckCatalogue(catalog);
    return 0;
}
