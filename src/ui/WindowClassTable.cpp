#include "ui/WindowClassTable.h"

#include "ui/WindowClassTableFamilies.h"

#include "ui/ControlLayout.h"
#include "ui/ControlLayoutBuild.h"
#include "ui/ControlTable.h"
#include "ui/ListRows.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/contents/WindowContents.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <mutex>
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

// The sets alive, linked from the newest to the oldest, and the one the
// layer serves with: the newest of them. The program has one at a time (the
// window layer's; a set handed from one layer to the next stays alive, and
// in service, between them). Nothing here has a destructor to run at exit,
// when sets held by static objects may still go.
std::mutex g_familiesMutex;
WindowFamilies* g_newestFamilies = nullptr;
std::atomic<WindowFamilies*> g_servedFamilies{nullptr};

WindowFamilies& ServedFamilies() {
    WindowFamilies* families = g_servedFamilies.load(std::memory_order_acquire);
    if (!families) {
        std::fputs("a window family was reached with no window layer\n", stderr);
        std::abort();
    }
    return *families;
}

// A family's object in a set.
template<auto Member>
CWindowClass& FamilyObject(WindowFamilies& families) {
    return families.*Member;
}

// A family: its object, the windows it serves, its control descriptor lists
// and the scroll bars of its lists.
struct FamilyEntry {
    CWindowClass& (*object)(WindowFamilies&);
    std::array<int, 6> ids{}; // 0 ends the list (the screen, window 0, is given as a run)
    ControlRange run{0, -1};  // and a run of windows, first to last (none when last < first)
    std::array<std::span<const ControlDescriptor>, 4> controls{}; // laid in this order
    std::span<const ListScrollBar> listBars{};
};

// One line a family. The control table is laid from the lines' lists in
// this order, after the reserved windows.
constexpr FamilyEntry kFamilies[] = {
    {.object = &FamilyObject<&WindowFamilies::company>, .ids = {WindowCompany}, .controls = {kCompanyWindowControls}},
    {.object = &FamilyObject<&WindowFamilies::finance>,
        .ids = {WindowFinance, WindowShareQuantityList, WindowLoanAmountList},
        .controls = {kFinanceWindowControls, kFinancePopUpControls},
        .listBars = kFinanceListBars},
    {.object = &FamilyObject<&WindowFamilies::options>,
        .ids = {WindowOptions, WindowShortcutEditor},
        .controls = {kOptionsWindowControls, kShortcutEditorControls},
        .listBars = kOptionsListBars},
    {.object = &FamilyObject<&WindowFamilies::capture>,
        .ids = {WindowStillCapture, WindowMovieCapture, WindowPrint},
        .controls = {kCaptureWindowControls}},
    {.object = &FamilyObject<&WindowFamilies::playlist>,
        .ids = {WindowPlaylist},
        .controls = {kPlaylistWindowControls},
        .listBars = kPlaylistListBars},
    {.object = &FamilyObject<&WindowFamilies::station>,
        .ids = {WindowStationInfo, WindowPointsTool, WindowStationTool, WindowTimetableTemplate,
            WindowTimetableDropDown, WindowPointsDirectionList},
        .controls = {kStationInfoControls, kStationToolControls, kTimetablePopUpControls, kPointsPopUpControls},
        .listBars = kStationListBars},
    {.object = &FamilyObject<&WindowFamilies::trainWindows>,
        .run = {WindowFirstTrain, WindowLastTrain},
        .controls = {kTrainWindowControls}},
    {.object = &FamilyObject<&WindowFamilies::trainList>,
        .ids = {WindowTrainList, WindowVehicleCatalogue, WindowTrainFormationList, WindowTypeFormationList},
        .controls = {kTrainListControls, kVehicleCatalogueControls, kTrainListPopUpControls},
        .listBars = kTrainListListBars},
    {.object = &FamilyObject<&WindowFamilies::sidePanels>,
        .ids = {WindowPerformance, WindowInspectTool},
        .run = {WindowChartA, WindowViewDirection},
        .controls = {kSidePanelControls, kToolPanelControls}},
    {.object = &FamilyObject<&WindowFamilies::palettes>,
        .ids = {WindowBuildPalette, WindowStructurePalette},
        .controls = {kBuildPaletteControls, kStructurePaletteControls},
        .listBars = kPaletteListBars},
    {.object = &FamilyObject<&WindowFamilies::levelPopups>,
        .ids = {WindowHeightLevelList, WindowCutAwayList},
        .controls = {kLevelPopUpControls}},
    {.object = &FamilyObject<&WindowFamilies::mainBar>, .ids = {WindowMainBar}, .controls = {kMainBarControls}},
    {.object = &FamilyObject<&WindowFamilies::gameMenu>,
        .ids = {WindowGameMenu, WindowFileList},
        .controls = {kGameMenuControls, kFileListControls},
        .listBars = kGameMenuListBars},
    {.object = &FamilyObject<&WindowFamilies::systemMenu>,
        .ids = {WindowSystemMenu, WindowLanguage},
        .controls = {kSystemMenuControls, kLanguageMenuControls}},
    {.object = &FamilyObject<&WindowFamilies::title>,
        .ids = {WindowTitle},
        .controls = {kTitleFrameControls, kTitleWindowControls}},
    {.object = &FamilyObject<&WindowFamilies::screen>,
        .run = {WindowScreen, WindowScreen},
        .controls = {kScreenWindowControls}},
    {.object = &FamilyObject<&WindowFamilies::guide>, .ids = {WindowGuide}, .controls = {kGuideWindowControls}},
    {.object = &FamilyObject<&WindowFamilies::banners>,
        .ids = {WindowCashBanner, WindowLabelPanel, WindowFinalBanner},
        .controls = {kBannerFrameControls, kLabelPanelControls, kBannerPictureControls}},
    {.object = &FamilyObject<&WindowFamilies::messages>,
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

} // namespace
} // namespace kv_window_class_table

WindowFamilies::WindowFamilies() {
    using kv_window_class_table::FamilyEntry;
    objects.fill(&kv_window_class_table::g_defaultWindow);
    for (const FamilyEntry& f : kv_window_class_table::kFamilies)
        for (const int id : f.ids)
            if (id != 0) objects[std::size_t(id)] = &f.object(*this);
    for (const FamilyEntry& f : kv_window_class_table::kFamilies)
        for (int id = f.run.first; id <= f.run.last; ++id) objects[std::size_t(id)] = &f.object(*this);
    const std::lock_guard lock(kv_window_class_table::g_familiesMutex);
    older_ = kv_window_class_table::g_newestFamilies;
    if (older_) older_->newer_ = this;
    kv_window_class_table::g_newestFamilies = this;
    kv_window_class_table::g_servedFamilies.store(this, std::memory_order_release);
}

WindowFamilies::~WindowFamilies() {
    const std::lock_guard lock(kv_window_class_table::g_familiesMutex);
    if (older_) older_->newer_ = newer_;
    if (newer_)
        newer_->older_ = older_;
    else
        kv_window_class_table::g_newestFamilies = older_;
    kv_window_class_table::g_servedFamilies.store(kv_window_class_table::g_newestFamilies, std::memory_order_release);
}

void WindowFamiliesDeleter::operator()(WindowFamilies* families) const { delete families; }

WindowFamiliesHandle MakeWindowFamilies() { return WindowFamiliesHandle(new WindowFamilies()); }

WindowFamilies* ServedWindowFamilies() {
    return kv_window_class_table::g_servedFamilies.load(std::memory_order_acquire);
}

CCompanyWindow& TheCompanyWindow() { return kv_window_class_table::ServedFamilies().company; }
CFinanceWindow& TheFinanceWindow() { return kv_window_class_table::ServedFamilies().finance; }
COptionsWindow& TheOptionsWindow() { return kv_window_class_table::ServedFamilies().options; }
CCaptureWindow& TheCaptureWindow() { return kv_window_class_table::ServedFamilies().capture; }
CPlaylistWindow& ThePlaylistWindow() { return kv_window_class_table::ServedFamilies().playlist; }
CStationWindow& TheStationWindow() { return kv_window_class_table::ServedFamilies().station; }
CTrainWindows& TheTrainWindows() { return kv_window_class_table::ServedFamilies().trainWindows; }
CTrainListWindow& TheTrainListWindow() { return kv_window_class_table::ServedFamilies().trainList; }
CSidePanelWindows& TheSidePanels() { return kv_window_class_table::ServedFamilies().sidePanels; }
CPaletteWindows& ThePaletteWindows() { return kv_window_class_table::ServedFamilies().palettes; }
CLevelPopups& TheLevelPopups() { return kv_window_class_table::ServedFamilies().levelPopups; }
CMainBarWindow& TheMainBarWindow() { return kv_window_class_table::ServedFamilies().mainBar; }
CGameMenuWindow& TheGameMenuWindow() { return kv_window_class_table::ServedFamilies().gameMenu; }
CSystemMenuWindow& TheSystemMenuWindow() { return kv_window_class_table::ServedFamilies().systemMenu; }
CTitleWindow& TheTitleWindow() { return kv_window_class_table::ServedFamilies().title; }
CScreenWindow& TheScreenWindow() { return kv_window_class_table::ServedFamilies().screen; }
CGuideWindow& TheGuideWindow() { return kv_window_class_table::ServedFamilies().guide; }
CBannerWindows& TheBannerWindows() { return kv_window_class_table::ServedFamilies().banners; }
CMessageWindows& TheMessageWindows() { return kv_window_class_table::ServedFamilies().messages; }

CWindowClass& WindowObject(int id) {
    return IsWindowId(id) ? *kv_window_class_table::ServedFamilies().objects[std::size_t(id)]
                          : kv_window_class_table::g_defaultWindow;
}

WindowHitRules ControlHitRules(int control) {
    if (control < 0 || control >= kControlCount) return {};
    return WindowObject(UiControlTable[std::size_t(control)].owner).HitRules();
}

const ListScrollBar& ListScrollBarOf(ListId list) { return kv_window_class_table::kListBars[std::size_t(list)]; }

void ResetWindowClassStates() {
    WindowFamilies& families = kv_window_class_table::ServedFamilies();
    for (const kv_window_class_table::FamilyEntry& f : kv_window_class_table::kFamilies)
        f.object(families).ResetState();
}

// Constant-initialised: the table holds its values before any code runs.
UiControlArray UiControlTable = kv_window_class_table::kInitialControls;

const UiControlArray& InitialControlTable() { return kv_window_class_table::kInitialControls; }

UiControlArray BuildInitialControlTable() { return LayControlTable(kv_window_class_table::kControlLists); }

int WindowFamilyCount() { return int(std::size(kv_window_class_table::kFamilies)); }

CWindowClass& WindowFamilyObject(int family) {
    return kv_window_class_table::kFamilies[std::size_t(family)].object(kv_window_class_table::ServedFamilies());
}

std::vector<int> WindowFamilyControlOwners(int family) {
    std::vector<int> owners;
    for (const auto& list : kv_window_class_table::kFamilies[std::size_t(family)].controls)
        for (const ControlDescriptor& d : list) owners.push_back(d.owner);
    return owners;
}
