// The guide page on show: each family with guide pages names its page
// before it paints, from its own state, and no painter writes the page; a
// window without pages leaves the page last named.
#include "ContentsTestSupport.h"

#include "ui/WindowClassTable.h"
#include "ui/WindowLayerState.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/windows/FinanceWindow.h"
#include "ui/windows/PaletteWindows.h"
#include "ui/windows/PaletteWindowsState.h"
#include "ui/windows/TrainListWindowPaint.h"
#include "support/ThreadedSuites.h"

#include <functional>

// Runs one table of cases over the window families, each with its own state, and follows the
// shared GuidePage through a single frame. A marker is put in GuidePage before BeforePaint and
// another before Paint, so each step shows by itself whether it wrote the page. The order matters:
// tables and window state are reset first, then the window is opened and the case's choices
// applied, then the two steps run as they would in a frame.
KV_THREADED_SUITE(GuidePageTest);

namespace kvtest {
namespace {

constexpr int kNamedBefore = 77; // a page no window has
// Differs from every page the cases expect, so a painter that named the right page again would
// still be caught.
constexpr int kLeftByPaint = 78;

class GuidePageTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        FindAllWindowControlRanges();
        ResetPaletteState();
        GuideWindow = 0;
        // No case sets this, and the train list case needs it at -1 to get TrainListNoTrain.
        SelectedTrain = -1;
    }
    void TearDown() override {
        ResetPaletteState();
        // The window objects are not members of the fixture, so choices such as the finance
        // window's trade mode are reset here rather than vanishing with it.
        WindowObject(WindowFinance).ResetState();
        ContentsTest::TearDown();
    }
    // The cast is unchecked, so the window must belong to this family. The structure palette cases
    // set their modes through this object too, and so rely on both palettes sharing it.
    static CPaletteWindows& Palettes() { return static_cast<CPaletteWindows&>(WindowObject(WindowBuildPalette)); }
    static CFinanceWindow& Finance() { return static_cast<CFinanceWindow&>(WindowObject(WindowFinance)); }
};

struct PageCase {
    const char* name;
    int window;
    // Run inside the loop after the resets, not when the table is built; applied any earlier, the
    // choices would be wiped.
    std::function<void()> setUp;
    int page; // kNamedBefore: the window names none
};

TEST_F(GuidePageTest, EachFamilyNamesItsPageBeforeItPaintsAndItsPainterLeavesIt) {
    const auto palettePage = [](int window, int page) { WindowTable[std::size_t(window)].page = page; };
    // Page numbers are counted per window, so 1 means laying track in one palette and building
    // structures in the other. On the build palette the tab, the list and the action together
    // choose the page.
    const PageCase cases[] = {
        {"laying track", WindowBuildPalette, [&] { palettePage(WindowBuildPalette, 0); }, 1},
        {"removing track", WindowBuildPalette,
            [&] {
                palettePage(WindowBuildPalette, 0);
                Palettes().trackAction = 1;
            },
            2},
        {"placing stations", WindowBuildPalette, [&] { palettePage(WindowBuildPalette, 1); }, 3},
        {"placing facilities", WindowBuildPalette,
            [&] {
                palettePage(WindowBuildPalette, 1);
                StationPaletteList.list = 1;
            },
            5},
        {"removing stations", WindowBuildPalette,
            [&] {
                palettePage(WindowBuildPalette, 1);
                Palettes().stationAction = 1;
            },
            4},
        {"removing facilities", WindowBuildPalette,
            [&] {
                // List and action combine: stations start at 3, the facilities list adds 2 and
                // removing adds 1, giving 6.
                palettePage(WindowBuildPalette, 1);
                StationPaletteList.list = 1;
                Palettes().stationAction = 1;
            },
            6},
        {"building structures", WindowStructurePalette, [&] { palettePage(WindowStructurePalette, 0); }, 1},
        {"demolishing", WindowStructurePalette,
            [&] {
                palettePage(WindowStructurePalette, 0);
                Palettes().structureMode = 1;
            },
            2},
        {"first edge link", WindowStructurePalette, [&] { palettePage(WindowStructurePalette, 1); }, 3},
        {"second edge link", WindowStructurePalette,
            [&] {
                // On this tab the link's kind picks the page: 3 for kind 0, 4 for kind 1.
                palettePage(WindowStructurePalette, 1);
                Palettes().edgeLinkPage.kind = 1;
            },
            4},
        {"train list without a train", WindowTrainList, [] {}, TrainListNoTrain},
        {"buying shares", WindowFinance, [] {}, 1},
        {"selling shares", WindowFinance, [&] { Finance().choices.tradeMode = kStockTradeSell; }, 2},
        {"bonds", WindowFinance, [] { WindowTable[WindowFinance].page = FinanceLoanPage; }, 3},
        {"properties", WindowFinance, [] { WindowTable[WindowFinance].page = FinancePropertyPage; }, 4},
        {"share quantities", WindowShareQuantityList, [] {}, kNamedBefore},
        {"company finances", WindowCompany, [] {}, 1},
        {"company profile", WindowCompany, [] { WindowTable[WindowCompany].page = 1; }, 2},
        {"company year", WindowCompany, [] { WindowTable[WindowCompany].page = 2; }, 3},
        {"system menu", WindowSystemMenu, [] {}, 1},
        {"language menu", WindowLanguage, [] {}, kNamedBefore},
        {"game menu", WindowGameMenu, [] {}, 1},
        {"file list", WindowFileList, [] {}, kNamedBefore},
        {"still capture", WindowStillCapture, [] {}, 1},
        {"movie capture", WindowMovieCapture, [] {}, 1},
        {"print", WindowPrint, [] {}, 1},
        {"options", WindowOptions, [] {}, kNamedBefore},
        {"play list", WindowPlaylist, [] {}, kNamedBefore},
        {"points tool", WindowPointsTool, [] {}, kNamedBefore},
        {"vehicle catalogue", WindowVehicleCatalogue, [] {}, kNamedBefore},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetTables();
        FindAllWindowControlRanges();
        // Keeps one case's choices out of the next. "Placing facilities" sets the list to 1; if
        // that stayed, "removing stations" would name page 6 instead of 4.
        ResetPaletteState();
        Finance().ResetState();
        WindowTable[std::size_t(c.window)].open = 1;
        c.setUp();
        // For a window without guide pages this same value is the expected result, which shows
        // that BeforePaint left the page alone.
        GuidePage = kNamedBefore;
        CWindowClass& family = WindowObject(c.window);
        family.BeforePaint(c.window, 0, 0);
        EXPECT_EQ(GuidePage, c.page);
        // Replaces the page just named; without this, a painter writing that same page would go
        // unnoticed.
        GuidePage = kLeftByPaint;
        (void)family.Paint(c.window, 0, 0, 255, 1.0f);
        EXPECT_EQ(GuidePage, kLeftByPaint);
    }
}

} // namespace
} // namespace kvtest
