#pragma once
// The control table: every drawn or clickable element of the in-game windows
// is one record, indexed by control id, which is also its command id. A
// record says which window owns the control and on which page, how it is
// drawn and which shortcut command it answers; while the program runs it
// also carries the hover state, the screen rectangle as last drawn and the
// drawn-this-frame mark. Windows own contiguous ranges of ids (the window
// table keeps each window's first and last id); the initial values are laid
// out in ui/ControlLayout.h.
#include <array>
#include <cstdint>

inline constexpr int kControlCount = 1'875;
// Ids up to this one belong to windows through their ranges; the ids above
// are images and frame pieces that painters draw by id.
inline constexpr int kLastRangedControl = 1'748;

// UiControlRecord.flags bits.
inline constexpr std::uint8_t kControlImageAlways = 0x01; // draw even image 0 or 1
inline constexpr std::uint8_t kControlHittable = 0x02;
inline constexpr std::uint8_t kControlRecorded = 0x04; // rectangle kept, not hittable

// UiControlRecord.keyFlags bits.
inline constexpr std::uint8_t kKeyGlobal = 0x01;      // fires whether or not the control is shown
inline constexpr std::uint8_t kKeyWhileHeld = 0x02;   // fires every frame the keys are held
inline constexpr std::uint8_t kKeyMouseRepeat = 0x04; // repeats while the left button is held on it

// UiControlRecord.kind.
inline constexpr std::uint8_t kControlOrdinary = 0;
inline constexpr std::uint8_t kControlFrame = 1; // a window's body or frame part

// Draw styles.
enum ControlStyle : std::uint8_t {
    StyleImage = 0,      // the image only
    StyleBox = 1,        // outlined box, highlight, label
    StyleListRow = 2,    // filled box, outline, highlight, label
    StyleListHeader = 3, // as a row, no highlight
    StyleTab = 4,        // selects the page its label names
    StyleTitle = 5,      // label only
    StyleTextField = 6,  // hover highlight only
    StyleKeyRow = 7,     // a row with a 140-pixel value box at its right
    StyleCheckBox = 8,   // hit across 240 pixels
    StyleButton = 9,
    StyleHighlight = 10, // highlight only, over painted content
};
inline constexpr int kControlStyleCount = 11;
// How far the stored rectangles of two styles reach beyond the control.
inline constexpr int kKeyRowValueWidth = 140;
inline constexpr int kCheckBoxHitWidth = 240;

struct UiControlRecord {
    std::uint8_t flags = 0;      // kControl* bits
    std::uint8_t owner = 0;      // WindowId
    std::uint8_t page = 0;       // 0 every page; p: only while the owner shows page p − 1
    std::uint8_t kind = 0;       // kControlOrdinary or kControlFrame
    std::int8_t label = -1;      // column of the owner's row of window texts; −1 none
    std::uint8_t style = 0;      // ControlStyle
    std::uint8_t state = 0;      // 0 normal, 1 under the mouse, 2 shown pressed
    std::uint8_t image = 0;      // index of the image table
    std::uint8_t hoverImage = 0; // ≥ 2 image under the mouse; 1 the style's highlight
    std::uint8_t pressImage = 0; // ≥ 2 image when pressed; 1 the style's highlight
    std::int32_t scrollPos = 0;  // a scroll bar's thumb: the list's first visible entry
    std::uint8_t keyFlags = 0;   // kKey* bits
    std::int32_t shortcut = 0;   // shortcut command, 0 none
    std::int32_t x = 0;          // inside the owner window's drawn origin
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t imageX = 0; // the image's offset inside the control
    std::int32_t imageY = 0;
    std::int32_t spare1 = 0;
    std::int32_t spare2 = 0;
    std::int32_t left = 0; // screen rectangle as last drawn, inclusive
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::uint8_t drawn = 0;         // 1 once drawn; cleared per window
    std::uint8_t fireOnRelease = 0; // 1: reported on the release over it

    friend constexpr bool operator==(const UiControlRecord&, const UiControlRecord&) = default;
};

using UiControlArray = std::array<UiControlRecord, kControlCount>;

// The live table; it starts as InitialControlTable() and is never reset as
// a whole.
extern UiControlArray UiControlTable;

// The text of a control's label, from the owner's row of the window texts;
// an empty text for a control without one.
const char16_t* GetControlLabelText(int id);

// A clip rectangle of the painters; a width of 0 clips nothing.
struct ControlClip {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Where a control lands on the screen, for its drawing: the rectangle
// before the stored one's inset and widening, clipped; and the main bar's
// slide that was added to its x.
struct ControlDrawRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t slide = 0;
    bool drawn = false; // false when clipped away
};

// Records a control drawn at (originX + dx, originY + dy): the main bar's
// slide is added to x (not for the main bar's own controls); a control that
// is hittable or recorded stores its inclusive rectangle, clipped, then for
// a frame control of a dialog 83-142 inset by (5, 3, −5, −7), for a key row
// widened by its value box and for a check box made 240 pixels wide. A
// control clipped away entirely stores (0, 0, 0, 0), nothing is added to
// it and its drawn mark is cleared, so the hit test never matches it; every
// other call sets the drawn mark. The records go where ui/ControlHits.h
// says (the paint's sheet while a window paints). An id outside the table
// does nothing.
ControlDrawRect RecordControlScreenRect(int id, int originX, int originY, int dx, int dy, const ControlClip& clip);
