#pragma once
// The lists of the windows: scrolling and row selection.
//
// Thirteen windows show a scrolling list: a column of rows, an up and a down
// arrow, a track and a thumb. A list's scroll index (rows, or pixels for the
// file list and the two palette lists) lives in the scroll field of its
// thumb control; the thumb's y follows it. The train rows are selected the
// same way in the train list, the train windows, the points list and the
// station timetable (with Shift and Ctrl), and so are the play list's rows.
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
// The platform lines of the station the timetable edits: its subtype + 1
// as the pick on the map found it, or as a saved game holds it. It indexes
// five-line tables: read it through StationLines(), which keeps it to 1 to 5.
extern int32_t StationLineCount;
int StationLines();
// The anchor of Shift ranges in the per-line selection (slot × lines +
// line), and the platform line of the focused cell.
extern int32_t LineSelectionAnchor;
extern int32_t SelectedLine;

// The lists, in the order of their thumbs.
enum class ListId : int {
    PointsTrains,
    Timetable,
    TrainList,
    BuildPalette,
    StructurePalette,
    StockList,
    LoanList,
    PropertyList,
    OptionList,
    VehicleCatalog,
    FileList,
    ShortcutList,
    Playlist,
};
inline constexpr int kListCount = 13;

// A list's controls: the list, its window, thumb (the track, up and down
// arrows are the three ids before it), the thumb's top y and the arrows'
// step. Each family declares the bars of its lists; the layer's class
// table gathers them in the lists' order.
struct ListScrollBar {
    ListId list;
    int window;
    int thumb;
    int thumbBase;
    int arrowStep; // 16 for the lists that count pixels
    int Track() const { return thumb - 3; }
    int Up() const { return thumb - 2; }
    int Down() const { return thumb - 1; }
};
// Most lists' thumb top, and the arrow step of the lists that count pixels.
inline constexpr int kListThumbBase = 54;
inline constexpr int kListPixelStep = 16;
// The bar of a list (the families declare them; the class table gathers
// them).
const ListScrollBar& ListScrollBarOf(ListId list);
// The list's index range 0 .. upperEnd (below 0: the list fits, index 0)
// and the thumb's pixels per index step.
struct ListRange {
    int32_t upperEnd;
    float step;
};
ListRange ListRangeOf(ListId list);
// The list whose thumb is the control, or -1.
int ListOfThumb(int control);

// The index clamped to its range and the thumb placed by it.
void UpdateScrollThumb(ListId list);
void UpdateScrollThumbTrackTool();
void UpdateScrollThumbTimetable();
void UpdateScrollThumbTrainList();
void UpdateScrollThumbBuildPalette();
void UpdateScrollThumbStructurePalette();
void UpdateScrollThumbStockListC(); // stocks
void UpdateScrollThumbStockListB(); // loans
void UpdateScrollThumbStockListA(); // properties
void UpdateScrollThumbOptionList();
void UpdateScrollThumbVehicleCatalog();
void UpdateScrollThumbFileList();
void UpdateScrollThumbShortcutList();
void UpdateScrollThumbPlaylist();

// The list's scroll commands: the up and down arrows and a click on the
// track (the thumb moves under the pointer). True when the id was one of
// them.
bool ScrollListCommand(ListId list, int id);
// A wheel turn over the list's window: one step (16 pixels) towards the
// start for "up"; the id becomes 0, ending the dispatch.
void ScrollListByWheel(ListId list, int& id);
// A dragged thumb's new y read back as the list's index (the lists without a
// fixed factor), then the thumb update.
void TakeThumbPosition(ListId list);

// Bringing a selection into view.
void ScrollTrainListToSelectedTrain();
void ScrollPointsListToSelectedTrain();
void ScrollTimetableToSelection();
void ScrollPlaylistToCurrentTrack();
void SelectVehicleInCatalogList();
void ShowSelectedTrainInCatalog();

// A train row picked by a click in its window (owner): alone, with Ctrl
// added or taken away, with Shift the range from the focused train.
void SelectTrainRows(int slot, int ownerWindow);
// The same for the cells (slot × lines + line) of the per-line timetable.
void SelectTrainLineCells(int cell);
// The play list's rows.
void SelectPlaylistRows(int position);
void ClearPlaylistSelection();

// The line flags of a row; the second only while each platform line has its
// own timetable.
void SetTrainLineRow(uint8_t value, int slot);
void SetTrainLineRowWhenPerLine(uint8_t value, int slot);
// Every row's five line flags take the row's own selection flag.
void CopyTrainSelectionToLines();
void ClearTrainLineSelection();
void ClearTrainSelection();
