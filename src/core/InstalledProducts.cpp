/*
 * Looks up four fixed maker and product pairs in the record store and serves their values by
 * index. A single record takes its values only after its three reads succeed; the collection owns
 * one heap record per index and answers with references into it, or to a shared empty string.
 * Those references end when the record is replaced by reading again or by assignment, or is freed.
 * The application's collection is published through an atomic pointer that owns nothing, so
 * whoever sets it must keep the object alive until it is cleared.
 */
#include "core/InstalledProducts.h"

#include "platform/os/ProductRecords.h"

#include <atomic>
#include <utility>

namespace {

struct ProductKeys {
    const char* maker;
    const char* product;
};

// The position is the product index used throughout, so the order must stay. A row left out would
// leave null pointers here, which the string_view parameters of Read cannot take.
constexpr std::array<ProductKeys, CInstalledProducts::kProductCount> kProducts = {{
    {"TORNIKA", "Kelvoria"},
    {"TORNIKA", "KV-LocoKit"},
    {"TORNIKA", "KV-LandKit"},
    {"TORNIKA", "KV-ScheduleKit"},
}};

// The getters return references, so a missing record needs a string that outlives the call.
const std::string kEmpty;

// The release store pairs with the acquire load: a thread that sees the pointer also sees the
// records read before it was set.
std::atomic<CInstalledProducts*> g_appProducts{nullptr};

// Reads one value of the record's key; only a plain string value counts.
bool ReadStringValue(const std::string& keyPath, std::string_view name, std::string& out) {
    os::RecordValueType type = os::RecordValueType::None;
    std::string data;
    if (!os::ReadProductValue(keyPath, name, type, data)) return false;
    if (type != os::RecordValueType::String) return false;
    out = std::move(data);
    return true;
}

} // namespace

// --- CInstalledProduct ---

std::string CInstalledProduct::KeyPath(std::string_view maker, std::string_view product) {
    // For "TORNIKA" and "Kelvoria" this gives SOFTWARE\TORNIKA\Kelvoria\Application, with single
    // backslashes.
    std::string key = "SOFTWARE\\";
    key += maker;
    key += '\\';
    key += product;
    key += "\\Application";
    return key;
}

int CInstalledProduct::Read(std::string_view maker, std::string_view product) {
    if (maker.empty() || product.empty()) return 0;
    const std::string key = KeyPath(maker, product);
    // Values are gathered in locals first: if "Directory" is read but "Version" is missing, the
    // members still hold their former values.
    std::string directory, pathName, version;
    if (!ReadStringValue(key, "Directory", directory)) return 0;
    if (!ReadStringValue(key, "PathName", pathName)) return 0;
    if (!ReadStringValue(key, "Version", version)) return 0;
    maker_.assign(maker);
    product_.assign(product);
    directory_ = std::move(directory);
    pathName_ = std::move(pathName);
    version_ = std::move(version);
    found_ = 1;
    return 1;
}

void CInstalledProduct::Clear() {
    found_ = 0;
    maker_.clear();
    product_.clear();
    directory_.clear();
    pathName_.clear();
    version_.clear();
}

void CInstalledProduct::Swap(CInstalledProduct& other) noexcept {
    std::swap(found_, other.found_);
    maker_.swap(other.maker_);
    product_.swap(other.product_);
    directory_.swap(other.directory_);
    pathName_.swap(other.pathName_);
    version_.swap(other.version_);
}

// --- CInstalledProducts ---

CInstalledProducts::CInstalledProducts(int read) {
    // Filling each slot lets a lookup reach a cleared record instead of null until Destroy is
    // called.
    for (auto& r : records_) r = std::make_unique<CInstalledProduct>();
    if (read == 1) Read();
}

CInstalledProducts::~CInstalledProducts() { Destroy(); }

CInstalledProducts::CInstalledProducts(const CInstalledProducts& other) : CInstalledProducts(0) { *this = other; }

CInstalledProducts& CInstalledProducts::operator=(const CInstalledProducts& other) {
    if (this == &other) return *this;
    for (int i = 0; i < kProductCount; ++i) {
        auto copy = std::make_unique<CInstalledProduct>();
        // A slot freed by Destroy is null here; it and a record not found both leave the fresh,
        // cleared copy.
        if (const CInstalledProduct* src = other.GetRecord(i); src && src->IsFound()) *copy = *src;
        records_[static_cast<std::size_t>(i)] = std::move(copy);
    }
    return *this;
}

void CInstalledProducts::Read() {
    for (int i = 0; i < kProductCount; ++i) {
        // A failed read leaves its record unchanged, so reusing the old one would keep showing a
        // product that is no longer recorded.
        auto record = std::make_unique<CInstalledProduct>();
        record->Read(MakerKey(i), ProductKey(i));
        records_[static_cast<std::size_t>(i)] = std::move(record);
    }
}

// Leaves null slots, which GetRecord passes on and the getters check for. A second call skips
// them, and Read can fill them again.
void CInstalledProducts::Destroy() {
    for (auto& r : records_) {
        if (r) r->Clear();
        r.reset();
    }
}

// Only the pointers change hands, so references to a record's strings stay valid but now belong to
// the other collection.
void CInstalledProducts::Swap(CInstalledProducts& other) noexcept { records_.swap(other.records_); }

const CInstalledProduct* CInstalledProducts::GetRecord(int index) const {
    if (index < 0 || index >= kProductCount) return nullptr;
    return records_[static_cast<std::size_t>(index)].get();
}

int CInstalledProducts::IsFound(int index) const {
    const CInstalledProduct* r = GetRecord(index);
    return r ? r->IsFound() : 0;
}

const std::string& CInstalledProducts::GetMaker(int index) const {
    const CInstalledProduct* r = GetRecord(index);
    return r ? r->GetMaker() : kEmpty;
}

const std::string& CInstalledProducts::GetProduct(int index) const {
    const CInstalledProduct* r = GetRecord(index);
    return r ? r->GetProduct() : kEmpty;
}

const std::string& CInstalledProducts::GetDirectory(int index) const {
    const CInstalledProduct* r = GetRecord(index);
    return r ? r->GetDirectory() : kEmpty;
}

const std::string& CInstalledProducts::GetPathName(int index) const {
    const CInstalledProduct* r = GetRecord(index);
    return r ? r->GetPathName() : kEmpty;
}

const std::string& CInstalledProducts::GetVersion(int index) const {
    const CInstalledProduct* r = GetRecord(index);
    return r ? r->GetVersion() : kEmpty;
}

const char* CInstalledProducts::MakerKey(int index) {
    if (index < 0 || index >= kProductCount) return "";
    return kProducts[static_cast<std::size_t>(index)].maker;
}

const char* CInstalledProducts::ProductKey(int index) {
    if (index < 0 || index >= kProductCount) return "";
    return kProducts[static_cast<std::size_t>(index)].product;
}

// --- the application's records ---

CInstalledProducts* GetAppInstalledProducts() { return g_appProducts.load(std::memory_order_acquire); }

void SetAppInstalledProducts(CInstalledProducts* products) { g_appProducts.store(products, std::memory_order_release); }
