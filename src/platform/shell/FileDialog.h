#pragma once
// The file dialog: the player picks a file to open or a name to save under.
//
// Two backends, chosen at start-up (Backend.h): headless (the default),
// which answers from a queue of scripted answers (a path, or cancel); and
// under SDL the shell's own modal dialog (FileDialogView.h), drawn over the
// view host's still picture. Every dialog is logged.
#include <memory>
#include <string>
#include <vector>

namespace shell {

class Window;
class FileDialogView;

// The area a caller adds below the dialog's file list: static controls laid
// out in dialog units, which the dialog turns into pixels with the base
// units below (x: du × 6 / 4, y: du × 13 / 8).
inline constexpr int kDialogBaseUnitX = 6;
inline constexpr int kDialogBaseUnitY = 13;
// Dialog units to pixels, to the nearest pixel.
constexpr int DialogUnitsX(int du) { return (du * kDialogBaseUnitX * 2 + 4) / 8; }
constexpr int DialogUnitsY(int du) { return (du * kDialogBaseUnitY * 2 + 8) / 16; }
struct FileDialogControl {
    int id = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    bool picture = false;             // shows an image at its own size
    std::u16string text;              // the template text of a static text
};
struct FileDialogExtension {
    int cx = 0, cy = 0; // dialog units
    std::vector<FileDialogControl> controls;
};

// What the caller hears from a shown dialog; every call comes on the
// dialog's thread while it is up.
class FileDialogHooks {
public:
    virtual ~FileDialogHooks() = default;
    // The dialog and its extension area exist; the first selection has not
    // been made.
    virtual void OnInitDialog(FileDialogView& /*dialog*/) {}
    // The selection in the file list changed.
    virtual void OnFileNameChange(FileDialogView& /*dialog*/) {}
    // After the dialog's own painting, with the paint tools of the dialog
    // (FileDialogView::PaintLine) usable.
    virtual void OnPaint(FileDialogView& /*dialog*/) {}
};

// Dialog flags (or-ed).
enum FileDialogFlag : unsigned {
    kFileDialogEnableSizing = 1u << 0,
    kFileDialogFileMustExist = 1u << 1,
    kFileDialogPathMustExist = 1u << 2,
    kFileDialogNoChangeDir = 1u << 3,
    kFileDialogHideReadOnly = 1u << 4,
    kFileDialogNoReadOnlyReturn = 1u << 5,
    kFileDialogOverwritePrompt = 1u << 6,
};

enum FileDialogResult : int {
    kFileDialogFailed = 0, // the dialog could not be created
    kFileDialogChosen = 1,
    kFileDialogCancelled = 2,
};

struct FileDialogRequest {
    bool open = true;             // false: a save dialog
    std::string title;            // empty: the system's default
    std::string defaultExtension; // without the dot
    std::string filter;           // "Name|pattern|Name|pattern||"
    std::string initialFolder;    // empty: none
    std::string fileName;         // the initial text of the name field
    unsigned flags = 0;
    Window* owner = nullptr;
    // The caller's extension area and hooks (not owned; both may be null).
    // Only a shown dialog uses them; the headless answers do not.
    const FileDialogExtension* extension = nullptr;
    FileDialogHooks* hooks = nullptr;
};

class FileDialogBackend {
public:
    virtual ~FileDialogBackend() = default;
    // Shows the dialog; on kFileDialogChosen the full path is in `path`.
    virtual int Show(const FileDialogRequest& request, std::string& path) = 0;
};

// Shows a dialog through the current backend: kFileDialogChosen with the
// path, kFileDialogCancelled, or kFileDialogFailed.
int ShowFileDialog(const FileDialogRequest& request, std::string& path);

// The start-up choice's backend (null: the headless script).
void UseSystemFileDialog(std::unique_ptr<FileDialogBackend> backend);
// Installs a backend in place of the start-up choice's (null: back to that
// one).
void SetFileDialogBackend(std::unique_ptr<FileDialogBackend> backend);

// The headless script: the answers to the next dialogs, in order. With an
// empty queue a dialog is cancelled.
void PushFileDialogAnswer(const std::string& path);
void PushFileDialogCancel();
// The next dialog cannot be created.
void PushFileDialogFailure();
void ClearFileDialogAnswers();
int PendingFileDialogAnswers();

struct FileDialogRecord {
    FileDialogRequest request;
    int result = kFileDialogFailed;
    std::string path;
};
// The last dialog shown through ShowFileDialog and the number shown so far.
FileDialogRecord LastFileDialog();
int FileDialogCount();

} // namespace shell
