#pragma once
// The building blocks of the control table's layout (the dialog and panel
// skeletons, scroll bars, check boxes, buttons, list rows, pop-up menus),
// the layout of the reserved windows no family serves, and the table laid
// from the families' descriptor lists. Included only where the table is
// laid out (the layer's class table, which lays it once when the program
// starts from the lines the families define) and by the tests that lay
// tables of their own.
#include "sim/Weather.h"
#include "ui/ControlLayout.h"
#include "ui/WindowTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace control_layout {

// Shortcut commands the layout gives its controls.
constexpr int kCommandClose = kCloseKeyCommand;
constexpr int kCommandScrollUp = 40;
constexpr int kCommandScrollDown = 41;

// Images of the building blocks.
constexpr std::uint8_t kImageClose = 63;
constexpr std::uint8_t kImageHelp = 64;
constexpr std::uint8_t kImageCheckBox = 86;
constexpr std::uint8_t kImageTick = 87;
constexpr std::uint8_t kImageTitle = 167;
constexpr std::uint8_t kImageTitleIcon = 168;
constexpr std::uint8_t kImageScrollTrack = 169;
constexpr std::uint8_t kImageScrollUp = 170;
constexpr std::uint8_t kImageScrollDown = 171;
constexpr std::uint8_t kImageScrollUpPressed = 172;
constexpr std::uint8_t kImageScrollDownPressed = 173;
constexpr std::uint8_t kImageScrollThumb = 174;

// hoverImage and pressImage 1: the style's own highlight.
constexpr std::uint8_t kStyleHighlight = 1;

constexpr int kButtonHeight = 17;
constexpr int kCheckBoxWidth = 20;
constexpr int kCheckBoxHeight = 17;
constexpr int kIconSize = kControlIconSize;
constexpr int kTitleWidth = 120;
constexpr int kTitleHeight = 24;
constexpr int kTitleX = 7;
constexpr int kTitleY = 4;
constexpr int kDialogButtonSize = 20; // help, close and resize grip of a dialog
constexpr int kDialogButtonY = 6;
constexpr int kToggleKeyWidth = 32;

// A button's background image follows its width.
constexpr std::uint8_t ButtonImage(int width) {
    switch (width) {
    case 32: return 88;
    case 80: return 93;
    case 100: return 92;
    case 154: return 89;
    case 201: return 90;
    case 233: return 91;
    default: return 0;
    }
}

struct Layout {
    UiControlArray table;
    // The ids laid so far (given an owner).
    std::array<bool, kControlCount> laid{};

    // Every record set to its defaults one by one: GCC, once it has
    // evaluated the table's brace initialiser at compile time, reuses it at
    // run time with the records' default members zeroed (label 0, not −1).
    constexpr Layout() : table() {
        for (UiControlRecord& c : table) c = UiControlRecord{};
    }

    constexpr UiControlRecord& At(int id, int owner) {
        UiControlRecord& c = table[std::size_t(id)];
        c.owner = std::uint8_t(owner);
        laid[std::size_t(id)] = true;
        return c;
    }
};

constexpr void Place(UiControlRecord& c, int x, int y, int width, int height) {
    c.x = x;
    c.y = y;
    c.width = width;
    c.height = height;
}

constexpr UiControlRecord& Body(Layout& l, int id, int owner, int width, int height) {
    UiControlRecord& c = l.At(id, owner);
    c.kind = kControlFrame;
    c.flags = kControlHittable;
    Place(c, 0, 0, width, height);
    return c;
}

constexpr UiControlRecord& Image(Layout& l, int id, int owner, int image, int x, int y, int width, int height) {
    UiControlRecord& c = l.At(id, owner);
    c.flags = kControlImageAlways;
    c.image = std::uint8_t(image);
    Place(c, x, y, width, height);
    return c;
}

// A hittable control with no image that answers a command.
constexpr UiControlRecord& Hit(Layout& l, int id, int owner, int x, int y, int width, int height, int command = 0) {
    UiControlRecord& c = l.At(id, owner);
    c.flags = kControlHittable;
    c.shortcut = command;
    Place(c, x, y, width, height);
    return c;
}

// A control that only answers its shortcut, wherever its window is.
constexpr UiControlRecord& GlobalKey(Layout& l, int id, int owner, int command, std::uint8_t keyFlags = kKeyGlobal) {
    UiControlRecord& c = l.At(id, owner);
    c.flags = kControlHittable;
    c.keyFlags = keyFlags;
    c.shortcut = command;
    return c;
}

constexpr UiControlRecord& Recorded(Layout& l, int id, int owner, int x, int y, int width, int height) {
    UiControlRecord& c = l.At(id, owner);
    c.flags = kControlRecorded;
    Place(c, x, y, width, height);
    return c;
}

constexpr UiControlRecord& Button(Layout& l, int id, int owner, int x, int y, int width, int label, int page = 0) {
    UiControlRecord& c = l.At(id, owner);
    c.style = StyleButton;
    c.flags = kControlImageAlways | kControlHittable;
    c.hoverImage = kStyleHighlight;
    c.pressImage = kStyleHighlight;
    c.image = ButtonImage(width);
    c.label = std::int8_t(label);
    c.page = std::uint8_t(page);
    Place(c, x, y, width, kButtonHeight);
    return c;
}

// A 32-wide button with a 16 × 16 image control over it.
constexpr void IconButton(Layout& l, int id, int owner, int image, int x, int y, int page = 0) {
    Button(l, id, owner, x, y, 32, -1, page);
    Image(l, id + 1, owner, image, x + 8, y, kIconSize, kIconSize).page = std::uint8_t(page);
}

constexpr UiControlRecord& CheckBox(Layout& l, int id, int owner, int page = 0) {
    UiControlRecord& c = l.At(id, owner);
    c.style = StyleCheckBox;
    c.flags = kControlImageAlways | kControlHittable;
    c.image = kImageCheckBox;
    c.hoverImage = kStyleHighlight;
    c.pressImage = kStyleHighlight;
    c.page = std::uint8_t(page);
    Place(c, 0, 0, kCheckBoxWidth, kCheckBoxHeight);
    return c;
}

// The image the painter draws over every ticked box of its window.
constexpr void Tick(Layout& l, int id, int owner, int page = 0) {
    Image(l, id, owner, kImageTick, 0, 0, kCheckBoxWidth, kCheckBoxHeight).page = std::uint8_t(page);
}

constexpr UiControlRecord& Row(Layout& l, int id, int owner, int style, int x, int y, int width, int height) {
    UiControlRecord& c = l.At(id, owner);
    c.style = std::uint8_t(style);
    c.flags = kControlHittable;
    if (style != StyleListHeader) {
        c.hoverImage = kStyleHighlight;
        c.pressImage = kStyleHighlight;
    }
    Place(c, x, y, width, height);
    return c;
}

// count list rows from first; the last of the group is taller by one pixel
// where lastTaller says so.
constexpr void Rows(Layout& l, int first, int count, int owner, int height, bool lastTaller, int page = 0) {
    for (int k = 0; k < count; ++k) {
        const int h = lastTaller && k == count - 1 ? height + 1 : height;
        Row(l, first + k, owner, StyleListRow, 0, 0, 0, h).page = std::uint8_t(page);
    }
}

// Invisible cells drawn over painted content.
constexpr void Cells(Layout& l, int first, int count, int owner) {
    for (int k = 0; k < count; ++k) Row(l, first + k, owner, StyleHighlight, 0, 0, 0, 0);
}

constexpr UiControlRecord& TextField(Layout& l, int id, int owner, int width, int page = 0) {
    UiControlRecord& c = l.At(id, owner);
    c.style = StyleTextField;
    c.flags = kControlHittable;
    c.hoverImage = kStyleHighlight;
    c.page = std::uint8_t(page);
    Place(c, 0, 0, width, 19);
    return c;
}

// Track, up arrow, down arrow and thumb. A bar at x 0 is placed by its
// painter, thumb included.
constexpr void ScrollBar(Layout& l, int first, int owner, int x, int upY, int downY, int page = 0) {
    const int trackY = upY + 18;
    UiControlRecord& track = l.At(first, owner);
    track.flags = kControlImageAlways | kControlHittable;
    track.image = kImageScrollTrack;
    Place(track, x, trackY, 14, 16);
    UiControlRecord& up = l.At(first + 1, owner);
    up.flags = kControlImageAlways | kControlHittable;
    up.image = kImageScrollUp;
    up.hoverImage = up.pressImage = kImageScrollUpPressed;
    up.keyFlags = kKeyMouseRepeat;
    up.shortcut = kCommandScrollUp;
    Place(up, x, upY, 14, 18);
    UiControlRecord& down = l.At(first + 2, owner);
    down.flags = kControlImageAlways | kControlHittable;
    down.image = kImageScrollDown;
    down.hoverImage = down.pressImage = kImageScrollDownPressed;
    down.keyFlags = kKeyMouseRepeat;
    down.shortcut = kCommandScrollDown;
    Place(down, x, downY, 14, 16);
    UiControlRecord& thumb = l.At(first + 3, owner);
    thumb.flags = kControlImageAlways | kControlHittable;
    thumb.image = kImageScrollThumb;
    Place(thumb, x == 0 ? 0 : x + 1, trackY, 12, 21);
    for (int k = 0; k < 4; ++k) l.table[std::size_t(first + k)].page = std::uint8_t(page);
}

// The frame of a dialog: body, resize grip (resizable dialogs), help
// button, close button, then a title or the tabs of a paged dialog. The
// body's size is the window's. Returns the next id.
struct DialogFrame {
    int owner = 0;
    int first = 0;
    int width = 0;
    int height = 0;
    bool grip = false;
    bool help = true;
    int tabs = 0;          // 0: a title
    bool titleText = true; // the title shows label 0; otherwise its painter supplies the text
};

constexpr int Dialog(Layout& l, const DialogFrame& d) {
    int id = d.first;
    Body(l, id++, d.owner, d.width, d.height);
    if (d.grip) Hit(l, id++, d.owner, d.width - 25, d.height - 27, kDialogButtonSize, kDialogButtonSize);
    if (d.help) Hit(l, id++, d.owner, d.width - 57, kDialogButtonY, kDialogButtonSize, kDialogButtonSize, kCommandHelp);
    Hit(l, id++, d.owner, d.width - 35, kDialogButtonY, kDialogButtonSize, kDialogButtonSize, kCommandClose);
    if (d.tabs == 0) {
        UiControlRecord& title = Image(l, id++, d.owner, kImageTitle, kTitleX, kTitleY, kTitleWidth, kTitleHeight);
        title.style = StyleTitle;
        title.label = std::int8_t(d.titleText ? 0 : -1);
    }
    for (int k = 0; k < d.tabs; ++k) {
        UiControlRecord& tab = l.At(id++, d.owner);
        tab.style = StyleTab;
        tab.flags = kControlImageAlways | kControlHittable;
        tab.image = kImageTitle;
        tab.label = std::int8_t(k);
        Place(tab, kTitleX + kTitleWidth * k, kTitleY, kTitleWidth, kTitleHeight);
    }
    return id;
}

// Panel frame parts at the panel's right edge.
constexpr void PanelIcon(Layout& l, int id, int owner, int y) { Image(l, id, owner, kImageTitleIcon, 1, y, 16, 17); }
constexpr void PanelHelp(Layout& l, int id, int owner, int x) {
    UiControlRecord& c = Hit(l, id, owner, x, 0, 23, 20, kCommandHelp);
    c.image = kImageHelp;
    c.imageX = 8;
    c.imageY = 6;
}
constexpr void PanelClose(Layout& l, int id, int owner, int x, int height = 20) {
    UiControlRecord& c = Hit(l, id, owner, x, 0, 23, height, kCommandClose);
    c.image = kImageClose;
    c.imageX = 7;
    c.imageY = height == 20 ? 6 : 5;
}
// Body, title icon, help (when asked) and close of a panel of this width.
constexpr int Panel(Layout& l, int owner, int first, int width, int height, bool help) {
    int id = first;
    Body(l, id++, owner, width, height);
    PanelIcon(l, id++, owner, 1);
    if (help) PanelHelp(l, id++, owner, width - 46);
    PanelClose(l, id++, owner, width - 23);
    return id;
}

// A pop-up menu: rows at x 1 stacked by their height.
constexpr void PopUp(Layout& l, int owner, int first, int count, int rowHeight, int width, bool placed = true) {
    for (int k = 0; k < count; ++k) {
        if (placed)
            Row(l, first + k, owner, StyleListRow, 1, 1 + rowHeight * k, width, rowHeight);
        else
            Row(l, first + k, owner, StyleListRow, 0, 0, width, rowHeight);
    }
}

// The editor panel: a panel with help, 24 rows, a header, 7 cells, 24 hit
// areas and `buttons` buttons. Its two windows (the reserved editor 70 and
// the station information editor 69) are never opened, so only their ids,
// owners, styles and shortcuts matter.
constexpr void EditorPanel(Layout& l, int owner, int first, int width, int height, int buttons) {
    int id = Panel(l, owner, first, width, height, true);
    for (int k = 0; k < 24; ++k) Row(l, id++, owner, StyleListRow, 0, 0, 0, 17);
    Row(l, id++, owner, StyleListHeader, 0, 0, 0, 19);
    Cells(l, id, 7, owner);
    id += 7;
    for (int k = 0; k < 24; ++k) Hit(l, id++, owner, 0, 0, 0, 0);
    for (int k = 0; k < buttons; ++k) Button(l, id++, owner, 0, 0, 80, -1);
}

// A window family's descriptors, one building block each, in order.
constexpr void Lay(Layout& l, std::span<const ControlDescriptor> list) {
    for (const ControlDescriptor& d : list) {
        const std::uint8_t page = std::uint8_t(d.page);
        switch (d.shape) {
        case ControlShape::Dialog:
            Dialog(l,
                {.owner = d.owner,
                    .first = d.id,
                    .width = d.width,
                    .height = d.height,
                    .grip = d.grip,
                    .tabs = d.count});
            break;
        case ControlShape::ScrollBar: ScrollBar(l, d.id, d.owner, d.x, d.y, d.downY, d.page); break;
        case ControlShape::Button: Button(l, d.id, d.owner, d.x, d.y, d.width, d.label, d.page); break;
        case ControlShape::IconButton: IconButton(l, d.id, d.owner, d.image, d.x, d.y, d.page); break;
        case ControlShape::TextField: TextField(l, d.id, d.owner, d.width, d.page); break;
        case ControlShape::ListRow: Row(l, d.id, d.owner, StyleListRow, d.x, d.y, d.width, d.height).page = page; break;
        case ControlShape::ListHeader:
            Row(l, d.id, d.owner, StyleListHeader, d.x, d.y, d.width, d.height).page = page;
            break;
        case ControlShape::CheckBox: CheckBox(l, d.id, d.owner, d.page); break;
        case ControlShape::Tick: Tick(l, d.id, d.owner, d.page); break;
        case ControlShape::PopUp: PopUp(l, d.owner, d.id, d.count, d.height, d.width); break;
        case ControlShape::Image: Image(l, d.id, d.owner, d.image, d.x, d.y, d.width, d.height).page = page; break;
        case ControlShape::KeyRow: Row(l, d.id, d.owner, StyleKeyRow, d.x, d.y, d.width, d.height).page = page; break;
        case ControlShape::Body: Body(l, d.id, d.owner, d.width, d.height).page = page; break;
        case ControlShape::Hit: Hit(l, d.id, d.owner, d.x, d.y, d.width, d.height).page = page; break;
        case ControlShape::Recorded: Recorded(l, d.id, d.owner, d.x, d.y, d.width, d.height).page = page; break;
        case ControlShape::BoxRow: Row(l, d.id, d.owner, StyleBox, d.x, d.y, d.width, d.height).page = page; break;
        case ControlShape::PictureKey: {
            UiControlRecord& c = Image(l, d.id, d.owner, d.image, d.x, d.y, d.width, d.height);
            c.flags = kControlImageAlways | kControlHittable;
            c.fireOnRelease = 1;
            c.page = page;
            break;
        }
        case ControlShape::ToggleKey: {
            UiControlRecord& c = CheckBox(l, d.id, d.owner, d.page);
            c.image = ButtonImage(kToggleKeyWidth);
            Place(c, d.x, d.y, kToggleKeyWidth, kButtonHeight);
            break;
        }
        case ControlShape::PanelFrame: (void)Panel(l, d.owner, d.id, d.width, d.height, d.count != 0); break;
        case ControlShape::RowGroup: Rows(l, d.id, d.count, d.owner, d.height, true, d.page); break;
        case ControlShape::PainterPopUp: PopUp(l, d.owner, d.id, d.count, d.height, d.width, false); break;
        case ControlShape::PanelIcon: PanelIcon(l, d.id, d.owner, d.y); break;
        case ControlShape::PanelHelp: PanelHelp(l, d.id, d.owner, d.x); break;
        case ControlShape::PanelClose: PanelClose(l, d.id, d.owner, d.x, d.height != 0 ? d.height : 20); break;
        case ControlShape::CellGroup:
            for (int k = 0; k < d.count; ++k) Row(l, d.id + k, d.owner, StyleListRow, 0, 0, 0, d.height).pressImage = 0;
            break;
        case ControlShape::Cells: Cells(l, d.id, d.count, d.owner); break;
        case ControlShape::HighlightRow:
            Row(l, d.id, d.owner, StyleHighlight, d.x, d.y, d.width, d.height).page = page;
            break;
        case ControlShape::HitGroup:
            for (int k = 0; k < d.count; ++k) {
                UiControlRecord& c = Hit(l, d.id + k, d.owner, 0, 0, 0, 0);
                c.hoverImage = c.pressImage = kStyleHighlight;
                if (d.onRelease) c.fireOnRelease = 1;
            }
            break;
        case ControlShape::FramePicture: {
            UiControlRecord& c = Image(l, d.id, d.owner, d.image, d.x, d.y, d.width, d.height);
            c.kind = kControlFrame;
            c.flags = kControlImageAlways | kControlHittable;
            c.hoverImage = std::uint8_t(d.hoverImage);
            c.pressImage = std::uint8_t(d.pressImage);
            break;
        }
        case ControlShape::GlobalKey:
            Place(GlobalKey(l, d.id, d.owner, d.shortcut), d.x, d.y, d.width, d.height);
            break;
        case ControlShape::Owned:
            for (int k = 0; k < d.count; ++k) l.At(d.id + k, d.owner);
            break;
        case ControlShape::EditorPanel: EditorPanel(l, d.owner, d.id, d.width, d.height, d.count); break;
        case ControlShape::BareDialog:
            Dialog(l,
                {.owner = d.owner,
                    .first = d.id,
                    .width = d.width,
                    .height = d.height,
                    .help = false,
                    .titleText = false});
            break;
        }
        if (d.label != 0 && d.shape == ControlShape::ListHeader)
            l.table[std::size_t(d.id)].label = std::int8_t(d.label);
        if (d.flags != 0) l.table[std::size_t(d.id)].flags = d.flags;
        if (d.shortcut != 0) l.table[std::size_t(d.id)].shortcut = d.shortcut;
        if (d.keyFlags != 0) l.table[std::size_t(d.id)].keyFlags = d.keyFlags;
        if (d.frame) l.table[std::size_t(d.id)].kind = kControlFrame;
        if (d.onRelease) l.table[std::size_t(d.id)].fireOnRelease = 1;
    }
}

// ------------------------------------------------------ reserved windows

// The reserved windows' layout: the editor 70 (the station information
// editor 69 is laid the same way by its family's descriptors), the panels
// 74 to 78, the dialogs and pop-ups no family serves, and the weather's
// drop sprites, drawn over the title.
constexpr void ReservedWindows(Layout& l) {
    EditorPanel(l, WindowReserved70, kControlReservedEditorBody, 523, 507, 8);
    l.table[std::size_t(kControlReservedEditorCopy)].shortcut = kCommandCopy;
    l.table[std::size_t(kControlReservedEditorCopy + 1)].shortcut = kCommandPaste;
    for (int k = 0; k < 5; ++k) Panel(l, WindowReserved74 + k, 524 + 3 * k, 512, 125, false);

    // Reserved window 86.
    Body(l, 739, WindowReserved86, 279, 694);
    for (int k = 1; k < 6; ++k) l.At(739 + k, WindowReserved86);

    struct Reserved {
        int owner, first, count;
    };
    constexpr Reserved pageOne[] = {{WindowReserved104, 1500, 1}, {WindowReserved111, 1501, 3},
        {WindowReserved112, 1504, 5}, {WindowReserved113, 1509, 1}};
    for (const Reserved& r : pageOne)
        for (int k = 0; k < r.count; ++k) l.At(r.first + k, r.owner).page = 1;
    for (int k = 0; k < 7; ++k) Row(l, 1510 + k, WindowReserved118, StyleListRow, 0, 0, 0, 17).page = 1;
    Button(l, 1517, WindowReserved118, 0, 0, 80, -1);
    Button(l, 1518, WindowReserved118, 0, 0, 80, -1);

    PopUp(l, WindowReserved123, 1519, 3, 18, 64);
    PopUp(l, WindowReserved132, 1578, 40, 20, 40, false);

    constexpr int dropSizes[kWeatherDropSpriteCount][2] = {
        {16, 16}, {64, 256}, {64, 256}, {8, 256}, {64, 256}, {64, 256}};
    for (int k = 0; k < kWeatherDropSpriteCount; ++k)
        Image(l, kControlFirstWeatherDrop + k, WindowTitle, 180 + k, 0, 0, dropSizes[k][0], dropSizes[k][1]);
}

} // namespace control_layout

// The table laid out: each family's lists in the order given, and the
// reserved windows' records on the ids that no family's list lays (a window
// that takes over reserved controls lays them in its own list, and the
// reserved records there go).
constexpr UiControlArray LayControlTable(std::span<const std::span<const ControlDescriptor>> familyLists) {
    control_layout::Layout families;
    for (const std::span<const ControlDescriptor> list : familyLists) control_layout::Lay(families, list);
    control_layout::Layout reserved;
    control_layout::ReservedWindows(reserved);
    for (std::size_t id = 0; id < families.table.size(); ++id)
        if (!families.laid[id]) families.table[id] = reserved.table[id];
    return families.table;
}
