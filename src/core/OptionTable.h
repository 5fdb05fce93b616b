#pragma once
// The player's options: 100 records, read directly by every subsystem, the
// options window's row table, and the option file "data\option.dat".
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace os {
class ByteWriter;
}

struct OptionRecord {
    int32_t value; // 1 on, 0 off, -1 a separator row
    int32_t defaultValue;
    int32_t committedValue;
    // 0: the row stands alone; n > 0: active only while the option n rows
    // above it in the options window is on; n < 0: only while the option -n
    // rows above it is off.
    int32_t dependency;
    int32_t level; // a display level, the language index
    int32_t defaultLevel;
    int32_t committedLevel;
};
static_assert(sizeof(OptionRecord) == 28);

inline constexpr int kOptionCount = 100;
// The language index held in the language option's level: 0 to 8.
inline constexpr int32_t kLanguageCount = 9;
// The languages that write large numbers in groups of four digits.
inline constexpr int32_t kLanguageJapanese = 0;
inline constexpr int32_t kLanguageSimplifiedChinese = 7;
inline constexpr int32_t kLanguageTraditionalChinese = 8;
// Digit grouping's level (the money format's digits per group) while the
// option is on and while it is off.
inline constexpr int32_t kDigitGroupOn = 4;
inline constexpr int32_t kDigitGroupOff = 3;

// The options by number. The number is the record's place in the table and in
// the option file; the options window lists them in an order of its own, so a
// row of that window is not an option number. Rows that are no option (the
// window draws a separator line) are named Separator and their number.
// GCC takes an enumerator of a scoped enum for a shadow of the global of
// the same name (MoneyGoals), which it cannot be.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
enum class OptionId : int {
    DayNightPalette = 0, // seasonal palettes
    Lights = 1,          // time-of-day light, lit polygons and structures
    Weather = 2,         // weather effects
    Clouds = 3,          // the cloud layer, while Weather is on
    Rain = 4,            // while Weather is on
    Snow = 5,            // while Weather is on
    Separator6 = 6,
    DetailLayer = 7,
    Water = 8,
    TranslucentWater = 9,
    LandTextures = 10,
    Separator11 = 11,
    LowVideoMemory = 12, // 16-bit texture formats, shared train models
    WindowGroups = 13,   // train windows and charts move as groups
    Separator14 = 14,
    SpeedScale = 15, // the wider scale of the speed control above 59
    PauseWhileWindowsOpen = 16,
    PauseForFlaggedWindows = 17,       // while PauseWhileWindowsOpen is on
    PauseForTrackAndStationTools = 18, // while PauseWhileWindowsOpen is on
    HalfSpeed = 19,
    Separator20 = 20,
    FullScreen = 21,
    FramedWindow = 22, // while FullScreen is off
    AlwaysOnTop = 23,  // while FullScreen is off
    Separator24 = 24,
    TimetablePerPlatformLine = 25,
    RouteHighlight = 26, // the track tool's route on the map
    Separator27 = 27,
    ZoomInBeyondOne = 28,  // up to 2.0
    ZoomOutBelowHalf = 29, // down to 0.25
    Separator30 = 30,
    CaptureMainBar = 31, // captures show the main bar
    PrintInformationLines = 32,
    MovieLowFrameRate = 33, // 15 frames a second instead of 30
    MovieRgb555 = 34,       // RGB555 frames instead of RGB24
    MovieCompressed = 35,
    MovieSpaceCheck = 36, // the large free-space limit of a recording
    Separator37 = 37,
    MinimapPanel = 38,
    MinimapTranslucent = 39,  // while MinimapPanel is on
    MinimapWeatherIcons = 40, // while MinimapPanel is on
    MinimapLiveUpdate = 41,   // development redraws the minimap as it builds
    MapWindow = 42,
    FollowLevelWithTrain = 43, // while MapWindow is on
    HeightDisplay = 44,        // the level is the displayed height level
    CutFaceColours = 45,       // while HeightDisplay is on
    LevelCut = 46,             // while HeightDisplay is on
    CutAwayView = 47,          // the level's bits 0 and 1 are its two switches
    MapOverlays = 48,          // enables GridLines and SelectionTint
    GridLines = 49,
    SelectionTint = 50,
    ZoomPanel = 51,
    CalendarPanel = 52,
    ViewDirectionPanel = 53,
    Separator54 = 54,
    Sound = 55,
    Music = 56,        // while Sound is on
    SoundEffects = 57, // while Sound is on
    Separator58 = 58,
    Notices = 59,
    MoneyGoals = 60,
    CalendarNotices = 61, // the new-year and marked-day notices
    Separator62 = 62,
    StockDescriptions = 63, // in the message window, and the market trend notices
    VehicleDescriptions = 64,
    FirstChartPanel = 65,
    SecondChartPanel = 66,
    OwnedStructureMarks = 67,
    PropertyMarkers = 68,
    Separator69 = 69,
    DigitGrouping = 70, // the level is the digit group size
    LabelPanel = 71,
    WindowAnimation = 72,
    PerformancePanel = 73,
    Separator74 = 74,
    AutoSaveOptions = 75, // every applied change is written to the option file
    Separator76 = 76,
    Unused77 = 77,
    TrainTags = 78,
    PlayList = 79,       // the play list instead of the hour and month tunes
    PlayListRepeat = 80, // while PlayList is on
    Unused81 = 81,
    Separator82 = 82,
    CatalogueReversed = 83,
    Unused84 = 84,
    Separator85 = 85,
    Unused86 = 86,
    GameMenuEntries = 87,    // the game menu's first entry stays usable in a running game
    PointsRouteMarkers = 88, // while RouteHighlight is on
    Unused89 = 89,
    AreaPlacement = 90,
    AreaSelection = 91,        // while AreaPlacement is on
    AreaRandomDirections = 92, // while AreaPlacement is on
    AreaOperations = 93,
    AreaFurtherOperation = 94, // while AreaOperations is on
    AreaRemoval = 95,          // while AreaOperations is on
    Unused96 = 96,
    Separator97 = 97,
    Unused98 = 98,
    Language = 99, // the level is the language index
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

extern std::array<OptionRecord, kOptionCount> OptionTable;

// A row of the options window: the option it shows and how it is drawn.
struct OptionIndexEntry {
    int32_t option;
    // 1 an ordinary row; 0 its text faded; -1 a dotted line without text;
    // -2 not drawn at all. Only rows of 1 can be clicked.
    int8_t display;
    uint8_t unused[3];
};
static_assert(sizeof(OptionIndexEntry) == 8);
inline constexpr int8_t kOptionRowOrdinary = 1;
inline constexpr int8_t kOptionRowFaded = 0;
inline constexpr int8_t kOptionRowDotted = -1;
inline constexpr int8_t kOptionRowHidden = -2;

// The options window's rows in order; rows 0 to 25 show options 0 to 25.
extern const std::array<OptionIndexEntry, kOptionCount> OptionIndexTable;

// The option file: a version word, then the 100 records as in memory.
inline constexpr uint32_t kOptionFileVersion = 42;
inline constexpr size_t kOptionFileSize = 4 + kOptionCount * sizeof(OptionRecord);

// The record of an option (tests and the main frame write through it).
OptionRecord& Option(OptionId option);
// The switch value and the level of an option (0 for a number outside the
// table).
int32_t OptionValue(OptionId option);
int32_t OptionLevel(OptionId option);
// Digit grouping as the language writes large numbers: on (groups of four)
// for Japanese and Chinese, off (groups of three) for the others. Sets the
// switch and the level with their defaults and committed copies, so that the
// options window's reset and a first option file keep the choice.
void SetDigitGroupingForLanguage(int32_t language);
// Puts the built-in values back, all seven fields (tests).
void ResetOptionTable();

// The accessors by options-window row (the option is the row's option
// number). A row outside 0-99 reads 0 and is not written.
int32_t GetOptionValue(int row);
void SetOptionValue(int row, int32_t value);
// Switches the row's option (value XOR 1) and gives the new value; the
// options window skips separator rows (value -1) itself.
int32_t ToggleOptionEntry(int row);
int32_t GetOptionLevel(int row);
void SetOptionLevel(int row, int32_t level);
void SetOptionDefaultLevel(int row, int32_t level);
int32_t GetOptionDependency(int row);

// Every option back to its committed value and level.
void RevertOptions();
// Every option's value and level become the committed ones.
void CommitOptions();
// Every option back to its default value and level (the options window's
// defaults button).
void ResetOptionsToDefaults();
// The same for every option but the window mode (full screen, framed,
// always on top).
void ResetOptionsExceptDisplay();

// Takes the values in force and committed (value, committed value, level,
// committed level) of every record from the bytes of an option file; the
// defaults and dependencies stay the program's. 1 when taken; 0, the table
// unchanged, unless the file is exactly kOptionFileSize bytes of version 42
// whose language levels (in force and committed) are language indexes.
[[nodiscard]] int ReadOptionTable(std::span<const uint8_t> file);
// Appends the option file (version and all seven fields of every record) to
// the writer. 1.
[[nodiscard]] int WriteOptionTable(os::ByteWriter& out);
// Reads the option file at a native path ("data\option.dat" resolved by the
// caller) with ReadOptionTable: 1 when read, 0 when it cannot be opened or is
// refused (the table is then unchanged; the reason is logged).
[[nodiscard]] int LoadOptionFile(const std::string& path);
// Writes the option file at a native path, replacing an existing file (a
// read-only one too) only once the whole new file is on disk. 1 on success;
// 0 when it could not be written (the old file stays; the table is
// unchanged either way).
[[nodiscard]] int SaveOptionFile(const std::string& path);
