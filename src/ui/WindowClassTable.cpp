#include "ui/WindowClassTable.h"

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
#include <optional>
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

// The class table: one line a family, each defined in the family's own
// source (a window family's `k<Family>Line`), named here in order. The
// control table is laid from the lines' lists in this order, after the
// reserved windows. A window claimed by two lines ends the program when the
// first set is made (WindowClaimedTwice).
#define KV_WINDOW_FAMILY_LINES(LINE)                                                                                   \
    LINE(kCompanyWindowLine)                                                                                           \
    LINE(kFinanceWindowLine)                                                                                           \
    LINE(kOptionsWindowLine)                                                                                           \
    LINE(kCaptureWindowLine)                                                                                           \
    LINE(kPlaylistWindowLine)                                                                                          \
    LINE(kStationWindowLine)                                                                                           \
    LINE(kTrainWindowsLine)                                                                                            \
    LINE(kTrainListWindowLine)                                                                                         \
    LINE(kSidePanelWindowsLine)                                                                                        \
    LINE(kPaletteWindowsLine)                                                                                          \
    LINE(kLevelPopupsLine)                                                                                             \
    LINE(kMainBarWindowLine)                                                                                           \
    LINE(kGameMenuWindowLine)                                                                                          \
    LINE(kSystemMenuWindowLine)                                                                                        \
    LINE(kTitleWindowLine)                                                                                             \
    LINE(kScreenWindowLine)                                                                                            \
    LINE(kGuideWindowLine)                                                                                             \
    LINE(kBannerWindowsLine)                                                                                           \
    LINE(kMessageWindowsLine)                                                                                          \
    /* the list's end: a new family's line goes above */

} // namespace
} // namespace kv_window_class_table

#define KV_DECLARE_FAMILY_LINE(line) extern const WindowFamilyLine line;
KV_WINDOW_FAMILY_LINES(KV_DECLARE_FAMILY_LINE)
#undef KV_DECLARE_FAMILY_LINE

namespace kv_window_class_table {
namespace {

#define KV_NAME_FAMILY_LINE(line) &line,
constexpr const WindowFamilyLine* kFamilies[] = {KV_WINDOW_FAMILY_LINES(KV_NAME_FAMILY_LINE)};
#undef KV_NAME_FAMILY_LINE
#undef KV_WINDOW_FAMILY_LINES

// Every family's control lists, one after another in the families' order.
std::vector<std::span<const ControlDescriptor>> ControlLists() {
    std::vector<std::span<const ControlDescriptor>> lists;
    for (const WindowFamilyLine* f : kFamilies)
        for (const auto& list : f->controls)
            if (!list.empty()) lists.push_back(list);
    return lists;
}

// The families' scroll bars in the lists' order; each list is given once,
// else the program ends when a list is first scrolled or drawn.
std::array<ListScrollBar, kListCount> GatherListBars() {
    std::array<ListScrollBar, kListCount> bars{};
    std::array<bool, kListCount> given{};
    const auto fail = [](const char* what) {
        std::fprintf(stderr, "the window class table gives %s\n", what);
        std::abort();
    };
    for (const WindowFamilyLine* f : kFamilies)
        for (const ListScrollBar& bar : f->listBars) {
            const auto k = std::size_t(bar.list);
            if (k >= given.size() || given[k]) fail("a list's scroll bar twice, or one of no list");
            given[k] = true;
            bars[k] = bar;
        }
    for (const bool g : given)
        if (!g) fail("a list no scroll bar");
    return bars;
}

const std::array<ListScrollBar, kListCount>& ListBars() {
    static const std::array<ListScrollBar, kListCount> bars = GatherListBars();
    return bars;
}

} // namespace
} // namespace kv_window_class_table

WindowFamilies::WindowFamilies() {
    const std::span<const WindowFamilyLine* const> table = kv_window_class_table::kFamilies;
    if (const std::optional<int> twice = WindowClaimedTwice(table)) {
        std::fprintf(stderr, "the window class table claims window %d twice, or outside the windows\n", *twice);
        std::abort();
    }
    lines.reserve(table.size());
    for (const WindowFamilyLine* f : table) lines.push_back(f->make());
    objects.fill(&kv_window_class_table::g_defaultWindow);
    for (std::size_t line = 0; line < lines.size(); ++line)
        for (const int id : table[line]->ids)
            if (id != 0) objects[std::size_t(id)] = lines[line].get();
    for (std::size_t line = 0; line < lines.size(); ++line) {
        const ControlRange run = table[line]->run;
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

const ListScrollBar& ListScrollBarOf(ListId list) { return kv_window_class_table::ListBars()[std::size_t(list)]; }

void ResetWindowClassStates() {
    WindowFamilies& families = kv_window_class_table::ServedFamilies();
    for (const std::unique_ptr<CWindowClass>& family : families.lines) family->ResetState();
}

UiControlArray BuildInitialControlTable() { return LayControlTable(kv_window_class_table::ControlLists()); }

const UiControlArray& InitialControlTable() {
    static const UiControlArray initial = BuildInitialControlTable();
    return initial;
}

// Laid when the program starts, from the lines (constant-initialised, so
// they hold their values before any code runs).
UiControlArray UiControlTable = InitialControlTable();

int WindowFamilyCount() { return int(std::size(kv_window_class_table::kFamilies)); }

std::span<const WindowFamilyLine* const> WindowFamilyLines() { return kv_window_class_table::kFamilies; }

std::optional<int> WindowClaimedTwice(std::span<const WindowFamilyLine* const> lines) {
    std::array<int, kWindowCount> claims{};
    const auto claim = [&claims](int id) { return !IsWindowId(id) || ++claims[std::size_t(id)] > 1; };
    for (const WindowFamilyLine* f : lines) {
        for (const int id : f->ids)
            if (id != 0 && claim(id)) return id;
        for (int id = f->run.first; id <= f->run.last; ++id)
            if (claim(id)) return id;
    }
    return std::nullopt;
}

CWindowClass& WindowFamilyObject(int family) {
    return *kv_window_class_table::ServedFamilies().lines[std::size_t(family)];
}

int WindowFamilyLineOf(const std::type_info& family) {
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
    for (const auto& list : kv_window_class_table::kFamilies[std::size_t(family)]->controls)
        for (const ControlDescriptor& d : list) owners.push_back(d.owner);
    return owners;
}
