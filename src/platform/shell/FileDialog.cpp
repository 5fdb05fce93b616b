/*
 * Answers a request for a file path and keeps a log line and a record of each dialog.
 * ShowFileDialog asks the installed backend, else the start-up one, else the queue of scripted
 * answers, and stores the outcome before it hands the path out. The state sits in one DialogState
 * behind one mutex, which the functions that touch it lock for themselves. A backend's Show runs
 * without that mutex.
 */
#include "platform/shell/FileDialog.h"

#include "platform/os/Log.h"

#include <deque>
#include <mutex>

namespace shell {
namespace {

struct ScriptedAnswer {
    int result = kFileDialogCancelled;
    std::string path;
};

struct DialogState {
    std::mutex mutex;
    std::unique_ptr<FileDialogBackend> system;  // the start-up choice's; null: the script
    std::unique_ptr<FileDialogBackend> backend; // one installed in its place; null: none
    std::deque<ScriptedAnswer> answers;
    FileDialogRecord last;
    int count = 0;
};

// A local static is built on first use, so calls made while other static objects are being
// constructed find it ready too.
DialogState& FileDialogState() {
    static DialogState s;
    return s;
}

int ShowHeadless(std::string& path) {
    DialogState& s = FileDialogState();
    std::lock_guard lock(s.mutex);
    if (s.answers.empty()) return kFileDialogCancelled;
    // Each answer serves one dialog; it is moved out first because the pop destroys the queue's
    // element.
    ScriptedAnswer answer = std::move(s.answers.front());
    s.answers.pop_front();
    if (answer.result == kFileDialogChosen) path = std::move(answer.path);
    return answer.result;
}

void Push(ScriptedAnswer answer) {
    DialogState& s = FileDialogState();
    std::lock_guard lock(s.mutex);
    s.answers.push_back(std::move(answer));
}

const char* ResultName(int result) {
    switch (result) {
    case kFileDialogChosen: return "chosen";
    case kFileDialogCancelled: return "cancelled";
    default: return "not created";
    }
}

} // namespace

int ShowFileDialog(const FileDialogRequest& request, std::string& path) {
    std::string chosen;
    int result = kFileDialogFailed;
    {
        DialogState& s = FileDialogState();
        std::unique_lock lock(s.mutex);
        FileDialogBackend* backend = s.backend ? s.backend.get() : s.system.get();
        // ShowHeadless locks the same mutex, which is not recursive, so keeping the lock would
        // deadlock there; a shown dialog would block the other functions for as long as it is up.
        lock.unlock();
        if (backend)
            result = backend->Show(request, chosen);
        else
            result = ShowHeadless(chosen);
    }
    // An unknown value from a backend, say 7, becomes kFileDialogFailed, so the log, the record
    // and the caller see one of three results.
    if (result != kFileDialogChosen && result != kFileDialogCancelled) result = kFileDialogFailed;
    os::Log(os::LogLevel::Info, "filedialog", "%s dialog \"%s\", folder \"%s\", name \"%s\": %s%s%s",
        request.open ? "open" : "save", request.title.c_str(), request.initialFolder.c_str(), request.fileName.c_str(),
        ResultName(result), result == kFileDialogChosen ? " " : "", result == kFileDialogChosen ? chosen.c_str() : "");
    {
        DialogState& s = FileDialogState();
        std::lock_guard lock(s.mutex);
        // The record copies the path here, before the move below empties chosen.
        s.last = FileDialogRecord{request, result, result == kFileDialogChosen ? chosen : std::string()};
        ++s.count;
    }
    if (result == kFileDialogChosen) path = std::move(chosen);
    return result;
}

void UseSystemFileDialog(std::unique_ptr<FileDialogBackend> backend) {
    DialogState& s = FileDialogState();
    std::lock_guard lock(s.mutex);
    s.system = std::move(backend);
}

void SetFileDialogBackend(std::unique_ptr<FileDialogBackend> backend) {
    DialogState& s = FileDialogState();
    std::lock_guard lock(s.mutex);
    s.backend = std::move(backend);
}

void PushFileDialogAnswer(const std::string& path) { Push({kFileDialogChosen, path}); }
void PushFileDialogCancel() { Push({kFileDialogCancelled, {}}); }
void PushFileDialogFailure() { Push({kFileDialogFailed, {}}); }

void ClearFileDialogAnswers() {
    DialogState& s = FileDialogState();
    std::lock_guard lock(s.mutex);
    s.answers.clear();
}

int PendingFileDialogAnswers() {
    DialogState& s = FileDialogState();
    std::lock_guard lock(s.mutex);
    return static_cast<int>(s.answers.size());
}

FileDialogRecord LastFileDialog() {
    DialogState& s = FileDialogState();
    std::lock_guard lock(s.mutex);
    return s.last;
}

int FileDialogCount() {
    DialogState& s = FileDialogState();
    std::lock_guard lock(s.mutex);
    return s.count;
}

} // namespace shell
