/*
 * Serves the settings by section index and key on top of one profile object, and judges at
 * start-up what state the file on disk is in. A read or write checks its index before turning it
 * into a section name, so a bad index never reaches the profile. A write first tries to lift the
 * read-only and hidden attributes from the file. The start-up check reads the file by itself,
 * apart from the profile, and changes neither.
 */
#include "core/SettingsFile.h"

#include "platform/os/FileBytes.h"
#include "platform/os/Log.h"
#include "platform/os/Path.h"
#include "platform/os/ProfileFile.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

bool ValidIndex(int index) { return index >= 0 && index < kSettingsSectionCount; }

} // namespace

const char* GetSettingsSectionName(int index) {
    return ValidIndex(index) ? SettingsSections[static_cast<std::size_t>(index)] : kSettingsErrorSection;
}

SettingsFileState CheckSettingsFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    switch (os::ReadRegularFile(path, os::kMaxProfileFileBytes, bytes)) {
    case os::FileReadResult::Ok: break;
    case os::FileReadResult::NotFound: return SettingsFileState::Missing;
    // Every result but Ok and NotFound ends here, so a file over the size limit counts as
    // unreadable and not as missing.
    default: return SettingsFileState::Unreadable;
    }
    // Must come before the look at the last byte: back() on an empty vector is undefined.
    if (bytes.empty()) return SettingsFileState::Empty;
    // Every line the program writes ends with a line end.
    return bytes.back() == '\n' || bytes.back() == '\r' ? SettingsFileState::Ok : SettingsFileState::CutInALine;
}

// Only Ok passes in silence; a missing file is logged as information, the other states as
// warnings. The state is that of this one read, so a later change to the file does not show in it.
SettingsFileState ReportSettingsFile(const std::string& path) {
    const SettingsFileState state = CheckSettingsFile(path);
    switch (state) {
    case SettingsFileState::Ok: break;
    case SettingsFileState::Missing:
        KV_LOG_INFO("settings", "settings file %s not found; the settings start from their defaults", path.c_str());
        break;
    case SettingsFileState::Empty:
        KV_LOG_WARN("settings", "settings file %s is empty; the settings start from their defaults", path.c_str());
        break;
    case SettingsFileState::Unreadable:
        KV_LOG_WARN("settings",
            "settings file %s cannot be read (not a regular file, too large or not readable); the settings start "
            "from their defaults and are not kept",
            path.c_str());
        break;
    case SettingsFileState::CutInALine:
        KV_LOG_WARN("settings", "settings file %s ends inside a line: it may be cut short; what it holds is used",
            path.c_str());
        break;
    }
    return state;
}

CSettingsFile::CSettingsFile() { m_profile.SetProfileName(kSettingsProfileName); }

CSettingsFile::CSettingsFile(std::string_view folder) { m_profile.SetProfileName(kSettingsProfileName, folder); }

CSettingsFile::~CSettingsFile() = default;

std::string CSettingsFile::ReadString(int index, std::string_view key, std::string_view def) const {
    if (!ValidIndex(index)) return std::string(def);
    return m_profile.GetString(GetSettingsSectionName(index), key, def);
}

int CSettingsFile::ReadInt(int index, std::string_view key, int def) const {
    if (!ValidIndex(index)) return def;
    return m_profile.GetInt(GetSettingsSectionName(index), key, def);
}

// An invalid index leaves data as it was, so the caller must go by the returned 0 and not by what
// data holds.
int CSettingsFile::ReadBinary(int index, std::string_view key, std::vector<std::uint8_t>& data) const {
    if (!ValidIndex(index)) return 0;
    return m_profile.GetBinary(GetSettingsSectionName(index), key, data);
}

int CSettingsFile::ReadBinary(int index, std::string_view key, std::span<std::uint8_t> data) const {
    if (!ValidIndex(index)) return 0;
    return m_profile.GetBinary(GetSettingsSectionName(index), key, data);
}

void CSettingsFile::MakeWritable() {
    // A settings file copied from a CD or marked read-only by hand would
    // otherwise refuse every write.
    const std::string& path = m_profile.GetFilePath();
    os::FileStatus status;
    // The order of the tests matters: status describes the file only once GetFileStatus has
    // succeeded. A path whose status cannot be read ends the step here without an error, and the
    // caller's write goes ahead all the same.
    if (path.empty() || !os::GetFileStatus(path, status) || status.isDirectory) return;
    // Best effort: a file that stays read-only makes the writes fail, and
    // those report it.
    if (status.readOnly || status.hidden) (void)os::SetFileAttributes(path, false, false);
}

int CSettingsFile::WriteString(int index, std::string_view key, const char* text) {
    MakeWritable();
    if (!ValidIndex(index)) return 0;
    // A string_view need not end in a zero byte, and the profile call takes a C string, so the key
    // is copied to gain one.
    const std::string k(key);
    return m_profile.WriteString(GetSettingsSectionName(index), k.c_str(), text);
}

int CSettingsFile::WriteInt(int index, std::string_view key, int value) {
    MakeWritable();
    if (!ValidIndex(index)) return 0;
    return m_profile.WriteInt(GetSettingsSectionName(index), key, value);
}

int CSettingsFile::WriteBinary(int index, std::string_view key, std::span<const std::uint8_t> data) {
    MakeWritable();
    if (!ValidIndex(index)) return 0;
    return m_profile.WriteBinary(GetSettingsSectionName(index), key, data);
}

// A stored 5 or -3 gives 1, a stored 0 gives 0, and an absent key gives its default by the same
// rule. The result of the write is dropped, so the returned value holds even when it could not be
// stored.
int CSettingsFile::ReadSwitch(const SettingsIntKey& k, bool writeBack) {
    const int value = Read(k) != 0 ? 1 : 0;
    if (writeBack) Write(k, value);
    return value;
}

int CSettingsFile::ReadClampedInt(const SettingsIntKey& k, int lo, int hi, bool writeBack) {
    // std::clamp is undefined when the lower bound is above the upper one, so bounds given the
    // wrong way round are exchanged first. With 0 and 74 in either order, a stored 90 gives 74 and
    // a stored -5 gives 0.
    if (lo > hi) std::swap(lo, hi);
    const int value = std::clamp(Read(k), lo, hi);
    // Writes even when clamping changed nothing, which also puts an absent key's default into the
    // file.
    if (writeBack) Write(k, value);
    return value;
}
