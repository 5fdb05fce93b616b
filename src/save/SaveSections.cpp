/*
 * Turns the game-state sections of a save into bytes and back, answering 1 on success and 0 on
 * failure. The game information is laid out here field by field, while the weather, stocks,
 * payments, property and finance blocks are written by their owners, and the last bytes of each
 * are then replaced from SaveReserve. Loading one of those blocks copies its tail back into
 * SaveReserve, so what a file held there comes out again at the next save. The functions at the
 * end reach a single section by number through the rows of the section table.
 */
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

// Filled block by block as sections load; a block its owner refuses leaves its area unchanged.
SaveReserveRecord SaveReserve;

namespace {

// ------------------------------------------------------------ helpers

template<std::size_t N>
void PutBytes(os::ByteWriter& w, const std::array<std::uint8_t, N>& a) {
    // No length goes into the stream: the array's type gives N, so reading back needs an array of
    // the same size, or every later field shifts.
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
    // `units` must be at least 1, since units - 1 would wrap round at 0. With 4 units and a text
    // of 6, n is 3: 6 bytes of text and 2 of zeros fill the 8-byte field.
    const std::size_t n = std::min(text.size(), units - 1);
    for (std::size_t i = 0; i < n; ++i) w.u16(text[i]);
    w.zeros(2 * (units - n));
}

// A UTF-16 field of the file: the text ends at its first zero, and the last
// unit counts as zero whatever the file holds there.
std::u16string GetText16(os::ByteReader& r, std::size_t units) {
    // An empty view has to be turned away before first(), which may not ask for more than the span
    // holds. The caller learns of a failed read from r.ok(), not from the empty text.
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

// ------------------------------------------------ kept blocks of owners not built


// A block of an owner that writes its reserved 32 bytes as zero at its end:
// the reserve buffer goes there instead.
int WithReserveAtEnd(int written, std::span<std::uint8_t> out, const SaveReserveArea& area) {
    // The owner has already filled `out` by the time this runs, as its result is the argument
    // `written`; the reserve must come second or the owner's zeros would overwrite it.
    if (!written || out.size() < area.size()) return 0;
    std::copy(area.begin(), area.end(), out.end() - static_cast<std::ptrdiff_t>(area.size()));
    return 1;
}
void KeepReserveAtEnd(std::span<const std::uint8_t> in, SaveReserveArea& area) {
    // No size is tested here: `in` must hold at least area.size() bytes, or the copy would start
    // before the block.
    std::copy(in.end() - static_cast<std::ptrdiff_t>(area.size()), in.end(), area.begin());
}

} // namespace

// ------------------------------------------------------------ section 0

std::u16string GetSaveHeaderText() { return GameInfo.newGameFlag == 1 ? kNewGameHeaderText : kSavedGameHeaderText; }

// Two bytes a unit and two for the closing zero: the 24 units of the saved game text take 50
// bytes, the 22 of the new game text 46.
std::size_t GetSaveHeaderTextSize() { return 2 * GetSaveHeaderText().size() + 2; }

int SaveHeaderText(std::span<std::uint8_t> out) {
    const std::u16string text = GetSaveHeaderText();
    // The text is chosen again from GameInfo.newGameFlag, so a flag changed since the size was
    // asked for is caught here as a size mismatch.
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
        // The limit counts UTF-16 units without the closing zero. With maxUnits 10 and a surrogate
        // pair at units 9 and 10, t[9] is a first half, so n drops to 9 and the whole pair goes.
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
    // Cut here to one unit less than the field, because the cut in PutText16 takes no notice of
    // surrogate pairs.
    PutText16(w, GameInfoText16(GameInfo.gameName, kGameNameUnits - 1), kGameNameUnits);
    PutText16(w, GameInfoText16(GameInfo.cityName, kGameNameUnits - 1), kGameNameUnits);
    PutText16(w, GameInfoText16(GameInfo.companyName, kGameNameUnits - 1), kGameNameUnits);
    PutText16(w, GameInfoText16(GameInfo.comment, kGameCommentUnits - 1), kGameCommentUnits);
    // The position test ties the fields to the block size: a field added or resized without
    // changing kGameInfoBlockSize makes the save fail.
    return w.ok() && w.pos() == kGameInfoBlockSize ? 1 : 0;
}

int LoadGameInfoBlock(std::span<const std::uint8_t> in) {
    // Holds for both text forms. ANSI texts take half the room, so the end of such a block stays
    // unread and the position is not tested afterwards.
    if (in.size() != kGameInfoBlockSize) return 0;
    os::ByteReader r(in);
    const std::int32_t scenario = r.i32();
    const std::int32_t newGame = r.i32();
    std::u16string texts[4];
    // SaveTextWideFlag must already be set for the file being read; nothing in the block itself
    // tells the two layouts apart.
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
    // Everything was read into locals up to here, so a failed read leaves GameInfo as it was.
    if (!r.ok()) return 0;
    GameInfo.scenarioNumber = scenario;
    GameInfo.newGameFlag = newGame;
    GameInfo.gameName = ToUtf8(texts[0]);
    GameInfo.cityName = ToUtf8(texts[1]);
    GameInfo.companyName = ToUtf8(texts[2]);
    GameInfo.comment = ToUtf8(texts[3]);
    return 1;
}

// ------------------------------------------------------------ section 4

std::size_t GetWeatherBlockSize() { return kWeatherBlockSize; }
int SaveWeatherBlock(std::span<std::uint8_t> out) {
    return WithReserveAtEnd(WriteWeatherSection(out), out, SaveReserve.weather);
}
int LoadWeatherBlock(std::span<const std::uint8_t> in) {
    if (!ReadWeatherSection(in)) return 0;
    // Only after the owner has taken the block, so that the reserve and the owner's data come from
    // the same file.
    KeepReserveAtEnd(in, SaveReserve.weather);
    return 1;
}

// ------------------------------------------------------- sections 5 and 6

std::size_t GetStocksBlockSize() { return GetSection5Size(); }
int SaveStocksBlock(std::span<std::uint8_t> out) {
    return WithReserveAtEnd(WriteSection5(out), out, SaveReserve.stocks);
}
int LoadStocksBlock(std::span<const std::uint8_t> in) {
    // The size is tested first, so ReadSection5 never runs on a block of another length.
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
    WindowBlockCarry = WindowBlockCarryRecord{};
    if (!keepPropertyGrids) {
        ResetPropertyGrid();
        ResetLandPrices();
    }
    // Without this, a game started afresh would save the reserve bytes of the file loaded before
    // it.
    SaveReserve = SaveReserveRecord{};
}

namespace {

const SaveSectionRow* GameStateRow(int section) {
    // The table has rows beyond the game state, so the upper bound is needed even though
    // FindSaveSectionRow has its own limit.
    return section >= 0 && section < kGameStateSectionCount ? FindSaveSectionRow(section) : nullptr;
}

} // namespace

int GetGameStateSectionSize(int section, std::uint64_t& size) {
    const SaveSectionRow* row = GameStateRow(section);
    // For a number out of range `size` is not written; look at the result before using it.
    return row ? row->size(*row, size) : 0;
}

int WriteGameStateSection(int section, std::span<std::uint8_t> destination) {
    const SaveSectionRow* row = GameStateRow(section);
    // The row expects a zeroed destination of exactly the size GetGameStateSectionSize gives; the
    // caller has to provide both.
    return row ? row->write(*row, destination) : 0;
}

int ReadGameStateSection(int section, std::span<const std::uint8_t> source) {
    const SaveSectionRow* row = GameStateRow(section);
    if (!row) return 0;
    // Borrows the caller's bytes for the length of this call. The row's check is not run here;
    // CheckGameStateSection does that separately.
    StagedSection staged;
    staged.bytes = source;
    return row->read(*row, staged);
}

int CheckGameStateSection(int section, std::span<const std::uint8_t> source, int wideFlag) {
    const SaveSectionRow* row = GameStateRow(section);
    if (!row) return 0;
    StagedSections staged(wideFlag);
    // Only this section is staged, so a check that looks at other sections finds them empty.
    staged.At(section).bytes = source;
    return row->check(*row, staged);
}
