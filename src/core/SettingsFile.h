#pragma once
// The program's settings file: "Kelvoria.ini" beside the program, holding the
// window placement, capture settings, last save folder, font choice and
// render-texture settings in eight sections addressed by index.
#include "core/Profile.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The profile name, and so the settings file's name ("Kelvoria.ini").
inline constexpr const char* kSettingsProfileName = "Kelvoria";

// Section indices.
enum SettingsSectionIndex : int {
    kSettingsWindow = 0,
    kSettingsCaptureCommon = 1,
    kSettingsCapturePrint = 2,
    kSettingsCaptureMovie = 3,
    kSettingsCapturePhoto = 4,
    kSettingsSaveLoad = 5,
    kSettingsFont = 6,
    kSettingsRenderTex = 7,
    kSettingsSectionCount = 8,
};

// Section names by index.
inline constexpr std::array<const char*, kSettingsSectionCount> SettingsSections = {
    "WINDOW",
    "CAPTURE COMMON",
    "CAPTURE PRINT",
    "CAPTURE MOVIE",
    "CAPTURE PHOTO",
    "SAVE LOAD",
    "FONT",
    "RENDERTEX",
};
inline constexpr const char* kSettingsErrorSection = "--ERROR SECTION--";

// How the settings file reads at start-up, for the log.
enum class SettingsFileState {
    Ok,
    Missing,    // not there: the settings start from their defaults
    Empty,      // no bytes: the same
    Unreadable, // a folder, pipe or device, too large, or not readable
    CutInALine, // its last line has no end: the file may be cut short
};
[[nodiscard]] SettingsFileState CheckSettingsFile(const std::string& path);
// Names the settings file in the log when it is missing, empty, cut or
// cannot be read (once, at start-up); returns its state.
SettingsFileState ReportSettingsFile(const std::string& path);

// The section name of an index; "--ERROR SECTION--" outside 0-7.
const char* GetSettingsSectionName(int index);

// A key of the settings file with its section and default.
struct SettingsIntKey {
    int section;
    const char* key;
    int defaultValue;
};
struct SettingsStringKey {
    int section;
    const char* key;
};

// The keys the program keeps, with their defaults (an absent key reads as
// its default).
inline constexpr SettingsIntKey kSettingsPosX{kSettingsWindow, "PosX", 0};
inline constexpr SettingsIntKey kSettingsPosY{kSettingsWindow, "PosY", 0};
inline constexpr SettingsIntKey kSettingsSizeX{kSettingsWindow, "SizeX", 0};
inline constexpr SettingsIntKey kSettingsSizeY{kSettingsWindow, "SizeY", 0};
inline constexpr SettingsIntKey kSettingsCaptureMenu{kSettingsCaptureCommon, "MENU", 0};
inline constexpr SettingsIntKey kSettingsPrintInfo{kSettingsCapturePrint, "INFO", 1};
inline constexpr SettingsStringKey kSettingsMovieDir{kSettingsCaptureMovie, "DIR"};
inline constexpr SettingsStringKey kSettingsMovieFile{kSettingsCaptureMovie, "FILE"};
inline constexpr SettingsIntKey kSettingsMovieRate{kSettingsCaptureMovie, "RATE", 0};
inline constexpr SettingsIntKey kSettingsMovieColor{kSettingsCaptureMovie, "COLOR", 0};
inline constexpr SettingsIntKey kSettingsMovieCompress{kSettingsCaptureMovie, "COMPRESS", 1};
inline constexpr SettingsIntKey kSettingsMovieBuffer{kSettingsCaptureMovie, "BUFFER", 1};
inline constexpr SettingsStringKey kSettingsPhotoDir{kSettingsCapturePhoto, "DIR"};
inline constexpr SettingsStringKey kSettingsPhotoFile{kSettingsCapturePhoto, "FILE"};
inline constexpr SettingsStringKey kSettingsSaveLoadDir{kSettingsSaveLoad, "DIR"};
inline constexpr SettingsStringKey kSettingsSaveLoadFile{kSettingsSaveLoad, "FILE"};
inline constexpr SettingsIntKey kSettingsFontFixed{kSettingsFont, "FIXED", 0};
inline constexpr SettingsIntKey kSettingsRenderTexSharing{kSettingsRenderTex, "SHARING", 0};
inline constexpr SettingsIntKey kSettingsRenderTexTrain{kSettingsRenderTex, "TRAIN", 40};
// The range "TRAIN" is clamped to.
inline constexpr int kSettingsRenderTexTrainMin = 0;
inline constexpr int kSettingsRenderTexTrainMax = 74;

class CSettingsFile {
public:
    // The settings file in the program's folder.
    CSettingsFile();
    // The settings file in another folder (tests, tools).
    explicit CSettingsFile(std::string_view folder);
    virtual ~CSettingsFile();

    CProfile& GetProfile() { return m_profile; }
    const CProfile& GetProfile() const { return m_profile; }
    const std::string& GetPath() const { return m_profile.GetFilePath(); }

    // Reads; an invalid index gives the default (0 for binary data).
    std::string ReadString(int index, std::string_view key, std::string_view def) const;
    int ReadInt(int index, std::string_view key, int def) const;
    int ReadBinary(int index, std::string_view key, std::vector<std::uint8_t>& data) const;
    int ReadBinary(int index, std::string_view key, std::span<std::uint8_t> data) const;

    // Writes, 1 or 0. The file is made writable first (when its status can
    // be read); an invalid index then writes nothing and gives 0.
    int WriteString(int index, std::string_view key, const char* text);
    int WriteInt(int index, std::string_view key, int value);
    int WriteBinary(int index, std::string_view key, std::span<const std::uint8_t> data);

    // The same through the key table.
    std::string Read(const SettingsStringKey& k) const { return ReadString(k.section, k.key, ""); }
    int Read(const SettingsIntKey& k) const { return ReadInt(k.section, k.key, k.defaultValue); }
    int Write(const SettingsStringKey& k, const char* text) { return WriteString(k.section, k.key, text); }
    int Write(const SettingsIntKey& k, int value) { return WriteInt(k.section, k.key, value); }

    // A switch: any non-zero value reads as 1. With writeBack the normalised
    // value is stored at once.
    int ReadSwitch(const SettingsIntKey& k, bool writeBack);
    // An int clamped to [lo, hi]; with writeBack the clamped value is stored
    // at once.
    int ReadClampedInt(const SettingsIntKey& k, int lo, int hi, bool writeBack);

private:
    // Clears read-only and hidden when the file's status can be read.
    void MakeWritable();

    CProfile m_profile;
};
