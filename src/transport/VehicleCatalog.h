#pragma once
// The vehicle catalogue: every vehicle type trains can be bought as, from
// the main catalogue file, the installed kits' catalogues and the user's own
// vehicle folders, each a VehicleRecord keyed by its vehicle id.
//
// It answers the other subsystems' questions about a vehicle (kind, speed
// grade, formation limits, per-car values, capacities and running costs,
// names, folder and icons), keeps per vehicle the formation length the player
// last chose, and builds the sorted list of vehicles on offer that the
// catalogue window shows. CreateWorld loads it on the loading thread; after
// that it is used on the main thread only.
#include "platform/gpu/Gpu.h"
#include "transport/VehicleRecord.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct CatalogueRecord;

// The ids in use, each with a use count, sorted by id. Only ids 0 to 9,999
// are kept; an id outside that range counts as free.
class VehicleIdPool {
public:
    void Register(int32_t id);
    [[nodiscard]] bool IsFree(int32_t id) const;
    static bool InRange(int32_t id) { return id >= kFirstVehicleId && id <= kLastVehicleId; }

private:
    struct Entry {
        int32_t id;
        int32_t uses;
    };
    std::vector<Entry> entries_;
};

// Languages 0 to 9: Japanese, US English, English, French, German, Spanish,
// Italian and the two Chinese variants.
inline constexpr int kCatalogueLanguageCount = 9;
// The first company index of the user companies.
inline constexpr int32_t kFirstUserCompany = 1'000;
// The first vehicle id whose folder lies under "Train\User".
inline constexpr int32_t kFirstUserFolderId = 1'000;
// The icon sizes of LoadIcon.
enum class VehicleIconSize { Small = 0, Medium = 1, Large = 2 };

// Speeds of the grades 20 down to 1: entry i is the speed of grade 20 − i.
inline constexpr std::array<int32_t, 20> SpeedClassTable = {
    35, 37, 39, 42, 44, 47, 50, 54, 59, 64, 70, 78, 88, 100, 117, 140, 175, 233, 350, 700};
inline constexpr int kSlowestSpeedGrade = 20;
// Capacity factor per kind 0 to 9, in per cent of the cars' capacities.
inline constexpr std::array<int32_t, kVehicleKindCount> kCapacityFactorByKind = {
    200, 180, 160, 140, 120, 110, 100, 100, 200, 100};
// The capacity factor of a kind; 0 for a kind outside 0 to 9.
int32_t CapacityFactorOfKind(int32_t kind);

// The vehicle list of the catalogue window.
inline constexpr int kVehicleListCapacity = 400;
struct VehicleListSelectionRecord {
    int32_t index = -1;
    int32_t vehicleId = -1;
};
extern std::array<int32_t, kVehicleListCapacity> VehicleIdList;
extern int32_t VehicleListCount;
extern VehicleListSelectionRecord VehicleListSelection;
// The sort modes of BuildVehicleList; any other mode leaves the load order.
enum class VehicleListOrder { ByKind = 0, BySpeed = 1, ByCompany = 2, ById = 3 };

class CVehicleCatalog {
public:
    CVehicleCatalog();
    virtual ~CVehicleCatalog();
    CVehicleCatalog(const CVehicleCatalog&) = delete;
    CVehicleCatalog& operator=(const CVehicleCatalog&) = delete;

    // Empties the records, the load order and the chosen formations.
    virtual void Clear();
    // Frees the name tables, the records and the id pool.
    virtual void ReleaseAll();

    // Loads the name files, the main catalogue, the kits' catalogues and the
    // user vehicles. 0 when the main catalogue is missing or damaged; the
    // catalogue is then left as it was.
    [[nodiscard]] int Load();
    // Fills the name tables of one language from a name file (a game path
    // relative to the name-file folder). 1; a missing file leaves the tables
    // empty.
    int LoadNameFile(int language, std::string_view file);
    // Adds the records of a catalogue file with ids from firstId on. A record
    // that fails CheckVehicleRecord, or whose id lies outside 0 to 9,999, is
    // skipped (its id is still used up). 1.
    int AddFileRecord(const std::vector<CatalogueRecord>& records, int64_t firstId);
    // Adds the vehicles of the user folders under a game folder. 1.
    int LoadUserVehicles(std::string_view folder);

    // The folder of the name files; empty: the program's own folder.
    void SetNameFileFolder(std::string folder) { nameFileFolder_ = std::move(folder); }

    // --- lookups by vehicle id; an unknown id gives the stated default
    const VehicleRecord* FindRecord(int32_t id) const;
    // 20 − i for the SpeedClassTable entry i that equals the record's
    // SpeedClass; 20 when none does or the id is unknown.
    int GetSpeedGrade(int32_t id) const;
    // 1 for kinds 0 to 5 and 8; 0 for the others and unknown ids.
    int IsOrdinaryKind(int32_t id) const;
    // The record's Kind, TopSpeed, MinFormation, MaxFormation; −1 when unknown.
    int32_t GetKind(int32_t id) const;
    int32_t GetTopSpeed(int32_t id) const;
    int32_t GetMinFormation(int32_t id) const;
    int32_t GetMaxFormation(int32_t id) const;
    // The formation length chosen for a vehicle; −1 when it has none.
    int GetSelectedFormation(int32_t id) const;
    void SetSelectedFormation(int32_t id, int length);
    int GetVehicleFlag(int32_t id) const { return GetSelectedFormation(id); }
    void SetVehicleFlag(int32_t id, int length) { SetSelectedFormation(id, length); }
    // Sums over the first n cars of formation block n − 1: −1 when the id is
    // unknown or n lies outside 1 to MaxFormation. The int32 sums stop at the
    // ends of the int32 range.
    static int64_t SumCarValues(int n, const VehicleRecord* record);
    int32_t SumCarRunningCosts(int32_t id, int n) const;
    int32_t SumFormationValue(int32_t id, int n) const;
    // The price of a train of n cars: SumCarValues of the vehicle's record.
    int64_t GetFormationPrice(int32_t id, int n) const;
    // The name (second = 0), the second name, or the description; the
    // default vehicle text (empty) when the id is unknown.
    std::u16string_view GetName(int32_t id, int second) const;
    std::u16string_view GetDescription(int32_t id) const;
    // Name tables: an empty text outside them, but "User" for a company index
    // of 1,000 or more beyond the company names.
    std::u16string_view GetCompanyName(int language, int32_t index) const;
    std::u16string_view GetTypeName(int language, int32_t kind) const;
    std::u16string_view GetCompanyNameOf(int language, const VehicleRecord* record) const;
    std::u16string_view GetTypeNameOf(int language, const VehicleRecord* record) const;
    // The same by vehicle id; the default vehicle text when the id is unknown.
    std::u16string_view GetCompanyNameOf(int32_t id, int language) const;
    std::u16string_view GetTypeNameOf(int32_t id, int language) const;
    // The game path of the vehicle's folder: "Train\User\<Folder>" for a
    // vehicle read from a user folder (whatever its id) and for ids above
    // 999, else "train\<Folder>" (an empty folder name when unknown).
    std::string GetVehicleFolder(int32_t id) const;
    // Loads one of the vehicle's icons from its folder; null when it fails.
    gpu::TexturePtr LoadIcon(int32_t id, int size) const;

    // The largest SpeedClassTable value strictly below the top speed; 35 when
    // there is none.
    static int32_t SpeedClassOf(int32_t topSpeed);

    // Rebuilds VehicleIdList from the records on offer (mode: VehicleListOrder).
    void BuildVehicleList(int mode) const;

    // The records in load order.
    const std::vector<std::unique_ptr<VehicleRecord>>& GetRecordList() const { return c_.RecordList; }

private:
    using NameTable = std::array<std::vector<std::u16string>, kCatalogueLanguageCount>;
    // Everything a load fills. A load builds a fresh one and keeps it only
    // when the main catalogue was good.
    struct Contents {
        std::map<int32_t, VehicleRecord*> Records;              // by vehicle id
        std::vector<std::unique_ptr<VehicleRecord>> RecordList; // load order; owns the records
        std::unique_ptr<VehicleIdPool> IdPool;
        NameTable CompanyNames;     // railroad companies by company index
        NameTable UserCompanyNames; // the name files' user companies (indices from 1,000)
        NameTable TypeNames;        // train types by kind
        std::map<int32_t, uint8_t> SelectedFormation;
        std::set<int32_t> UserFolderIds; // the vehicles read from "Train\User"
    };

    // Takes a record into the catalogue with its chosen formation; false (and
    // nothing changed) when its id is already there.
    bool AddRecord(std::unique_ptr<VehicleRecord> record);
    // Loads everything into c_; false when the main catalogue fails.
    bool LoadContents();

    Contents c_;
    std::string nameFileFolder_;
};
