#pragma once
// Message boxes: a caption, a text, a set of buttons and an icon; the answer
// is the id of the button chosen.
//
// Two backends: headless (the default), which answers from a queue of
// scripted button ids, and SDL2, chosen at start-up (Backend.h) when a
// display exists. Every box is logged.
#include <memory>
#include <string>
#include <string_view>

namespace shell {

// Box type: one button set, optionally or-ed with an icon and the
// system-modal flag. The values are those the game's message tables use.
enum MessageBoxType : unsigned {
    kMessageBoxOk = 0x0,
    kMessageBoxYesNoCancel = 0x3,
    kMessageBoxYesNo = 0x4,
    kMessageBoxIconStop = 0x10,
    kMessageBoxIconExclamation = 0x30,
    kMessageBoxSystemModal = 0x1000,
};
inline constexpr unsigned kMessageBoxButtonMask = 0xF;
inline constexpr unsigned kMessageBoxIconMask = 0xF0;

// Button ids.
enum MessageBoxButton : int {
    kMessageBoxIdOk = 1,
    kMessageBoxIdCancel = 2,
    kMessageBoxIdYes = 6,
    kMessageBoxIdNo = 7,
};

struct MessageBoxRequest {
    std::string caption;
    std::string text;
    unsigned type = kMessageBoxOk;
};

class MessageBoxBackend {
public:
    virtual ~MessageBoxBackend() = default;
    // Shows the box and returns the chosen button id (0 when it could not be
    // shown).
    virtual int Show(const MessageBoxRequest& request) = 0;
    // Called on another thread while Show waits for the player: takes the
    // box away so that Show returns soon. Boxes that answer at once need
    // nothing here.
    virtual void Abandon() {}
};

// Shows a box through the current backend; returns the button id, or 0 when
// the box could not be shown.
int ShowMessageBox(std::string_view text, std::string_view caption, unsigned type);

// The buttons of a type, in the order they are shown (unknown button sets
// show an OK button). Returns the number of buttons written to ids (≤ 3).
int MessageBoxButtons(unsigned type, int (&ids)[3]);
// "OK", "Yes", "No", "Cancel" ("?" for others): the buttons' names in the
// log and where no caption is given.
const char* MessageBoxButtonName(int id);

// Where the buttons' captions in the player's language come from (the
// game's texts, above this floor); asked each time a box is shown.
class MessageBoxCaptions {
public:
    virtual ~MessageBoxCaptions() = default;
    // The caption of a button id (UTF-8); empty: the button's name.
    virtual std::string Caption(int buttonId) = 0;
};
// Installs the captions (null: the names). The object outlives its use.
void SetMessageBoxCaptions(MessageBoxCaptions* captions);
// What a box shows on the button: the caption, else the name.
std::string MessageBoxButtonCaption(int id);

// Installs a backend (null restores the headless one, which is in place
// until the start-up choice).
void SetMessageBoxBackend(std::unique_ptr<MessageBoxBackend> backend);
void UseHeadlessMessageBoxes();

// True while a box is up (any thread may ask).
bool MessageBoxIsUp();
// Takes the box that is up away without an answer: ShowMessageBox returns 0
// for it, as for a box that could not be shown. False when no box is up.
// Any thread may call it; the box's own thread is waiting in it.
bool AbandonMessageBox();

// The headless backend's script: the answers given to the next boxes, in
// order. kMessageBoxFails makes the box fail as one that cannot be shown
// (the answer is 0). Any other answer that is not a button of its box is
// logged and replaced by the box's first button. With an empty queue the
// first button is chosen, or, when the boxes are unattended (a headless run
// of the program, where no one could answer), the box fails.
inline constexpr int kMessageBoxFails = 0;
void PushMessageBoxAnswer(int buttonId);
void SetHeadlessMessageBoxesUnattended(bool unattended);
void ClearMessageBoxAnswers();
int PendingMessageBoxAnswers();

// The last box shown through ShowMessageBox (for tests and scripted runs),
// with the answer it got; count of boxes shown so far.
struct MessageBoxRecord {
    MessageBoxRequest request;
    int answer = 0;
};
MessageBoxRecord LastMessageBox();
int MessageBoxCount();

} // namespace shell
