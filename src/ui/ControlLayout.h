#pragma once
// The initial values of the control table: which ids each window owns and
// how its controls are laid out, from a few building blocks (the dialog and
// panel skeletons, scroll bars, check boxes, buttons, list rows, pop-up
// menus) and the rows that the rest of the game names by id. The table is
// built at compile time; the ids are design data and keep their numbers.
#include "ui/ControlTable.h"

#include <cstdint>
#include <span>

// One building block of a window family's controls, as its file lists them
// (constexpr data the layout takes in order). Each shape is the layout's
// block of that name; the fields a shape does not use stay 0.
enum class ControlShape : std::uint8_t {
    Dialog,     // body, grip (when asked), help, close, then `count` tabs (0: a title); width × height
    ScrollBar,  // track, up, down and thumb from id at x; y the up arrow's, downY the down arrow's
    Button,     // at (x, y), width wide, with label
    IconButton, // a 32-wide button at (x, y) and the image control `image` over it (id + 1)
    TextField,  // width wide
    ListRow,    // a list row at (x, y), width × height
    ListHeader, // a list's header row at (x, y), width × height
    CheckBox,
    Tick,         // the tick drawn over the window's ticked boxes
    PopUp,        // `count` rows of a pop-up menu, height each, width wide
    Image,        // the picture `image` at (x, y), width × height
    KeyRow,       // a row with the key value box at its right, at (x, y), width × height
    Body,         // a window's frame body, width × height (a window with no dialog frame)
    Hit,          // a clickable area with no picture at (x, y), width × height
    Recorded,     // an area whose screen rectangle the painter records, at (x, y), width × height
    BoxRow,       // a boxed list row at (x, y), width × height
    PictureKey,   // the picture `image` at (x, y), width × height, that answers a click on release
    ToggleKey,    // a 32-wide button drawn in a check box's style, at (x, y)
    PanelFrame,   // body, title icon, help (count 1; 0 none) and close of a panel width × height
    RowGroup,     // `count` list rows, height each, the last one pixel taller; placed by the painter
    PainterPopUp, // `count` rows of a pop-up menu, height each, width wide, placed by its painter
    PanelIcon,    // a panel's title icon at y
    PanelHelp,    // a panel's help button at x
    PanelClose,   // a panel's close button at x, height tall (0: 20)
    CellGroup,    // `count` list rows, height each, with no pressed image (their painter marks them)
    Cells,        // `count` invisible cells drawn over painted content, placed by the painter
    HighlightRow, // a row drawn only by its highlight, at (x, y), width × height
    HitGroup,     // `count` hit areas with no picture and the style's highlight, placed by their painter
                  // (onRelease: each answers when the button is released)
    FramePicture, // the hittable frame picture `image` at (x, y), width × height, with the pictures
                  // hoverImage under the pointer and pressImage when pressed (0: none)
    GlobalKey,    // a control that only answers its shortcut wherever its window is, at (x, y), width × height
    Owned,        // `count` records that name only their owner; their painter sets them up
    BareDialog,   // body, close and a title whose text its painter writes (no help, no tabs); width × height
    EditorPanel,  // a panel with help, 24 rows, a header, 7 cells, 24 hit areas and `count` buttons, placed
                  // by the painter; width × height
};
struct ControlDescriptor {
    ControlShape shape{};
    int id = 0; // the first id
    int owner = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int label = 0;
    int image = 0;
    int count = 0;
    int downY = 0;
    int hoverImage = 0; // a frame picture's
    int pressImage = 0;
    int page = 0;              // 0 every page; p the window's page p − 1
    int shortcut = 0;          // not 0: the first control's shortcut command
    std::uint8_t keyFlags = 0; // not 0: the first control's kKey* bits
    bool grip = false;         // a dialog's resize grip after its body
    std::uint8_t flags = 0;    // not 0: the first control's kControl* flags in place of its shape's
    bool frame = false;        // the first control is a frame control of its window
    bool onRelease = false;    // the first control answers when the button is released
};

// The help command a control's shortcut gives.
inline constexpr int kCommandHelp = 12;
// The shortcut command of the close key, which closes a dialog and ends a
// full-client window's run.
inline constexpr int kCloseKeyCommand = 14;
// The shortcut commands of an editor's copy and paste keys.
inline constexpr int kCommandCopy = 60;
inline constexpr int kCommandPaste = 61;

// The icon over an icon button (and the pictures laid at its size).
inline constexpr int kControlIconSize = 16;

// The initial table, laid out once by the layer's class table from every
// family's descriptor lists (ui/ControlLayoutBuild.h).
const UiControlArray& InitialControlTable();
// The same table laid anew (the benchmark measures the laying).
UiControlArray BuildInitialControlTable();

// Controls the rest of the game names by id.
inline constexpr int kControlScreenBody = 0;          // placed off the screen each frame
inline constexpr int kControlScreenSurface = 1;       // window 0's full-client area
inline constexpr int kControlMapSurface = 3;          // the main bar's full-client area
inline constexpr int kControlFirstTrainTag = 4;       // + train slot
inline constexpr int kControlSpeedSlider = 179;       // its x is the game-speed setting
inline constexpr int kControlFirstTrainWindow = 195;  // + train slot
inline constexpr int kTrainWindowControlOffset = 193; // train window id + this
inline constexpr int kControlMapWindowZoom = 278;     // its y is the map window's zoom
inline constexpr int kControlZoomSlider = 300;        // its y is the zoom step
inline constexpr int kControlFirstTrainEntry = 767;   // the train list's entries, + slot
// The reserved editor window 70: its frame body, its rows, header, cells
// and first buttons (first to last part), and its copy key (paste after it).
inline constexpr int kControlReservedEditorBody = 354;
inline constexpr int kControlReservedEditorFirstPart = 358;
inline constexpr int kControlReservedEditorLastPart = 414;
inline constexpr int kControlReservedEditorCopy = 416;
inline constexpr int kControlFirstGuideMarker = 1638; // + marker
inline constexpr int kGuideMarkerCount = 96;
// The pieces every window's frame is drawn from (window 0's controls): five
// sets of twelve, one piece a frame style, then further pieces of frame
// style 1.
inline constexpr int kControlFrameUpperCorners = 1749;
inline constexpr int kControlFrameLowerCorners = 1761;
inline constexpr int kControlFrameTitleLefts = 1773;
inline constexpr int kControlFrameTitleMiddles = 1785;
inline constexpr int kControlFrameTitleRights = 1797;
inline constexpr int kControlFrameLeftEdge = 1809;
inline constexpr int kControlFrameRightEdge = 1810;
inline constexpr int kControlFrameLowerLeftPiece = 1811;
inline constexpr int kControlFrameBottomEdge = 1812;
inline constexpr int kControlFrameLowerRight = 1813;
inline constexpr int kControlFrameLowerRightResizable = 1814;
inline constexpr int kControlCashBannerFrame = 1746;
inline constexpr int kControlFinalBannerFrame = 1747;
inline constexpr int kControlTitleFrame = 1748;

// The settings two controls hold in a position field at the start (the
// speed control shows the clock's setting, kStartSpeedSetting at the start).
inline constexpr int kStartZoomStep = 28;
inline constexpr int kStartMapWindowZoom = 15;
