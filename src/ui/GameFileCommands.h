#pragma once
// What the windows ask of the game files without depending on the save
// layer: the question whether to save a game in progress first, the open
// dialog, closing and saving the running game, and loading a file into the
// built world to start its session. The program's own answers come from
// app/GameFiles.cpp, put in before it starts; the windows reach them through
// CurrentGameFiles, which is null while there is no saved-game controller
// (every command would do nothing).
#include <string>
#include <string_view>

class GameFileCommands {
public:
    virtual ~GameFileCommands() = default;

    // Before a new game or an opened file replaces a game in progress: the
    // question whether to save it first. 1 to go on (saved, not wanted, or
    // no game in progress), 0 to stay in the game.
    [[nodiscard]] virtual int OfferSaveBeforeNewGame() = 0;
    [[nodiscard]] virtual int OfferSaveBeforeOpen() = 0;
    // The open dialog: 1 with the chosen saved game's path in path.
    [[nodiscard]] virtual int ChooseGameToOpen(std::string* path) = 0;
    // Closes the running game (asking to save it first); 1 when it closed.
    [[nodiscard]] virtual int CloseGame() = 0;
    // Saves the running game to its file (asking for one when it has none);
    // 1 when it was saved.
    [[nodiscard]] virtual int SaveGame() = 0;
    // Loads a new-game file or a saved game of the player (savedGame) and
    // starts its session; 1 on success, 0 with the game as the load left it.
    [[nodiscard]] virtual int LoadAndStartGame(std::string_view path, bool savedGame) = 0;
};

// The game-file commands, or null while there is no saved-game controller.
GameFileCommands* CurrentGameFiles();
// How to reach them; the program's code puts it in before it starts.
void SetGameFilesLookup(GameFileCommands* (*lookup)());
