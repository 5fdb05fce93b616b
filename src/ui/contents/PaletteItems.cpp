/*
 * Keeps the palettes' items and draws them. An item's layout is a packed byte record in
 * ItemDataTable, which the read and write functions turn into fields and back. Laying out a group
 * repairs its broken records, places the item buttons and notes in PaletteItemLookup which group
 * and item a control shows; the list drawer later looks up that note to draw the button. Previews
 * and buttons share one picture painter that chooses the drawing by group. A row must therefore be
 * laid out before its list is drawn, and cleared when its old items should not stay.
 */
#include "ui/ControlHits.h"
#include "ui/contents/PaletteItems.h"

#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "world/CostTable.h"
#include "text/LanguageText.h"
#include "ui/ControlTable.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/Panels.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"
#include "world/BuildTool.h"
#include "world/SpecialTrackPrices.h"
#include "world/StructureTable.h"
#include "world/TypeClassification.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <optional>
#include <span>

// Filled by LayoutPaletteItems, emptied by ClearPaletteItemRow and read through FindPaletteItem;
// the list drawer takes a slot with a group below 0 as empty.
PaletteItemLookupRecord PaletteItemLookup{};

// Named, not anonymous: the folder compiles in unity groups, where the
// helpers of its files would meet.
namespace palette_items {

// Byte offsets of the record's fields.
constexpr std::size_t kUsedAt = 0, kXAt = 4, kYAt = 8, kExtentXAt = 12, kExtentYAt = 16, kPictureWidthAt = 20,
                      kPictureHeightAt = 24, kShiftXAt = 29, kShiftYAt = 33, kPreviewXAt = 40, kPreviewYAt = 44,
                      kAreaWidthAt = 48, kAreaHeightAt = 52;
// The state byte sits between the picture height (24 to 27) and the direction shifts (29 to 32 for
// x, 33 to 36 for y), so moving it would make fields overlap.
static_assert(kItemStateByte == 28);

// The fixed item counts of groups 45-57.
constexpr std::array<int, 13> kFixedItemCounts = {12, 8, 8, 8, 3, 8, 2, 2, 2, 4, 4, 16, 4};

// The limits of a sound record: a record past any of them is reset.
constexpr int kPlaceLimit = 1'400;
constexpr int kExtentLimit = 400;
constexpr int kStateLimit = 3;
// The default place of a repaired item: a row of five, 20 pixels apart.
constexpr int kDefaultStep = 20;
constexpr int kDefaultPerRow = 5;
constexpr int kDefaultTop = 100;
constexpr int kDefaultPictureSize = 64;
constexpr int kDefaultPreviewX = 16;
constexpr int kDefaultPreviewY = 120;

// Colours and places of the list button.
constexpr std::uint32_t kButtonStrip = 0x3A5D76;
constexpr int kButtonStripHeight = 15;
constexpr std::uint32_t kButtonName = 0x606068;
constexpr std::uint32_t kButtonAmount = 0x808090;
constexpr int kAmountRightInset = 9;
constexpr int kAmountAboveBottom = 16;
constexpr int kNameInsetX = kItemNameInsetX;
constexpr int kNameInsetY = 2;
// The storeyed groups and the half-size group.
constexpr int kTowerGroup = 7, kTallTowerGroup = 8, kSmallPictureGroup = 34;
constexpr int kStoreyStep = 33;
constexpr int kStoreyHalfGap = 38, kStoreyHalfGapTurned = -24;
constexpr int kFloorsGroupA = 19, kFloorsGroupB = 20;
// The selector of the item names (the button's text of the pair).
constexpr int kItemNameSelector = 1;

// Puts the value together from single bytes, lowest first, so neither the alignment of the offset
// nor the byte order of the machine matters: the bytes 78 05 00 00 (hex) read as 1400, four times
// FF as −1.
static std::int32_t ReadI32(const ItemRecord& r, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v |= std::uint32_t(r[at + i]) << (8 * i);
    return std::int32_t(v);
}

// The reverse of ReadI32; the shifts work on the unsigned value, so a negative number is split
// into the same bytes it is read from.
static void WriteI32(ItemRecord& r, std::size_t at, std::int32_t value) {
    const auto v = std::uint32_t(value);
    for (std::size_t i = 0; i < 4; ++i) r[at + i] = std::uint8_t(v >> (8 * i));
}

static const CStructureTable* Structures() { return SingletonTable.structureTable; }

static bool InFirstRange(int control) { return control >= kFirstItemControl && control <= kFirstItemControlLast; }
static bool InSecondRange(int control) { return control >= kSecondItemControl && control <= kSecondItemControlLast; }
static bool ValidModeRow(int mode, int row) {
    return mode >= 0 && mode < kPaletteModes && row >= 0 && row < kPaletteRows;
}

// Null means that the control cannot hold an item in this mode and row. The column is the
// control's distance from the start of its own range, so the two ranges never share a slot.
static PaletteItemSlot* SlotOf(int mode, int row, int control) {
    if (!ValidModeRow(mode, row)) return nullptr;
    if (InFirstRange(control))
        return &PaletteItemLookup.first[std::size_t(mode)][std::size_t(row)][std::size_t(control - kFirstItemControl)];
    if (InSecondRange(control))
        return &PaletteItemLookup
                    .second[std::size_t(mode)][std::size_t(row)][std::size_t(control - kSecondItemControl)];
    return nullptr;
}

// Tests only the bounds of the item table. An item can pass here and still lie beyond
// PaletteItemCount of its group.
static bool ValidItem(int group, int item) {
    return group >= 0 && group < kItemGroupCount && item >= 0 && item < kItemsPerGroup;
}

static PaletteItemFields FieldsOf(int group, int item) {
    return ReadItemFields(ItemDataTable[std::size_t(group)][std::size_t(item)]);
}

// The screen rectangle of a control inside its owner window: the window's
// animated place, the main bar's slide added.
struct PanelRect {
    int left = 0, top = 0, width = 0, height = 0;
};
static PanelRect ControlPanel(int control) {
    const UiControlRecord& c = UiControlTable[std::size_t(control)];
    int x = 0, y = 0;
    // A control whose owner is no window id keeps the origin 0, 0, so its own place is taken as
    // the screen place.
    if (IsWindowId(c.owner)) {
        const WindowRecord& w = WindowTable[std::size_t(c.owner)];
        x = w.x + w.slideX;
        y = w.y + w.slideY;
    }
    // MainBarSlide() is not part of this result; the drawers below add it themselves where they
    // set a viewport or place a picture.
    return {x + c.x, y + c.y, c.width, c.height};
}

static bool IsValidControl(int id) { return id >= 0 && id < kControlCount; }

// One item's picture at a screen point (the point the structure drawers
// anchor their pictures at), by the item's kind.
static void DrawItemPicture(int group, int item, int rotation, int view, int x, int y, float scale) {
    // The groups are tested in rising order, so each test needs only an upper bound; what is left
    // after the track icons is drawn as a station with the item as its kind.
    if (group <= kLastStructureGroup) {
        if (group == kTowerGroup || group == kTallTowerGroup) {
            // The storeys stand above the base piece, 33 pixels apart, each
            // as two halves placed by the view direction.
            const int storeys = group == kTowerGroup ? 3 : 4;
            // An odd view direction takes the negative gap, which swaps the two halves: they stand
            // 19 pixels left and right of the middle, or 12 with the sides exchanged.
            const int half = (view & 1) != 0 ? kStoreyHalfGapTurned : kStoreyHalfGap;
            DrawStructurePicture(group, item, rotation, x, y, scale);
            for (int s = 1; s <= storeys; ++s) {
                // The height is scaled as a whole and then cut to an integer, so rounding does not
                // add up from storey to storey: storey 3 at scale 0.5 stands 49 pixels (99 × 0.5)
                // above the base.
                const int sy = y - int(float(kStoreyStep * s) * scale);
                DrawStructurePicture(group, item, rotation, x - int(float(half / 2) * scale), sy, scale);
                DrawStructurePicture(group, item, rotation, x + int(float(half / 2) * scale), sy, scale);
            }
            return;
        }
        DrawStructurePicture(group, item, rotation, x, y, scale);
        return;
    }
    if (group <= kLastTrackGroup) {
        const int code = TrackPieceCodeOfItem(group, item);
        // View and rotation add up and wrap within four directions: view 3 with rotation 2 gives
        // 1. A negative code means the item is no track piece and draws nothing.
        if (code >= 0) DrawTrackPieceSprite(code, (view + rotation) & 3, x, y, scale);
        return;
    }
    if (group == kTrackIconGroup) {
        DrawTrackPieceIcons(item, (view + rotation) & 3, x, y, scale);
        return;
    }
    // The station kinds, each with a platform count and length that show
    // the kind in the preview's area.
    static constexpr std::array<int, 4> kStationLines = {2, 2, 2, 1};
    static constexpr std::array<int, 4> kStationLength = {3, 3, 3, 2};
    // The range test also protects the two arrays above, which have four entries each.
    if (CTileRenderer* renderer = SingletonTable.tileRenderer; renderer && item >= 0 && item < 4)
        DrawStationPicture(*renderer, item, kStationLines[std::size_t(item)], kStationLength[std::size_t(item)],
            (view + rotation) & 3, x, y, scale, 0);
}

} // namespace palette_items


PaletteItemFields ReadItemFields(const ItemRecord& r) {
    using namespace palette_items;
    PaletteItemFields f;
    f.used = ReadI32(r, kUsedAt);
    f.x = ReadI32(r, kXAt);
    f.y = ReadI32(r, kYAt);
    f.extentX = ReadI32(r, kExtentXAt);
    f.extentY = ReadI32(r, kExtentYAt);
    f.pictureWidth = ReadI32(r, kPictureWidthAt);
    f.pictureHeight = ReadI32(r, kPictureHeightAt);
    // The byte is signed: FF reads as −1. States can thus be negative, which is why the check for
    // broken records takes the absolute value.
    f.state = std::int8_t(r[kItemStateByte]);
    // One shift per view direction, as signed bytes from −128 to 127.
    for (std::size_t d = 0; d < 4; ++d) {
        f.shiftX[d] = std::int8_t(r[kShiftXAt + d]);
        f.shiftY[d] = std::int8_t(r[kShiftYAt + d]);
    }
    f.previewX = ReadI32(r, kPreviewXAt);
    f.previewY = ReadI32(r, kPreviewYAt);
    f.areaWidth = ReadI32(r, kAreaWidthAt);
    f.areaHeight = ReadI32(r, kAreaHeightAt);
    return f;
}

// Writes exactly the fields ReadItemFields reads. Bytes 37 to 39 belong to none of them and keep
// their value.
void WriteItemFields(ItemRecord& r, const PaletteItemFields& f) {
    using namespace palette_items;
    WriteI32(r, kUsedAt, f.used);
    WriteI32(r, kXAt, f.x);
    WriteI32(r, kYAt, f.y);
    WriteI32(r, kExtentXAt, f.extentX);
    WriteI32(r, kExtentYAt, f.extentY);
    WriteI32(r, kPictureWidthAt, f.pictureWidth);
    WriteI32(r, kPictureHeightAt, f.pictureHeight);
    r[kItemStateByte] = std::uint8_t(f.state);
    for (std::size_t d = 0; d < 4; ++d) {
        r[kShiftXAt + d] = std::uint8_t(f.shiftX[d]);
        r[kShiftYAt + d] = std::uint8_t(f.shiftY[d]);
    }
    WriteI32(r, kPreviewXAt, f.previewX);
    WriteI32(r, kPreviewYAt, f.previewY);
    WriteI32(r, kAreaWidthAt, f.areaWidth);
    WriteI32(r, kAreaHeightAt, f.areaHeight);
}

// Structure groups are counted from the structure table and give 0 while there is none; the other
// groups have fixed counts, with kFirstTrackGroup at index 0. A group outside both ranges has no
// items.
int PaletteItemCount(int group) {
    using namespace palette_items;
    if (group >= 0 && group <= kLastStructureGroup) {
        const CStructureTable* types = Structures();
        return types ? std::clamp(types->GetCategoryCount(group), 0, 255) : 0;
    }
    if (group >= kFirstTrackGroup && group < kItemGroupCount)
        return kFixedItemCounts[std::size_t(group - kFirstTrackGroup)];
    return 0;
}

// The limits themselves still pass: x = 1400 is kept, 1401 is broken. The values are widened to 64
// bits first because the smallest 32-bit number has no positive counterpart.
bool IsBrokenItemRecord(const PaletteItemFields& f) {
    using namespace palette_items;
    // The direction bytes are signed bytes and cannot leave their range.
    return f.used != kItemUsed || std::abs(std::int64_t(f.x)) > kPlaceLimit ||
        std::abs(std::int64_t(f.y)) > kPlaceLimit || std::abs(std::int64_t(f.extentX)) > kExtentLimit ||
        std::abs(std::int64_t(f.extentY)) > kExtentLimit || std::abs(int(f.state)) > kStateLimit;
}

// Returns a copy, and a default slot for a place outside the lookup, so callers need no range
// check of their own.
PaletteItemSlot FindPaletteItem(int mode, int row, int control) {
    using namespace palette_items;
    const PaletteItemSlot* slot = SlotOf(mode, row, control);
    return slot ? *slot : PaletteItemSlot{};
}

// The control only chooses which of the two ranges is emptied; the whole row goes, not just the
// slots from that control on. Laying out a shorter group overwrites only the slots it uses, so
// without this the rest of a longer group would stay findable.
void ClearPaletteItemRow(int mode, int row, int firstControl) {
    using namespace palette_items;
    if (!ValidModeRow(mode, row)) return;
    if (InFirstRange(firstControl)) PaletteItemLookup.first[std::size_t(mode)][std::size_t(row)].fill({});
    if (InSecondRange(firstControl)) PaletteItemLookup.second[std::size_t(mode)][std::size_t(row)].fill({});
}

// Returns the group's full item count, which can be more than were laid out. With no items it
// returns before touching a slot or a control, so an earlier layout stays as it was.
int LayoutPaletteItems(int mode, int row, int first, int baseY, int group, int baseX) {
    using namespace palette_items;
    const int count = PaletteItemCount(group);
    if (count <= 0) return 0;
    const int laid = std::min(count, kMaxItemsLaidOut);
    for (int i = 0; i < laid; ++i) {
        ItemRecord& record = ItemDataTable[std::size_t(group)][std::size_t(i)];
        PaletteItemFields f = ReadItemFields(record);
        if (IsBrokenItemRecord(f)) {
            // The repair starts from fresh fields and sets a usable place and picture size; what
            // is not set here keeps the defaults of PaletteItemFields and nothing of the broken
            // record.
            PaletteItemFields repaired;
            repaired.used = kItemUsed;
            repaired.x = baseX + kDefaultStep * i;
            repaired.y = baseY + (i / kDefaultPerRow) * kDefaultStep + kDefaultTop;
            repaired.pictureWidth = repaired.pictureHeight = kDefaultPictureSize;
            const CStructureTable* types = Structures();
            // The sizes are asked only once the table has a record for the item; otherwise the 64
            // by 64 default stands.
            if (group <= kLastStructureGroup && types && types->GetRecord(group, i)) {
                repaired.pictureWidth = types->GetPartSizeX(group, i, 0);
                repaired.pictureHeight = types->GetPartSizeY(group, i, 0);
            }
            repaired.previewX = kDefaultPreviewX;
            repaired.previewY = kDefaultPreviewY;
            repaired.areaWidth = repaired.pictureWidth;
            repaired.areaHeight = repaired.pictureHeight;
            // The repair goes back into the item table, so previews and later layouts read the
            // same sound record.
            WriteItemFields(record, repaired);
            f = repaired;
        }
        const int control = first + i;
        PaletteItemSlot* slot = SlotOf(mode, row, control);
        // A control outside both ranges is passed over before UiControlTable is indexed with it;
        // the item's record may already have been repaired by then.
        if (!slot) continue;
        UiControlRecord& c = UiControlTable[std::size_t(control)];
        const PaletteItemRect r = ItemButtonRect(f);
        c.x = r.x;
        c.y = r.y;
        c.width = r.width;
        c.height = r.height;
        c.flags = kControlHittable;
        *slot = {std::int16_t(group), std::int16_t(i)};
    }
    return count;
}

// The button has half the size of the picture and is moved by half the extent: x 10, extent 30 and
// a picture 64 wide give x 25 and width 32. Odd values lose their fraction.
PaletteItemRect ItemButtonRect(const PaletteItemFields& f) {
    using namespace palette_items;
    return {f.x + f.extentX / 2, f.y + f.extentY / 2, f.pictureWidth / 2, f.pictureHeight / 2};
}

// The item is passed on as the kind and the group's distance from the first track group as the
// second value. The result −1 tells the painter to draw nothing.
int TrackPieceCodeOfItem(int group, int item) {
    using namespace palette_items;
    if (group < kFirstTrackGroup || group > kLastTrackGroup || item < 0 || item >= PaletteItemCount(group)) return -1;
    return TrackTypeForKind(item, group - kFirstTrackGroup);
}

// Where an item's picture stands in its preview: the record's preview place
// shifted for the view direction.
static void PreviewPicturePlace(const PaletteItemFields& f, int view, int& px, int& py) {
    // The mask keeps the index within 0 to 3 for negative directions as well: −1 becomes 3.
    px = f.previewX + f.shiftX[std::size_t(view & 3)];
    py = f.previewY + f.shiftY[std::size_t(view & 3)];
}

// The area is relative to the same origin as the control's own place and not to the screen, so it
// can be copied into another control of the same window. Group 0 has no area because its preview
// is only the grid.
std::optional<PaletteItemRect> PaletteItemPictureArea(int control, int group, int item, int viewDirection) {
    using namespace palette_items;
    if (!IsValidControl(control) || !ValidItem(group, item) || group == 0) return std::nullopt;
    const PaletteItemFields f = FieldsOf(group, item);
    if (f.used != kItemUsed) return std::nullopt;
    int px = 0, py = 0;
    PreviewPicturePlace(f, viewDirection, px, py);
    const UiControlRecord& c = UiControlTable[std::size_t(control)];
    return PaletteItemRect{c.x + px, c.y + py, f.areaWidth, f.areaHeight};
}

// When there is no area the picture control keeps its former place and flags, so a caller that
// needs it gone must see to that itself.
void PlacePaletteItemPicture(int pictureControl, int control, int group, int item, int viewDirection) {
    const std::optional<PaletteItemRect> area = PaletteItemPictureArea(control, group, item, viewDirection);
    if (!area || !palette_items::IsValidControl(pictureControl)) return;
    UiControlRecord& picture = UiControlTable[std::size_t(pictureControl)];
    picture.x = area->x;
    picture.y = area->y;
    picture.width = area->width;
    picture.height = area->height;
    // With flags 0 the control serves only as a record of the area and takes no hits.
    picture.flags = 0;
}

void DrawPaletteItemPreview(int control, int group, int item, int rotation, int viewDirection, int alpha) {
    using namespace palette_items;
    if (!IsValidControl(control) || !ValidItem(group, item)) return;
    const PanelRect panel = ControlPanel(control);
    const int view = viewDirection & 3;
    // Group 0 draws an empty grid, placed by the preview position in its first record.
    if (group == 0) {
        const PaletteItemFields f = FieldsOf(0, 0);
        DrawIsoGrid(f.previewX, panel.width, panel.left, panel.top, panel.height, f.previewY, alpha);
        return;
    }
    const PaletteItemFields f = FieldsOf(group, item);
    int px = 0, py = 0;
    PreviewPicturePlace(f, view, px, py);
    // The grid gets the same shifted point as the picture, so both move together when the view
    // turns. It is drawn even if the record is not in use.
    DrawIsoGrid(px, panel.width, panel.left, panel.top, panel.height, py, alpha);
    if (f.used != kItemUsed) return;
    const SavedViewport kept;
    // The clip leaves out the panel's edge of one pixel on each side: a panel 200 wide gives 198.
    // If nothing of it remains visible, the picture is skipped.
    if (!SetViewportClipped(panel.left + MainBarSlide() + 1, panel.top + 1, panel.width - 2, panel.height - 2)) return;
    const float scale = group == kSmallPictureGroup ? 0.5f : 1.0f;
    DrawItemPicture(group, item, rotation, view, panel.left + MainBarSlide() + px, panel.top + py, scale);
}

void DrawPaletteItemPreviewSimple(int control, int group, int item, int alpha) {
    DrawPaletteItemPreview(control, group, item, 0, 0, alpha);
}

// Draws at the control's stored place. A scrolled list calls the variant below with explicit
// coordinates, because the scroll offset is not in the control record.
void DrawPaletteItemButton(int control, int group, int item, int alpha, int rotation) {
    using namespace palette_items;
    if (!IsValidControl(control)) return;
    const PanelRect panel = ControlPanel(control);
    DrawPaletteItemButtonAt(panel.left, panel.top, panel.width, panel.height, group, item, alpha, rotation);
}

void DrawPaletteItemButtonAt(int left, int top, int width, int height, int group, int item, int alpha, int rotation) {
    using namespace palette_items;
    if (group == 0 || !ValidItem(group, item) || width <= 0 || height <= 0) return;
    // Right and bottom are inclusive: left 10 and width 50 end at 59.
    const int right = left + width - 1, bottom = top + height - 1;
    DrawFrameRect(kButtonFrame, alpha, left, top, right, bottom);
    // Item 0 has no strip. The others get one of at most 15 pixel rows below the upper edge, cut
    // short of the lower edge on a low button, at a tenth of the alpha (255 gives 25).
    if (item >= 1)
        DrawFillRectScreen(
            kButtonStrip, alpha / 10, left + 1, top + 1, right - 1, std::min(bottom - 1, top + kButtonStripHeight));

    // The half-size preview, the name and the amounts, clipped to the
    // button: a name wider than its cell is cut at the cell's edge instead of
    // running over its neighbours (the chosen item's whole name shows in the
    // palette's cost panel).
    const SavedViewport kept;
    if (!SetViewportClipped(left + MainBarSlide() + 1, top + 1, width - 2, height - 2)) return;
    const PaletteItemFields f = FieldsOf(group, item);
    // Half the scale the large preview uses for the same group: 0.25 against 0.5 for the small
    // picture group, 0.5 against 1 for the rest.
    const float scale = group <= kLastStructureGroup && group != kSmallPictureGroup ? 0.5f
        : group == kSmallPictureGroup                                               ? 0.25f
                                                                                    : 0.5f;
    // A track piece's sprite has its top left at the point it is drawn at,
    // and the button is the item's picture at half size: the half-size piece
    // starts at the button's corner. The preview position is the large
    // preview's, which would put the piece past a track button's edge.
    const bool trackPicture = group >= kFirstTrackGroup && group <= kTrackIconGroup;
    const int pictureX = trackPicture ? 0 : int(float(f.previewX) * scale);
    const int pictureY = trackPicture ? 0 : int(float(f.previewY) * scale);
    // The view is fixed at 0 and no direction shift is added, so the button looks the same however
    // the map is turned; only the rotation passed in changes it.
    DrawItemPicture(group, item, rotation, 0, left + MainBarSlide() + pictureX, top + pictureY, scale);

    const std::span<const char16_t* const> names = GetStringTableA();
    // Each item has two neighbouring strings. The button takes the odd entry and PaletteItemName
    // the even one. The size test below guards against a table shorter than the items.
    const std::size_t entry = std::size_t((group * kItemsPerGroup + item) * 2 + kItemNameSelector);
    if (entry < names.size() && names[entry])
        DrawTextAt(FontKindAuto, names[entry], left + kNameInsetX, top + kNameInsetY, 0, alpha, kButtonName);

    // The stations of the structure group are only shown in the station
    // list: no tool builds them from there, so their cells quote nothing.
    if (group <= kLastStructureGroup && group != CategoryStation) {
        const CostRecord& cost = GetCostRecord(group, item);
        DrawInt64Text(
            right - kAmountRightInset, bottom - kAmountAboveBottom, cost.cost, 0, AlignRight, alpha, kButtonAmount);
        if (group == kFloorsGroupA || group == kFloorsGroupB) {
            const CStructureTable* types = Structures();
            // Without a structure table the label falls back to one floor. The text is the number
            // followed by F, so 12 levels read 12F, on the same line as the cost but at the left
            // edge.
            const int floors = types ? types->GetHeightLevels(group, item) : 1;
            char16_t text[16] = {};
            int n = 0;
            char digits[12];
            const int len = std::snprintf(digits, sizeof digits, "%d", floors);
            // Stopping at 14 leaves room for the F and for the closing zero, which the zero-filled
            // array supplies.
            for (int i = 0; i < len && n < 14; ++i) text[n++] = char16_t(digits[i]);
            text[n++] = u'F';
            DrawTextAt(FontKindAuto, text, left + kNameInsetX, bottom - kAmountAboveBottom, 0, alpha, kButtonAmount);
        }
    }
}

void DrawPaletteItemButtonSimple(int control, int group, int item, int alpha) {
    using namespace palette_items;
    DrawPaletteItemButton(control, group, item, alpha, 0);
}

// Indexed by the icon kind. Each entry holds the codes of the pieces drawn over each other, and a
// second code of 0 stands for no second piece: kind 4 draws 4 and then 5, kind 0 only 1.
const std::array<TrackIconPieces, kTrackIconKinds> TrackIconPieceTable = {{
    {1, 0},
    {3, 0},
    {63, 0},
    {120, 0},
    {4, 5},
    {4, 5},
    {6, 7},
    {6, 7},
    {52, 55},
    {53, 56},
    {54, 57},
    {52, 55},
    {53, 56},
    {54, 57},
    {121, 122},
    {121, 122},
}};

void DrawTrackPieceIcons(int kind, int view, int x, int y, float scale) {
    using namespace palette_items;
    if (kind < 0 || kind >= kTrackIconKinds) return;
    const TrackIconPieces p = TrackIconPieceTable[std::size_t(kind)];
    DrawTrackPieceSprite(p.first, view, x, y, scale);
    if (p.second != 0) DrawTrackPieceSprite(p.second, view, x, y, scale);
}

int IconIndexToPieceCode(int index) {
    using namespace palette_items;
    // Built once from the forward map: the one code of each icon index,
    // and code 1 (the plain piece) for index 0.
    static const std::array<int, kSpecialTrackIcons> reverse = [] {
        std::array<int, kSpecialTrackIcons> r{};
        constexpr int kPlainPiece = 1;
        constexpr int kLastPieceCode = 255;
        // Index 0 is set by hand because the loop skips icon 0.
        r[0] = kPlainPiece;
        for (int code = 0; code <= kLastPieceCode; ++code) {
            const int icon = CommandToIconIndex(code);
            // The lowest code wins when several codes share an icon, since a filled place is not
            // overwritten. An index that no code maps to stays 0, the same answer as for an index
            // out of range.
            if (icon > 0 && icon < kSpecialTrackIcons && r[std::size_t(icon)] == 0) r[std::size_t(icon)] = code;
        }
        return r;
    }();
    if (index < 0 || index >= kSpecialTrackIcons) return 0;
    return reverse[std::size_t(index)];
}

// Null for an item outside the table or beyond the end of the texts; the text entry itself may be
// null too, so callers must test the result.
const char16_t* PaletteItemName(int group, int item) {
    using namespace palette_items;
    if (!ValidItem(group, item)) return nullptr;
    const std::span<const char16_t* const> names = GetStringTableA();
    const std::size_t entry = std::size_t(2 * (kItemsPerGroup * group + item));
    return entry < names.size() ? names[entry] : nullptr;
}

// Reads the single state byte without unpacking the whole record; an item outside the table has
// state 0.
int PaletteItemState(int group, int item) {
    using namespace palette_items;
    if (!ValidItem(group, item)) return 0;
    return std::int8_t(ItemDataTable[std::size_t(group)][std::size_t(item)][kItemStateByte]);
}

void PaletteControlBox(int id, int x, int y, int& left, int& top, int& right, int& bottom) {
    using namespace palette_items;
    // An invalid control gives a box of the one point x, y. Since the edges are inclusive, the
    // list drawer takes it as 1 by 1 and not as empty.
    if (!IsValidControl(id)) {
        left = right = x;
        top = bottom = y;
        return;
    }
    const UiControlRecord& c = UiControlTable[std::size_t(id)];
    left = x + c.x;
    top = y + c.y;
    right = left + c.width - 1;
    bottom = top + c.height - 1;
}

// Draws the controls from first to last that have flags, each moved by scrollY, and fills those
// that hold an item. The chosen one is given as a distance from first, not as a control id.
void DrawPaletteItemList(int palette, int tab, int first, int last, int listControl, int x, int y, int scrollY,
    int selected, int alpha, int pictureAlpha) {
    int l = 0, t = 0, r = 0, b = 0;
    PaletteControlBox(listControl, x, y, l, t, r, b);
    // The clip rectangle is shared state that limits the control draws below. It is put back at
    // the end, so an early return added in between would leave later panels cut to this list.
    const ControlClip kept = PanelClipRect;
    PanelClipRect = {l + MainBarSlide(), t, r - l + 1, b - t + 1};
    for (int id = first; id <= last; ++id) {
        const UiControlRecord& c = UiControlTable[std::size_t(id)];
        if (c.flags == 0) continue;
        const PaletteItemSlot s = FindPaletteItem(palette, tab, id);
        DrawControlPressed(id, alpha, 0, scrollY, selected == id - first ? 1 : 0);
        // The drawn mark is read only after the control's own draw above. A control left unmarked,
        // or one with no item, gets no button picture.
        if (s.group < 0 || ControlHit(id).drawn == 0) continue;
        // A fresh saved viewport per item, because the button drawer sets its own narrower clip
        // and the next item must not inherit it.
        const SavedViewport viewport;
        if (SetViewportClipped(l + MainBarSlide(), t, r - l + 1, b - t + 1))
            DrawPaletteItemButtonAt(x + c.x, y + c.y + scrollY, c.width, c.height, s.group, s.item, pictureAlpha,
                PaletteItemState(s.group, s.item));
    }
    PanelClipRect = kept;
}
