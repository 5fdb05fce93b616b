#pragma once
// The lists of the windows: scrolling and row selection.
//
// PLACEHOLDER(U22) until the list operations are built: the selections exist,
// but nothing selects rows yet; the operations marked below do nothing.
#include <array>
#include <cstdint>

inline constexpr int kTrainListRows = 60;
inline constexpr int kPlatformLinesPerRow = 5;
// The train list's selected rows, one per train slot (1 selected), and the
// selected platform lines of each row (read while each platform line has its
// own timetable).
struct ListSelectionRecord {
    std::array<uint8_t, kTrainListRows> trainRows{};
    std::array<std::array<uint8_t, kPlatformLinesPerRow>, kTrainListRows> trainLines{};
};
extern ListSelectionRecord ListSelectionArrays;

// The rows a list shows at once (the points and station lists, the finance
// window's property list).
inline constexpr int32_t kStartListVisibleRows = 12;
extern int32_t ListVisibleRows;

// PLACEHOLDER(U22) a train row picked as by a click in its window: selects the
// row (and with it the train). Does nothing yet.
void SelectTrainRows(int slot, int ownerWindow);

// PLACEHOLDER(U22) the thumb updaters: each will clamp its list's first row to
// the list's range and place the thumb; they do nothing yet.
void UpdateScrollThumbStockListA();

// Every row's five line flags take the row's own selection flag.
void CopyTrainSelectionToLines();

// The catalogue list's selection follows the selected vehicle.
void SelectVehicleInCatalogList();
// The play list window's rows: none selected; scrolled to the current track.
void ClearPlaylistSelection();
void ScrollPlaylistToCurrentTrack();
