// Kelvoria's entry point.
//
// The game itself is not built yet: the program reads its installed-product
// records and its version block, probes the processor, resolves its folders
// the way the game will, prints them and exits.
#include "app/CpuFeatures.h"
#include "app/DataFolders.h"
#include "app/InstalledProducts.h"
#include "app/VersionInfo.h"

#include <cstdio>
#include <string>

namespace {

void PrintFolder(const char* label, int (*getter)(std::string&)) {
    std::string folder;
    if (getter(folder))
        std::printf("  %-22s %s\n", label, folder.c_str());
    else
        std::printf("  %-22s (missing)\n", label);
}

void PrintProductRoot(const char* label, int index) {
    std::string folder;
    if (GetProductRootFolder(index, folder))
        std::printf("  %-22s %s\n", label, folder.c_str());
    else
        std::printf("  %-22s (not installed)\n", label);
}

} // namespace

int main() {
    CInstalledProducts products(1);
    SetAppInstalledProducts(&products);
    CVersionInfo version(nullptr);
    DetectCpuFeatures();

    std::printf("%s %s\n", GetVersionProductName(&version).c_str(), FormatVersionText(&version).c_str());
    const CCpuFeatures& cpu = GetCpuFeatures();
    std::printf("Processor: MMX %d, SSE %d, SSE2 %d\n", cpu.mmx, cpu.sse, cpu.sse2);
    std::printf("Folders:\n");
    PrintFolder("program", GetExeFolder);
    PrintProductRoot("game root", 0);
    PrintProductRoot("vehicle kit", 1);
    PrintProductRoot("map kit", 2);
    PrintProductRoot("timetable kit", 3);
    PrintFolder("install data", [](std::string& out) { return GetInstallDataFolder(0, out); });
    PrintFolder("new maps", GetNewMapFolder);
    PrintFolder("new games", GetNewGameFolder);
    PrintFolder("user", GetUserFolder);
    PrintFolder("user data", GetUserDataFolder);
    PrintFolder("music", GetUserBgmFolder);
    PrintFolder("movies", GetMovieFolder);
    PrintFolder("pictures", GetPhotoFolder);
    std::printf("\nThe game itself is not built yet: there is no window, map, train or sound so far.\n");

    SetAppInstalledProducts(nullptr);
    return 0;
}
