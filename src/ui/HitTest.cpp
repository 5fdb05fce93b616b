/*
 * Turns one frame of mouse and key input into at most one operated control. HitTestControls
 * samples the buttons through UpdatePointerState, then lets an injected command, the global
 * shortcuts and the shown controls' shortcuts answer in that order; when none does, it walks the
 * windows from front to back for the control under the pointer. Press, Hold and Release share
 * DragState: Press captures a control and notes where the grab began, Hold moves what was captured
 * according to its kind, and Release fires a click or drops dragged rows. Which controls count as
 * thumbs, frames or grips comes from the window classes' hit rules, looked up by control id.
 */
#include "ui/HitTest.h"

#include "core/GameInfo.h"
#include "core/GameStateView.h"
#include "core/OptionTable.h"
#include "core/ProgramHost.h"
#include "core/SingletonTable.h"
#include "gfx/InputDevices.h"
#include "mapview/MapView.h"
#include "sim/GameSpeed.h"
#include "sim/Notices.h"
#include "sim/PlayState.h"
#include "transport/TrainFleet.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/ListRows.h"
#include "ui/ShortcutKeys.h"
#include "ui/WindowClassTable.h"
#include "ui/windows/SidePanelWindowsQuestions.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/ZoomSteps.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <utility>

PointerStateRecord PointerState;
// A captured control with dragActive 0 is a press that may still turn out to be a click; with
// dragActive 1 the drag runs.
DragStateRecord DragState;

namespace {

// 0 means nothing is waiting. There is room for one command: a second one handed in before the
// next hit test replaces the first.
int32_t g_injected = 0;

constexpr int kMinimapPixels = 256;
constexpr int kTrainSlotCount = CTrainFleet::kTrainSlots;
// Train windows dropped together stand this far apart.
constexpr int kDropCascadeX = 10;
constexpr int kDropCascadeY = 14;
// Slider notches, in the slider's own pixels: a thumb within 3 of one is pulled onto it, and one 4
// or more away arms the pull again.
constexpr int kSpeedSnap = 10;
constexpr int kZoomSnapNear = 28;
constexpr int kZoomSnapFar = 56;
constexpr int kWorkingStateNoDrag = 6;
constexpr int kShortcutPassLast = kLastRangedControl;
// A reserved window whose shown controls take their shortcuts with no game
// running.
constexpr int kReservedTitleWindow = 101;

bool Between(int v, int lo, int hi) { return v >= lo && v <= hi; }
bool InSpan(std::span<const int> list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

// The frame controls that raise their window.
bool RaisesOwner(int c) { return InSpan(ControlHitRules(c).raisesOwner, c); }

// The top of a thumb dragged by a fixed factor (the window classes' hit
// rules).
constexpr int kFactorThumbTop = 54;

bool IsThumb(int c) { return InSpan(ControlHitRules(c).scrollThumbs, c); }

bool IsGameFrame(int c) { return InSpan(ControlHitRules(c).moveFrames, c); }
// Both ends of a range belong to it. Press captures these parts as a waiting drag, while the
// at-once parts below move their window from the first pixel.
bool IsWindowPart(int c) {
    for (const ControlRange& part : ControlHitRules(c).moveParts)
        if (Between(c, part.first, part.last)) return true;
    return false;
}
bool IsWindowPartAtOnce(int c) { return InSpan(ControlHitRules(c).moveAtOnce, c); }
// The group whose members hold control c, or none.
const WindowGroup* GroupOf(int c) {
    for (const WindowGroup& group : ControlHitRules(c).windowGroups)
        if (Between(c, group.members.first, group.members.last)) return &group;
    return nullptr;
}
// The train windows' frames and the chart panels' bodies.
bool IsWindowGroup(int c) {
    // A group may serve raising alone: with dragged off its controls still raise their fellows in
    // RaiseFrameOwner but start no move.
    const WindowGroup* group = GroupOf(c);
    return group != nullptr && group->dragged;
}
// A panel grip names its own close and help controls. For a grip without an entry PlaceWindowBody
// falls back on the ids next to the grip.
const PanelGrip* PanelGripOf(int c) {
    for (const PanelGrip& grip : ControlHitRules(c).panelGrips)
        if (grip.grip == c) return &grip;
    return nullptr;
}
// The grip's aspect rule, or none for a grip that sizes its window freely.
const AspectGrip* AspectGripOf(int c) {
    for (const AspectGrip& grip : ControlHitRules(c).aspectGrips)
        if (grip.control == c) return &grip;
    return nullptr;
}
bool IsResizeHandle(int c) { return InSpan(ControlHitRules(c).resizeGrips, c) || AspectGripOf(c) != nullptr; }
bool IsTrainListRow(int c) {
    return Between(c, kControlFirstTrainEntry, kControlFirstTrainEntry + (WindowLastTrain - WindowFirstTrain));
}
bool IsMoveDrag(int c) { return IsGameFrame(c) || IsWindowPart(c) || IsWindowPartAtOnce(c) || IsWindowGroup(c); }

// The id is not tested here, so callers keep it inside the table; Hold checks the captured id
// before it comes here.
UiControlRecord& Control(int id) { return UiControlTable[std::size_t(id)]; }
WindowRecord& Window(int id) { return WindowTable[std::size_t(id)]; }

// A control's page counts from 1 and 0 means it belongs to all pages, while the window's page
// counts from 0: a control with page 3 shows when its window is on page 2.
bool OnPage(const UiControlRecord& c) { return c.page == 0 || Window(c.owner).page == int(c.page) - 1; }

// Control edges are relative to the client area and the pointer is in screen pixels, so the origin
// is added. Both edges count: with left 10, right 20 and originX 200 the control is hit from 210
// to 220.
bool UnderPointer(const UiControlRecord& c) {
    const PointerStateRecord& p = PointerState;
    return c.left + p.originX <= p.x && p.x <= c.right + p.originX && c.top + p.originY <= p.y &&
        p.y <= c.bottom + p.originY;
}

bool Hittable(const UiControlRecord& c) { return (c.flags & kControlHittable) != 0; }

bool GameRunning() { return GameInfo.gameRunning != 0; }

// Windows taken by the passes: with the main bar closed only the screen and
// the top layer.
bool WindowReachable(int w) { return IsWindowOpen(WindowMainBar) || w == WindowScreen || w >= WindowReserved143; }

// Higher positions are nearer the front, so the scans count down. An entry need not hold a window,
// which is why they test it with IsWindowId before using it.
int WindowAt(int position) { return WindowZOrder[std::size_t(position)]; }

// Raises window w, and first the other open windows its family raises with
// it.
void Raise(CWindowLayer*, int w) {
    const std::span<const int> together = WindowObject(w).HitRules().raisedTogether;
    if (InSpan(together, w))
        for (const int other : together)
            if (other != w && IsWindowOpen(other)) BringWindowToFront(other);
    // Coming last puts w above the companions raised just before it.
    BringWindowToFront(w);
}

// Raises the owner of a frame control, and with window groups on first the
// other members of its group.
void RaiseFrameOwner(CWindowLayer* layer, int c) {
    if (OptionValue(OptionId::WindowGroups) == 1) {
        // The members go up from last to first, so the lowest ends nearest the front among them,
        // and the call after the loop sets the pressed control's own window above them all.
        if (const WindowGroup* group = GroupOf(c))
            for (int k = group->raised.last; k >= group->raised.first; --k) {
                const int owner = Control(k).owner;
                if (IsWindowOpen(owner)) Raise(layer, owner);
            }
    }
    Raise(layer, Control(c).owner);
}

void RaiseUnderPointer(CWindowLayer* layer) {
    for (int position = kWindowCount - 1; position >= 0; --position) {
        const int w = WindowAt(position);
        if (!IsWindowId(w) || !IsWindowOpen(w)) continue;
        const WindowRecord& window = Window(w);
        for (int id = window.lastControl; id >= window.firstControl && id > 0; --id) {
            const UiControlRecord& c = Control(id);
            if (!Hittable(c) || c.owner != w || !OnPage(c) || !UnderPointer(c)) continue;
            // A press inside the dialog in front needs no change of order.
            if (w == FrontDialog) return;
            // Under a modal dialog only the control that opened it may raise its window; other
            // controls are passed over and the scan goes on beneath them.
            if (ModalFront) {
                if (IsLauncherOfFrontDialog(id)) {
                    Raise(layer, w);
                    return;
                }
                continue;
            }
            // Contents such as buttons are passed over, so that a frame control with a lower id in
            // the same window can decide whether it rises.
            if (c.kind != kControlFrame) continue;
            if (RaisesOwner(id)) {
                RaiseFrameOwner(layer, id);
                return;
            }
            break; // another frame control ends this window's scan
        }
    }
}

int ShortcutPass() {
    // Shortcuts rest while text is being typed and while the left button is pressed, held or just
    // released, so a key cannot cut into a drag.
    if (TextEntryOwner != 0 || PointerState.left != kButtonUp) return 0;
    // Neither the owner's being open nor the control's being drawn is asked for here. The highest
    // id whose key fires wins, and the keys of lower ids are not polled that frame.
    for (int id = kShortcutPassLast; id >= 0; --id) {
        const UiControlRecord& c = Control(id);
        if (!GameRunning() && !InSpan(ControlHitRules(id).titleKeys, id)) continue;
        if (c.flags == 0 || !(c.keyFlags & kKeyGlobal) || c.shortcut == 0) continue;
        // A while-held control fires in each frame in which its key is down; the others fire when
        // PollShortcutKeys reports their key.
        const int fired = (c.keyFlags & kKeyWhileHeld) ? IsShortcutDown(c.shortcut) : PollShortcutKeys(c.shortcut);
        if (fired == 1) return id;
    }
    return 0;
}

// Goes by window order, so when two windows show controls with the same key, the one nearer the
// front gets it.
int VisibleShortcutPass() {
    if (TextEntryOwner != 0 || PointerState.left != kButtonUp) return 0;
    for (int position = kWindowCount - 1; position >= 0; --position) {
        const int w = WindowAt(position);
        if (!IsWindowId(w) || !IsWindowOpen(w) || !WindowReachable(w)) continue;
        if (!(GameRunning() || w == kReservedTitleWindow || InSpan(WindowObject(w).HitRules().titleWindows, w)))
            continue;
        if (ModalFront && w < kDialogGroupFirst) continue;
        const WindowRecord& window = Window(w);
        for (int id = window.lastControl; id >= window.firstControl && id > 0; --id) {
            const UiControlRecord& c = Control(id);
            if (!(GameRunning() || InSpan(ControlHitRules(id).titleShownKeys, id)) || c.drawn != 1 || c.owner != w ||
                !OnPage(c))
                continue;
            // While a dialog is in front, the other windows answer keys through their frame
            // controls only.
            if (!(c.kind == kControlFrame || w == FrontDialog || FrontDialog == 0)) continue;
            if (!Hittable(c) || c.shortcut == 0) continue;
            // A silent shortcut ends this pass but reports 0, so HitTestControls carries on with
            // the pointer scan.
            if (PollShortcutKeys(c.shortcut) == 1) return InSpan(ControlHitRules(id).silentShortcuts, id) ? 0 : id;
        }
    }
    return 0;
}

// The grab is the pointer's distance from the dragged thing's position, and taking it off again
// later keeps the thing from jumping to the pointer. A window at x 100 grabbed at 130 gives grabX
// 30; with the pointer at 150 it moves to 120. Drags that work from the distance since the press
// pass 0 and use pressX and pressY.
void BeginCapture(int captured, int grabFromX, int grabFromY, bool active) {
    DragState.capturedControl = captured;
    DragState.grabX = PointerState.x - grabFromX;
    DragState.grabY = PointerState.y - grabFromY;
    DragState.pressX = PointerState.x;
    DragState.pressY = PointerState.y;
    DragState.dragActive = active ? 1 : 0;
}

void Press(int c, int& result) {
    if (DragState.capturedControl != 0) return;
    UiControlRecord& rec = Control(c);
    // Controls that fire on release report nothing now; Release reports them if no drag came of
    // the press.
    if (rec.fireOnRelease != 1) result = c;
    const WindowRecord& owner = Window(rec.owner);
    if (IsThumb(c)) {
        BeginCapture(c, rec.x, rec.y, true);
    } else if (c == kControlSpeedSlider) {
        BeginCapture(c, rec.x, rec.y, true);
        // A slider already resting on the notch starts with the pull off; otherwise small moves
        // away from it would be drawn straight back.
        DragState.snapArmed = rec.x != kSpeedSnap;
    } else if (c == kControlZoomSlider) {
        BeginCapture(c, rec.x, rec.y, true);
        DragState.snapArmed = rec.y != kZoomSnapNear && rec.y != kZoomSnapFar;
    } else if (c == kControlScreenSurface || c == kControlMapSurface) {
        // Both surfaces are captured as the map surface, the one for which Hold calls DragMap. The
        // scroll position at the press is kept so that the drag can be computed from it each
        // frame.
        BeginCapture(kControlMapSurface, 0, 0, false);
        if (const CMapView* view = SingletonTable.mapView) {
            DragState.startX = view->activeView->scrollX;
            DragState.startY = view->activeView->scrollY;
        }
    } else if (c == kMinimapViewBoxControl) {
        BeginCapture(c, 0, 0, true);
        DragState.boxLeft = rec.left;
        DragState.boxRight = rec.right;
        DragState.boxTop = rec.top;
        DragState.boxBottom = rec.bottom;
        // The view box's centre in minimap pixels.
        const UiControlRecord& picture = Control(kMinimapPictureControl);
        const WindowRecord& minimap = Window(WindowMinimap);
        // The added 1 and 18 must match the edges in DragMinimap, which adds its movement to this
        // centre. With the picture's edge at 61 and the box from 120 to 160, the centre is 140 -
        // 61 = 79.
        DragState.startX = (rec.left + rec.right) / 2 - (minimap.x + minimap.slideX + picture.x + 1);
        DragState.startY = (rec.top + rec.bottom) / 2 - (minimap.y + picture.y + 18);
    } else if (IsGameFrame(c)) {
        if (GameRunning()) BeginCapture(c, owner.x, owner.y, false);
    } else if (IsWindowPart(c)) {
        BeginCapture(c, owner.x, owner.y, false);
    } else if (IsWindowPartAtOnce(c)) {
        BeginCapture(c, owner.x, owner.y, true);
    } else if (IsWindowGroup(c)) {
        int captured = c;
        // With groups on, the group's first member is captured whichever one was pressed, so the
        // grab is measured from that member's window and Hold moves that window.
        if (OptionValue(OptionId::WindowGroups) != 0) captured = GroupOf(c)->members.first;
        const WindowRecord& anchor = Window(Control(captured).owner);
        BeginCapture(captured, anchor.x, anchor.y, true);
    } else if (IsResizeHandle(c)) {
        // A maximum width of 0 marks a window that cannot be resized, so no capture begins.
        if (owner.maxWidth != 0) {
            BeginCapture(c, 0, 0, false);
            DragState.sizeWidth = owner.width;
            DragState.sizeHeight = owner.height;
        }
    } else if (IsTrainListRow(c) && FrontDialog == WindowTrainList) {
        const WindowRecord& list = Window(WindowTrainList);
        BeginCapture(c, list.x, list.y, false);
        DragState.listDrag = c;
    }
}

// A waiting drag starts past the threshold; true while it runs.
bool DragRuns() {
    // Once running, a drag stays running even if the pointer comes back to the press point. Before
    // that, movement along either axis is enough: 4 pixels still wait, 5 start it.
    if (DragState.dragActive) return true;
    if (std::abs(PointerState.x - DragState.pressX) <= kDragThreshold &&
        std::abs(PointerState.y - DragState.pressY) <= kDragThreshold)
        return false;
    DragState.dragActive = 1;
    return true;
}

// Relies on the order of control ids: the one before grip k spans the whole window, and without a
// panel grip entry the two after it are buttons at the right edge. At width 300 the grip goes to x
// 275 and those buttons to 243 and 265; a panel's close goes to 277 and its help to 254.
void PlaceWindowBody(int k, int width, int height) {
    const int owner = Control(k).owner;
    SetWindowSize(owner, width, height);
    Control(k - 1).width = width;
    Control(k - 1).height = height;
    Control(k).x = width - 25;
    Control(k).y = height - 27;
    if (const PanelGrip* grip = PanelGripOf(k)) {
        Control(grip->close).x = width - 23;
        Control(grip->help).x = width - 46;
    } else {
        Control(k + 1).x = width - 57;
        Control(k + 2).x = width - 35;
    }
}

void Resize(int k) {
    if (!DragRuns()) return;
    const WindowRecord& w = Window(Control(k).owner);
    // Counts from the size at the press, not the current one, so pointer travel beyond a limit
    // does not add up from frame to frame.
    int width = DragState.sizeWidth + (PointerState.x - DragState.pressX);
    int height = DragState.sizeHeight + (PointerState.y - DragState.pressY);
    // Unlike std::clamp this is defined even when lo is above hi; hi then wins.
    const auto limit = [](int v, int lo, int hi) { return std::min(std::max(v, lo), hi); };
    if (const AspectGrip* grip = AspectGripOf(k)) {
        // Pictures keep their aspect: the height follows the width.
        width = limit(width, w.minWidth, w.maxWidth);
        // The picture is 22 narrower than the window and three quarters as high as wide: width 402
        // gives (1206 - 66) / 4 = 285, plus 21 makes 306 before the grip's extra. The limits below
        // are raised by the same 21.
        height = (3 * width - 66) / 4 + 21 + grip->extra;
        height = limit(height, w.minHeight + 21, w.maxHeight + 21);
    } else {
        width = limit(width, w.minWidth, w.maxWidth);
        height = limit(height, w.minHeight, w.maxHeight);
    }
    PlaceWindowBody(k, width, height);
}

void DragThumb(int k) {
    UiControlRecord& thumb = Control(k);
    thumb.y = PointerState.y - DragState.grabY;
    for (const ThumbRule& rule : ControlHitRules(k).thumbs) {
        if (rule.control != k) continue;
        // The position becomes a whole value, and the thumb is then set back onto that value's
        // place. With origin 54, factor 0.5, step 2 and last 100, a thumb at 75 gives 10.5, cut to
        // 10, and lands at 20 + 54 = 74.
        int value = int(float(thumb.y - rule.origin) * rule.factor);
        value = std::clamp(value, 0, rule.last);
        thumb.scrollPos = value;
        thumb.y = int(float(value) * rule.step) + kFactorThumbTop;
        return;
    }
    // The other lists take the thumb's position as their index; their
    // thumb update clamps it and places the thumb.
    if (const int list = ListOfThumb(k); list >= 0) TakeThumbPosition(ListId(list));
}

void DragSpeedSlider(int k) {
    UiControlRecord& slider = Control(k);
    slider.x = PointerState.x - DragState.grabX;
    (void)ApplySpeedSlider();
    // Positions 7 to 13 become 10 while the pull is armed. Since x is taken afresh from the
    // pointer each frame, moving on to 14 frees the slider. An unarmed slider moves freely until
    // it reaches 6 or 14.
    if (DragState.snapArmed) {
        if (slider.x >= kSpeedSnap - 3 && slider.x <= kSpeedSnap + 3) slider.x = kSpeedSnap;
    } else if (slider.x <= kSpeedSnap - 4 || slider.x >= kSpeedSnap + 4) {
        DragState.snapArmed = 1;
    }
    SetGameSpeedSetting(slider.x);
}

void DragZoomSlider(int k) {
    UiControlRecord& slider = Control(k);
    slider.y = PointerState.y - DragState.grabY;
    ClampZoomSlider();
    int& y = slider.y;
    // Positions 25 to 31 go to 28 and 53 to 59 to 56. An unarmed slider must first be clear of
    // both notches: at most 24, from 32 to 52, or at least 60.
    if (DragState.snapArmed) {
        if (y >= kZoomSnapNear - 3 && y <= kZoomSnapNear + 3) y = kZoomSnapNear;
        if (y >= kZoomSnapFar - 3 && y <= kZoomSnapFar + 3) y = kZoomSnapFar;
    } else if (y <= kZoomSnapNear - 4 || (y >= kZoomSnapNear + 4 && y <= kZoomSnapFar - 4) || y >= kZoomSnapFar + 4) {
        DragState.snapArmed = 1;
    }
    ClampZoomSlider();
    ApplyZoomStep();
}

// The train the camera follows is in use and stands on the track.
bool FollowedTrainOnTrack() {
    // The slot range is tested before the fleet is asked, since SelectedTrain may lie outside the
    // slots.
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    const int slot = SelectedTrain;
    return fleet && slot >= 0 && slot < CTrainFleet::kTrainSlots && fleet->IsSlotUsed(slot) && fleet->IsActive(slot);
}

void DragMap() {
    // Read before DragRuns, which may start the drag, so that the test for a followed train is
    // made only in the frame in which the drag begins.
    const bool wasActive = DragState.dragActive != 0;
    if (!DragRuns()) return;
    CMapView* view = SingletonTable.mapView;
    const GameStateView* game = CurrentGameState();
    if (!wasActive && FollowTrain != 0 && (IsWindowOpen(WindowBuildPalette) == 0) &&
        IsWindowOpen(WindowStructurePalette) == 0 && IsWindowOpen(WindowFinance) == 0 && FollowedTrainOnTrack()) {
        // The camera follows a train: the map cannot be dragged away.
        RaiseTimedNotice(notice::kFollowingTrain);
        // Moves the capture off the map surface, so that holding on neither drags the map nor
        // repeats the notice during this press.
        DragState.capturedControl = 1;
        return;
    }
    if (!view || (game && game->FrameState() == kWorkingStateNoDrag)) return;
    MapViewRecord& r = *view->activeView;
    // A map smaller than the view leaves 0 as the only scroll position: 800 wide in a view of 1000
    // gives max(0, -199).
    const int maxX = std::max(0, r.mapWidth - r.viewport.width + 1);
    const int maxY = std::max(0, r.mapHeight - r.viewport.height + 1);
    // The map follows the hand: moving the pointer 30 to the right lowers scrollX by 30.
    r.scrollX = std::clamp(DragState.startX - (PointerState.x - DragState.pressX), 0, maxX);
    r.scrollY = std::clamp(DragState.startY - (PointerState.y - DragState.pressY), 0, maxY);
    // The view's middle, scaled by invZoom: scroll 200 in a view 800 wide with invZoom 2 gives
    // (200 + 400) * 2 = 1200. It is set before the centre cell and the view are updated.
    r.centreX = int((float(r.scrollX) + float(r.viewport.width / 2)) * view->invZoom);
    r.centreY = int((float(r.scrollY) + float(r.viewport.height / 2)) * view->invZoom);
    view->UpdateCentreCell();
    view->RefreshView();
}

} // namespace

// The world cell a pixel of the turned minimap shows: the minimap shows view
// cell (px, py) there, turned into the world by the view direction.
void MinimapPixelToWorldCell(int direction, int px, int py, int& wx, int& wy) {
    // The mask keeps the index between 0 and 3, so direction 4 counts as 0 and -1 as 3.
    ViewTransformTable[std::size_t(direction & 3)](px, py, wx, wy);
}

namespace {

void DragMinimap() {
    const UiControlRecord& picture = Control(kMinimapPictureControl);
    const WindowRecord& minimap = Window(WindowMinimap);
    const int edgeX = minimap.x + minimap.slideX + picture.x + 1;
    const int edgeY = minimap.y + picture.y + 18;
    int dx = PointerState.x - DragState.pressX;
    int dy = PointerState.y - DragState.pressY;
    // These four limits keep the box inside the picture. With edgeX 100 and a box from 120 to 160
    // at the press, dx may run from 101 - 120 = -19 to 354 - 160 = 194.
    dx = std::max(dx, edgeX + 1 - DragState.boxLeft);
    dx = std::min(dx, edgeX + 254 - DragState.boxRight);
    dy = std::max(dy, edgeY + 1 - DragState.boxTop);
    dy = std::min(dy, edgeY + 251 - DragState.boxBottom);
    // A press on the box without movement must not recentre the view.
    if (dx == 0 && dy == 0) return;
    const int px = std::clamp(DragState.startX + dx, 0, kMinimapPixels - 1);
    const int py = std::clamp(DragState.startY + dy, 0, kMinimapPixels - 1);
    const GameStateView* game = CurrentGameState();
    int wx = 0, wy = 0;
    MinimapPixelToWorldCell(game ? game->ViewRotation() : 0, px, py, wx, wy);
    if (CMapView* view = SingletonTable.mapView) view->CentreOnWorldCell(wx, wy, -1);
}

// The hold of control k, owned by window w, goes on under a modal dialog
// other than w: frame controls, and what the owner's family says.
bool HoldAllowedUnderModal(int k, int w) {
    if (Control(k).kind == kControlFrame) return true;
    const WindowHitRules rules = ControlHitRules(k);
    for (const ControlRange& held : rules.heldUnderModal)
        if (Between(k, held.first, held.last)) return true;
    for (const ModalHold& hold : rules.heldUnderDialogs)
        if (hold.window == w && hold.front == FrontDialog) return true;
    return false;
}

void Hold() {
    const int k = DragState.capturedControl;
    // Controls that repeat under the mouse are not dragged; HitTestControls reports their id on
    // each repeat tick instead.
    if (k <= 0 || k >= kControlCount || (Control(k).keyFlags & kKeyMouseRepeat)) return;
    const int w = Control(k).owner;
    if (w != FrontDialog && ModalFront && !HoldAllowedUnderModal(k, w)) return;
    if (k == kControlMapSurface || k == kControlScreenSurface) {
        if (k == kControlMapSurface) DragMap();
    } else if (k == kMinimapViewBoxControl) {
        DragMinimap();
    } else if (IsThumb(k)) {
        DragThumb(k);
    } else if (k == kControlSpeedSlider) {
        DragSpeedSlider(k);
    } else if (k == kControlZoomSlider) {
        DragZoomSlider(k);
    } else if (IsResizeHandle(k)) {
        Resize(k);
    } else if (IsTrainListRow(k)) {
        if (!DragRuns()) return;
        const int row = k - kControlFirstTrainEntry;
        // Dragging a row that is already selected leaves the selection alone, so several chosen
        // trains can be dropped together.
        if (ListSelectionArrays.trainRows[std::size_t(row)] == 0) SelectTrainRows(row, w);
    } else if (IsMoveDrag(k)) {
        if (!DragRuns()) return;
        // w owns the captured control, which for a window group is its first member when groups
        // are on.
        SetWindowPosition(w, PointerState.x - DragState.grabX, PointerState.y - DragState.grabY);
    }
}

bool AnyTrainWindowOpen() {
    for (int t = WindowFirstTrain; t <= WindowLastTrain; ++t)
        if (IsWindowOpen(t)) return true;
    return false;
}

// Every selected row opens its train window where the rows were dropped:
// one below the other, or with window groups on the group where its anchor
// is placed.
void DropTrains(CWindowLayer* layer) {
    // Windows are placed relative to the client area, so the origin is taken off the screen
    // position. Move drags need no such step, because the origin is already part of their grab.
    const int x = PointerState.x - PointerState.originX, y = PointerState.y - PointerState.originY;
    const bool grouped = OptionValue(OptionId::WindowGroups) != 0;
    int placed = 0;
    for (int row = 0; row < kTrainSlotCount; ++row) {
        if (ListSelectionArrays.trainRows[std::size_t(row)] == 0) continue;
        const int window = WindowFirstTrain + row;
        if (!grouped) {
            // The step counts the selected rows, not the row numbers: three trains dropped at
            // (200, 100) stand at (200, 100), (210, 114) and (220, 128).
            SetWindowPosition(window, x + kDropCascadeX * placed, y + kDropCascadeY * placed);
            ClampWindowToScreen(window);
            ++placed;
        } else if (!AnyTrainWindowOpen()) {
            // The first train window is placed as well, even when its row is not selected, because
            // it is the group's anchor. Once a train window is open, further rows leave the
            // position as it is.
            SetWindowPosition(window, x, y);
            SetWindowPosition(WindowFirstTrain, x, y);
        }
        (void)OpenWindow(layer, window, 1);
    }
}

void Release(CWindowLayer* layer, int c, int& result) {
    // UpdatePointerState has already let go of a capture whose drag never ran, so such a press
    // ends here as a plain click.
    if (!DragState.dragActive && DragState.capturedControl == 0) {
        if (Control(c).fireOnRelease == 1) result = c;
        return;
    }
    if (DragState.dragActive && DragState.listDrag != 0 &&
        (c == kControlScreenBody || c == kControlMapSurface || IsWindowGroup(c)))
        DropTrains(layer);
}

} // namespace

int UpdatePointerState() {
    PointerStateRecord& p = PointerState;
    const CInputDevices* input = SingletonTable.inputDevices;
    const ProgramHost* program = GetProgramHost();
    // While the program's own window is being moved or sized, buttons and wheel read as untouched.
    const bool sizing = program && program->InSizeMove();
    if (input) {
        p.x = input->cursorScreen.x;
        p.y = input->cursorScreen.y;
    }
    const bool left = !sizing && input && input->ButtonDown(CInputDevices::kButtonLeft);
    const bool right = !sizing && input && input->ButtonDown(CInputDevices::kButtonRight);
    const bool middle = !sizing && input && input->ButtonDown(CInputDevices::kButtonMiddle);
    const int wheel = sizing || !input ? 0 : input->WheelDelta();
    p.wheelKey = wheel > 0 ? kWheelForward : wheel < 0 ? kWheelBackward : 0;
    p.repeatTick = 0;
    if (!left) {
        p.left = p.previousLeft ? kButtonReleased : kButtonUp;
        // A drag that never ran loses its capture in the release frame itself; a running one keeps
        // it until the frame after, when the button reads as up.
        if (p.left == kButtonUp || !DragState.dragActive) DragState.capturedControl = 0;
    } else if (p.previousLeft) {
        p.left = kButtonHeld;
        // The timer restarts at the full period without carrying over what it overshot, so a frame
        // gives at most one tick. With frames of 16 ms the first tick comes on the 32nd held frame
        // and later ones on every 4th.
        if (p.repeatTimer > 0) {
            p.repeatTimer -= PlayState.realFrameMs;
            if (p.repeatTimer <= 0) {
                p.repeatTick = 1;
                p.repeatTimer = kRepeatPeriodMs;
            }
        }
    } else {
        p.left = kButtonPressed;
        if (!DragState.dragActive) p.repeatTimer = kRepeatDelayMs;
    }
    // Builds the same codes as the left button: 1 was down and is now up, 2 has just gone down, 3
    // is still down.
    p.right = (p.previousRight != 0 ? 1 : 0) + 2 * (right ? 1 : 0);
    if (p.left != kButtonUp) p.right = kButtonUp;
    // The real state is kept even when the left button has masked the right one, so a right button
    // pressed during a left hold later reads as held, not as a new press.
    p.previousLeft = left;
    p.previousRight = right;
    p.previousMiddle = middle;
    return p.left == kButtonPressed || p.repeatTick ? 1 : 0;
}

int IsLauncherOfFrontDialog(int control) {
    if (PointerState.left != kButtonPressed) return 0;
    for (const DialogLauncher& launcher : ControlHitRules(control).launchers)
        if (launcher.window == FrontDialog && launcher.control == control) return 1;
    return 0;
}

int HitTestControls(CWindowLayer* layer) {
    (void)UpdatePointerState();
    PointerState.originX = ClientScreenRect.left;
    PointerState.originY = ClientScreenRect.top;
    const int focused = 0; // the text entry's control: the entry windows keep their own focus
    // Cleared each frame, so only the control hit in this frame carries the mark.
    for (UiControlRecord& c : UiControlTable) c.state = 0;

    // Raising comes before the scans, so the same press already reaches the window it brought to
    // the front.
    if (IsWindowOpen(WindowMainBar) && (PointerState.left == kButtonPressed || PointerState.right == kButtonPressed))
        RaiseUnderPointer(layer);

    // A script's command comes as a fired shortcut does.
    if (const int injected = std::exchange(g_injected, 0); injected != 0) return injected;
    if (const int id = ShortcutPass()) return id;
    if (const int id = VisibleShortcutPass()) return id;

    PointerStateRecord& p = PointerState;
    p.previousHovered = p.hovered;
    p.hovered = 0;
    int result = 0;
    bool found = false;
    for (int position = kWindowCount - 1; position >= 0 && !found; --position) {
        const int w = WindowAt(position);
        if (!IsWindowId(w) || !IsWindowOpen(w) || !WindowReachable(w)) continue;
        const WindowRecord& window = Window(w);
        for (int id = window.lastControl; id >= window.firstControl && id > 0; --id) {
            UiControlRecord& c = Control(id);
            if (!Hittable(c) || c.drawn != 1 || c.owner != w || !OnPage(c) || !UnderPointer(c)) continue;
            found = true;
            if (id != focused) c.state = 1;
            p.hovered = id;
            // A right press counts before the wheel and the wheel before the left button. A wheel
            // turn over a control during a drag therefore reports that control, and Hold does not
            // run in that frame.
            if (p.right == kButtonPressed) {
                result = -id;
            } else if (p.wheelKey != 0) {
                result = id;
            } else if (p.left == kButtonReleased) {
                Release(layer, id, result);
            } else if (p.left == kButtonHeld) {
                if (p.repeatTick == 1 && (c.keyFlags & kKeyMouseRepeat)) result = id;
                Hold();
            } else if (p.left == kButtonPressed) {
                Press(id, result);
            }
            break;
        }
    }
    // Keeps a drag going when the pointer has left all controls.
    if (!found && p.left == kButtonHeld) Hold();
    // Any release ends the drag, over a control or not, so that the next
    // press starts afresh; the capture goes with the next frame's update.
    if (p.left == kButtonReleased) {
        DragState.dragActive = 0;
        DragState.listDrag = 0;
    }
    return result;
}

void InjectCommand(int32_t id) { g_injected = id; }

// The remembered button states go too, so a button held down across a reset reads as newly pressed
// in the next update.
void ResetPointerState() {
    PointerState = PointerStateRecord{};
    DragState = DragStateRecord{};
    g_injected = 0;
}
