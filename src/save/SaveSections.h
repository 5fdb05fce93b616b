#pragma once
// Sections 0 to 8 of a saved game: the fixed blocks of the game state (the
// identification text, the game information, the clock and play values, the
// window layer, the weather, the stocks, the payments, the property grid and
// land prices, the company accounts), each copied into its section and back.
//
// Every size function returns the section's exact size; every writer fills
// exactly that many bytes of a zero-filled destination and returns 1 (0 only
// when the destination's size is not the section's size); every reader takes
// a source of exactly that size and returns 1, or 0 to refuse the file. A
// section that a file lacks reaches its reader as an empty source.
//
// Readers check everything they can before they change anything: a refused
// section leaves the game as it was.
#include "sim/Weather.h"
#include "sim/PropertyGrid.h" // kPropertyBlockSize
#include "transport/TrainFleet.h"
#include "ui/WindowTable.h" // kWindowCount

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr int kGameStateSectionCount = 9; // sections 0 to 8

// The game state's rows of the section table (save/SaveSectionTable.h) on
// their own, for callers that handle the game state without the map. Each
// returns 0 for a number outside 0 to 8.
[[nodiscard]] int GetGameStateSectionSize(int section, std::uint64_t& size);
[[nodiscard]] int WriteGameStateSection(int section, std::span<std::uint8_t> destination);
[[nodiscard]] int ReadGameStateSection(int section, std::span<const std::uint8_t> source);
// 1 when the section's reader would take this source as far as can be told
// without reading it into the game: the size (for section 3 the one of the
// text layout given by wideFlag, the SaveTextWideFlag the file will be read
// with). Changes nothing. Section 0 is always taken.
[[nodiscard]] int CheckGameStateSection(int section, std::span<const std::uint8_t> source, int wideFlag);

// ------------------------------------------------------------ section 0
// The identification text at the head of every file: one for new-game files
// (GameInfo's new-game flag 1), one for saved games. Nothing reads it back.
std::u16string GetSaveHeaderText();
std::size_t GetSaveHeaderTextSize(); // 2 x length + 2
[[nodiscard]] int SaveHeaderText(std::span<std::uint8_t> out);

// ------------------------------------------------------------ section 1
// GameInfo: scenario number, new-game flag and the four texts as UTF-16
// fields (game, city and company name 128 units, comment 512 units, each
// with its terminating zero). Files of older versions hold the texts in the
// ANSI code page; they are converted on reading.
inline constexpr std::size_t kGameInfoBlockSize = 1'800;
inline constexpr std::size_t kGameNameUnits = 128;
inline constexpr std::size_t kGameCommentUnits = 512;
std::size_t GetGameInfoBlockSize();
[[nodiscard]] int SaveGameInfoBlock(std::span<std::uint8_t> out);
[[nodiscard]] int LoadGameInfoBlock(std::span<const std::uint8_t> in);
// A GameInfo text as UTF-16, cut to at most maxUnits code units at a
// character boundary (a surrogate pair is never split). The save info record
// and section 1 store the same cut texts.
std::u16string GameInfoText16(const std::string& text, std::size_t maxUnits);

// Section 2 is the clock's own block (sim/GameClock.h: GetClockBlockSize,
// SaveClockBlock, LoadClockBlock); its writer stores SaveFormatVersion 2 and
// its reader restores the file's version, by which section 3 is read.

// ------------------------------------------------------------ section 3
// The window layer's block (save/WindowBlock.cpp): the z-order and the 149
// window records, the front-dialog values, the train list's selection, the
// follow camera, the tool windows' values, the shown cells of windows 80 to
// 82, the points and station windows' editor state (ui/TimetableEditor.h,
// ui/windows/StationWindow.h), the finance window's values
// (ui/windows/FinanceWindow.h) and its selected property marker, the
// station name being edited and the notice marks, written from and read into
// their live tables. The two palette values no window reads travel in
// WindowBlockCarry.
inline constexpr std::size_t kWindowBlockSize = 20'952;
// The same block from a file whose texts are in the ANSI code page: the
// station name takes 128 bytes instead of 256.
inline constexpr std::size_t kWindowBlockSizeAnsi = 20'824;
inline constexpr int kOldWindowCount = 111; // the earlier window numbering
inline constexpr std::int32_t kOldWindowIdLast = 111;
inline constexpr std::size_t kWindowRecordSize = sizeof(WindowRecord);

// The block's values that no window reads, kept as read.
struct WindowBlockCarryRecord {
    std::array<std::int32_t, 2> structurePaletteMore{}; // two selection values after the connection kind
    friend bool operator==(const WindowBlockCarryRecord&, const WindowBlockCarryRecord&) = default;
};
extern WindowBlockCarryRecord WindowBlockCarry;

// The current number of a window of the earlier numbering; −1 for a number
// outside it.
std::int32_t MapOldWindowId(std::int32_t oldId);

std::size_t GetWindowBlockSize();
[[nodiscard]] int SaveWindowBlock(std::span<std::uint8_t> out);
// Reads a block of the file's text layout (SaveTextWideFlag) and window
// layout (SaveFormatVersion, from section 2) into the live tables: 1, or 0
// when CheckWindowBlock refuses it (nothing is then changed).
[[nodiscard]] int LoadWindowBlock(std::span<const std::uint8_t> in);
// 1 when the block would be taken; changes nothing. It is parsed (an older
// layout converted) and refused when its size is not that of its text
// layout; a layout-1 window id lies outside −1 to 111; a z-order position
// holds anything but −1 or an id of its group, a group's used positions are
// not contiguous from its first, an id appears twice, or positions 0, 1 and
// 140 to 148 do not hold their own ids; the front dialog is not 0 or 83 to
// 139, the top dialog below 95 not 0 or 83 to 94; a record's frame style
// lies outside 0 to 11 or its scale is not a finite positive number; the
// points or station window's cell is neither on the map nor (-1, -1, -1);
// the timetable cursor is not a train slot 0 to 59 and a line 0 to 4; a
// summary's stop mode lies outside 0 to 6 or the column group outside 0 to 8;
// the finance window's trade mode or loan term is not 0 or 1, its stock
// lies outside 0 to 62, its property group outside 0 to 9, or its property
// marker is neither -1 (none) nor an entry of the marker list.
[[nodiscard]] int CheckWindowBlock(std::span<const std::uint8_t> in, int wideFlag, std::int32_t layoutVersion);

// ------------------------------------------------------------ section 4
// The weather (sim/Weather.h) with 32 reserved bytes.
inline constexpr std::size_t kWeatherBlockSize = kWeatherSectionSize;
std::size_t GetWeatherBlockSize();
[[nodiscard]] int SaveWeatherBlock(std::span<std::uint8_t> out);
[[nodiscard]] int LoadWeatherBlock(std::span<const std::uint8_t> in);

// ------------------------------------------------------- sections 5 and 6
// The stocks and the dated payments (sim/Payments.h), each with its 32
// reserved bytes.
std::size_t GetStocksBlockSize();
[[nodiscard]] int SaveStocksBlock(std::span<std::uint8_t> out);
[[nodiscard]] int LoadStocksBlock(std::span<const std::uint8_t> in);
std::size_t GetPaymentsBlockSize();
[[nodiscard]] int SavePaymentsBlock(std::span<std::uint8_t> out);
[[nodiscard]] int LoadPaymentsBlock(std::span<const std::uint8_t> in);

// ------------------------------------------------------------ section 7
// The property grid and the land prices (sim/PropertyGrid.h, which also
// holds the passenger pool's and yearly tallies' bytes), with 32 reserved
// bytes.
std::size_t GetPropertyBlockSize();
[[nodiscard]] int SavePropertyBlock(std::span<std::uint8_t> out);
[[nodiscard]] int LoadPropertyBlock(std::span<const std::uint8_t> in);

// ------------------------------------------------------------ section 8
// The company accounts (sim/CompanyAccounts.h) with 32 reserved bytes.
std::size_t GetFinanceBlockSize();
[[nodiscard]] int SaveFinanceBlock(std::span<std::uint8_t> out);
[[nodiscard]] int LoadFinanceBlock(std::span<const std::uint8_t> in);

// ------------------------------------------------------- reserved areas
// The reserved areas of the sections: zero from start-up, filled from a
// loaded file and written back unchanged by the next save, so that a file
// of a later version keeps what it stored there. Each area has a buffer of
// its own. (Section 2's reserved values travel with the clock's block.)
using SaveReserveArea = std::array<std::uint8_t, 32>;
struct SaveReserveRecord {
    std::array<std::uint32_t, 5> windowWordsA{}; // section 3
    std::array<SaveReserveArea, 3> windowAreasA{};
    std::array<std::uint32_t, 8> windowWordsB{};
    std::array<std::uint32_t, 7> windowWordsC{};
    SaveReserveArea windowAreaB{};
    SaveReserveArea weather{};  // section 4
    SaveReserveArea stocks{};   // section 5
    SaveReserveArea payments{}; // section 6
    SaveReserveArea property{}; // section 7
    SaveReserveArea finance{};  // section 8
};
extern SaveReserveRecord SaveReserve;

// Back to start-up: the window block's carried values, the property
// and land-price grids and every reserve buffer zero. With keepPropertyGrids
// the two grids (nearly two megabytes) are left as they are.
void ResetSaveSectionStores(bool keepPropertyGrids = false);
