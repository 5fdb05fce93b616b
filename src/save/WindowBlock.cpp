// Section 3 of a saved game: the window layer's block.
//
// A block comes from a file that players exchange, and its window ids and
// positions index the window tables: it is parsed into a scratch copy of
// everything it fills, an older layout converted there, and the copy is
// checked as a whole before any of it reaches the live tables.
#include "save/SaveSections.h"

#include "platform/os/ByteIO.h"
#include "platform/os/TextCodec.h"
#include "save/SaveInfo.h"
#include "sim/GameClock.h"
#include "sim/Notices.h"
#include "sim/Payments.h"
#include "sim/PropertyMarkers.h"
#include "ui/ListRows.h"
#include "ui/MapSelection.h"
#include "ui/TimetableEditor.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "world/WorldGrid.h"
#include "ui/windows/FinanceWindow.h"
#include "ui/windows/FinanceWindowQuestions.h"
#include "ui/windows/PaletteWindows.h"
#include "ui/windows/PaletteWindowsQuestions.h"
#include "ui/windows/PaletteWindowsState.h"
#include "ui/windows/SidePanelWindows.h"
#include "ui/windows/SidePanelWindowsQuestions.h"
#include "ui/windows/StationWindow.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <memory>
#include <vector>

WindowBlockCarryRecord WindowBlockCarry;

namespace {

// Where the parts of the block start (the UTF-16 layout; in an ANSI block
// everything after the station name starts kAnsiNameShrink bytes earlier).
constexpr std::size_t kRecordsOffset = 444;
constexpr std::size_t kLateZOrderOffset = 13'556;
constexpr std::size_t kFrontIdsOffset = 13'732;
constexpr std::size_t kStationNameBytesWide = 256;
constexpr std::size_t kStationNameBytesAnsi = 128;
constexpr std::size_t kTrailingZeroBytes = 1'024;
static_assert(kRecordsOffset + kOldWindowCount * kWindowRecordSize <= kFrontIdsOffset);
static_assert(kRecordsOffset + kWindowCount * kWindowRecordSize == kLateZOrderOffset);

// The frame styles that index the frame colours.
constexpr std::int32_t kLastFrameStyle = 11;
// Old positions and records taken from a layout-1 block.
constexpr int kOldFirstTaken = 2;
constexpr int kOldLastTaken = 101;
// Old positions from here on move up by the windows inserted before them.
constexpr int kOldShiftedFrom = 78;
constexpr int kOldPositionShift = 5;
// Records that a layout-1 block leaves at their defaults.
constexpr std::array<int, 2> kOldRecordsDefaulted = {101, 102};

// The earlier numbering in ranges of consecutive ids: [first, last] → first new.
struct OldIdRange {
    std::int32_t first, last, mapped;
};
constexpr OldIdRange kOldIdRanges[] = {
    {0, 68, 0},
    {69, 78, 74},
    {79, 93, 88},
    {94, 99, 124},
    {100, 110, 138},
    {111, 111, 84},
};

// Everything the block fills, parsed before any of it is taken.
struct WindowBlockState {
    WindowOrder zOrder{};
    WindowRecordTable records{};
    std::int32_t topMainBarDialog = 0;
    std::int32_t frontDialog = 0;
    std::int32_t selectedTrain = 0;
    std::array<std::uint8_t, CTrainFleet::kTrainSlots> trainRows{};
    std::int32_t followTrain = 0;
    std::int32_t followX = 0;
    std::int32_t followY = 0;
    PaletteStoredState palettes;
    std::int32_t interestRate = 0;
    FinanceStoredState finance;
    InspectPickRecord inspectPick;
    std::array<std::int32_t, kEditorTrains> routeChoice{};
    StationStoredState station;
    std::int32_t stationLines = 0;
    StationSummaryTable summary{};
    TimetableCursorRecord cursor;
    std::array<std::int32_t, kNoticeGroupCount * kNoticeEntriesPerGroup> noticeMarks{};
    WindowBlockCarryRecord carry;
    std::array<std::uint32_t, 5> wordsA{};
    std::array<SaveReserveArea, 3> areasA{};
    std::array<std::uint32_t, 8> wordsB{};
    std::array<std::uint32_t, 7> wordsC{};
    SaveReserveArea areaB{};
};

static_assert(std::tuple_size_v<decltype(ListSelectionRecord{}.trainRows)> == CTrainFleet::kTrainSlots);

template<typename T, std::size_t N>
void PutAll(os::ByteWriter& w, const std::array<T, N>& a) {
    for (const T v : a) {
        if constexpr (sizeof(T) == 1)
            w.u8(std::uint8_t(v));
        else if constexpr (sizeof(T) == 8)
            w.i64(std::int64_t(v));
        else
            w.u32(std::uint32_t(v));
    }
}
template<typename T, std::size_t N>
void GetAll(os::ByteReader& r, std::array<T, N>& a) {
    for (T& v : a) {
        if constexpr (sizeof(T) == 1)
            v = T(r.u8());
        else if constexpr (sizeof(T) == 8)
            v = T(r.i64());
        else
            v = T(r.u32());
    }
}
template<int N>
void PutCell(os::ByteWriter& w, const ShownCellRecord<N>& cell) {
    w.i32(cell.x);
    w.i32(cell.y);
    w.i32(cell.level);
    PutAll(w, cell.values);
}
template<int N>
void GetCell(os::ByteReader& r, ShownCellRecord<N>& cell) {
    cell.x = r.i32();
    cell.y = r.i32();
    cell.level = r.i32();
    GetAll(r, cell.values);
}

// A window record's 22 fields in order, the scale as a 32-bit float.
void PutRecord(os::ByteWriter& w, const WindowRecord& d) {
    w.u32(d.flags);
    for (std::int32_t v : {d.open, d.page, d.frameStyle, d.x, d.y, d.slideX, d.slideY, d.alpha}) w.i32(v);
    w.f32(d.scale);
    for (std::int32_t v : {d.width, d.height, d.minWidth, d.minHeight, d.maxWidth, d.maxHeight, d.spare, d.openDelayMs,
             d.autoCloseMs, d.closing, d.firstControl, d.lastControl})
        w.i32(v);
}
void GetRecord(os::ByteReader& r, WindowRecord& d) {
    d.flags = r.u32();
    for (std::int32_t* v : {&d.open, &d.page, &d.frameStyle, &d.x, &d.y, &d.slideX, &d.slideY, &d.alpha}) *v = r.i32();
    d.scale = r.f32();
    for (std::int32_t* v : {&d.width, &d.height, &d.minWidth, &d.minHeight, &d.maxWidth, &d.maxHeight, &d.spare,
             &d.openDelayMs, &d.autoCloseMs, &d.closing, &d.firstControl, &d.lastControl})
        *v = r.i32();
}

// The station summary as seven tables of 300 entries (5 x train + line):
// stop modes (bytes), first departures and intervals (ints), then the
// turn-back flags, the material work, the day and the month summaries
// (bytes). The analysis flags are not stored: the next load recomputes them.
void PutSummary(os::ByteWriter& w, const StationSummaryTable& t) {
    for (const TimetableEditorEntry& e : t) w.u8(std::uint8_t(e.departureMode));
    for (const TimetableEditorEntry& e : t) w.i32(e.firstMinute);
    for (const TimetableEditorEntry& e : t) w.i32(e.interval);
    for (const TimetableEditorEntry& e : t) w.u8(std::uint8_t(e.firstFlag));
    for (const TimetableEditorEntry& e : t) w.u8(std::uint8_t(e.secondValue));
    for (const TimetableEditorEntry& e : t) w.u8(std::uint8_t(e.days));
    for (const TimetableEditorEntry& e : t) w.u8(std::uint8_t(e.months));
}
void GetSummary(os::ByteReader& r, StationSummaryTable& t) {
    for (TimetableEditorEntry& e : t) e.departureMode = r.u8();
    for (TimetableEditorEntry& e : t) e.firstMinute = r.i32();
    for (TimetableEditorEntry& e : t) e.interval = r.i32();
    for (TimetableEditorEntry& e : t) e.firstFlag = r.u8();
    for (TimetableEditorEntry& e : t) e.secondValue = r.u8();
    for (TimetableEditorEntry& e : t) e.days = r.u8();
    for (TimetableEditorEntry& e : t) e.months = r.u8();
}

// Everything from the front-window ids on; the same in both window layouts.
void WriteTail(os::ByteWriter& w, const WindowBlockState& s) {
    const WindowBlockCarryRecord& c = s.carry;
    w.i32(s.topMainBarDialog); // 13,732
    w.i32(s.frontDialog);
    w.i32(s.selectedTrain); // 13,740
    PutAll(w, s.trainRows); // 13,744
    w.i32(s.followTrain);   // 13,804
    w.i32(s.followX);
    w.i32(s.followY);
    PutAll(w, s.wordsA);           // 13,816
    w.i32(s.palettes.trackAction); // 13,836
    w.i32(s.palettes.stationAction);
    w.i32(s.palettes.structureMode);                        // 13,844
    w.i32(s.palettes.structureList.list);                   // 13,848
    PutAll(w, s.palettes.structureList.selectedEntry);      // 13,852
    w.i32(s.palettes.edgeLinkKind);                         // 13,876
    PutAll(w, c.structurePaletteMore);                      // 13,880
    w.i32(s.finance.choices.tradeMode);                     // 13,888
    w.i32(s.finance.choices.selectedStock);                 //
    w.i64(s.finance.choices.buyQuantity);                   // 13,896
    w.i64(s.finance.choices.sellQuantity);                  //
    w.i32(s.finance.choices.bondTerm);                      // 13,912
    w.i32(s.interestRate);                                  // 13,916
    w.i64(s.finance.choices.bondAmount);                    // 13,920
    w.i32(s.finance.choices.propertyTab);                   // 13,928
    w.i32(s.finance.propertyMarker);                        //
    for (const SaveReserveArea& a : s.areasA) PutAll(w, a); // 13,936
    PutCell(w, s.inspectPick);                              // 14,032
    PutAll(w, s.wordsB);                                    // 14,076
    PutCell(w, s.station.pointsSelection);                  // 14,108
    PutAll(w, s.routeChoice);                               // 14,136
    w.i32(s.station.popups.routePlaced);                    // 14,376
    w.i32(s.station.popups.routeOpener);
    PutAll(w, s.wordsC);                    // 14,384
    w.i32(s.station.savedTimetableOption);  // 14,412
    PutCell(w, s.station.stationSelection); // 14,416
    w.i32(s.stationLines);                  // 14,440
    PutSummary(w, s.summary);               // 14,444
    // 18,344: the name up to its zero, zero-filled; the last unit is always 0.
    const std::u16string_view name = os::Utf16FieldText(s.station.stationName);
    const std::size_t n = std::min(name.size(), s.station.stationName.size() - 1);
    for (std::size_t i = 0; i < n; ++i) w.u16(name[i]);
    w.zeros(2 * (s.station.stationName.size() - n));
    w.i32(s.cursor.train); // 18,600
    w.i32(s.cursor.line);
    w.i32(s.station.columnGroup);
    w.i32(s.station.popups.valueOpener);
    PutAll(w, s.areaB);          // 18,616
    PutAll(w, s.noticeMarks);    // 18,648
    w.zeros(kTrailingZeroBytes); // 19,928
}

void ReadTail(os::ByteReader& r, WindowBlockState& s, bool wide) {
    WindowBlockCarryRecord& c = s.carry;
    s.topMainBarDialog = r.i32();
    s.frontDialog = r.i32();
    s.selectedTrain = r.i32();
    GetAll(r, s.trainRows);
    s.followTrain = r.i32();
    s.followX = r.i32();
    s.followY = r.i32();
    GetAll(r, s.wordsA);
    s.palettes.trackAction = r.i32();
    s.palettes.stationAction = r.i32();
    s.palettes.structureMode = r.i32();
    s.palettes.structureList.list = r.i32();
    GetAll(r, s.palettes.structureList.selectedEntry);
    s.palettes.edgeLinkKind = r.i32();
    GetAll(r, c.structurePaletteMore);
    s.finance.choices.tradeMode = r.i32();
    s.finance.choices.selectedStock = r.i32();
    s.finance.choices.buyQuantity = r.i64();
    s.finance.choices.sellQuantity = r.i64();
    s.finance.choices.bondTerm = r.i32();
    s.interestRate = r.i32();
    s.finance.choices.bondAmount = r.i64();
    s.finance.choices.propertyTab = r.i32();
    s.finance.propertyMarker = r.i32();
    for (SaveReserveArea& a : s.areasA) GetAll(r, a);
    GetCell(r, s.inspectPick);
    GetAll(r, s.wordsB);
    GetCell(r, s.station.pointsSelection);
    GetAll(r, s.routeChoice);
    s.station.popups.routePlaced = r.i32();
    s.station.popups.routeOpener = r.i32();
    GetAll(r, s.wordsC);
    s.station.savedTimetableOption = r.i32();
    GetCell(r, s.station.stationSelection);
    s.stationLines = r.i32();
    GetSummary(r, s.summary);
    // The name ends within its field whatever the file holds: the last unit
    // counts as zero. An ANSI name that converts to nothing is empty.
    const std::span<const std::uint8_t> field = r.view(wide ? kStationNameBytesWide : kStationNameBytesAnsi);
    std::u16string name;
    if (!field.empty())
        name =
            wide ? os::Utf16FromBytes(field.first(field.size() - 2)) : os::AnsiToUtf16(field.first(field.size() - 1));
    s.station.stationName.fill(0);
    std::copy_n(name.begin(), std::min(name.size(), s.station.stationName.size() - 1), s.station.stationName.begin());
    s.cursor.train = r.i32();
    s.cursor.line = r.i32();
    s.station.columnGroup = r.i32();
    s.station.popups.valueOpener = r.i32();
    GetAll(r, s.areaB);
    GetAll(r, s.noticeMarks);
    r.skip(kTrailingZeroBytes); // zero; nothing is kept there
}

bool IsOldWindowId(std::int32_t id) { return id >= -1 && id <= kOldWindowIdLast; }

// A block of the earlier layout of 111 windows: its z-order and records
// renumbered into the defaults. Positions 0 and 1 and 102 to 110 and the
// records of windows 0, 1 and 102 to 110 are not taken. False when an old
// window id lies outside the old numbering.
bool ReadOldLayout(os::ByteReader& r, WindowBlockState& s, bool wide) {
    std::array<std::int32_t, kOldWindowCount> oldZOrder{};
    for (std::int32_t& v : oldZOrder) v = r.i32();
    std::array<WindowRecord, kOldWindowCount> oldRecords{};
    for (WindowRecord& record : oldRecords) GetRecord(r, record);
    r.seek(kFrontIdsOffset);
    ReadTail(r, s, wide);
    if (!r.ok()) return false;
    for (int p = kOldFirstTaken; p <= kOldLastTaken; ++p)
        if (!IsOldWindowId(oldZOrder[std::size_t(p)])) return false;
    if (!IsOldWindowId(s.topMainBarDialog) || !IsOldWindowId(s.frontDialog)) return false;

    s.zOrder = InitialZOrder;
    s.records = WindowDefaults;
    for (int p = kOldFirstTaken; p <= kOldLastTaken; ++p) {
        const std::int32_t old = oldZOrder[std::size_t(p)];
        s.zOrder[std::size_t(p < kOldShiftedFrom ? p : p + kOldPositionShift)] =
            old == kFreePosition ? kFreePosition : MapOldWindowId(old);
    }
    for (int i = kOldFirstTaken; i <= kOldLastTaken; ++i)
        s.records[std::size_t(MapOldWindowId(i))] = oldRecords[std::size_t(i)];
    for (const int id : kOldRecordsDefaulted) s.records[std::size_t(id)] = WindowDefaults[std::size_t(id)];
    s.topMainBarDialog = s.topMainBarDialog == kFreePosition ? kFreePosition : MapOldWindowId(s.topMainBarDialog);
    s.frontDialog = s.frontDialog == kFreePosition ? kFreePosition : MapOldWindowId(s.frontDialog);
    return true;
}

// The z-order as the window tables rely on it: the fixed positions hold
// their own ids, each group's ids stay in the group, used positions are
// contiguous from the group's first, and no id appears twice.
bool IsZOrderSound(const WindowOrder& z) {
    std::bitset<kWindowCount> seen;
    for (int p = 0; p < kWindowCount; ++p) {
        const std::int32_t id = z[std::size_t(p)];
        const bool panel = p >= kPanelGroupFirst && p <= kPanelGroupLast;
        const bool dialog = p >= kDialogGroupFirst && p <= kDialogGroupLast;
        if (!panel && !dialog) {
            if (id != p) return false;
        } else if (id != kFreePosition) {
            const int first = panel ? kPanelGroupFirst : kDialogGroupFirst;
            const int last = panel ? kPanelGroupLast : kDialogGroupLast;
            if (id < first || id > last) return false;
            if (p > first && z[std::size_t(p - 1)] == kFreePosition) return false;
        }
        if (id == kFreePosition) continue;
        if (seen.test(std::size_t(id))) return false;
        seen.set(std::size_t(id));
    }
    return true;
}

bool IsStateSound(const WindowBlockState& s) {
    if (!IsZOrderSound(s.zOrder)) return false;
    const bool front = s.frontDialog == 0 || (s.frontDialog >= kDialogGroupFirst && s.frontDialog <= kDialogGroupLast);
    const bool mainBarDialog = s.topMainBarDialog == 0 ||
        (s.topMainBarDialog >= kDialogGroupFirst && s.topMainBarDialog < kFirstDialogAfterMainBarMenus);
    if (!front || !mainBarDialog) return false;
    // The focused train: a slot, or 60 and above for none; the selection
    // is switches.
    const auto isSwitch = [](std::int32_t v) { return v == 0 || v == 1; };
    if (s.selectedTrain < 0 || !std::all_of(s.trainRows.begin(), s.trainRows.end(), isSwitch)) return false;
    if (!CSidePanelWindows::IsSound(s.inspectPick)) return false;
    // The editor's values index its tables and the map.
    if (s.cursor.train < 0 || s.cursor.train >= kEditorTrains || s.cursor.line < 0 || s.cursor.line >= kEditorLines)
        return false;
    if (!CStationWindow::IsSound(s.station)) return false;
    const auto stopModeSound = [](const TimetableEditorEntry& e) { return e.departureMode < kStopModeCount; };
    if (!std::all_of(s.summary.begin(), s.summary.end(), stopModeSound)) return false;
    // The palettes' tool actions, list and entries, and the connection kind.
    if (!CPaletteWindows::IsSound(s.palettes)) return false;
    // The finance window's choices index the market, the property groups
    // and the marker list.
    if (!CFinanceWindow::IsSound(s.finance)) return false;
    // The frame style indexes the frame colours; the scale divides and sizes.
    return std::all_of(s.records.begin(), s.records.end(), [](const WindowRecord& w) {
        return w.frameStyle >= 0 && w.frameStyle <= kLastFrameStyle && std::isfinite(w.scale) && w.scale > 0.0f;
    });
}

// Parses a block into `s`: false when its size, an old id or the parsed
// state is refused.
bool ParseWindowBlock(std::span<const std::uint8_t> in, bool wide, std::int32_t version, WindowBlockState& s) {
    if (in.size() != (wide ? kWindowBlockSize : kWindowBlockSizeAnsi)) return false;
    os::ByteReader r(in);
    if (version == kCurrentSaveFormatVersion) {
        for (int p = 0; p < kOldWindowCount; ++p) s.zOrder[std::size_t(p)] = r.i32();
        for (WindowRecord& record : s.records) GetRecord(r, record);
        for (int p = kOldWindowCount; p < kWindowCount; ++p) s.zOrder[std::size_t(p)] = r.i32();
        r.seek(kFrontIdsOffset);
        ReadTail(r, s, wide);
    } else if (!ReadOldLayout(r, s, wide)) {
        return false;
    }
    return r.ok() && r.atEnd() && IsStateSound(s);
}

} // namespace

std::int32_t MapOldWindowId(std::int32_t oldId) {
    for (const OldIdRange& range : kOldIdRanges)
        if (oldId >= range.first && oldId <= range.last) return range.mapped + (oldId - range.first);
    return -1;
}

std::size_t GetWindowBlockSize() { return kWindowBlockSize; }

int SaveWindowBlock(std::span<std::uint8_t> out) {
    if (out.size() != kWindowBlockSize) return 0;
    // About 50 kB: kept on the heap, made once per thread; every field of it
    // is set again below.
    thread_local const auto state = std::make_unique<WindowBlockState>();
    WindowBlockState& s = *state;
    s.zOrder = WindowZOrder;
    s.records = WindowTable;
    s.topMainBarDialog = TopMainBarDialog;
    s.frontDialog = FrontDialog;
    s.selectedTrain = SelectedTrain;
    s.trainRows = ListSelectionArrays.trainRows;
    s.followTrain = FollowTrain;
    s.followX = FollowCentreX;
    s.followY = FollowCentreY;
    s.palettes = SavedPaletteState();
    s.interestRate = EconomyState.rate;
    s.finance = SavedFinanceState();
    s.inspectPick = InspectPick();
    s.routeChoice = PointsRouteChoice;
    s.station = SavedStationState();
    s.stationLines = StationLineCount;
    s.summary = StationSummary;
    s.cursor = TimetableCursor;
    s.noticeMarks = NoticeMarks;
    s.carry = WindowBlockCarry;
    s.wordsA = SaveReserve.windowWordsA;
    s.areasA = SaveReserve.windowAreasA;
    s.wordsB = SaveReserve.windowWordsB;
    s.wordsC = SaveReserve.windowWordsC;
    s.areaB = SaveReserve.windowAreaB;

    os::ByteWriter w(out);
    for (int p = 0; p < kOldWindowCount; ++p) w.i32(s.zOrder[std::size_t(p)]);
    for (const WindowRecord& record : s.records) PutRecord(w, record);
    for (int p = kOldWindowCount; p < kWindowCount; ++p) w.i32(s.zOrder[std::size_t(p)]);
    w.zeros(kFrontIdsOffset - w.pos()); // 13,708: 24 bytes never used
    WriteTail(w, s);
    return w.ok() && w.pos() == kWindowBlockSize ? 1 : 0;
}

namespace {

// The last block a check on this thread decided, with its verdict, and as it
// was parsed when it passed: a file's block is checked with every other
// section before its load parses it again, and the parse, field by field,
// costs more than the rest of both. The load takes this state when it is
// handed the very bytes with the same text flag and layout. The memory
// (about 60 kB) is kept for the next check.
struct CheckedWindowBlock {
    std::vector<std::uint8_t> bytes;
    bool wide = false;
    std::int32_t version = 0;
    bool decided = false;
    bool passed = false;
    WindowBlockState state;
};
thread_local std::unique_ptr<CheckedWindowBlock> LastChecked;

} // namespace

int CheckWindowBlock(std::span<const std::uint8_t> in, int wideFlag, std::int32_t layoutVersion) {
    if (!LastChecked) LastChecked = std::make_unique<CheckedWindowBlock>();
    CheckedWindowBlock& checked = *LastChecked;
    const bool wide = wideFlag != 0;
    // The present layout's parse depends on the bytes and the text flag
    // alone (an earlier layout's also takes the window defaults of the
    // moment), so the verdict on the very bytes checked last stands, and so
    // does the state it parsed.
    if (checked.decided && layoutVersion == kCurrentSaveFormatVersion && checked.version == layoutVersion &&
        checked.wide == wide && std::equal(in.begin(), in.end(), checked.bytes.begin(), checked.bytes.end()))
        return checked.passed ? 1 : 0;
    checked.decided = false;
    checked.passed = false;
    // Fresh, as a new state is, without a second one on the stack.
    std::destroy_at(&checked.state);
    std::construct_at(&checked.state);
    checked.bytes.assign(in.begin(), in.end());
    checked.wide = wide;
    checked.version = layoutVersion;
    checked.passed = ParseWindowBlock(in, wide, layoutVersion, checked.state);
    checked.decided = true;
    return checked.passed ? 1 : 0;
}

int LoadWindowBlock(std::span<const std::uint8_t> in) {
    const bool wide = SaveTextWideFlag != 0;
    const CheckedWindowBlock* checked = LastChecked.get();
    std::unique_ptr<WindowBlockState> parsed;
    if (!checked || !checked->passed || checked->wide != wide || checked->version != SaveFormatVersion ||
        !std::equal(in.begin(), in.end(), checked->bytes.begin(), checked->bytes.end())) {
        checked = nullptr;
        parsed = std::make_unique<WindowBlockState>();
        if (!ParseWindowBlock(in, wide, SaveFormatVersion, *parsed)) return 0;
    }
    const WindowBlockState& s = checked ? checked->state : *parsed;

    WindowZOrder = s.zOrder;
    WindowTable = s.records;
    TopMainBarDialog = s.topMainBarDialog;
    FrontDialog = s.frontDialog;
    // Not stored: derived from the front dialog, as the next z-order change
    // would.
    ModalFront = FrontDialog != 0 && (WindowTable[std::size_t(FrontDialog)].flags & kWindowModal) != 0 ? 1 : 0;
    // The control ranges are this program's, whatever the file says.
    FindAllWindowControlRanges();
    SelectedTrain = s.selectedTrain;
    ListSelectionArrays.trainRows = s.trainRows;
    FollowTrain = s.followTrain;
    FollowCentreX = s.followX;
    FollowCentreY = s.followY;
    RestoreSavedPaletteState(s.palettes);
    EconomyState.rate = s.interestRate;
    RestoreSavedFinanceState(s.finance);
    InspectPick() = s.inspectPick;
    PointsRouteChoice = s.routeChoice;
    RestoreSavedStationState(s.station);
    StationLineCount = s.stationLines;
    StationSummary = s.summary;
    TimetableCursor = s.cursor;
    NoticeMarks = s.noticeMarks;
    WindowBlockCarry = s.carry;
    SaveReserve.windowWordsA = s.wordsA;
    SaveReserve.windowAreasA = s.areasA;
    SaveReserve.windowWordsB = s.wordsB;
    SaveReserve.windowWordsC = s.wordsC;
    SaveReserve.windowAreaB = s.areaB;
    return 1;
}
