#pragma once
// The adviser's family: the message box (102) with its three answer
// buttons, the message window (141), which shows the message queue's
// waiting message over the finance window or the vehicle catalogue, and the
// notice window (142), which shows the notice queue's waiting notice. One
// class serves the three because they are one window three times: the same
// frame (a body, a close button, a title whose text the painter draws and
// a three-part strip), the same painter (the adviser's title, face and
// text), the same modal rule (each opens and closes behind a modal dialog)
// and the same close (the close button or a right click on the body,
// whichever window is in front).
//
// The class owns the controls, their descriptors, the painter, the frame
// steps that show the waiting notice and message, the notice's dismissal,
// the close effect of the notice window and what the windows show. None of
// it is saved: the notice queue and its display values are the clock's.
//
// Main thread only.
#include "sim/Notices.h"
#include "ui/ControlLayout.h"
#include "ui/WindowTable.h"
#include "ui/windows/WindowClass.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The family's controls, at their ids in the control table.
enum MessageWindowControl : int {
    MessageBoxBody = 1424,
    MessageBoxClose = 1425,
    MessageBoxTitle = 1426,
    MessageBoxStripLeft = 1427, // the strip's left end, middle and right end
    MessageBoxStripMiddle = 1428,
    MessageBoxStripRight = 1429,
    MessageBoxFirstAnswer = 1430, // three answer buttons
    MessageBoxLastAnswer = 1432,
    MessageBody = 1734,
    MessageClose = 1735,
    MessageTitle = 1736,
    MessageStripLeft = 1737,
    MessageStripMiddle = 1738,
    MessageStripRight = 1739,
    NoticeBody = 1740,
    NoticeClose = 1741,
    NoticeTitle = 1742,
    NoticeStripLeft = 1743,
    NoticeStripMiddle = 1744,
    NoticeStripRight = 1745,
};

// The notice the message box shows: its group (the adviser), the
// expression of its face, taken from the notice table each frame, and its
// index in the group.
struct MessageBoxNoticeRecord {
    std::int32_t group = 0;
    std::int32_t expression = 0;
    std::int32_t index = 0;
};

// The size and frame style the message box is given before it paints.
inline constexpr int kMessageBoxWidth = 452;
inline constexpr int kMessageBoxHeight = 188;
inline constexpr int kMessageBoxFrameStyle = 9;

class CMessageWindows final : public CWindowClass {
public:
    // Gives the message box its size, frame style and close button's place
    // and takes its face from the notice table.
    void BeforePaint(int id, int x, int y) override;
    int Paint(int id, int x, int y, int alpha, float scale) override;
    void OnClose(CWindowLayer* layer, int id) override;
    // The close buttons and a right press on the bodies of the message and
    // notice windows, whichever window is in front (global stage).
    void OnStageCommand(CommandStage stage, CWindowLayer* layer, int& command) override;
    [[nodiscard]] bool OpensBehindModal(int id) const override;
    [[nodiscard]] WindowHitRules HitRules() const override;
    void ResetState() override;

    // The frame's steps: the waiting notice slides up in the notice window
    // (the one on display gives way first, and a notice the options hide
    // is not shown); the waiting message in the message window, which
    // stays open only over the finance window or the vehicle catalogue.
    void ShowWaitingNotice(CWindowLayer* layer);
    void ShowWaitingMessage(CWindowLayer* layer);
    // After the frame's command: any command but a press on the notice's
    // body closes the notice on display, unless it is held until closed.
    void DismissNoticeAfter(CWindowLayer* layer, int command);

    MessageBoxNoticeRecord messageBoxNotice;
    // The message the message window shows (used stays 0), and the kind it
    // showed last (−1 before the first).
    MessageSlot shownMessage;
    std::int32_t lastShownMessageKind = -1;
};

// The layer's object of the adviser's windows.
CMessageWindows& TheMessageWindows();


// The family's control descriptors: the message box's frame and answers
// (laid out before the play list's), then the message window's and the
// notice window's frames (after it).
namespace message_layout {
using enum ControlShape;
inline constexpr int kFrameWidth = 452;
inline constexpr int kFrameHeight = 175;
inline constexpr int kStripImage = 98; // the left end; the middle and right end follow
inline constexpr int kStripX[3] = {112, 128, 424};
inline constexpr int kStripY = 36;
inline constexpr int kStripWidth = 16;
inline constexpr int kStripHeight = 115;
inline constexpr int kAnswers = MessageBoxLastAnswer - MessageBoxFirstAnswer + 1;
inline constexpr int kAnswerWidth = 100;
inline constexpr int kFrameParts = 4; // the dialog frame and the strip's three parts

// The frame of window owner from its body's id: a dialog frame without
// help, then the strip's three parts.
constexpr std::array<ControlDescriptor, kFrameParts> Frame(int owner, int body) {
    std::array<ControlDescriptor, kFrameParts> d{};
    d[0] = {.shape = BareDialog, .id = body, .owner = owner, .width = kFrameWidth, .height = kFrameHeight};
    for (int k = 0; k < 3; ++k)
        d[std::size_t(1 + k)] = {.shape = Image,
            .id = body + 3 + k,
            .owner = owner,
            .x = kStripX[k],
            .y = kStripY,
            .width = kStripWidth,
            .height = kStripHeight,
            .image = kStripImage + k};
    return d;
}

constexpr std::array<ControlDescriptor, kFrameParts + kAnswers> BuildMessageBox() {
    std::array<ControlDescriptor, kFrameParts + kAnswers> d{};
    const auto frame = Frame(WindowMessageBox, MessageBoxBody);
    std::size_t n = 0;
    for (const ControlDescriptor& part : frame) d[n++] = part;
    for (int k = 0; k < kAnswers; ++k)
        d[n++] = {.shape = Button,
            .id = MessageBoxFirstAnswer + k,
            .owner = WindowMessageBox,
            .width = kAnswerWidth,
            .label = 1 + k};
    if (n != d.size()) throw "the message box's descriptor count is off";
    return d;
}
} // namespace message_layout

inline constexpr auto kMessageBoxControls = message_layout::BuildMessageBox();
inline constexpr auto kMessageWindowControls = message_layout::Frame(WindowMessage, MessageBody);
inline constexpr auto kNoticeWindowControls = message_layout::Frame(WindowNotice, NoticeBody);
