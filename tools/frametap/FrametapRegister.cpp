// frametap.rgf: registers (" /R") or unregisters (" /U") the capture plug-in
// in the class registry of this user. The plug-in is the "frametap.ax" of the
// install folder, the folder above the install data folder this program lies
// in; no other library is loaded. Exit code 0 on success, 1 when the plug-in
// could not be loaded or its entry point failed, 2 for a wrong argument.
#include "platform/media/ComObject.h"
#include "shared/CaptureIds.h"

#include <cstdio>
#include <dlfcn.h>
#include <limits.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
using ServerFunction = media::Result (*)();

// The install folder: two levels above this program's own path.
bool InstallFolder(std::string& out) {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return false;
    std::string path(self, size_t(n));
    for (int level = 0; level < 2; ++level) {
        const size_t slash = path.find_last_of('/');
        if (slash == std::string::npos || slash == 0) return false;
        path.resize(slash);
    }
    out = path + "/";
    return true;
}

// " /R" and "/R" alike; the letter in either case.
char Switch(std::string_view arg) {
    while (!arg.empty() && arg.front() == ' ') arg.remove_prefix(1);
    if (arg.size() != 2 || (arg[0] != '/' && arg[0] != '-')) return 0;
    const char c = arg[1];
    return (c == 'R' || c == 'r') ? 'R' : (c == 'U' || c == 'u') ? 'U' : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: frametap.rgf /R | /U\n");
        return kExitUsage;
    }
    const char which = Switch(argv[1]);
    if (!which) {
        std::fprintf(stderr, "frametap.rgf: unknown switch \"%s\" (use /R or /U)\n", argv[1]);
        return kExitUsage;
    }
    std::string folder;
    if (!InstallFolder(folder)) {
        std::fprintf(stderr, "frametap.rgf: cannot find the install folder\n");
        return kExitFailed;
    }
    const std::string library = folder + kCaptureFilterLibrary;
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "frametap.rgf: cannot load %s: %s\n", library.c_str(), ::dlerror());
        return kExitFailed;
    }
    const char* symbol = which == 'R' ? "DllRegisterServer" : "DllUnregisterServer";
    auto entry = reinterpret_cast<ServerFunction>(::dlsym(handle, symbol));
    if (!entry) {
        std::fprintf(stderr, "frametap.rgf: %s lacks %s\n", library.c_str(), symbol);
        return kExitFailed;
    }
    const media::Result r = entry();
    if (media::Failed(r)) {
        std::fprintf(stderr, "frametap.rgf: %s failed (0x%08X)\n", symbol, unsigned(r));
        return kExitFailed;
    }
    return kExitOk;
}
