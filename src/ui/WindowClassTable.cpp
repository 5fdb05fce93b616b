#include "ui/WindowClassTable.h"

#include "ui/ControlLayout.h"
#include "ui/ControlLayoutBuild.h"
#include "ui/ControlTable.h"
#include "ui/ListRows.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/contents/WindowContents.h"
#include "ui/windows/BannerWindows.h"
#include "ui/windows/CaptureWindow.h"
#include "ui/windows/CompanyWindow.h"
#include "ui/windows/FinanceWindow.h"
#include "ui/windows/GuideWindow.h"
#include "ui/windows/LevelPopups.h"
#include "ui/windows/GameMenuWindow.h"
#include "ui/windows/MainBarWindow.h"
#include "ui/windows/MessageWindows.h"
#include "ui/windows/OptionsWindow.h"
#include "ui/windows/PaletteWindows.h"
#include "ui/windows/PlaylistWindow.h"
#include "ui/windows/ScreenWindow.h"
#include "ui/windows/SidePanelWindows.h"
#include "ui/windows/StationWindow.h"
#include "ui/windows/SystemMenuWindow.h"
#include "ui/windows/TitleWindow.h"
#include "ui/windows/TrainListWindow.h"
#include "ui/windows/TrainWindows.h"

#include <array>
#include <cstddef>
#include <span>

void CWindowClass::BeforePaint(int, int, int) {}
void CWindowClass::OnCommand(CWindowLayer*, int, int&) {}
void CWindowClass::OnWheel(CWindowLayer*, int, int&) {}
void CWindowClass::OnStageCommand(CommandStage, CWindowLayer*, int&) {}
void CWindowClass::OnOpen(CWindowLayer*, int) {}
void CWindowClass::OnClose(CWindowLayer*, int) {}
bool CWindowClass::OpensBehindModal(int) const { return false; }
bool CWindowClass::KeepsBrightBehind(int, int) const { return false; }
WindowHitRules CWindowClass::HitRules() const { return {}; }
void CWindowClass::ResetState() {}

namespace kv_window_class_table {
namespace {

// The ids no family serves (the reserved windows): they draw nothing, open
// and close with no effect and answer no command; their hit rules are the
// reserved windows' drags below.
class CDefaultWindow final : public CWindowClass {
public:
    int Paint(int, int, int, int, float) override { return 1; }
    [[nodiscard]] WindowHitRules HitRules() const override;
};

// The reserved windows 70 and 72 hold their drag under the timetable
// template and the reserved dialogs 117 and 118.
constexpr ModalHold kReservedHeldUnderDialogs[] = {{WindowReserved72, WindowReserved118},
    {WindowReserved72, WindowReserved117}, {WindowReserved70, WindowReserved117},
    {WindowReserved72, WindowTimetableTemplate}, {WindowReserved70, WindowTimetableTemplate}};

// The reserved editor 70 moves by its body and its parts when dragged.
constexpr ControlRange kReservedEditorParts[] = {{kControlReservedEditorBody, kControlReservedEditorBody},
    {kControlReservedEditorFirstPart, kControlReservedEditorLastPart}};

WindowHitRules CDefaultWindow::HitRules() const {
    return {.raisesOwner = {},
        .moveFrames = {},
        .thumbs = {},
        .moveParts = kReservedEditorParts,
        .heldUnderDialogs = kReservedHeldUnderDialogs};
}

CDefaultWindow g_defaultWindow;

// The layer's window families, one object each, held together: made at
// once (in the order of the table's lines) the first time any family is
// reached, and reset together with the layer.
struct WindowFamilies {
    CCompanyWindow company;
    CFinanceWindow finance;
    COptionsWindow options;
    CCaptureWindow capture;
    CPlaylistWindow playlist;
    CStationWindow station;
    CTrainWindows trainWindows;
    CTrainListWindow trainList;
    CSidePanelWindows sidePanels;
    CPaletteWindows palettes;
    CLevelPopups levelPopups;
    CMainBarWindow mainBar;
    CGameMenuWindow gameMenu;
    CSystemMenuWindow systemMenu;
    CTitleWindow title;
    CScreenWindow screen;
    CGuideWindow guide;
    CBannerWindows banners;
    CMessageWindows messages;
};

WindowFamilies& Families() {
    static WindowFamilies families;
    return families;
}

// The object of a family, reached through its accessor.
template<auto Accessor>
CWindowClass& FamilyObject() {
    return Accessor();
}

// A family: its object, the windows it serves, its control descriptor lists
// and the scroll bars of its lists.
struct FamilyEntry {
    CWindowClass& (*object)();
    std::array<int, 6> ids{}; // 0 ends the list (the screen, window 0, is given as a run)
    ControlRange run{0, -1};  // and a run of windows, first to last (none when last < first)
    std::array<std::span<const ControlDescriptor>, 4> controls{}; // laid in this order
    std::span<const ListScrollBar> listBars{};
};

// One line a family. The control table is laid from the lines' lists in
// this order, after the reserved windows.
constexpr FamilyEntry kFamilies[] = {
    {.object = &FamilyObject<TheCompanyWindow>, .ids = {WindowCompany}, .controls = {kCompanyWindowControls}},
    {.object = &FamilyObject<TheFinanceWindow>,
        .ids = {WindowFinance, WindowShareQuantityList, WindowLoanAmountList},
        .controls = {kFinanceWindowControls, kFinancePopUpControls},
        .listBars = kFinanceListBars},
    {.object = &FamilyObject<TheOptionsWindow>,
        .ids = {WindowOptions, WindowShortcutEditor},
        .controls = {kOptionsWindowControls, kShortcutEditorControls},
        .listBars = kOptionsListBars},
    {.object = &FamilyObject<TheCaptureWindow>,
        .ids = {WindowStillCapture, WindowMovieCapture, WindowPrint},
        .controls = {kCaptureWindowControls}},
    {.object = &FamilyObject<ThePlaylistWindow>,
        .ids = {WindowPlaylist},
        .controls = {kPlaylistWindowControls},
        .listBars = kPlaylistListBars},
    {.object = &FamilyObject<TheStationWindow>,
        .ids = {WindowStationInfo, WindowPointsTool, WindowStationTool, WindowTimetableTemplate,
            WindowTimetableDropDown, WindowPointsDirectionList},
        .controls = {kStationInfoControls, kStationToolControls, kTimetablePopUpControls, kPointsPopUpControls},
        .listBars = kStationListBars},
    {.object = &FamilyObject<TheTrainWindows>,
        .run = {WindowFirstTrain, WindowLastTrain},
        .controls = {kTrainWindowControls}},
    {.object = &FamilyObject<TheTrainListWindow>,
        .ids = {WindowTrainList, WindowVehicleCatalogue, WindowTrainFormationList, WindowTypeFormationList},
        .controls = {kTrainListControls, kVehicleCatalogueControls, kTrainListPopUpControls},
        .listBars = kTrainListListBars},
    {.object = &FamilyObject<TheSidePanels>,
        .ids = {WindowPerformance, WindowInspectTool},
        .run = {WindowChartA, WindowViewDirection},
        .controls = {kSidePanelControls, kToolPanelControls}},
    {.object = &FamilyObject<ThePaletteWindows>,
        .ids = {WindowBuildPalette, WindowStructurePalette},
        .controls = {kBuildPaletteControls, kStructurePaletteControls},
        .listBars = kPaletteListBars},
    {.object = &FamilyObject<TheLevelPopups>,
        .ids = {WindowHeightLevelList, WindowCutAwayList},
        .controls = {kLevelPopUpControls}},
    {.object = &FamilyObject<TheMainBarWindow>, .ids = {WindowMainBar}, .controls = {kMainBarControls}},
    {.object = &FamilyObject<TheGameMenuWindow>,
        .ids = {WindowGameMenu, WindowFileList},
        .controls = {kGameMenuControls, kFileListControls},
        .listBars = kGameMenuListBars},
    {.object = &FamilyObject<TheSystemMenuWindow>,
        .ids = {WindowSystemMenu, WindowLanguage},
        .controls = {kSystemMenuControls, kLanguageMenuControls}},
    {.object = &FamilyObject<TheTitleWindow>,
        .ids = {WindowTitle},
        .controls = {kTitleFrameControls, kTitleWindowControls}},
    {.object = &FamilyObject<TheScreenWindow>,
        .run = {WindowScreen, WindowScreen},
        .controls = {kScreenWindowControls}},
    {.object = &FamilyObject<TheGuideWindow>, .ids = {WindowGuide}, .controls = {kGuideWindowControls}},
    {.object = &FamilyObject<TheBannerWindows>,
        .ids = {WindowCashBanner, WindowLabelPanel, WindowFinalBanner},
        .controls = {kBannerFrameControls, kLabelPanelControls, kBannerPictureControls}},
    {.object = &FamilyObject<TheMessageWindows>,
        .ids = {WindowMessageBox, WindowMessage, WindowNotice},
        .controls = {kMessageBoxControls, kMessageWindowControls, kNoticeWindowControls}},
};

// Every family's control lists, one after another in the families' order.
constexpr std::size_t CountControlLists() {
    std::size_t n = 0;
    for (const FamilyEntry& f : kFamilies)
        for (const auto& list : f.controls) n += list.empty() ? 0 : 1;
    return n;
}

constexpr auto ControlLists() {
    std::array<std::span<const ControlDescriptor>, CountControlLists()> lists{};
    std::size_t n = 0;
    for (const FamilyEntry& f : kFamilies)
        for (const auto& list : f.controls)
            if (!list.empty()) lists[n++] = list;
    return lists;
}

// The families' scroll bars in the lists' order; each list is given once.
constexpr std::array<ListScrollBar, kListCount> GatherListBars() {
    std::array<ListScrollBar, kListCount> bars{};
    std::array<bool, kListCount> given{};
    for (const FamilyEntry& f : kFamilies)
        for (const ListScrollBar& bar : f.listBars) {
            const auto k = std::size_t(bar.list);
            if (given[k]) throw "a list's scroll bar is given twice";
            given[k] = true;
            bars[k] = bar;
        }
    for (const bool g : given)
        if (!g) throw "a list has no scroll bar";
    return bars;
}

constexpr std::array<ListScrollBar, kListCount> kListBars = GatherListBars();

constexpr auto kControlLists = ControlLists();
constexpr UiControlArray kInitialControls = LayControlTable(kControlLists);

using ObjectArray = std::array<CWindowClass*, kWindowCount>;

ObjectArray BuildObjects() {
    ObjectArray objects{};
    objects.fill(&g_defaultWindow);
    for (const FamilyEntry& f : kFamilies)
        for (const int id : f.ids)
            if (id != 0) objects[std::size_t(id)] = &f.object();
    for (const FamilyEntry& f : kFamilies)
        for (int id = f.run.first; id <= f.run.last; ++id) objects[std::size_t(id)] = &f.object();
    return objects;
}

ObjectArray& Objects() {
    static ObjectArray objects = BuildObjects();
    return objects;
}

} // namespace
} // namespace kv_window_class_table

CCompanyWindow& TheCompanyWindow() { return kv_window_class_table::Families().company; }
CFinanceWindow& TheFinanceWindow() { return kv_window_class_table::Families().finance; }
COptionsWindow& TheOptionsWindow() { return kv_window_class_table::Families().options; }
CCaptureWindow& TheCaptureWindow() { return kv_window_class_table::Families().capture; }
CPlaylistWindow& ThePlaylistWindow() { return kv_window_class_table::Families().playlist; }
CStationWindow& TheStationWindow() { return kv_window_class_table::Families().station; }
CTrainWindows& TheTrainWindows() { return kv_window_class_table::Families().trainWindows; }
CTrainListWindow& TheTrainListWindow() { return kv_window_class_table::Families().trainList; }
CSidePanelWindows& TheSidePanels() { return kv_window_class_table::Families().sidePanels; }
CPaletteWindows& ThePaletteWindows() { return kv_window_class_table::Families().palettes; }
CLevelPopups& TheLevelPopups() { return kv_window_class_table::Families().levelPopups; }
CMainBarWindow& TheMainBarWindow() { return kv_window_class_table::Families().mainBar; }
CGameMenuWindow& TheGameMenuWindow() { return kv_window_class_table::Families().gameMenu; }
CSystemMenuWindow& TheSystemMenuWindow() { return kv_window_class_table::Families().systemMenu; }
CTitleWindow& TheTitleWindow() { return kv_window_class_table::Families().title; }
CScreenWindow& TheScreenWindow() { return kv_window_class_table::Families().screen; }
CGuideWindow& TheGuideWindow() { return kv_window_class_table::Families().guide; }
CBannerWindows& TheBannerWindows() { return kv_window_class_table::Families().banners; }
CMessageWindows& TheMessageWindows() { return kv_window_class_table::Families().messages; }

CWindowClass& WindowObject(int id) {
    return IsWindowId(id) ? *kv_window_class_table::Objects()[std::size_t(id)] : kv_window_class_table::g_defaultWindow;
}

WindowHitRules ControlHitRules(int control) {
    if (control < 0 || control >= kControlCount) return {};
    return WindowObject(UiControlTable[std::size_t(control)].owner).HitRules();
}

const ListScrollBar& ListScrollBarOf(ListId list) { return kv_window_class_table::kListBars[std::size_t(list)]; }

void ResetWindowClassStates() {
    for (const kv_window_class_table::FamilyEntry& f : kv_window_class_table::kFamilies) f.object().ResetState();
}

// Constant-initialised: the table holds its values before any code runs.
UiControlArray UiControlTable = kv_window_class_table::kInitialControls;

const UiControlArray& InitialControlTable() { return kv_window_class_table::kInitialControls; }

UiControlArray BuildInitialControlTable() { return LayControlTable(kv_window_class_table::kControlLists); }

int WindowFamilyCount() { return int(std::size(kv_window_class_table::kFamilies)); }

CWindowClass& WindowFamilyObject(int family) { return kv_window_class_table::kFamilies[std::size_t(family)].object(); }

std::vector<int> WindowFamilyControlOwners(int family) {
    std::vector<int> owners;
    for (const auto& list : kv_window_class_table::kFamilies[std::size_t(family)].controls)
        for (const ControlDescriptor& d : list) owners.push_back(d.owner);
    return owners;
}
