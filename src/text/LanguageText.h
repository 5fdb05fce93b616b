#pragma once
// The in-game texts of the current language: fixed tables that hold the
// built-in Japanese texts from start-up and are replaced whole from the
// chosen language's text file ("data\gtjpn.dat" ... "data\gtch2.dat") when
// the window layer initialises.
//
// Every accessor returns a zero-terminated text, never null: an entry with
// no text (or an index outside its table) gives an empty text. Pointers stay
// valid for the whole run; a load changes the texts they point at.
#include "core/SingletonTable.h"
#include "text/TextTables.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

class CZFile;
struct HolidayEntry;

// The language index 0-8 (0 Japanese, 1 US English, 2 English, 3 French,
// 4 German, 5 Spanish, 6 Italian, 7 Simplified and 8 Traditional Chinese).
inline int& CurrentLanguage = SingletonTable.currentLanguage;

// Base name of the language files of a language index ("gtjpn" ...); any
// index outside 0-8 names the Japanese ones.
const char* GetLanguageFileName(int languageIndex);

// The language text file of a language index ("data\gtfra.dat"); any index
// outside 0-8 names the Japanese file.
const char* GetLanguageTextPath(int languageIndex);

// What follows the chosen language outside the texts: the font set makes
// its faces again (gfx/FontSet.cpp puts itself in). With none put in,
// nothing follows.
class LanguageFollower {
public:
    virtual ~LanguageFollower() = default;
    virtual void LanguageChosen() = 0;
};
// Null: none.
void SetLanguageFollower(LanguageFollower* follower);

// Sets CurrentLanguage from the language option (option 99's level; 0 for
// a level outside 0-8), tells the language follower (the fonts are made
// again), loads the language module and reads the language text file. 1 when the file was read; 0 when it is
// missing or damaged (every table keeps its texts).
[[nodiscard]] int LoadLanguageText();
// The language the tables were last loaded for (0, the built-in Japanese,
// until a load).
int LoadedTextLanguage();
// Loads the language's texts when the language option's level differs from
// the language the tables were loaded for, so a language chosen in a running
// game shows from the next frame's first window. 1 when it loaded.
[[nodiscard]] int RefreshLanguageText();
// Whether the language can be chosen: Japanese always (the built-in texts),
// the others when their language text file is installed.
bool IsLanguageInstalled(int language);
// The language option's level and default level from the user's message
// locale, and digit grouping as that language writes large numbers (a first
// start takes them; a read option file's values win later).
void SetLanguageOptionFromLocale();
// Reads an opened language text file into scratch tables and puts them in
// place only when all of it is sound. 1 also for a null file; 0 for a bad
// file (nothing changed).
[[nodiscard]] int ReadTextTables(CZFile* file);
// Reads a language text file by its native path (tests, tools). 1 or 0 as
// ReadTextTables; `error` tells why a file was refused.
[[nodiscard]] int ReadLanguageTextFile(const std::string& nativePath, std::string* error = nullptr);
// Writes tables as a language text file at a native path (deflated, leading
// word 1), clearing the read-only and hidden attributes of an existing file
// first. 1 on success.
[[nodiscard]] int WriteLanguageTextFile(
    const std::string& nativePath, const TextTableData& data, const SaveLoadMessageTable& messages);

// Puts the built-in Japanese texts back (tests).
void ResetLanguageText();
// The tables in use (the saved-game messages are GetSaveLoadMessageTable()).
const TextTableData& GetLanguageTextData();
// The built-in Japanese tables.
const TextTableData& GetBuiltInLanguageText();

// Field `index` of a fixed text block.
const char16_t* GetLanguageText(int block, int index);

// The fixed blocks, by what they hold.
const HolidayEntry* GetLanguageHolidays();           // 24 entries (block 1)
const char16_t* GetAchievementText(int achievement); // 0 heading, 1-17 goals (block 2)
const char16_t* GetWeatherName(int weatherCode);     // 0 fine, 1 cloudy, 2 rain, 3 snow
const char16_t* GetPerformanceLabel(int row);        // 0-5
const char16_t* GetWeekdayName(int weekday);         // 0 Sunday
const char16_t* GetMonthName(int month);             // 1-12
const char16_t* GetAmPmMark(int pm);                 // 0 AM, 1 PM
const char16_t* GetPointsSettingText(int setting);   // 0 straight on, 1 diverging, 2 detailed
const char16_t* GetStationCodeText(int index);
const char16_t* GetStopModeText(int mode);           // 0-7
const char16_t* GetDirectionText(int direction);     // 0 straight on, 1 turn back
const char16_t* GetCargoWorkText(int index);         // 0-3
const char16_t* GetOperatingDayText(int index);      // 0 every day, 1 weekdays, 2 holidays, 3 detailed
const char16_t* GetMonthChoiceText(int index);       // 0 every month, 1-12 the months, 13 detailed
std::int32_t GetBuiltInNameValue(int index);         // block 15, 0-24
const char16_t* GetCitySizeName(int sizeClass);      // 0-5
const char16_t* GetCityCharacterName(int character); // 0-9
const char16_t* GetVehicleTypeName(int type);        // 0-9
// Block 20 holds one record of two fields per stock (0-62): its company's
// name, then the description the message window shows.
const char16_t* GetStockName(int stock);
const char16_t* GetStockDescription(int stock);
const char16_t* GetNoticeSpeakerTitle(int group); // 0-7
const SpeakerRecord& GetNoticeSpeaker(int group);
const char16_t* GetLoadErrorCaption();
const char16_t* GetLoadErrorText();            // vehicles that are not installed
const char16_t* GetMovieCaptureMessage(int n); // 0-15
const char16_t* GetStillCaptureMessage(int n); // 0-10
const char16_t* GetFileDialogLabel(int row);   // 0-3
const char16_t* GetNewGameWindowTitle();
const char16_t* GetVehicleEditorText(int index);
const char16_t* GetVehicleKitModeName();
const char16_t* GetVehicleExportError(int index);
const char16_t* GetTrainNamePattern(int index);
const char16_t* GetKitStartupErrorCaption(int kit); // 0-2
const char16_t* GetKitStartupErrorText(int n);      // 0-5
const char16_t* GetMultipleStartCaption();
const char16_t* GetMultipleStartText();
const char16_t* GetMusicTitle(int index);
const char16_t* GetTerrainToolText(int index);
const char16_t* GetStatusText();
const char16_t* GetMapInitTitle();
const char16_t* GetMapInitQuestion();

// The pointer tables.
const char16_t* GetMsgText(int entry);              // A: 64 × category + 2 × subtype
const char16_t* GetWindowText(int row, int column); // B: row = window, column 0-101
const char16_t* GetWindowTextEntry(int entry);      // B: 102 × row + column
// The labels of the loading screen's two system-information panels: window
// 0's texts from column 10 on, in the order of SystemInfoLabel. A language
// that lacks one gives `fallback`.
enum class SystemInfoLabel : int {
    CurrentTime,
    MachineName,
    OperatingSystem,
    SystemManufacturer,
    SystemModel,
    Bios,
    Processor,
    Memory,
    PageFile,
    LibraryVersion,
    CardName,
    Manufacturer,
    ChipType,
    DacType,
    DisplayMemory,
    CurrentMode,
    Monitor,
    SoundCard,
};
inline constexpr int kFirstSystemInfoLabelColumn = 10;
const char16_t* GetSystemInfoLabel(SystemInfoLabel label, const char16_t* fallback);
std::span<const char16_t* const> GetStringTableA();
std::span<const char16_t* const> GetStringTableB();

// Text records C: the guide texts of each window.
struct GuideTextRecord {
    std::uint8_t showFlags = 0; // shown when 0 or bit 0 set
    std::int8_t page = 0;       // 0 every page
    std::int32_t anchor = 0;
    const char16_t* text = nullptr; // never null once the tables are made
};
std::span<const GuideTextRecord> GetGuideTextTable(); // 149 × 96
const GuideTextRecord& GetGuideText(int window, int record);

// The event notice table: 8 groups of 40 entries.
struct EventNoticeEntry {
    std::int8_t picture = 0; // the notice window's picture, 0-3
    std::uint8_t kind = 0;   // 0 plain, 1 once a run, 2 after a cooldown, 3 shown while notices are off
    std::uint8_t enabled = 0;
    const char16_t* text = nullptr;
};
std::span<const EventNoticeEntry> GetEventNoticeTable();      // entry 40 × group + index
const EventNoticeEntry* GetEventNotice(int group, int index); // null outside 8 × 40
