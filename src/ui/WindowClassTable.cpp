#include "ui/WindowClassTable.h"

#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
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

void CWindowClass::BeforePaint(int) {}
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

// A family and the windows it serves.
struct FamilyEntry {
    CWindowClass* family;
    std::array<int, 6> ids; // 0 ends the list (the screen, window 0, is given as a run)
    int firstOfRun = 0;     // and a run of windows, first to last (none when last < first)
    int lastOfRun = -1;
};

// One line a family.
std::span<const FamilyEntry> Families() {
    static const FamilyEntry families[] = {
        {&TheCompanyWindow(), {WindowCompany, 0, 0}},
        {&TheFinanceWindow(), {WindowFinance, WindowShareQuantityList, WindowLoanAmountList}},
        {&TheOptionsWindow(), {WindowOptions, WindowShortcutEditor, 0}},
        {&TheCaptureWindow(), {WindowStillCapture, WindowMovieCapture, WindowPrint}},
        {&ThePlaylistWindow(), {WindowPlaylist, 0, 0}},
        {&TheStationWindow(),
            {WindowStationInfo, WindowPointsTool, WindowStationTool, WindowTimetableTemplate, WindowTimetableDropDown,
                WindowPointsDirectionList}},
        {&TheTrainWindows(), {0, 0, 0}, WindowFirstTrain, WindowLastTrain},
        {&TheTrainListWindow(),
            {WindowTrainList, WindowVehicleCatalogue, WindowTrainFormationList, WindowTypeFormationList}},
        {&TheSidePanels(), {WindowPerformance, WindowInspectTool}, WindowChartA, WindowViewDirection},
        {&ThePaletteWindows(), {WindowBuildPalette, WindowStructurePalette, 0}},
        {&TheLevelPopups(), {WindowHeightLevelList, WindowCutAwayList, 0}},
        {&TheMainBarWindow(), {WindowMainBar, 0, 0}},
        {&TheGameMenuWindow(), {WindowGameMenu, WindowFileList, 0}},
        {&TheSystemMenuWindow(), {WindowSystemMenu, WindowLanguage, 0}},
        {&TheTitleWindow(), {WindowTitle, 0, 0}},
        {&TheScreenWindow(), {0, 0, 0}, WindowScreen, WindowScreen},
        {&TheGuideWindow(), {WindowGuide, 0, 0}},
        {&TheBannerWindows(), {WindowCashBanner, WindowLabelPanel, WindowFinalBanner}},
        {&TheMessageWindows(), {WindowMessageBox, WindowMessage, WindowNotice}},
    };
    return families;
}

using ObjectArray = std::array<CWindowClass*, kWindowCount>;

ObjectArray BuildObjects() {
    ObjectArray objects{};
    objects.fill(&g_defaultWindow);
    for (const FamilyEntry& f : Families())
        for (const int id : f.ids)
            if (id != 0) objects[std::size_t(id)] = f.family;
    for (const FamilyEntry& f : Families())
        for (int id = f.firstOfRun; id <= f.lastOfRun; ++id) objects[std::size_t(id)] = f.family;
    return objects;
}

ObjectArray& Objects() {
    static ObjectArray objects = BuildObjects();
    return objects;
}

} // namespace
} // namespace kv_window_class_table

CWindowClass& WindowObject(int id) {
    return IsWindowId(id) ? *kv_window_class_table::Objects()[std::size_t(id)] : kv_window_class_table::g_defaultWindow;
}

WindowHitRules ControlHitRules(int control) {
    if (control < 0 || control >= kControlCount) return {};
    return WindowObject(UiControlTable[std::size_t(control)].owner).HitRules();
}

void ResetWindowClassStates() {
    for (const kv_window_class_table::FamilyEntry& f : kv_window_class_table::Families()) f.family->ResetState();
}
