/*
 * Turns a section name into a file and a section within it, then leaves the reading and writing to
 * the os profile functions. Every read and write passes through Locate, which picks the store by
 * whether a registry key is set. When Locate fails, reads give the caller's default or 0, writes
 * give 0, and no profile function is called. The setters open nothing, so in file mode a name or
 * path must be set before the first access.
 */
#include "core/Profile.h"

#include "platform/os/Path.h"
#include "platform/os/ProfileFile.h"

#include <string>

namespace {

constexpr const char* kRegistryStoreName = "registry.ini";

// Empty when the executable's path can't be had; SetIniPath then builds a bare file name with no
// folder.
std::string ProgramFolder() {
    std::string exe;
    if (!os::GetExecutablePath(exe)) return {};
    return std::string(os::FolderPart(exe));
}

} // namespace

CProfile::CProfile() = default;
CProfile::~CProfile() = default;

void CProfile::SetProfileName(std::string_view name) {
    m_profileName = std::string(name);
    SetIniPath(ProgramFolder());
}

void CProfile::SetProfileName(std::string_view name, std::string_view folder) {
    m_profileName = std::string(name);
    SetIniPath(folder);
}

void CProfile::SetRegistryKey(std::string_view key) { m_registryKey = std::string(key); }

void CProfile::SetFilePath(std::string_view path) { m_filePath = std::string(path); }

void CProfile::SetIniPath(std::string_view folder) {
    // Without a name there is no file: the empty path makes Locate fail in file mode.
    if (m_profileName.empty()) {
        m_filePath.clear();
        return;
    }
    std::string path = folder.empty() ? std::string() : os::WithTrailingSeparator(folder);
    path += m_profileName;
    // A name that already carries a three-letter extension is used as it is.
    const std::size_t n = m_profileName.size();
    // Only the dot's place is tested: "game.ini" (n = 8, dot at 4) stays, "game" becomes
    // "game.ini". The size test comes first so that n - 4 can't wrap below zero.
    if (!(n >= 4 && m_profileName[n - 4] == '.')) path += ".ini";
    m_filePath = std::move(path);
}

bool CProfile::Locate(std::string_view section, std::string& file, std::string& sectionName) const {
    if (!IsRegistryMode()) {
        if (m_filePath.empty()) return false;
        file = m_filePath;
        sectionName = std::string(section);
        return true;
    }
    sectionName = OpenSectionKey(section);
    if (sectionName.empty()) return false;
    // OpenSectionKey has already asked for the folder to be made, so here it is only looked up.
    file = os::GetUserConfigFolder(false) + kRegistryStoreName;
    return true;
}

std::string CProfile::OpenSectionKey(std::string_view section) const {
    if (!IsRegistryMode() || section.empty()) return {};
    // Asked with true so that the folder exists before the store is used, on reads as well.
    if (os::GetUserConfigFolder(true).empty()) return {};
    std::string key = "Software\\";
    key += m_registryKey;
    key += '\\';
    key += m_profileName;
    key += '\\';
    key += section;
    return key;
}

std::string CProfile::GetString(std::string_view section, std::string_view key, std::string_view def) const {
    std::string file, name;
    if (!Locate(section, file, name)) return std::string(def);
    return os::ReadProfileString(file, name, key, def, os::kProfileBufferChars);
}

int CProfile::GetInt(std::string_view section, std::string_view key, int def) const {
    std::string file, name;
    if (!Locate(section, file, name)) return def;
    return os::ReadProfileInt(file, name, key, def);
}

int CProfile::WriteString(std::string_view section, const char* key, const char* text) {
    std::string file, name;
    if (!Locate(section, file, name)) return 0;
    return os::WriteProfileString(file, name, key, text) ? 1 : 0;
}

int CProfile::WriteInt(std::string_view section, std::string_view key, int value) {
    // A string_view need not end in a zero, which WriteString's pointers require.
    const std::string k(key);
    const std::string text = std::to_string(value);
    return WriteString(section, k.c_str(), text.c_str());
}

int CProfile::WriteBinary(std::string_view section, std::string_view key, std::span<const std::uint8_t> data) {
    std::string file, name;
    if (!Locate(section, file, name)) return 0;
    return os::WriteProfileStruct(file, name, key, data) ? 1 : 0;
}

int CProfile::GetBinary(std::string_view section, std::string_view key, std::vector<std::uint8_t>& data) const {
    std::string file, name;
    if (!Locate(section, file, name)) return 0;
    return os::ReadProfileStruct(file, name, key, data) ? 1 : 0;
}

int CProfile::GetBinary(std::string_view section, std::string_view key, std::span<std::uint8_t> data) const {
    std::string file, name;
    if (!Locate(section, file, name)) return 0;
    return os::ReadProfileStruct(file, name, key, data) ? 1 : 0;
}
