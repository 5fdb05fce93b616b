#pragma once
// Printing: the printers there are, the print dialog, and a printer's device
// context that draws one document of pages.
//
// The printers are the CUPS destinations of the system followed by one
// printer that writes the document to a PDF file (the one printer of a
// machine without CUPS, and what headless runs print to). A page is drawn
// with cairo into a PDF at the printer's paper size, resolution and
// margins; a CUPS printer then gets the PDF as a job. Text is drawn with the
// faces fontconfig finds for the asked names.
//
// The print dialog has two backends like the file dialog: the headless
// script (the default; answers queued by tests and scripts, an empty queue
// cancels) and any other installed in its place.
#include "platform/shell/ViewHost.h"
#include "platform/shell/Window.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// What a printer's device context reports, in its device units (pixels at
// its resolution). The printable area is horzRes × vertRes at the physical
// offset on a page of physicalWidth × physicalHeight.
struct PrinterMetrics {
    int32_t physicalWidth = 0, physicalHeight = 0;
    int32_t physicalOffsetX = 0, physicalOffsetY = 0;
    int32_t horzRes = 0, vertRes = 0;
    int32_t logPixelsX = 0, logPixelsY = 0;
};

// A font for the printer: the face name, a character height in device units
// (negative: the height of the characters; positive: of the cell), an
// average width (0: the face's own) and a weight (400 normal, 700 bold).
struct PrintFont {
    std::string face;
    int32_t height = 0;
    int32_t width = 0;
    int32_t weight = 400;
    bool italic = false;
};

struct PrintTextSize {
    int32_t cx = 0, cy = 0;
};

// How DrawText places a single line in its rectangle (the values of the
// system's text flags).
enum PrintTextFormat : unsigned {
    kPrintTextLeft = 0x0,
    kPrintTextCenter = 0x1,
    kPrintTextRight = 0x2,
    kPrintTextBottom = 0x8,
    kPrintTextSingleLine = 0x20,
};

// A printer's device context: one document of pages at a time.
class PrintContext {
public:
    virtual ~PrintContext() = default;
    virtual PrinterMetrics Metrics() const = 0;
    // The font text is measured and drawn with from now on; false when no
    // face can be found for it (the previous font stays).
    [[nodiscard]] virtual bool SelectFont(const PrintFont& font) = 0;
    virtual const PrintFont& CurrentFont() const = 0;
    // The size of a line of UTF-8 text in the current font.
    virtual PrintTextSize MeasureText(std::string_view text) = 0;
    [[nodiscard]] virtual bool StartDoc(const std::string& title) = 0;
    [[nodiscard]] virtual bool StartPage() = 0;
    [[nodiscard]] virtual bool EndPage() = 0;
    // Ends the document: the file is complete, or the job queued. False when
    // it could not be (nothing is left behind then).
    [[nodiscard]] virtual bool EndDoc() = 0;
    // Draws the picture stretched into the rectangle of the printable area.
    [[nodiscard]] virtual bool StretchPicture(const Snapshot& picture, const Rect& dest) = 0;
    // Draws one line into the rectangle by the format (PrintTextFormat).
    [[nodiscard]] virtual bool DrawText(std::string_view text, const Rect& rect, unsigned format) = 0;
};

struct PrinterInfo {
    std::string name;
    bool toFile = false; // writes a PDF file instead of queueing a job
};

// The print-to-file printer's name.
inline constexpr const char* kPrintToFileName = "Print to PDF file";

// The CUPS destinations (the default first), then the print-to-file printer.
std::vector<PrinterInfo> ListPrinters();

// The context of a printer. A CUPS printer queues the document as a job
// titled with the document's title when it ends; the print-to-file printer
// writes it to outputPath (replaced only once complete). Null when the
// printer is unknown or its page cannot be had.
std::unique_ptr<PrintContext> CreatePrinterContext(const PrinterInfo& printer, const std::string& outputPath);

// A context drawing a PDF at the given metrics into outputPath (tests, and
// the print-to-file printer with its own metrics).
std::unique_ptr<PrintContext> CreatePdfContext(const PrinterMetrics& metrics, const std::string& outputPath);
// The print-to-file printer's page: A4 at 300 dots an inch with 5 mm margins.
PrinterMetrics PrintToFileMetrics();

// --- the print dialog ---

enum PrintDialogResult : int {
    kPrintDialogFailed = 0,
    kPrintDialogOk = 1,
    kPrintDialogCancelled = 2,
};

struct PrintDialogChoice {
    PrinterInfo printer;
    std::string outputPath; // the print-to-file printer's file
};

class PrintDialogBackend {
public:
    virtual ~PrintDialogBackend() = default;
    virtual int Show(Window* owner, const std::vector<PrinterInfo>& printers, PrintDialogChoice& choice) = 0;
};

// Shows the print dialog over the printers there are.
int ShowPrintDialog(Window* owner, PrintDialogChoice& choice);
// Installs a backend in place of the headless script (null: back to it).
void SetPrintDialogBackend(std::unique_ptr<PrintDialogBackend> backend);

// The headless script: the print-to-file printer writing to path; the
// named printer (one of ListPrinters'); cancel. An empty queue cancels.
void PushPrintDialogToFile(const std::string& path);
void PushPrintDialogPrinter(const std::string& printerName);
void PushPrintDialogCancel();
void ClearPrintDialogAnswers();
int PrintDialogCount();

} // namespace shell
