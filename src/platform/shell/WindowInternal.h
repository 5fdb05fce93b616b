#pragma once
// Pieces shared by the window backends and the pump; not for game code.
#include "platform/shell/Window.h"

#include <cstdint>
#include <memory>
#include <string>

namespace shell::detail {

// What both window backends share: the handler, and the reactions to the
// events that come through the pump's own queue.
class MainWindowBase : public Window {
public:
    MainWindowBase();
    ~MainWindowBase() override;

    void SetHandler(WindowHandler* handler) override { handler_ = handler; }
    void PostSystemCommand(SystemCommand command) override;

    // The user asked to close: the close system command, then (when the
    // handler did not consume it) the close event.
    void DeliverClose();
    // A system command from the queue: the handler may consume it; else it
    // is carried out.
    void DeliverSystemCommand(SystemCommand command);
    virtual void DeliverActivate(bool active) = 0;
    void DeliverDisplayChange(int32_t width, int32_t height, int32_t bitsPerPixel);
    void DeliverPaint();
    // A focused, shown edit control of the view host takes the key instead
    // of the handler. modifiers: KeyModifier bits (EditControl.h).
    void DeliverKey(int gameKeyCode, bool repeat, uint32_t modifiers = 0);

protected:
    // Tells the handler about a moved client area (OnMove, not while
    // minimised) and then a new client size or show state (OnSize) since the
    // last report; the first report always comes. Both backends call it
    // after every change they make or learn of, so a change is reported
    // once however it is noticed.
    void ReportChanges();
    // Tells the input and the handler that the application became active
    // (activation, then focus) or inactive (input loses its devices, then
    // deactivation and focus loss).
    void ReportActivation(bool active);

    WindowHandler* handler_ = nullptr;

private:
    bool reported_ = false;
    Point lastOrigin_;
    bool lastMinimized_ = false;
    int32_t lastWidth_ = 0, lastHeight_ = 0;
};

// The window the pump's queued events go to (the newest live one).
MainWindowBase* CurrentMainWindow();

// Queue entries other than tasks, posted from the main thread or others.
void PostClose();
void PostActivate(bool active);
void PostDisplayChange(int32_t width, int32_t height, int32_t bitsPerPixel);
void PostKey(int gameKeyCode, bool repeat, uint32_t modifiers = 0);
void PostSystemCommandFor(SystemCommand command);
// Marks a paint as due; paints are coalesced and come after everything else.
void RequestPaint();
// Drops a paint that is due (the window went away or became hidden).
void CancelPaint();

// Puts the headless desktop back to its defaults.
void ResetHeadlessDesktop();

} // namespace shell::detail
