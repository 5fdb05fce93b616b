#include "save/SaveSections.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/GameInfo.h"
#include "save/SaveInfo.h"
#include "save/SaveSectionTable.h"
#include "platform/os/ByteIO.h"
#include "platform/os/TextCodec.h"
#include "sim/CompanyAccounts.h"
#include "sim/GameClock.h"
#include "sim/LandPrices.h"
#include "sim/Payments.h"
#include "sim/Weather.h"
#include "ui/WindowTable.h"

WindowLayerSaveRecord WindowLayerSave;
SaveReserveRecord SaveReserve;

namespace {

// ------------------------------------------------------------ helpers

template<std::size_t N>
void PutBytes(os::ByteWriter& w, const std::array<std::uint8_t, N>& a) {
    w.bytes(a.data(), N);
}
template<std::size_t N>
void GetBytes(os::ByteReader& r, std::array<std::uint8_t, N>& a) {
    r.bytes(a.data(), N);
}
template<std::size_t N>
void PutInts(os::ByteWriter& w, const std::array<std::int32_t, N>& a) {
    for (std::int32_t v : a) w.i32(v);
}
template<std::size_t N>
void GetInts(os::ByteReader& r, std::array<std::int32_t, N>& a) {
    for (std::int32_t& v : a) v = r.i32();
}
template<std::size_t N>
void PutWords(os::ByteWriter& w, const std::array<std::uint32_t, N>& a) {
    for (std::uint32_t v : a) w.u32(v);
}
template<std::size_t N>
void GetWords(os::ByteReader& r, std::array<std::uint32_t, N>& a) {
    for (std::uint32_t& v : a) v = r.u32();
}

// A text into a zero-filled UTF-16 field of `units` code units; the text is
// already cut so that its zero fits.
void PutText16(os::ByteWriter& w, const std::u16string& text, std::size_t units) {
    const std::size_t n = std::min(text.size(), units - 1);
    for (std::size_t i = 0; i < n; ++i) w.u16(text[i]);
    w.zeros(2 * (units - n));
}

// A UTF-16 field of the file: the text ends at its first zero, and the last
// unit counts as zero whatever the file holds there.
std::u16string GetText16(os::ByteReader& r, std::size_t units) {
    const std::span<const std::uint8_t> field = r.view(2 * units);
    if (field.empty()) return {};
    return os::Utf16FromBytes(field.first(2 * (units - 1)));
}

// An ANSI field of the file, force-terminated the same way, as UTF-16.
std::u16string GetAnsiText(os::ByteReader& r, std::size_t bytes) {
    const std::span<const std::uint8_t> field = r.view(bytes);
    if (field.empty()) return {};
    return os::AnsiToUtf16(field.first(bytes - 1));
}

// A UTF-16 text as the game's UTF-8.
std::string ToUtf8(const std::u16string& text) { return os::Utf16ToUtf8(text); }

// ------------------------------------------------------------ section 0

// The two identification texts: which program wrote the file and what kind
// of file it is.
constexpr char16_t kNewGameHeaderText[] = u"Kelvoria new game data";
constexpr char16_t kSavedGameHeaderText[] = u"Kelvoria saved game data";

// ------------------------------------------------------------ section 3

constexpr std::size_t kOldRecordsEnd = 444 + kOldWindowCount * kWindowRecordSize; // 10,212
constexpr std::size_t kFrontIdsOffset = 13'732;
static_assert(kOldRecordsEnd <= kFrontIdsOffset);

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

// The window layer's state as a whole, with what the block also carries of
// its neighbours, so that a block is read completely before any of it is
// taken.
struct WindowBlockState {
    WindowLayerSaveRecord layer;
    std::int32_t interestRate = 0;
    std::array<std::uint32_t, 5> wordsA{};
    std::array<SaveReserveArea, 3> areasA{};
    std::array<std::uint32_t, 8> wordsB{};
    std::array<std::uint32_t, 7> wordsC{};
    SaveReserveArea areaB{};
};

// Everything from the front-window ids on; the same in both window layouts.
void WriteWindowTail(os::ByteWriter& w, const WindowBlockState& s) {
    const WindowLayerSaveRecord& l = s.layer;
    PutInts(w, l.frontWindowIds);      // 13,732
    w.i32(l.selectedTrain);            // 13,740
    PutBytes(w, l.trainListSelection); // 13,744
    PutInts(w, l.followValues);        // 13,804
    PutWords(w, s.wordsA);             // 13,816
    PutInts(w, l.toolActions);         // 13,836
    PutInts(w, l.toolAndPalette);      // 13,844
    PutInts(w, l.paletteValues);       // 13,876
    PutInts(w, l.financeValues);       // 13,896
    w.i32(l.financePaymentSelection);  // 13,912
    w.i32(s.interestRate);             // 13,916
    PutInts(w, l.economyValues);
    PutInts(w, l.propertyPageValues);         // 13,928
    for (const SaveReserveArea& a : s.areasA) // 13,936
        PutBytes(w, a);
    PutInts(w, l.inspectPick);               // 14,032
    PutWords(w, s.wordsB);                   // 14,076
    PutInts(w, l.pointsSelection);           // 14,108
    PutBytes(w, l.pointsToolList);           // 14,136
    PutInts(w, l.pointsPopup);               // 14,376
    PutWords(w, s.wordsC);                   // 14,384
    PutInts(w, l.timetableOptionAndStation); // 14,412
    w.i32(l.timetableRowDivisor);            // 14,440
    PutBytes(w, l.timetableTables);          // 14,444
    const std::u16string name(os::Utf16FieldText(l.stationNameEdit));
    PutText16(w, name, l.stationNameEdit.size()); // 18,344
    PutInts(w, l.timetableSelection);             // 18,600
    PutBytes(w, s.areaB);                         // 18,616
    for (const auto& group : l.noticeMarks)       // 18,648
        PutInts(w, group);
    w.zeros(1'024); // 19,928
}

void ReadWindowTail(os::ByteReader& r, WindowBlockState& s, bool wide) {
    WindowLayerSaveRecord& l = s.layer;
    GetInts(r, l.frontWindowIds);
    l.selectedTrain = r.i32();
    GetBytes(r, l.trainListSelection);
    GetInts(r, l.followValues);
    GetWords(r, s.wordsA);
    GetInts(r, l.toolActions);
    GetInts(r, l.toolAndPalette);
    GetInts(r, l.paletteValues);
    GetInts(r, l.financeValues);
    l.financePaymentSelection = r.i32();
    s.interestRate = r.i32();
    GetInts(r, l.economyValues);
    GetInts(r, l.propertyPageValues);
    for (SaveReserveArea& a : s.areasA) GetBytes(r, a);
    GetInts(r, l.inspectPick);
    GetWords(r, s.wordsB);
    GetInts(r, l.pointsSelection);
    GetBytes(r, l.pointsToolList);
    GetInts(r, l.pointsPopup);
    GetWords(r, s.wordsC);
    GetInts(r, l.timetableOptionAndStation);
    l.timetableRowDivisor = r.i32();
    GetBytes(r, l.timetableTables);
    const std::u16string name = wide ? GetText16(r, l.stationNameEdit.size()) : GetAnsiText(r, 128);
    l.stationNameEdit.fill(0);
    std::copy_n(name.begin(), std::min(name.size(), l.stationNameEdit.size() - 1), l.stationNameEdit.begin());
    GetInts(r, l.timetableSelection);
    GetBytes(r, s.areaB);
    for (auto& group : l.noticeMarks) GetInts(r, group);
    r.skip(1'024); // zero; nothing is kept there
}

void PutRecord(os::ByteWriter& w, const WindowRecordBytes& record) { w.bytes(record.data(), record.size()); }

// ------------------------------------------------ kept blocks of owners not built


// A block of an owner that writes its reserved 32 bytes as zero at its end:
// the reserve buffer goes there instead.
int WithReserveAtEnd(int written, std::span<std::uint8_t> out, const SaveReserveArea& area) {
    if (!written || out.size() < area.size()) return 0;
    std::copy(area.begin(), area.end(), out.end() - static_cast<std::ptrdiff_t>(area.size()));
    return 1;
}
void KeepReserveAtEnd(std::span<const std::uint8_t> in, SaveReserveArea& area) {
    std::copy(in.end() - static_cast<std::ptrdiff_t>(area.size()), in.end(), area.begin());
}

} // namespace

// ------------------------------------------------------------ section 0

std::u16string GetSaveHeaderText() { return GameInfo.newGameFlag == 1 ? kNewGameHeaderText : kSavedGameHeaderText; }

std::size_t GetSaveHeaderTextSize() { return 2 * GetSaveHeaderText().size() + 2; }

int SaveHeaderText(std::span<std::uint8_t> out) {
    const std::u16string text = GetSaveHeaderText();
    if (out.size() != 2 * text.size() + 2) return 0;
    os::ByteWriter w(out);
    for (char16_t u : text) w.u16(u);
    w.u16(0);
    return w.ok() ? 1 : 0;
}

// ------------------------------------------------------------ section 1

std::u16string GameInfoText16(const std::string& text, std::size_t maxUnits) {
    std::u16string t = os::Utf8ToUtf16(text);
    if (t.size() > maxUnits) {
        std::size_t n = maxUnits;
        // Never keep the first half of a surrogate pair without its second.
        if (n > 0 && t[n - 1] >= 0xD800 && t[n - 1] <= 0xDBFF) --n;
        t.resize(n);
    }
    return t;
}

std::size_t GetGameInfoBlockSize() { return kGameInfoBlockSize; }

int SaveGameInfoBlock(std::span<std::uint8_t> out) {
    if (out.size() != kGameInfoBlockSize) return 0;
    os::ByteWriter w(out);
    w.i32(GameInfo.scenarioNumber);
    w.i32(GameInfo.newGameFlag);
    PutText16(w, GameInfoText16(GameInfo.gameName, kGameNameUnits - 1), kGameNameUnits);
    PutText16(w, GameInfoText16(GameInfo.cityName, kGameNameUnits - 1), kGameNameUnits);
    PutText16(w, GameInfoText16(GameInfo.companyName, kGameNameUnits - 1), kGameNameUnits);
    PutText16(w, GameInfoText16(GameInfo.comment, kGameCommentUnits - 1), kGameCommentUnits);
    return w.ok() && w.pos() == kGameInfoBlockSize ? 1 : 0;
}

int LoadGameInfoBlock(std::span<const std::uint8_t> in) {
    if (in.size() != kGameInfoBlockSize) return 0;
    os::ByteReader r(in);
    const std::int32_t scenario = r.i32();
    const std::int32_t newGame = r.i32();
    std::u16string texts[4];
    if (SaveTextWideFlag) {
        texts[0] = GetText16(r, kGameNameUnits);
        texts[1] = GetText16(r, kGameNameUnits);
        texts[2] = GetText16(r, kGameNameUnits);
        texts[3] = GetText16(r, kGameCommentUnits);
    } else {
        // Older files: the same texts in the ANSI code page, at half the width.
        texts[0] = GetAnsiText(r, kGameNameUnits);
        texts[1] = GetAnsiText(r, kGameNameUnits);
        texts[2] = GetAnsiText(r, kGameNameUnits);
        texts[3] = GetAnsiText(r, kGameCommentUnits);
    }
    if (!r.ok()) return 0;
    GameInfo.scenarioNumber = scenario;
    GameInfo.newGameFlag = newGame;
    GameInfo.gameName = ToUtf8(texts[0]);
    GameInfo.cityName = ToUtf8(texts[1]);
    GameInfo.companyName = ToUtf8(texts[2]);
    GameInfo.comment = ToUtf8(texts[3]);
    return 1;
}

// ------------------------------------------------------------ section 3

std::int32_t MapOldWindowId(std::int32_t oldId) {
    for (const OldIdRange& range : kOldIdRanges)
        if (oldId >= range.first && oldId <= range.last) return range.mapped + (oldId - range.first);
    return -1;
}

std::size_t GetWindowBlockSize() { return kWindowBlockSize; }

int SaveWindowBlock(std::span<std::uint8_t> out) {
    if (out.size() != kWindowBlockSize) return 0;
    auto state = std::make_unique<WindowBlockState>();
    WindowBlockState& s = *state;
    s.layer = WindowLayerSave;
    s.interestRate = EconomyState.rate;
    s.wordsA = SaveReserve.windowWordsA;
    s.areasA = SaveReserve.windowAreasA;
    s.wordsB = SaveReserve.windowWordsB;
    s.wordsC = SaveReserve.windowWordsC;
    s.areaB = SaveReserve.windowAreaB;

    os::ByteWriter w(out);
    for (int p = 0; p < kOldWindowCount; ++p) w.i32(s.layer.zOrder[std::size_t(p)]);
    for (const WindowRecordBytes& record : s.layer.records) PutRecord(w, record);
    for (int p = kOldWindowCount; p < kWindowCount; ++p) w.i32(s.layer.zOrder[std::size_t(p)]);
    w.zeros(kFrontIdsOffset - w.pos()); // 13,708: 24 bytes never used
    WriteWindowTail(w, s);
    return w.ok() && w.pos() == kWindowBlockSize ? 1 : 0;
}

int LoadWindowBlock(std::span<const std::uint8_t> in) {
    const bool wide = SaveTextWideFlag != 0;
    if (in.size() != (wide ? kWindowBlockSize : kWindowBlockSizeAnsi)) return 0;
    // About 20 kB: kept on the heap.
    auto s = std::make_unique<WindowBlockState>();
    WindowLayerSaveRecord& l = s->layer;
    os::ByteReader r(in);
    if (SaveFormatVersion == kCurrentSaveFormatVersion) {
        for (int p = 0; p < kOldWindowCount; ++p) l.zOrder[std::size_t(p)] = r.i32();
        for (WindowRecordBytes& record : l.records) r.bytes(record.data(), record.size());
        for (int p = kOldWindowCount; p < kWindowCount; ++p) l.zOrder[std::size_t(p)] = r.i32();
        r.seek(kFrontIdsOffset);
        ReadWindowTail(r, *s, wide);
    } else {
        // The earlier layout of 111 windows: its z-order and records are
        // renumbered into the defaults. Positions 0 and 1 and 102 to 110
        // and the records of windows 0, 1 and 102 to 110 are not taken.
        std::array<std::int32_t, kOldWindowCount> oldZOrder{};
        for (std::int32_t& v : oldZOrder) v = r.i32();
        const std::span<const std::uint8_t> oldRecords = r.view(kOldWindowCount * kWindowRecordSize);
        r.seek(kFrontIdsOffset);
        ReadWindowTail(r, *s, wide);
        if (!r.ok() || oldRecords.empty()) return 0;

        // A window's default record in the block's layout: its 22 fields
        // in order, the scale as a 32-bit float.
        const auto defaultRecord = [](int id) {
            const WindowRecord& d = WindowDefaults[std::size_t(id)];
            WindowRecordBytes bytes{};
            os::ByteWriter out(bytes);
            out.u32(d.flags);
            for (std::int32_t v : {d.open, d.page, d.frameStyle, d.x, d.y, d.slideX, d.slideY, d.alpha}) out.i32(v);
            out.f32(d.scale);
            for (std::int32_t v : {d.width, d.height, d.minWidth, d.minHeight, d.maxWidth, d.maxHeight, d.spare,
                     d.openDelayMs, d.autoCloseMs, d.closing, d.firstControl, d.lastControl})
                out.i32(v);
            return bytes;
        };
        std::copy(InitialZOrder.begin(), InitialZOrder.end(), l.zOrder.begin());
        for (int id = 0; id < kWindowCount; ++id) l.records[std::size_t(id)] = defaultRecord(id);
        for (int p = 2; p <= 101; ++p) {
            const std::int32_t old = oldZOrder[std::size_t(p)];
            l.zOrder[std::size_t(p < 78 ? p : p + 5)] = old == -1 ? -1 : MapOldWindowId(old);
        }
        for (int i = 2; i <= 101; ++i) {
            const std::int32_t to = MapOldWindowId(i);
            std::copy_n(oldRecords.begin() + static_cast<std::ptrdiff_t>(std::size_t(i) * kWindowRecordSize),
                kWindowRecordSize, l.records[std::size_t(to)].begin());
        }
        l.records[101] = defaultRecord(101);
        l.records[102] = defaultRecord(102);
        for (std::int32_t& id : l.frontWindowIds) id = id == -1 ? -1 : MapOldWindowId(id);
    }
    if (!r.ok() || !r.atEnd()) return 0;

    WindowLayerSave = l;
    EconomyState.rate = s->interestRate;
    SaveReserve.windowWordsA = s->wordsA;
    SaveReserve.windowAreasA = s->areasA;
    SaveReserve.windowWordsB = s->wordsB;
    SaveReserve.windowWordsC = s->wordsC;
    SaveReserve.windowAreaB = s->areaB;
    return 1;
}

// ------------------------------------------------------------ section 4

std::size_t GetWeatherBlockSize() { return kWeatherBlockSize; }
int SaveWeatherBlock(std::span<std::uint8_t> out) {
    return WithReserveAtEnd(WriteWeatherSection(out), out, SaveReserve.weather);
}
int LoadWeatherBlock(std::span<const std::uint8_t> in) {
    if (!ReadWeatherSection(in)) return 0;
    KeepReserveAtEnd(in, SaveReserve.weather);
    return 1;
}

// ------------------------------------------------------- sections 5 and 6

std::size_t GetStocksBlockSize() { return GetSection5Size(); }
int SaveStocksBlock(std::span<std::uint8_t> out) {
    return WithReserveAtEnd(WriteSection5(out), out, SaveReserve.stocks);
}
int LoadStocksBlock(std::span<const std::uint8_t> in) {
    if (in.size() != GetSection5Size() || !ReadSection5(in)) return 0;
    KeepReserveAtEnd(in, SaveReserve.stocks);
    return 1;
}

std::size_t GetPaymentsBlockSize() { return GetSection6Size(); }
int SavePaymentsBlock(std::span<std::uint8_t> out) {
    return WithReserveAtEnd(WriteSection6(out), out, SaveReserve.payments);
}
int LoadPaymentsBlock(std::span<const std::uint8_t> in) {
    if (in.size() != GetSection6Size() || !ReadSection6(in)) return 0;
    KeepReserveAtEnd(in, SaveReserve.payments);
    return 1;
}

// ------------------------------------------------------------ section 7

std::size_t GetPropertyBlockSize() { return kPropertyBlockSize; }
int SavePropertyBlock(std::span<std::uint8_t> out) {
    return WithReserveAtEnd(WritePropertySection(out), out, SaveReserve.property);
}
int LoadPropertyBlock(std::span<const std::uint8_t> in) {
    if (!ReadPropertySection(in)) return 0;
    KeepReserveAtEnd(in, SaveReserve.property);
    return 1;
}

// ------------------------------------------------------------ section 8

std::size_t GetFinanceBlockSize() { return GetSection8Size(); }
int SaveFinanceBlock(std::span<std::uint8_t> out) {
    return WithReserveAtEnd(WriteSection8(out), out, SaveReserve.finance);
}
int LoadFinanceBlock(std::span<const std::uint8_t> in) {
    if (in.size() != GetSection8Size() || !ReadSection8(in)) return 0;
    KeepReserveAtEnd(in, SaveReserve.finance);
    return 1;
}

// ------------------------------------------------------------ all

void ResetSaveSectionStores(bool keepPropertyGrids) {
    WindowLayerSave = WindowLayerSaveRecord{};
    if (!keepPropertyGrids) {
        ResetPropertyGrid();
        ResetLandPrices();
    }
    SaveReserve = SaveReserveRecord{};
}

namespace {

const SaveSectionRow* GameStateRow(int section) {
    return section >= 0 && section < kGameStateSectionCount ? FindSaveSectionRow(section) : nullptr;
}

} // namespace

int GetGameStateSectionSize(int section, std::uint64_t& size) {
    const SaveSectionRow* row = GameStateRow(section);
    return row ? row->size(*row, size) : 0;
}

int WriteGameStateSection(int section, std::span<std::uint8_t> destination) {
    const SaveSectionRow* row = GameStateRow(section);
    return row ? row->write(*row, destination) : 0;
}

int ReadGameStateSection(int section, std::span<const std::uint8_t> source) {
    const SaveSectionRow* row = GameStateRow(section);
    if (!row) return 0;
    StagedSection staged;
    staged.bytes = source;
    return row->read(*row, staged);
}

int CheckGameStateSection(int section, std::span<const std::uint8_t> source, int wideFlag) {
    const SaveSectionRow* row = GameStateRow(section);
    if (!row) return 0;
    StagedSections staged(wideFlag);
    staged.At(section).bytes = source;
    return row->check(*row, staged);
}
