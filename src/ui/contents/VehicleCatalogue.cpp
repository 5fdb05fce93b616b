/*
 * Lays out and draws the vehicle catalogue window: picture and data block on the left, scrolling
 * list on the right, buttons below. Draw has two modes. With a used train slot selected it shows
 * that train's vehicle and car count and dims and disables the list; otherwise it shows the
 * vehicle chosen in the list, with its purchase length. The state lives outside, in the control
 * records, the window table, the list selection and the singletons. Within a frame the controls
 * are placed and their drawn marks cleared first, then they are drawn, and after that their
 * rectangles serve for clipping, captions and veils.
 */
#include "ui/contents/VehicleCatalogue.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "text/LanguageText.h"
#include "transport/TrainFleet.h"
#include "transport/VehicleCatalog.h"
#include "ui/ControlTable.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/IconCaches.h"
#include "ui/contents/Panels.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/TrainWindow.h"
#include "ui/contents/ValueFormats.h"
#include "ui/windows/TrainListWindow.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace kv_vehicle_catalogue {

constexpr int kBody = CatalogueBody;
constexpr int kGrip = CatalogueGrip;
constexpr int kHelp = CatalogueHelp;
constexpr int kClose = CatalogueClose;
constexpr int kTitle = CatalogueTitle;
constexpr int kPictureArea = CataloguePictureArea;
constexpr int kPictureFrame = CataloguePictureFrame;
constexpr int kListArea = CatalogueListArea;
constexpr int kFirstRow = CatalogueFirstRow;
constexpr int kLastRow = CatalogueLastRow;
constexpr int kSortButton = CatalogueSort;
constexpr int kSortImage = CatalogueSortImage;
constexpr int kScrollTrack = CatalogueScrollTrack;
constexpr int kScrollThumb = CatalogueThumb;
constexpr int kLengthField = CatalogueCarCount;
constexpr int kBuyButton = CatalogueBuy;
constexpr int kReverseBox = CatalogueDescriptionsBox;
constexpr int kReverseTick = CatalogueDescriptionsTick;

// Insets are measured from the window's right edge, so these controls move with its width.
constexpr int kGripInset = 25;
constexpr int kHelpInset = 57;
constexpr int kCloseInset = 35;
constexpr int kThumbInset = 24;
constexpr float kScrollTrackHeight = 297.0f;

constexpr std::uint32_t kValueColour = kTrainFigureColour;
constexpr std::uint32_t kDarkText = 0x101820;
constexpr std::uint32_t kListText = 0x686870;
constexpr std::uint32_t kOuterFrame = 0x4B799E;
constexpr std::uint32_t kInnerFrame = 0xADC0CE;
constexpr std::uint32_t kVeil = 0xFFFFFF;

// From here on, positions are offsets from the window's origin unless the name says width, height,
// cell or step.
constexpr int kLeftX = 11;
constexpr int kGridY = 36;
constexpr int kGridWidth = 240;
constexpr int kGridHeight = 224;
constexpr int kGridCell = 16;
constexpr int kPictureFrameLift = 17;
constexpr int kPictureY = 24;
constexpr int kPanelY = 258;
constexpr int kPanelWidth = 241;
constexpr int kPanelRows = 6;
constexpr int kButtonRowY = 371;
constexpr int kLengthFieldX = 172;
constexpr int kLengthFieldY = 294;
constexpr int kLabelX = 19;
constexpr int kNameLeft = 68;
constexpr int kValueX = 244;
// Row n of the data block lies at 262 + 18 × n, so rows 0 to 5 run from 262 to 352.
constexpr int kFirstDataY = 262;
constexpr int kDataRowStep = 18;

constexpr int kListX = 265;
constexpr int kListY = 36;
constexpr int kListBottom = 366;
// Equals kListBottom − kListY (366 − 36); change the three together.
constexpr int kListGridHeight = 330;
constexpr int kListGridCell = 6;
constexpr int kListGridMajor = 5;
constexpr int kSmallIconX = 366;
constexpr int kSmallIconY = 38;
// 32 pixels at 0.8 make 25.6, which fits the framed column from 367 to 391.
constexpr float kSmallIconScale = 0.8f;
constexpr int kMediumIconX = 394;
constexpr int kMediumIconY = 34;
constexpr int kRowTextY = 40;
constexpr int kRowTextX = 271;
// From kListX = 265 this reaches 366, the last pixel before the icon column at 367.
constexpr int kRowTextWidth = 102;
constexpr int kSecondLineY = 12;
constexpr int kIconColumnLeft = 367;
constexpr int kIconColumnRight = 391;
constexpr int kSortImageX = 274;
constexpr int kSortCaptionX = 305;
constexpr int kCaptionY = 374;
constexpr int kReverseX = 410;
constexpr int kReverseCaptionX = 439;
constexpr int kScrollColumnRight = 12;

// Numbers of this window's own texts. The buy button's caption is not among them; it comes from
// the train list.
constexpr int kOrdinaryCapacityText = 19;
constexpr int kSpecialCapacityText = 20;
constexpr int kOrdinaryFactorText = 21;
constexpr int kSpecialFactorText = 22;
constexpr int kSortCaptionText = 24;
constexpr int kFirstSortNameText = 25;
constexpr int kSpeedUnitText = 29;
constexpr int kSpeedText = 31;
constexpr int kIdText = 33;
constexpr int kReverseText = 35;
// The list shows the second name and the company and type names of name
// list 1, whatever the language.
constexpr int kListNameSetting = 1;
// The row of OptionIndexTable whose option ticks the reverse box.
constexpr int kReverseOptionRow = 78;

constexpr int32_t kVeiledKind = 5;
// The limit itself is excluded: ids 0 to 399 can be veiled.
constexpr int32_t kVeiledIdLimit = 400;
constexpr int32_t kFirstVeiledId = 99;

// The values matter: they are compared with the stored list mode and added to kFirstSortNameText.
// The four names take texts 25 to 28 and 29 is the speed unit, so a fifth mode would need its
// texts moved.
enum SortMode : int { SortCompany = 0, SortSpeed = 1, SortType = 2, SortId = 3 };
constexpr int kSortModes = 4;

static UiControlRecord& Control(int id) { return UiControlTable[std::size_t(id)]; }

// The texts of the frame, each in a buffer reused every frame.
static const char16_t* Held(int slot, std::u16string_view text) {
    // A returned pointer holds until its slot is assigned again. DrawData uses slots 0 and 1,
    // DrawRows slot 2, and slot 3 serves both the rows' second line and the sort caption, which is
    // built after the rows are drawn.
    static std::u16string held[4];
    held[slot].assign(text);
    return held[slot].c_str();
}

// Pads to three places but does not cut: 85 becomes "085" and 1200 stays "1200".
static std::u16string ThreeDigits(int32_t value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", int(value));
    std::u16string out;
    for (const char* p = digits; *p != 0; ++p) out.push_back(char16_t(*p));
    return out;
}

// The second line of a list row shows the property the list is sorted by, so the order can be read
// off the rows. A speed of 95 gives text 31, "095" and text 29 in one string; an unknown mode
// gives an empty line.
static const char16_t* SecondLine(const CVehicleCatalog& catalog, int32_t vehicle, int mode) {
    std::u16string line;
    switch (mode) {
    case SortCompany: line.assign(catalog.GetCompanyNameOf(vehicle, kListNameSetting)); break;
    case SortSpeed:
        line = GetWindowText(WindowVehicleCatalogue, kSpeedText);
        line += ThreeDigits(catalog.GetTopSpeed(vehicle));
        line += GetWindowText(WindowVehicleCatalogue, kSpeedUnitText);
        break;
    case SortType: line.assign(catalog.GetTypeNameOf(vehicle, kListNameSetting)); break;
    case SortId:
        line = GetWindowText(WindowVehicleCatalogue, kIdText);
        line += ThreeDigits(vehicle);
        break;
    default: break;
    }
    return Held(3, line);
}

// Tells whether a vehicle of kind 5 is to be shown faint because its availability flag is 0.
// Vehicle 99 has a flag of its own, the others of the kind share one. Without a catalogue, or for
// an id out of range, the answer is no.
static bool IsVeiled(int32_t vehicleId) {
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    if (!catalog || vehicleId < 0 || vehicleId >= kVeiledIdLimit) return false;
    if (catalog->GetKind(vehicleId) != kVeiledKind) return false;
    const int32_t flag = vehicleId == kFirstVeiledId ? TheTrainListWindow().periodAvailability.vehicle99
                                                     : TheTrainListWindow().periodAvailability.otherKindFive;
    return flag == 0;
}

// The last scroll position still fills all eleven rows: 30 vehicles allow 0 to 19, 5 vehicles only
// 0. The inner max is needed because std::clamp must not get an upper bound below the lower one.
static int ClampScroll(int scroll, int count) { return std::clamp(scroll, 0, std::max(count - kCatalogueRows, 0)); }

// Fits the controls that depend on the width W. At W = 600 the grip goes to 575, help to 543,
// close to 565 and the thumb to 576. Must run before the controls are drawn, or they appear at the
// places of the former width.
static void Layout(int W) {
    Control(kBody).width = W;
    Control(kGrip).x = W - kGripInset;
    Control(kHelp).x = W - kHelpInset;
    Control(kClose).x = W - kCloseInset;
    for (int id = kListArea; id <= kLastRow; ++id) Control(id).width = W - kCatalogueListInset;
    // Stops short of the thumb, which sits one pixel further right than the rest of the scroll
    // bar.
    for (int id = kScrollTrack; id < kScrollThumb; ++id) Control(id).x = W - kGripInset;
    Control(kScrollThumb).x = W - kThumbInset;
}

static void DrawValueRow(int x, int y, int row, int64_t value, int a, std::uint32_t colour) {
    DrawInt64Text(x + kValueX, y + kFirstDataY + kDataRowStep * row, value, 0, AlignRight, a, colour);
}

static void DrawDashRow(int x, int y, int row, int a) {
    DrawTextAt(FontKindAuto, u"-", x + kValueX, y + kFirstDataY + kDataRowStep * row, AlignRight, a, kValueColour);
}

static void DrawLabel(int x, int y, int row, int text, int a) {
    DrawTextAt(FontKindAuto, GetWindowText(WindowVehicleCatalogue, text), x + kLabelX,
        y + kFirstDataY + kDataRowStep * row, AlignLeft, a, kValueColour);
}

// The data block of the shown vehicle: names, speed, length, capacity,
// capacity factor and price. A vehicle the catalogue does not hold shows
// dashes, as does a length without a formation and a kind without a factor.
// The buy button says what it does, in the words of the train list's own
// buy button.
static void DrawBuyCaption(int alpha) {
    const UiControlRecord& b = Control(kBuyButton);
    // The caption is placed by the button's screen rectangle, so it is left out when the button
    // was not drawn in this frame.
    if (!b.drawn) return;
    const int middle = b.top + (b.bottom - b.top) / 2;
    DrawTextAtPixel(FontKindAuto, GetWindowText(WindowTrainList, kTrainListBuyText),
        b.left + (b.right - b.left) / 2 + 2, middle - 5, AlignCentre, alpha, kDarkText);
}

// Fills the rows in fixed places: 0 names, 1 speed, 2 length, 3 capacity, 4 factor, 5 price. The
// labels of rows 3 and 4 depend on whether the kind is an ordinary one and are drawn even when the
// values are dashes.
static void DrawData(int x, int y, int a, int32_t vehicle, int length, bool purchase) {
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    const VehicleRecord* record = catalog ? catalog->FindRecord(vehicle) : nullptr;
    const bool ordinary = catalog && catalog->IsOrdinaryKind(vehicle) != 0;
    DrawLabel(x, y, 3, ordinary ? kOrdinaryCapacityText : kSpecialCapacityText, a);
    DrawLabel(x, y, 4, ordinary ? kOrdinaryFactorText : kSpecialFactorText, a);
    if (!record) {
        for (int row = 1; row < kPanelRows; ++row) DrawDashRow(x, y, row, a);
        return;
    }
    const int top = y + kFirstDataY;
    DrawTextAt(FontKindAuto, Held(0, catalog->GetCompanyNameOf(vehicle, CurrentLanguage)), x + kLabelX, top, AlignLeft,
        a, kValueColour);
    // The name ends at kValueX and grows to the left, so a long one is cut at kNameLeft before it
    // runs into the company name.
    DrawTextClipped(x + kNameLeft, x + kValueX, top, top + kDataRowStep - 1, x + kValueX, top,
        Held(1, catalog->GetName(vehicle, CurrentLanguage)), AlignRight, FontKindAuto, a, kValueColour);
    DrawValueRow(x, y, 1, catalog->GetTopSpeed(vehicle), a, kValueColour);
    // Capacity and price are both worked out from the length, so without one all three rows get
    // dashes. The factor depends on the kind alone and is drawn further down in either case.
    if (length < 1) {
        DrawDashRow(x, y, 2, a);
        DrawDashRow(x, y, 3, a);
        DrawDashRow(x, y, 5, a);
    } else {
        // When buying, the number stands on the length field that Draw has just put there, hence
        // the dark colour; for a train there is no field behind it.
        DrawValueRow(x, y, 2, length, a, purchase ? kDarkText : kValueColour);
        const int32_t capacity = catalog->SumFormationValue(vehicle, length);
        if (capacity < 0)
            DrawDashRow(x, y, 3, a);
        else
            DrawValueRow(x, y, 3, capacity, a, kValueColour);
        DrawMoneyText(x + kValueX, y + kFirstDataY + kDataRowStep * 5, catalog->GetFormationPrice(vehicle, length),
            DigitGroupSize, a, kValueColour);
    }
    const int32_t kind = catalog->GetKind(vehicle);
    // The kind is checked before it goes to CapacityFactorOfKind, so that a value outside the
    // known kinds is not looked up.
    if (kind < 0 || kind >= kVehicleKindCount)
        DrawDashRow(x, y, 4, a);
    else
        DrawValueRow(x, y, 4, CapacityFactorOfKind(kind), a, kValueColour);
}

// The eleven rows from the scroll on. A row past the list's count is left
// empty and not drawn, so its button cannot be hit and no stale id shows.
static void DrawRows(int x, int y, int a, int d, int scroll, int32_t selected, int mode) {
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    const UiControlRecord& area = Control(kListArea);
    // Right and bottom belong to the area, hence the + 1.
    const int areaWidth = area.right - area.left + 1, areaHeight = area.bottom - area.top + 1;
    const SavedViewport kept;
    if (!SetViewportClipped(area.left, area.top, areaWidth, areaHeight)) return;
    for (int i = 0; i < kCatalogueRows; ++i) {
        const int entry = scroll + i;
        // Bounded by the array's capacity as well as by the count, so a count larger than the
        // array cannot lead to a read past its end.
        if (entry < 0 || entry >= std::min(VehicleListCount, kVehicleListCapacity)) continue;
        const int32_t vehicle = VehicleIdList[std::size_t(entry)];
        const int rowY = y + kRowTextY + kCatalogueRowHeight * i;
        DrawControlPressed(kFirstRow + i, a / d, 0, 0, vehicle == selected ? 1 : 0);
        // A veiled vehicle gets half the row's alpha: from 255 that is 127 when buying and 63 with
        // a train selected.
        const int iconAlpha = IsVeiled(vehicle) ? a / d / 2 : a / d;
        DrawVehicleIconC(vehicle, float(x + kSmallIconX), float(y + kSmallIconY + kCatalogueRowHeight * i), area.left,
            area.top, areaWidth, areaHeight, iconAlpha, kSmallIconScale);
        DrawVehicleIconB(vehicle, float(x + kMediumIconX), float(y + kMediumIconY + kCatalogueRowHeight * i), area.left,
            area.top, areaWidth, areaHeight, iconAlpha, 1.0f);
        if (!catalog) continue;
        // A second, narrower viewport for this row's two lines, so that long names stop before the
        // icons. It lives to the end of the turn, and the next row's icons are drawn after it is
        // gone.
        const SavedViewport keptRow;
        if (!SetViewportClipped(x + kListX + MainBarSlide(), rowY - 4, kRowTextWidth, kCatalogueRowHeight)) continue;
        DrawTextAt(FontKindAuto, Held(2, catalog->GetName(vehicle, kListNameSetting)), x + kRowTextX, rowY, AlignLeft,
            a, kListText);
        DrawTextAt(FontKindAuto, SecondLine(*catalog, vehicle, mode), x + kRowTextX, rowY + kSecondLineY, AlignLeft, a,
            kListText);
    }
}

static void Draw(int x, int y, int alpha) {
    constexpr int w = WindowVehicleCatalogue;
    const int W = WindowTable[w].width;
    Layout(W);
    ClearWindowControlsDrawn(w);
    // From here a is the dimmed alpha for the contents; the window frame and the closing veil take
    // the undimmed one.
    const int a = DimWindowAlphaBehindFront(alpha, w);
    DrawWindowFrame(w, alpha);

    for (int id : {kBody, kGrip, kHelp, kClose, kPictureArea, kPictureFrame}) DrawControl(id, a);
    DrawGridMajor(a, 0, kGridHeight, x + kLeftX, y + kGridY, kGridWidth, kGridCell);
    const UiControlRecord& picture = Control(kPictureArea);
    DrawFrameRectNoSlide(kOuterFrame, a, picture.left, picture.top, picture.right, picture.bottom - kPictureFrameLift);

    const CTrainFleet* fleet = SingletonTable.trainFleet;
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    const int slot = SelectedTrain;
    // A used slot decides the mode; without a fleet, or with a free slot, the window is for
    // buying.
    const bool trainMode = fleet && fleet->IsSlotUsed(slot) != 0;
    // The divisor for what cannot be used with a train selected: list rows and icons get a / 2,
    // the buy and sort buttons a / 4.
    const int d = trainMode ? 2 : 1;
    const int32_t selected = VehicleListSelection.vehicleId;
    const int32_t vehicle = trainMode ? fleet->GetVehicleId(slot) : selected;
    // Stays −1 when there is no catalogue to ask, which DrawData shows as dashes. When buying, the
    // value of GetVehicleFlag is taken as the number of cars.
    int length = -1;
    if (trainMode)
        length = fleet->CarCount(slot);
    else if (catalog)
        length = catalog->GetVehicleFlag(vehicle);

    // Drawn ahead of the title and the data panel, which then lie on top: the picture starts at 24
    // and is 256 high, so where its clip box allows it passes the panel's top at 258.
    DrawVehicleIconA(vehicle, float(x), float(y + kPictureY), picture.left, picture.top,
        picture.right - picture.left + 1, picture.bottom - picture.top + 1, a, 1.0f);

    DrawControl(kTitle, a);
    DrawRowPanelSimple(w, kLeftX, kPanelY, kPanelWidth, kPanelRows, 1, a, kCornerLowerLeft | kCornerLowerRight);
    DrawControlOffset(kBuyButton, kLeftX, kButtonRowY, a / d / d);
    DrawBuyCaption(a / d / d);
    if (!trainMode) DrawControlOffset(kLengthField, kLengthFieldX, kLengthFieldY, a);
    DrawData(x, y, a, vehicle, length, !trainMode);

    UiControlRecord& thumb = Control(kScrollThumb);
    // Written back to the record, so after the list has become shorter the thumb and the rows
    // below both use a valid position.
    thumb.scrollPos = ClampScroll(thumb.scrollPos, VehicleListCount);
    // At least 1, as it is divided by in the next step. A track 99 high is stretched by 297 / 99 =
    // 3.
    const int trackHeight = std::max(Control(kScrollTrack).height, 1);
    DrawControlScaled(kScrollTrack, a, 1.0f, kScrollTrackHeight / float(trackHeight));
    for (int id = kScrollTrack + 1; id <= kScrollThumb; ++id) DrawControl(id, a);
    const int listWidth = W - kCatalogueListInset;
    DrawGrid(kListGridCell, W - kCatalogueListInset - 1, x + kListX, y + kListY, kListGridHeight, kListGridMajor, a, 0);
    DrawControl(kListArea, a);

    // The stored mode picks a text and a switch case, so it is held to 0 to 3 before use.
    const int mode = std::clamp(int(TheTrainListWindow().catalogueListMode), 0, kSortModes - 1);
    DrawRows(x, y, a, d, thumb.scrollPos, selected, mode);
    // The frames come after the rows, so that icons and row buttons do not paint over their lines.
    DrawFrameRect(kInnerFrame, a, x + kIconColumnLeft, y + kListY, x + kIconColumnRight, y + kListBottom);
    DrawFrameRect(kOuterFrame, a, x + kListX, y + kListY, x + kListX + listWidth - 1, y + kListBottom);

    DrawControlOffset(kSortButton, kListX, kButtonRowY, a / d / d);
    DrawControlOffset(kSortImage, kSortImageX, kButtonRowY, a / d / d);
    std::u16string caption = GetWindowText(w, kSortCaptionText);
    caption += GetWindowText(w, kFirstSortNameText + mode);
    DrawTextAt(FontKindAuto, Held(3, caption), x + kSortCaptionX, y + kCaptionY, AlignLeft, a, kListText);
    DrawControlOffset(kReverseBox, kReverseX, kButtonRowY, a);
    UiControlRecord& reverse = Control(kReverseBox);
    // Extends the box's rectangle to the grip, over the space right of it where the caption
    // begins. This has to follow the drawing of both controls, whose rectangles it uses.
    if (reverse.drawn != 0) reverse.right = Control(kGrip).left;
    DrawTextAt(
        FontKindAuto, GetWindowText(w, kReverseText), x + kReverseCaptionX, y + kCaptionY, AlignLeft, a, kListText);
    if (GetOptionValue(kReverseOptionRow) == 1) DrawControlOffset(kReverseTick, kReverseX, kButtonRowY, a);

    if (trainMode) {
        // Has to come after all these controls are drawn, since it takes back their drawn marks
        // and with them the chance to hit them. It covers the whole id range from the first row to
        // the buy button, so a control given a number in between is disabled too.
        for (int id = kFirstRow; id <= kBuyButton; ++id) Control(id).drawn = 0;
        // Two half-strength veils, one over the scroll bar's column and one over the list, show
        // that neither can be used.
        DrawFillRectScreen(kVeil, a / 2, x + W - kGripInset, y + kListY, x + W - kScrollColumnRight, y + kListBottom);
        const UiControlRecord& list = Control(kListArea);
        DrawFillRect(kVeil, float(list.left), float(list.top), float(list.right), float(list.bottom + 1), a / 2);
    }
    DrawVeilBehindFront(w, alpha);
}

} // namespace kv_vehicle_catalogue

bool IsCatalogueVehicleVeiled(int32_t vehicleId) { return kv_vehicle_catalogue::IsVeiled(vehicleId); }
int ClampCatalogueScroll(int scroll, int count) { return kv_vehicle_catalogue::ClampScroll(scroll, count); }
// Places the controls for a given width without drawing. DrawVehicleCatalogue does not depend on
// it, as it lays them out again from the window's current width.
void LayoutVehicleCatalogue(int width) { kv_vehicle_catalogue::Layout(width); }
void DrawVehicleCatalogue(int x, int y, int alpha) { kv_vehicle_catalogue::Draw(x, y, alpha); }
