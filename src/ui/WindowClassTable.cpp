#include "ui/WindowClassTable.h"

#include "ui/windows/BannerWindows.h"
#include "ui/windows/CaptureWindow.h"
#include "ui/windows/CompanyWindow.h"
#include "ui/windows/FinanceWindow.h"
#include "ui/windows/GameMenuWindow.h"
#include "ui/windows/GuideWindow.h"
#include "ui/windows/LevelPopups.h"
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
#include "ui/windows/WindowClass.h"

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
#include <memory>
#include <mutex>
#include <span>
#include <typeinfo>
#include <vector>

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

// The layer's window families, one object each, held together in one set
// made from the class table's lines (each line makes its family's object):
// the set is made and destroyed with the window layer that holds it
// (ui/WindowLayer.h). Main thread only (made on the loading thread before
// the main thread reaches it).
struct WindowFamilies {
    WindowFamilies();
    ~WindowFamilies();
    WindowFamilies(const WindowFamilies&) = delete;
    WindowFamilies& operator=(const WindowFamilies&) = delete;

    // Each line's object, in the lines' order.
    std::vector<std::unique_ptr<CWindowClass>> lines;
    // The object of every window id (the default object where no family
    // serves the id).
    std::array<CWindowClass*, kWindowCount> objects{};

private:
    // The sets made before and after this one, of those alive.
    WindowFamilies* older_ = nullptr;
    WindowFamilies* newer_ = nullptr;
};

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

// A line's family object, made for a new set.
template<class Family>
std::unique_ptr<CWindowClass> MakeFamily() {
    return std::make_unique<Family>();
}

// A family: how its object is made, the windows it serves, its control
// descriptor lists and the scroll bars of its lists.
struct FamilyEntry {
    std::unique_ptr<CWindowClass> (*make)();
    std::array<int, 6> ids{}; // 0 ends the list (the screen, window 0, is given as a run)
    ControlRange run{0, -1};  // and a run of windows, first to last (none when last < first)
    std::array<std::span<const ControlDescriptor>, 4> controls{}; // laid in this order
    std::span<const ListScrollBar> listBars{};
};

// One line a family. The control table is laid from the lines' lists in
// this order, after the reserved windows.
constexpr FamilyEntry kFamilies[] = {
    {.make = &MakeFamily<CCompanyWindow>, .ids = {WindowCompany}, .controls = {kCompanyWindowControls}},
    {.make = &MakeFamily<CFinanceWindow>,
        .ids = {WindowFinance, WindowShareQuantityList, WindowLoanAmountList},
        .controls = {kFinanceWindowControls, kFinancePopUpControls},
        .listBars = kFinanceListBars},
    {.make = &MakeFamily<COptionsWindow>,
        .ids = {WindowOptions, WindowShortcutEditor},
        .controls = {kOptionsWindowControls, kShortcutEditorControls},
        .listBars = kOptionsListBars},
    {.make = &MakeFamily<CCaptureWindow>,
        .ids = {WindowStillCapture, WindowMovieCapture, WindowPrint},
        .controls = {kCaptureWindowControls}},
    {.make = &MakeFamily<CPlaylistWindow>,
        .ids = {WindowPlaylist},
        .controls = {kPlaylistWindowControls},
        .listBars = kPlaylistListBars},
    {.make = &MakeFamily<CStationWindow>,
        .ids = {WindowStationInfo, WindowPointsTool, WindowStationTool, WindowTimetableTemplate,
            WindowTimetableDropDown, WindowPointsDirectionList},
        .controls = {kStationInfoControls, kStationToolControls, kTimetablePopUpControls, kPointsPopUpControls},
        .listBars = kStationListBars},
    {.make = &MakeFamily<CTrainWindows>,
        .run = {WindowFirstTrain, WindowLastTrain},
        .controls = {kTrainWindowControls}},
    {.make = &MakeFamily<CTrainListWindow>,
        .ids = {WindowTrainList, WindowVehicleCatalogue, WindowTrainFormationList, WindowTypeFormationList},
        .controls = {kTrainListControls, kVehicleCatalogueControls, kTrainListPopUpControls},
        .listBars = kTrainListListBars},
    {.make = &MakeFamily<CSidePanelWindows>,
        .ids = {WindowPerformance, WindowInspectTool},
        .run = {WindowChartA, WindowViewDirection},
        .controls = {kSidePanelControls, kToolPanelControls}},
    {.make = &MakeFamily<CPaletteWindows>,
        .ids = {WindowBuildPalette, WindowStructurePalette},
        .controls = {kBuildPaletteControls, kStructurePaletteControls},
        .listBars = kPaletteListBars},
    {.make = &MakeFamily<CLevelPopups>,
        .ids = {WindowHeightLevelList, WindowCutAwayList},
        .controls = {kLevelPopUpControls}},
    {.make = &MakeFamily<CMainBarWindow>, .ids = {WindowMainBar}, .controls = {kMainBarControls}},
    {.make = &MakeFamily<CGameMenuWindow>,
        .ids = {WindowGameMenu, WindowFileList},
        .controls = {kGameMenuControls, kFileListControls},
        .listBars = kGameMenuListBars},
    {.make = &MakeFamily<CSystemMenuWindow>,
        .ids = {WindowSystemMenu, WindowLanguage},
        .controls = {kSystemMenuControls, kLanguageMenuControls}},
    {.make = &MakeFamily<CTitleWindow>, .ids = {WindowTitle}, .controls = {kTitleFrameControls, kTitleWindowControls}},
    {.make = &MakeFamily<CScreenWindow>, .run = {WindowScreen, WindowScreen}, .controls = {kScreenWindowControls}},
    {.make = &MakeFamily<CGuideWindow>, .ids = {WindowGuide}, .controls = {kGuideWindowControls}},
    {.make = &MakeFamily<CBannerWindows>,
        .ids = {WindowCashBanner, WindowLabelPanel, WindowFinalBanner},
        .controls = {kBannerFrameControls, kLabelPanelControls, kBannerPictureControls}},
    {.make = &MakeFamily<CMessageWindows>,
        .ids = {WindowMessageBox, WindowMessage, WindowNotice},
        .controls = {kMessageBoxControls, kMessageWindowControls, kNoticeWindowControls}},
};

// Each window is served by one line at most: true when no id is claimed
// twice (a window id is named once, in core or in its family's header, and
// claimed once).
constexpr bool EachWindowClaimedOnce() {
    std::array<int, kWindowCount> claims{};
    for (const FamilyEntry& f : kFamilies) {
        for (const int id : f.ids)
            if (id != 0) ++claims[std::size_t(id)];
        for (int id = f.run.first; id <= f.run.last; ++id) ++claims[std::size_t(id)];
    }
    for (const int c : claims)
        if (c > 1) return false;
    return true;
}
static_assert(EachWindowClaimedOnce(), "a window id is claimed by two lines of the class table");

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
    lines.reserve(std::size(kv_window_class_table::kFamilies));
    for (const FamilyEntry& f : kv_window_class_table::kFamilies) lines.push_back(f.make());
    objects.fill(&kv_window_class_table::g_defaultWindow);
    for (std::size_t line = 0; line < lines.size(); ++line)
        for (const int id : kv_window_class_table::kFamilies[line].ids)
            if (id != 0) objects[std::size_t(id)] = lines[line].get();
    for (std::size_t line = 0; line < lines.size(); ++line) {
        const ControlRange run = kv_window_class_table::kFamilies[line].run;
        for (int id = run.first; id <= run.last; ++id) objects[std::size_t(id)] = lines[line].get();
    }
    const std::lock_guard lock(kv_window_class_table::g_familiesMutex);
    older_ = kv_window_class_table::g_newestFamilies;
    if (older_) older_->newer_ = this;
    kv_window_class_table::g_newestFamilies = this;
    kv_window_class_table::g_servedFamilies.store(this, std::memory_order_release);
}

WindowFamilies::~WindowFamilies() {
    while (!lines.empty()) lines.pop_back(); // the last line's object goes first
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
    for (const std::unique_ptr<CWindowClass>& family : families.lines) family->ResetState();
}

// Constant-initialised: the table holds its values before any code runs.
UiControlArray UiControlTable = kv_window_class_table::kInitialControls;

const UiControlArray& InitialControlTable() { return kv_window_class_table::kInitialControls; }

UiControlArray BuildInitialControlTable() { return LayControlTable(kv_window_class_table::kControlLists); }

int WindowFamilyCount() { return int(std::size(kv_window_class_table::kFamilies)); }

CWindowClass& WindowFamilyObject(int family) {
    return *kv_window_class_table::ServedFamilies().lines[std::size_t(family)];
}

int WindowFamilyLine(const std::type_info& family) {
    const WindowFamilies& families = kv_window_class_table::ServedFamilies();
    for (std::size_t line = 0; line < families.lines.size(); ++line) {
        const CWindowClass& object = *families.lines[line];
        if (typeid(object) == family) return int(line);
    }
    std::fprintf(stderr, "no line of the window class table makes a %s\n", family.name());
    std::abort();
}

std::vector<int> WindowFamilyControlOwners(int family) {
    std::vector<int> owners;
    for (const auto& list : kv_window_class_table::kFamilies[std::size_t(family)].controls)
        for (const ControlDescriptor& d : list) owners.push_back(d.owner);
    return owners;
}
