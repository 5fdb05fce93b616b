#pragma once
// The one machine the system-information tests describe: the same machine the
// machine-facts tests write as files, so that its texts are known in advance
// and the same on every computer. It has no open video or audio driver (a
// headless run); WithOpenDrivers adds the drivers and the display's name.
#include "app/DxDiagReader.h"

#include <memory>

namespace kvtest {

inline MachineDescription FixedMachine() {
    MachineDescription d;
    d.machine.hostName = "testbox";
    d.machine.kernelName = "Linux";
    d.machine.kernelRelease = "6.1.0-18-amd64";
    d.machine.osName = "Debian GNU/Linux 12 (bookworm)";
    d.machine.systemManufacturer = "Maker Inc.";
    d.machine.systemModel = "Model 7";
    d.machine.biosVendor = "BIOS Co.";
    d.machine.biosVersion = "1.2.3";
    d.machine.biosDate = "01/02/2023";
    d.machine.processor = {"Fast Chip", 2};
    d.machine.memory = {true, 4096ull << 20, 1024ull << 20, 1024ull << 20, 512ull << 20};
    d.media.libraryVersion = "2.0.0";
    d.displayMemoryBytes = 256ull << 20;
    d.displayWidth = 1280;
    d.displayHeight = 800;
    d.displayBits = 32;
    d.displayRefreshRate = 60;
    return d;
}

// The fixed machine as a desktop session shows it.
inline MachineDescription WithOpenDrivers(MachineDescription d) {
    d.media.videoDriver = "x11";
    d.media.audioDriver = "pulseaudio";
    d.media.displayName = "Panel 24";
    return d;
}

// A provider factory that serves the tree, the way the system information
// and the reader take their diagnostics.
inline DxDiagProviderFactory ServeDxDiagTree(std::shared_ptr<DxDiagMemoryContainer> root) {
    return [root] { return std::make_unique<DxDiagMemoryProvider>(root); };
}

} // namespace kvtest
