#pragma once
// The shell's own print dialog: a modal panel drawn over the view host's
// still picture, like the file dialog. It lists the printers the system
// offers (the default first) and the print-to-file printer; the file name
// field is live while the print-to-file printer is chosen. OK checks the
// choice (a file needs a name in a folder that exists; a name without an
// extension gets ".pdf"; something that is not a regular file, or a
// read-only file, is refused; an existing file is replaced only after a
// Yes/No question) and ends the dialog with it; Cancel ends it without.
//
// The file name is a path and nothing else: it is handed to the PDF writer
// as it stands (relative names are taken in the process's current folder),
// never to a shell or a print command.
#include "platform/shell/DialogPanel.h"
#include "platform/shell/Printing.h"

#include <memory>
#include <string>
#include <vector>

namespace shell {

// Rows of the printer list.
inline constexpr int kPrintDialogListRows = 6;
// The file name the field starts with when the caller gives none.
inline constexpr const char* kPrintDialogDefaultFile = "Kelvoria.pdf";

class PrintDialogView final : public ModalOverlay {
public:
    // The printers to choose from and the first choice: its printer is
    // selected when listed (else the first printer), its path fills the
    // file name field.
    PrintDialogView(std::vector<PrinterInfo> printers, const PrintDialogChoice& initial);
    ~PrintDialogView() override;
    PrintDialogView(const PrintDialogView&) = delete;
    PrintDialogView& operator=(const PrintDialogView&) = delete;

    // ModalOverlay. Open is refused when the host has an overlay already,
    // another print dialog is up or the name field cannot be made.
    [[nodiscard]] bool Open(ViewHost& host, int32_t clientWidth, int32_t clientHeight) override;
    void Close() override;
    void Relayout(int32_t clientWidth, int32_t clientHeight) override;
    bool IsRunning() const override { return running_; }
    void Cancel() override;

    // kPrintDialogOk with Choice(), or kPrintDialogCancelled.
    int Result() const { return result_; }
    const PrintDialogChoice& Choice() const { return choice_; }

    const std::vector<PrinterInfo>& Printers() const { return printers_; }
    int Selection() const { return selection_; }
    // Selects printer `index` (outside the list: nothing changes).
    void Select(int index);
    // Whether the file name field takes typing (the print-to-file printer).
    bool FileFieldEnabled() const;
    void SetFileText(std::u16string_view text);
    std::u16string FileText() const;
    EditControl& FileField();

    // OK: checks the choice (boxes tell the player what is wrong) and ends
    // the dialog when it passes. True when the dialog ended.
    bool Accept();
    // A key the file field passes on (Enter, Esc, Up, Down); true when used.
    bool OnKey(int virtualKey);
    // The overlay's own key hook stays reachable beside this one.
    using ModalOverlay::OnKey;

    // Where things are, in client pixels.
    Rect Panel() const { return panel_; }
    Rect ListRow(int visibleRow) const;
    Rect FileRect() const;
    Rect OkButton() const;
    Rect CancelButton() const;

    // HostOverlay.
    void Draw(uint32_t* pixels, int32_t pitchPixels, int32_t width, int32_t height) override;
    void OnButtonDown(int button, Point at, int clicks) override;
    void OnWheel(int notches) override;

private:
    void Layout();
    void Paint();
    void End(int result, PrintDialogChoice choice);
    void ScrollToSelection();
    // The typed file name as an absolute path with ".pdf" added when it has
    // no extension and names no folder; empty for an empty name.
    std::string TypedPath() const;

    std::vector<PrinterInfo> printers_;
    std::string initialPath_;
    int selection_ = 0;
    int top_ = 0;
    std::unique_ptr<DialogField> file_;
    ViewHost* host_ = nullptr;
    int32_t clientWidth_ = 0, clientHeight_ = 0;
    Rect panel_;
    bool running_ = false;
    int result_ = kPrintDialogCancelled;
    PrintDialogChoice choice_;
    bool dirty_ = true;
    DialogCanvas canvas_;
};

// The print dialog up now (null when none is).
PrintDialogView* CurrentPrintDialog();
// Installs the shell's own print dialog as the print dialog's backend.
std::unique_ptr<PrintDialogBackend> CreateShellPrintDialog();

} // namespace shell
