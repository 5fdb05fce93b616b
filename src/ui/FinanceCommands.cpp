/*
 * Turns the control ids of clicks and wheel turns into changes of the company and finance windows,
 * and into share trades, loans and property sales. FinanceDialogCommands picks a handler by
 * FrontDialog; for the finance window, the page tabs are tried first, then the close button, then
 * the page shown. The handlers share StocksWindowState: the amount pop-ups and list rows only
 * store a choice there or in SelectedPropertyMarker, and a later click on a buy, sell or borrow
 * button acts on it. The dispatcher reaches this code through the two handlers that
 * RegisterFinanceCommands adds.
 */
#include "ui/FinanceCommands.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "sim/Calendar.h"
#include "sim/CompanyAccounts.h"
#include "sim/MoneyMath.h"
#include "sim/Payments.h"
#include "sim/PropertyGrid.h"
#include "sim/PropertyMarkers.h"
#include "text/LanguageText.h"
#include "ui/CommandDispatch.h"
#include "ui/ControlTable.h"
#include "ui/ListRows.h"
#include "ui/MenuCommands.h"
#include "ui/TextEntrySet.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/contents/Easing.h"
#include "ui/contents/MoneyPopUps.h"
#include "ui/contents/StocksWindow.h"
#include "world/CellRules.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <cstddef>

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_finance_commands {
namespace {

// Window 88.
constexpr int kCompanyClose = 747;
constexpr int kCompanyFirstPage = 748, kCompanyLastPage = 750;
constexpr int kFirstChartBox = 754, kSecondChartBox = 755;
constexpr int kEarlierYear = 757, kLaterYear = 758;
// Page numbers as a click on controls 748 to 750 stores them: 748 gives page 0 and 750 gives page
// 2.
constexpr int kSettingsPage = 0, kHistoryPage = 2;
// The options-window rows of the two chart panels (options 65 and 66).
constexpr int kRowFirstChart = 79, kRowSecondChart = 80;
// Window 92: the controls of its lists, close button and page tabs.
constexpr int kFinanceFirstListControl = 1050, kFinanceLastListControl = 1106;
constexpr int kFinanceClose = 1052;
constexpr int kStockTab = 1053, kLoanTab = 1054, kPropertyTab = 1055;
enum FinancePage : int { kStockPage = 0, kLoanPage = 1, kPropertyPage = 2 };
// Page 0.
constexpr int kBuyModeButton = 1060, kSellModeButton = 1061;
constexpr int kQuantityButton = 1062, kBuyButton = 1063, kSellButton = 1064;
// The stock page and the property page use the same 13 row ids, so the page shown decides which
// list a row click belongs to.
constexpr int kFirstListRow = 1065, kLastListRow = 1077;
constexpr int kStockDescriptionsBox = 1080;
constexpr int kRowStockDescriptions = 77; // option 63
constexpr int kStockMessageKind = 5, kStockMessageNumber = 2;
// Page 1.
constexpr int kShortTermButton = 1086, kLongTermButton = 1087;
constexpr int kLoanAmountButton = 1088, kBorrowButton = 1089;
// Page 2.
constexpr int kFirstGroupButton = 1095, kLastGroupButton = kFirstGroupButton + kPropertyGroupCount - 1;
constexpr int kSellPropertyButton = 1105, kLocateButton = 1106;
// The level that asks the map view for the ground's.
constexpr int kGroundLevel = -1;
constexpr int kMarkersOnMapBox = 1108;
constexpr int kRowMarkersOnMap = 82; // option 68
// The properties the finance window sells: those of one-cell footprints.
constexpr int kSellableShapeClass = 1;
// Pop-ups 138 and 139.
constexpr int kFirstQuantityRow = 1618, kLastQuantityRow = 1627;
constexpr int kFirstLoanRow = 1628, kLastLoanRow = 1637;
// The loan limit: 6/10 of the assets less what is owed.
constexpr int64_t kLimitNumerator = 6, kLimitDenominator = 10;

bool InRange(int id, int first, int last) { return id >= first && id <= last; }
// The scroll position is kept in the control record of the list's thumb. Row handlers add the
// clicked row's offset to it to get the list entry.
int ScrollIndex(ListId list) { return UiControlTable[std::size_t(ListScrollBarOf(list).thumb)].scrollPos; }
StocksWindowStateRecord& State() { return StocksWindowState; }

// --- the company window

void CompanyCommands(CWindowLayer* layer, int id) {
    WindowRecord& w = WindowTable[WindowCompany];
    if (InRange(id, kCompanyFirstPage, kCompanyLastPage)) {
        w.page = id - kCompanyFirstPage;
        return;
    }
    const int32_t year = GameCalendar.year;
    switch (id) {
    case kFirstChartBox:
    case kSecondChartBox:
        // Ids arrive here without a check against the page shown, so the chart boxes and the year
        // buttons each test the page themselves.
        if (w.page == kSettingsPage) ToggleOptionRow(layer, id == kFirstChartBox ? kRowFirstChart : kRowSecondChart);
        break;
    case kEarlierYear:
        // The year shown stays within the company history: with 2010 as the current year, stepping
        // back stops at 1996 and stepping forward stops at 2010.
        if (w.page == kHistoryPage) CompanyWindowYear = std::max(CompanyWindowYear - 1, year - kCompanyHistoryYears);
        break;
    case kLaterYear:
        if (w.page == kHistoryPage) CompanyWindowYear = std::min(CompanyWindowYear + 1, year);
        break;
    case kCompanyClose:
        // A pending text entry is handed over before its owner is cleared. Without an entry set
        // this step is skipped, but the rest of the closing still runs.
        if (CTextEntrySet* entries = SingletonTable.textEntrySet) entries->Accept(1);
        TextEntryOwner = 0;
        ModalFront = 0;
        (void)OpenWindow(layer, WindowCompany, 0);
        break;
    default: break;
    }
}

// --- the finance window

// The page tabs answer clicks and wheel turns alike; true when the id was
// one of them.
bool PageTabCommand(int id) {
    struct Tab {
        int control;
        FinancePage page;
        NoticeId notice;
    };
    static constexpr Tab kTabs[] = {
        {kStockTab, kStockPage, notice::kStockPage},
        {kLoanTab, kLoanPage, notice::kLoanPage},
        {kPropertyTab, kPropertyPage, notice::kPropertyPage},
    };
    for (const Tab& tab : kTabs) {
        if (id != tab.control) continue;
        WindowTable[WindowFinance].page = tab.page;
        // The notice is raised on each tab command, also when that page is already shown.
        RaiseNotice7000(tab.notice);
        return true;
    }
    return false;
}

bool ValidStock(int32_t k) { return k >= 0 && k < kStockCount; }

// The stock's description for the message window.
const char16_t* StockDescription(int32_t stock) { return GetStockDescription(stock); }

void StockPageCommands(CWindowLayer* layer, int id) {
    StocksWindowStateRecord& s = State();
    // Scrolling goes first: an id it takes ends the command and is not looked at as a row or
    // button.
    if (ScrollListCommand(ListId::StockList, id)) return;
    if (InRange(id, kFirstListRow, kLastListRow)) {
        // With a scroll position of 5, row 1067 selects stock 7. The sum is stored without a bound
        // check, which is why the description below and the shares test of the quantity button ask
        // ValidStock before using it.
        s.selectedStock = ScrollIndex(ListId::StockList) + id - kFirstListRow;
        if (s.tradeMode == kStockTradeBuy && OptionValue(OptionId::StockDescriptions) == 1 &&
            ValidStock(s.selectedStock))
            (void)PushMessage(kStockMessageKind, kStockMessageNumber, StockDescription(s.selectedStock));
        return;
    }
    switch (id) {
    case kBuyModeButton: s.tradeMode = kStockTradeBuy; break;
    case kSellModeButton:
        s.tradeMode = kStockTradeSell;
        // Descriptions are pushed in buy mode only, so a message still open from buying is closed
        // on the change to selling.
        CloseWindowIfOpen(layer, WindowMessage);
        break;
    case kStockDescriptionsBox:
        if (s.tradeMode == kStockTradeBuy) ToggleOptionRow(layer, kRowStockDescriptions);
        break;
    case kBuyButton:
        // Buying and selling keep separate quantities, and each button works only in its own mode,
        // so a click in the other mode does nothing.
        if (s.tradeMode == kStockTradeBuy) (void)BuyStock(s.selectedStock, s.buyQuantity);
        break;
    case kSellButton:
        if (s.tradeMode == kStockTradeSell) (void)SellStock(s.selectedStock, s.sellQuantity);
        break;
    case kQuantityButton:
    case -kQuantityButton:
        // No quantity is offered for selling a stock that is not held. The validity test must come
        // first, since it keeps the table index in range.
        if (s.tradeMode == kStockTradeSell &&
            (!ValidStock(s.selectedStock) || StockTable[std::size_t(s.selectedStock)].sharesHeld <= 0))
            break;
        OpenPopupAtControl(layer, kShareQuantityList, kQuantityButton);
        break;
    default: break;
    }
}

void LoanPageCommands(CWindowLayer* layer, int id) {
    CloseWindowIfOpen(layer, WindowMessage);
    if (ScrollListCommand(ListId::LoanList, id)) return;
    switch (id) {
    case kShortTermButton:
    // Stores 0 for the short term and 1 for the long one; BorrowLoan adds 1 to get a term of one
    // or two years.
    case kLongTermButton: State().bondTerm = id - kShortTermButton; break;
    case kLoanAmountButton:
    case -kLoanAmountButton: OpenPopupAtControl(layer, kLoanAmountList, kLoanAmountButton); break;
    case kBorrowButton: (void)BorrowLoan(); break;
    default: break;
    }
}

// The selected marker's property sold, when its structure has a one-cell
// footprint: the owner cell loses the company's mark and the sale books.
void SellProperty() {
    const int marker = SelectedPropertyMarker;
    const int category = GetMarkedPropertyKind(marker);
    if (category == 0) return; // no marker in use
    CWorldGrid* grid = SingletonTable.worldGrid;
    if (grid && CategoryShapeClass(category) == kSellableShapeClass) {
        const PropertyMarker& m = PropertyMarkerList.entries[std::size_t(marker)];
        // Copies, so that the marker's own entry keeps its position while the cell is resolved.
        int x = m.x, y = m.y, level = m.level;
        (void)std::as_const(*grid).ResolveCell(x, y, level);
        // A negative coordinate after resolving means there is no cell to sell: ownership stays
        // and nothing is booked.
        if (x >= 0 && y >= 0) {
            grid->cellFlags.ClearOwned(x, y);
            (void)ChargeEightPercentOfValue(x, y, 1);
            (void)ChargeEightyPercentOfValue(x, y, 1);
        }
    }
    // Also runs when the footprint or a null grid prevented the sale; only the early return for
    // category 0 skips it.
    RefreshPropertyMarkers();
}

// The selected marker's property shown on the map: a marker over its
// structure's centre cell on the ground, drawn in this frame only (the
// commands run after the frame's windows are drawn, so it shows over them).
void LocateProperty() {
    const CMapView* view = SingletonTable.mapView;
    int x = 0, y = 0;
    // The coordinates are used only when the call reports success; otherwise they are still 0, 0,
    // which would mark the wrong cell.
    if (view && GetSelectedObjectScreenRect(x, y)) view->DrawCellMarker(x, y, kGroundLevel);
}

void PropertyPageCommands(CWindowLayer* layer, int id) {
    CloseWindowIfOpen(layer, WindowMessage);
    if (ScrollListCommand(ListId::PropertyList, id)) return;
    if (InRange(id, kFirstGroupButton, kLastGroupButton)) {
        State().propertyTab = id - kFirstGroupButton;
        // The group is held both in the window's state and in the marker list. Both are set before
        // the refresh, so that it works with the new group.
        PropertyMarkerList.group = State().propertyTab;
        RefreshPropertyMarkers();
        return;
    }
    if (InRange(id, kFirstListRow, kLastListRow)) {
        SelectedPropertyMarker = ScrollIndex(ListId::PropertyList) + id - kFirstListRow;
        return;
    }
    switch (id) {
    case kMarkersOnMapBox:
        ToggleOptionRow(layer, kRowMarkersOnMap);
        RefreshPropertyMarkers();
        break;
    case kSellPropertyButton: SellProperty(); break;
    case kLocateButton: LocateProperty(); break;
    default: break;
    }
}

void FinanceCommands(CWindowLayer* layer, int id) {
    // A tab command ends here, so the same id is not passed on to the page it has just opened.
    if (PageTabCommand(id)) return;
    if (id == kFinanceClose) {
        CloseWindowIfOpen(layer, WindowMessage);
        (void)OpenWindow(layer, WindowFinance, 0);
        return;
    }
    switch (WindowTable[WindowFinance].page) {
    case kStockPage: StockPageCommands(layer, id); break;
    case kLoanPage: LoanPageCommands(layer, id); break;
    case kPropertyPage: PropertyPageCommands(layer, id); break;
    default: break;
    }
}

void FinanceWheel(int& id) {
    // The tabs, 1053 to 1055, lie inside the list range 1050 to 1106, so they must be tried before
    // the range test or the wheel would be passed to the list instead.
    if (PageTabCommand(id) || !InRange(id, kFinanceFirstListControl, kFinanceLastListControl)) return;
    switch (WindowTable[WindowFinance].page) {
    case kStockPage: ScrollListByWheel(ListId::StockList, id); break;
    case kLoanPage: ScrollListByWheel(ListId::LoanList, id); break;
    case kPropertyPage: ScrollListByWheel(ListId::PropertyList, id); break;
    default: break;
    }
}

} // namespace
} // namespace kv_finance_commands

bool BorrowLoan() {
    using namespace kv_finance_commands;
    const StocksWindowStateRecord& s = State();
    const int64_t amount = s.bondAmount;
    // A loan of nothing (no amount chosen yet) or less is not taken.
    if (amount <= 0) return false;
    const int64_t owed = GetPaymentRecordsTotal();
    // Saturating: a saved game's accounts may hold any value.
    const int64_t base = money::SatSub(CompanyAccounts[0][kAssetsTotal], owed);
    // What is owed counts twice, once in the base and once in the comparison. With assets of
    // 1,000,000 and 100,000 owed, the base is 900,000 and the limit 540,000, so a new loan may be
    // up to 440,000; reaching the limit exactly is still allowed.
    const int64_t limit = money::MulDiv(base, kLimitNumerator, kLimitDenominator);
    if (money::SatAdd(owed, amount) > limit) {
        RaiseNotice7000(notice::kLoanAboveLimit);
        return false;
    }
    const int32_t term = s.bondTerm + 1;
    const int64_t interest = ApplyEconomyRate(amount, term);
    // The repayment is recorded before the cash is paid out, so a loan without a free record
    // leaves the cash unchanged. A long-term loan taken in 2005 falls due in 2007, on the same
    // month and day.
    if (AddPaymentRecord(amount, interest, GameCalendar.year + term, GameCalendar.month, GameCalendar.day) != 1) {
        RaiseNotice7000(notice::kNoPaymentSlot);
        return false;
    }
    (void)AddToCash(amount);
    // The total is read again because the amount in owed dates from before the new record.
    SetBalanceEntryB(GetPaymentRecordsTotal());
    return true;
}

void FinanceDialogCommands(CWindowLayer* layer, int& id) {
    using namespace kv_finance_commands;
    // While a pop-up is the front dialog, ids go to its case alone and the finance window's
    // commands are not reached.
    switch (FrontDialog) {
    case WindowCompany: CompanyCommands(layer, id); break;
    case WindowFinance: FinanceCommands(layer, id); break;
    case kShareQuantityList:
        if (InRange(id, kFirstQuantityRow, kLastQuantityRow)) {
            // Rows count from one step: 1618 gives one kShareQuantityStep and 1627 gives ten. The
            // trade mode decides which of the two quantities receives it.
            const int64_t quantity = int64_t(id - kFirstQuantityRow + 1) * kShareQuantityStep;
            (State().tradeMode == kStockTradeSell ? State().sellQuantity : State().buyQuantity) = quantity;
        }
        (void)OpenWindow(layer, kShareQuantityList, 0);
        break;
    case kLoanAmountList:
        // Rows 1628 to 1637 index kLoanAmounts from 0 to 9, so the table needs an amount for each
        // row. Another id leaves the amount as it was.
        if (InRange(id, kFirstLoanRow, kLastLoanRow))
            State().bondAmount = kLoanAmounts[std::size_t(id - kFirstLoanRow)];
        (void)OpenWindow(layer, kLoanAmountList, 0);
        break;
    default: break;
    }
}

void FinanceDialogWheelCommands(CWindowLayer*, int& id) {
    using namespace kv_finance_commands;
    if (FrontDialog == WindowFinance) FinanceWheel(id);
}

void RegisterFinanceCommands() {
    AddCommandHandler(CommandStage::FrontDialogClicks, &FinanceDialogCommands);
    AddCommandHandler(CommandStage::FrontDialogWheel, &FinanceDialogWheelCommands);
}
