/*
 * Asks the registered windowed backend for the driver names and returns empty ones without it.
 */
#include "platform/sysinfo/MediaDrivers.h"

#include "platform/shell/Backend.h"

namespace sysinfo {

MediaDrivers ReadMediaDrivers() {
    shell::WindowedBackend* backend = shell::GetWindowedBackend();
    return backend ? backend->ReadMediaDrivers() : MediaDrivers{};
}

} // namespace sysinfo
