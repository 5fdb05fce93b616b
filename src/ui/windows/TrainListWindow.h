#pragma once
// The train list family: the train list (89), the vehicle catalogue (95)
// that opens beside it for the free slots, and their two formation pop-ups
// (128 the cars of the selected trains, opened from the list; 129 the cars
// new trains of the chosen vehicle get, opened from the catalogue). They are
// one family because they work on one selection (the list's selected rows,
// the chosen vehicle) and open, raise and scroll one another: the list's
// new-train button opens the catalogue, the catalogue's buy button fills
// the list's selected free slots, a raised one raises the other, and the
// catalogue scrolls under the wheel while the list is in front. The class
// owns their controls, descriptors, painter's entry, commands, wheel turns,
// open effects and hit rules, and the catalogue's sort order.
//
// Buying, selling, taking off the track and changing the car count book
// through the company accounts; the train value on the balance sheet is
// recomputed after each of them.
//
// Main thread only.
#include "sim/Notices.h"
#include "ui/ListRows.h"
#include "ui/ControlLayout.h"
#include "ui/WindowTable.h"
#include "ui/windows/WindowClass.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The family's controls, at their ids in the control table (shortcut, item,
// guide and layout data refer to them by these numbers).
enum TrainListControl : int {
    // The train list.
    TrainListBody = 759,
    TrainListHelp = 760,
    TrainListClose = 761,
    TrainListTitle = 762,
    TrainListScrollTrack = 763, // track, up, down, thumb
    TrainListThumb = 766,
    TrainListFirstEntry = kControlFirstTrainEntry, // + slot: the train's icon panel
    TrainListLastEntry = kControlFirstTrainEntry + (WindowLastTrain - WindowFirstTrain),
    TrainListCarCount = 827,
    TrainListFirstLamp = 828,        // three status lamps
    TrainListFirstTrainButton = 831, // two
    TrainListNewTrain = 833,
    TrainListSell = 834,
    TrainListOffTrack = 835,
    TrainListFourthButton = 836,
    TrainListStart = 837,
    TrainListStartIcon = 838,
    TrainListFollow = 839,
    TrainListFollowIcon = 840,
    TrainListLastControl = TrainListFollowIcon,
    // The vehicle catalogue.
    CatalogueBody = 1246,
    CatalogueGrip = 1247,
    CatalogueHelp = 1248,
    CatalogueClose = 1249,
    CatalogueTitle = 1250,
    CataloguePictureArea = 1251,
    CataloguePictureFrame = 1252,
    CatalogueListArea = 1253,
    CatalogueFirstRow = 1254, // 11 rows
    CatalogueLastRow = 1264,
    CatalogueSort = 1265, // a right press steps back
    CatalogueSortImage = 1266,
    CatalogueScrollTrack = 1267, // track, up, down, thumb
    CatalogueThumb = 1270,
    CatalogueCarCount = 1271,
    CatalogueBuy = 1272,
    CatalogueDescriptionsBox = 1273,
    CatalogueDescriptionsTick = 1274,
    // The pop-ups' rows: the smallest formation first.
    TrainCarCountFirstRow = 1564,
    TrainCarCountLastRow = 1570,
    CatalogueCarCountFirstRow = 1571,
    CatalogueCarCountLastRow = 1577,
};

// The train list's text "Buy a train": its buy button's label, which the
// vehicle catalogue's buy button shows as well.
inline constexpr int kTrainListBuyText = 17;

namespace notice {
inline constexpr NoticeId kCarCountChanged{NoticeGroup::Accounts, 19};
inline constexpr NoticeId kHighSpeedLineMissing{NoticeGroup::Connections, 1};
inline constexpr NoticeId kMaglevLineMissing{NoticeGroup::Connections, 2};
inline constexpr NoticeId kFollowBehindPalette{NoticeGroup::General, 4};
inline constexpr NoticeId kTrainBeyondMapEdge{NoticeGroup::Trains, 2};
} // namespace notice

// Whether the vehicles of kind 5 have come into service in the game's
// period: vehicle 99, and the others of kind 5 with ids below 400 (1 for
// available). Nothing in the calendar sets them yet, so they stay 1.
struct PeriodVehicleAvailabilityRecord {
    std::int32_t vehicle99 = 1;
    std::int32_t otherKindFive = 1;
};

class CTrainListWindow final : public CWindowClass {
public:
    void BeforePaint(int id, int x, int y) override;
    int Paint(int id, int x, int y, int alpha, float scale) override;
    void OnCommand(CWindowLayer* layer, int id, int& command) override;
    void OnWheel(CWindowLayer* layer, int id, int& command) override;
    // The follow button answers from any window, its key being global
    // (global stage); the catalogue scrolls under the wheel while the list
    // is in front of it (wheel stage); and the formation pop-ups close on
    // any command but their openers' (pop-up stage).
    void OnStageCommand(CommandStage stage, CWindowLayer* layer, int& command) override;
    void OnOpen(CWindowLayer* layer, int id) override;
    [[nodiscard]] bool OpensBehindModal(int id) const override;
    [[nodiscard]] bool KeepsBrightBehind(int id, int behind) const override;
    [[nodiscard]] WindowHitRules HitRules() const override;
    void ResetState() override;

    // The catalogue's list built again in its order, the chosen vehicle
    // kept in view and the thumb placed (a new order or a reversed list).
    void RefreshCatalogueList() const;
    // The sort button: the next order (step 1) or the one before (-1).
    void StepSortOrder(int step);

    // The catalogue's list order (VehicleListOrder), which its sort button
    // steps through.
    std::int32_t catalogueListMode = 0;
    // The catalogue veils the kind-5 vehicles not yet in service.
    PeriodVehicleAvailabilityRecord periodAvailability;
};

// The layer's train list object.
CTrainListWindow& TheTrainListWindow();

// Buys a train of the chosen catalogue vehicle for every selected free slot
// (the catalogue's buy button).
void BuyTrainsForSelection();

// The family's control descriptors, in the control table's order: the
// train list's (among the menu dialogs), the catalogue's, and the pop-ups'
// (laid out among the other pop-ups).
namespace train_list_layout {
using enum ControlShape;
inline constexpr int kEntryImage = 52;
inline constexpr int kFirstLampImage = 46;
inline constexpr int kFirstTrainButtonImage = 49;
inline constexpr int kStartImage = 66;
inline constexpr int kFollowImage = 65;
inline constexpr int kFollowCommand = 49;
inline constexpr int kLamps = 3;
inline constexpr int kTrainButtons = 2;
inline constexpr int kButtonWidth = 154;
inline constexpr int kEntries = TrainListLastEntry - TrainListFirstEntry + 1;
inline constexpr int kListDescriptors = 2 + kEntries + 1 + kLamps + kTrainButtons + 4 + 2;

constexpr std::array<ControlDescriptor, kListDescriptors> BuildListControls() {
    constexpr int tl = WindowTrainList;
    std::array<ControlDescriptor, kListDescriptors> d{};
    std::size_t n = 0;
    d[n++] = {.shape = Dialog, .id = TrainListBody, .owner = tl, .width = 277, .height = 404};
    d[n++] = {.shape = ScrollBar, .id = TrainListScrollTrack, .owner = tl, .x = 252, .y = 36, .downY = 219};
    for (int k = 0; k < kEntries; ++k)
        d[n++] = {.shape = PictureKey,
            .id = TrainListFirstEntry + k,
            .owner = tl,
            .width = 48,
            .height = 33,
            .image = kEntryImage};
    d[n++] = {.shape = TextField, .id = TrainListCarCount, .owner = tl, .width = 80};
    for (int k = 0; k < kLamps; ++k)
        d[n++] = {.shape = Image,
            .id = TrainListFirstLamp + k,
            .owner = tl,
            .width = 11,
            .height = 12,
            .image = kFirstLampImage + k};
    for (int k = 0; k < kTrainButtons; ++k)
        d[n++] = {.shape = Image,
            .id = TrainListFirstTrainButton + k,
            .owner = tl,
            .width = 16,
            .height = 24,
            .image = kFirstTrainButtonImage + k};
    constexpr int labels[4] = {kTrainListBuyText, 18, 16, 15};
    for (int k = 0; k < 4; ++k)
        d[n++] = {.shape = Button, .id = TrainListNewTrain + k, .owner = tl, .width = kButtonWidth, .label = labels[k]};
    d[n++] = {.shape = IconButton, .id = TrainListStart, .owner = tl, .x = 197, .y = 348, .image = kStartImage};
    d[n++] = {.shape = IconButton,
        .id = TrainListFollow,
        .owner = tl,
        .x = 234,
        .y = 348,
        .image = kFollowImage,
        .shortcut = kFollowCommand,
        .keyFlags = kKeyGlobal};
    if (n != d.size()) throw "the train list's descriptor count is off";
    return d;
}

inline constexpr int kCatalogueRows = CatalogueLastRow - CatalogueFirstRow + 1;
inline constexpr int kCatalogueDescriptors = 4 + kCatalogueRows + 7;

constexpr std::array<ControlDescriptor, kCatalogueDescriptors> BuildCatalogueControls() {
    constexpr int vc = WindowVehicleCatalogue;
    std::array<ControlDescriptor, kCatalogueDescriptors> d{};
    std::size_t n = 0;
    d[n++] = {.shape = Dialog, .id = CatalogueBody, .owner = vc, .width = 560, .height = 404, .grip = true};
    d[n++] = {.shape = Hit, .id = CataloguePictureArea, .owner = vc, .x = 11, .y = 36, .width = 241, .height = 240};
    d[n++] = {
        .shape = Recorded, .id = CataloguePictureFrame, .owner = vc, .x = 12, .y = 37, .width = 239, .height = 239};
    d[n++] = {.shape = Recorded, .id = CatalogueListArea, .owner = vc, .x = 265, .y = 36, .width = 271, .height = 330};
    for (int k = 0; k < kCatalogueRows; ++k)
        d[n++] = {.shape = BoxRow,
            .id = CatalogueFirstRow + k,
            .owner = vc,
            .x = 265,
            .y = 36 + 30 * k,
            .width = 271,
            .height = 30};
    d[n++] = {.shape = ToggleKey, .id = CatalogueSort, .owner = vc};
    d[n++] = {.shape = Image, .id = CatalogueSortImage, .owner = vc, .width = 32, .height = 16, .image = 67};
    d[n++] = {.shape = ScrollBar, .id = CatalogueScrollTrack, .owner = vc, .x = 540, .y = 36, .downY = 351};
    d[n++] = {.shape = TextField, .id = CatalogueCarCount, .owner = vc, .width = 0};
    d[n++] = {.shape = Button, .id = CatalogueBuy, .owner = vc, .width = kButtonWidth, .label = -1};
    d[n++] = {.shape = CheckBox, .id = CatalogueDescriptionsBox, .owner = vc, .page = 1};
    d[n++] = {.shape = Tick, .id = CatalogueDescriptionsTick, .owner = vc, .page = 1};
    if (n != d.size()) throw "the vehicle catalogue's descriptor count is off";
    return d;
}
} // namespace train_list_layout

// The scroll bars of the family's lists.
inline constexpr ListScrollBar kTrainListListBars[] = {
    {ListId::TrainList, WindowTrainList, TrainListThumb, kListThumbBase, 1},
    {ListId::VehicleCatalog, WindowVehicleCatalogue, CatalogueThumb, kListThumbBase, 1},
};

inline constexpr std::array<ControlDescriptor, train_list_layout::kListDescriptors> kTrainListControls =
    train_list_layout::BuildListControls();
inline constexpr std::array<ControlDescriptor, train_list_layout::kCatalogueDescriptors> kVehicleCatalogueControls =
    train_list_layout::BuildCatalogueControls();
inline constexpr std::array<ControlDescriptor, 2> kTrainListPopUpControls = {{
    {.shape = ControlShape::PopUp,
        .id = TrainCarCountFirstRow,
        .owner = WindowTrainFormationList,
        .width = 38,
        .height = 20,
        .count = TrainCarCountLastRow - TrainCarCountFirstRow + 1},
    {.shape = ControlShape::PopUp,
        .id = CatalogueCarCountFirstRow,
        .owner = WindowTypeFormationList,
        .width = 38,
        .height = 20,
        .count = CatalogueCarCountLastRow - CatalogueCarCountFirstRow + 1},
}};
