/*
 * Puts up message boxes one at a time and hands back the id of the chosen button. ShowMessageBox
 * keeps the backend lock for as long as the box is up and publishes that backend in ShowingState,
 * through which MessageBoxIsUp and AbandonMessageBox reach it from other threads. The answer is
 * then logged and stored in ScriptState, which also feeds the headless backend its scripted
 * answers. The backend lock is taken before either of the other two, and new code has to keep that
 * order.
 */
#include "platform/shell/MessageBox.h"

#include "platform/os/Log.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace shell {
namespace {

// Answers from the script, else the first button.
class HeadlessMessageBoxBackend final : public MessageBoxBackend {
public:
    int Show(const MessageBoxRequest& request) override;
};

// Serves two purposes: the queue and the unattended flag steer the headless backend, while last
// and count are filled by ShowMessageBox whichever backend answered.
struct ScriptState {
    std::mutex mutex;
    std::deque<int> answers;
    MessageBoxRecord last;
    int count = 0;
    bool unattended = false;
};

// A function-local static is built on first use, so other static initialisers may push answers or
// show boxes before this file's own globals are set up.
ScriptState& Script() {
    static ScriptState s;
    return s;
}

struct BackendState {
    std::mutex mutex; // held while a box is up: boxes are modal, one at a time
    std::unique_ptr<MessageBoxBackend> backend = std::make_unique<HeadlessMessageBoxBackend>();
};

BackendState& InstalledBackend() {
    static BackendState s;
    return s;
}

// The backend whose box is up, for AbandonMessageBox on another thread. The
// backend cannot be replaced meanwhile: replacing it waits for the box.
struct ShowingState {
    std::mutex mutex;
    MessageBoxBackend* backend = nullptr;
    bool abandoned = false;
};

ShowingState& Showing() {
    static ShowingState s;
    return s;
}

// Looks at the first n ids only, since the unused slots hold 0, which is no button.
bool IsButtonOf(unsigned type, int id) {
    int ids[3];
    int n = MessageBoxButtons(type, ids);
    for (int i = 0; i < n; ++i)
        if (ids[i] == id) return true;
    return false;
}

// One log line per box: line breaks of the text are shown as "\n".
std::string OneLine(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string ButtonList(unsigned type) {
    int ids[3];
    int n = MessageBoxButtons(type, ids);
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (i) out += '/';
        out += MessageBoxButtonName(ids[i]);
    }
    return out;
}

// The mask drops the button set and the modal flag: 0x1034 & 0xF0 is 0x30, an exclamation.
const char* IconName(unsigned type) {
    switch (type & kMessageBoxIconMask) {
    case kMessageBoxIconStop: return "stop";
    case kMessageBoxIconExclamation: return "exclamation";
    case 0: return "none";
    default: return "other";
    }
}

// A scripted answer is used up even when it does not suit the box. With 7 and 1 queued, a first
// Yes/No box returns 7 (No); a second takes 1 (OK), which it does not have, so it logs a warning
// and returns 6 (Yes).
int HeadlessMessageBoxBackend::Show(const MessageBoxRequest& request) {
    int ids[3];
    MessageBoxButtons(request.type, ids);
    ScriptState& s = Script();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.answers.empty()) return s.unattended ? 0 : ids[0];
    int answer = s.answers.front();
    s.answers.pop_front();
    // Tested before the button check, which would otherwise treat the scripted failure as a wrong
    // id and choose the first button.
    if (answer == kMessageBoxFails) return 0;
    if (!IsButtonOf(request.type, answer)) {
        KV_LOG_WARN("msgbox", "scripted answer %d is not a button of this box; choosing %s", answer,
            MessageBoxButtonName(ids[0]));
        return ids[0];
    }
    return answer;
}

} // namespace

// Writes all three slots for every type, so callers may pass an uninitialised array and read
// ids[0] without looking at the count.
int MessageBoxButtons(unsigned type, int (&ids)[3]) {
    switch (type & kMessageBoxButtonMask) {
    case kMessageBoxYesNoCancel:
        ids[0] = kMessageBoxIdYes;
        ids[1] = kMessageBoxIdNo;
        ids[2] = kMessageBoxIdCancel;
        return 3;
    case kMessageBoxYesNo:
        ids[0] = kMessageBoxIdYes;
        ids[1] = kMessageBoxIdNo;
        ids[2] = 0;
        return 2;
    default:
        ids[0] = kMessageBoxIdOk;
        ids[1] = 0;
        ids[2] = 0;
        return 1;
    }
}

const char* MessageBoxButtonName(int id) {
    switch (id) {
    case kMessageBoxIdOk: return "OK";
    case kMessageBoxIdCancel: return "Cancel";
    case kMessageBoxIdYes: return "Yes";
    case kMessageBoxIdNo: return "No";
    default: return "?";
    }
}

namespace {
std::atomic<MessageBoxCaptions*> g_captions{nullptr};
} // namespace

void SetMessageBoxCaptions(MessageBoxCaptions* captions) { g_captions = captions; }

std::string MessageBoxButtonCaption(int id) {
    // Read once, so the null test and the call use the same object even when another thread
    // installs a different one in between.
    MessageBoxCaptions* captions = g_captions.load();
    std::string caption = captions ? captions->Caption(id) : std::string();
    return caption.empty() ? std::string(MessageBoxButtonName(id)) : caption;
}

int ShowMessageBox(std::string_view text, std::string_view caption, unsigned type) {
    MessageBoxRequest request{std::string(caption), std::string(text), type};
    int answer = 0;
    {
        BackendState& b = InstalledBackend();
        std::lock_guard<std::mutex> lock(b.mutex);
        ShowingState& showing = Showing();
        {
            // The flag is cleared together with publishing the backend, so an abandon meant for an
            // earlier box cannot void this one. The lock is dropped before Show, or
            // AbandonMessageBox could not get in while the box waits.
            std::lock_guard<std::mutex> showingLock(showing.mutex);
            showing.backend = b.backend.get();
            showing.abandoned = false;
        }
        answer = b.backend ? b.backend->Show(request) : 0;
        // Waits for an AbandonMessageBox still inside the backend's Abandon. The backend lock is
        // still held here, so the backend cannot be replaced and destroyed under that call.
        std::lock_guard<std::mutex> showingLock(showing.mutex);
        showing.backend = nullptr;
        // An abandoned box has no answer, whatever it said on the way out.
        if (showing.abandoned) answer = 0;
    }
    os::Log(os::LogLevel::Info, "msgbox", "caption \"%s\", text \"%s\", buttons %s, icon %s%s, answer %s (%d)",
        OneLine(request.caption).c_str(), OneLine(request.text).c_str(), ButtonList(type).c_str(), IconName(type),
        (type & kMessageBoxSystemModal) ? ", system-modal" : "", answer > 0 ? MessageBoxButtonName(answer) : "none",
        answer);
    ScriptState& s = Script();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The request is moved away here, so the log line above has to come first.
    s.last = MessageBoxRecord{std::move(request), answer};
    ++s.count;
    return answer;
}

bool MessageBoxIsUp() {
    ShowingState& showing = Showing();
    std::lock_guard<std::mutex> lock(showing.mutex);
    return showing.backend != nullptr;
}

// Abandon runs with the showing lock held, so a backend's Abandon must not call MessageBoxIsUp or
// wait for ShowMessageBox to finish. The flag makes the answer 0 even if a button was chosen at
// the same moment.
bool AbandonMessageBox() {
    ShowingState& showing = Showing();
    std::lock_guard<std::mutex> lock(showing.mutex);
    if (!showing.backend) return false;
    showing.abandoned = true;
    showing.backend->Abandon();
    KV_LOG_WARN("msgbox", "the box that is up is abandoned without an answer");
    return true;
}

void UseHeadlessMessageBoxes() { SetMessageBoxBackend(nullptr); }

void SetHeadlessMessageBoxesUnattended(bool unattended) {
    ScriptState& s = Script();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.unattended = unattended;
}

void SetMessageBoxBackend(std::unique_ptr<MessageBoxBackend> backend) {
    if (!backend) backend = std::make_unique<HeadlessMessageBoxBackend>();
    BackendState& b = InstalledBackend();
    // Blocks until the box that is up has gone. A backend must not get here from its own Show: the
    // thread already holds this lock, which is not recursive.
    std::lock_guard<std::mutex> lock(b.mutex);
    b.backend = std::move(backend);
}

void PushMessageBoxAnswer(int buttonId) {
    ScriptState& s = Script();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.answers.push_back(buttonId);
}

void ClearMessageBoxAnswers() {
    ScriptState& s = Script();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.answers.clear();
}

int PendingMessageBoxAnswers() {
    ScriptState& s = Script();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<int>(s.answers.size());
}

MessageBoxRecord LastMessageBox() {
    ScriptState& s = Script();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.last;
}

int MessageBoxCount() {
    ScriptState& s = Script();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.count;
}

} // namespace shell
