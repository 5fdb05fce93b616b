#pragma once
// The shell's own file dialog: a modal panel drawn over the view host's
// still picture (the scene stays suspended while it is up). It lists one
// folder at a time: its folders, to enter, and its files that match the
// chosen filter; a folder is left with "Up". The name field is an edit
// control of the host. OK checks the flags of the request (a missing
// folder or file, a read-only target, an existing file to replace, which
// asks Yes/No) and ends the dialog with the path; Cancel ends it without
// one. Below the list the caller's extension area shows its static texts
// and pictures, laid out from dialog units; the caller hears of the start,
// of every selection change and of every paint (FileDialogHooks).
//
// What the list shows: folders first, then files, each sorted by name with
// ASCII letters folded (then byte order); names starting with "." are
// hidden; links are listed as what they lead to (a folder or a regular
// file) and entered under their own name, so that "Up" goes back to the
// folder the player came from, not to the target's; anything else (pipes,
// devices, sockets, dangling links) is not listed. A typed name is taken
// relative to the shown folder, with "." and ".." resolved on the text. The
// dialog never changes the process's current folder, and it cannot be
// resized.
#include "platform/shell/DialogPanel.h"
#include "platform/shell/EditControl.h"
#include "platform/shell/FileDialog.h"
#include "platform/shell/ViewHost.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct FileDialogEntry {
    std::string name; // the name alone (UTF-8 as the file system holds it)
    bool folder = false;
};

// The most entries a folder's list holds; the rest are left out.
inline constexpr std::size_t kFileDialogMaxEntries = 10'000;
// Rows of the file list.
inline constexpr int kFileDialogListRows = 10;
// The side of an extension picture's image.
inline constexpr int kFileDialogPictureSide = 128;

class FileDialogView final : public ModalOverlay {
public:
    explicit FileDialogView(const FileDialogRequest& request);
    ~FileDialogView() override;
    FileDialogView(const FileDialogView&) = delete;
    FileDialogView& operator=(const FileDialogView&) = delete;

    // Puts the dialog over the host for a client area of width × height:
    // lists the initial folder (the current folder when none is given or it
    // is missing), shows the name field with the focus, then the start hook.
    // False when the host has an overlay already or the field cannot be made.
    [[nodiscard]] bool Open(ViewHost& host, int32_t clientWidth, int32_t clientHeight) override;
    // Takes the dialog away from the host (the destructor does it too).
    void Close() override;
    // A new client size: the panel is centred again.
    void Relayout(int32_t clientWidth, int32_t clientHeight) override;

    bool IsRunning() const override { return running_; }
    // kFileDialogChosen with ChosenPath(), or kFileDialogCancelled.
    int Result() const { return result_; }
    const std::string& ChosenPath() const { return chosen_; }

    // The list.
    const std::string& Folder() const { return folder_; } // ends with '/'
    const std::vector<FileDialogEntry>& Entries() const { return entries_; }
    int Selection() const { return selection_; }
    // Selects entry `index` (-1: none): a file's name goes to the name field;
    // the selection-change hook runs when the selection changed.
    void Select(int index);
    // Enters a folder of the list by its index; false for a file.
    bool EnterEntry(int index);
    // Shows a folder (its path as written, '/' added); false when it cannot
    // be listed (the shown folder stays).
    bool ShowFolder(std::string_view folder);
    // The folder above the shown one; false at the root.
    bool LeaveFolder();
    // The filters of the request ("Name|pattern|..."): the chosen one.
    int FilterCount() const { return int(filters_.size()); }
    int FilterIndex() const { return filterIndex_; }
    void NextFilter();

    // The path the dialog stands for now: the selected entry (a folder's
    // with '/'), else the typed name in the shown folder, else the folder.
    std::string GetPathName() const;
    void SetNameText(std::u16string_view text);
    std::u16string NameText() const;
    EditControl& NameField();

    // OK: checks the name against the flags (boxes tell the player what is
    // wrong) and ends the dialog when it passes; a folder's name enters it.
    // True when the dialog ended.
    bool Accept();
    void Cancel() override;

    // The extension area's controls, by id.
    bool SetControlText(int id, std::u16string_view text);
    std::u16string ControlText(int id) const;
    // The image of a picture control: side × side pixels 0xRRGGBB, top row
    // first; an empty span shows no image.
    bool SetControlPicture(int id, std::span<const uint32_t> pixels);
    // The control's image, empty when it shows none.
    std::span<const uint32_t> ControlPicture(int id) const;
    // The control's rectangle in client pixels (empty for an unknown id).
    Rect ControlRect(int id) const;
    // A one-pixel line between two client points; only inside the paint
    // hook.
    void PaintLine(Point from, Point to, uint32_t colour);

    // Where things are, in client pixels.
    Rect Panel() const { return panel_; }
    Rect ListRow(int visibleRow) const;
    int TopRow() const { return top_; }
    Rect OkButton() const;
    Rect CancelButton() const;
    Rect UpButton() const;
    Rect TypeButton() const;
    Rect NameRect() const;

    // HostOverlay.
    void Draw(uint32_t* pixels, int32_t pitchPixels, int32_t width, int32_t height) override;
    void OnButtonDown(int button, Point at, int clicks) override;
    void OnWheel(int notches) override;
    // A key the name field passes on (Enter, Esc, Up, Down, Home, End);
    // true when the dialog used it.
    bool OnKey(int virtualKey);
    // The overlay's own key hook stays reachable beside this one.
    using ModalOverlay::OnKey;

private:
    struct Filter {
        std::string label, patterns;
    };
    struct StaticControl {
        FileDialogControl layout;
        Rect rect; // client pixels
        std::vector<uint32_t> image;
    };

    void Layout();
    void Paint();
    void Changed() { dirty_ = true; }
    bool ListFolder(const std::string& folder, std::vector<FileDialogEntry>& out) const;
    bool Matches(std::string_view name) const;
    void ScrollToSelection();
    // The typed name as a path (empty for an empty name).
    std::string TypedPath() const;
    void End(int result, std::string path);
    std::string Title() const;

    FileDialogRequest request_;
    FileDialogExtension extension_;
    std::vector<Filter> filters_;
    int filterIndex_ = 0;
    std::string folder_;
    std::vector<FileDialogEntry> entries_;
    int selection_ = -1;
    int top_ = 0;
    std::vector<StaticControl> statics_;
    std::unique_ptr<DialogField> name_;
    ViewHost* host_ = nullptr;
    int32_t clientWidth_ = 0, clientHeight_ = 0;
    Rect panel_;
    bool running_ = false;
    int result_ = kFileDialogCancelled;
    std::string chosen_;
    bool dirty_ = true;
    bool painting_ = false;
    DialogCanvas canvas_;
};

// The dialog shown modally over the view host of the request's owner (or
// the newest host): pumps the window's events and presents the still
// picture with the dialog until it ends. kFileDialogFailed when there is no
// host with a still picture, no window to present into, or the dialog cannot
// be opened. A quit message ends it as Cancel and is posted again.
int RunFileDialogModal(const FileDialogRequest& request, std::string& path);
// The dialog up now (null when none is): scripted tests reach it.
FileDialogView* CurrentFileDialog();

} // namespace shell
