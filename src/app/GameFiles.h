#pragma once
// Whole games from the command line: the first shipped new game, opening a
// game file into the built world and starting its session, and saving the
// running game. Each goes through the same load and save paths as the
// player's commands.
#include <string>
#include <string_view>

// A path named on the command line made absolute against the current
// folder (the saved-game writer needs the target's folder).
std::string CommandLinePath(std::string_view path);

// The path of the first entry of the new-game list (the install data's
// new-game folder); 0 when the list is empty. Each file of the folder that
// is refused or damaged is named in the log with what is wrong; when the
// first shipped new game is not the one taken, the log says why and which
// file is taken instead.
[[nodiscard]] int FindFirstNewGame(std::string& path);

// The one road from a game file to a started session, shared by OpenGameFile
// and the title window: loads the file into the built world and starts the
// game session. A saved game of the player (savedGame) reports a failure in
// a message box and has the options applied before the session starts; a
// new-game file loads without a box unless showFailure asks for one. 1 on
// success; 0 when the load was refused, which leaves the game as it was.
[[nodiscard]] int LoadAndStartGame(std::string_view path, bool savedGame, bool showFailure = false);

// Loads a saved game or new-game file into the world (which must be built)
// and starts the game session; the frame loop then goes from the title to
// the game. On failure the game is left at the title, nothing of the file
// is kept, and `message` holds the reason the save layer gives; with
// showFailure the reason is also shown in the failure box of the player's
// open command (a run with a window, where the player would not see the
// terminal).
[[nodiscard]] int OpenGameFile(std::string_view path, std::string& message, bool showFailure = false);

// Saves the running game to the path, replacing a file there only by a
// complete new one. On failure `message` holds the reason.
[[nodiscard]] int SaveGameFile(std::string_view path, std::string& message);
