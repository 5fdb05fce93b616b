#pragma once
// Printing of the screen: the print command of the print window suspends the
// scene with one clean frame (the main bar shown or hidden by option 31) and
// prints the main window's client area on one page, scaled to the printable
// area, with up to six single-line texts above and below it (with option 32
// the city and game date above on the left, the real date below on the
// right). The print dialog, the font descriptions and the line texts last
// from print to print; the printer's fonts are made for each print.
#include "gfx/FontDescription.h"
#include "platform/shell/Printing.h"
#include "platform/shell/ViewHost.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace shell {
class Window;
}

// The place of the picture and the six lines on a page, in the printer's
// device units from the corner of its printable area.
struct PrintPageLayout {
    shell::Rect picture{};
    std::array<shell::Rect, 6> lines{};
    std::array<shell::PrintTextSize, 6> sizes{};
    int32_t headerHeight = 0, footerHeight = 0;
    bool headerStacked = false, footerStacked = false;
};

class CScreenPrinter {
public:
    static constexpr int kLineCount = 6;
    // The lines the information option fills.
    static constexpr int kInfoLineTop = 1;
    static constexpr int kInfoLineBottom = 5;

    CScreenPrinter();
    virtual ~CScreenPrinter();
    CScreenPrinter(const CScreenPrinter&) = delete;
    CScreenPrinter& operator=(const CScreenPrinter&) = delete;

    // When not ready: reads options 31 and 32 from the settings and makes
    // the printer objects. 1 when ready.
    [[nodiscard]] int Init(shell::Window* mainWindow);
    // The print command: 1 when printed or cancelled by the player, 0 on a
    // failure (nothing is printed then).
    [[nodiscard]] int CaptureWindow();
    // Keeps options 31 and 32 in the settings and drops the printer objects.
    void Release();

    // The print dialog and the default font description exist.
    bool IsReady() const { return dialogMade_ && defaultFont_.has_value(); }
    const std::string& GetTitle() const { return title_; }
    // Null restores the product's short title; an empty text is refused (0).
    [[nodiscard]] int SetTitle(const char* title);
    const FontSpec* GetDefaultFontSpec() const { return defaultFont_ ? &*defaultFont_ : nullptr; }
    const FontSpec* GetLineFontSpec(int line) const;
    const std::string* GetLineText(int line) const;
    // Sets a line (0-5): no text empties it and drops its font; an empty
    // text or no description drops its description, else the line keeps a
    // copy. 0 for another index or while not ready.
    [[nodiscard]] int SetLineText(int line, const char* text, const FontSpec* font);
    // Fills or clears the information lines from the running game, by
    // option 32.
    void FillInformationLines();

    // Prints the source's rectangle at the origin of the size, showing the
    // print dialog when asked (without it the first printer is used). 1 when
    // printed or the dialog was cancelled, 0 on a failure.
    [[nodiscard]] int PrintCapture(int32_t originX, int32_t originY, const shell::SurfaceDC* source, int32_t width,
        int32_t height, bool showDialog);
    // The same for the source's whole resolution.
    [[nodiscard]] int PrintDeviceContext(const shell::SurfaceDC* source, bool showDialog);
    // Prints the picture on one page of the printer's context. 1 when the
    // document was completed.
    [[nodiscard]] int PrintDocument(shell::PrintContext& printer, const shell::Snapshot& picture);
    // Places the picture of W × H and the lines on the printer's page. 1 when
    // the picture's rectangle is not empty.
    [[nodiscard]] int LayoutPage(
        shell::PrintContext& printer, int32_t pictureWidth, int32_t pictureHeight, PrintPageLayout& out);

    // The folder of the settings file; empty: the program's.
    std::string settingsFolder;

private:
    [[nodiscard]] int CreatePrinterObjects(shell::Window* parent);
    void ReleasePrinterObjects();
    void ReadOptions();
    // The printer's fonts from the descriptions, for its resolution.
    void MakePrinterFonts(const shell::PrinterMetrics& metrics);
    shell::PrintFont PrinterFont(const FontSpec& spec, const shell::PrinterMetrics& metrics) const;

    shell::Window* parent_ = nullptr;
    bool dialogMade_ = false;
    std::string title_;
    std::array<std::string, kLineCount> lineTexts_{};
    std::array<std::optional<FontSpec>, kLineCount> lineFontSpecs_{};
    std::optional<FontSpec> defaultFont_;
    // The fonts made for the printer of the print in progress.
    std::array<std::optional<shell::PrintFont>, kLineCount> lineFonts_{};
    std::optional<shell::PrintFont> printerDefaultFont_;
};

// The information lines' texts: "%02d %s %d %s %02d:%02d" of a date and
// time (day, month name, year, AM/PM mark, hour % 12, minute) with the
// language's month names and marks.
std::string FormatPrintDate(int year, int month, int day, int hour, int minute);
