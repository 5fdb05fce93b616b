// The SDL2 backend of the message boxes.
#include "platform/os/Log.h"
#include "platform/sdl/SdlBackends.h"

#include <SDL.h>

namespace sdl {
namespace {

using namespace shell;

class SdlMessageBoxBackend final : public MessageBoxBackend {
public:
    int Show(const MessageBoxRequest& request) override {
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
