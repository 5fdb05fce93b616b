// The file dialog under SDL2: SDL has none, so the shell's own modal dialog
// runs over the view host's still picture (shell/FileDialogView.h).
#include "platform/sdl/SdlBackends.h"
#include "platform/shell/FileDialogView.h"

namespace sdl {
namespace {

class ShellFileDialog final : public shell::FileDialogBackend {
public:
    int Show(const shell::FileDialogRequest& request, std::string& path) override {
        return shell::RunFileDialogModal(request, path);
    }
};

} // namespace

std::unique_ptr<shell::FileDialogBackend> CreateFileDialogBackend() { return std::make_unique<ShellFileDialog>(); }

} // namespace sdl
