#include "ui/windows/TrainListWindow.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "sim/CompanyAccounts.h"
#include "sim/MapTallies.h"
#include "transport/TrainFleet.h"
#include "transport/VehicleCatalog.h"
#include "ui/CommandDispatch.h"
#include "ui/ControlTable.h"
#include "ui/ListRows.h"
#include "ui/MenuCommands.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/windows/TrainListWindowPaint.h"
#include "ui/windows/TrainListWindowQuestions.h"
#include "ui/WindowClassTable.h"

#include <cstddef>

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_train_list_window {
namespace {

// The catalogue opens beside the train list, this far inside its right edge.
constexpr int kCatalogueInset = 12;
// The options-window row of the vehicle descriptions (option 64).
constexpr int kRowVehicleDescriptions = 78;
// The message that shows a vehicle's description.
constexpr int kDescriptionMessageKind = 7, kDescriptionMessageNumber = 3;
// The windows whose being open makes following a train a notice: the two
// palettes and the finance window.
constexpr int kFollowNoticeWindows[] = {WindowBuildPalette, WindowStructurePalette, WindowFinance};
// Vehicles of kind 5 below this id run only on a completed map-edge line:
// vehicle 99 on line 1, the others on line 0.
constexpr int32_t kLineVehicleKind = 5;
constexpr int32_t kLineVehicleIdLimit = 400;
constexpr int32_t kMaglevVehicle = 99;
constexpr int kHighSpeedLine = 0, kMaglevLine = 1;
// The sort orders the sort button steps through.
constexpr int32_t kSortOrderCount = 4;
// The run state that sets a train going.
constexpr int kRunStart = kRunAccelerating;

// The frames that raise their window and move it, the resize grip, and
// the two windows raised together.
constexpr int kFrames[] = {TrainListBody, CatalogueBody};
constexpr int kScrollThumbs[] = {TrainListThumb, CatalogueThumb};
constexpr int kResizeGrips[] = {CatalogueGrip};
constexpr int kRaisedTogether[] = {WindowTrainList, WindowVehicleCatalogue};

bool InRange(int id, int first, int last) { return id >= first && id <= last; }
bool Selected(int slot) { return ListSelectionArrays.trainRows[std::size_t(slot)] == 1; }
int ScrollIndex(ListId list) { return UiControlTable[std::size_t(ListScrollBarOf(list).thumb)].scrollPos; }

// The selected slots that hold a train on the track (placed) or off it.
template<typename Action>
void ForSelectedTrains(bool placed, Action action) {
    CTrainFleet* fleet = SingletonTable.trainFleet;
    if (!fleet) return;
    for (int slot = 0; slot < CTrainFleet::kTrainSlots; ++slot)
        if (Selected(slot) && fleet->IsSlotUsed(slot) && (fleet->IsActive(slot) == 1) == placed) action(*fleet, slot);
}

void UpdateTrainsValue() { SetBalanceEntryA(GetAllTrainsValue()); }

// A formation the vehicle has: its shortest to its longest.
bool HasFormation(const CVehicleCatalog& catalog, int32_t vehicle, int n) {
    return catalog.FindRecord(vehicle) && n >= catalog.GetMinFormation(vehicle) &&
        n <= catalog.GetMaxFormation(vehicle);
}

// --- the train list

void OpenOrCloseCatalogue(CWindowLayer* layer) {
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    if (fleet && fleet->IsSlotUsed(SelectedTrain)) return;
    if (IsWindowOpen(WindowVehicleCatalogue)) {
        (void)CloseWindow(layer, WindowVehicleCatalogue);
        return;
    }
    const WindowRecord& list = WindowTable[WindowTrainList];
    SetWindowPosition(WindowVehicleCatalogue, list.x + list.width - kCatalogueInset, list.y);
    (void)OpenWindow(layer, WindowVehicleCatalogue, 1);
}

void SellTrains() {
    ForSelectedTrains(false, [](CTrainFleet& fleet, int slot) {
        (void)GetTrainSaleValue(slot, 1);
        fleet.ClearTrain(slot);
    });
    UpdateTrainsValue();
}

void TakeTrainsOffTrack() {
    ForSelectedTrains(true, [](CTrainFleet& fleet, int slot) {
        fleet.TakeOffTrack(slot);
        (void)CostPer500000(fleet.CarCount(slot), 1);
    });
}

// A train whose car has left the map stays where it is; the others start,
// except that one standing at a platform keeps its run state (its
// departure starts it).
void StartTrains() {
    ForSelectedTrains(true, [](CTrainFleet& fleet, int slot) {
        if (fleet.HasFlaggedCar(slot) == 1 || fleet.AreAllCarsFlagged(slot) == 1) {
            RaiseTimedNotice(notice::kTrainBeyondMapEdge);
            return;
        }
        if (fleet.Phase(slot) != kPhaseStanding) (void)fleet.SetRunState(slot, kRunStart);
    });
}

void FollowSelectedTrain() {
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    const bool slot = SelectedTrain >= 0 && SelectedTrain < CTrainFleet::kTrainSlots;
    ClearTrainSelection();
    if (slot) ListSelectionArrays.trainRows[std::size_t(SelectedTrain)] = 1;
    if (FollowTrain == 1) {
        FollowTrain = 0;
        return;
    }
    if (!slot || !fleet || !fleet->IsSlotUsed(SelectedTrain) || fleet->IsActive(SelectedTrain) != 1) return;
    for (const int window : kFollowNoticeWindows)
        if (IsWindowOpen(window)) {
            RaiseTimedNotice(notice::kFollowBehindPalette);
            break;
        }
    FollowTrain = 1;
}

// A row of pop-up 128: every selected train off the track gets its own
// vehicle's smallest formation + the row's cars. Lengthening charges the
// price difference; shortening refunds 60 % of it as revenue. A train whose
// vehicle has no such formation is left as it is.
void ChangeCarCounts(int row) {
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    if (!catalog) return;
    bool booked = false;
    ForSelectedTrains(false, [&](CTrainFleet& fleet, int slot) {
        const int32_t vehicle = fleet.GetVehicleId(slot);
        const int n = catalog->GetMinFormation(vehicle) + row;
        const int o = fleet.CarCount(slot);
        if (n == o || !HasFormation(*catalog, vehicle, n)) return;
        const int64_t newPrice = catalog->GetFormationPrice(vehicle, n);
        const int64_t oldPrice = catalog->GetFormationPrice(vehicle, o);
        int64_t amount = 0;
        if (n > o) {
            amount = newPrice - oldPrice;
            (void)AddToCash(-amount);
            AddToGeneralExpense(amount);
        } else {
            amount = SixtyPercent(oldPrice) - SixtyPercent(newPrice);
            (void)AddToCash(amount);
            AddToIncomeA(amount);
        }
        (void)fleet.SetCarCount(slot, n);
        if (amount != 0) booked = true;
    });
    UpdateTrainsValue();
    if (booked) RaiseTimedNotice(notice::kCarCountChanged);
}

void TrainListCommands(CWindowLayer* layer, int id) {
    if (ScrollListCommand(ListId::TrainList, id)) return;
    if (InRange(id, TrainListFirstEntry, TrainListLastEntry)) {
        SelectTrainRows(id - TrainListFirstEntry, WindowTrainList);
        return;
    }
    switch (id) {
    case TrainListCarCount:
    case -TrainListCarCount: OpenPopupAtControl(layer, WindowTrainFormationList, TrainListCarCount); break;
    case TrainListNewTrain: OpenOrCloseCatalogue(layer); break;
    case TrainListSell: SellTrains(); break;
    case TrainListOffTrack: TakeTrainsOffTrack(); break;
    case TrainListStart: StartTrains(); break;
    case TrainListClose:
        CloseWindowIfOpen(layer, WindowVehicleCatalogue);
        (void)CloseWindow(layer, WindowTrainList);
        break;
    default: break;
    }
}

// --- the vehicle catalogue

void ChooseCatalogueRow(int row) {
    if (row < 0 || row >= VehicleListCount || row >= kVehicleListCapacity) return;
    VehicleListSelection = {row, VehicleIdList[std::size_t(row)]};
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    if (catalog && OptionValue(OptionId::VehicleDescriptions) == 1)
        (void)PushMessage(kDescriptionMessageKind, kDescriptionMessageNumber,
            catalog->GetDescription(VehicleListSelection.vehicleId).data());
}

void CatalogueCommands(CWindowLayer* layer, CTrainListWindow& w, int id) {
    if (ScrollListCommand(ListId::VehicleCatalog, id)) return;
    if (InRange(id, CatalogueFirstRow, CatalogueLastRow)) {
        ChooseCatalogueRow(ScrollIndex(ListId::VehicleCatalog) + id - CatalogueFirstRow);
        return;
    }
    switch (id) {
    case CatalogueDescriptionsBox: ToggleOptionRow(layer, kRowVehicleDescriptions); break;
    case CatalogueBuy: BuyTrainsForSelection(); break;
    case CatalogueSort: w.StepSortOrder(1); break;
    case -CatalogueSort: w.StepSortOrder(-1); break;
    case CatalogueCarCount:
    case -CatalogueCarCount: OpenPopupAtControl(layer, WindowTypeFormationList, CatalogueCarCount); break;
    case CatalogueClose: (void)CloseWindow(layer, WindowVehicleCatalogue); break;
    default: break;
    }
}

// A row of pop-up 129: the formation new trains of the chosen vehicle get.
void ChooseCatalogueCarCount(int row) {
    CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    const int32_t vehicle = VehicleListSelection.vehicleId;
    if (!catalog || !catalog->FindRecord(vehicle)) return;
    catalog->SetSelectedFormation(vehicle, catalog->GetMinFormation(vehicle) + row);
}

} // namespace
} // namespace kv_train_list_window

// Each window is laid out before it paints; the train list's guide pages
// are its strip's states.
void CTrainListWindow::BeforePaint(int id, int, int) {
    if (id == WindowTrainList) {
        GuidePage = TrainListStateOf(SelectedTrain);
        LayOutTrainList();
    } else if (id == WindowVehicleCatalogue) {
        LayOutVehicleCatalogue();
    } else if (id == WindowTrainFormationList || id == WindowTypeFormationList) {
        LayOutFormationList(id);
    }
}

int CTrainListWindow::Paint(int id, int x, int y, int alpha, float) {
    if (id == WindowTrainFormationList || id == WindowTypeFormationList) {
        DrawFormationList(id, x, y, alpha);
        return 1;
    }
    if (id == WindowTrainList)
        DrawTrainList(x, y, alpha);
    else
        DrawVehicleCatalogue(x, y, alpha);
    DrawGuideOverlay(id);
    return 1;
}

void CTrainListWindow::OnCommand(CWindowLayer* layer, int id, int& command) {
    using namespace kv_train_list_window;
    if (id == WindowTrainList) {
        TrainListCommands(layer, command);
    } else if (id == WindowVehicleCatalogue) {
        CatalogueCommands(layer, *this, command);
    } else if (id == WindowTrainFormationList) {
        if (InRange(command, TrainCarCountFirstRow, TrainCarCountLastRow))
            ChangeCarCounts(command - TrainCarCountFirstRow);
        (void)CloseWindow(layer, WindowTrainFormationList);
    } else if (id == WindowTypeFormationList) {
        if (InRange(command, CatalogueCarCountFirstRow, CatalogueCarCountLastRow))
            ChooseCatalogueCarCount(command - CatalogueCarCountFirstRow);
        (void)CloseWindow(layer, WindowTypeFormationList);
    }
}

void CTrainListWindow::OnWheel(CWindowLayer*, int id, int& command) {
    using namespace kv_train_list_window;
    if (command <= 0 || command >= kControlCount) return;
    if (id == WindowTrainList && InRange(command, TrainListBody, TrainListLastControl))
        ScrollListByWheel(ListId::TrainList, command);
    else if (id == WindowVehicleCatalogue && UiControlTable[std::size_t(command)].owner == WindowVehicleCatalogue)
        ScrollListByWheel(ListId::VehicleCatalog, command);
}

void CTrainListWindow::OnOpen(CWindowLayer*, int id) {
    if (id == WindowTrainList) {
        FollowGroundOnce = 1;
    } else if (id == WindowVehicleCatalogue) {
        if (const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog)
            catalog->BuildVehicleList(catalogueListMode);
        SelectVehicleInCatalogList();
    }
}

// The formation pop-ups open and close over a modal dialog.
bool CTrainListWindow::OpensBehindModal(int id) const {
    return id == WindowTrainFormationList || id == WindowTypeFormationList;
}

// The catalogue and the train list stay bright behind each other and behind
// the formation pop-ups.
bool CTrainListWindow::KeepsBrightBehind(int id, int behind) const {
    const bool catalogueOrList = behind == WindowVehicleCatalogue || behind == WindowTrainList;
    if ((id == WindowTrainFormationList || id == WindowTypeFormationList) && catalogueOrList) return true;
    if (id == WindowVehicleCatalogue && behind == WindowTrainList) return true;
    return id == WindowTrainList && behind == WindowVehicleCatalogue;
}

namespace kv_train_list_window {
// The family's guide buttons.
constexpr std::array<int, 2> kGuideButtons = {TrainListHelp, CatalogueHelp};
// The new-train button opens the catalogue.
constexpr DialogLauncher kLaunchers[] = {{WindowVehicleCatalogue, TrainListNewTrain}};
} // namespace kv_train_list_window

WindowHitRules CTrainListWindow::HitRules() const {
    using namespace kv_train_list_window;
    return {.raisesOwner = kFrames,
        .moveFrames = kFrames,
        .thumbs = {},
        .resizeGrips = kResizeGrips,
        .raisedTogether = kRaisedTogether,
        .launchers = kLaunchers,
        .scrollThumbs = kScrollThumbs,
        .guideButtons = kGuideButtons};
}

void CTrainListWindow::ResetState() {
    catalogueListMode = 0;
    periodAvailability = PeriodVehicleAvailabilityRecord{};
}

void CTrainListWindow::RefreshCatalogueList() const {
    if (const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog) catalog->BuildVehicleList(catalogueListMode);
    SelectVehicleInCatalogList();
    UpdateScrollThumbVehicleCatalog();
}

void CTrainListWindow::StepSortOrder(int step) {
    using namespace kv_train_list_window;
    catalogueListMode = (catalogueListMode + step + kSortOrderCount) % kSortOrderCount;
    RefreshCatalogueList();
}

void BuyTrainsForSelection() {
    using namespace kv_train_list_window;
    CTrainFleet* fleet = SingletonTable.trainFleet;
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    if (!fleet || !catalog) return;
    // The chosen vehicle may name no record (an empty list chooses -1), and
    // its chosen formation may lie outside its own: nothing is bought then.
    const int32_t vehicle = VehicleListSelection.vehicleId;
    const VehicleRecord* record = catalog->FindRecord(vehicle);
    if (!record) return;
    if (record->Kind == kLineVehicleKind && vehicle < kLineVehicleIdLimit) {
        const bool maglev = vehicle == kMaglevVehicle;
        if (MapTallyResults.linesCompleted[std::size_t(maglev ? kMaglevLine : kHighSpeedLine)] != 1) {
            RaiseTimedNotice(maglev ? notice::kMaglevLineMissing : notice::kHighSpeedLineMissing);
            return;
        }
    }
    const int n = catalog->GetSelectedFormation(vehicle);
    const int64_t price = catalog->GetFormationPrice(vehicle, n);
    if (!HasFormation(*catalog, vehicle, n) || price < 0) return;
    for (int slot = 0; slot < CTrainFleet::kTrainSlots; ++slot) {
        if (!Selected(slot) || fleet->IsSlotUsed(slot)) continue;
        fleet->AssignVehicleType(slot, vehicle, n);
        (void)AddToCash(-price);
        AddToGeneralExpense(price);
    }
    UpdateTrainsValue();
}

namespace kv_train_list_window {
namespace {
// The formation pop-ups and the car count buttons that open them.
constexpr std::array<PopupOpener, 2> kFormationPopups = {{
    {WindowTrainFormationList, TrainListCarCount},
    {WindowTypeFormationList, CatalogueCarCount},
}};
} // namespace
} // namespace kv_train_list_window

void CTrainListWindow::OnStageCommand(CommandStage stage, CWindowLayer* layer, int& id) {
    using namespace kv_train_list_window;
    switch (stage) {
    case CommandStage::Global:
        if (id == TrainListFollow) FollowSelectedTrain();
        break;
    case CommandStage::Wheel:
        if (FrontDialog == WindowTrainList && IsWindowOpen(WindowVehicleCatalogue) &&
            InRange(id, CatalogueBody, CatalogueDescriptionsTick))
            ScrollListByWheel(ListId::VehicleCatalog, id);
        break;
    case CommandStage::PopupsClose: ClosePopupsNotOpenedBy(layer, kFormationPopups, id); break;
    default: break;
    }
}

std::int32_t SelectedTrainsVehicle() {
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    return fleet ? fleet->GetVehicleId(SelectedTrain) : -1;
}

void ChooseFormationListVehicle() {
    if (IsWindowOpen(WindowTrainFormationList)) VehicleListSelection.vehicleId = SelectedTrainsVehicle();
}

int TrainStatusLampControl(int lamp) { return TrainListFirstLamp + lamp; }
int TrainButtonPictureControl(int button) { return TrainListFirstTrainButton + button; }

void ResetCatalogueListOrder() { TheTrainListWindow().catalogueListMode = 0; }
void RefreshVehicleCatalogueList() { TheTrainListWindow().RefreshCatalogueList(); }

CTrainListWindow& TheTrainListWindow() { return ServedFamily<CTrainListWindow>(); }

// The family's line of the class table (ui/WindowClassTable.cpp).
extern constinit const WindowFamilyLine kTrainListWindowLine = {.make = &MakeFamily<CTrainListWindow>,
    .ids = {WindowTrainList, WindowVehicleCatalogue, WindowTrainFormationList, WindowTypeFormationList},
    .controls = {kTrainListControls, kVehicleCatalogueControls, kTrainListPopUpControls},
    .listBars = kTrainListListBars};
