#pragma once
// CProfile: a store of sections and keys.
//
// File mode (no registry key): the sections of one profile file. Registry
// mode (a registry key is set): this platform has no registry, so the
// per-user store stands in for it: the ini file "registry.ini" in the user's
// configuration folder, whose section for s is the key path
// "Software\<registry key>\<profile name>\<s>".
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CProfile {
public:
    CProfile();
    virtual ~CProfile();

    // Sets the profile name and, from it, the file path in the program's
    // folder (see SetIniPath).
    void SetProfileName(std::string_view name);
    // The same, with the file in the given folder instead of the program's.
    void SetProfileName(std::string_view name, std::string_view folder);
    // Registry mode when non-empty.
    void SetRegistryKey(std::string_view key);
    // Uses the given file as the store (file mode), keeping the profile name.
    void SetFilePath(std::string_view path);

    const std::string& GetProfileName() const { return m_profileName; }
    const std::string& GetRegistryKey() const { return m_registryKey; }
    const std::string& GetFilePath() const { return m_filePath; }
    bool IsRegistryMode() const { return !m_registryKey.empty(); }

    // Absent keys read as the default; strings are read with a buffer of
    // 4,096 characters, so longer values are cut.
    std::string GetString(std::string_view section, std::string_view key, std::string_view def) const;
    int GetInt(std::string_view section, std::string_view key, int def) const;
    // 1 on success, 0 on failure. A null text deletes the key, a null key the
    // whole section.
    int WriteString(std::string_view section, const char* key, const char* text);
    int WriteInt(std::string_view section, std::string_view key, int value);
    // Binary data as a checksummed structure entry.
    int WriteBinary(std::string_view section, std::string_view key, std::span<const std::uint8_t> data);
    // Reads binary data of any size; 0 when absent or damaged.
    int GetBinary(std::string_view section, std::string_view key, std::vector<std::uint8_t>& data) const;
    // Reads binary data of exactly data.size() bytes; 0 when absent, damaged
    // or of another size.
    int GetBinary(std::string_view section, std::string_view key, std::span<std::uint8_t> data) const;

    // Registry mode: the key path of a section in the per-user store (its
    // folder is created when missing). "" in file mode or when there is no
    // per-user folder.
    std::string OpenSectionKey(std::string_view section) const;

protected:
    // The file path from the profile name: folder + name + ".ini", or
    // folder + name when the name already ends in a three-letter extension.
    void SetIniPath(std::string_view folder);

private:
    // Where a section lives: the file and the section name within it.
    bool Locate(std::string_view section, std::string& file, std::string& sectionName) const;

    std::string m_profileName;
    std::string m_registryKey;
    std::string m_filePath;
};
