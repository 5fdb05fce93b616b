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

// The settings files the game keeps in its install data ("data\option.dat",
// "data\shortcut.dat") are read and written through these. An installed game
// may be read-only: a file that cannot be written there is kept in the
// player's configuration folder instead (os::GetUserConfigFolder, under its
// own name), and read from there while that copy exists.
//
// The native path to read the settings file from: the user's copy when there
// is one, else the install place. 0 when neither can be named.
[[nodiscard]] int ResolveSettingsFileToRead(std::string_view path, std::string& native);
// Writes the settings file through `write` (true when the file was written):
// at the install place, where a user's copy left from before is then
// removed; where that fails while the install folder is there (it cannot
// be written), in the player's configuration folder. 1 with the place written in
// `native`, 0 when neither could be written.
[[nodiscard]] int WriteSettingsFile(std::string_view path, bool (*write)(const std::string&), std::string& native);
