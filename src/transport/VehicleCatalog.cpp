/*
 * Builds the game's table of vehicles and answers questions about them by id. Load fills the
 * contents in a fixed order: name files, main catalogue, kit catalogues, then the user folders.
 * The names must come first because each catalogue record copies its company name, and the user
 * vehicles last because their ids are tested against those already taken. AddRecord is the one
 * door through which records enter, and it keeps the id map, the owning list, the id pool and the
 * chosen formation lengths in step. BuildVehicleList turns the loaded records into the global
 * sorted list and carries the selection over.
 */
#include "transport/VehicleCatalog.h"

#include "core/DataFolders.h"
#include "core/GamePaths.h"
#include "core/InstalledProducts.h"
#include "core/LifecycleTrace.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "sim/CompanyAccounts.h"
#include "gfx/D3DDevice.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Log.h"
#include "platform/os/Path.h"
#include "platform/os/ProfileFile.h"
#include "platform/os/TextCodec.h"
#include "core/MoneyMath.h"
#include "transport/VehicleCatalogFiles.h"
#include "platform/os/AsciiText.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <tuple>

// The first VehicleListCount entries are valid. BuildVehicleList overwrites just those, so older
// ids can remain behind them.
std::array<int32_t, kVehicleListCapacity> VehicleIdList{};
int32_t VehicleListCount = 0;
// Holds both a list index and a vehicle id. The id is what survives a rebuild: the index is worked
// out from it again.
VehicleListSelectionRecord VehicleListSelection;

namespace {

constexpr const char* kLogArea = "catalogue";

constexpr const char* kMainCatalogue = "Train\\TrainData.dat";
constexpr const char* kVehicleKitCatalogue = "Train\\LCAT.DAT";
constexpr const char* kTimetableKitCatalogue = "Train\\SCAT.DAT";
constexpr const char* kUserVehicleFolder = "Train\\User";
constexpr const char* kUserVehicleFile = "TrainForm.dat";
constexpr const char* kCatalogueFolder = "train";
// The product records of the two kits that bring catalogues.
constexpr int kVehicleKitProduct = 1;
constexpr int kTimetableKitProduct = 3;
// The timetable kit's vehicles never start below this id.
constexpr int64_t kTimetableKitFirstId = 168;
// User folder names longer than this are not looked into.
constexpr std::size_t kMaxUserFolderNameUnits = 16;

// The name files of languages 0 to 8.
constexpr std::array<const char*, kCatalogueLanguageCount> kNameFiles = {
    "Train\\TrainDataJ.ini",
    "Train\\TrainDataA.ini",
    "Train\\TrainDataE.ini",
    "Train\\TrainDataF.ini",
    "Train\\TrainDataG.ini",
    "Train\\TrainDataS.ini",
    "Train\\TrainDataI.ini",
    "Train\\TrainDataC1.ini",
    "Train\\TrainDataC2.ini",
};
constexpr const char* kCompanySection = "Railroad Company";
constexpr const char* kTypeSection = "Train Type";
constexpr const char* kMissingName = "ERR";
// A name table names its entries "#0000" to "#9999": no more entries than
// that are read, whatever count a file gives.
constexpr int kMaxNameEntries = 10'000;

// Indexed by the size argument of LoadIcon, so the order matters: 0 takes the first name, 2 the
// last.
constexpr std::array<const char*, 3> kIconFiles = {"tricons.tga", "triconm.tga", "triconl.tga"};

// These two strings live as long as the program because the lookups return views of them; a local
// string would leave the view dangling.
const std::u16string kDefaultVehicleText;
const std::u16string kUserCompanyText = u"User";

bool IsLanguage(int language) { return language >= 0 && language < kCatalogueLanguageCount; }

// A catalogue file: its records on success; the count its header gave
// whenever the header was good.
bool ReadCatalogueFile(const char* path, bool required, std::vector<CatalogueRecord>& records, uint32_t& count) {
    // Zeroed first so that a file that cannot be read reports no records. LoadContents uses the
    // count of the vehicle kit even when this function fails.
    count = 0;
    std::string native;
    std::vector<uint8_t> bytes;
    // This starting value stands when the path cannot be resolved, so that case is logged and
    // refused like a missing file.
    os::FileReadResult read = os::FileReadResult::NotFound;
    if (ResolveGameFile(path, native)) read = os::ReadRegularFile(native, kMaxCatalogueFileBytes, bytes);
    // The flag changes the log level only. Whether a failure ends the load is up to the caller.
    const os::LogLevel level = required ? os::LogLevel::Error : os::LogLevel::Warn;
    if (read != os::FileReadResult::Ok) {
        os::Log(level, kLogArea, "vehicle catalogue %s %s", path, os::DescribeFileRead(read));
        return false;
    }
    const CatalogueFileStatus status = ParseCatalogueFile(bytes, records, count);
    if (status != CatalogueFileStatus::Ok) {
        os::Log(level, kLogArea, "vehicle catalogue %s %s", path, DescribeCatalogueFile(status));
        return false;
    }
    return true;
}

// Case-blind comparison of ASCII letters, as folder names compare.
char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }
bool SameFolderName(std::u16string_view a, std::u16string_view b) {
    // The sizes are compared first because this form of std::equal takes no end for the second
    // range and would read past a shorter name.
    return a.size() == b.size() &&
        std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return FoldAscii(x) == FoldAscii(y); });
}

// The entries of a name file's two sections. The files' keys begin with '#',
// which the profile layer takes for the start of a comment, so the lines
// are read here with the rules of the files' own format: only ';' starts a
// comment; section and key names compare without regard to ASCII case; the
// first section of a name and the first entry of a key count; a value
// wrapped in matching quotes is read without them.
struct NameFileEntries {
    std::map<std::string, std::string> company; // by upper-case key
    std::map<std::string, std::string> type;
};

// Keys are folded once when stored and once when looked up, which makes the exact comparison of
// the map blind to ASCII case. Bytes outside a to z stay as they are.
std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

// Walks the lines once, with current pointing at the map of the section being read. It is null
// before the first section and inside sections that are not wanted, and entries met then are
// dropped.
NameFileEntries ReadNameFileEntries(const os::IniDocument& doc) {
    NameFileEntries out;
    std::map<std::string, std::string>* current = nullptr;
    bool seenCompany = false, seenType = false;
    for (std::size_t i = 0; i < doc.LineCount(); ++i) {
        const std::string_view line = os::TrimBlanks(doc.LineText(i), os::kSpaceTab);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // A header without its closing bracket is ignored, so the lines after it still count
            // towards the section before it.
            if (close == std::string_view::npos) continue;
            const std::string_view name = os::TrimBlanks(line.substr(1, close - 1), os::kSpaceTab);
            // Reset before the name is tested, so an unknown section, or a second one of the same
            // name, ends the current section and its own entries are skipped.
            current = nullptr;
            if (os::IniDocument::NamesEqual(name, kCompanySection) && !seenCompany) {
                seenCompany = true;
                current = &out.company;
            } else if (os::IniDocument::NamesEqual(name, kTypeSection) && !seenType) {
                seenType = true;
                current = &out.type;
            }
            continue;
        }
        // The first equals sign splits the line, so a value may itself contain others.
        const std::size_t eq = line.find('=');
        if (!current || eq == std::string_view::npos) continue;
        const std::string_view key = os::TrimBlanks(line.substr(0, eq), os::kSpaceTab);
        if (key.empty()) continue;
        // emplace leaves a key that is already there alone, which is what makes the first entry
        // win. Blanks are trimmed before the quotes come off, so blanks inside the quotes are
        // kept.
        current->emplace(
            UpperAscii(key), std::string(os::UnquoteProfileValue(os::TrimBlanks(line.substr(eq + 1), os::kSpaceTab))));
    }
    return out;
}

const std::string* FindEntry(const std::map<std::string, std::string>& entries, const char* key) {
    const auto it = entries.find(UpperAscii(key));
    return it == entries.end() ? nullptr : &it->second;
}
// A missing count reads as 0, which gives ReadNames an empty table to build.
int EntryInt(const std::map<std::string, std::string>& entries, const char* key) {
    const std::string* value = FindEntry(entries, key);
    return value ? os::ParseProfileInt(*value, 0) : 0;
}
std::string EntryKey(int number) {
    char key[16];
    // Pads to at least four digits: 7 gives "#0007". The longest int takes 11 characters, so with
    // '#' and the terminator the 16 are enough.
    std::snprintf(key, sizeof key, "#%04d", number);
    return key;
}
// Reads "#%04d" for first + i, i = 0 … count − 1, into a table; returns how
// many of them the file lacks (each reads "ERR").
int ReadNames(const std::map<std::string, std::string>& entries, int first, int count, const std::string& file,
    const char* what, std::vector<std::u16string>& out) {
    // The count comes straight from the file, so it is limited before it decides how much memory
    // is reserved and how often the loop runs.
    if (count > kMaxNameEntries) {
        KV_LOG_WARN(kLogArea, "name file %s: %d %s names, only %d read", file.c_str(), count, what, kMaxNameEntries);
        count = kMaxNameEntries;
    }
    out.clear();
    // A negative count would become a huge unsigned size here. It is reserved as 0, and the loop
    // below then does not run.
    out.reserve(std::size_t(std::max(count, 0)));
    static const std::u16string kMissing = os::Utf8ToUtf16(kMissingName);
    int missing = 0;
    for (int i = 0; i < count; ++i) {
        // The keys hold no letter: they are looked up as they are.
        const auto it = entries.find(EntryKey(first + i));
        if (it == entries.end()) {
            ++missing;
            // The placeholder keeps every later name at its own index. If first is 0 and "#0002"
            // is missing, "#0003" still lands at index 3.
            out.push_back(kMissing);
            continue;
        }
        std::u16string name = os::Utf8ToUtf16(it->second);
        // The length is measured after conversion, in UTF-16 units, not in the bytes of the file.
        if (name.size() >= os::kProfileBufferChars) name.resize(os::kProfileBufferChars - 1);
        out.push_back(std::move(name));
    }
    return missing;
}

// Step 1 and 2 of adding a catalogue record: the vehicle record it becomes.
void MakeVehicleRecord(const CatalogueRecord& c, int32_t id, std::u16string_view companyName, VehicleRecord& r) {
    // Starts from a blank record, so part slots and car positions that are not filled below hold
    // their default values.
    r = VehicleRecord{};
    r.Availability = c.availability;
    r.VehicleId = id;
    r.Kind = c.kind;
    r.CompanyIndex = c.companyIndex;
    r.ListOrder = c.listOrder;
    r.ExtraValues = c.extraValues;
    r.MinFormation = c.minFormation;
    r.MaxFormation = c.maxFormation;
    r.DefaultFormation = c.defaultFormation;
    r.TopSpeed = c.topSpeed;
    // The class is not in the file. It is taken from SpeedClassTable, where GetSpeedGrade later
    // looks it up again.
    r.SpeedClass = CVehicleCatalog::SpeedClassOf(c.topSpeed);
    r.BaseFare = c.baseFare;
    r.PartCount = c.partCount;
    SetFieldText(r.Name, FieldText(c.name));
    SetFieldText(r.Name2, FieldText(c.name2));
    SetFieldText(r.CompanyName, companyName);
    SetFieldText(r.Folder, FieldText(c.folder));
    SetFieldText(r.Description, FieldText(c.description));
    // Only the copy is limited. PartCount above keeps the number from the file, so
    // CheckVehicleRecord sees the unaltered value.
    const int parts = std::clamp(c.partCount, 0, kCataloguePartSlots);
    std::copy_n(c.parts.begin(), parts, r.Parts.begin());
    const bool material = c.kind == kMaterialKindA || c.kind == kMaterialKindB;
    // There is one block for each train length, at index n - 1: a train of three cars uses
    // Formations[2] and its cars 0 to 2. Blocks longer than MaxFormation are filled too, but
    // BlockFor never hands them out.
    for (int n = 1; n <= kMaxFormationCars; ++n) {
        FormationBlock& block = r.Formations[std::size_t(n - 1)];
        for (int i = 0; i < n; ++i) {
            const std::size_t at = std::size_t(i);
            block.CarPart[at] = c.carPart[std::size_t(n - 1)][at];
            block.CarTurned[at] = c.carTurned[std::size_t(n - 1)][at];
            // The file gives value, capacity and cost per car type, not per car. The type follows
            // from the place of the car in a train of this length, so the same position can differ
            // between blocks.
            const std::size_t type = std::size_t(CarTypeOfPosition(id, n, i, c.maxFormation));
            block.CarValue[at] = c.value[type];
            block.CarCapacity[at] = c.capacity[type];
            // The file gives the cost per two minutes; material trains run at
            // a fifth of that again.
            int32_t cost = c.runningCost[type] / 2;
            // Both divisions drop the remainder, one after the other: a file cost of 1999 gives
            // 999, and 199 for a material train.
            if (material) cost /= 5;
            block.CarRunningCost[at] = cost;
        }
    }
}

} // namespace

// ------------------------------------------------------------ id pool

void VehicleIdPool::Register(int32_t id) {
    if (!InRange(id)) return;
    // Inserting at the lower bound keeps the entries sorted by id, which the binary search in
    // IsFree depends on. An id that is already there gets one more use instead of a second entry.
    auto it = std::lower_bound(
        entries_.begin(), entries_.end(), id, [](const Entry& e, int32_t value) { return e.id < value; });
    if (it != entries_.end() && it->id == id)
        ++it->uses;
    else
        entries_.insert(it, Entry{id, 1});
}

bool VehicleIdPool::IsFree(int32_t id) const {
    if (!InRange(id)) return true;
    // The comparison looks at the id alone, so the use count of 0 in the probe has no effect on
    // the result.
    return !std::binary_search(
        entries_.begin(), entries_.end(), Entry{id, 0}, [](const Entry& a, const Entry& b) { return a.id < b.id; });
}

int32_t CapacityFactorOfKind(int32_t kind) {
    // An unknown kind gives the factor 0 instead of an index outside the table.
    if (kind < 0 || kind >= kVehicleKindCount) return 0;
    return kCapacityFactorByKind[std::size_t(kind)];
}

// ------------------------------------------------------------ life cycle

CVehicleCatalog::CVehicleCatalog() { TraceLifecycle("+CVehicleCatalog"); }

CVehicleCatalog::~CVehicleCatalog() {
    ReleaseAll();
    TraceLifecycle("-CVehicleCatalog");
}

// Records holds plain pointers to objects that RecordList owns, so the two have to be emptied
// together. The name tables and the id pool stay: ids registered before still count as taken.
void CVehicleCatalog::Clear() {
    c_.Records.clear();
    c_.RecordList.clear();
    c_.SelectedFormation.clear();
}

// Leaves no id pool behind. AddRecord, AddFileRecord and LoadUserVehicles each make a new one when
// they find none.
void CVehicleCatalog::ReleaseAll() {
    for (int language = 0; language < kCatalogueLanguageCount; ++language) {
        c_.CompanyNames[std::size_t(language)].clear();
        c_.UserCompanyNames[std::size_t(language)].clear();
        c_.TypeNames[std::size_t(language)].clear();
    }
    Clear();
    c_.IdPool.reset();
}

// Returns 1 when the new contents are in place. If the main catalogue cannot be read or memory
// runs out, it returns 0 and the old contents come back whole. The records are separate heap
// objects, so moving the containers there and back leaves the pointers in the id map valid.
int CVehicleCatalog::Load() {
    Contents previous = std::move(c_);
    // A moved-from object has no state to rely on, so loading begins with a fresh one.
    c_ = Contents{};
    bool loaded = false;
    try {
        loaded = LoadContents();
    } catch (const std::bad_alloc&) {
        KV_LOG_ERROR(kLogArea, "out of memory while loading the vehicle catalogue");
        loaded = false;
    }
    if (!loaded) c_ = std::move(previous);
    return loaded ? 1 : 0;
}

// Only an unreadable main catalogue makes this fail. Trouble with name files, kits or user
// vehicles is passed over and the load goes on.
bool CVehicleCatalog::LoadContents() {
    c_.IdPool = std::make_unique<VehicleIdPool>();
    for (int language = 0; language < kCatalogueLanguageCount; ++language)
        (void)LoadNameFile(language, kNameFiles[std::size_t(language)]); // always 1

    std::vector<CatalogueRecord> records;
    uint32_t mainCount = 0;
    if (!ReadCatalogueFile(kMainCatalogue, true, records, mainCount)) return false;
    (void)AddFileRecord(records, 0); // always 1: refused records are skipped
    // This is the count from the header, not the number of records accepted, so a refused record
    // does not shift the ids of the kits.
    const int64_t m = mainCount;

    // The timetable kit's ids follow the vehicle kit's count, which counts
    // even when the vehicle kit's records could not be read; without the
    // vehicle kit they follow the main catalogue's count once more. Saved
    // games keep these ids, so the rule stays as it is.
    int64_t k = m;
    const CInstalledProducts* products = GetAppInstalledProducts();
    if (products && products->IsFound(kVehicleKitProduct)) {
        uint32_t kitCount = 0;
        if (ReadCatalogueFile(kVehicleKitCatalogue, false, records, kitCount)) (void)AddFileRecord(records, m);
        // Set whether or not the read succeeded. If the header was not good the count is 0, and
        // the timetable kit then follows the main catalogue directly, subject to its lowest id.
        k = kitCount;
    }
    // With a main count of 100 and a vehicle kit of 40, the vehicle kit takes 100 to 139 and the
    // timetable kit starts at 168, as 140 is too low. With a main count of 150 it would start at
    // 190. With 100 and no vehicle kit it starts at 200.
    if (products && products->IsFound(kTimetableKitProduct)) {
        uint32_t kitCount = 0;
        if (ReadCatalogueFile(kTimetableKitCatalogue, false, records, kitCount))
            (void)AddFileRecord(records, std::max(kTimetableKitFirstId, m + k));
    }
    (void)LoadUserVehicles(kUserVehicleFolder); // always 1
    return true;
}

// Returns 1 in every case, so the result tells nothing about success. The tables of the language
// are emptied before the file is looked for, so a failure leaves them empty and not stale.
int CVehicleCatalog::LoadNameFile(int language, std::string_view file) {
    if (!IsLanguage(language)) return 1;
    const std::size_t l = std::size_t(language);
    c_.CompanyNames[l].clear();
    c_.UserCompanyNames[l].clear();
    c_.TypeNames[l].clear();
    // A folder set here takes the place of the program's own. It lies outside the contents, so
    // Load does not reset it.
    std::string folder = nameFileFolder_;
    if (folder.empty() && !GetExeFolder(folder)) return 1;
    std::string native;
    if (!os::ResolveRelative(folder, file, native)) return 1;
    const std::string name(file);
    os::IniDocument doc;
    const os::IniLoadResult loaded = os::LoadIniFile(native, doc);
    if (loaded != os::IniLoadResult::Ok) {
        KV_LOG_WARN(kLogArea, "vehicle name file %s %s", name.c_str(),
            loaded == os::IniLoadResult::Missing ? "not found" : "cannot be read");
        return 1;
    }
    const NameFileEntries entries = ReadNameFileEntries(doc);
    // Each table's length comes from a key in its section: SYSTEM and USER under the companies,
    // DATA under the types. The user companies' keys start at kFirstUserCompany, but their table
    // still starts at index 0.
    int missing =
        ReadNames(entries.company, 0, EntryInt(entries.company, "SYSTEM"), name, "company", c_.CompanyNames[l]);
    missing += ReadNames(entries.company, kFirstUserCompany, EntryInt(entries.company, "USER"), name, "user company",
        c_.UserCompanyNames[l]);
    missing += ReadNames(entries.type, 0, EntryInt(entries.type, "DATA"), name, "train type", c_.TypeNames[l]);
    // A file cut short loses its last names, or a whole section with its
    // count.
    if (c_.CompanyNames[l].empty() || c_.TypeNames[l].empty())
        KV_LOG_WARN(kLogArea, "vehicle name file %s gives no %s names: it is empty or cut short", name.c_str(),
            c_.CompanyNames[l].empty() ? "company" : "train type");
    else if (missing > 0)
        KV_LOG_WARN(kLogArea, "vehicle name file %s lacks %d of the names it counts: it is cut short or damaged",
            name.c_str(), missing);
    return 1;
}

// Takes over the record, which must not be null. If the id is already in use, it returns false and
// the record is destroyed.
bool CVehicleCatalog::AddRecord(std::unique_ptr<VehicleRecord> record) {
    const int32_t id = record->VehicleId;
    // Tested before anything is changed, so a refusal leaves the pool, the map and the list as
    // they were.
    if (c_.Records.count(id)) return false;
    if (!c_.IdPool) c_.IdPool = std::make_unique<VehicleIdPool>();
    c_.IdPool->Register(id);
    // The plain pointer must be stored before the record is moved into the list below, as the
    // moved-from pointer is null afterwards.
    c_.Records.emplace(id, record.get());
    // A new vehicle begins with its default length until SetSelectedFormation changes it.
    c_.SelectedFormation[id] = static_cast<uint8_t>(record->DefaultFormation);
    c_.RecordList.push_back(std::move(record));
    return true;
}

// Gives the records consecutive ids from firstId on. A bad record is logged and skipped, and the
// result is always 1.
int CVehicleCatalog::AddFileRecord(const std::vector<CatalogueRecord>& records, int64_t firstId) {
    if (!c_.IdPool) c_.IdPool = std::make_unique<VehicleIdPool>();
    // Kept in 64 bits so that a very large file count cannot wrap round into the valid range
    // before it is tested.
    int64_t id = firstId;
    for (const CatalogueRecord& c : records) {
        // The id moves on even when the record is then refused. From firstId 100, the third record
        // gets 102 whether or not the second was accepted.
        const int64_t thisId = id++;
        // Ids past the id range would not fit the fleet's vehicle ids.
        if (thisId < kFirstVehicleId || thisId > kLastVehicleId) {
            KV_LOG_WARN(kLogArea, "vehicle id %lld lies beyond the id range; the vehicle is left out",
                static_cast<long long>(thisId));
            continue;
        }
        auto record = std::make_unique<VehicleRecord>();
        // The company name is copied in language 0, which is why the name files have to be loaded
        // before this runs.
        MakeVehicleRecord(c, static_cast<int32_t>(thisId), GetCompanyName(0, c.companyIndex), *record);
        const RecordRefusal refusal = CheckVehicleRecord(*record, kCataloguePartSlots);
        if (refusal != RecordRefusal::None) {
            KV_LOG_WARN(kLogArea, "vehicle %lld is left out: %s", static_cast<long long>(thisId),
                DescribeRecordRefusal(refusal));
            continue;
        }
        if (!AddRecord(std::move(record)))
            KV_LOG_WARN(kLogArea, "vehicle id %lld is taken; the vehicle is left out", static_cast<long long>(thisId));
    }
    return 1;
}

// Looks through the folders directly below the given one and reads one vehicle from each. A folder
// that fails any test is skipped without stopping the others, and the result is always 1.
int CVehicleCatalog::LoadUserVehicles(std::string_view folder) {
    // The folders are listed and their files opened by full path: the
    // process's current folder is never changed, as the main thread draws
    // while the catalogue loads.
    if (!c_.IdPool) c_.IdPool = std::make_unique<VehicleIdPool>();
    std::string native;
    if (!ResolveGameFile(folder, native)) return 1;
    std::vector<os::FindEntry> entries;
    if (!os::FindFiles(os::JoinPath(native, "*"), entries)) return 1;
    for (const os::FindEntry& entry : entries) {
        // Skipping names that begin with a dot also leaves out the entries for the folder itself
        // and its parent.
        if (!entry.isDirectory || entry.name.empty() || entry.name.front() == '.') continue;
        const std::u16string name = os::Utf8ToUtf16(entry.name);
        if (name.size() > kMaxUserFolderNameUnits) continue;
        std::string file;
        if (!os::ResolveRelative(os::JoinPath(native, entry.name), kUserVehicleFile, file)) continue;
        std::vector<uint8_t> bytes;
        const os::FileReadResult read = os::ReadRegularFile(file, kMaxUserVehicleFileBytes, bytes);
        if (read != os::FileReadResult::Ok) {
            KV_LOG_WARN(
                kLogArea, "user vehicle file %s %s; the vehicle is left out", file.c_str(), os::DescribeFileRead(read));
            continue;
        }
        auto record = std::make_unique<VehicleRecord>();
        // Here the id comes from the file itself, not from a position as with the catalogues.
        const UserVehicleFileStatus parsed = ParseUserVehicleFile(bytes, *record);
        if (parsed != UserVehicleFileStatus::Ok) {
            KV_LOG_WARN(kLogArea, "user vehicle file %s %s; the vehicle is left out", file.c_str(),
                parsed == UserVehicleFileStatus::Short ? "is cut short" : "is not a user vehicle file");
            continue;
        }
        // GetVehicleFolder builds its path from the folder name in the record, not from the folder
        // found here. If the two differed, the models and icons would be looked for in the wrong
        // place.
        if (!SameFolderName(FieldText(record->Folder), name)) {
            KV_LOG_WARN(kLogArea, "user vehicle file %s names another folder; the vehicle is left out", file.c_str());
            continue;
        }
        const int32_t id = record->VehicleId;
        // An id outside the range would count as free however often it came.
        if (!VehicleIdPool::InRange(id) || !c_.IdPool->IsFree(id)) {
            KV_LOG_WARN(kLogArea,
                "user vehicle file %s: vehicle id %d is out of range or taken; the vehicle is left out", file.c_str(),
                int(id));
            continue;
        }
        const RecordRefusal refusal = CheckVehicleRecord(*record, kVehiclePartSlots);
        if (refusal != RecordRefusal::None) {
            KV_LOG_WARN(
                kLogArea, "user vehicle %s is left out: %s", entry.name.c_str(), DescribeRecordRefusal(refusal));
            continue;
        }
        // The id was free, so it is not taken. The record's models and icons
        // lie in its own folder here whatever its id.
        (void)AddRecord(std::move(record));
        // Without this entry, GetVehicleFolder would send a user vehicle with an id below
        // kFirstUserFolderId to the catalogue folder.
        c_.UserFolderIds.insert(id);
    }
    return 1;
}

// ------------------------------------------------------------ lookups

const VehicleRecord* CVehicleCatalog::FindRecord(int32_t id) const {
    // The record stays the property of the catalogue. Its pointer ends with Clear, ReleaseAll or a
    // successful Load.
    const auto it = c_.Records.find(id);
    return it == c_.Records.end() ? nullptr : it->second;
}

// Counts down from the slowest grade by the place of the class in the table: the first class gives
// kSlowestSpeedGrade, the third gives two less. An unknown vehicle counts as slowest.
int CVehicleCatalog::GetSpeedGrade(int32_t id) const {
    const VehicleRecord* r = FindRecord(id);
    if (!r) return kSlowestSpeedGrade;
    const auto it = std::find(SpeedClassTable.begin(), SpeedClassTable.end(), r->SpeedClass);
    if (it == SpeedClassTable.end()) return kSlowestSpeedGrade;
    return kSlowestSpeedGrade - int(it - SpeedClassTable.begin());
}

// Takes the last table value strictly below the top speed, which is the nearest one if the table
// rises. Were 80 and 100 neighbours in it, a speed of 100 would give 80 and 101 would give 100. A
// speed below all values gets the first class.
int32_t CVehicleCatalog::SpeedClassOf(int32_t topSpeed) {
    int32_t speedClass = SpeedClassTable.front();
    for (int32_t value : SpeedClassTable)
        if (value < topSpeed) speedClass = value;
    return speedClass;
}

int CVehicleCatalog::IsOrdinaryKind(int32_t id) const {
    const VehicleRecord* r = FindRecord(id);
    if (!r) return 0;
    // Kinds 0 to 5 and 8 count; 6, 7 and all others do not.
    return (r->Kind >= 0 && r->Kind <= 5) || r->Kind == 8 ? 1 : 0;
}

// Like the other numeric getters below, gives -1 for an id that is not in the catalogue.
int32_t CVehicleCatalog::GetKind(int32_t id) const {
    const VehicleRecord* r = FindRecord(id);
    return r ? r->Kind : -1;
}

int32_t CVehicleCatalog::GetTopSpeed(int32_t id) const {
    const VehicleRecord* r = FindRecord(id);
    return r ? r->TopSpeed : -1;
}

int32_t CVehicleCatalog::GetMinFormation(int32_t id) const {
    const VehicleRecord* r = FindRecord(id);
    return r ? r->MinFormation : -1;
}

int32_t CVehicleCatalog::GetMaxFormation(int32_t id) const {
    const VehicleRecord* r = FindRecord(id);
    return r ? r->MaxFormation : -1;
}

int CVehicleCatalog::GetSelectedFormation(int32_t id) const {
    const auto it = c_.SelectedFormation.find(id);
    return it == c_.SelectedFormation.end() ? -1 : it->second;
}

// The length is stored as one byte and is not compared with the limits of the vehicle, so callers
// must pass a length that it can have.
void CVehicleCatalog::SetSelectedFormation(int32_t id, int length) {
    c_.SelectedFormation[id] = static_cast<uint8_t>(length);
}

namespace {

// The block of a train of n cars when the record has one: n in 1 to
// MaxFormation (and never past the seven blocks).
const FormationBlock* BlockFor(int n, const VehicleRecord* r) {
    // MinFormation is not tested, so trains shorter than the vehicle's minimum can still be
    // priced.
    if (!r || n < 1 || n > r->MaxFormation || n > kMaxFormationCars) return nullptr;
    return &r->Formations[std::size_t(n - 1)];
}

// Adds in 64 bits because seven cars can pass the 32-bit limit: 7 times 400,000,000 is
// 2,800,000,000.
int64_t SumFirst(const std::array<int32_t, kMaxFormationCars>& values, int n) {
    int64_t sum = 0;
    for (int i = 0; i < n; ++i) sum += values[std::size_t(i)];
    return sum;
}

} // namespace

// A result of -1 means that there is no such train, either because the record is null or because
// the length does not fit. The sum is returned in full 64 bits, unlike the two sums below.
int64_t CVehicleCatalog::SumCarValues(int n, const VehicleRecord* record) {
    const FormationBlock* block = BlockFor(n, record);
    return block ? SumFirst(block->CarValue, n) : -1;
}

int32_t CVehicleCatalog::SumCarRunningCosts(int32_t id, int n) const {
    const FormationBlock* block = BlockFor(n, FindRecord(id));
    return block ? money::ClampToInt32(SumFirst(block->CarRunningCost, n)) : -1;
}

// Adds up the capacities of the cars, not their CarValue amounts; those are what SumCarValues and
// GetFormationPrice use.
int32_t CVehicleCatalog::SumFormationValue(int32_t id, int n) const {
    const FormationBlock* block = BlockFor(n, FindRecord(id));
    return block ? money::ClampToInt32(SumFirst(block->CarCapacity, n)) : -1;
}

int64_t CVehicleCatalog::GetFormationPrice(int32_t id, int n) const { return SumCarValues(n, FindRecord(id)); }

std::u16string_view CVehicleCatalog::GetName(int32_t id, int second) const {
    const VehicleRecord* r = FindRecord(id);
    if (!r) return kDefaultVehicleText;
    return second == 0 ? FieldText(r->Name) : FieldText(r->Name2);
}

std::u16string_view CVehicleCatalog::GetDescription(int32_t id) const {
    const VehicleRecord* r = FindRecord(id);
    return r ? FieldText(r->Description) : std::u16string_view(kDefaultVehicleText);
}

std::u16string_view CVehicleCatalog::GetCompanyName(int language, int32_t index) const {
    if (!IsLanguage(language)) return {};
    const std::vector<std::u16string>& names = c_.CompanyNames[std::size_t(language)];
    // The view points into the name table, so it must not be kept across a reload of the names. An
    // index past the table falls through to the general user text if it is at least
    // kFirstUserCompany, and to an empty view otherwise.
    if (index >= 0 && std::size_t(index) < names.size()) return names[std::size_t(index)];
    return index >= kFirstUserCompany ? std::u16string_view(kUserCompanyText) : std::u16string_view();
}

std::u16string_view CVehicleCatalog::GetTypeName(int language, int32_t kind) const {
    if (!IsLanguage(language)) return {};
    const std::vector<std::u16string>& names = c_.TypeNames[std::size_t(language)];
    // Covers the -1 that GetKind gives for an unknown vehicle: it yields an empty name.
    if (kind < 0 || std::size_t(kind) >= names.size()) return {};
    return names[std::size_t(kind)];
}

std::u16string_view CVehicleCatalog::GetCompanyNameOf(int language, const VehicleRecord* record) const {
    return record ? GetCompanyName(language, record->CompanyIndex) : std::u16string_view();
}

std::u16string_view CVehicleCatalog::GetTypeNameOf(int language, const VehicleRecord* record) const {
    return record ? GetTypeName(language, record->Kind) : std::u16string_view();
}

// The order of arguments is the reverse of the overload that takes a record. A literal 0 as second
// argument picks this one, as language 0; only nullptr picks the other.
std::u16string_view CVehicleCatalog::GetCompanyNameOf(int32_t id, int language) const {
    const VehicleRecord* r = FindRecord(id);
    return r ? GetCompanyNameOf(language, r) : std::u16string_view(kDefaultVehicleText);
}

std::u16string_view CVehicleCatalog::GetTypeNameOf(int32_t id, int language) const {
    const VehicleRecord* r = FindRecord(id);
    return r ? GetTypeNameOf(language, r) : std::u16string_view(kDefaultVehicleText);
}

std::string CVehicleCatalog::GetVehicleFolder(int32_t id) const {
    const VehicleRecord* r = FindRecord(id);
    // Either test is enough: the id range alone, or having been loaded from a user folder. The
    // result for a folder named ABC is "Train\User\ABC" or "train\ABC", and an unknown id gives a
    // path that ends in the separator.
    const bool userFolder = id >= kFirstUserFolderId || c_.UserFolderIds.count(id) != 0;
    std::string path = userFolder ? kUserVehicleFolder : kCatalogueFolder;
    path += '\\';
    if (r) path += os::Utf16ToUtf8(FieldText(r->Folder));
    return path;
}

gpu::TexturePtr CVehicleCatalog::LoadIcon(int32_t id, int size) const {
    if (size < 0 || size >= int(kIconFiles.size())) return nullptr;
    const std::string path = GetVehicleFolder(id) + '\\' + kIconFiles[std::size_t(size)];
    // The format used when there is no device yet; otherwise the device names its own format for
    // textures with alpha.
    gpu::Format format = gpu::Format::A8R8G8B8;
    if (const CD3DDevice* d3d = SingletonTable.d3dDevice) format = d3d->GetAlphaTextureFormat();
    gpu::TexturePtr texture;
    if (!gpu::Succeeded(::LoadTexture(path, format, texture, nullptr, nullptr))) return nullptr;
    return texture;
}

// ------------------------------------------------------------ vehicle list

void CVehicleCatalog::BuildVehicleList(int mode) const {
    std::vector<int32_t> ids;
    // Walks the owning list and not the id map because the list keeps the load order, which
    // settles ties later. The capacity is applied here, before sorting, so a surplus drops the
    // vehicles loaded last in every sort mode.
    for (const auto& r : c_.RecordList) {
        if (ids.size() == std::size_t(kVehicleListCapacity)) break;
        if (r->Availability == 1) ids.push_back(r->VehicleId);
    }
    using Key = std::tuple<int32_t, int32_t, int32_t>;
    // Tuples compare from left to right, so the later fields decide only between equal earlier
    // ones: by speed, two vehicles of equal top speed are ordered by company and then by
    // ListOrder.
    const auto keyOf = [this, mode](int32_t id) -> Key {
        const VehicleRecord* r = FindRecord(id);
        if (!r) return {-1, -1, -1};
        switch (static_cast<VehicleListOrder>(mode)) {
        case VehicleListOrder::ByKind: return {r->Kind, r->CompanyIndex, r->ListOrder};
        case VehicleListOrder::BySpeed: return {r->TopSpeed, r->CompanyIndex, r->ListOrder};
        case VehicleListOrder::ByCompany: return {r->CompanyIndex, r->ListOrder, 0};
        case VehicleListOrder::ById: return {r->VehicleId, 0, 0};
        }
        return {0, 0, 0};
    };
    // Equal keys keep their load order. Each key is looked up once.
    if (mode >= int(VehicleListOrder::ByKind) && mode <= int(VehicleListOrder::ById)) {
        std::vector<std::pair<Key, int32_t>> keyed;
        keyed.reserve(ids.size());
        for (int32_t id : ids) keyed.emplace_back(keyOf(id), id);
        // Compares the keys alone. Comparing whole pairs would order ties by id and lose the load
        // order.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = keyed[i].second;
    }
    // Applies to an unsorted list as well, and turns the order of equal keys round too.
    if (OptionValue(OptionId::CatalogueReversed) == 1) std::reverse(ids.begin(), ids.end());

    std::copy(ids.begin(), ids.end(), VehicleIdList.begin());
    VehicleListCount = int32_t(ids.size());
    // Must come before the index is worked out, since an empty list has no last entry to fall back
    // on.
    if (ids.empty()) {
        VehicleListSelection = VehicleListSelectionRecord{};
        return;
    }
    const auto it = std::find(ids.begin(), ids.end(), VehicleListSelection.vehicleId);
    // If the selected vehicle is no longer listed, the last entry is taken: index 4 in a list of
    // five.
    const int32_t index = it != ids.end() ? int32_t(it - ids.begin()) : int32_t(ids.size() - 1);
    VehicleListSelection = {index, ids[std::size_t(index)]};
}

// The accounts ask the catalogue of the singleton table about vehicles.
int32_t AccountsWorld::SumCarRunningCosts(int vehicleId, int carCount) {
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    // The caller cannot tell a missing catalogue from an unknown vehicle or an unsuitable length:
    // all three give -1.
    return catalog ? catalog->SumCarRunningCosts(vehicleId, carCount) : -1;
}
int32_t AccountsWorld::VehicleBaseFare(int vehicleId) {
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    const VehicleRecord* record = catalog ? catalog->FindRecord(vehicleId) : nullptr;
    return record ? record->BaseFare : -1;
}
int64_t AccountsWorld::TrainCatalogPrice(int vehicleId, int carCount) {
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    // The record may be null here, as SumCarValues answers -1 for that.
    return catalog ? CVehicleCatalog::SumCarValues(carCount, catalog->FindRecord(vehicleId)) : -1;
}
