#pragma once
// The folder layer: every file the game reads from its installation or writes
// for the user is found through these functions.
//
// The root of the game (and of each kit) comes from the installed-product
// records, else from the program's own folder, else from the current folder.
// The install data, the user folder and the user's sub-folders hang below it:
//
//   product root 0 (the game)      root
//   product root 1, 2, 3           root + "Works_Loco", "Works_Land", "Works_Schedule"
//   install data of product i      product root i + "Data"
//   user folder                    root of the game + "User"
//   music, movies, pictures        user folder + "Bgm", "Movie", "Photo"
//   user data, user maps           user folder + "Data", "Map"
//   new maps, new games            install data of the game + "NEWMAP", "NEWGAME"
//
// Names are matched case-insensitively on disk, so an install tree with
// "data/" works as well as one with "Data/". A folder is returned only when it
// exists (nothing here creates folders); every folder returned uses '/' and
// ends with '/'. Getters answer 1 and fill the out string, or answer 0 and
// leave it untouched.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Root folder of a product (0 the game, 1-3 the kits; -1 counts as 0).
[[nodiscard]] int GetProductRootFolder(int index, std::string& out);
// The "Data" folder of a product's root.
[[nodiscard]] int GetInstallDataFolder(int index, std::string& out);

[[nodiscard]] int GetUserFolder(std::string& out);
[[nodiscard]] int GetUserBgmFolder(std::string& out);
[[nodiscard]] int GetMovieFolder(std::string& out);
[[nodiscard]] int GetPhotoFolder(std::string& out);
[[nodiscard]] int GetUserDataFolder(std::string& out); // saved games, the play list, the work file
[[nodiscard]] int GetUserMapFolder(std::string& out);
[[nodiscard]] int GetNewMapFolder(std::string& out);
[[nodiscard]] int GetNewGameFolder(std::string& out);

// The folder of the program's own file, with a trailing '/'.
[[nodiscard]] int GetExeFolder(std::string& out);

// 1 when the path names an existing entry that is not a folder.
int FileExists(std::string_view path);
// 1 when the path (a trailing separator allowed) names an existing folder.
int DirectoryExists(std::string_view path);
// Unifies the separators to '/', matches the components on disk, adds the
// trailing '/', and answers 1 only when the result is an existing folder (the
// path is then replaced by it; on 0 it is left as it was).
[[nodiscard]] int NormalizeFolderPath(std::string& path);
// Takes the file name out of a path typed by the user: blanks around it are
// trimmed, the part after the last separator ('\' or '/') is taken, and it is
// refused when it is empty, contains any of \/:*?"<>| or a control
// character, or consists of dots alone ("." and ".." name folders).
[[nodiscard]] int ExtractFileName(std::string_view path, std::string& name);
// Sets or clears the read-only attribute (the owner's write permission here;
// the hidden attribute has no counterpart and is ignored). 0 when the path is
// empty or its status cannot be read.
[[nodiscard]] int SetFileAttributeFlags(std::string_view path, int readOnly, int hidden);

// Names (without folder) of the "*.wav" files of the music folder, the "*.map"
// files of the new-maps folder and the "*.kvd" files of the new-games folder,
// sorted by name. Folders whose names match are not listed. 1 when the
// pattern matched anything (a matching folder counts), else 0 (also when the
// folder is missing).
[[nodiscard]] int FindUserMusicFiles(std::vector<std::string>& out);
[[nodiscard]] int FindNewMapFiles(std::vector<std::string>& out);
[[nodiscard]] int FindNewGameFiles(std::vector<std::string>& out);

// --- how the root and the user folder are chosen ---

// The places a root can come from. An empty text is a place that is not
// available (no record directory, the program's folder cannot be read ...).
struct RootCandidates {
    bool recordFound = false;    // the product's record was found
    std::string recordDirectory; // its "Directory" value
    std::string exeFolder;       // the program's own folder
    std::string currentFolder;   // the current folder
};
// Checks that a folder exists and turns it into its final form (the signature
// of NormalizeFolderPath, which the getters pass).
using FolderCheck = std::function<int(std::string& folder)>;

// The root: the record's directory when the record was found and the folder
// exists, else the program's folder, else the current folder; 0 when none
// exists.
[[nodiscard]] int PickRootFolder(const RootCandidates& candidates, const FolderCheck& check, std::string& out);
// The user folder: the first existing "User" folder below the record's
// directory (only when the record was found), the program's folder and the
// current folder, in that order.
[[nodiscard]] int PickUserFolder(const RootCandidates& candidates, const FolderCheck& check, std::string& out);
