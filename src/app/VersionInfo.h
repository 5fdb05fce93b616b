#pragma once
// CVersionInfo: the version block of a program file, read once, and answers
// about it: the fixed file version and the version strings per translation.
#include "platform/os/VersionBlock.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Version string keys by index.
enum VersionStringKey : int {
    kVersionComments = 0,
    kVersionCompanyName = 1,
    kVersionFileDescription = 2,
    kVersionFileVersion = 3,
    kVersionInternalName = 4,
    kVersionLegalCopyright = 5,
    kVersionLegalTrademarks = 6,
    kVersionOriginalFilename = 7,
    kVersionProductName = 8,
    kVersionProductVersion = 9,
    kVersionPrivateBuild = 10,
    kVersionSpecialBuild = 11,
    kVersionKeyCount = 12,
};

class CVersionInfo {
public:
    // Loads the block of the file (null: the program's own file).
    explicit CVersionInfo(const char* path = nullptr);
    CVersionInfo(const CVersionInfo& other);
    CVersionInfo& operator=(const CVersionInfo& other);
    ~CVersionInfo();

    // 1 when the file has a block holding the fixed information and the
    // translation list; otherwise 0 and the object is left empty.
    [[nodiscard]] int Load(const char* path);
    // The same from the bytes of a block (the path is only remembered).
    [[nodiscard]] int LoadFromBlock(std::span<const std::uint8_t> block, std::string_view path = {});
    void Clear();

    // The string of a key index (0-11) for a translation entry, pointing into
    // the block; null for another index or a missing string.
    const char* GetString(int keyIndex, std::uint32_t translation) const;
    // The same for translation number n; null when n is not below the count.
    const char* GetStringOfTranslation(int translationNumber, int keyIndex) const;

    // Null when no block is held.
    const os::VersionFixedInfo* GetFixedInfo() const { return m_fixed ? &*m_fixed : nullptr; }
    int GetTranslationCount() const { return static_cast<int>(m_translations.size()); }
    // Translation entry n; 0 beyond the count.
    std::uint32_t GetTranslation(int n) const;
    bool HasBlock() const { return !m_block.empty(); }
    const std::string& GetPath() const { return m_path; }
    int GetBlockSize() const { return static_cast<int>(m_block.size()); }

    // The key name of an index; null outside 0-11.
    static const char* GetKeyName(int keyIndex);

private:
    std::string m_path;
    std::vector<std::uint8_t> m_block;
    std::optional<os::VersionFixedInfo> m_fixed;
    std::vector<std::uint32_t> m_translations;
};

// The version text shown by the program: "Version %d.%02d Build %03d" of the
// major and minor half of the first file-version word and the whole second
// word; "Version 1.00 Build 001" without an object or its fixed information.
std::string FormatVersionText(const CVersionInfo* info);
// The product name: "ProductName" of the first translation; "Kelvoria"
// without an object, "" when the object has no such string.
std::string GetVersionProductName(const CVersionInfo* info);
