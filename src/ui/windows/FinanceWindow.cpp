/*
 * Turns the commands and wheel turns of the finance window and its two amount pop-ups into page
 * switches, list selections, trades, loans and property sales. A page tab or the close button is
 * handled first; anything else goes to the handler of the page held in WindowTable. The handlers
 * keep their results in the window object's choices and selectedPropertyMarker, which the later
 * buy, sell, borrow and locate commands read. The pop-ups only write an amount into the choices
 * and close. The last functions resolve the selected marker to a map cell or a map pixel.
 */
#include "ui/windows/FinanceWindow.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "sim/Calendar.h"
#include "sim/CompanyAccounts.h"
#include "core/MoneyMath.h"
#include "sim/Payments.h"
#include "sim/PropertyGrid.h"
#include "sim/PropertyMarkers.h"
#include "text/LanguageText.h"
#include "ui/CommandDispatch.h"
#include "ui/ControlTable.h"
#include "ui/ListRows.h"
#include "ui/MenuCommands.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/contents/Easing.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/windows/FinanceWindowQuestions.h"
#include "ui/WindowClassTable.h"
#include "world/CellRules.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_finance_window {
namespace {

// The controls the wheel scrolls the page's list over.
constexpr int kFirstWheelControl = FinanceBody, kLastWheelControl = FinanceLocate;
constexpr int kLastGroup = FinanceFirstGroup + kPropertyGroupCount - 1;
// The options-window rows of the page's check boxes (options 63 and 68).
constexpr int kRowStockDescriptions = 77;
constexpr int kRowMarkersOnMap = 82;
constexpr int kStockMessageKind = 5, kStockMessageNumber = 2;
// The level that asks the map view for the ground's.
constexpr int kGroundLevel = -1;
// The properties the window sells: those of one-cell footprints.
constexpr int kSellableShapeClass = 1;
// The loan limit: 6/10 of the assets less what is owed.
constexpr int64_t kLimitNumerator = 6, kLimitDenominator = 10;

// The frame controls that raise the window, those that move it, and the
// list thumbs of the stock and loan pages.
constexpr int kRaisesOwner[] = {FinanceBody};
constexpr int kMoveFrames[] = {FinanceBody, FinanceStockTab, FinanceLoanTab, FinancePropertyTab};
constexpr int kScrollThumbs[] = {FinanceStockThumb, FinanceLoanThumb, FinancePropertyThumb};
// In each row the two fractional values are reciprocals (1 / 3.64 is about 0.27472526, 1 /
// 5.5277777 about 0.18090452), so a change to one needs the matching change to the other.
constexpr ThumbRule kThumbs[] = {
    {FinanceStockThumb, 53, 0.27472526f, 3.64f, 50},
    {FinanceLoanThumb, 53, 0.18090452f, 5.5277777f, 36},
};

bool InRange(int id, int first, int last) { return id >= first && id <= last; }
// The list position is read from the scroll bar's thumb control; the row handlers add it to a
// row's offset to get the entry's index.
int ScrollIndex(ListId list) { return UiControlTable[std::size_t(ListScrollBarOf(list).thumb)].scrollPos; }
bool ValidStock(int32_t k) { return k >= 0 && k < kStockCount; }

// The page tabs answer clicks and wheel turns alike; true when the id was
// one of them.
bool PageTabCommand(int id) {
    struct Tab {
        int control;
        FinancePage page;
        NoticeId notice;
    };
    static constexpr Tab kTabs[] = {
        {FinanceStockTab, FinanceStockPage, notice::kStockPage},
        {FinanceLoanTab, FinanceLoanPage, notice::kLoanPage},
        {FinancePropertyTab, FinancePropertyPage, notice::kPropertyPage},
    };
    // The tabs are matched whatever page is showing, so callers run this before they look at the
    // page; the page changes at once and the tab's notice follows.
    for (const Tab& tab : kTabs) {
        if (id != tab.control) continue;
        WindowTable[WindowFinance].page = tab.page;
        RaiseTimedNotice(tab.notice);
        return true;
    }
    return false;
}

// Rows, quantity and trade buttons all work on the mode and stock chosen by earlier commands. The
// buy and sell buttons each act in their own mode only, so a command for the other one does
// nothing.
void StockPageCommands(CWindowLayer* layer, FinanceWindowChoices& s, int id) {
    if (ScrollListCommand(ListId::StockList, id)) return;
    if (InRange(id, FinanceFirstListRow, FinanceLastListRow)) {
        // With the list scrolled to 4, row id 1067 selects stock 4 + 1067 - 1065 = 6. The sum can
        // pass the end of the market, so ValidStock is asked before the description is fetched.
        s.selectedStock = ScrollIndex(ListId::StockList) + id - FinanceFirstListRow;
        if (s.tradeMode == kStockTradeBuy && OptionValue(OptionId::StockDescriptions) == 1 &&
            ValidStock(s.selectedStock))
            (void)PushMessage(kStockMessageKind, kStockMessageNumber, GetStockDescription(s.selectedStock));
        return;
    }
    switch (id) {
    case FinanceBuyMode: s.tradeMode = kStockTradeBuy; break;
    case FinanceSellMode:
        s.tradeMode = kStockTradeSell;
        CloseWindowIfOpen(layer, WindowMessage);
        break;
    case FinanceDescriptionsBox:
        if (s.tradeMode == kStockTradeBuy) ToggleOptionRow(layer, kRowStockDescriptions);
        break;
    case FinanceBuy:
        if (s.tradeMode == kStockTradeBuy) (void)BuyStock(s.selectedStock, s.buyQuantity);
        break;
    case FinanceSell:
        if (s.tradeMode == kStockTradeSell) (void)SellStock(s.selectedStock, s.sellQuantity);
        break;
    case FinanceQuantityField:
    // The field's id is accepted with either sign, and the pop-up is placed at the positive one.
    case -FinanceQuantityField:
        // In sell mode the list offers rows only up to the shares held, so without a valid stock
        // and at least one share there is nothing to choose and the pop-up stays shut.
        if (s.tradeMode == kStockTradeSell &&
            (!ValidStock(s.selectedStock) || StockTable[std::size_t(s.selectedStock)].sharesHeld <= 0))
            break;
        OpenPopupAtControl(layer, WindowShareQuantityList, FinanceQuantityField);
        break;
    default: break;
    }
}

void LoanPageCommands(CWindowLayer* layer, FinanceWindowChoices& s, int id) {
    // Any command that reaches this page closes the message window, even a scroll. The stock page
    // differs: it closes that window only on the switch to sell mode.
    CloseWindowIfOpen(layer, WindowMessage);
    if (ScrollListCommand(ListId::LoanList, id)) return;
    switch (id) {
    case FinanceShortTerm:
    // Stores 0 for id 1086 and 1 for id 1087; BorrowLoan adds one to get the years. The two ids
    // must stay adjacent and in this order.
    case FinanceLongTerm: s.bondTerm = id - FinanceShortTerm; break;
    case FinanceLoanAmountField:
    case -FinanceLoanAmountField: OpenPopupAtControl(layer, WindowLoanAmountList, FinanceLoanAmountField); break;
    case FinanceBorrow: (void)BorrowLoan(); break;
    default: break;
    }
}

// The selected marker's property sold, when its structure has a one-cell
// footprint: the owner cell loses the company's mark and the sale books.
void SellProperty(int marker) {
    const int category = GetMarkedPropertyKind(marker);
    if (category == 0) return; // no marker in use
    CWorldGrid* grid = SingletonTable.worldGrid;
    if (grid && CategoryShapeClass(category) == kSellableShapeClass) {
        const PropertyMarker& m = PropertyMarkerList.entries[std::size_t(marker)];
        // Local copies go to ResolveCell, so the marker's own entry keeps its coordinates. A
        // negative x or y afterwards means no cell to sell, and nothing is cleared or booked.
        int x = m.x, y = m.y, level = m.level;
        (void)std::as_const(*grid).ResolveCell(x, y, level);
        if (x >= 0 && y >= 0) {
            grid->cellFlags.ClearOwned(x, y);
            (void)ChargeEightPercentOfValue(x, y, 1);
            (void)ChargeEightyPercentOfValue(x, y, 1);
        }
    }
    // Runs after the last use of the marker's entry, and also when the footprint or the cell ruled
    // the sale out.
    RefreshPropertyMarkers();
}

// The selected marker's property shown on the map: a marker over its
// structure's centre cell on the ground, drawn in this frame only (the
// commands run after the frame's windows are drawn, so it shows over them).
void LocateProperty() {
    const CMapView* view = SingletonTable.mapView;
    int x = 0, y = 0;
    if (view && GetSelectedObjectScreenRect(x, y)) view->DrawCellMarker(x, y, kGroundLevel);
}

void PropertyPageCommands(CWindowLayer* layer, CFinanceWindow& w, int id) {
    CloseWindowIfOpen(layer, WindowMessage);
    if (ScrollListCommand(ListId::PropertyList, id)) return;
    if (InRange(id, FinanceFirstGroup, kLastGroup)) {
        w.choices.propertyTab = id - FinanceFirstGroup;
        // The group is kept twice, in the choices for the window and in the marker list for the
        // refresh. Both are set before RefreshPropertyMarkers runs, so that it works with the new
        // group.
        PropertyMarkerList.group = w.choices.propertyTab;
        RefreshPropertyMarkers();
        return;
    }
    if (InRange(id, FinanceFirstListRow, FinanceLastListRow)) {
        // The value is an index into PropertyMarkerList.entries: with the list scrolled to 20, row
        // id 1068 gives 23. Selling and locating use it later.
        w.selectedPropertyMarker = ScrollIndex(ListId::PropertyList) + id - FinanceFirstListRow;
        return;
    }
    switch (id) {
    case FinanceMarkersBox:
        ToggleOptionRow(layer, kRowMarkersOnMap);
        RefreshPropertyMarkers();
        break;
    case FinanceSellProperty: SellProperty(w.selectedPropertyMarker); break;
    case FinanceLocate: LocateProperty(); break;
    default: break;
    }
}

void WindowCommands(CWindowLayer* layer, CFinanceWindow& w, int id) {
    if (PageTabCommand(id)) return;
    if (id == FinanceClose) {
        // The message window goes with the finance window, so closing from any page leaves none
        // behind.
        CloseWindowIfOpen(layer, WindowMessage);
        (void)CloseWindow(layer, WindowFinance);
        return;
    }
    switch (WindowTable[WindowFinance].page) {
    case FinanceStockPage: StockPageCommands(layer, w.choices, id); break;
    case FinanceLoanPage: LoanPageCommands(layer, w.choices, id); break;
    case FinancePropertyPage: PropertyPageCommands(layer, w, id); break;
    default: break;
    }
}

} // namespace
} // namespace kv_finance_window

void CFinanceWindow::BeforePaint(int id, int, int) {
    // The pop-ups leave GuidePage alone, so the guide stays on the page and trade mode of the
    // window behind them.
    if (id != WindowShareQuantityList && id != WindowLoanAmountList)
        GuidePage = FinanceGuidePage(WindowTable[WindowFinance].page, choices.tradeMode);
    LayOut(id);
}

int CFinanceWindow::Paint(int id, int x, int y, int alpha, float) {
    if (id == WindowShareQuantityList) {
        PaintShareQuantityList(x, y, alpha);
    } else if (id == WindowLoanAmountList) {
        PaintLoanAmountList(x, y, alpha);
    } else {
        PaintWindow(x, y, alpha);
        DrawGuideOverlay(id);
    }
    return 1;
}

void CFinanceWindow::OnCommand(CWindowLayer* layer, int id, int& command) {
    using namespace kv_finance_window;
    if (id == WindowFinance) {
        WindowCommands(layer, *this, command);
    } else if (id == WindowShareQuantityList) {
        // A command outside the rows changes no quantity but still closes the pop-up. Id 1620 is
        // the third row and gives 3 x 1,000,000 = 3,000,000 shares, kept apart for buying and
        // selling.
        if (InRange(command, FinanceFirstQuantityRow, FinanceLastQuantityRow)) {
            const int64_t quantity = int64_t(command - FinanceFirstQuantityRow + 1) * kShareQuantityStep;
            (choices.tradeMode == kStockTradeSell ? choices.sellQuantity : choices.buyQuantity) = quantity;
        }
        (void)CloseWindow(layer, WindowShareQuantityList);
    } else if (id == WindowLoanAmountList) {
        // The row's offset indexes kLoanAmounts, so id 1630 picks entry 2, 500,000,000. The range
        // test keeps other commands from indexing past the ten amounts.
        if (InRange(command, FinanceFirstLoanRow, FinanceLastLoanRow))
            choices.bondAmount = kLoanAmounts[std::size_t(command - FinanceFirstLoanRow)];
        (void)CloseWindow(layer, WindowLoanAmountList);
    }
}

namespace kv_finance_window {
namespace {
// The pop-ups and the fields that open them.
constexpr std::array<PopupOpener, 2> kFieldPopups = {{
    {WindowShareQuantityList, FinanceQuantityField},
    {WindowLoanAmountList, FinanceLoanAmountField},
}};
} // namespace
} // namespace kv_finance_window

void CFinanceWindow::OnStageCommand(CommandStage stage, CWindowLayer* layer, int& command) {
    if (stage == CommandStage::PopupsClose) ClosePopupsNotOpenedBy(layer, kv_finance_window::kFieldPopups, command);
}

void CFinanceWindow::OnWheel(CWindowLayer*, int id, int& command) {
    using namespace kv_finance_window;
    if (id != WindowFinance) return;
    // The tab ids 1053 to 1055 lie inside the wheel range, so they are tried first; otherwise a
    // turn over a tab would scroll the list instead of switching the page.
    if (PageTabCommand(command) || !InRange(command, kFirstWheelControl, kLastWheelControl)) return;
    switch (WindowTable[WindowFinance].page) {
    case FinanceStockPage: ScrollListByWheel(ListId::StockList, command); break;
    case FinanceLoanPage: ScrollListByWheel(ListId::LoanList, command); break;
    case FinancePropertyPage: ScrollListByWheel(ListId::PropertyList, command); break;
    default: break;
    }
}

void CFinanceWindow::OnOpen(CWindowLayer*, int id) {
    if (id == WindowFinance) RefreshPropertyMarkers();
}

namespace kv_finance_window {
// The family's guide buttons.
constexpr std::array<int, 1> kGuideButtons = {FinanceHelp};
} // namespace kv_finance_window

// The finance window stays bright behind its two amount lists.
bool CFinanceWindow::KeepsBrightBehind(int id, int behind) const {
    return (id == WindowShareQuantityList || id == WindowLoanAmountList) && behind == WindowFinance;
}

WindowHitRules CFinanceWindow::HitRules() const {
    using namespace kv_finance_window;
    return {.raisesOwner = kRaisesOwner,
        .moveFrames = kMoveFrames,
        .thumbs = kThumbs,
        .scrollThumbs = kScrollThumbs,
        .guideButtons = kGuideButtons};
}

// The amounts go back to 0, which BorrowLoan refuses until one is chosen. The shown page lives in
// WindowTable and is not touched here.
void CFinanceWindow::ResetState() {
    choices = FinanceWindowChoices{};
    selectedPropertyMarker = -1;
}

// Tests the values that serve as switches or indices, so that a loaded state can be restored
// without indexing outside a table. A marker of -1 passes, as it stands for no selection.
bool CFinanceWindow::IsSound(const FinanceStoredState& s) {
    const auto isSwitch = [](std::int32_t v) { return v == 0 || v == 1; };
    const FinanceWindowChoices& f = s.choices;
    if (!isSwitch(f.tradeMode) || !isSwitch(f.bondTerm)) return false;
    if (f.selectedStock < 0 || f.selectedStock >= kStockCount) return false;
    if (f.propertyTab < 0 || f.propertyTab >= kPropertyGroupCount) return false;
    return s.propertyMarker >= -1 && s.propertyMarker < kPropertyMarkerCapacity;
}

bool BorrowLoan() {
    using namespace kv_finance_window;
    const FinanceWindowChoices& s = TheFinanceWindow().choices;
    const int64_t amount = s.bondAmount;
    // A loan of nothing (no amount chosen yet) or less is not taken.
    if (amount <= 0) return false;
    const int64_t owed = GetPaymentRecordsTotal();
    // Saturating: a saved game's accounts may hold any value.
    const int64_t base = money::SatSub(CompanyAccounts[0][kAssetsTotal], owed);
    // Debt counts twice, once off the assets and once beside the new loan. With assets of
    // 1,000,000,000 and 100,000,000 owed the limit is 540,000,000: a loan of 200,000,000 makes
    // 300,000,000 and passes, one of 500,000,000 makes 600,000,000 and is refused. Reaching the
    // limit exactly is allowed.
    const int64_t limit = money::MulDiv(base, kLimitNumerator, kLimitDenominator);
    if (money::SatAdd(owed, amount) > limit) {
        RaiseTimedNotice(notice::kLoanAboveLimit);
        return false;
    }
    const int32_t term = s.bondTerm + 1;
    const int64_t interest = ApplyEconomyRate(amount, term);
    // The repayment is recorded before the cash is paid out, so a full payment table refuses the
    // loan with the accounts unchanged. It falls due on today's month and day, one or two years
    // on.
    if (AddPaymentRecord(amount, interest, GameCalendar.year + term, GameCalendar.month, GameCalendar.day) != 1) {
        RaiseTimedNotice(notice::kNoPaymentSlot);
        return false;
    }
    (void)AddToCash(amount);
    // The total is read again because the earlier figure, owed, does not include the record just
    // added.
    SetBalanceEntryB(GetPaymentRecordsTotal());
    return true;
}

bool FinancePageShowsProperties() { return WindowTable[WindowFinance].page == FinancePropertyPage; }

FinanceStoredState SavedFinanceState() { return TheFinanceWindow().Store(); }

void RestoreSavedFinanceState(const FinanceStoredState& state) { TheFinanceWindow().Restore(state); }

int SelectedPropertyMarker() { return TheFinanceWindow().selectedPropertyMarker; }

void SelectPropertyMarker(int marker) { TheFinanceWindow().selectedPropertyMarker = marker; }

namespace kv_finance_window {
namespace {

// The map pixel of a selected structure is this far above its cells' mean.
constexpr float kSelectedStructureLift = 22.5f;
// The last cell of the map on either axis.
constexpr int kMapCellLast = 255;

// The selected marker's structure: its origin cell and footprint.
struct SelectedStructure {
    int x = 0, y = 0, level = 0;
    int width = 1, depth = 1;
};

// On false the structure may be partly filled, so callers use it only on true. The index is
// checked against the marker capacity before the entry is read, and an unused entry counts as no
// selection.
bool FindSelectedStructure(SelectedStructure& s) {
    const int index = TheFinanceWindow().selectedPropertyMarker;
    const CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid || index < 0 || index >= kPropertyMarkerCapacity) return false;
    const PropertyMarker& m = PropertyMarkerList.entries[std::size_t(index)];
    if (m.used == 0) return false;
    s.x = m.x;
    s.y = m.y;
    s.level = m.level;
    // Moves from the marked cell to the structure's origin. The bounds are therefore tested after
    // this call, on the cell that CellAt is about to read.
    GetStructureOrigin(s.x, s.y, s.level);
    if (s.x < 0 || s.x > kMapCellLast || s.y < 0 || s.y > kMapCellLast || s.level < 0 || s.level >= CWorldGrid::kLevels)
        return false;
    const CellRecord* cell = grid->CellAt(s.level, s.x, s.y);
    GetStructureFootprint(cell->direction, cell->category, cell->subtype, s.width, s.depth);
    return true;
}

} // namespace
} // namespace kv_finance_window

// Despite its name this yields a map cell, not screen pixels; both outputs are 0 when it returns
// false.
bool GetSelectedObjectScreenRect(int& x, int& y) {
    using namespace kv_finance_window;
    x = y = 0;
    SelectedStructure s;
    if (!FindSelectedStructure(s)) return false;
    // The footprint runs from the origin towards lower x and y. An origin x of 10 gives centre 9
    // for width 3 and, as the division truncates, 10 for width 2.
    x = s.x - (s.width - 1) / 2;
    y = s.y - (s.depth - 1) / 2;
    return true;
}

bool GetSelectedStructureMapPixel(int& x, int& y) {
    using namespace kv_finance_window;
    x = y = 0;
    SelectedStructure s;
    const CMapView* view = SingletonTable.mapView;
    if (!view || !FindSelectedStructure(s)) return false;
    // The mask keeps the rotation within 0 to 3, the index used for the transform table.
    const int direction = CurrentViewRotation() & 3;
    // A cell is first turned into the rotated view's coordinates and then into a pixel, at the
    // level of the structure's origin.
    const auto mapPixel = [&](int cx, int cy, int& px, int& py) {
        int vx = 0, vy = 0;
        InverseViewTransformTable[std::size_t(direction)](cx, cy, vx, vy);
        CellToMapPixel(vx, vy, s.level, *view, direction, px, py);
    };
    int ax = 0, ay = 0, bx = 0, by = 0;
    mapPixel(s.x, s.y, ax, ay);
    // The corner opposite the origin: width 3 at x 10 ends at 8. Averaging both corners' pixels
    // gives the middle of the footprint even for even widths, where no single cell is the centre.
    mapPixel(s.x - s.width + 1, s.y - s.depth + 1, bx, by);
    x = int(float(ax + bx) / 2.0f);
    // Only y is lifted, and the conversion drops the fraction: corner values of 200 and 168 give
    // 184 - 22.5 = 161.5, stored as 161.
    y = int(float(ay + by) / 2.0f - kSelectedStructureLift);
    return true;
}

CFinanceWindow& TheFinanceWindow() { return ServedFamily<CFinanceWindow>(); }

// The family's line of the class table (ui/WindowClassTable.cpp).
extern constinit const WindowFamilyLine kFinanceWindowLine = {.make = &MakeFamily<CFinanceWindow>,
    .ids = {WindowFinance, WindowShareQuantityList, WindowLoanAmountList},
    .controls = {kFinanceWindowControls, kFinancePopUpControls},
    .listBars = kFinanceListBars};
