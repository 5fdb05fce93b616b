#pragma once
// The list of shipped new-game files that the new-game window offers: the
// "*.kvd" files of the install data's "NEWGAME" folder whose save info block
// carries the new-game flag. Names and scenario numbers come from each
// file's save info block; the thumbnails of one sliding page of entries are
// kept as textures.
//
// The same list exists for map files ("*.map" in "NEWMAP"), declared and
// never constructed.
#include "platform/gpu/Gpu.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CSaveInfoFile;

// What is wrong with a file of the new-game folder, read whole: a few words
// for the log after its name ("not found", "is empty", "is damaged: ..."),
// or empty when it is a sound game file (whether it is a new game is told by
// its game information).
std::string NewGameFileFault(const std::string& path);

// Texts shared through one process-wide pool: equal texts share one stored
// copy. Never null.
using SharedText = std::shared_ptr<const std::string>;
SharedText ShareText(std::string_view text);

// The file offset and size of the TGA image of a save info block.
inline constexpr std::size_t kThumbnailTgaOffset = 118;
inline constexpr std::size_t kThumbnailTgaSize = 65'580;

class FileListEntry {
public:
    FileListEntry();
    virtual ~FileListEntry() = default;
    FileListEntry(const FileListEntry&) = default;
    FileListEntry& operator=(const FileListEntry&) = default;

    // Folder plus file name.
    std::string GetPath() const;

    int id = -1; // the entry's position in the list; -1 for an empty entry
    SharedText folder;
    SharedText fileName;
    int scenarioNumber = -1;
    int newGameFlag = -1;
    SharedText gameName;
    SharedText cityName;
    SharedText comment;
    gpu::TexturePtr thumbnail; // copies share the texture
};

class CFileListBase {
public:
    CFileListBase() = default;
    virtual ~CFileListBase() = default;
    CFileListBase(const CFileListBase&) = delete;
    CFileListBase& operator=(const CFileListBase&) = delete;

    // Lists the folder and reads every file; the first `pageSize` accepted
    // entries get their thumbnails. 0 for a page size below 1.
    [[nodiscard]] virtual int Scan(int pageSize) = 0;
    // Fills the entry from the file; 1 when the file is one for this list.
    [[nodiscard]] virtual int ReadEntry(
        FileListEntry& entry, const std::string& folder, const std::string& fileName, int id, bool loadThumbnail) = 0;

    // The entry's thumbnail from the TGA image of the open file, in the
    // device's texture format. 0 without a device or for a bad image.
    [[nodiscard]] int LoadThumbnail(const CSaveInfoFile& file, FileListEntry& entry);
    // 1 when the entry's file still has a valid save info header.
    [[nodiscard]] int Select(int index);
    // The entry at the index (an empty entry outside the list); with slide
    // set the loaded page first moves to hold it.
    const FileListEntry& Refresh(int index, bool slide);
    // Reopens the entry's file and makes its thumbnail.
    [[nodiscard]] int LoadEntryThumbnail(FileListEntry& entry);

    int GetEntryCount() const { return static_cast<int>(entries.size()); }
    const FileListEntry& GetEntry(int index) const;

    int scanned = 0;
    std::vector<FileListEntry> entries;
    int pageFirst = -1; // the loaded page [pageFirst, pageEnd)
    int pageEnd = -1;
    int pageSize = 0;

protected:
    using FindFunction = int (*)(std::vector<std::string>&);
    using FolderFunction = int (*)(std::string&);
    [[nodiscard]] int ScanFolder(int size, FolderFunction folder, FindFunction find);
    // Reads the save info block of a file; 1 when it is valid and its
    // new-game flag says what the list wants.
    [[nodiscard]] int ReadSaveInfoEntry(FileListEntry& entry, const std::string& folder, const std::string& fileName,
        int id, bool loadThumbnail, bool wantNewGame);

private:
    void SlideTo(int index);
};

class CNewGameList : public CFileListBase {
public:
    [[nodiscard]] int Scan(int pageSize) override;
    [[nodiscard]] int ReadEntry(FileListEntry& entry, const std::string& folder, const std::string& fileName, int id,
        bool loadThumbnail) override;
};

// The list of map files; the game never builds one.
class CMapFileList : public CFileListBase {
public:
    [[nodiscard]] int Scan(int pageSize) override;
    [[nodiscard]] int ReadEntry(FileListEntry& entry, const std::string& folder, const std::string& fileName, int id,
        bool loadThumbnail) override;
};

// The one list of the run.
CNewGameList& GetNewGameList();
