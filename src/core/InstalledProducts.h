#pragma once
// The installed-product records of the suite: the game and the three
// construction kits that install beside it each leave a record of where they
// live. They are read once at start-up and never written.
//
// Every text here is UTF-8 in a std::string: the platform has no wide strings,
// and the record store hands out UTF-8.
#include <array>
#include <memory>
#include <string>
#include <string_view>

// One product's record. Filled only when all three values were read.
class CInstalledProduct {
public:
    // Reads the record of a product from the store: the key
    // "SOFTWARE\<maker>\<product>\Application" and its string values
    // "Directory", "PathName" and "Version". A value that is missing or of any
    // other type (an expandable or multi-string value too) makes the read
    // fail; the record is then left as it was. 1 on success, else 0.
    int Read(std::string_view maker, std::string_view product);
    // Empties the five strings; a cleared record is not found.
    void Clear();
    void Swap(CInstalledProduct& other) noexcept;

    int IsFound() const { return found_; }
    const std::string& GetMaker() const { return maker_; }
    const std::string& GetProduct() const { return product_; }
    const std::string& GetDirectory() const { return directory_; }
    const std::string& GetPathName() const { return pathName_; }
    const std::string& GetVersion() const { return version_; }

    // "SOFTWARE\<maker>\<product>\Application"
    static std::string KeyPath(std::string_view maker, std::string_view product);

private:
    int found_ = 0;
    std::string maker_;
    std::string product_;
    std::string directory_;
    std::string pathName_;
    std::string version_;
};

// The four records, indexed by product: 0 the game, 1 the vehicle
// construction kit, 2 the map construction kit, 3 the timetable kit.
class CInstalledProducts {
public:
    static constexpr int kProductCount = 4;

    // Allocates the four records (none found) and, when read is 1, reads them.
    explicit CInstalledProducts(int read);
    ~CInstalledProducts();
    // Copies all four records; a record that was not found (or is missing)
    // becomes a cleared record.
    CInstalledProducts(const CInstalledProducts& other);
    CInstalledProducts& operator=(const CInstalledProducts& other);

    // Reads the four records again, each into a fresh record.
    void Read();
    // Clears and frees the four records; every accessor then answers "not found".
    void Destroy();
    void Swap(CInstalledProducts& other) noexcept;

    // Accessors by index 0-3. Outside that range, or for a freed record: not
    // found and empty strings.
    int IsFound(int index) const;
    const std::string& GetMaker(int index) const;
    const std::string& GetProduct(int index) const;
    const std::string& GetDirectory(int index) const;
    const std::string& GetPathName(int index) const;
    const std::string& GetVersion(int index) const;
    const CInstalledProduct* GetRecord(int index) const;

    // The keys of the product of an index ("" outside 0-3).
    static const char* MakerKey(int index);
    static const char* ProductKey(int index);

private:
    std::array<std::unique_ptr<CInstalledProduct>, kProductCount> records_;
};

// The installed-product records of the application object. The application
// sets them at start-up (after reading them) and clears them at shutdown; a
// null pointer means there is no application object, and the folder layer then
// finds no folder at all.
CInstalledProducts* GetAppInstalledProducts();
void SetAppInstalledProducts(CInstalledProducts* products);
