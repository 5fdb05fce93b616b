/*
 * Draws three adviser windows through one common painter. A window's drawer finds the group,
 * expression and text in its own source (the message box record, the notice queue or the shown
 * message) and hands them over with a layout that names its window and controls. The painter then
 * goes from the frame over the title and the stretched bar to the face and the text. The message
 * box also sets up its window and background on each call and adds its answer buttons at the end.
 */
#include "ui/contents/NoticeWindows.h"

#include "sim/Notices.h"
#include "text/LanguageText.h"
#include "ui/ControlTable.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/Panels.h"
#include "ui/contents/TextDraw.h"

#include <algorithm>

MessageBoxNoticeRecord MessageBoxNotice;

namespace {

constexpr std::uint32_t kTitleColour = 0xE8F0FF;
constexpr std::uint32_t kTextColour = 0x101820;
constexpr int kTitleX = 24;
constexpr int kTitleY = 10;
constexpr int kFaceX = 11;
constexpr int kFaceY = 36;
constexpr int kTextX = 120;
constexpr int kTextY = 40;
constexpr int kTextLimit = 52;
constexpr int kExpressions = 4;

// The controls of a notice window: three frame parts, the title's end, the
// bar and the control it reaches to.
struct NoticeLayout {
    int window;
    int first; // first, first + 1, first + 2 frame parts; first + 3 after the title
    int bar;   // stretched to bar + 1
};
constexpr NoticeLayout kMessageBox{WindowMessageBox, 1424, 1428};
constexpr NoticeLayout kMessage{WindowMessage, 1734, 1738};
constexpr NoticeLayout kEventNotice{WindowNotice, 1740, 1744};

// A group outside the range shows the nearest adviser, so −1 gives the title and face of group 0.
int Group(int group) { return std::clamp(group, 0, kNoticeGroupCount - 1); }

// The common part: frame, controls, adviser title, bar, face and text.
void DrawNotice(const NoticeLayout& l, int x, int y, int alpha, int group, int expression, const char16_t* text) {
    DrawWindowFrame(l.window, alpha);
    for (int id = l.first; id <= l.first + 2; ++id) DrawControl(id, alpha);
    DrawTextAt(FontKindAuto, GetNoticeSpeakerTitle(Group(group)), x + kTitleX, y + kTitleY, 0, alpha, kTitleColour);
    DrawControl(l.first + 3, alpha);
    const UiControlRecord& bar = UiControlTable[std::size_t(l.bar)];
    const UiControlRecord& end = UiControlTable[std::size_t(l.bar + 1)];
    // The factor makes the bar reach from its own x up to and including the end control's x: a bar
    // 8 wide at 100 with its end at 139 is stretched by 40 / 8 = 5. A bar without width would
    // divide by zero and stays unscaled.
    const float stretch = bar.width > 0 ? float(end.x - bar.x + 1) / float(bar.width) : 1.0f;
    DrawControlScaled(l.bar, alpha, stretch, 1.0f);
    DrawControl(l.bar + 1, alpha);
    // An expression outside 0 to 3 only leaves out the face; title and text are still drawn.
    if (expression >= 0 && expression < kExpressions)
        DrawTexturedQuad(expression, Group(group), float(x + kFaceX), float(y + kFaceY), alpha);
    if (text) DrawTextBox(x + kTextX, text, 0, FontKindAuto, alpha, kTextColour, y + kTextY, kTextLimit);
}

} // namespace

void DrawMessageBox(int x, int y, int alpha) {
    ClearWindowControlsDrawn(WindowMessageBox);
    // Size and frame style go into the table before the common part, because the frame's draw is
    // given nothing but the window id and the alpha.
    WindowRecord& w = WindowTable[WindowMessageBox];
    w.width = kMessageBoxWidth;
    w.height = kMessageBoxHeight;
    w.frameStyle = kMessageBoxFrameStyle;
    UiControlRecord& background = UiControlTable[std::size_t(kMessageBox.first)];
    background.width = kMessageBoxWidth;
    background.height = kMessageBoxHeight;
    UiControlTable[std::size_t(kMessageBox.first + 1)].x = 417;

    const EventNoticeEntry* entry = GetEventNotice(MessageBoxNotice.group, MessageBoxNotice.index);
    // When the table has no such notice, the expression of the last one found stays and the box is
    // drawn without text.
    if (entry) MessageBoxNotice.expression = entry->picture;
    DrawNotice(
        kMessageBox, x, y, alpha, MessageBoxNotice.group, MessageBoxNotice.expression, entry ? entry->text : nullptr);
    struct Button {
        int id, dx, dy;
    };
    for (const Button& b : {Button{1430, 112, 155}, Button{1431, 217, 155}, Button{1432, 340, 155}})
        DrawControlOffset(b.id, b.dx, b.dy, alpha);
}

// Here the expression comes from the queue's display record and the notice table supplies the text
// alone.
void DrawEventNoticeWindow(int x, int y, int alpha) {
    const int group = NoticeQueue.display[kShownNoticeGroup];
    const int index = NoticeQueue.display[kShownNoticeIndex];
    const EventNoticeEntry* entry = GetEventNotice(group, index);
    DrawNotice(
        kEventNotice, x, y, alpha, group, NoticeQueue.display[kShownNoticePicture], entry ? entry->text : nullptr);
}

void DrawMessageWindow(int x, int y, int alpha) {
    DrawNotice(kMessage, x, y, alpha, ShownMessage.kind, ShownMessage.number, ShownMessage.text);
}
