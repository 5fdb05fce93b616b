/*
 * Reads the version block of a program file and answers questions about it from memory. Load
 * fetches the bytes and hands them to LoadFromBlock, which checks them and keeps a copy that the
 * string getters search. A load that fails leaves the record empty, so the getters answer null or
 * zero. The two free functions at the end turn a record, or the lack of one, into text for
 * display.
 */
#include "app/VersionInfo.h"

#include "platform/os/ByteIO.h"
#include "platform/os/Path.h"

#include <array>
#include <cstdio>

namespace {

// In the order of VersionStringKey, since GetKeyName indexes it directly; a dropped entry would
// shift the later names and leave a null at the end.
constexpr std::array<const char*, kVersionKeyCount> kKeyNames = {
    "Comments",
    "CompanyName",
    "FileDescription",
    "FileVersion",
    "InternalName",
    "LegalCopyright",
    "LegalTrademarks",
    "OriginalFilename",
    "ProductName",
    "ProductVersion",
    "PrivateBuild",
    "SpecialBuild",
};

constexpr const char* kDefaultVersionText = "Version 1.00 Build 001";
constexpr const char* kDefaultProductName = "Kelvoria";

} // namespace

// A file without the block leaves the record empty, which its readers check.
CVersionInfo::CVersionInfo(const char* path) { (void)Load(path); }

CVersionInfo::CVersionInfo(const CVersionInfo& other) = default;

CVersionInfo& CVersionInfo::operator=(const CVersionInfo& other) {
    if (this != &other) {
        m_path = other.m_path;
        m_block = other.m_block;
        m_fixed = other.m_fixed;
        m_translations = other.m_translations;
    }
    return *this;
}

CVersionInfo::~CVersionInfo() { Clear(); }

void CVersionInfo::Clear() {
    m_path.clear();
    m_block.clear();
    m_block.shrink_to_fit();
    m_fixed.reset();
    m_translations.clear();
}

int CVersionInfo::Load(const char* path) {
    Clear();
    std::string file;
    if (path) {
        file = path;
    } else if (!os::GetExecutablePath(file)) {
        return 0;
    }
    std::vector<std::uint8_t> block;
    // A null path goes through as null; the name found above is only remembered.
    if (!os::GetFileVersionBlock(path, block) || block.empty()) return 0;
    return LoadFromBlock(block, file);
}

// Everything is parsed into locals and stored only once all of it is found, so a failure leaves
// the object as Clear left it.
int CVersionInfo::LoadFromBlock(std::span<const std::uint8_t> block, std::string_view path) {
    Clear();
    std::span<const std::uint8_t> fixedBytes, translationBytes;
    os::VersionFixedInfo fixed;
    if (!os::QueryVersionValue(block, "\\", fixedBytes) || !os::DecodeVersionFixedInfo(fixedBytes, fixed) ||
        !os::QueryVersionValue(block, "\\VarFileInfo\\Translation", translationBytes))
        return 0;

    os::ByteReader r(translationBytes);
    // Four bytes make an entry and a remainder is dropped: 10 bytes give 2 entries.
    std::vector<std::uint32_t> translations(translationBytes.size() / 4);
    for (std::uint32_t& t : translations) t = r.u32();

    m_path = std::string(path);
    m_block.assign(block.begin(), block.end());
    m_fixed = fixed;
    m_translations = std::move(translations);
    return 1;
}

const char* CVersionInfo::GetKeyName(int keyIndex) {
    if (keyIndex < 0 || keyIndex >= kVersionKeyCount) return nullptr;
    return kKeyNames[static_cast<std::size_t>(keyIndex)];
}

// The returned pointer lies in m_block, so it is good only until the next Clear, load or
// assignment.
const char* CVersionInfo::GetString(int keyIndex, std::uint32_t translation) const {
    const char* key = GetKeyName(keyIndex);
    if (!key || m_block.empty()) return nullptr;
    const char* text = nullptr;
    if (!os::QueryVersionString(m_block, os::VersionStringName(translation, key), text)) return nullptr;
    return text;
}

const char* CVersionInfo::GetStringOfTranslation(int translationNumber, int keyIndex) const {
    if (translationNumber < 0 || translationNumber >= GetTranslationCount()) return nullptr;
    return GetString(keyIndex, m_translations[static_cast<std::size_t>(translationNumber)]);
}

std::uint32_t CVersionInfo::GetTranslation(int n) const {
    if (n < 0 || n >= GetTranslationCount()) return 0;
    return m_translations[static_cast<std::size_t>(n)];
}

std::string FormatVersionText(const CVersionInfo* info) {
    const os::VersionFixedInfo* fixed = info ? info->GetFixedInfo() : nullptr;
    if (!fixed) return kDefaultVersionText;
    // The build number is the whole second word, printed unsigned so that a
    // large patch number does not turn negative.
    char text[64];
    // A first word of 0x00010002 and a second word of 7 give "Version 1.02 Build 007".
    std::snprintf(text, sizeof text, "Version %u.%02u Build %03u", static_cast<unsigned>(fixed->fileVersionMS >> 16),
        static_cast<unsigned>(fixed->fileVersionMS & 0xFFFF), static_cast<unsigned>(fixed->fileVersionLS));
    return text;
}

std::string GetVersionProductName(const CVersionInfo* info) {
    if (!info) return kDefaultProductName;
    const char* name = info->GetStringOfTranslation(0, kVersionProductName);
    // A std::string must not be made from null, so a missing string becomes an empty one here.
    return name ? std::string(name) : std::string();
}
