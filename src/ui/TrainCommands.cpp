#include "ui/TrainCommands.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "sim/CompanyAccounts.h"
#include "sim/MapTallies.h"
#include "transport/TrainFleet.h"
#include "transport/VehicleCatalog.h"
#include "ui/CommandDispatch.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/ListRows.h"
#include "ui/MenuCommands.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/contents/PickLists.h"

#include <cstddef>

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_train_commands {
namespace {

// The train tags and the train windows' frames.
constexpr int kLastTrainTag = kControlFirstTrainTag + CTrainFleet::kTrainSlots - 1;
constexpr int kLastTrainWindowFrame = kControlFirstTrainWindow + CTrainFleet::kTrainSlots - 1;
// Window 89.
constexpr int kTrainListFirstControl = 759, kTrainListLastControl = 840;
constexpr int kTrainListClose = 761;
constexpr int kLastTrainEntry = kControlFirstTrainEntry + CTrainFleet::kTrainSlots - 1;
constexpr int kCarCountButton = 827;
constexpr int kNewTrainButton = 833, kSellButton = 834, kOffTrackButton = 835, kStartButton = 837;
constexpr int kFollowButton = 839;
// The catalogue opens beside the train list, this far inside its right edge.
constexpr int kCatalogueInset = 12;
// Window 95.
constexpr int kCatalogueFirstControl = 1246, kCatalogueLastControl = 1274;
constexpr int kCatalogueClose = 1249;
constexpr int kCatalogueFirstRow = 1254, kCatalogueLastRow = 1264;
constexpr int kSortButton = 1265;
constexpr int kCatalogueCarCountButton = 1271;
constexpr int kBuyButton = 1272;
constexpr int kDescriptionsBox = 1273;
// The options-window row of the vehicle descriptions (option 64).
constexpr int kRowVehicleDescriptions = 78;
// The message that shows a vehicle's description.
constexpr int kDescriptionMessageKind = 7, kDescriptionMessageNumber = 3;
// The pop-ups' rows: the smallest formation first.
constexpr int kTrainCarCountFirstRow = 1564, kTrainCarCountLastRow = 1570;
constexpr int kCatalogueCarCountFirstRow = 1571, kCatalogueCarCountLastRow = 1577;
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

// --- the train windows and tags

void CloseTrainWindows(CWindowLayer* layer, int slot) {
    if (!Selected(slot)) {
        CloseWindowIfOpen(layer, WindowFirstTrain + slot);
        return;
    }
    for (int s = 0; s < CTrainFleet::kTrainSlots; ++s)
        if (Selected(s)) CloseWindowIfOpen(layer, WindowFirstTrain + s);
}

// --- the train list

void OpenOrCloseCatalogue(CWindowLayer* layer) {
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    if (fleet && fleet->IsSlotUsed(SelectedTrain)) return;
    if (IsWindowOpen(WindowVehicleCatalogue)) {
        (void)OpenWindow(layer, WindowVehicleCatalogue, 0);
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
            RaiseNotice7000(notice::kTrainBeyondMapEdge);
            return;
        }
        if (fleet.Phase(slot) != kPhaseStanding) (void)fleet.SetRunState(slot, kRunStart);
    });
}

void FollowCommand() {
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
            RaiseNotice7000(notice::kFollowBehindPalette);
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
    if (booked) RaiseNotice7000(notice::kCarCountChanged);
}

void TrainListCommands(CWindowLayer* layer, int id) {
    if (ScrollListCommand(ListId::TrainList, id)) return;
    if (InRange(id, kControlFirstTrainEntry, kLastTrainEntry)) {
        SelectTrainRows(id - kControlFirstTrainEntry, WindowTrainList);
        return;
    }
    switch (id) {
    case kCarCountButton:
    case -kCarCountButton: OpenPopupAtControl(layer, WindowTrainFormationList, kCarCountButton); break;
    case kNewTrainButton: OpenOrCloseCatalogue(layer); break;
    case kSellButton: SellTrains(); break;
    case kOffTrackButton: TakeTrainsOffTrack(); break;
    case kStartButton: StartTrains(); break;
    case kTrainListClose:
        CloseWindowIfOpen(layer, WindowVehicleCatalogue);
        (void)OpenWindow(layer, WindowTrainList, 0);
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

void StepSortOrder(int step) {
    CatalogueListMode = (CatalogueListMode + step + kSortOrderCount) % kSortOrderCount;
    if (const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog) catalog->BuildVehicleList(CatalogueListMode);
    SelectVehicleInCatalogList();
    UpdateScrollThumbVehicleCatalog();
}

void CatalogueCommands(CWindowLayer* layer, int id) {
    if (ScrollListCommand(ListId::VehicleCatalog, id)) return;
    if (InRange(id, kCatalogueFirstRow, kCatalogueLastRow)) {
        ChooseCatalogueRow(ScrollIndex(ListId::VehicleCatalog) + id - kCatalogueFirstRow);
        return;
    }
    switch (id) {
    case kDescriptionsBox: ToggleOptionRow(layer, kRowVehicleDescriptions); break;
    case kBuyButton: BuyTrainsForSelection(); break;
    case kSortButton: StepSortOrder(1); break;
    case -kSortButton: StepSortOrder(-1); break;
    case kCatalogueCarCountButton:
    case -kCatalogueCarCountButton: OpenPopupAtControl(layer, WindowTypeFormationList, kCatalogueCarCountButton); break;
    case kCatalogueClose: (void)OpenWindow(layer, WindowVehicleCatalogue, 0); break;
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
} // namespace kv_train_commands

void BuyTrainsForSelection() {
    using namespace kv_train_commands;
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
            RaiseNotice7000(maglev ? notice::kMaglevLineMissing : notice::kHighSpeedLineMissing);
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

// A right press on a train window's frame is handled here: the stage after
// this one takes left clicks only, and no global command uses these ids.
void TrainGlobalCommands(CWindowLayer* layer, int& id) {
    using namespace kv_train_commands;
    if (id == kFollowButton)
        FollowCommand();
    else if (InRange(-id, kControlFirstTrainWindow, kLastTrainWindowFrame))
        CloseTrainWindows(layer, -id - kControlFirstTrainWindow);
}

void TrainTagCommands(CWindowLayer*, int& id) {
    using namespace kv_train_commands;
    if (InRange(id, kControlFirstTrainTag, kLastTrainTag)) {
        SelectTrainRows(id - kControlFirstTrainTag, WindowMainBar);
    } else if (InRange(id, kControlFirstTrainWindow, kLastTrainWindowFrame)) {
        const int slot = id - kControlFirstTrainWindow;
        SelectTrainRows(slot, WindowFirstTrain + slot);
    }
}

void TrainCatalogueWheelCommands(CWindowLayer*, int& id) {
    using namespace kv_train_commands;
    if (FrontDialog == WindowTrainList && IsWindowOpen(WindowVehicleCatalogue) &&
        InRange(id, kCatalogueFirstControl, kCatalogueLastControl))
        ScrollListByWheel(ListId::VehicleCatalog, id);
}

void TrainDialogCommands(CWindowLayer* layer, int& id) {
    using namespace kv_train_commands;
    switch (FrontDialog) {
    case WindowTrainList: TrainListCommands(layer, id); break;
    case WindowVehicleCatalogue: CatalogueCommands(layer, id); break;
    case WindowTrainFormationList:
        if (InRange(id, kTrainCarCountFirstRow, kTrainCarCountLastRow)) ChangeCarCounts(id - kTrainCarCountFirstRow);
        (void)OpenWindow(layer, WindowTrainFormationList, 0);
        break;
    case WindowTypeFormationList:
        if (InRange(id, kCatalogueCarCountFirstRow, kCatalogueCarCountLastRow))
            ChooseCatalogueCarCount(id - kCatalogueCarCountFirstRow);
        (void)OpenWindow(layer, WindowTypeFormationList, 0);
        break;
    default: break;
    }
}

void TrainDialogWheelCommands(CWindowLayer*, int& id) {
    using namespace kv_train_commands;
    if (id <= 0 || id >= kControlCount) return;
    if (FrontDialog == WindowTrainList && InRange(id, kTrainListFirstControl, kTrainListLastControl))
        ScrollListByWheel(ListId::TrainList, id);
    else if (FrontDialog == WindowVehicleCatalogue && UiControlTable[std::size_t(id)].owner == WindowVehicleCatalogue)
        ScrollListByWheel(ListId::VehicleCatalog, id);
}

void RegisterTrainCommands() {
    AddCommandHandler(CommandStage::Global, &TrainGlobalCommands);
    AddCommandHandler(CommandStage::AfterGlobal, &TrainTagCommands);
    AddCommandHandler(CommandStage::Wheel, &TrainCatalogueWheelCommands);
    AddCommandHandler(CommandStage::FrontDialogClicks, &TrainDialogCommands);
    AddCommandHandler(CommandStage::FrontDialogWheel, &TrainDialogWheelCommands);
}
