#pragma once
// The saved-game controller and its holder in the singleton table.
//
// A saved game is one block data file of 25 entries whose user header is the
// save info block; entry i holds section i of the running game, compressed
// as a zlib stream, or stored as it is when compression does not make it
// smaller. The controller writes and reads such files, replaces an existing
// save only by a complete new file, asks the player which file to use (file
// dialog, remembered folder and name in the settings file), runs the
// player's close, open, save and quit commands, and carries the running game
// across a device reset in the work file.
//
// Reading is all or nothing: every entry is checked, decompressed and
// size-checked into staging memory before any section reaches its owner,
// so a damaged file leaves the running game exactly as it was. Should an
// owner still refuse its section after others took theirs, the session ends
// (the game goes back to the title) instead of leaving a half-loaded game.
#include "save/SaveSectionTable.h"
#include "text/MessageBuffers.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {
class Window;
}

inline constexpr const char* kDefaultSaveFileName = "SaveData.kvd";
inline constexpr const char* kDefaultSaveExtension = "kvd";
// The dialog's filter, the same in every language.
inline constexpr const char* kSaveFileFilter = "Kelvoria Save Data Files (*.kvd)|*.kvd|All Files (*.*)|*.*||";
// The source name message 18 reports.
inline constexpr const char* kSaveLoadSourceName = ".\\SaveLoad";

// The work file that carries a running game across a device reset, in the
// user's data folder.
inline constexpr const char* kWorkFileName = "740495B0DDEA49c6A961AF97F27B21CA.kvd";
// A work file that could not be read back is kept under this visible name
// (with " (2)", " (3)" ... before the extension when the name is taken).
inline constexpr const char* kRecoveredGameName = "RecoveredGame";

// The bytes the file reserves for a section: (size + 12) x 1,001 / 1,000,
// 0 for an empty section.
std::uint64_t GetSectionStoreBound(std::uint64_t size);

// Stores one section's bytes into `room` (at least the section's size): the
// zlib stream a save writes for them (save/SectionDeflate.h) when it is not
// longer than the section, else the bytes as they are. Returns the stored
// size for the directory (the stream's length, or 0 for bytes stored as they
// are) in storedSize and the number of bytes used in `used`; the zlib error
// code on failure (Z_OK on success).
[[nodiscard]] int StoreSectionBytes(std::span<const std::uint8_t> section, std::span<std::uint8_t> room,
    std::uint64_t& storedSize, std::uint64_t& used);

// The file-choice state: the dialog's settings and the last choice.
class FileChoice {
public:
    std::string workText; // the default extension handed to the dialog
    int initialised = 0;
    shell::Window* parent = nullptr;
    std::optional<std::string> extension; // absent: "kvd"
    std::optional<std::string> folder;    // ends with a separator
    std::optional<std::string> fileName;
    std::optional<std::string> filter;     // absent: the language's filter
    std::optional<std::string> chosenPath; // the last file chosen in a dialog

    // 1 when initialised and a path was chosen.
    [[nodiscard]] int GetChosenPath(std::string& out) const;
};

class CSaveLoad {
public:
    CSaveLoad();
    virtual ~CSaveLoad();
    CSaveLoad(const CSaveLoad&) = delete;
    CSaveLoad& operator=(const CSaveLoad&) = delete;

    // Reads the remembered folder and file name ("SAVE LOAD": "DIR",
    // "FILE") and sets up the file choice for the main window. 0 without a
    // main window.
    [[nodiscard]] virtual int Init(shell::Window* mainWindow);
    // Writes the folder and file name of the last chosen path back and
    // clears the file choice (extension and filter stay).
    virtual void SaveSettings();
    // Writes the running game into a new file at the path (the name must be
    // free; it is created exclusively). On failure nothing is left at the
    // path and the message buffer holds the reason.
    [[nodiscard]] virtual int WriteFile(std::string_view path);
    // Reads the file into the running game; with readSections 0 only checks
    // the container and its save info header. On failure the message buffer
    // holds the reason.
    [[nodiscard]] virtual int ReadFile(std::string_view path, int readSections);
    // Text n of the message table (0 to 27), or null.
    virtual const char16_t* GetMessageText(int n) const;

    // A section as its row in the section table measures and writes it; 0
    // for a number past the table.
    [[nodiscard]] static int GetSectionSize(int section, std::uint64_t& size);
    [[nodiscard]] static int WriteSection(int section, std::span<std::uint8_t> destination);

    // Writes a temporary file beside the target and moves it over the target
    // (after removing the temporary files of killed saves there).
    [[nodiscard]] int SafeWrite(std::string_view path);
    // 1 when the player chose a file, 2 when the dialog was cancelled, 0 when
    // it could not be shown.
    [[nodiscard]] int ChooseFile(bool open, const char* title);

    // The player's commands. Each first sets up the controller when needed
    // and reports its result in the holder as well as returning it.
    [[nodiscard]] int OnCloseGame();
    // Before a new game or an opened file replaces a game in progress: the
    // question whether to save it first. 1 to go on (saved, not wanted, or
    // no game in progress), 0 to stay in the game.
    [[nodiscard]] int OfferSaveBeforeNewGame();
    [[nodiscard]] int OfferSaveBeforeOpen();
    [[nodiscard]] int OnOpen(int readSections, std::string* outPath);
    [[nodiscard]] int OnSave(int useCurrentFile, std::string* outPath);
    // The quit questions: 1 when the program may quit. A question that
    // cannot be shown (no one to answer it) never stops the quit: the title
    // quits, and a running game is first kept in the recovery save.
    [[nodiscard]] int ConfirmQuit();
    [[nodiscard]] int OfferSaveOnQuit();
    // Quits without a question (the player insisted): a running game is
    // first kept in the recovery save. Always 1.
    [[nodiscard]] int QuitWithoutQuestion(bool gameInProgress);
    [[nodiscard]] int LoadFile(std::string_view path, int reportFailure);
    [[nodiscard]] int SaveToPath(std::string_view path, int reportFailure);

    // ReadFile's staging memory (each section's room, made at the first read
    // that needs it) stays between reads and is reused: memory touched for
    // the first time costs more than decompressing into it, so a load into
    // fresh memory is several times slower. It runs to some 14 MB (the grid's
    // cells are handed to the grid, not kept), held from the first load on.
    // With `keep` the reader also remembers what it read: a section whose
    // stored stream equals the one the memory already holds decompressed is
    // not decompressed again, and a file small enough is read into memory
    // kept too instead of being mapped. For callers that read many files in
    // a row. Turning it off frees the staging memory.
    void KeepStagingMemory(bool keep) {
        keepStaging_ = keep;
        if (!keep) {
            staging_.reset();
            std::vector<std::uint8_t>().swap(fileBytes_);
        }
    }

    // The message buffer and caption of the last failure.
    const MessageBuffers& GetMessages() const { return messages; }
    void ClearMessage() { messages.FreeMessageBuffer(); }

    FileChoice fileChoice;
    // The folder of the settings file; empty: the application's choice.
    std::string settingsFolder;

private:
    [[nodiscard]] int EnsureInit();
    int Report(int result);
    // shownPath: the file the player asked for, named in a message (the
    // safe write writes a temporary file beside it).
    [[nodiscard]] int WriteFileImpl(std::string_view path, std::string_view shownPath);
    [[nodiscard]] int ReadFileImpl(std::string_view path, int readSections);
    // keepWhenUnasked: when the question cannot be shown, keep the game in
    // the recovery save and leave (quitting); else stay.
    [[nodiscard]] int AskSaveBeforeLeaving(int questionText, int operationText, bool keepWhenUnasked);
    void ShowFailure(int operationText, int actionText, std::string_view path);
    void SetMessage(int n, std::initializer_list<os::MessageArg> args);
    void SetInternalError(int operationText, int line);
    // The message for a file the system would not create or open.
    void SetFileFailure(int error, bool writing, std::string_view path);

    MessageBuffers messages;
    std::unique_ptr<StagedSections> staging_;
    // The last file read while the staging memory is kept.
    std::vector<std::uint8_t> fileBytes_;
    bool keepStaging_ = false;
};

struct SaveLoadHolder {
    CSaveLoad* saveLoad = nullptr;
    // -1 while an operation runs, then its result.
    int lastResult = 1;
};

// A temporary name in the target's folder; 0 when the path names no folder.
[[nodiscard]] int MakeSaveTempName(std::string_view path, std::string& out);
// Whether a file name has the form of MakeSaveTempName's names.
bool IsSaveTempName(std::string_view name);
// Removes the temporary files that saves killed before their move left in
// the folder: names of MakeSaveTempName's form only, regular files of this
// user that no running save holds. Returns the number removed. Runs when the
// controller is set up at every start (the user data folder and the
// remembered folder) and before every save (the target's folder).
int RemoveStaleSaveTempFiles(std::string_view folder);

// LoadFile without a failure box (new-game files).
[[nodiscard]] int LoadGameFile(std::string_view path);

[[nodiscard]] int GetWorkFilePath(std::string& out);
// Saves the running game to the work file; the result is the save's.
[[nodiscard]] int SaveWorkFile();
// Loads the work file and deletes it after a successful load. A file that
// cannot be loaded is kept under a recovery name and the player is told.
[[nodiscard]] int LoadWorkFile();
void DeleteWorkFile();
// The first free recovery name (kRecoveredGameName) in the folder.
[[nodiscard]] int FreeRecoveredGamePath(std::string_view folder, std::string& out);
// Saves the running game under the first free recovery name in the user's
// data folder; 1 and the path on success.
[[nodiscard]] int SaveRecoveredGame(std::string& path);

// Faults that a real disk shows only rarely, for tests: the cut, flush and
// close of the written file fail, or the move over the target fails, or the
// process is killed (SIGKILL) between the written file and the move.
// The message number that says why the system would not create (writing) or
// open a saved game's file; error is the errno of the refused step, 0 when
// the system named none. Only a full drive is reported as one.
int SaveFileFailureMessage(int error, bool writing);

struct SaveWriteFaults {
    bool failClose = false;
    bool failReplace = false;
    bool killBeforeReplace = false;
};
void SetSaveWriteFaults(const SaveWriteFaults& faults);
