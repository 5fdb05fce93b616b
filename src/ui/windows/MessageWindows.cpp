#include "ui/windows/MessageWindows.h"
#include "ui/windows/MessageWindowsQuestions.h"

#include "core/OptionTable.h"
#include "core/SoundWaves.h"
#include "sim/PlayState.h"
#include "text/LanguageText.h"
#include "ui/ControlTable.h"
#include "ui/WindowLayerNeighbours.h"
#include "ui/WindowOpen.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/Panels.h"
#include "ui/contents/TextDraw.h"
#include "ui/WindowClassTable.h"

#include <algorithm>

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_message_windows {
namespace {

// The frame's descriptors lay the strip right after the dialog frame's
// body, close button and title.
static_assert(MessageBoxStripLeft == MessageBoxBody + 3 && MessageBoxFirstAnswer == MessageBoxStripRight + 1);
static_assert(MessageStripLeft == MessageBody + 3 && NoticeStripLeft == NoticeBody + 3);

constexpr std::uint32_t kTitleColour = 0xE8F0FF;
constexpr std::uint32_t kTextColour = 0x101820;
constexpr int kTitleX = 24;
constexpr int kTitleY = 10;
constexpr int kFaceX = 11;
constexpr int kFaceY = 36;
constexpr int kTextX = 120;
constexpr int kTextY = 40;
constexpr int kTextLimit = 52;
// The face keeps this far clear of the text: a wider picture is scaled down
// to the room left of it.
constexpr int kFaceTextGap = 4;
constexpr int kFaceMaxWidth = kTextX - kFaceTextGap - kFaceX;
constexpr int kExpressions = 4;
// The message box's close button where its layout places it.
constexpr int kMessageBoxCloseX = 417;
constexpr float kNoticeSoundVolume = 0.2f;
// The title bar's middle piece runs this far past the frame's width.
constexpr int kTitleStretch = 26;

// The controls a window of the family draws.
struct FrameControls {
    int window;
    int body, close, title;
    int stripLeft, stripMiddle, stripRight; // the middle is stretched to the right end
};
constexpr FrameControls kMessageBox{WindowMessageBox, MessageBoxBody, MessageBoxClose, MessageBoxTitle,
    MessageBoxStripLeft, MessageBoxStripMiddle, MessageBoxStripRight};
constexpr FrameControls kMessage{
    WindowMessage, MessageBody, MessageClose, MessageTitle, MessageStripLeft, MessageStripMiddle, MessageStripRight};
constexpr FrameControls kNotice{
    WindowNotice, NoticeBody, NoticeClose, NoticeTitle, NoticeStripLeft, NoticeStripMiddle, NoticeStripRight};

// The frames that move their window when dragged with a game running.
constexpr int kMoveFrames[] = {MessageBoxBody, MessageBody, NoticeBody};

int Group(int group) { return std::clamp(group, 0, kNoticeGroupCount - 1); }

// The common part: frame, controls, adviser title, strip, face and text.
void DrawAdviser(const FrameControls& l, int x, int y, int alpha, int group, int expression, const char16_t* text) {
    DrawWindowFrame(l.window, alpha, kTitleStretch);
    for (const int id : {l.body, l.close, l.title}) DrawControl(id, alpha);
    DrawTextAt(FontKindAuto, GetNoticeSpeakerTitle(Group(group)), x + kTitleX, y + kTitleY, 0, alpha, kTitleColour);
    DrawControl(l.stripLeft, alpha);
    const UiControlRecord& middle = UiControlTable[std::size_t(l.stripMiddle)];
    const UiControlRecord& end = UiControlTable[std::size_t(l.stripRight)];
    const float stretch = middle.width > 0 ? float(end.x - middle.x + 1) / float(middle.width) : 1.0f;
    DrawControlScaled(l.stripMiddle, alpha, stretch, 1.0f);
    DrawControl(l.stripRight, alpha);
    if (expression >= 0 && expression < kExpressions)
        DrawTexturedQuadFitted(
            expression, Group(group), float(x + kFaceX), float(y + kFaceY), float(kFaceMaxWidth), alpha);
    if (text) DrawTextBox(x + kTextX, text, 0, FontKindAuto, alpha, kTextColour, y + kTextY, kTextLimit);
}

// The message box's layout: its own size and frame style whatever opened
// it, its body as large, the close button at the frame's right, and the
// face the notice's entry shows (kept from before when the entry is gone).
void LayOutMessageBox(MessageBoxNoticeRecord& notice) {
    WindowRecord& w = WindowTable[WindowMessageBox];
    w.width = kMessageBoxWidth;
    w.height = kMessageBoxHeight;
    w.frameStyle = kMessageBoxFrameStyle;
    UiControlRecord& background = UiControlTable[MessageBoxBody];
    background.width = kMessageBoxWidth;
    background.height = kMessageBoxHeight;
    UiControlTable[MessageBoxClose].x = kMessageBoxCloseX;
    if (const EventNoticeEntry* entry = GetEventNotice(notice.group, notice.index)) notice.expression = entry->picture;
}

void DrawMessageBox(const MessageBoxNoticeRecord& notice, int x, int y, int alpha) {
    ClearWindowControlsDrawn(WindowMessageBox);
    const EventNoticeEntry* entry = GetEventNotice(notice.group, notice.index);
    DrawAdviser(kMessageBox, x, y, alpha, notice.group, notice.expression, entry ? entry->text : nullptr);
    struct Answer {
        int id, dx, dy;
    };
    constexpr Answer kAnswers[] = {
        {MessageBoxFirstAnswer, 112, 155}, {MessageBoxFirstAnswer + 1, 217, 155}, {MessageBoxLastAnswer, 340, 155}};
    for (const Answer& b : kAnswers) DrawControlOffset(b.id, b.dx, b.dy, alpha);
}

void DrawNoticeWindow(int x, int y, int alpha) {
    const int group = NoticeQueue.display[kShownNoticeGroup];
    const int index = NoticeQueue.display[kShownNoticeIndex];
    const EventNoticeEntry* entry = GetEventNotice(group, index);
    DrawAdviser(kNotice, x, y, alpha, group, NoticeQueue.display[kShownNoticePicture], entry ? entry->text : nullptr);
}

void CloseIfOpen(CWindowLayer* layer, int window) {
    if (IsWindowOpen(window)) (void)CloseWindow(layer, window);
}

} // namespace
} // namespace kv_message_windows

void CMessageWindows::BeforePaint(int id, int, int) {
    if (id == WindowMessageBox) kv_message_windows::LayOutMessageBox(messageBoxNotice);
}

int CMessageWindows::Paint(int id, int x, int y, int alpha, float) {
    using namespace kv_message_windows;
    if (id == WindowMessageBox) {
        DrawMessageBox(messageBoxNotice, x, y, alpha);
    } else if (id == WindowMessage) {
        DrawAdviser(kMessage, x, y, alpha, shownMessage.kind, shownMessage.number, shownMessage.text);
    } else if (id == WindowNotice) {
        DrawNoticeWindow(x, y, alpha);
    }
    return 1;
}

void CMessageWindows::OnClose(CWindowLayer*, int id) {
    // A closed notice window shows nothing and holds nothing back.
    if (id != WindowNotice) return;
    NoticeQueue.display[kShownNoticeGroup] = 0;
    NoticeQueue.display[kShownNoticeIndex] = 0;
    PlayState.noticeHold = 0;
}

bool CMessageWindows::OpensBehindModal(int) const { return true; }

WindowHitRules CMessageWindows::HitRules() const {
    using namespace kv_message_windows;
    return {.raisesOwner = {}, .moveFrames = kMoveFrames, .thumbs = {}};
}

void CMessageWindows::ResetState() {
    messageBoxNotice = MessageBoxNoticeRecord{};
    shownMessage = MessageSlot{};
    lastShownMessageKind = -1;
}

void CMessageWindows::ShowWaitingNotice(CWindowLayer* layer) {
    using namespace kv_message_windows;
    const NoticeSlot waiting = NoticeQueue.slots[0];
    if (waiting.used == 0) return;
    NoticeQueue.display[kShownNoticeGroup] = waiting.group;
    NoticeQueue.display[kShownNoticeIndex] = waiting.index;
    const EventNoticeEntry* entry = GetEventNotice(waiting.group, waiting.index);
    const int kind = entry ? entry->kind : kNoticePlain;
    if ((kind != kNoticeAlwaysShown && OptionValue(OptionId::Notices) == 0) || PlayState.noticeHold == 1) return;
    if (IsWindowOpen(WindowNotice)) {
        // The notice on display gives way; the waiting one comes next frame.
        CloseWindow(layer, WindowNotice);
        return;
    }
    NoticeQueue.display[kShownNoticePicture] = entry ? entry->picture : 0;
    NoticeQueue.display[kShownNoticeIndex] = waiting.index;
    WindowRecord& w = WindowTable[WindowNotice];
    w.slideY = ClientArea.height;
    w.autoCloseMs = waiting.value;
    if (waiting.value == kNoticeUntilClosed) PlayState.noticeHold = 1;
    GetWindowLayerNeighbours().PlaySystemSound(WaveNotice, kNoticeSoundVolume);
    OpenWindow(layer, WindowNotice, 1);
    DropOldestNotice();
}

void CMessageWindows::ShowWaitingMessage(CWindowLayer* layer) {
    const MessageSlot waiting = MessageQueue.slots[0];
    if (waiting.used != 0) {
        if (IsWindowOpen(WindowMessage) && shownMessage.kind != waiting.kind) {
            CloseWindow(layer, WindowMessage);
        } else {
            if (!IsWindowOpen(WindowMessage) && waiting.kind != lastShownMessageKind)
                WindowTable[WindowMessage].slideY = ClientArea.height;
            shownMessage = MessageSlot{0, waiting.kind, waiting.number, waiting.text};
            lastShownMessageKind = waiting.kind;
            OpenWindow(layer, WindowMessage, 1);
            DropOldestMessage();
        }
    }
    const bool wanted = (OptionValue(OptionId::StockDescriptions) != 0 && FrontDialog == WindowFinance) ||
        (OptionValue(OptionId::VehicleDescriptions) != 0 && FrontDialog == WindowVehicleCatalogue);
    if (!wanted && IsWindowOpen(WindowMessage)) CloseWindow(layer, WindowMessage);
}

void CMessageWindows::DismissNoticeAfter(CWindowLayer* layer, int command) {
    if (PlayState.noticeHold == 0 && command != 0 && command != NoticeBody && IsWindowOpen(WindowNotice))
        CloseWindow(layer, WindowNotice);
}

void CMessageWindows::OnStageCommand(CommandStage stage, CWindowLayer* layer, int& id) {
    using namespace kv_message_windows;
    if (stage != CommandStage::Global) return;
    if (id == MessageClose || id == -MessageBody) CloseIfOpen(layer, WindowMessage);
    if (id == NoticeClose || id == -NoticeBody) CloseIfOpen(layer, WindowNotice);
}

void ShowWaitingAdviserNotice(CWindowLayer* layer) { TheMessageWindows().ShowWaitingNotice(layer); }
void ShowWaitingAdviserMessage(CWindowLayer* layer) { TheMessageWindows().ShowWaitingMessage(layer); }
void DismissAdviserNoticeAfter(CWindowLayer* layer, int command) {
    TheMessageWindows().DismissNoticeAfter(layer, command);
}

CMessageWindows& TheMessageWindows() { return ServedFamily<CMessageWindows>(); }

// The family's line of the class table (ui/WindowClassTable.cpp).
extern constinit const WindowFamilyLine kMessageWindowsLine = {.make = &MakeFamily<CMessageWindows>,
    .ids = {WindowMessageBox, WindowMessage, WindowNotice},
    .controls = {kMessageBoxControls, kMessageWindowControls, kNoticeWindowControls}};
