/*
 * Keeps one live set of language tables and answers text lookups from it. The set starts as a copy
 * of the built-in texts and is later overwritten in place from a language file, which is parsed
 * into scratch tables first. Fixed blocks are read straight from the data, while messages, window
 * texts, guides and notices go through pointer tables that must be rebuilt whenever the data
 * changes. Guide placements and notice settings are set once and survive a change of language.
 */
#include "text/LanguageText.h"

#include "text/GuidePlacements.h"
#include "text/HolidayTable.h"

#include "core/DataFolders.h"
#include "core/ProgramHost.h"
#include "core/GamePaths.h"
#include "text/ZFile.h"
#include "platform/os/Log.h"
#include "core/OptionTable.h"
#include "platform/os/Locale.h"

#include <cstdio>
#include <memory>

namespace {

LanguageFollower* g_languageFollower = nullptr;

constexpr char16_t kEmptyText[1] = {0};

constexpr int kGuideTextCount = 14'304;
constexpr int kNoticeCount = 320;

// The tables in use, with the pointer tables rebuilt over their pools.
struct LiveTables {
    // The pointer tables below point into this member's pools, so replacing it without
    // RebuildPointers would leave them on the old layout.
    TextTableData data;
    HolidayTableData holidays{};
    std::array<const char16_t*, 3'712> tableA{};
    std::array<const char16_t*, 15'198> tableB{};
    std::array<GuideTextRecord, kGuideTextCount> guides{};
    std::array<EventNoticeEntry, kNoticeCount> notices{};
};

// The constant fields of the notice table: which notices exist, which come
// once or after a cooldown, and the adviser's picture of each.
void SetNoticeConstants(std::array<EventNoticeEntry, kNoticeCount>& notices) {
    // Entries are enabled from the front of a group: with 28 for group 1, indexes 0-27 are on and
    // 28-39 are off.
    constexpr int kEnabledCount[8] = {20, 28, 16, 39, 12, 12, 13, 18};
    for (int g = 0; g < 8; ++g)
        for (int i = 0; i < kNoticeEntriesPerGroup; ++i) {
            EventNoticeEntry& e = notices[std::size_t(g * kNoticeEntriesPerGroup + i)];
            e.enabled = i < kEnabledCount[g] ? 1 : 0;
            e.kind = 0;
            e.picture = 0;
        }
    auto at = [&](int g, int i) -> EventNoticeEntry& { return notices[std::size_t(g * kNoticeEntriesPerGroup + i)]; };
    // These overwrite the 0 given to every entry above, so they must come after that loop. Entry 7
    // of group 2 is slot 2 × 40 + 7 = 87.
    for (int i : {7, 8, 9}) at(2, i).kind = 3;
    for (int g : {4, 5, 6}) at(g, 10).kind = 1;
    at(7, 10).kind = 2;
    struct Pictures {
        int group;
        std::int8_t picture;
        std::initializer_list<int> entries;
    };
    // Each row reads group, picture, entries. Entries not listed keep picture 0.
    const Pictures pictures[] = {
        {0, 1, {3, 5, 7, 10, 11, 12, 14, 17, 18, 19}},
        {0, 2, {2, 4, 6, 8, 16}},
        {0, 3, {9, 15}},
        {1, 1, {1, 2}},
        {1, 2, {21}},
        {2, 1, {3, 4, 5, 7, 8, 9, 11, 12, 13, 14}},
        {2, 2, {6}},
        {3, 1, {1, 9, 10, 11, 12, 13, 25, 31}},
        {3, 2, {29, 30}},
        {4, 2, {10}},
        {5, 1, {3, 5, 6}},
        {5, 2, {1, 4, 10}},
        {6, 1, {5}},
        {6, 2, {10}},
        {7, 1, {4, 12, 13}},
        {7, 3, {15, 16, 17}},
    };
    for (const auto& p : pictures)
        for (int i : p.entries) at(p.group, i).picture = p.picture;
}

// Looks up each entry's text again in the data's pools. For guides and notices only the text
// pointer is written, so their constant fields are kept.
void RebuildPointers(LiveTables& live) {
    for (std::size_t i = 0; i < live.tableA.size(); ++i) live.tableA[i] = live.data.PoolText(kTableA, i);
    for (std::size_t i = 0; i < live.tableB.size(); ++i) live.tableB[i] = live.data.PoolText(kTableB, i);
    for (std::size_t i = 0; i < live.guides.size(); ++i) live.guides[i].text = live.data.PoolText(kTableC, i);
    for (std::size_t i = 0; i < live.notices.size(); ++i) live.notices[i].text = live.data.PoolText(kTableN, i);
}

// Parses the built-in source, then packs it into tables. A failure is logged and the possibly
// half-filled tables are cleared, so the caller gets default tables instead of a partial set.
std::unique_ptr<TextTableData> MakeBuiltIn() {
    auto data = std::make_unique<TextTableData>();
    LanguageTextSource source;
    std::string error;
    SaveLoadMessageTable unused = GetBuiltInSaveLoadMessages();
    if (!ParseLanguageTextSource(GetBuiltInLanguageTextSource(), source, &error) ||
        !PackLanguageTextSource(source, *data, unused, &error)) {
        os::Log(os::LogLevel::Error, "lang", "built-in texts: %s", error.c_str());
        *data = TextTableData{};
    }
    return data;
}

// The placements of the guide texts: the program's, not the file's.
void SetGuideConstants(std::array<GuideTextRecord, kGuideTextCount>& guides) {
    for (const GuidePlacement& p : GetGuidePlacements()) {
        // Window 83, record 8 gives 83 × 96 + 8 = 7976. A negative window wraps to a huge unsigned
        // value, which the size test below rejects.
        const std::size_t at = std::size_t(p.window) * kGuideRecordsPerWindow + std::size_t(p.record);
        // The record is tested by itself because one that is too large would otherwise land among
        // the next window's records.
        if (p.record < 0 || p.record >= kGuideRecordsPerWindow || at >= guides.size()) continue;
        guides[at].showFlags = p.showFlags;
        guides[at].page = p.page;
        guides[at].anchor = p.anchor;
    }
}

// Builds the live set on first use and returns the same object from then on. The data is copied
// first because holidays and pointers are derived from it. Nothing called while building may use
// Live(), or the static's initialisation would re-enter itself.
LiveTables& Live() {
    static const std::unique_ptr<LiveTables> live = [] {
        auto tables = std::make_unique<LiveTables>();
        tables->data = GetBuiltInLanguageText();
        // The table's bytes are a fixed 96, so the parse cannot refuse them.
        (void)ParseHolidayTable(tables->data.holidays, tables->holidays);
        SetNoticeConstants(tables->notices);
        SetGuideConstants(tables->guides);
        RebuildPointers(*tables);
        return tables;
    }();
    return *live;
}

const char16_t* FieldText(int block, int index) {
    const auto field = Live().data.Field(block, index);
    return field.empty() ? kEmptyText : field.data();
}

// Puts a complete, checked set of tables in place.
void Install(const TextTableData& data, const SaveLoadMessageTable* messages) {
    // Overwriting the same object keeps its address, so HolidayTable and references from
    // GetLanguageTextData stay valid across loads.
    LiveTables& live = Live();
    live.data = data;
    // The table's bytes are a fixed 96, so the parse cannot refuse them.
    (void)ParseHolidayTable(live.data.holidays, live.holidays);
    RebuildPointers(live);
    if (messages) GetSaveLoadMessageTable() = *messages;
}

// A file's image as scratch tables: used only when every check passed.
int ReadImage(std::span<const std::uint8_t> image, std::string* error) {
    // An image of another size is refused before the scratch tables (some
    // 400 KB) are made.
    if (!CheckLanguageTextImageSize(image.size(), error)) return 0;
    // Both scratch objects are filled before anything live is touched, so a parse that fails
    // partway leaves the current texts and messages alone.
    auto scratch = std::make_unique<TextTableData>();
    auto messages = std::make_unique<SaveLoadMessageTable>();
    if (!ParseLanguageTextImage(image, *scratch, *messages, error)) return 0;
    Install(*scratch, messages.get());
    // Set only after an accepted file, so a failed first load leaves it null and the calendar on
    // its built-in rules.
    HolidayTable = &Live().holidays;
    return 1;
}

} // namespace

const char* GetLanguageFileName(int languageIndex) {
    static constexpr const char* kNames[] = {
        "gtjpn", "gtusa", "gteng", "gtfra", "gtger", "gtspa", "gtita", "gtch1", "gtch2"};
    if (languageIndex < 0 || languageIndex > 8) return kNames[0];
    return kNames[languageIndex];
}

const char* GetLanguageTextPath(int languageIndex) {
    // Must keep the same order as kNames, because LoadLanguageText uses one index for both the
    // module name and the text path.
    static constexpr const char* kPaths[] = {"data\\gtjpn.dat", "data\\gtusa.dat", "data\\gteng.dat", "data\\gtfra.dat",
        "data\\gtger.dat", "data\\gtspa.dat", "data\\gtita.dat", "data\\gtch1.dat", "data\\gtch2.dat"};
    if (languageIndex < 0 || languageIndex > 8) return kPaths[0];
    return kPaths[languageIndex];
}

int ReadTextTables(CZFile* file) {
    if (!file) return 1;
    std::string error;
    if (!ReadImage(file->Contents(), &error)) {
        os::Log(os::LogLevel::Warn, "lang", "%s: %s", file->GetPath().c_str(), error.c_str());
        return 0;
    }
    return 1;
}

int ReadLanguageTextFile(const std::string& nativePath, std::string* error) {
    CZFile file;
    // Has to precede Open, which can already fail on inflating, as the choice of message below
    // shows.
    file.SetInflateLimit(kLanguageTextImageBytes);
    if (!file.Open(nativePath, 0)) {
        if (error)
            *error = file.GetZMessage().empty() ? "cannot open " + nativePath : "cannot inflate: " + file.GetZMessage();
        return 0;
    }
    return ReadImage(file.Contents(), error);
}

namespace {

// The language the tables were last loaded for (the built-in texts are
// Japanese); a load that failed counts too, so it is not tried every frame.
int TablesLanguage = 0;

int OptionLanguage() {
    const int language = OptionLevel(OptionId::Language);
    return language < 0 || language >= kLanguageCount ? 0 : language;
}

} // namespace

int LoadedTextLanguage() { return TablesLanguage; }

// Compares the option with the language last attempted. A return of 1 means a load was started,
// whether or not its file was accepted, since that result is dropped.
int RefreshLanguageText() {
    if (OptionLanguage() == TablesLanguage) return 0;
    (void)LoadLanguageText();
    return 1;
}

bool IsLanguageInstalled(int language) {
    if (language == 0) return true;
    // The range test must come before the path lookup: GetLanguageTextPath maps a bad index to the
    // Japanese file, whose presence would make that index look installed.
    if (language < 0 || language >= kLanguageCount) return false;
    std::string native;
    return ResolveGameFile(GetLanguageTextPath(language), native) != 0 && FileExists(native);
}

void SetLanguageOptionFromLocale() {
    const int language = os::LanguageIndexOfLocale(os::UserMessageLocale());
    OptionRecord& option = Option(OptionId::Language);
    option.level = language;
    option.defaultLevel = language;
    // Money reads as the language writes large numbers until the option file
    // says otherwise.
    SetDigitGroupingForLanguage(language);
}

void SetLanguageFollower(LanguageFollower* follower) { g_languageFollower = follower; }

// Records the language before any step that can fail. CurrentLanguage is set ahead of the follower
// call so the follower can read the new value, and TablesLanguage ahead of every early return.
int LoadLanguageText() {
    const int language = OptionLanguage();
    CurrentLanguage = language;
    TablesLanguage = language;
    if (g_languageFollower) g_languageFollower->LanguageChosen();
    if (ProgramHost* host = GetProgramHost()) {
        char modulePath[64];
        std::snprintf(modulePath, sizeof modulePath, "data\\%s.dll", GetLanguageFileName(language));
        host->LoadLanguageModule(modulePath);
    }
    std::string native;
    // A failure from here on leaves the previous texts in place although CurrentLanguage already
    // names the new language. An unresolved path returns without a log line; a refused file is
    // logged.
    if (!ResolveGameFile(GetLanguageTextPath(language), native)) return 0;
    std::string error;
    if (!ReadLanguageTextFile(native, &error)) {
        os::Log(os::LogLevel::Warn, "lang", "%s: %s", native.c_str(), error.c_str());
        return 0;
    }
    return 1;
}

// Success is whatever Close reports, so the outcome is known only once the file has been closed.
int WriteLanguageTextFile(
    const std::string& nativePath, const TextTableData& data, const SaveLoadMessageTable& messages) {
    // A flag that cannot be cleared makes the open below fail, which is checked.
    if (FileExists(nativePath)) (void)SetFileAttributeFlags(nativePath, 0, 0);
    CZFile file;
    if (!file.Open(nativePath, 1)) return 0;
    std::vector<std::uint8_t> image = WriteLanguageTextImage(data, messages);
    file.Write(image.data(), image.size());
    return file.Close();
}

// Leaves CurrentLanguage and the option untouched. If the option names another language, the next
// RefreshLanguageText sees a difference from 0 and loads that language again.
void ResetLanguageText() {
    Install(GetBuiltInLanguageText(), &GetBuiltInSaveLoadMessages());
    TablesLanguage = 0;
}

const TextTableData& GetLanguageTextData() { return Live().data; }

const TextTableData& GetBuiltInLanguageText() {
    static const std::unique_ptr<TextTableData> builtIn = MakeBuiltIn();
    return *builtIn;
}

const char16_t* GetLanguageText(int block, int index) { return FieldText(block, index); }

const HolidayEntry* GetLanguageHolidays() { return Live().holidays.data(); }
const char16_t* GetAchievementText(int achievement) { return FieldText(2, achievement); }
const char16_t* GetWeatherName(int weatherCode) { return FieldText(3, weatherCode); }
const char16_t* GetPerformanceLabel(int row) { return FieldText(4, row); }
const char16_t* GetWeekdayName(int weekday) { return FieldText(5, weekday); }
const char16_t* GetMonthName(int month) { return FieldText(6, month - 1); }
const char16_t* GetAmPmMark(int pm) { return FieldText(7, pm); }
const char16_t* GetPointsSettingText(int setting) { return FieldText(8, setting); }
const char16_t* GetStationCodeText(int index) { return FieldText(9, index); }
const char16_t* GetStopModeText(int mode) { return FieldText(10, mode); }
const char16_t* GetDirectionText(int direction) { return FieldText(11, direction); }
const char16_t* GetCargoWorkText(int index) { return FieldText(12, index); }
const char16_t* GetOperatingDayText(int index) { return FieldText(13, index); }
const char16_t* GetMonthChoiceText(int index) { return FieldText(14, index); }
std::int32_t GetBuiltInNameValue(int index) {
    if (index < 0 || index >= int(Live().data.builtInNames.size())) return 0;
    return Live().data.builtInNames[std::size_t(index)];
}
const char16_t* GetCitySizeName(int sizeClass) { return FieldText(16, sizeClass); }
const char16_t* GetCityCharacterName(int character) { return FieldText(17, character); }
const char16_t* GetVehicleTypeName(int type) { return FieldText(18, type); }
namespace {
// Field `field` (0 name, 1 description) of the stock's record in block 20.
const char16_t* StockText(int stock, int field) {
    constexpr int kBlock = 20, kFieldsPerStock = 2;
    if (stock < 0 || stock >= GetTextBlockLayout(kBlock).count / kFieldsPerStock) return kEmptyText;
    return FieldText(kBlock, kFieldsPerStock * stock + field);
}
} // namespace
const char16_t* GetStockName(int stock) { return StockText(stock, 0); }
const char16_t* GetStockDescription(int stock) { return StockText(stock, 1); }
// A group outside the array gets a shared default record, so the reference is valid and
// GetNoticeSpeakerTitle needs no check of its own.
const SpeakerRecord& GetNoticeSpeaker(int group) {
    static const SpeakerRecord kNone{};
    if (group < 0 || group >= int(Live().data.speakers.size())) return kNone;
    return Live().data.speakers[std::size_t(group)];
}
const char16_t* GetNoticeSpeakerTitle(int group) { return GetNoticeSpeaker(group).title.data(); }
const char16_t* GetLoadErrorCaption() { return FieldText(30, 0); }
const char16_t* GetLoadErrorText() { return FieldText(31, 0); }
const char16_t* GetMovieCaptureMessage(int n) { return FieldText(32, n); }
const char16_t* GetStillCaptureMessage(int n) { return FieldText(33, n); }
const char16_t* GetFileDialogLabel(int row) { return FieldText(35, row); }
const char16_t* GetNewGameWindowTitle() { return FieldText(36, 0); }
const char16_t* GetVehicleEditorText(int index) { return FieldText(37, index); }
const char16_t* GetVehicleKitModeName() { return FieldText(38, 0); }
const char16_t* GetVehicleExportError(int index) { return FieldText(39, index); }
const char16_t* GetTrainNamePattern(int index) { return FieldText(40, index); }
// The kit picks the block, 41 to 43, so it is checked here: kit 3 would reach block 44, the first
// of the startup error texts.
const char16_t* GetKitStartupErrorCaption(int kit) { return kit < 0 || kit > 2 ? kEmptyText : FieldText(41 + kit, 0); }
const char16_t* GetKitStartupErrorText(int n) { return n < 0 || n > 5 ? kEmptyText : FieldText(44 + n, 0); }
const char16_t* GetMultipleStartCaption() { return FieldText(50, 0); }
const char16_t* GetMultipleStartText() { return FieldText(51, 0); }
const char16_t* GetMusicTitle(int index) { return FieldText(52, index); }
const char16_t* GetTerrainToolText(int index) { return FieldText(53, index); }
const char16_t* GetStatusText() { return FieldText(54, 0); }
const char16_t* GetMapInitTitle() { return FieldText(55, 0); }
const char16_t* GetMapInitQuestion() { return FieldText(56, 0); }

const char16_t* GetMsgText(int entry) {
    const auto& table = Live().tableA;
    return entry < 0 || std::size_t(entry) >= table.size() ? kEmptyText : table[std::size_t(entry)];
}
const char16_t* GetWindowTextEntry(int entry) {
    const auto& table = Live().tableB;
    return entry < 0 || std::size_t(entry) >= table.size() ? kEmptyText : table[std::size_t(entry)];
}
// Memory is 7 in the enum and so reads column 17 of window 0. An empty text counts as missing, and
// the fallback is returned as passed, null included.
const char16_t* GetSystemInfoLabel(SystemInfoLabel label, const char16_t* fallback) {
    const char16_t* text = GetWindowText(0, kFirstSystemInfoLabelColumn + int(label));
    return text && *text ? text : fallback;
}
// The column is checked before folding, or column 102 of row 0 would read column 0 of row 1. Row
// 149 gives 15,198, which GetWindowTextEntry refuses.
const char16_t* GetWindowText(int row, int column) {
    if (column < 0 || column >= kWindowTextColumns) return kEmptyText;
    return GetWindowTextEntry(row * kWindowTextColumns + column);
}
std::span<const char16_t* const> GetStringTableA() { return Live().tableA; }
std::span<const char16_t* const> GetStringTableB() { return Live().tableB; }

std::span<const GuideTextRecord> GetGuideTextTable() { return Live().guides; }
// Window 149 needs no test of its own: 149 × 96 = 14,304 is one past the last record, so the size
// check gives kNone with its empty text.
const GuideTextRecord& GetGuideText(int window, int record) {
    static const GuideTextRecord kNone{0, 0, 0, kEmptyText};
    if (window < 0 || record < 0 || record >= kGuideRecordsPerWindow) return kNone;
    const std::size_t at = std::size_t(window) * kGuideRecordsPerWindow + std::size_t(record);
    return at < Live().guides.size() ? Live().guides[at] : kNone;
}

std::span<const EventNoticeEntry> GetEventNoticeTable() { return Live().notices; }
// Entries that are not enabled are returned too, so a caller that cares has to look at the enabled
// field.
const EventNoticeEntry* GetEventNotice(int group, int index) {
    if (group < 0 || group > 7 || index < 0 || index >= kNoticeEntriesPerGroup) return nullptr;
    return &Live().notices[std::size_t(group * kNoticeEntriesPerGroup + index)];
}
