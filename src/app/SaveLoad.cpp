/*
 * Puts the quit questions to the player and keeps the running game's scenario and names in a short
 * text file. Both questions are built in a MessageBuffers, and the sound stops only once the
 * answer lets the program quit. SaveWorkFile writes fields of GameInfo one to a line and
 * LoadWorkFile reads them back in that order, so the two must change together. The file serves one
 * load: LoadWorkFile deletes it whether or not its contents were accepted.
 */
#include "app/SaveLoad.h"

#include "app/DataFolders.h"
#include "app/GameInfo.h"
#include "app/LifecycleTrace.h"
#include "app/MessageBuffers.h"
#include "app/SingletonTable.h"
#include "platform/os/Path.h"
#include "platform/shell/MessageBox.h"
#include "sound/GameSound.h"

#include <cstdlib>
#include <fstream>

#include <unistd.h>

namespace {

// The controller's texts used here: the operation names, the button names
// and the quit questions.
constexpr const char* kTextQuit = "終了";
constexpr const char* kTextYes = "はい";
constexpr const char* kTextNo = "いいえ";
constexpr const char* kTextCancel = "キャンセル";
constexpr const char* kCaptionPattern = "%1";
constexpr const char* kOfferSaveOnQuit =
    "終了する前に保存を行いますか？%n%n    %1 ボタンで保存して終了します。%n    %2 ボタンで保存せずに終了します。%n"
    "    %3 ボタンでゲームに戻ります。";
constexpr const char* kConfirmQuit = "終了してよろしいですか？";

void StopSound() {
    if (SingletonTable.gameSound)
        SingletonTable.gameSound->StopAllPlayers();
}

// The first line of the work file. LoadWorkFile refuses a file that starts otherwise, so a change
// to the lines that follow needs a new text here.
constexpr const char* kWorkFileMagic = "KVWORK 1";

} // namespace

CSaveLoad::CSaveLoad() { TraceLifecycle("+CSaveLoad"); }

CSaveLoad::~CSaveLoad() { TraceLifecycle("-CSaveLoad"); }

void CSaveLoad::Init(shell::Window* window) { mainWindow = window; }

void CSaveLoad::SaveSettings() {}

int CSaveLoad::ConfirmQuit() {
    MessageBuffers messages;
    messages.FormatMessageTitle(kCaptionPattern, {os::MessageArg(kTextQuit)});
    messages.FormatMessageText(kConfirmQuit);
    const int answer = messages.ShowMessageBox(shell::kMessageBoxYesNo, true);
    if (answer != shell::kMessageBoxIdYes)
        return 0;
    StopSound();
    return 1;
}

int CSaveLoad::OfferSaveOnQuit() {
    MessageBuffers messages;
    messages.FormatMessageTitle(kCaptionPattern, {os::MessageArg(kTextQuit)});
    // The button names fill %1 to %3 in this order, which must match the order in which the
    // question explains them.
    messages.FormatMessageText(kOfferSaveOnQuit,
                               {os::MessageArg(kTextYes), os::MessageArg(kTextNo), os::MessageArg(kTextCancel)});
    const int answer = messages.ShowMessageBox(shell::kMessageBoxYesNoCancel, true);
    if (answer == shell::kMessageBoxIdNo) {
        StopSound();
        return 1;
    }
    // Saving first needs the save dialog, which does not exist yet: the
    // answer "yes" keeps the game running as a cancelled dialog would.
    return 0;
}

int GetWorkFilePath(std::string& out) {
    std::string folder;
    if (!GetUserDataFolder(folder))
        return 0;
    out = os::JoinPath(folder, kWorkFileName);
    return 1;
}

int SaveWorkFile() {
    std::string path;
    if (!GetWorkFilePath(path))
        return 0;
    // The flag set at the end of an earlier save is cleared before the file is replaced.
    if (FileExists(path))
        SetFileAttributeFlags(path, 0, 1);
    // Written beside the target and moved over it, so a failed write never
    // leaves half a file.
    std::string folder(path.substr(0, path.find_last_of('/') + 1));
    std::string temp;
    // Only the new file's name is needed: the descriptor is closed and the stream opens the file
    // again by its path.
    const int fd = os::CreateTempFileIn(folder, temp);
    if (fd < 0)
        return 0;
    ::close(fd);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << kWorkFileMagic << '\n'
            << GameInfo.scenarioNumber << '\n'
            << GameInfo.newGameFlag << '\n'
            << GameInfo.gameName << '\n'
            << GameInfo.cityName << '\n'
            << GameInfo.companyName << '\n';
        // Buffered text may fail only when it is written out, so the flush has to come before the
        // test.
        out.flush();
        if (!out) {
            os::RemoveFile(temp);
            return 0;
        }
    }
    if (!os::ReplaceFile(temp, path)) {
        os::RemoveFile(temp);
        return 0;
    }
    return SetFileAttributeFlags(path, 1, 1) ? 1 : 0;
}

int LoadWorkFile() {
    std::string path;
    if (!GetWorkFilePath(path))
        return 0;
    int result = 0;
    {
        // All six lines go into locals first, so a file that is cut short leaves GameInfo as it
        // was.
        std::ifstream in(path, std::ios::binary);
        std::string magic, scenario, newGame, game, city, company;
        if (in && std::getline(in, magic) && magic == kWorkFileMagic && std::getline(in, scenario) &&
            std::getline(in, newGame) && std::getline(in, game) && std::getline(in, city) &&
            std::getline(in, company)) {
            GameInfo.scenarioNumber = std::atoi(scenario.c_str());
            // Any number but 0 becomes 1, and text that is no number counts as 0.
            GameInfo.newGameFlag = std::atoi(newGame.c_str()) ? 1 : 0;
            GameInfo.gameName = game;
            GameInfo.cityName = city;
            GameInfo.companyName = company;
            GameInfo.gameRunning = 1;
            result = 1;
        }
    }
    // The inner block has closed the stream by now.
    DeleteWorkFile();
    return result;
}

void DeleteWorkFile() {
    std::string path;
    if (!GetWorkFilePath(path) || !FileExists(path))
        return;
    SetFileAttributeFlags(path, 0, 1);
    os::RemoveFile(path);
}
