// The SDL2 backend of the message boxes.
//
// SDL shows a box on X11 from a child process of the thread that asks (and
// through a helper program on Wayland) and waits for it; abandoning the box
// ends those children, which makes SDL report the box as failed.
#include "platform/os/Log.h"
#include "platform/sdl/SdlBackends.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace sdl {
namespace {

using namespace shell;

class SdlMessageBoxBackend final : public MessageBoxBackend {
public:
    void Abandon() override {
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
        showingThread_ = ::gettid();
        const int answer = ShowBox(request);
        showingThread_ = 0;
        return answer;
    }

private:
    std::atomic<pid_t> showingThread_{0};

    static int ShowBox(const MessageBoxRequest& request) {
        int ids[3];
        const int count = MessageBoxButtons(request.type, ids);
        const bool hasCancel = count == 3;

        SDL_MessageBoxButtonData buttons[3] = {};
        for (int i = 0; i < count; ++i) {
            buttons[i].buttonid = ids[i];
            buttons[i].text = MessageBoxButtonName(ids[i]);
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
