#pragma once
// The items of the construction palettes (windows 90 and 91): the fields of
// an item record of ItemDataTable, how many items each group offers, the
// layout of a group's items onto the palette's item controls (with the
// lookup from a control back to its item), an item's preview panel and list
// button, and the track piece icons of group 56.
//
// A record that the layout finds broken is repaired in memory only: the
// item file is read, never written back.
//
// Main thread only; the drawers inside the frame's scene.
#include "ui/ItemData.h"

#include <array>
#include <cstdint>
#include <optional>

// The fields of one 64-byte item record (little-endian 32-bit values but
// for the state byte and the two rows of signed direction bytes).
struct PaletteItemFields {
    std::int32_t used = 0; // 1 valid
    std::int32_t x = 0;    // place in the palette
    std::int32_t y = 0;
    std::int32_t extentX = 0; // half of it is added to x and y
    std::int32_t extentY = 0;
    std::int32_t pictureWidth = 0;
    std::int32_t pictureHeight = 0;
    std::int8_t state = 0;               // the direction in which the item is offered
    std::array<std::int8_t, 4> shiftX{}; // per view direction, added to the preview position
    std::array<std::int8_t, 4> shiftY{};
    std::int32_t previewX = 0; // the picture's place in the preview
    std::int32_t previewY = 0;
    std::int32_t areaWidth = 0; // the preview's picture area
    std::int32_t areaHeight = 0;
    friend bool operator==(const PaletteItemFields&, const PaletteItemFields&) = default;
};
inline constexpr std::int32_t kItemUsed = 1;

PaletteItemFields ReadItemFields(const ItemRecord& record);
// Writes the fields; bytes of the record that no field covers are kept.
void WriteItemFields(ItemRecord& record, const PaletteItemFields& fields);

// The groups: 0-44 structure categories, 45-55 the track families 0-10,
// 56 the special track pieces (icons), 57 the station kinds.
inline constexpr int kFirstTrackGroup = 45;
inline constexpr int kLastTrackGroup = 55;
inline constexpr int kTrackIconGroup = 56;
inline constexpr int kStationKindGroup = 57;
inline constexpr int kLastStructureGroup = 44;
// An item button's name starts this many pixels right of its left edge.
inline constexpr int kItemNameInsetX = 4;

// The items a group offers: the structure table's count for 0-44 (0 without
// a table), the fixed counts for 45-57, 0 for any other group.
int PaletteItemCount(int group);
// True when the layout would reset the record.
bool IsBrokenItemRecord(const PaletteItemFields& fields);

// The two ranges of item controls and the lookup of (group, item) per
// control, by palette mode (0 or 1) and row (the palette's tab).
inline constexpr int kFirstItemControl = 863;
inline constexpr int kFirstItemControlLast = 939;
inline constexpr int kSecondItemControl = 994;
inline constexpr int kSecondItemControlLast = 1043;
inline constexpr int kFirstRangeItems = kFirstItemControlLast - kFirstItemControl + 1;    // 77
inline constexpr int kSecondRangeItems = kSecondItemControlLast - kSecondItemControl + 1; // 50
inline constexpr int kPaletteModes = 2;
inline constexpr int kPaletteRows = 6;
inline constexpr int kMaxItemsLaidOut = kItemsPerGroup;

struct PaletteItemSlot {
    std::int16_t group = -1; // −1: no item on the control
    std::int16_t item = -1;
    friend bool operator==(const PaletteItemSlot&, const PaletteItemSlot&) = default;
};
template<int N>
using PaletteSlotRows = std::array<std::array<std::array<PaletteItemSlot, N>, kPaletteRows>, kPaletteModes>;
struct PaletteItemLookupRecord {
    PaletteSlotRows<kFirstRangeItems> first;
    PaletteSlotRows<kSecondRangeItems> second;
};
extern PaletteItemLookupRecord PaletteItemLookup;
// The slot a control was laid out for; (−1, −1) for none or arguments
// outside the ranges.
PaletteItemSlot FindPaletteItem(int mode, int row, int control);
// Empties one row's lookup of the range the control lies in.
void ClearPaletteItemRow(int mode, int row, int firstControl);

// Lays the group's items out from control `first` on (repairing broken
// records); the group's item count (at most 32 laid out), 0 when it has none.
int LayoutPaletteItems(int mode, int row, int first, int baseY, int group, int baseX);

// The piece code of a track item (groups 45-55); −1 for none.
int TrackPieceCodeOfItem(int group, int item);

// The preview panel of an item in the control's rectangle.
void DrawPaletteItemPreview(int control, int group, int item, int rotation, int viewDirection, int alpha);
void DrawPaletteItemPreviewSimple(int control, int group, int item, int alpha);
// The list button of an item relative to the control's rectangle.
void DrawPaletteItemButton(int control, int group, int item, int alpha, int rotation);
void DrawPaletteItemButtonSimple(int control, int group, int item, int alpha);
// The same in a rectangle inside the window (screen pixels, before the main
// bar's slide).
void DrawPaletteItemButtonAt(int left, int top, int width, int height, int group, int item, int alpha, int rotation);
// The button rectangle of a record (window-relative): its place plus half
// its extent, half the picture's size.
struct PaletteItemRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PaletteItemRect&, const PaletteItemRect&) = default;
};
PaletteItemRect ItemButtonRect(const PaletteItemFields& fields);
// The area, inside the control's window, where the preview draws the
// item's picture: the record's preview place shifted for the view
// direction, its picture area in size; none where the preview draws no
// picture (group 0's empty grid, an unused record, a control or an item
// outside the tables).
std::optional<PaletteItemRect> PaletteItemPictureArea(int control, int group, int item, int viewDirection);
// Puts the preview's picture control on that area, not hittable, before
// the palette paints; leaves it where it is when there is none.
void PlacePaletteItemPicture(int pictureControl, int control, int group, int item, int viewDirection);

// The name of an item (the first text of its pair in table A); null
// outside the table.
const char16_t* PaletteItemName(int group, int item);
// The direction in which an item is offered (its record's state byte); 0
// outside the table.
int PaletteItemState(int group, int item);
// A control's inclusive rectangle inside a window drawn at (x, y).
void PaletteControlBox(int id, int x, int y, int& left, int& top, int& right, int& bottom);
// A palette tab's item list: every laid-out control from first to last
// (those with flags) drawn moved by scrollY, pressed when its index from
// first is `selected`, with its item's button picture at pictureAlpha; the
// pictures are clipped to the list control's box.
void DrawPaletteItemList(int palette, int tab, int first, int last, int listControl, int x, int y, int scrollY,
    int selected, int alpha, int pictureAlpha);

// The one or two track piece sprites of icon kind 0-15.
inline constexpr int kTrackIconKinds = 16;
struct TrackIconPieces {
    std::int16_t first = 0;
    std::int16_t second = 0; // 0: one sprite
};
extern const std::array<TrackIconPieces, kTrackIconKinds> TrackIconPieceTable;
void DrawTrackPieceIcons(int kind, int view, int x, int y, float scale);
// The piece code of a palette icon index (the reverse of
// CommandToIconIndex); 0 outside 0-15.
int IconIndexToPieceCode(int index);
