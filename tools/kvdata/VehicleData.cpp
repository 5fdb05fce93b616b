// The vehicle catalogue of the install tree.
//
// The catalogue holds one vehicle per id from 0 to kCatalogueVehicles − 1:
// every kind, among them the material trains (kinds 6 and 7) and the
// container train of id 90, and every id the map-edge link trains run
// (33 to 100). Every car of a vehicle is its one car part: the body in the
// vehicle's folder, the underframe and the lamps shared (tools/kvdata/
// TrainModels.h). Each vehicle folder gets three generated icons, a side
// view of the vehicle's front car in the colour of its kind, and the body in
// that colour.
#include "tools/kvdata/VehicleData.h"

#include "tools/kvdata/TrainModels.h"

#include "platform/gpux/ImageFile.h"
#include "platform/os/TextCodec.h"
#include "transport/VehicleCatalog.h"
#include "transport/VehicleCatalogFiles.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace kvdata {

namespace {

constexpr int kCatalogueVehicles = 120;
// The vehicles at the end of the catalogue that are not offered for sale.
constexpr int kFirstWithdrawnVehicle = 115;
constexpr int kContainerVehicleId = 90;
constexpr int kCompanyCount = 6;

constexpr int32_t kUserVehicleId = 1'001;
constexpr const char* kUserVehicleFolder = "MyTrain";

struct LanguageNames {
    const char* file;
    std::array<const char*, kCompanyCount> companies;
    const char* userCompany;
    std::array<const char*, kVehicleKindCount> kinds;
};

// Languages 0 to 8, in the order of the name files.
const std::array<LanguageNames, 9> kLanguages = {{
    {"TrainDataJ.ini", {"ケルヴォリア鉄道", "北海岸線", "丘陵電鉄", "港湾貨物", "川辺鉄道", "首都快速"}, "ユーザー会社",
        {"特急", "急行", "快速", "近郊", "通勤", "普通", "貨物", "資材", "高速", "特殊"}},
    {"TrainDataA.ini",
        {"Kelvoria Railway", "North Coast Line", "Hillside Electric", "Harbor Freight", "Riverside Railway",
            "Capital Rapid"},
        "User company",
        {"Limited express", "Express", "Rapid", "Suburban", "Commuter", "Local", "Freight", "Material", "High speed",
            "Special"}},
    {"TrainDataE.ini",
        {"Kelvoria Railway", "North Coast Line", "Hillside Electric", "Harbour Freight", "Riverside Railway",
            "Capital Rapid"},
        "User company",
        {"Limited express", "Express", "Rapid", "Suburban", "Commuter", "Local", "Freight", "Material", "High speed",
            "Special"}},
    {"TrainDataF.ini",
        {"Chemins de fer de Kelvoria", "Ligne de la côte nord", "Électrique des collines", "Fret du port",
            "Chemin de fer de la rivière", "Rapide de la capitale"},
        "Compagnie de l'utilisateur",
        {"Rapide spécial", "Express", "Rapide", "Banlieue", "Navette", "Omnibus", "Fret", "Matériel", "Grande vitesse",
            "Spécial"}},
    {"TrainDataG.ini",
        {"Kelvoria-Bahn", "Nordküstenlinie", "Hügelland-Elektrik", "Hafengüter", "Flusstalbahn", "Hauptstadt-Schnell"},
        "Eigene Gesellschaft",
        {"Sonderexpress", "Express", "Eilzug", "Vorortzug", "Pendlerzug", "Nahverkehr", "Güterzug", "Bauzug",
            "Hochgeschwindigkeit", "Sonderzug"}},
    {"TrainDataS.ini",
        {"Ferrocarril de Kelvoria", "Línea de la costa norte", "Eléctrico de las colinas", "Carga del puerto",
            "Ferrocarril del río", "Rápido de la capital"},
        "Compañía del usuario",
        {"Expreso limitado", "Expreso", "Rápido", "Suburbano", "Cercanías", "Regional", "Mercancías", "Material",
            "Alta velocidad", "Especial"}},
    {"TrainDataI.ini",
        {"Ferrovia di Kelvoria", "Linea della costa nord", "Elettrica delle colline", "Merci del porto",
            "Ferrovia del fiume", "Rapido della capitale"},
        "Compagnia dell'utente",
        {"Espresso limitato", "Espresso", "Rapido", "Suburbano", "Pendolare", "Regionale", "Merci", "Materiali",
            "Alta velocità", "Speciale"}},
    {"TrainDataC1.ini", {"凯尔沃利亚铁路", "北海岸线", "丘陵电铁", "港湾货运", "河畔铁路", "首都快速"}, "用户公司",
        {"特快", "快车", "快速", "近郊", "通勤", "普通", "货运", "材料", "高速", "特殊"}},
    {"TrainDataC2.ini", {"凱爾沃利亞鐵路", "北海岸線", "丘陵電鐵", "港灣貨運", "河畔鐵路", "首都快速"}, "用戶公司",
        {"特快", "快車", "快速", "近郊", "通勤", "普通", "貨運", "材料", "高速", "特殊"}},
}};

// Colours of the icons by kind (A8R8G8B8).
constexpr std::array<uint32_t, kVehicleKindCount> kKindColours = {0xFFD03030, 0xFFE08020, 0xFF30A050, 0xFF3070C0,
    0xFF8050B0, 0xFF909090, 0xFF705030, 0xFFB0A040, 0xFFF0F0F0, 0xFF40B0B0};

template<std::size_t N>
void SetText(std::array<char16_t, N>& field, const std::string& utf8) {
    SetFieldText(field, os::Utf8ToUtf16(utf8));
}

std::string FolderOf(int id) {
    char name[16];
    std::snprintf(name, sizeof name, "V%03d", id);
    return name;
}

// The kind of a vehicle: the kinds in turn, with the container train a
// material train.
int KindOf(int id) { return id == kContainerVehicleId ? kMaterialKindA : id % kVehicleKindCount; }
bool IsMaterialKind(int kind) { return kind == kMaterialKindA || kind == kMaterialKindB; }

CatalogueRecord CatalogueVehicle(int id) {
    CatalogueRecord r;
    const int kind = KindOf(id);
    const bool material = IsMaterialKind(kind);
    r.availability = id < kFirstWithdrawnVehicle ? 1 : 0;
    r.kind = kind;
    r.companyIndex = id % kCompanyCount;
    r.listOrder = id / kCompanyCount;
    r.extraValues = {id % 3, 0, 0, 0};
    r.maxFormation = id == kContainerVehicleId ? kMaxFormationCars : 2 + id % 6;
    r.minFormation = id == kContainerVehicleId ? 1 : 1 + id % 2;
    r.defaultFormation = r.maxFormation > r.minFormation ? r.minFormation + 1 : r.minFormation;
    r.topSpeed = kind == 8 ? 240 + 10 * (id % 7) : 60 + 7 * ((id * 5) % 23);
    r.baseFare = material ? 0 : 120 + 10 * (id % 9);
    for (int c = 0; c < kMaxFormationCars; ++c) {
        const std::size_t at = std::size_t(c);
        r.capacity[at] = material ? 0 : 100 + 10 * ((id + c) % 6);
        r.runningCost[at] = 400 + 20 * ((id + 3 * c) % 11);
        r.value[at] = 30'000'000 + 1'000'000 * ((id * 7 + c) % 40);
    }
    SetText(r.name, "Series " + std::to_string(100 + id));
    SetText(r.name2, "Kelvoria " + std::to_string(100 + id));
    SetText(r.description, "A generated vehicle of the Kelvoria catalogue, number " + std::to_string(id) + ".");
    SetText(r.folder, FolderOf(id));
    r.partCount = 1;
    NameCarPart(r.parts[0]);
    return r;
}

VehicleRecord UserVehicle() {
    VehicleRecord r;
    r.Availability = 1;
    r.VehicleId = kUserVehicleId;
    r.Kind = 4;
    r.CompanyIndex = kFirstUserCompany;
    r.ListOrder = 0;
    r.TopSpeed = 110;
    r.SpeedClass = CVehicleCatalog::SpeedClassOf(r.TopSpeed);
    r.BaseFare = 150;
    r.MinFormation = 2;
    r.MaxFormation = 6;
    r.DefaultFormation = 4;
    r.PartCount = 1;
    NameCarPart(r.Parts[0]);
    for (int n = 1; n <= kMaxFormationCars; ++n)
        for (int i = 0; i < n; ++i) {
            FormationBlock& b = r.Formations[std::size_t(n - 1)];
            b.CarValue[std::size_t(i)] = 45'000'000;
            b.CarCapacity[std::size_t(i)] = 140;
            b.CarRunningCost[std::size_t(i)] = 230;
        }
    SetText(r.Name, "My train");
    SetText(r.Name2, "User series 1");
    SetText(r.CompanyName, kLanguages[0].userCompany);
    SetText(r.Folder, kUserVehicleFolder);
    SetText(r.Description, "A vehicle of the user's own.");
    return r;
}

std::string NameFile(const LanguageNames& l) {
    std::string text = "[Railroad Company]\nSYSTEM=" + std::to_string(kCompanyCount) + "\nUSER=1\n";
    char key[16];
    for (int i = 0; i < kCompanyCount; ++i) {
        std::snprintf(key, sizeof key, "#%04d", i);
        text += std::string(key) + "=" + l.companies[std::size_t(i)] + "\n";
    }
    std::snprintf(key, sizeof key, "#%04d", kFirstUserCompany);
    text += std::string(key) + "=" + l.userCompany + "\n";
    text += "\n[Train Type]\nDATA=" + std::to_string(kVehicleKindCount) + "\n";
    for (int i = 0; i < kVehicleKindCount; ++i) {
        std::snprintf(key, sizeof key, "#%04d", i);
        text += std::string(key) + "=" + l.kinds[std::size_t(i)] + "\n";
    }
    return text;
}

// A side view of a car: body, window band, wheels; transparent around it.
// The windows stretch each icon to a quad of another shape (the large one
// to a square, the medium one to eight times as wide as high, the small one
// to a square), so the picture is laid out at the shown size and sampled
// into the stored one: the car keeps its proportions on the screen. Cars of
// kCarLength by 1 fill the shown width side by side, centred on its height.
constexpr int kCarLength = 4;

struct IconSize {
    int width, height;           // stored
    int shownWidth, shownHeight; // the quad the windows stretch it to
};
constexpr IconSize kSmallIcon{32, 16, 32, 32};
constexpr IconSize kMediumIcon{64, 32, 256, 32};
constexpr IconSize kLargeIcon{128, 64, 256, 256};

std::vector<uint8_t> Icon(uint32_t colour, const IconSize& size) {
    const int width = size.width, height = size.height;
    const double W = size.shownWidth, H = size.shownHeight;
    const double carHeight = std::min(H, W / kCarLength);
    const int cars = std::max(1, int(W / (carHeight * kCarLength)));
    const double carLength = W / cars;
    const double carTop = (H - carHeight) / 2;
    std::vector<uint32_t> pixels(std::size_t(width) * std::size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The pixel's centre in the shown picture, then in its car (0..1).
            const double sx = (x + 0.5) * W / width, sy = (y + 0.5) * H / height;
            const double u = (sx - std::floor(sx / carLength) * carLength) / carLength;
            const double v = (sy - carTop) / carHeight;
            if (v < 0 || v >= 1) continue;
            uint32_t& p = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            const bool inBody = v >= 0.2 && v < 0.8 && u >= 1.0 / 16 && u < 15.0 / 16;
            if (inBody) {
                const bool windows = v >= 0.32 && v < 0.44 && int(u * 10) % 2 == 1;
                p = windows ? 0xFF203040 : colour;
            } else if (v >= 0.8 && v < 0.9 && ((u >= 1.0 / 6 && u < 0.25) || (u >= 0.75 && u < 5.0 / 6))) {
                p = 0xFF202020;
            }
        }
    return gpux::EncodeTga32(pixels.data(), uint32_t(width), uint32_t(height));
}

bool WriteIcons(const Context& ctx, const std::string& folder, uint32_t colour) {
    bool ok = WriteFile(ctx, folder + "/tricons.tga", Icon(colour, kSmallIcon));
    ok = WriteFile(ctx, folder + "/triconm.tga", Icon(colour, kMediumIcon)) && ok;
    return WriteFile(ctx, folder + "/triconl.tga", Icon(colour, kLargeIcon)) && ok;
}

} // namespace

bool WriteVehicleData(const Context& ctx) {
    std::vector<CatalogueRecord> records;
    for (int id = 0; id < kCatalogueVehicles; ++id) records.push_back(CatalogueVehicle(id));
    bool ok = WriteFile(ctx, "Train/TrainData.dat", EncodeCatalogueFile(records));
    for (const LanguageNames& l : kLanguages) ok = WriteFile(ctx, std::string("Train/") + l.file, NameFile(l)) && ok;
    const VehicleRecord user = UserVehicle();
    const std::string userFolder = std::string("Train/User/") + kUserVehicleFolder;
    ok = WriteFile(ctx, userFolder + "/TrainForm.dat", EncodeUserVehicleFile(user)) && ok;
    ok = WriteIcons(ctx, userFolder, kKindColours[std::size_t(user.Kind)]) && ok;
    ok = WriteCarBody(ctx, userFolder, kKindColours[std::size_t(user.Kind)], IsMaterialKind(user.Kind)) && ok;
    for (int id = 0; id < kCatalogueVehicles; ++id) {
        const uint32_t colour = kKindColours[std::size_t(KindOf(id))];
        ok = WriteIcons(ctx, "Train/" + FolderOf(id), colour) && ok;
        ok = WriteCarBody(ctx, "Train/" + FolderOf(id), colour, IsMaterialKind(KindOf(id))) && ok;
    }
    return ok;
}

} // namespace kvdata
