#pragma once
// The window class model: one class per window family (a window or a few
// windows that share controls and state), each in its own file in this
// folder. A family owns its control ids, its control descriptors, its
// painter, its commands, its open and close effects, its hit rules and its
// state. The layer holds one object per family, the 19 together in one set
// that the window layer holds (ui/WindowClassTable.cpp), with a fixed
// array of 149 pointers indexed by window id (ui/WindowClassTable.h):
// opening, painting, dispatching and hit testing call through it, and
// nothing is allocated per frame.
//
// Every hook gets the window id it is called for, so one family can serve
// several windows (the finance window and its two pop-ups).
//
// Main thread only.
#include <span>

class CWindowLayer;

// The stages at which families answer commands whatever window is in front,
// in the order the dispatcher runs them (ui/CommandDispatch.cpp writes down
// which families answer at each, and in what order). The front dialog's own
// family answers between BeforeFrontDialog and PopupsClose, through
// OnCommand or OnWheel.
enum class CommandStage : int {
    Global,            // clicks and right presses
    AfterGlobal,       // clicks only
    Panels,            // clicks, right presses and wheel turns
    Wheel,             // wheel turns
    BeforeFrontDialog, // clicks and right presses while a dialog is in front
    PopupsClose,       // a command that went on past the front dialog: the pop-ups it did not open close
};

// A scroll thumb whose drag moves its list by a fixed factor: the list's
// index is (the thumb's y − origin) × factor, clamped to 0..last, and the
// thumb is placed again at index × step below the list's top.
struct ThumbRule {
    int control;
    int origin;
    float factor; // steps a pixel
    float step;   // pixels a step of the thumb
    int last;     // the value's largest
};

// A resize grip whose window keeps its picture's aspect: dragged, the
// window's height follows its width, the 4:3 picture's height for the
// width less its frame, plus the picture's frame (21) and extra.
struct AspectGrip {
    int control;
    int extra; // the window's height below the picture
};

// A run of control ids, first to last.
struct ControlRange {
    int first;
    int last;
};

// A control that opens a dialog: pressed while that dialog is the modal
// front dialog, it raises its own window.
struct DialogLauncher {
    int window;
    int control;
};

// A window of the family whose held control goes on being dragged while
// the given dialog is the modal front dialog.
struct ModalHold {
    int window;
    int front;
};

// Controls whose windows make a group while window groups are on: pressing
// a member raises the open owners of the raised controls, last to first,
// before the member's own; a dragged group moves its first member's window
// (the members are then drop targets of dragged train rows too).
struct WindowGroup {
    ControlRange members;
    ControlRange raised;
    bool dragged;
};

// A panel's resize grip whose help and close buttons sit at the panel's
// right edge (as a panel's do, not as a dialog's).
struct PanelGrip {
    int grip;
    int help;
    int close;
};

// What the hit test asks of a family's controls.
struct WindowHitRules {
    // Frame controls that raise their window when pressed behind the front
    // dialog.
    std::span<const int> raisesOwner;
    // Frame controls that move their window when dragged.
    std::span<const int> moveFrames;
    // Scroll thumbs dragged by a fixed factor.
    std::span<const ThumbRule> thumbs;
    // Shown controls whose shortcut is taken but gives no command.
    std::span<const int> silentShortcuts{};
    // Resize grips whose window keeps its picture's aspect.
    std::span<const AspectGrip> aspectGrips{};
    // Controls that move their window when dragged, with a game running or
    // not (the list windows' bodies, rows and cells).
    std::span<const ControlRange> moveParts{};
    // Resize grips that size their window freely within its limits.
    std::span<const int> resizeGrips{};
    // Windows of the family raised together: raising one raises the others
    // that are open behind it first.
    std::span<const int> raisedTogether{};
    // Controls that move their window as soon as they are dragged, with no
    // threshold (the small panels' bodies).
    std::span<const int> moveAtOnce{};
    // Controls whose global shortcut fires while no game runs, and shown
    // controls whose shortcut does.
    std::span<const int> titleKeys{};
    std::span<const int> titleShownKeys{};
    // Windows of the family whose shown controls take their shortcuts while
    // no game runs.
    std::span<const int> titleWindows{};
    // The family's controls that open a dialog.
    std::span<const DialogLauncher> launchers{};
    // The thumbs of the family's scroll bars (each the last of its bar's
    // four ids: track, up arrow, down arrow, thumb): pressed, they are
    // captured and dragged.
    std::span<const int> scrollThumbs{};
    // Controls whose hold goes on while a modal dialog other than their
    // window is in front (frame controls always do), and the windows whose
    // held controls do under a given modal dialog.
    std::span<const ControlRange> heldUnderModal{};
    std::span<const ModalHold> heldUnderDialogs{};
    // The guide buttons ("?"): pressed, each shows its window's guide, or
    // hides it again.
    std::span<const int> guideButtons{};
    // The family's window groups.
    std::span<const WindowGroup> windowGroups{};
    // Resize grips of panels.
    std::span<const PanelGrip> panelGrips{};
};

class CWindowClass {
public:
    CWindowClass() = default;
    CWindowClass(const CWindowClass&) = delete;
    CWindowClass& operator=(const CWindowClass&) = delete;
    virtual ~CWindowClass() = default;

    // Brings the family's state for window id up to the world's just
    // before the window is painted at (x, y), the place Paint gets (what a
    // list shows of a list that changes on its own, the rows a window's size
    // gives, what the picture's place decides), so that the painter only
    // reads it.
    virtual void BeforePaint(int id, int x, int y);
    // Paints window id at (x, y) (its animated place) with alpha 0-255 and
    // scale, after the painter's common start, from the family's state as
    // BeforePaint left it; writes no state. 1.
    virtual int Paint(int id, int x, int y, int alpha, float scale) = 0;
    // The steps of a sequence that follow the frame's picture of the window
    // (a load or an ending that closes windows and releases pictures the
    // picture drew), right after Paint; false when the frame ends here (the
    // title's failed load).
    virtual bool AfterPaint(int) { return true; }
    // A command of the front dialog id: command is the control id (minus it
    // for a right press); set it to 0 to end the dispatch.
    virtual void OnCommand(CWindowLayer* layer, int id, int& command);
    // A wheel turn over a control of the front dialog id.
    virtual void OnWheel(CWindowLayer* layer, int id, int& command);
    // A command at a stage where the family answers whatever window is in
    // front (the main bar's buttons, a panel's close button): command as
    // for OnCommand. Only the stages the dispatcher's order gives the
    // family come here.
    virtual void OnStageCommand(CommandStage stage, CWindowLayer* layer, int& command);
    // After window id opened (its record already says open).
    virtual void OnOpen(CWindowLayer* layer, int id);
    // While window id closes, after the layer reset its record.
    virtual void OnClose(CWindowLayer* layer, int id);
    // True for window id when it opens and closes behind a modal dialog.
    [[nodiscard]] virtual bool OpensBehindModal(int id) const;
    // True when window behind stays as bright as the front dialog id, its
    // family's own pair, instead of dimming behind it.
    [[nodiscard]] virtual bool KeepsBrightBehind(int id, int behind) const;
    // The family's hit rules (the same for each of its windows).
    [[nodiscard]] virtual WindowHitRules HitRules() const;
    // The family's state back to a fresh layer's.
    virtual void ResetState();
};
