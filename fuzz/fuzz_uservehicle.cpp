// Fuzz target for the user vehicle files: the input as a whole file
// (refusals), then its header with its body repeated to a whole record,
// whose folder name is set to the folder it lies in, put into a user vehicle
// folder and loaded as the game loads it. A vehicle that enters the
// catalogue has an id in range, passes the record checks, and its folder is
// the folder it came from.
#include "FuzzStretch.h"

#include "platform/os/ByteIO.h"
#include "platform/os/Path.h"
#include "transport/VehicleCatalog.h"
#include "transport/VehicleCatalogFiles.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Where the folder name lies in each stored form (past the header).
constexpr std::size_t kWideFolderOffset = kUserVehicleHeaderBytes + 15'356;
constexpr std::size_t kAnsiFolderOffset = kUserVehicleHeaderBytes + 8'156;
constexpr const char* kFolder = "Fz";

// A private folder "<shm or tmp>/User/Fz" for the whole run, removed at its end.
struct FuzzFolder {
    FuzzFolder() {
        // Memory-backed when the system has such a folder: the file is
        // written for every input.
        std::string tmp = "/dev/shm";
        if (!os::DirectoryExists(tmp) && !os::GetTempFolder(tmp)) std::abort();
        root = std::filesystem::path(tmp) / ("kv-fuzz-uservehicle-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "User" / kFolder);
    }
    ~FuzzFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path root;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzFolder folder;
    static std::vector<uint8_t> file;
    static std::vector<uint8_t> body;
    const std::span<const uint8_t> input(data, size);
    VehicleRecord record;
    (void)ParseUserVehicleFile(input, record);
    if (size < kUserVehicleHeaderBytes) return 0;

    os::ByteReader header(data, size);
    header.skip(4);
    const bool ansi = header.u32() == kAnsiFormat;
    const std::size_t recordBytes = ansi ? kAnsiUserRecordBytes : kVehicleRecordBytes;
    StretchInto(input.subspan(kUserVehicleHeaderBytes), recordBytes, body);
    file.assign(data, data + kUserVehicleHeaderBytes);
    file.insert(file.end(), body.begin(), body.end());
    const std::size_t at = ansi ? kAnsiFolderOffset : kWideFolderOffset;
    const std::size_t unit = ansi ? 1 : 2;
    for (std::size_t i = 0; i < 3 * unit; ++i) file[at + i] = 0;
    file[at] = uint8_t(kFolder[0]);
    file[at + unit] = uint8_t(kFolder[1]);
    const UserVehicleFileStatus status = ParseUserVehicleFile(file, record);
    const bool magic = std::equal(kUserVehicleMagic.begin(), kUserVehicleMagic.end(), data);
    if ((status == UserVehicleFileStatus::Ok) != magic) std::abort();
    if (status != UserVehicleFileStatus::Ok) return 0;
    if (FieldText(record.Folder) != u"Fz") std::abort();

    {
        std::ofstream out(folder.root / "User" / kFolder / "TrainForm.dat", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    CVehicleCatalog catalog;
    (void)catalog.LoadUserVehicles((folder.root / "User").string());
    const auto& list = catalog.GetRecordList();
    if (list.size() > 1) std::abort();
    const bool expected = record.VehicleId >= kFirstVehicleId && record.VehicleId <= kLastVehicleId &&
        CheckVehicleRecord(record, kVehiclePartSlots) == RecordRefusal::None;
    if (list.size() != (expected ? 1u : 0u)) std::abort();
    if (!list.empty()) {
        const VehicleRecord& r = *list.front();
        if (r.VehicleId != record.VehicleId || r.Formations[0].CarValue != record.Formations[0].CarValue) std::abort();
        const std::string path = catalog.GetVehicleFolder(r.VehicleId);
        // A vehicle read from a user folder keeps that folder, whatever id it took.
        if (path != "Train\\User\\Fz") std::abort();
        catalog.BuildVehicleList(0);
    }
    return 0;
}
