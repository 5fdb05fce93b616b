#pragma once
// Relative install paths. The game opens much of its install data by paths
// written the Windows way relative to its current folder
// ("Graphics\nowload\load01a.tga", "data\gtjpn.dat", "DATA\COASTLINE.DAT");
// start-up makes the game's root folder that folder. Here that folder is
// kept by the game itself, apart from the process's working directory.
#include <string>
#include <string_view>

// The folder relative game paths resolve against (with a trailing '/');
// until SetGameCurrentFolder is called it is the game's root folder
// (installed-product record, else the program's folder, else the working
// directory).
std::string GetGameCurrentFolder();
// Sets the folder (tests, start-up). An empty folder returns to the default.
void SetGameCurrentFolder(std::string_view folder);
// Resolves a relative game path (either separator, any letter case) to an
// existing file's native path, or to the native path where it would be.
// Absolute paths are taken as they are. Returns 0 for paths that would leave
// the folder ("..").
[[nodiscard]] int ResolveGameFile(std::string_view path, std::string& native);
