#include "gfx/ScreenPrinter.h"

#include "core/SettingsFile.h"
#include "core/GameInfo.h"
#include "core/LifecycleTrace.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "core/WindowEvents.h"
#include "gfx/CaptureFileChooser.h"
#include "gfx/FontSet.h"
#include "gfx/SceneSuspend.h"
#include "platform/os/TextCodec.h"
#include "platform/shell/Window.h"
#include "core/ClockRecords.h"
#include "text/LanguageText.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// The document's title: the product's short title.
constexpr const char* kPrintDocumentTitle = "Kelvoria";
// The default font description: a tenth of an inch of Arial.
constexpr const char* kPrintDefaultFace = "Arial";
constexpr int32_t kPrintFontHeight = -2'540;
constexpr int32_t kPrintFontWeight = 400;
// Font heights and widths are in micrometres.
constexpr int32_t kMicrometresPerInch = 25'400;
// A line's measured height gains a line of this fraction of an inch.
constexpr int32_t kLineGapDivisor = 80;
// The centred picture keeps the printable area's edge when its margin
// is this wide or wider.
constexpr double kMarginThresholdMm = 16.0;
constexpr double kMmPerInch = 25.4;

// Formats of lines 0-5.
constexpr std::array<unsigned, CScreenPrinter::kLineCount> kLineFormats = {
    shell::kPrintTextCenter,
    shell::kPrintTextLeft,
    shell::kPrintTextRight,
    shell::kPrintTextBottom | shell::kPrintTextCenter,
    shell::kPrintTextBottom,
    shell::kPrintTextBottom | shell::kPrintTextRight,
};

// Text of nothing but whitespace gives an empty string; past that check the second search must
// find a character, so the length is at least 1.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Null becomes an empty string, so callers can go on to c_str() or join the text without a check.
std::string LanguageText(const char16_t* text) { return text ? os::Utf16ToUtf8(text) : std::string(); }

} // namespace

// The hour is 0 to 23 and splits into a half-day index and a remainder: 15:05 takes mark 1 and
// prints 03:05, while 0 and 12 both print as 00 with different marks. Text beyond 159 bytes is cut
// off by snprintf.
std::string FormatPrintDate(int year, int month, int day, int hour, int minute) {
    const std::string monthName = LanguageText(GetMonthName(month));
    const std::string mark = LanguageText(GetAmPmMark(hour / 12));
    char text[160];
    std::snprintf(
        text, sizeof text, "%02d %s %d %s %02d:%02d", day, monthName.c_str(), year, mark.c_str(), hour % 12, minute);
    return text;
}

CScreenPrinter::CScreenPrinter() : title_(kPrintDocumentTitle) { TraceLifecycle("+CScreenPrinter"); }
CScreenPrinter::~CScreenPrinter() { TraceLifecycle("-CScreenPrinter"); }

// Overwrites the current option values with the stored ones, so it runs only when the printer
// objects are about to be made, not on each capture.
void CScreenPrinter::ReadOptions() {
    CSettingsFile settings = OpenCaptureSettings(settingsFolder);
    // An option that is not offered stays so.
    if (Option(OptionId::CaptureMainBar).value != -1)
        Option(OptionId::CaptureMainBar).value = settings.ReadSwitch(kSettingsCaptureMenu, false);
    if (Option(OptionId::PrintInformationLines).value != -1)
        Option(OptionId::PrintInformationLines).value = settings.ReadSwitch(kSettingsPrintInfo, false);
}

// A repeated call while ready changes only the parent window; options, title, line texts and fonts
// stay as they are.
int CScreenPrinter::Init(shell::Window* mainWindow) {
    parent_ = mainWindow;
    if (IsReady()) return 1;
    ReadOptions();
    return CreatePrinterObjects(mainWindow);
}

// Also puts the title back to the default and empties the lines, so whatever a caller has set is
// lost here. The parent window is kept, which lets CaptureWindow rebuild the objects with it.
void CScreenPrinter::ReleasePrinterObjects() {
    dialogMade_ = false;
    defaultFont_.reset();
    printerDefaultFont_.reset();
    for (int i = 0; i < kLineCount; ++i) {
        lineTexts_[size_t(i)].clear();
        lineFontSpecs_[size_t(i)].reset();
        lineFonts_[size_t(i)].reset();
    }
    title_ = kPrintDocumentTitle;
}

// Starts from a clean state, so a title or line must be set after this call, not before. No
// printer is opened here.
int CScreenPrinter::CreatePrinterObjects(shell::Window* parent) {
    ReleasePrinterObjects();
    FontSpec spec;
    InitFontSpec(spec, kPrintFontHeight, kPrintFontWeight, kPrintDefaultFace);
    defaultFont_ = spec;
    // The print dialog lists the printers when it is shown.
    parent_ = parent;
    dialogMade_ = true;
    return 1;
}

// The counterpart of ReadOptions: stores both options as 0 or 1. The parent is dropped too, so a
// later capture without a new Init runs without a parent window.
void CScreenPrinter::Release() {
    CSettingsFile settings = OpenCaptureSettings(settingsFolder);
    (void)settings.Write(kSettingsCaptureMenu, OptionValue(OptionId::CaptureMainBar) != 0 ? 1 : 0);
    (void)settings.Write(kSettingsPrintInfo, OptionValue(OptionId::PrintInformationLines) != 0 ? 1 : 0);
    ReleasePrinterObjects();
    parent_ = nullptr;
}

// Null restores the default title, while an empty string is refused and leaves the present title
// in place.
int CScreenPrinter::SetTitle(const char* title) {
    if (!title) {
        title_ = kPrintDocumentTitle;
        return 1;
    }
    if (!*title) return 0;
    title_ = title;
    return 1;
}

// Null means either a line out of range or a line without a font of its own. The pointer leads
// into the member, so it holds only until the line is set again or the objects are released.
const FontSpec* CScreenPrinter::GetLineFontSpec(int line) const {
    if (line < 0 || line >= kLineCount || !lineFontSpecs_[size_t(line)]) return nullptr;
    return &*lineFontSpecs_[size_t(line)];
}

const std::string* CScreenPrinter::GetLineText(int line) const {
    return line >= 0 && line < kLineCount ? &lineTexts_[size_t(line)] : nullptr;
}

// Null text clears the line and its fonts; empty text keeps no font either, and a line without a
// font prints in the default one. Only the description is stored here: the matching printer font
// is made by MakePrinterFonts once the printer's resolution is known.
int CScreenPrinter::SetLineText(int line, const char* text, const FontSpec* font) {
    if (line < 0 || line >= kLineCount || !IsReady()) return 0;
    const size_t i = size_t(line);
    if (!text) {
        lineTexts_[i].clear();
        lineFontSpecs_[i].reset();
        lineFonts_[i].reset();
        return 1;
    }
    lineTexts_[i] = text;
    if (!*text || !font)
        lineFontSpecs_[i].reset();
    else
        lineFontSpecs_[i] = *font;
    return 1;
}

// With the option off all six lines are cleared, including any a caller has set. With it on only
// the top and bottom information lines are replaced and the other four stay.
void CScreenPrinter::FillInformationLines() {
    if (OptionValue(OptionId::PrintInformationLines) != 1) {
        for (int i = 0; i < kLineCount; ++i) (void)SetLineText(i, nullptr, nullptr);
        return;
    }
    const GameCalendarRecord& c = GameCalendar;
    const std::string gameDate = FormatPrintDate(c.year, c.month, c.day, c.hour, c.minute);
    const std::string city = Trimmed(GameInfo.cityName);
    const std::string top = city.empty() ? gameDate : city + " / " + gameDate;
    const std::time_t now = std::time(nullptr);
    // tm counts years from 1900 and months from 0, whereas FormatPrintDate takes the full year and
    // months from 1.
    std::tm local{};
    (void)localtime_r(&now, &local);
    const std::string bottom = "Printout " +
        FormatPrintDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
    const CFontSet* fonts = SingletonTable.fontSet;
    FontSpec spec;
    InitFontSpec(spec, kPrintFontHeight, kPrintFontWeight,
        fonts && !fonts->GetFaceName().empty() ? fonts->GetFaceName().c_str() : kPrintDefaultFace);
    (void)SetLineText(kInfoLineTop, top.c_str(), &spec);
    (void)SetLineText(kInfoLineBottom, bottom.c_str(), &spec);
}

int CScreenPrinter::CaptureWindow() {
    if (GetLoadingFlag() || !SingletonTable.windowLayer) return 0;
    if (!IsReady()) {
        ReadOptions();
        if (!CreatePrinterObjects(parent_)) return 0;
    }
    // Must follow the creation above: SetLineText refuses lines until the printer objects are
    // ready, and creating them empties the lines.
    FillInformationLines();
    WindowEvents& windows = GetWindowEvents();
    const int wasOpen = windows.IsWindowOpen(NamedWindow::Print);
    // Closed before the scene is suspended and its surface is read, and opened again at the end
    // whether or not the print succeeded.
    if (wasOpen) windows.CloseWindow(NamedWindow::Print);
    int result = 0;
    {
        const int mode =
            OptionValue(OptionId::CaptureMainBar) == 1 ? CSceneSuspend::kShowMainBar : CSceneSuspend::kHideMainBar;
        // The inner block ends this object's life before the print window is opened again. The
        // print dialog and the printing itself run while it is still alive.
        CSceneSuspend suspend;
        if (suspend.Suspend(mode, CSceneSuspend::kKeepZoom) && suspend.IsSuspended()) {
            const shell::SurfaceDC* dc = suspend.GetDC();
            int32_t width = dc->HorzRes(), height = dc->VertRes();
            // The client area sets the size wanted; PrintCapture trims it if the surface is
            // smaller.
            if (parent_) {
                const shell::Rect client = parent_->GetClientRect();
                width = client.right - client.left;
                height = client.bottom - client.top;
            }
            result = PrintCapture(0, 0, dc, width, height, true);
        }
    }
    if (wasOpen) windows.OpenWindow(NamedWindow::Print, 1);
    return result;
}

int CScreenPrinter::PrintDeviceContext(const shell::SurfaceDC* source, bool showDialog) {
    if (!source) return 0;
    return PrintCapture(0, 0, source, source->HorzRes(), source->VertRes(), showDialog);
}

// Returns 0 for unusable input or a failed print. The pixels are copied before the dialog opens,
// so nothing after that reads the source.
int CScreenPrinter::PrintCapture(
    int32_t originX, int32_t originY, const shell::SurfaceDC* source, int32_t width, int32_t height, bool showDialog) {
    if (!IsReady() || !source || !source->pixels) return 0;
    if (originX < 0 || originY < 0 || originX > width || originY > height) return 0;
    const int32_t horz = source->HorzRes(), vert = source->VertRes();
    if (originX >= horz || originY >= vert) return 0;
    shell::Snapshot picture;
    // Trims the area to the surface: origin 100 and width 800 on a surface 850 wide gives 750.
    picture.width = originX + width <= horz ? width : horz - originX;
    picture.height = originY + height <= vert ? height : vert - originY;
    if (picture.width <= 0 || picture.height <= 0 || picture.width > shell::kMaxSnapshotSide ||
        picture.height > shell::kMaxSnapshotSide)
        return 0;
    // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride of 16. The
    // zero fill below also covers the padding.
    picture.stride = (picture.width * 3 + 3) / 4 * 4;
    picture.bits.assign(size_t(picture.stride) * size_t(picture.height), 0);
    for (int32_t y = 0; y < picture.height; ++y) {
        // Rows are stored bottom up, so the source's top row lands last in the buffer.
        uint8_t* row = picture.bits.data() + size_t(picture.height - 1 - y) * size_t(picture.stride);
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint32_t p = source->Pixel(originX + x, originY + y);
            // Three bytes per pixel, lowest first; the top byte of the 32-bit pixel is dropped.
            row[x * 3 + 0] = uint8_t(p);
            row[x * 3 + 1] = uint8_t(p >> 8);
            row[x * 3 + 2] = uint8_t(p >> 16);
        }
    }
    shell::PrintDialogChoice choice;
    if (showDialog) {
        // Any answer but OK ends here with 1, so the result does not tell a dismissed dialog from
        // a finished print.
        if (shell::ShowPrintDialog(parent_, choice) != shell::kPrintDialogOk) return 1;
    } else {
        const std::vector<shell::PrinterInfo> printers = shell::ListPrinters();
        if (printers.empty()) return 0;
        // Without the dialog the first printer listed is taken and the output path stays at its
        // default.
        choice.printer = printers.front();
    }
    const std::unique_ptr<shell::PrintContext> printer = shell::CreatePrinterContext(choice.printer, choice.outputPath);
    if (!printer) return 0;
    return PrintDocument(*printer, picture);
}

// Scales micrometres to device dots, each axis by its own resolution: the default height of -2540
// at 600 dots per inch gives -60. The sign is kept, and a width of 0 stays 0.
shell::PrintFont CScreenPrinter::PrinterFont(const FontSpec& spec, const shell::PrinterMetrics& metrics) const {
    shell::PrintFont font;
    font.face = spec.faceName;
    font.height = int32_t(int64_t(spec.height) * metrics.logPixelsY / kMicrometresPerInch);
    font.width = int32_t(int64_t(spec.width) * metrics.logPixelsX / kMicrometresPerInch);
    font.weight = spec.weight;
    font.italic = spec.italic != 0;
    return font;
}

int CScreenPrinter::PrintDocument(shell::PrintContext& printer, const shell::Snapshot& picture) {
    PrintPageLayout layout;
    // Has to come first: it makes the printer fonts, and its success guarantees that the default
    // font dereferenced below exists.
    if (!LayoutPage(printer, picture.width, picture.height, layout)) return 0;
    const shell::PrintFont previous = printer.CurrentFont();
    if (!printer.SelectFont(*printerDefaultFont_)) return 0;
    if (!printer.StartDoc(title_)) return 0;
    if (!printer.StartPage()) {
        (void)printer.EndDoc();
        return 0;
    }
    // From here a failure is only remembered, so the page and the document are still closed in
    // order.
    bool ok = printer.StretchPicture(picture, layout.picture);
    for (int i = 0; i < kLineCount; ++i) {
        const std::string& text = lineTexts_[size_t(i)];
        if (text.empty()) continue;
        const auto& font = lineFonts_[size_t(i)];
        // The font of the previous line is still selected, so each line selects its own or goes
        // back to the default.
        if (!font || !printer.SelectFont(*font)) (void)printer.SelectFont(*printerDefaultFont_);
        // The drawing call stands before the && so that it runs even after an earlier failure; the
        // other way round it would be skipped. EndPage below follows the same pattern.
        ok = printer.DrawText(text, layout.lines[size_t(i)], kLineFormats[size_t(i)] | shell::kPrintTextSingleLine) &&
            ok;
    }
    ok = printer.EndPage() && ok;
    // A document that could not be written or queued is a failure.
    ok = printer.EndDoc() && ok;
    (void)printer.SelectFont(previous);
    return ok ? 1 : 0;
}

// Printer fonts are in dots and so fit one resolution only; they are made anew for each layout. A
// line without a description gets no font, which also discards one left from an earlier printer.
void CScreenPrinter::MakePrinterFonts(const shell::PrinterMetrics& metrics) {
    if (!defaultFont_) {
        FontSpec spec;
        InitFontSpec(spec, kPrintFontHeight, kPrintFontWeight, kPrintDefaultFace);
        defaultFont_ = spec;
    }
    printerDefaultFont_ = PrinterFont(*defaultFont_, metrics);
    for (int i = 0; i < kLineCount; ++i) {
        const auto& spec = lineFontSpecs_[size_t(i)];
        lineFonts_[size_t(i)] = spec ? std::optional(PrinterFont(*spec, metrics)) : std::nullopt;
    }
}

// Measures the lines, gives the picture the largest size of its own proportions that fits between
// header and footer, then places the lines outward from the picture's edges. All rectangles are in
// dots from the corner of the printable area.
int CScreenPrinter::LayoutPage(
    shell::PrintContext& printer, int32_t pictureWidth, int32_t pictureHeight, PrintPageLayout& out) {
    out = PrintPageLayout{};
    MakePrinterFonts(printer.Metrics());
    if (!printerDefaultFont_ || pictureWidth <= 0 || pictureHeight <= 0) return 0;
    if (!printer.SelectFont(*printerDefaultFont_)) return 0;
    const shell::PrinterMetrics m = printer.Metrics();
    // The margins below are divided by these resolutions.
    if (m.logPixelsX <= 0 || m.logPixelsY <= 0) return 0;

    auto& size = out.sizes;
    for (int i = 0; i < kLineCount; ++i) {
        const std::string& text = lineTexts_[size_t(i)];
        // A skipped line keeps its zero size and so takes no room in the sums below.
        if (text.empty()) continue;
        const auto& font = lineFonts_[size_t(i)];
        // The same font choice as in PrintDocument; if the two differed, the text would no longer
        // match its measured rectangle.
        if (!font || !printer.SelectFont(*font)) (void)printer.SelectFont(*printerDefaultFont_);
        size[size_t(i)] = printer.MeasureText(text);
        // At 600 dots per inch this adds 7 dots.
        size[size_t(i)].cy += m.logPixelsY / kLineGapDivisor;
    }
    (void)printer.SelectFont(*printerDefaultFont_);

    // The left and right texts share a row unless together they are wider than the printable area;
    // then each gets its own. The centred text has a row to itself in either case.
    out.headerStacked = size[1].cx + size[2].cx > m.horzRes;
    out.footerStacked = size[4].cx + size[5].cx > m.horzRes;
    out.headerHeight = (out.headerStacked ? size[1].cy + size[2].cy : std::max(size[1].cy, size[2].cy)) + size[0].cy;
    out.footerHeight = (out.footerStacked ? size[4].cy + size[5].cy : std::max(size[4].cy, size[5].cy)) + size[3].cy;
    const int32_t available = m.vertRes - out.headerHeight - out.footerHeight;

    int32_t width = 0, height = 0;
    // The smaller ratio limits the size. A 1024 × 768 picture on 4800 × 6400 free dots compares
    // 4.69 with 8.33, so the width is filled and the height becomes 3600.
    if (double(m.horzRes) / pictureWidth < double(available) / pictureHeight) {
        width = m.horzRes;
        height = int32_t(int64_t(m.horzRes) * pictureHeight / pictureWidth);
    } else {
        height = available;
        width = int32_t(int64_t(available) * pictureWidth / pictureHeight);
    }

    int32_t left = 0;
    const int32_t x = (m.physicalWidth - width) / 2;
    // Centring is reckoned on the whole sheet, then shifted into the printable area. A width of
    // 4800 on a 5100-dot sheet at 600 dots per inch leaves x = 150, or 6.35 mm; with an offset of
    // 120 the left edge is 30.
    if (x * kMmPerInch / m.logPixelsX < kMarginThresholdMm) left = x > m.physicalOffsetX ? x - m.physicalOffsetX : 0;
    int32_t top = out.headerHeight;
    const int32_t y = (m.physicalHeight - height) / 2;
    // The centred position counts only if it clears the header. With y = 300, an offset of 100 and
    // a header of 150 the top is 200; at y = 250 or less the picture sits directly below the
    // header.
    if (y * kMmPerInch / m.logPixelsY < kMarginThresholdMm)
        top = y > m.physicalOffsetY + out.headerHeight ? y - m.physicalOffsetY : out.headerHeight;
    const shell::Rect pic{left, top, left + width, top + height};
    out.picture = pic;

    auto& r = out.lines;
    // Header, bottom up from the picture's top.
    int32_t headerTop = pic.top;
    if (out.headerStacked) {
        r[2] = {pic.left, pic.top - size[2].cy, pic.right, pic.top};
        r[1] = {pic.left, r[2].top - size[1].cy, pic.right, r[2].top};
        headerTop = r[1].top;
    } else {
        // Texts that fit side by side over the picture line up with its edges; otherwise they
        // spread over the printable width. Texts of 1500 and 1200 dots over a picture 2400 wide
        // use the full width.
        const bool fits = size[1].cx + size[2].cx <= width;
        const int32_t l = fits ? pic.left : 0, rt = fits ? pic.right : m.horzRes;
        // Both lines span the same rectangle sideways; their left and right formats keep them
        // apart.
        r[1] = {l, pic.top - size[1].cy, rt, pic.top};
        r[2] = {l, pic.top - size[2].cy, rt, pic.top};
        headerTop = std::min(r[1].top, r[2].top);
    }
    // Placed above the taller of the two, so the centred line overlaps neither.
    r[0] = {pic.left, headerTop - size[0].cy, pic.right, headerTop};
    // Footer, top down from the picture's bottom.
    int32_t footerBottom = pic.bottom;
    if (out.footerStacked) {
        r[5] = {pic.left, pic.bottom, pic.right, pic.bottom + size[5].cy};
        r[4] = {pic.left, r[5].bottom, pic.right, r[5].bottom + size[4].cy};
        footerBottom = r[4].bottom;
    } else {
        const bool fits = size[4].cx + size[5].cx <= width;
        const int32_t l = fits ? pic.left : 0, rt = fits ? pic.right : m.horzRes;
        r[4] = {l, pic.bottom, rt, pic.bottom + size[4].cy};
        r[5] = {l, pic.bottom, rt, pic.bottom + size[5].cy};
        footerBottom = std::max(r[4].bottom, r[5].bottom);
    }
    r[3] = {pic.left, footerBottom, pic.right, footerBottom + size[3].cy};
    // Lines too tall for the page make the available height zero or negative, and a very narrow
    // picture can round to no width; both end here as a failure.
    return width > 0 && height > 0 ? 1 : 0;
}
