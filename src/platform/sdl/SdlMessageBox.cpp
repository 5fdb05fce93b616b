// The SDL2 backend of the message boxes.
//
// Over the game's view the box is the shell's own panel (MessageBoxView),
// drawn with the game's fonts, so its text shows whole in every language.
// Where there is no view to put it over (before the window stands, or over
// another of the shell's panels), SDL shows the box: on X11 from a child
// process of the thread that asks (and through a helper program on Wayland)
// and waits for it; abandoning the box ends those children, which makes SDL
// report the box as failed.
#include "platform/os/Log.h"
#include "platform/sdl/SdlBackends.h"
#include "platform/shell/MessageBoxView.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace sdl {
namespace {

using namespace shell;

class SdlMessageBoxBackend final : public MessageBoxBackend {
public:
    void Abandon() override {
        {
            std::lock_guard<std::mutex> guard(viewLock_);
            if (view_) {
                view_->Abandon();
                return;
            }
        }
        const pid_t thread = showingThread_.load();
        if (thread == 0) return;
        // The children the showing thread started: the box's own process.
        std::ifstream children("/proc/self/task/" + std::to_string(thread) + "/children");
        for (long pid = 0; children >> pid;) {
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), SIGTERM) == 0)
                KV_LOG_INFO("msgbox", "ended the box's process %ld", pid);
        }
    }

    int Show(const MessageBoxRequest& request) override {
        if (MessageBoxFitsOverView()) {
            MessageBoxView view(request);
            SetView(&view);
            const bool shown = RunMessageBoxOverView(view);
            SetView(nullptr);
            if (shown) return view.Result();
        }
        showingThread_ = ::gettid();
        const int answer = ShowBox(request);
        showingThread_ = 0;
        return answer;
    }

private:
    void SetView(MessageBoxView* view) {
        std::lock_guard<std::mutex> guard(viewLock_);
        view_ = view;
    }

    std::atomic<pid_t> showingThread_{0};
    std::mutex viewLock_;
    MessageBoxView* view_ = nullptr;

    static int ShowBox(const MessageBoxRequest& request) {
        int ids[3];
        const int count = MessageBoxButtons(request.type, ids);
        const bool hasCancel = count == 3;

        SDL_MessageBoxButtonData buttons[3] = {};
        std::string captions[3];
        for (int i = 0; i < count; ++i) {
            captions[i] = MessageBoxButtonCaption(ids[i]);
            buttons[i].buttonid = ids[i];
            buttons[i].text = captions[i].c_str();
            buttons[i].flags = 0;
            if (i == 0) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
            // Escape means Cancel where there is one, and OK on a lone OK.
            if (ids[i] == kMessageBoxIdCancel || (count == 1 && i == 0))
                buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        }

        Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
        switch (request.type & kMessageBoxIconMask) {
        case kMessageBoxIconStop: flags = SDL_MESSAGEBOX_ERROR; break;
        case kMessageBoxIconExclamation: flags = SDL_MESSAGEBOX_WARNING; break;
        default: break;
        }
#if SDL_VERSION_ATLEAST(2, 0, 12)
        flags |= SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
#endif

        SDL_MessageBoxData data{};
        data.flags = flags;
        data.window = nullptr;
        data.title = request.caption.c_str();
        data.message = request.text.c_str();
        data.numbuttons = count;
        data.buttons = buttons;

        int chosen = -1;
        if (SDL_ShowMessageBox(&data, &chosen) != 0) {
            KV_LOG_ERROR("msgbox", "cannot show a message box: %s", SDL_GetError());
            return 0;
        }
        // Closing the box without a button counts as Cancel where there is
        // one, and as the last button (No, or OK) otherwise.
        if (chosen < 0) chosen = hasCancel ? kMessageBoxIdCancel : ids[count - 1];
        return chosen;
    }
};

} // namespace

std::unique_ptr<shell::MessageBoxBackend> CreateMessageBoxBackend() { return std::make_unique<SdlMessageBoxBackend>(); }

} // namespace sdl
