#pragma once
// An installed game for the tests: a product record store in the game's
// folder that names it, the records read as start-up reads them and set as
// the application's, and relative game paths resolving into the folder. All
// of it is put back when the object goes.
#include "TestSupport.h"

#include "core/GamePaths.h"
#include "core/InstalledProducts.h"

#include <memory>
#include <string>

namespace kvtest {

// One product's record in the store; a backslash or a quote inside the
// directory is escaped, as the store's quoted values want.
inline std::string ProductRecord(const std::string& product, const std::string& directory) {
    std::string quoted;
    for (char c : directory) {
        if (c == '\\' || c == '"') quoted += '\\';
        quoted += c;
    }
    return "[SOFTWARE\\TORNIKA\\" + product + "\\Application]\nDirectory=\"" + quoted +
        "\"\nPathName=\"x\"\nVersion=\"1.0.0.1\"\n";
}

class InstalledGame {
public:
    // The store is "<root>/products.ini"; the root must exist.
    explicit InstalledGame(const std::string& root)
        : store_(root + "/products.ini"), storeEnv_("KELVORIA_PRODUCTS", store_) {
        WriteFile(store_, ProductRecord("Kelvoria", root));
        products_ = std::make_unique<CInstalledProducts>(1);
        SetAppInstalledProducts(products_.get());
        SetGameCurrentFolder(root);
    }
    ~InstalledGame() {
        SetGameCurrentFolder("");
        SetAppInstalledProducts(nullptr);
    }
    InstalledGame(const InstalledGame&) = delete;
    InstalledGame& operator=(const InstalledGame&) = delete;

    const std::string& store() const { return store_; }

private:
    const std::string store_;
    const ScopedEnv storeEnv_;
    std::unique_ptr<CInstalledProducts> products_;
};

} // namespace kvtest
