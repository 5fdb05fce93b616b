// The file dialog under SDL2: SDL has none, and the window layer's own
// dialog with its preview does not exist yet, so a dialog cannot be created.
#include "platform/sdl/SdlBackends.h"

namespace sdl {
namespace {

class NoFileDialog final : public shell::FileDialogBackend {
public:
    int Show(const shell::FileDialogRequest& /*request*/, std::string& /*path*/) override {
        return shell::kFileDialogFailed;
    }
};

} // namespace

std::unique_ptr<shell::FileDialogBackend> CreateFileDialogBackend() { return std::make_unique<NoFileDialog>(); }

} // namespace sdl
