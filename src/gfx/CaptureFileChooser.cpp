/*
 * Runs a modal save dialog and keeps its last choice for the next showing. Create must come first:
 * it settles the starting folder and file name, which Show hands to the dialog. A confirmed choice
 * replaces both and also sets the path that the getters split on demand. Release returns the
 * object to its state before Create.
 */
#include "gfx/CaptureFileChooser.h"

#include "core/ProgramHost.h"
#include "core/DataFolders.h"
#include "platform/shell/FileDialog.h"

namespace {

// The dialog's flags: asks before overwriting, keeps the current folder, the
// folder must exist and the file must not be read-only.
constexpr unsigned kChooserFlags = shell::kFileDialogOverwritePrompt | shell::kFileDialogNoChangeDir |
    shell::kFileDialogPathMustExist | shell::kFileDialogNoReadOnlyReturn | shell::kFileDialogEnableSizing;

std::string::size_type LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

} // namespace

int CCaptureFileChooser::Create(const std::string& defaultFolder, const std::string& settingsFolder,
    shell::Window* parent, const std::string& defaultExtension, const std::string& filter,
    const std::string& settingsFileName) {
    std::string folder;
    if (std::string f = settingsFolder; !f.empty() && NormalizeFolderPath(f))
        folder = f;
    else if (std::string d = defaultFolder; !d.empty() && NormalizeFolderPath(d))
        folder = d;
    std::string name;
    // A name that fails extraction is cleared, so nothing left in it by the failed call reaches
    // the dialog.
    if (!settingsFileName.empty() && !ExtractFileName(settingsFileName, name)) name.clear();

    created_ = true;
    defaultExtension_ = defaultExtension;
    filter_ = filter;
    parent_ = parent;
    folder_ = folder;
    fileName_ = name;
    chosenPath_.clear();
    pending_ = 1;
    chosen_ = 0;
    return 1;
}

int CCaptureFileChooser::Show() {
    if (!created_) return 2;
    shell::FileDialogRequest request;
    request.open = false;
    request.defaultExtension = defaultExtension_;
    request.filter = filter_;
    request.fileName = fileName_;
    request.flags = kChooserFlags;
    request.owner = parent_;
    if (pending_) {
        std::string initial = folder_;
        // The folder is checked again because it may have vanished since Create.
        if (initial.empty() || !NormalizeFolderPath(initial)) {
            initial.clear();
            (void)GetExeFolder(initial);
        }
        request.initialFolder = initial;
        // Cleared before the dialog opens, so a cancelled first showing counts as well.
        pending_ = 0;
    } else {
        // Later showings open where the last choice was made.
        request.initialFolder = folder_;
    }
    std::string path;
    // Cancelling returns before any member changes, so an earlier choice stays available through
    // the getters.
    if (shell::ShowFileDialog(request, path) != shell::kFileDialogChosen || path.empty()) return 2;
    chosenPath_ = path;
    chosen_ = 1;
    // The next showing offers the last choice.
    const auto cut = LastSeparator(path);
    // For "C:\shots\a.bmp" the cut is 8: the name becomes "a.bmp" and the folder "C:\shots\".
    // Without a separator the whole text is the name and the folder is empty.
    fileName_ = cut == std::string::npos ? path : path.substr(cut + 1);
    folder_ = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    return 1;
}

int CCaptureFileChooser::GetPathName(std::string& out) const {
    // Without a choice, out is left untouched.
    if (!chosen_) return 0;
    out = chosenPath_;
    return 1;
}

int CCaptureFileChooser::GetFileName(std::string& out) const {
    if (!chosen_) return 0;
    const auto cut = LastSeparator(chosenPath_);
    out = cut == std::string::npos ? chosenPath_ : chosenPath_.substr(cut + 1);
    return 1;
}

int CCaptureFileChooser::GetFolder(std::string& out) const {
    if (!chosen_) return 0;
    const auto cut = LastSeparator(chosenPath_);
    // The separator stays on the folder, so folder plus file name gives the chosen path again.
    out = cut == std::string::npos ? std::string() : chosenPath_.substr(0, cut + 1);
    return 1;
}

void CCaptureFileChooser::Release() {
    created_ = false;
    defaultExtension_.clear();
    filter_.clear();
    // The window is only forgotten here, not destroyed.
    parent_ = nullptr;
    folder_.clear();
    fileName_.clear();
    chosenPath_.clear();
    pending_ = 1;
    chosen_ = 0;
}

CSettingsFile OpenCaptureSettings(const std::string& folder) { return OpenSettingsIn(folder); }
