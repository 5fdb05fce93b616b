#include "app/GameFiles.h"

#include "core/DataFolders.h"
#include "core/GameInfo.h"
#include "core/SingletonTable.h"
#include "platform/os/AsciiText.h"
#include "platform/os/FreedMemory.h"
#include "platform/os/Log.h"
#include "platform/os/Path.h"
#include "save/SaveLoad.h"
#include "sim/PlayState.h"
#include "ui/ApplyOptions.h"
#include "ui/GameFileCommands.h"
#include "ui/NewGameList.h"
#include "ui/WindowLayer.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"

namespace {

CSaveLoad* HeldController() {
    SaveLoadHolder* holder = SingletonTable.saveLoad;
    return holder ? holder->saveLoad : nullptr;
}

// The controller's message on one line: its line breaks (and the blank
// lines between its parts) become single spaces.
// The file name of the first shipped new game, which a headless run plays.
constexpr std::string_view kFirstNewGameName = "NEWGAME01.kvd";

std::string HeldMessage(const CSaveLoad& controller, std::string_view fallback) {
    const char* text = controller.GetMessages().GetText();
    if (!text || !*text) return std::string(fallback);
    std::string line;
    bool inBreak = false;
    for (const char* c = text; *c; ++c) {
        const bool lineBreak = *c == '\r' || *c == '\n';
        if (lineBreak || (inBreak && *c == ' ')) {
            inBreak = true;
            continue;
        }
        if (inBreak && !line.empty()) line += ' ';
        inBreak = false;
        line += *c;
    }
    return line;
}

// The windows' game-file commands: the held controller's (0 when it has
// gone), and the load that starts a session.
class HeldGameFiles final : public GameFileCommands {
public:
    int OfferSaveBeforeNewGame() override {
        CSaveLoad* controller = HeldController();
        return controller ? controller->OfferSaveBeforeNewGame() : 0;
    }
    int OfferSaveBeforeOpen() override {
        CSaveLoad* controller = HeldController();
        return controller ? controller->OfferSaveBeforeOpen() : 0;
    }
    int ChooseGameToOpen(std::string* path) override {
        CSaveLoad* controller = HeldController();
        return controller ? controller->OnOpen(0, path) : 0;
    }
    int CloseGame() override {
        CSaveLoad* controller = HeldController();
        return controller ? controller->OnCloseGame() : 0;
    }
    int SaveGame() override {
        CSaveLoad* controller = HeldController();
        return controller ? controller->OnSave(1, nullptr) : 0;
    }
    int LoadAndStartGame(std::string_view path, bool savedGame) override { return ::LoadAndStartGame(path, savedGame); }
};
HeldGameFiles g_heldGameFiles;

// The windows reach the commands through the seam (put in before the
// program starts) while a controller is held.
struct GameFilesLookup {
    GameFilesLookup() {
        SetGameFilesLookup([]() -> GameFileCommands* { return HeldController() ? &g_heldGameFiles : nullptr; });
    }
};
const GameFilesLookup g_gameFilesLookup;

} // namespace

std::string CommandLinePath(std::string_view path) {
    std::string current;
    if (path.empty() || os::IsAbsolutePath(path) || !os::GetCurrentFolder(current)) return std::string(path);
    return os::JoinPath(current, path);
}

int FindFirstNewGame(std::string& path) {
    // A list of its own: the run's list belongs to the new-game window, and
    // only the first entry's path is wanted here. Its scan names every file
    // of the folder it refuses or finds damaged.
    CNewGameList list;
    const bool found = list.Scan(1) && list.GetEntryCount() > 0;
    std::string folder;
    const bool haveFolder = GetNewGameFolder(folder);
    if (!found) {
        KV_LOG_WARN("newgame", "the new-game folder %s holds no new game that can be opened",
            haveFolder ? folder.c_str() : "(none)");
        return 0;
    }
    const std::string taken = list.GetEntry(0).GetPath();
    if (!os::EqualsNoCase(os::FileNamePart(taken), kFirstNewGameName)) {
        // The first shipped new game is not the one opened: it is named, and
        // why, beside the one taken instead.
        std::vector<os::FindEntry> onDisk;
        if (haveFolder) (void)os::FindFiles(os::JoinPath(folder, "*"), onDisk);
        std::string first = os::JoinPath(folder, kFirstNewGameName), why = "is not there";
        for (const os::FindEntry& entry : onDisk)
            if (os::EqualsNoCase(entry.name, kFirstNewGameName)) {
                first = os::JoinPath(folder, entry.name);
                why = NewGameFileFault(first);
                if (why.empty()) why = "is not a new game";
                break;
            }
        KV_LOG_WARN(
            "newgame", "the first new game %s %s; %s is opened instead", first.c_str(), why.c_str(), taken.c_str());
    }
    path = taken;
    return 1;
}

int LoadAndStartGame(std::string_view path, bool savedGame, bool showFailure) {
    CSaveLoad* controller = HeldController();
    if (!controller) return 0;
    if (savedGame) {
        if (!controller->LoadFile(path, 1)) return 0;
        ApplyOptions(SingletonTable.windowLayer);
    } else if (!controller->LoadFile(path, showFailure ? 1 : 0)) {
        return 0;
    }
    StartGameSession();
    // What reading the file staged and freed goes back.
    os::ReturnFreedMemory();
    return 1;
}

int OpenGameFile(std::string_view path, std::string& message, bool showFailure) {
    CSaveLoad* controller = HeldController();
    if (!controller) {
        message = "the world is not built; no game can be opened";
        return 0;
    }
    const std::string native = CommandLinePath(path);
    if (!LoadAndStartGame(native, false, showFailure)) {
        message = HeldMessage(*controller, "the game could not be opened: " + native);
        return 0;
    }
    // The game runs at once, as at the end of the title window's opening: a
    // new game unpaused, a saved game paused or not as it was saved.
    GameInfo.gameRunning = 1;
    PlayState.openingHold = 0;
    if (GameInfo.newGameFlag == 1) PlayState.pauseFlag = 0;
    PlayState.suspended = 0;
    // A new game's opening ends by showing the main bar, where the player
    // starts, and the bar's first frame places the menu windows under their
    // buttons, as after a new game started from the title (a new-game file
    // holds no places of its own); a saved game comes back with its windows
    // as they were left.
    if (GameInfo.newGameFlag == 1) {
        (void)OpenWindow(SingletonTable.windowLayer, WindowMainBar, 1);
        MainBarLayoutRequest = 1;
    }
    // The load's time is not the first game frame's.
    ResetFrameTimer();
    message.clear();
    return 1;
}

int SaveGameFile(std::string_view path, std::string& message) {
    CSaveLoad* controller = HeldController();
    if (!controller || !GameInfo.gameRunning) {
        message = "no game is running; nothing was saved";
        return 0;
    }
    const std::string native = CommandLinePath(path);
    // A folder that is not there is said as it is, before anything is
    // prepared for the save.
    const std::string folder(os::FolderPart(native));
    if (!folder.empty() && !os::DirectoryExists(folder)) {
        message = "the folder does not exist: " + folder;
        return 0;
    }
    PrepareGameForSave();
    if (!controller->SaveToPath(native, 0)) {
        message = HeldMessage(*controller, "the game could not be saved: " + native);
        return 0;
    }
    message.clear();
    return 1;
}
