/*
 * Runs the print dialog: a list of printers and a file name field, which is live only for printers
 * that write to a file. Open creates the field, installs the dialog as the host's overlay and
 * applies the starting selection; Close undoes this and counts an unanswered dialog as cancelled.
 * Keys and clicks change the selection through Select or finish through Accept and Cancel, and
 * Accept checks the file name before it lets the dialog end. ShellPrintDialog wraps one such
 * dialog for each print and carries the last accepted choice into the next.
 */
#include "platform/shell/PrintDialogView.h"

#include "platform/os/AsciiText.h"
#include "platform/os/Path.h"
#include "platform/os/TextCodec.h"
#include "platform/shell/DialogTexts.h"
#include "platform/shell/MessageBox.h"

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace shell {
namespace {

// The panel, in pixels.
constexpr int32_t kPad = 8;
constexpr int32_t kPanelWidth = 480;
constexpr int32_t kLabelTop = 30;
constexpr int32_t kRowHeight = 22;
constexpr int32_t kListTop = 52;
constexpr int32_t kListRowHeight = 20;
constexpr int32_t kLabelWidth = 84;
constexpr int32_t kButtonWidth = 80;
// The 4 is the list's border, 2 pixels above the rows and 2 below; ListRow and Paint use the same
// 2.
constexpr int32_t kFileRowTop = kListTop + kPrintDialogListRows * kListRowHeight + 4 + kPad;
constexpr int32_t kButtonRowTop = kFileRowTop + kRowHeight + kPad;
constexpr int32_t kPanelHeight = kButtonRowTop + kRowHeight + kPad;
constexpr const char* kPdfExtension = ".pdf";

// The open dialog, set by Open and cleared by Close. It also keeps a second print dialog from
// opening.
PrintDialogView* g_current = nullptr;

// The field's colours: live, and read-only (another printer chosen).
constexpr uint32_t kFieldTextColour = 0x000000;
constexpr uint32_t kFieldGreyColour = 0x808080;
constexpr uint32_t kFieldBackColour = 0xFFFFFF;
constexpr uint32_t kFieldOffColour = 0xF0F0F0;

} // namespace

PrintDialogView::PrintDialogView(std::vector<PrinterInfo> printers, const PrintDialogChoice& initial)
    : printers_(std::move(printers)), initialPath_(initial.outputPath) {
    // An accepted choice for a printer that takes no file has an empty path, so a dialog started
    // from it falls back to the default name.
    if (initialPath_.empty()) initialPath_ = kPrintDialogDefaultFile;
    selection_ = 0;
    // Both the name and the to-file flag must match. Without a match the first printer stays
    // selected; with several matches the last one wins. The selection is 0 even for an empty list,
    // so code that indexes printers_ checks the range first.
    for (std::size_t i = 0; i < printers_.size(); ++i)
        if (printers_[i].name == initial.printer.name && printers_[i].toFile == initial.printer.toFile)
            selection_ = int(i);
}

PrintDialogView::~PrintDialogView() { Close(); }

bool PrintDialogView::Open(ViewHost& host, int32_t clientWidth, int32_t clientHeight) {
    if (host_ || host.Overlay() || g_current) return false;
    // The field is made before anything is installed, so a failure here leaves the host, g_current
    // and the running state untouched. Its key handler captures this dialog, which owns the field.
    file_ = std::make_unique<DialogField>([this](int key) { return OnKey(key); });
    if (!file_->CreateIn(host)) {
        file_.reset();
        return false;
    }
    host_ = &host;
    host.SetOverlay(this);
    g_current = this;
    running_ = true;
    result_ = kPrintDialogCancelled;
    choice_ = {};
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
    Layout();
    file_->SetText(os::Utf8ToUtf16(initialPath_));
    file_->SetSel(0, -1);
    file_->Show();
    file_->Focus();
    ScrollToSelection();
    // Selecting the same printer again is deliberate: Select sets the new field's read-only state
    // and colours to suit it.
    Select(selection_);
    dirty_ = true;
    return true;
}

void PrintDialogView::Close() {
    if (!host_) return;
    // The field's control goes while the host is still set. The field object itself stays until
    // the next Open or the end of the dialog.
    if (file_) {
        file_->Hide();
        file_->DestroyControl();
    }
    if (host_->Overlay() == this) host_->SetOverlay(nullptr);
    host_ = nullptr;
    if (g_current == this) g_current = nullptr;
    // After Accept or Cancel the dialog is no longer running, so the result and choice they stored
    // survive Close.
    if (running_) End(kPrintDialogCancelled, {});
}

void PrintDialogView::Relayout(int32_t clientWidth, int32_t clientHeight) {
    if (clientWidth == clientWidth_ && clientHeight == clientHeight_) return;
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
    Layout();
}

void PrintDialogView::Layout() {
    const int32_t x = std::max(0, (clientWidth_ - kPanelWidth) / 2);
    const int32_t y = std::max(0, (clientHeight_ - kPanelHeight) / 2);
    panel_ = Rect{x, y, x + kPanelWidth, y + kPanelHeight};
    // The edit control has its own rectangle and has to be moved along with the panel.
    if (file_) {
        const Rect r = FileRect();
        file_->SetRect(r.left, r.top, r.right, r.bottom);
    }
    canvas_.Reset();
    dirty_ = true;
}

// Takes a row of the visible part of the list, not a printer index; the printer shown there is
// top_ + visibleRow.
Rect PrintDialogView::ListRow(int visibleRow) const {
    const int32_t top = panel_.top + kListTop + 2 + visibleRow * kListRowHeight;
    return Rect{panel_.left + kPad + 2, top, panel_.right - kPad - 2, top + kListRowHeight};
}

Rect PrintDialogView::FileRect() const {
    const int32_t top = panel_.top + kFileRowTop;
    return Rect{panel_.left + kPad + kLabelWidth, top, panel_.right - kPad, top + kRowHeight};
}

// On a panel spanning 0 to 480, OK runs from 304 to 384 and Cancel from 392 to 472.
Rect PrintDialogView::OkButton() const {
    const int32_t top = panel_.top + kButtonRowTop;
    return Rect{
        panel_.right - 2 * kPad - 2 * kButtonWidth, top, panel_.right - 2 * kPad - kButtonWidth, top + kRowHeight};
}

Rect PrintDialogView::CancelButton() const {
    const int32_t top = panel_.top + kButtonRowTop;
    return Rect{panel_.right - kPad - kButtonWidth, top, panel_.right - kPad, top + kRowHeight};
}

bool PrintDialogView::FileFieldEnabled() const {
    return selection_ >= 0 && selection_ < int(printers_.size()) && printers_[std::size_t(selection_)].toFile;
}

void PrintDialogView::Select(int index) {
    // Makes the arrow keys harmless on an empty list, where Down asks for index -1.
    if (index < 0 || index >= int(printers_.size())) return;
    selection_ = index;
    ScrollToSelection();
    if (file_) {
        const bool live = FileFieldEnabled();
        file_->SetReadOnly(!live);
        file_->SetColours(live ? kFieldTextColour : kFieldGreyColour, live ? kFieldBackColour : kFieldOffColour);
        file_->PostPaint();
    }
    dirty_ = true;
}

void PrintDialogView::ScrollToSelection() {
    // Moves the list just far enough: a selection above the window becomes its first row, one
    // below becomes its last.
    if (selection_ < top_) top_ = selection_;
    if (selection_ >= top_ + kPrintDialogListRows) top_ = selection_ - kPrintDialogListRows + 1;
}

void PrintDialogView::SetFileText(std::u16string_view text) {
    if (!file_) return;
    file_->SetText(text);
    file_->SetSel(0, -1);
}

std::u16string PrintDialogView::FileText() const { return file_ ? file_->GetText() : std::u16string(); }

// Valid only once Open has created the field; before that there is nothing to refer to.
EditControl& PrintDialogView::FileField() { return *file_; }

// Turns the typed name into an absolute path, or returns an empty string when nothing but spaces
// was typed or the current folder cannot be read. In the folder /tmp, "report" becomes
// /tmp/report.pdf, while "notes.txt" keeps its ending because its name already has a dot.
std::string PrintDialogView::TypedPath() const {
    const std::string typed = os::Utf16ToUtf8(FileText());
    const std::string_view t = os::TrimBlanks(typed, " ");
    if (t.empty()) return {};
    std::string joined(t);
    if (!os::IsAbsolutePath(joined)) {
        std::string current;
        if (!os::GetCurrentFolder(current)) return {};
        // The root folder already ends in a slash and must not get a second one.
        if (current.empty() || current.back() != '/') current += '/';
        joined = current + joined;
    }
    std::string path = NormalizePathText(joined);
    // A folder's name stays as it is (OK refuses it).
    const std::string_view base = os::FileNamePart(path);
    if (!base.empty() && base.find('.') == std::string_view::npos && !os::DirectoryExists(path)) path += kPdfExtension;
    return path;
}

// Returns true only when the dialog has ended with a choice. A refused name or a declined
// replacement returns false and leaves the dialog running, so the player can correct the name.
bool PrintDialogView::Accept() {
    if (!running_ || selection_ < 0 || selection_ >= int(printers_.size())) return false;
    const PrinterInfo& printer = printers_[std::size_t(selection_)];
    if (!printer.toFile) {
        End(kPrintDialogOk, PrintDialogChoice{printer, {}});
        return true;
    }
    // Shows the reason under the offending name, or alone when the name is empty, and returns
    // false so that the checks can return its result directly.
    const auto refuse = [&](const std::string& what, DialogText reason) {
        const std::string why = GetDialogText(reason);
        (void)ShowMessageBox(what.empty() ? why : what + "\n" + why, GetDialogText(DialogText::PrintTitle),
            kMessageBoxOk | kMessageBoxIconExclamation);
        return false;
    };
    const std::string typed = os::Utf16ToUtf8(FileText());
    const std::string path = TypedPath();
    // Shows the text as typed, since the path may be empty here.
    if (path.empty() || path.back() == '/' || os::DirectoryExists(path))
        return refuse(typed, DialogText::PdfNameMissing);
    // The calls below take a C string, which ends at the first zero character, so they would check
    // a shorter name than the one stored in the choice. The name is left out of the message.
    if (path.find('\0') != std::string::npos) return refuse({}, DialogText::NotAFileName);
    if (!os::DirectoryExists(std::string(os::FolderPart(path)))) return refuse(path, DialogText::FolderMissing);
    struct stat st {};
    // The checks inside apply only when something already exists under the name; a new file goes
    // straight to the end. stat follows links, so a link to a regular file counts as one.
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return refuse(path, DialogText::NotAFile);
        if (::access(path.c_str(), W_OK) != 0) return refuse(path, DialogText::ReadOnly);
        const int answer = ShowMessageBox(path + "\n" + GetDialogText(DialogText::ReplaceFile),
            GetDialogText(DialogText::PrintTitle), kMessageBoxYesNo | kMessageBoxIconExclamation);
        // Anything but Yes keeps the old file, including the 0 of a box that was abandoned or
        // could not be shown.
        if (answer != kMessageBoxIdYes) return false;
    }
    End(kPrintDialogOk, PrintDialogChoice{printer, path});
    return true;
}

void PrintDialogView::Cancel() {
    if (running_) End(kPrintDialogCancelled, {});
}

void PrintDialogView::End(int result, PrintDialogChoice choice) {
    running_ = false;
    result_ = result;
    choice_ = std::move(choice);
}

// Returns true for the keys the dialog uses itself, and false for the rest or once the dialog has
// ended. Up and Down stop at the ends of the list: with three printers and the last selected, Down
// asks for min(2, 3), which is 2 again.
bool PrintDialogView::OnKey(int virtualKey) {
    if (!running_) return false;
    switch (virtualKey) {
    case kVkReturn: (void)Accept(); return true;
    case kVkEscape: Cancel(); return true;
    case kVkUp: Select(std::max(0, selection_ - 1)); return true;
    case kVkDown: Select(std::min(int(printers_.size()) - 1, selection_ + 1)); return true;
    default: return false;
    }
}

void PrintDialogView::OnButtonDown(int button, Point at, int clicks) {
    if (!running_ || button != 0) return;
    if (RectContains(OkButton(), at)) {
        (void)Accept();
    } else if (RectContains(CancelButton(), at)) {
        Cancel();
    } else if (RectContains(FileRect(), at)) {
        if (file_) file_->Focus();
    } else {
        for (int row = 0; row < kPrintDialogListRows; ++row) {
            if (!RectContains(ListRow(row), at)) continue;
            const int index = top_ + row;
            // An empty row below the last printer takes the click but changes nothing.
            if (index >= int(printers_.size())) return;
            Select(index);
            // Puts the keyboard back in the field after a click in the list.
            if (file_) file_->Focus();
            // The first click of a pair has already selected the row, so a double click accepts
            // that printer.
            if (clicks >= 2) (void)Accept();
            return;
        }
    }
}

void PrintDialogView::OnWheel(int notches) {
    // The furthest the list may scroll, 0 when all printers fit. With two printers more than rows
    // it is 2, so one notch down (-1) from 1 gives 2 and further notches stay there. The selection
    // does not move and may scroll out of view.
    const int most = std::max(0, int(printers_.size()) - kPrintDialogListRows);
    const int top = std::clamp(top_ - notches, 0, most);
    if (top != top_) {
        top_ = top;
        dirty_ = true;
    }
}

void PrintDialogView::Paint() {
    DialogCanvas& c = canvas_;
    if (!c.Begin(panel_)) return;
    c.Frame(os::Utf8ToUtf16(GetDialogText(DialogText::PrintTitle)), kPad);
    const Rect label{
        panel_.left + kPad, panel_.top + kLabelTop, panel_.right - kPad, panel_.top + kLabelTop + kRowHeight};
    c.Text(label.left, c.Middle(label), os::Utf8ToUtf16(GetDialogText(DialogText::Printer)), kDialogTextColour,
        label.right);

    const Rect first = ListRow(0), last = ListRow(kPrintDialogListRows - 1);
    // Grows the span of the rows by the 2 pixels that ListRow leaves free, so the frame does not
    // cross a selected row.
    const Rect list{first.left - 2, first.top - 2, last.right + 2, last.bottom + 2};
    c.FillRect(list, kDialogListColour);
    c.FrameRect(list, kDialogBorderColour);
    for (int row = 0; row < kPrintDialogListRows; ++row) {
        const int index = top_ + row;
        if (index >= int(printers_.size())) break;
        const Rect r = ListRow(row);
        const bool selected = index == selection_;
        if (selected) c.FillRect(r, kDialogSelectedColour);
        c.Text(r.left + 4, c.Middle(r), os::Utf8ToUtf16(printers_[std::size_t(index)].name),
            selected ? kDialogSelectedTextColour : kDialogTextColour, r.right - 2);
    }

    // The file row (the field draws itself over its place).
    const Rect file = FileRect();
    c.Text(panel_.left + kPad, c.Middle(file), os::Utf8ToUtf16(GetDialogText(DialogText::FileName)),
        FileFieldEnabled() ? kDialogTextColour : kDialogGreyTextColour, file.left - 2);
    // Uses the same colours that Select gives the field, so the area behind it matches whether it
    // is live or read-only.
    c.FillRect(file, FileFieldEnabled() ? kFieldBackColour : kFieldOffColour);
    c.Button(OkButton(), os::Utf8ToUtf16(MessageBoxButtonCaption(kMessageBoxIdOk)));
    c.Button(CancelButton(), os::Utf8ToUtf16(MessageBoxButtonCaption(kMessageBoxIdCancel)));
}

void PrintDialogView::Draw(uint32_t* pixels, int32_t pitchPixels, int32_t width, int32_t height) {
    if (!pixels || panel_.IsEmpty()) return;
    // Repaints only after a change or when the canvas holds no picture; other calls copy the
    // picture already made.
    if (dirty_ || !canvas_.HasPicture()) {
        Paint();
        dirty_ = false;
    }
    canvas_.CopyTo(pixels, pitchPixels, width, height);
}

PrintDialogView* CurrentPrintDialog() { return g_current; }

namespace {

// The shell's dialog as the print dialog's backend; it keeps the last
// choice, so the next print starts from the printer and file used before.
class ShellPrintDialog final : public PrintDialogBackend {
public:
    int Show(Window* owner, const std::vector<PrinterInfo>& printers, PrintDialogChoice& choice) override {
        PrintDialogView dialog(printers, last_);
        if (!RunOverlayModal(owner, dialog, "printdialog")) return kPrintDialogFailed;
        // A cancelled dialog leaves both the caller's choice and the remembered one as they were.
        if (dialog.Result() != kPrintDialogOk) return dialog.Result();
        choice = dialog.Choice();
        last_ = choice;
        return kPrintDialogOk;
    }

private:
    PrintDialogChoice last_;
};

} // namespace

std::unique_ptr<PrintDialogBackend> CreateShellPrintDialog() { return std::make_unique<ShellPrintDialog>(); }

} // namespace shell
