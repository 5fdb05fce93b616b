/*
 * Turns pages drawn through cairo into a PDF that either replaces a file or is queued on a CUPS
 * printer, and answers requests for a print dialog. A context is built from paper metrics, a
 * target and a delivery function; its document goes to a temporary file that is handed over only
 * when EndDoc finds it complete. The calls run StartDoc, then StartPage, drawing and EndPage for
 * each page, then EndDoc, while fonts can be selected and text measured at other times too. Dialog
 * requests go to an installed backend, or else to a queue of scripted answers, both kept in one
 * mutex-guarded state.
 */
#include "platform/shell/Printing.h"

#include "platform/os/Log.h"
#include "platform/os/Path.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with this macro, Clang through __has_feature. The feature
// test sits in an #if of its own because a compiler without __has_feature could not parse it in a
// combined condition.
#define KV_PRINT_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_PRINT_LEAK_CHECKER 1
#endif
#endif
#if defined(KV_PRINT_LEAK_CHECKER)
#include <sanitizer/lsan_interface.h>
#endif

namespace shell {

namespace {

// Device units of a printer page: its dots at this resolution.
constexpr int32_t kPrinterDpi = 300;
constexpr double kPointsPerInch = 72.0;
// Paper sizes are in hundredths of a millimetre; an inch is 2,540 of them.
constexpr int32_t kHundredthMmPerInch = 2'540;
// The print-to-file printer's page: A4 with 5 mm margins.
constexpr int32_t kA4Width = 21'000, kA4Length = 29'700, kFileMargin = 500;
// A weight from which a face is drawn bold.
constexpr int32_t kBoldWeight = 600;

// The product is taken in 64 bits so that a large size cannot overflow, and the division drops the
// fraction: A4's width is 21,000 * 300 / 2,540 = 2,480 dots, a 500 margin is 59.
int32_t DotsOf(int32_t hundredthMm) { return int32_t(int64_t(hundredthMm) * kPrinterDpi / kHundredthMmPerInch); }

// The printable size is converted from the paper less its margins, not from rounded dots:
// print-to-file A4 gives 20,000 hundredths, so 2,362 dots across.
PrinterMetrics MetricsOfPaper(int32_t width, int32_t length, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    PrinterMetrics m;
    m.physicalWidth = DotsOf(width);
    m.physicalHeight = DotsOf(length);
    m.physicalOffsetX = DotsOf(left);
    m.physicalOffsetY = DotsOf(top);
    m.horzRes = DotsOf(width - left - right);
    m.vertRes = DotsOf(length - top - bottom);
    m.logPixelsX = kPrinterDpi;
    m.logPixelsY = kPrinterDpi;
    return m;
}

// The result keeps its final slash, so a file name can follow directly: "/a/b.pdf" gives "/a/",
// and a bare "b.pdf" gives "./".
std::string FolderOf(const std::string& path) {
    const auto cut = path.find_last_of('/');
    return cut == std::string::npos ? std::string("./") : path.substr(0, cut + 1);
}

// An empty TMPDIR counts as unset; otherwise the result would be the root folder.
std::string TempFolder() {
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/";
}

// Cairo's stream callback for the PDF. write() may take fewer bytes than asked or be interrupted
// by a signal, so it loops until the block is gone. The error status returned here sticks to the
// surface, where EndDoc finds it.
cairo_status_t WriteToFd(void* closure, const unsigned char* data, unsigned int length) {
    const int fd = *static_cast<int*>(closure);
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return CAIRO_STATUS_WRITE_ERROR;
        data += n;
        length -= unsigned(n);
    }
    return CAIRO_STATUS_SUCCESS;
}

// The family fontconfig picks for the face when every character of the text
// must be in it: a face that is missing, or lacks the text's script, gives
// way to one that has the characters, instead of drawing empty boxes. A face
// that has them stays.
std::string CoveringFamily(const std::string& face, std::string_view utf8) {
    // The asked-for face is the answer whenever fontconfig cannot give a better one.
    std::string family = face;
    FcCharSet* chars = FcCharSetCreate();
    FcPattern* pattern = FcPatternCreate();
    if (chars && pattern) {
        const auto* at = reinterpret_cast<const FcChar8*>(utf8.data());
        int left = int(utf8.size());
        while (left > 0) {
            FcChar32 c = 0;
            const int n = FcUtf8ToUcs4(at, &c, left);
            // A malformed or cut-off UTF-8 sequence ends the scan; the characters collected before
            // it still count in the match.
            if (n <= 0) break;
            (void)FcCharSetAddChar(chars, c);
            at += n;
            left -= n;
        }
        (void)FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
        (void)FcPatternAddCharSet(pattern, FC_CHARSET, chars);
        (void)FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        // Both substitution steps have to come before FcFontMatch, which expects a pattern already
        // completed by the configuration and the defaults.
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            FcChar8* name = nullptr;
            // The name belongs to the match, so it is copied into the string before the match is
            // destroyed.
            if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
                family = reinterpret_cast<const char*>(name);
            FcPatternDestroy(match);
        }
    }
    if (pattern) FcPatternDestroy(pattern);
    if (chars) FcCharSetDestroy(chars);
    return family;
}

// Sets the font, with the face that covers the text when one is given.
void ApplyFont(cairo_t* cr, const PrintFont& font, std::string_view text = {}) {
    // Without text there is nothing to cover, so the face is used under its own name and the
    // fontconfig search is skipped.
    const std::string face = text.empty() ? font.face : CoveringFamily(font.face, text);
    cairo_select_font_face(cr, face.c_str(), font.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
        font.weight >= kBoldWeight ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // A negative height is the characters' height, a positive one the cell's,
    // which holds the characters with a fifth to spare.
    const double size = font.height < 0 ? -double(font.height) : double(font.height) * 0.8;
    // Height -50 gives size 50 and height 50 gives 40. A height of zero becomes 1, since a zero
    // size would leave cairo with a font matrix it cannot invert.
    cairo_set_font_size(cr, size > 0.0 ? size : 1.0);
}

// Cairo's font lookup through fontconfig keeps a few blocks for the life of
// the process that the leak checker cannot see held; what is made while
// cairo works on text is not counted against us. Everything cairo hands
// over is still released with its objects.
class CairoFontLeaksIgnored {
public:
#if defined(KV_PRINT_LEAK_CHECKER)
    // Disabling and enabling must pair up on the same thread, which the scope of a local object
    // guarantees even on early returns.
    CairoFontLeaksIgnored() { __lsan_disable(); }
    ~CairoFontLeaksIgnored() { __lsan_enable(); }
#else
    CairoFontLeaksIgnored() = default;
#endif
    CairoFontLeaksIgnored(const CairoFontLeaksIgnored&) = delete;
    CairoFontLeaksIgnored& operator=(const CairoFontLeaksIgnored&) = delete;
};

// Where a finished PDF goes: replaces a file, or is queued on a printer.
using DeliverPdf = bool (*)(const std::string& pdf, const std::string& target, const std::string& title);

// The title is not needed here, as StartDoc has already written it into the PDF's metadata.
bool DeliverToFile(const std::string& pdf, const std::string& target, const std::string&) {
    return os::ReplaceFile(pdf, target);
}

bool DeliverToCups(const std::string& pdf, const std::string& printer, const std::string& title) {
    // The result is the job's id, with 0 for failure. The file's contents have been sent to the
    // scheduler when the call returns, so the temporary file can go in either case.
    const int job = cupsPrintFile(printer.c_str(), pdf.c_str(), title.c_str(), 0, nullptr);
    if (job == 0)
        KV_LOG_WARN("shell", "the printer %s did not take the job: %s", printer.c_str(), cupsLastErrorString());
    ::unlink(pdf.c_str());
    return job != 0;
}

// Holds two cairo contexts. measure_ draws on a one-pixel image and lives as long as the object,
// so text can be measured with no document open. cr_ exists only between StartDoc and EndDoc, and
// its being non-null is the test for an open document. font_ is the master copy of the font from
// which both are set.
class CairoPdfContext final : public PrintContext {
public:
    CairoPdfContext(const PrinterMetrics& metrics, std::string target, std::string tempFolder, DeliverPdf deliver)
        : metrics_(metrics), target_(std::move(target)), tempFolder_(std::move(tempFolder)), deliver_(deliver) {
        [[maybe_unused]] const CairoFontLeaksIgnored leaksIgnored;
        measureSurface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        measure_ = cairo_create(measureSurface_);
        font_.face = "sans-serif";
        // The starting font is a tenth of an inch high: 30 dots at 300 dpi, or 7.2 points.
        font_.height = -metrics.logPixelsY / 10;
        ApplyFont(measure_, font_);
    }
    ~CairoPdfContext() override {
        [[maybe_unused]] const CairoFontLeaksIgnored leaksIgnored;
        Abandon();
        cairo_destroy(measure_);
        cairo_surface_destroy(measureSurface_);
    }
    CairoPdfContext(const CairoPdfContext&) = delete;
    CairoPdfContext& operator=(const CairoPdfContext&) = delete;

    bool Usable() const { return cairo_status(measure_) == CAIRO_STATUS_SUCCESS; }

    PrinterMetrics Metrics() const override { return metrics_; }

    bool SelectFont(const PrintFont& font) override {
        [[maybe_unused]] const CairoFontLeaksIgnored leaksIgnored;
        // An empty face is refused before anything changes, so the earlier font stays selected.
        if (font.face.empty()) return false;
        font_ = font;
        ApplyFont(measure_, font_);
        if (cr_) ApplyFont(cr_, font_);
        return cairo_status(measure_) == CAIRO_STATUS_SUCCESS;
    }
    const PrintFont& CurrentFont() const override { return font_; }

    PrintTextSize MeasureText(std::string_view text) override {
        [[maybe_unused]] const CairoFontLeaksIgnored leaksIgnored;
        const std::string line(text);
        // The font is set afresh from font_ for each text, because the call before may have left a
        // substitute family in the context. The copy in line gives cairo the terminating zero that
        // a string_view need not have.
        ApplyFont(measure_, font_, line);
        cairo_text_extents_t te{};
        cairo_font_extents_t fe{};
        cairo_text_extents(measure_, line.c_str(), &te);
        cairo_font_extents(measure_, &fe);
        // measure_ has no scaling, so one unit is one printer dot and the sizes match the
        // coordinates used for drawing. Empty text has width 0 but still a line's height.
        return {int32_t(std::lround(te.x_advance)), int32_t(std::lround(fe.ascent + fe.descent))};
    }

    bool StartDoc(const std::string& title) override {
        [[maybe_unused]] const CairoFontLeaksIgnored leaksIgnored;
        if (cr_) return false;
        title_ = title;
        fd_ = os::CreateTempFileIn(tempFolder_, tempPath_);
        if (fd_ < 0) return false;
        // Cairo sizes PDF pages in points: 2,480 dots at 300 dpi become 595.2 points.
        const double widthPt = double(metrics_.physicalWidth) * kPointsPerInch / double(metrics_.logPixelsX);
        const double heightPt = double(metrics_.physicalHeight) * kPointsPerInch / double(metrics_.logPixelsY);
        // Cairo keeps the address of fd_, not its value, so the object must not move while the
        // surface lives.
        pdf_ = cairo_pdf_surface_create_for_stream(WriteToFd, &fd_, widthPt, heightPt);
        cairo_pdf_surface_set_metadata(pdf_, CAIRO_PDF_METADATA_TITLE, title.c_str());
        cr_ = cairo_create(pdf_);
        // A context made on a failed surface carries that surface's error, so this one check
        // covers both creations.
        if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
            Abandon();
            return false;
        }
        // Device units from the printable area's corner.
        cairo_scale(cr_, kPointsPerInch / double(metrics_.logPixelsX), kPointsPerInch / double(metrics_.logPixelsY));
        // The translation follows the scaling, so the offsets count in dots: 59 dots move the
        // origin by 59 * 0.24 = 14.16 points.
        cairo_translate(cr_, metrics_.physicalOffsetX, metrics_.physicalOffsetY);
        ApplyFont(cr_, font_);
        return true;
    }
    // The assignment at the end marks the page as open and yields true. It is reached only with a
    // document open and no page begun.
    bool StartPage() override { return cr_ != nullptr && !inPage_ && (inPage_ = true); }
    bool EndPage() override {
        if (!cr_ || !inPage_) return false;
        cairo_show_page(cr_);
        inPage_ = false;
        return cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
    }
    bool EndDoc() override {
        [[maybe_unused]] const CairoFontLeaksIgnored leaksIgnored;
        if (!cr_) return false;
        // The order matters. Finishing the surface writes the rest of the PDF through fd_, so the
        // status means something only afterwards, and the file can be synced and closed only then.
        // close() runs even after an earlier failure so that the descriptor is not leaked.
        cairo_destroy(cr_);
        cr_ = nullptr;
        cairo_surface_finish(pdf_);
        bool ok = cairo_surface_status(pdf_) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(pdf_);
        pdf_ = nullptr;
        ok = ok && ::fsync(fd_) == 0;
        if (::close(fd_) != 0) ok = false;
        fd_ = -1;
        // Only a PDF that was written, synced and closed without error is delivered, so a failed
        // job leaves the target untouched up to this point.
        if (ok) ok = deliver_(tempPath_, target_, title_);
        // After a failed CUPS delivery the file is already gone and this unlink does nothing.
        // Clearing the path then keeps Abandon from removing a file under that name later.
        if (!ok) ::unlink(tempPath_.c_str());
        tempPath_.clear();
        return ok;
    }

    bool StretchPicture(const Snapshot& picture, const Rect& dest) override {
        if (!cr_ || picture.bits.empty() || picture.width <= 0 || picture.height <= 0 || dest.Width() <= 0 ||
            dest.Height() <= 0)
            return false;
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
        if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(image);
            return false;
        }
        // Cairo requires a flush before its pixels are written directly and mark_dirty afterwards,
        // or it may work from stale contents.
        cairo_surface_flush(image);
        unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (int32_t y = 0; y < picture.height; ++y) {
            // Rows are found by the stride, which is in bytes and chosen by cairo, so it is not
            // assumed to be width * 4.
            auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
            for (int32_t x = 0; x < picture.width; ++x) row[x] = picture.Pixel(x, y);
        }
        cairo_surface_mark_dirty(image);
        cairo_save(cr_);
        cairo_translate(cr_, dest.left, dest.top);
        // After this, one unit is one picture pixel: a picture 400 wide in a 1,000-dot rectangle
        // is scaled by 2.5. The save and restore around it keep the page's own transform for later
        // drawing.
        cairo_scale(cr_, double(dest.Width()) / picture.width, double(dest.Height()) / picture.height);
        cairo_set_source_surface(cr_, image, 0, 0);
        // The filter belongs to the source pattern, so it has to be set after the source is
        // chosen.
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_FAST);
        cairo_paint(cr_);
        cairo_restore(cr_);
        // This gives up only the method's own reference; cairo keeps what the PDF still needs.
        cairo_surface_destroy(image);
        return cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
    }

    bool DrawText(std::string_view text, const Rect& rect, unsigned format) override {
        [[maybe_unused]] const CairoFontLeaksIgnored leaksIgnored;
        if (!cr_) return false;
        const std::string line(text);
        ApplyFont(cr_, font_, line);
        cairo_text_extents_t te{};
        cairo_font_extents_t fe{};
        cairo_text_extents(cr_, line.c_str(), &te);
        cairo_font_extents(cr_, &fe);
        // With a rectangle from 100 to 500 and text 200 wide, x is 100, 200 when centred and 300
        // when right-aligned. Centring wins if both flags are set, and text too wide for the
        // rectangle is cut by the clip below.
        double x = rect.left;
        if (format & kPrintTextCenter)
            x = rect.left + (rect.Width() - te.x_advance) / 2.0;
        else if (format & kPrintTextRight)
            x = rect.right - te.x_advance;
        // Cairo places text by its baseline: a bottom of 80 with descent 10 puts it at 70, a top
        // of 20 with ascent 30 at 50.
        const double y = (format & kPrintTextBottom) ? rect.bottom - fe.descent : rect.top + fe.ascent;
        cairo_save(cr_);
        cairo_rectangle(cr_, rect.left, rect.top, rect.Width(), rect.Height());
        cairo_clip(cr_);
        cairo_set_source_rgb(cr_, 0, 0, 0);
        cairo_move_to(cr_, x, y);
        cairo_show_text(cr_, line.c_str());
        cairo_restore(cr_);
        return cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
    }

private:
    // Drops an unfinished document without delivering it. Finishing the surface can still write
    // through fd_, so the descriptor is closed after it. Each member is reset, which makes a
    // second call, such as the destructor's after a failed StartDoc, harmless.
    void Abandon() {
        if (cr_) cairo_destroy(cr_);
        cr_ = nullptr;
        if (pdf_) {
            cairo_surface_finish(pdf_);
            cairo_surface_destroy(pdf_);
        }
        pdf_ = nullptr;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }

    PrinterMetrics metrics_;
    // target_ is a path or a printer's name, depending on deliver_. A non-empty tempPath_ means
    // this object still has to remove that file.
    std::string target_, tempFolder_, title_, tempPath_;
    DeliverPdf deliver_;
    cairo_surface_t* measureSurface_ = nullptr;
    cairo_t* measure_ = nullptr;
    cairo_surface_t* pdf_ = nullptr;
    cairo_t* cr_ = nullptr;
    int fd_ = -1;
    bool inPage_ = false;
    PrintFont font_;
};

std::unique_ptr<PrintContext> MakeContext(
    const PrinterMetrics& metrics, const std::string& target, const std::string& tempFolder, DeliverPdf deliver) {
    // The resolutions are divisors in StartDoc, so zero must not get through.
    if (metrics.logPixelsX <= 0 || metrics.logPixelsY <= 0 || metrics.physicalWidth <= 0 || metrics.physicalHeight <= 0)
        return nullptr;
    auto context = std::make_unique<CairoPdfContext>(metrics, target, tempFolder, deliver);
    if (!context->Usable()) return nullptr;
    return context;
}

// The paper of a CUPS printer: its default medium, else the print-to-file
// printer's.
PrinterMetrics CupsMetrics(const std::string& name) {
    // Starting from the A4 metrics means that an unknown printer, missing details or an unusable
    // size simply leaves them in place.
    PrinterMetrics metrics = PrintToFileMetrics();
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    if (cups_dest_t* dest = cupsGetDest(name.c_str(), nullptr, count, dests)) {
        if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
            cups_size_t size{};
            // CUPS gives these sizes in hundredths of a millimetre, as MetricsOfPaper takes them.
            // The margin test makes sure some printable area remains.
            if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size) && size.width > 0 && size.length > 0 &&
                size.left + size.right < size.width && size.top + size.bottom < size.length)
                metrics = MetricsOfPaper(size.width, size.length, size.left, size.top, size.right, size.bottom);
            cupsFreeDestInfo(info);
        }
    }
    cupsFreeDests(count, dests);
    return metrics;
}

// --- the headless print dialog ---

struct ScriptedAnswer {
    // The default makes an empty queue behave like a cancelled dialog.
    int result = kPrintDialogCancelled;
    std::string printer;
    std::string path;
};

// The mutex guards the other members; count grows with each ShowPrintDialog call, scripted or not.
struct DialogState {
    std::mutex mutex;
    std::deque<ScriptedAnswer> answers;
    std::unique_ptr<PrintDialogBackend> backend;
    int count = 0;
};

DialogState& Dialogs() {
    static DialogState state;
    return state;
}

} // namespace

PrinterMetrics PrintToFileMetrics() {
    return MetricsOfPaper(kA4Width, kA4Length, kFileMargin, kFileMargin, kFileMargin, kFileMargin);
}

std::vector<PrinterInfo> ListPrinters() {
    std::vector<PrinterInfo> printers;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i) {
        // An instance is a saved set of options for a printer that is also listed plainly, so it
        // would show the same name twice.
        if (dests[i].instance) continue;
        PrinterInfo info{dests[i].name, false};
        if (dests[i].is_default)
            printers.insert(printers.begin(), info);
        else
            printers.push_back(info);
    }
    cupsFreeDests(count, dests);
    // The print-to-file entry is added last and unconditionally, so the list is never empty, even
    // when CUPS offers nothing.
    printers.push_back({kPrintToFileName, true});
    return printers;
}

std::unique_ptr<PrintContext> CreatePdfContext(const PrinterMetrics& metrics, const std::string& outputPath) {
    if (outputPath.empty()) return nullptr;
    // The temporary file is made in the target's own folder, so a folder that cannot be written to
    // already fails in StartDoc.
    return MakeContext(metrics, outputPath, FolderOf(outputPath), DeliverToFile);
}

std::unique_ptr<PrintContext> CreatePrinterContext(const PrinterInfo& printer, const std::string& outputPath) {
    if (printer.toFile) return CreatePdfContext(PrintToFileMetrics(), outputPath);
    // For a real printer outputPath is ignored, and the printer's name serves as the delivery
    // target.
    if (printer.name.empty()) return nullptr;
    return MakeContext(CupsMetrics(printer.name), printer.name, TempFolder(), DeliverToCups);
}

namespace {

// Hands the result back unchanged, so that ShowPrintDialog can log and return in one step.
int LoggedChoice(int result, const PrintDialogChoice& choice) {
    if (result == kPrintDialogOk)
        os::Log(os::LogLevel::Info, "printdialog", "print dialog: %s%s%s", choice.printer.name.c_str(),
            choice.printer.toFile ? " " : "", choice.printer.toFile ? choice.outputPath.c_str() : "");
    else
        os::Log(os::LogLevel::Info, "printdialog", "print dialog: %s",
            result == kPrintDialogCancelled ? "cancelled" : "not shown");
    return result;
}

} // namespace

int ShowPrintDialog(Window* owner, PrintDialogChoice& choice) {
    DialogState& d = Dialogs();
    std::unique_lock lock(d.mutex);
    ++d.count;
    if (d.backend) {
        PrintDialogBackend* backend = d.backend.get();
        // The lock is released before the dialog runs: the mutex is not recursive, and a call such
        // as PrintDialogCount made while the dialog is up would otherwise block.
        lock.unlock();
        return LoggedChoice(backend->Show(owner, ListPrinters(), choice), choice);
    }
    ScriptedAnswer answer;
    if (!d.answers.empty()) {
        answer = d.answers.front();
        d.answers.pop_front();
    }
    lock.unlock();
    // Any result but OK leaves the caller's choice as it was.
    if (answer.result != kPrintDialogOk) return LoggedChoice(answer.result, choice);
    // A path takes precedence over a printer name in a scripted answer.
    if (!answer.path.empty()) {
        choice = PrintDialogChoice{{kPrintToFileName, true}, answer.path};
        return LoggedChoice(kPrintDialogOk, choice);
    }
    for (const PrinterInfo& printer : ListPrinters())
        if (printer.name == answer.printer) {
            choice = PrintDialogChoice{printer, {}};
            return LoggedChoice(kPrintDialogOk, choice);
        }
    // An OK answer naming a printer that is not listed now counts as a failed dialog, not a
    // cancelled one.
    return LoggedChoice(kPrintDialogFailed, choice);
}

// Takes ownership; null brings the scripted answers back. The previous backend is destroyed with
// the mutex held, so its destructor must not call these dialog functions.
void SetPrintDialogBackend(std::unique_ptr<PrintDialogBackend> backend) {
    std::lock_guard lock(Dialogs().mutex);
    Dialogs().backend = std::move(backend);
}

void PushPrintDialogToFile(const std::string& path) {
    std::lock_guard lock(Dialogs().mutex);
    Dialogs().answers.push_back({kPrintDialogOk, {}, path});
}

// The name is looked up only when the dialog is asked for, so queueing an unknown one is not
// reported here.
void PushPrintDialogPrinter(const std::string& printerName) {
    std::lock_guard lock(Dialogs().mutex);
    Dialogs().answers.push_back({kPrintDialogOk, printerName, {}});
}

void PushPrintDialogCancel() {
    std::lock_guard lock(Dialogs().mutex);
    Dialogs().answers.push_back({kPrintDialogCancelled, {}, {}});
}

// Leaves the backend and the count as they are.
void ClearPrintDialogAnswers() {
    std::lock_guard lock(Dialogs().mutex);
    Dialogs().answers.clear();
}

int PrintDialogCount() {
    std::lock_guard lock(Dialogs().mutex);
    return Dialogs().count;
}

} // namespace shell
