// Printing the screen: the page layout on printers of known metrics (the
// 16 mm margin rule, lines sharing a row or stacked, no lines with option 32
// off), the information lines, the line setters, and a page printed to a PDF
// file through the print dialog.
#include "GfxTestSupport.h"
#include "support/TempFolder.h"
#include "support/ThreadedSuites.h"
#include "ui/WindowLayerFixture.h"

#include "app/GameState.h"
#include "core/SettingsFile.h"
#include "core/GameInfo.h"
#include "gfx/ScreenPrinter.h"
#include "platform/os/FileBytes.h"
#include "platform/shell/Printing.h"
#include "sim/Calendar.h"

#include <filesystem>
#include <string>
#include <vector>

// Tests the screen printer at three depths: the page layout alone, a whole document drawn on a
// FakePrinter that records the calls, and prints through the dialog with its answer queued in
// advance. The fixture gives the printer a temporary settings folder before Init, because Init and
// Release read and write options there. Text set on the six lines feeds the layout, which takes
// their rows from the height left to the picture. The derived fixture adds an engine, a window
// layer and a game state for the print command.
KV_THREADED_SUITE(ScreenPrinterTest);

namespace {

// A printer that measures every character 10 units wide and every line
// 27 high, and records what is drawn.
class FakePrinter final : public shell::PrintContext {
public:
    explicit FakePrinter(const shell::PrinterMetrics& m) : metrics(m) {}
    shell::PrinterMetrics Metrics() const override { return metrics; }
    // The chosen font is remembered and copied into each text drawn, so a test can tell which font
    // a line was printed in. Measuring ignores it.
    bool SelectFont(const shell::PrintFont& f) override {
        font = f;
        return true;
    }
    const shell::PrintFont& CurrentFont() const override { return font; }
    // Widths follow from the text length alone: 45 characters measure 450 units in whatever font.
    shell::PrintTextSize MeasureText(std::string_view text) override { return {int32_t(text.size()) * 10, 27}; }
    bool StartDoc(const std::string& title) override {
        log.push_back("doc " + title);
        return true;
    }
    bool StartPage() override { return log.push_back("page"), true; }
    bool EndPage() override { return log.push_back("end page"), true; }
    // The call is logged before the result is given, so a failing end still appears in the log.
    bool EndDoc() override { return log.push_back("end doc"), endDocResult; }
    // The log gets the size of the source picture; where it lands on the page is kept in
    // pictureRect.
    bool StretchPicture(const shell::Snapshot& picture, const shell::Rect& dest) override {
        pictureRect = dest;
        log.push_back("picture " + std::to_string(picture.width) + "x" + std::to_string(picture.height));
        return true;
    }
    // Texts go into their own list and not into the log, so the expected order of a document has
    // no entries for them.
    bool DrawText(std::string_view text, const shell::Rect& rect, unsigned format) override {
        texts.push_back({std::string(text), rect, format, font});
        return true;
    }

    struct Text {
        std::string text;
        shell::Rect rect;
        unsigned format;
        shell::PrintFont font;
    };
    shell::PrinterMetrics metrics;
    shell::PrintFont font;
    std::vector<std::string> log;
    std::vector<Text> texts;
    shell::Rect pictureRect{};
    bool endDocResult = true;
};

// The arguments are the physical page, the offset of the printable area from the page corner, and
// the printable size. The resolution is fixed at 300 dots an inch both ways, so 16 mm is about 189
// dots.
shell::PrinterMetrics Metrics(int32_t pw, int32_t ph, int32_t ox, int32_t oy, int32_t hr, int32_t vr) {
    return {pw, ph, ox, oy, hr, vr, 300, 300};
}

bool SameRect(const shell::Rect& a, const shell::Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A square grey picture of the given side, 24-bit rows padded to 4 bytes.
shell::Snapshot GreyPicture(int32_t side) {
    shell::Snapshot picture;
    picture.width = picture.height = side;
    // Rounds the row up to a multiple of four: a side of 10 needs 30 bytes and gets 32, while a
    // side of 4 needs 12 and stays at 12.
    picture.stride = (side * 3 + 3) / 4 * 4;
    picture.bits.assign(size_t(picture.stride) * size_t(side), 0x40);
    return picture;
}

// Used in failure messages, since SameRect alone says no more than that two rectangles differ.
std::string RectText(const shell::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
        std::to_string(r.bottom);
}

class ScreenPrinterTest : public kvtest::WindowLayerFixture {
protected:
    // The folder must be set before Init, which loads saved options from it. Dialog answers are a
    // shared queue, so any left over from an earlier test are dropped.
    void SetUp() override {
        WindowLayerFixture::SetUp();
        printer_.settingsFolder = settings_.path();
        ASSERT_EQ(printer_.Init(nullptr), 1);
        shell::ClearPrintDialogAnswers();
    }
    // The answers and the city name are global and would otherwise reach the next test. The base
    // fixture goes last, as it was set up first.
    void TearDown() override {
        shell::ClearPrintDialogAnswers();
        GameInfo.cityName.clear();
        WindowLayerFixture::TearDown();
    }
    // Declared before the printer and so destroyed after it: the folder is there for the printer's
    // whole life.
    kvtest::TempFolder settings_{"print-settings"};
    CScreenPrinter printer_;
};

TEST_F(ScreenPrinterTest, TheSixteenMillimetreRulePlacesThePicture) {
    struct Case {
        const char* what;
        shell::PrinterMetrics metrics;
        int32_t w, h;
        shell::Rect expected;
    };
    // The rule works on each axis separately. The margin is half of what the picture leaves of the
    // physical page; below 16 mm the picture starts at that margin minus the printable offset, but
    // not below 0, and from 16 mm on it starts at 0. For the last case, (1376 - 1000) / 2 = 188,
    // less the offset of 5, gives 183.
    const Case cases[] = {
        // Centred margins of 20 and 30 dots (1.7 and 2.5 mm): the picture is
        // centred on the physical page, placed from the printable corner.
        {"under 16 mm both ways", Metrics(1000, 1000, 10, 10, 960, 940), 960, 940, {10, 20, 970, 960}},
        // The same with offsets as wide as the centred margins: the corner.
        {"offset not exceeded", Metrics(1000, 1000, 20, 30, 960, 940), 960, 940, {0, 0, 960, 940}},
        // A centred horizontal margin of 510 dots (43 mm): the left edge of
        // the printable area.
        {"16 mm or more across", Metrics(2000, 1000, 10, 10, 1980, 980), 100, 100, {0, 0, 980, 980}},
        // A4 at 300 dots an inch with 50-dot offsets: the width limits, the
        // vertical margin (72.9 mm) puts it at the top.
        {"A4, width-limited", Metrics(2480, 3508, 50, 50, 2380, 3408), 800, 600, {0, 0, 2380, 1785}},
        // 16 mm is exactly 189 dots at 300 dpi (188.98): a margin of 189
        // counts as 16 mm or more, 188 as less.
        {"exactly 189 dots", Metrics(1378, 1010, 5, 5, 1366, 1000), 1000, 1000, {0, 0, 1000, 1000}},
        {"188 dots", Metrics(1376, 1010, 5, 5, 1366, 1000), 1000, 1000, {183, 0, 1183, 1000}},
    };
    for (const Case& c : cases) {
        FakePrinter fake(c.metrics);
        PrintPageLayout layout;
        // No line has text here, so the picture may use the whole printable area, scaled to fit
        // with its proportions kept: 800 × 600 on a width of 2380 becomes 2380 × 1785.
        ASSERT_EQ(printer_.LayoutPage(fake, c.w, c.h, layout), 1) << c.what;
        EXPECT_TRUE(SameRect(layout.picture, c.expected)) << c.what << ": " << RectText(layout.picture);
    }
}

TEST_F(ScreenPrinterTest, LinesShareARowWhenTheyFitAndStackOtherwise) {
    // 960 × 940 printable, a square picture: 27 + 300/80 = 30 units a line.
    const shell::PrinterMetrics m = Metrics(1000, 1000, 20, 30, 960, 940);
    struct Case {
        const char* what;
        std::string left, right;
        bool stacked;
        int32_t header;
        bool pictureWide; // the lines are as wide as the picture
    };
    // Two texts share a row while their widths together fit the page. 45 + 45 characters make 900
    // units, more than the 880 of the picture but within the printable 960, so the row widens to
    // the page. 50 + 50 make 1000 and have to be stacked.
    const Case cases[] = {
        {"narrow", "abc", "defg", false, 30, true},
        {"wider than the picture, within the page", std::string(45, 'a'), std::string(45, 'b'), false, 30, false},
        {"wider than the page", std::string(50, 'a'), std::string(50, 'b'), true, 60, true},
    };
    for (const Case& c : cases) {
        // Header and footer get the same pair of texts, so one expected height serves both. Each
        // round replaces the texts of the round before.
        ASSERT_EQ(printer_.SetLineText(1, c.left.c_str(), nullptr), 1);
        ASSERT_EQ(printer_.SetLineText(2, c.right.c_str(), nullptr), 1);
        ASSERT_EQ(printer_.SetLineText(4, c.left.c_str(), nullptr), 1);
        ASSERT_EQ(printer_.SetLineText(5, c.right.c_str(), nullptr), 1);
        FakePrinter fake(m);
        PrintPageLayout layout;
        ASSERT_EQ(printer_.LayoutPage(fake, 100, 100, layout), 1) << c.what;
        EXPECT_EQ(layout.headerStacked, c.stacked) << c.what;
        EXPECT_EQ(layout.footerStacked, c.stacked) << c.what;
        EXPECT_EQ(layout.headerHeight, c.header) << c.what;
        EXPECT_EQ(layout.footerHeight, c.header) << c.what;
        // The picture is square in what the lines leave.
        const int32_t side = 940 - 2 * c.header;
        const shell::Rect& pic = layout.picture;
        ASSERT_EQ(pic.Width(), side) << c.what;
        ASSERT_EQ(pic.Height(), side) << c.what;
        const auto& r = layout.lines;
        // When stacked, the right-hand line of the pair (2 or 5) sits against the picture and the
        // left-hand one (1 or 4) a row further out.
        if (c.stacked) {
            EXPECT_TRUE(SameRect(r[2], {pic.left, pic.top - 30, pic.right, pic.top})) << c.what;
            EXPECT_TRUE(SameRect(r[1], {pic.left, pic.top - 60, pic.right, pic.top - 30})) << c.what;
            EXPECT_TRUE(SameRect(r[5], {pic.left, pic.bottom, pic.right, pic.bottom + 30})) << c.what;
            EXPECT_TRUE(SameRect(r[4], {pic.left, pic.bottom + 30, pic.right, pic.bottom + 60})) << c.what;
        } else {
            // On a shared row both lines get the same rectangle, so nothing but their alignment
            // keeps the texts apart.
            const int32_t l = c.pictureWide ? pic.left : 0, rt = c.pictureWide ? pic.right : 960;
            EXPECT_TRUE(SameRect(r[1], {l, pic.top - 30, rt, pic.top})) << c.what << " " << RectText(r[1]);
            EXPECT_TRUE(SameRect(r[2], {l, pic.top - 30, rt, pic.top})) << c.what;
            EXPECT_TRUE(SameRect(r[4], {l, pic.bottom, rt, pic.bottom + 30})) << c.what;
            EXPECT_TRUE(SameRect(r[5], {l, pic.bottom, rt, pic.bottom + 30})) << c.what;
        }
        // Lines 0 and 3 are empty: no height, at the outer edge of the rows.
        EXPECT_EQ(r[0].Height(), 0) << c.what;
        EXPECT_EQ(r[0].bottom, pic.top - c.header) << c.what;
        EXPECT_EQ(r[3].top, pic.bottom + c.header) << c.what;
    }
}

TEST_F(ScreenPrinterTest, TheCentredLinesSitOutsideTheOthers) {
    ASSERT_EQ(printer_.SetLineText(0, "title", nullptr), 1);
    ASSERT_EQ(printer_.SetLineText(1, "a", nullptr), 1);
    ASSERT_EQ(printer_.SetLineText(3, "foot", nullptr), 1);
    ASSERT_EQ(printer_.SetLineText(5, "b", nullptr), 1);
    FakePrinter fake(Metrics(1000, 1000, 20, 30, 960, 940));
    PrintPageLayout layout;
    ASSERT_EQ(printer_.LayoutPage(fake, 100, 100, layout), 1);
    EXPECT_EQ(layout.headerHeight, 60);
    EXPECT_EQ(layout.footerHeight, 60);
    const shell::Rect& pic = layout.picture;
    EXPECT_TRUE(SameRect(layout.lines[0], {pic.left, pic.top - 60, pic.right, pic.top - 30}));
    EXPECT_TRUE(SameRect(layout.lines[3], {pic.left, pic.bottom + 30, pic.right, pic.bottom + 60}));
}

TEST_F(ScreenPrinterTest, WithOption32OffNoTextIsPrintedAndThePictureTakesTheWholeHeight) {
    // Set first to show that filling the information lines with the option off also clears text
    // that was there before.
    ASSERT_EQ(printer_.SetLineText(0, "stale", nullptr), 1);
    SetOption(OptionId::PrintInformationLines, 0);
    printer_.FillInformationLines();
    for (int i = 0; i < CScreenPrinter::kLineCount; ++i) EXPECT_EQ(*printer_.GetLineText(i), "") << i;
    FakePrinter fake(Metrics(1000, 1000, 20, 30, 960, 940));
    const shell::Snapshot picture = GreyPicture(10);
    ASSERT_EQ(printer_.PrintDocument(fake, picture), 1);
    EXPECT_EQ(fake.pictureRect.Height(), 940);
    EXPECT_EQ(fake.pictureRect.top, 0);
    EXPECT_TRUE(fake.texts.empty());
    // The document name is the default title, as none was set. This order is what a printer
    // expects: the page is opened and closed inside the document, and the picture drawn between.
    const std::vector<std::string> order = {"doc Kelvoria", "page", "picture 10x10", "end page", "end doc"};
    EXPECT_EQ(fake.log, order);
}

TEST_F(ScreenPrinterTest, InformationLinesNameTheCityAndTheDates) {
    SetOption(OptionId::PrintInformationLines, 1);
    GameCalendar.year = 2005;
    GameCalendar.month = 3;
    GameCalendar.day = 5;
    GameCalendar.hour = 13;
    GameCalendar.minute = 7;
    // The hour is shown on a twelve-hour clock after AM or PM, so 13:07 becomes PM 01:07; the hour
    // after midnight stays 00 and does not become 12.
    EXPECT_EQ(FormatPrintDate(2005, 3, 5, 13, 7), "05 Mar 2005 PM 01:07");
    EXPECT_EQ(FormatPrintDate(1999, 12, 31, 0, 59), "31 Dec 1999 AM 00:59");
    struct Case {
        std::string city, line1;
    };
    // Spaces around the city name are trimmed before the separator is added, so a blank name
    // leaves no stray slash in front of the date.
    const Case cases[] = {
        {"  Kita  ", "Kita / 05 Mar 2005 PM 01:07"},
        {"   ", "05 Mar 2005 PM 01:07"}, // a name of spaces is no name
        {"", "05 Mar 2005 PM 01:07"},
    };
    for (const Case& c : cases) {
        GameInfo.cityName = c.city;
        printer_.FillInformationLines();
        EXPECT_EQ(*printer_.GetLineText(1), c.line1) << c.city;
        // Finding the word at position 0 tests the beginning of the line; what follows it is left
        // unchecked.
        EXPECT_EQ(printer_.GetLineText(5)->rfind("Printout ", 0), 0u);
        ASSERT_NE(printer_.GetLineFontSpec(1), nullptr);
        // A tenth of an inch, which is 30 dots at 300 dpi.
        EXPECT_EQ(printer_.GetLineFontSpec(1)->height, -2'540);
        EXPECT_EQ(printer_.GetLineFontSpec(1)->weight, 400);
        for (int i : {0, 2, 3, 4}) EXPECT_EQ(*printer_.GetLineText(i), "") << i;
    }
}

TEST_F(ScreenPrinterTest, LineFontsAreMadeForThePrintersResolution) {
    FontSpec spec;
    InitFontSpec(spec, -5'080, 700, "Serif");
    ASSERT_EQ(printer_.SetLineText(1, "bold", &spec), 1);
    ASSERT_EQ(printer_.SetLineText(5, "plain", nullptr), 1);
    FakePrinter fake(Metrics(1000, 1000, 20, 30, 960, 940));
    const shell::Snapshot picture = GreyPicture(4);
    ASSERT_EQ(printer_.PrintDocument(fake, picture), 1);
    // Empty lines are not drawn at all, and the others come in the order of their numbers.
    ASSERT_EQ(fake.texts.size(), 2u);
    EXPECT_EQ(fake.texts[0].font.face, "Serif");
    EXPECT_EQ(fake.texts[0].font.height, -60); // 2 tenths of an inch at 300 dpi
    EXPECT_EQ(fake.texts[0].font.weight, 700);
    // Left text carries no vertical flag, while the right-hand line is set at the bottom of its
    // rectangle.
    EXPECT_EQ(fake.texts[0].format, shell::kPrintTextLeft | shell::kPrintTextSingleLine);
    EXPECT_EQ(fake.texts[1].font.face, "Arial");
    EXPECT_EQ(fake.texts[1].font.height, -30);
    EXPECT_EQ(fake.texts[1].format, shell::kPrintTextBottom | shell::kPrintTextRight | shell::kPrintTextSingleLine);
}

TEST_F(ScreenPrinterTest, ADocumentThatCannotBeCompletedIsAFailure) {
    FakePrinter fake(Metrics(1000, 1000, 20, 30, 960, 940));
    // Every earlier step succeeds, so the result 0 can come from nothing but the failed end of the
    // document.
    fake.endDocResult = false;
    const shell::Snapshot picture = GreyPicture(4);
    EXPECT_EQ(printer_.PrintDocument(fake, picture), 0);
}

TEST_F(ScreenPrinterTest, TheSettersRefuseWhatTheyShould) {
    // Valid line numbers run from 0 to 5; the two values just outside are refused.
    EXPECT_EQ(printer_.SetLineText(-1, "x", nullptr), 0);
    EXPECT_EQ(printer_.SetLineText(6, "x", nullptr), 0);
    FontSpec spec;
    InitFontSpec(spec, -100, 400, "Serif");
    ASSERT_EQ(printer_.SetLineText(2, "x", &spec), 1);
    ASSERT_NE(printer_.GetLineFontSpec(2), nullptr);
    ASSERT_EQ(printer_.SetLineText(2, "", &spec), 1); // an empty text drops the description
    EXPECT_EQ(printer_.GetLineFontSpec(2), nullptr);
    // An empty title is refused, but a null one is accepted and brings back the default name.
    EXPECT_EQ(printer_.SetTitle(""), 0);
    EXPECT_EQ(printer_.SetTitle("Map"), 1);
    EXPECT_EQ(printer_.GetTitle(), "Map");
    EXPECT_EQ(printer_.SetTitle(nullptr), 1);
    EXPECT_EQ(printer_.GetTitle(), "Kelvoria");
    // After Release the line setter refuses even a valid line, until Init is called again.
    printer_.Release();
    EXPECT_FALSE(printer_.IsReady());
    EXPECT_EQ(printer_.SetLineText(1, "x", nullptr), 0);
}

// Release writes the two options to the settings folder and Init reads them back. They get
// opposite values, so a mix-up between the two keys would show.
TEST_F(ScreenPrinterTest, ReleaseKeepsOptions31And32) {
    SetOption(OptionId::CaptureMainBar, 1);
    SetOption(OptionId::PrintInformationLines, 0);
    printer_.Release();
    const CSettingsFile settings(settings_.path());
    EXPECT_EQ(settings.Read(kSettingsCaptureMenu), 1);
    EXPECT_EQ(settings.Read(kSettingsPrintInfo), 0);
    // Both are flipped before Init, so the old values can come back from the file and from nowhere
    // else.
    SetOption(OptionId::CaptureMainBar, 0);
    SetOption(OptionId::PrintInformationLines, 1);
    ASSERT_EQ(printer_.Init(nullptr), 1);
    EXPECT_EQ(OptionValue(OptionId::CaptureMainBar), 1);
    EXPECT_EQ(OptionValue(OptionId::PrintInformationLines), 0);
}

TEST_F(ScreenPrinterTest, APagePrintedToFileIsAPdf) {
    // A folder apart from the settings folder, so that counting its files counts what the print
    // left behind.
    kvtest::TempFolder out("print-out");
    const std::string path = out.File("page.pdf");
    std::vector<uint32_t> pixels(64 * 48, 0x00336699);
    const shell::SurfaceDC source{pixels.data(), 64, 64, 48};
    ASSERT_EQ(printer_.SetLineText(1, "Kita / 05 Mar 2005 PM 01:07", nullptr), 1);
    // The answer has to be queued before the print, which asks the dialog and takes the path from
    // it.
    shell::PushPrintDialogToFile(path);
    EXPECT_EQ(printer_.PrintDeviceContext(&source, true), 1);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(os::ReadRegularFile(path, 1u << 24, bytes), os::FileReadResult::Ok);
    const std::string text(bytes.begin(), bytes.end());
    // A PDF starts with its header and carries an end marker, so finding both shows that the file
    // was written through to its close.
    EXPECT_EQ(text.rfind("%PDF-", 0), 0u);
    EXPECT_NE(text.find("%%EOF"), std::string::npos);
    // Only the finished file is left in the folder.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(out.path())) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(ScreenPrinterTest, CancellingTheDialogPrintsNothingAndIsNoFailure) {
    std::vector<uint32_t> pixels(16, 0);
    const shell::SurfaceDC source{pixels.data(), 4, 4, 4};
    shell::PushPrintDialogCancel();
    // The counter is not reset between tests, so the count before the print is the baseline. One
    // more afterwards shows that the dialog was really asked and the result 1 did not come from an
    // early return.
    const int dialogs = shell::PrintDialogCount();
    EXPECT_EQ(printer_.PrintDeviceContext(&source, true), 1);
    EXPECT_EQ(shell::PrintDialogCount(), dialogs + 1);
}

TEST_F(ScreenPrinterTest, AnOriginOutsideTheSourceIsRefused) {
    std::vector<uint32_t> pixels(16, 0);
    const shell::SurfaceDC source{pixels.data(), 4, 4, 4};
    struct Case {
        int32_t x, y, w, h;
    };
    // The source is 4 × 4, so valid origins run from 0 to 3. An origin of 4 is already outside,
    // and asking for a width or height of 8 does not change that.
    const Case cases[] = {{-1, 0, 4, 4}, {0, -1, 4, 4}, {5, 0, 4, 4}, {4, 0, 8, 4}, {0, 4, 4, 8}};
    const int dialogs = shell::PrintDialogCount();
    for (const Case& c : cases) EXPECT_EQ(printer_.PrintCapture(c.x, c.y, &source, c.w, c.h, true), 0) << c.x;
    // The origin is checked before the dialog is shown, so the user is not asked about a print
    // that cannot happen.
    EXPECT_EQ(shell::PrintDialogCount(), dialogs);
    EXPECT_EQ(printer_.PrintCapture(0, 0, nullptr, 4, 4, true), 0);
}

// The print command on a headless engine: window 98 closed during the print
// and reopened; the PDF holds the client area.
class ScreenPrinterCommandTest : public ScreenPrinterTest {
protected:
    // The layer belongs to the base fixture, so the global pointer to it is set after the base is
    // ready.
    void SetUp() override {
        ScreenPrinterTest::SetUp();
        SingletonTable.windowLayer = &layer;
        gs_ = std::make_unique<CGameState>();
        gs_->state = kStateTitle;
        gs_->zoom = 1.0f;
    }
    // Undone in reverse: the game state goes while the layer pointer is still set, and the pointer
    // is cleared before the base takes its layer down. Left to the member's own destructor, the
    // game state would outlive both.
    void TearDown() override {
        gs_.reset();
        SingletonTable.windowLayer = nullptr;
        ScreenPrinterTest::TearDown();
    }
    gfxtest::EngineDevice engine_{64, 48};
    shell::ViewHost host_{nullptr};
    std::unique_ptr<CGameState> gs_;
};
KV_THREADED_SUITE(ScreenPrinterCommandTest);

TEST_F(ScreenPrinterCommandTest, ThePrintCommandPrintsAndReopensItsWindow) {
    kvtest::TempFolder out("print-out");
    const std::string path = out.File("screen.pdf");
    // The window is open when the command starts, so that finding it open at the end means it was
    // brought back.
    Open(WindowPrint);
    shell::PushPrintDialogToFile(path);
    EXPECT_EQ(printer_.CaptureWindow(), 1);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(IsWindowOpen(WindowPrint), 1);
    // The hold on the capture must be back at zero once the command returns.
    EXPECT_EQ(PlayState.captureHold, 0);
}

} // namespace
