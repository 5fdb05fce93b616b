#include "ui/NewGameList.h"

#include "core/BlockDataFile.h"
#include "core/DataFolders.h"
#include "core/SaveInfoFile.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "platform/gpux/ImageFile.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Log.h"
#include "platform/os/TextCodec.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace {

struct TextPool {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<const std::string>, std::less<>> texts;
};

TextPool& Pool() {
    static TextPool* pool = new TextPool(); // outlives every static entry
    return *pool;
}

// The largest new-game file looked at whole; the shipped ones are a few
// hundred KiB.
constexpr std::uint64_t kNewGameFileLimit = 64ull << 20;

// Names a refused or damaged new-game file in the log, once a run for each
// thing found wrong with it: the list is scanned whenever the new-game
// window opens.
void NameNewGameFault(const std::string& path, const std::string& fault) {
    static std::mutex mutex;
    static std::set<std::string> named;
    {
        std::lock_guard lock(mutex);
        if (!named.insert(path + '\n' + fault).second) return;
    }
    KV_LOG_WARN("newgame", "new game %s %s", path.c_str(), fault.c_str());
}

} // namespace

std::string NewGameFileFault(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    const os::FileReadResult read = os::ReadRegularFile(path, kNewGameFileLimit, bytes);
    if (read != os::FileReadResult::Ok) return os::DescribeFileRead(read);
    if (bytes.empty()) return "is empty";
    const std::span<const std::uint8_t> file(bytes);
    BlockFileHeader header;
    if (!ReadBlockFileHeader(file, header) || header.magic != kBlockFileMagic)
        return "is damaged: it is not a game file";
    if (!IsBlockFileLayoutValid(file)) return "is damaged: it is cut short or its layout is broken";
    const std::span<const std::uint8_t> userHeader =
        GetBlockFileUserHeader(std::span<std::uint8_t>(bytes.data(), bytes.size()));
    if (!IsSaveInfoHeaderValid(userHeader)) return "is damaged: its game information is not valid";
    BlockFileDirectory directory;
    if (!ReadBlockFileDirectory(file, directory) || !(directory.flags & kBlockFileHasSums))
        return "is damaged: it carries no check sums";
    std::uint64_t total = 0;
    if (!SumBlockFileEntrySums(total, file) || total != directory.total)
        return "is damaged: its check sums do not add up";
    for (std::uint32_t i = 0; i < directory.entryCount; ++i) {
        BlockFileEntry entry;
        std::uint64_t sum = 0;
        if (!ReadBlockFileEntry(file, i, entry) || !ComputeBlockFileEntrySum(i, file, sum) || sum != entry.sum)
            return "is damaged: its part " + std::to_string(i) + " does not match its check sum";
    }
    return {};
}

SharedText ShareText(std::string_view text) {
    TextPool& pool = Pool();
    std::lock_guard lock(pool.mutex);
    auto it = pool.texts.find(text);
    if (it != pool.texts.end()) {
        if (SharedText shared = it->second.lock()) return shared;
    }
    // Texts nobody holds any longer are dropped as new ones come in.
    std::erase_if(pool.texts, [](const auto& item) { return item.second.expired(); });
    auto shared = std::make_shared<const std::string>(text);
    pool.texts.insert_or_assign(std::string(text), shared);
    return shared;
}

FileListEntry::FileListEntry()
    : folder(ShareText("")), fileName(folder), gameName(folder), cityName(folder), comment(folder) {}

std::string FileListEntry::GetPath() const { return *folder + *fileName; }

const FileListEntry& CFileListBase::GetEntry(int index) const {
    static const FileListEntry empty;
    return index >= 0 && index < GetEntryCount() ? entries[std::size_t(index)] : empty;
}

int CFileListBase::ScanFolder(int size, FolderFunction folderOf, FindFunction find) {
    if (size < 1) return 0;
    scanned = 1;
    std::vector<FileListEntry> found;
    std::vector<std::string> names;
    std::string folder;
    // A folder that is gone leaves no entries: those of an earlier scan
    // would name files that no longer exist.
    if (folderOf(folder) && find(names)) {
        for (const std::string& name : names) {
            FileListEntry entry;
            const int id = static_cast<int>(found.size());
            if (ReadEntry(entry, folder, name, id, id < size)) found.push_back(std::move(entry));
        }
    }
    entries = std::move(found);
    if (entries.empty()) {
        pageFirst = -1;
        pageEnd = -1;
        pageSize = 0;
        return 1;
    }
    pageFirst = 0;
    pageEnd = std::min(GetEntryCount(), size);
    pageSize = size;
    return 1;
}

int CFileListBase::ReadSaveInfoEntry(FileListEntry& entry, const std::string& folder, const std::string& fileName,
    int id, bool loadThumbnail, bool wantNewGame) {
    CSaveInfoFile file;
    if (!file.Open(folder + fileName)) return 0;
    // Open has checked the magic, the header's size and its two version
    // fields; the flag tells a new game from a saved one.
    if ((file.GetNewGameFlag() != 0) != wantNewGame) return 0;
    entry.id = id;
    entry.folder = ShareText(folder);
    entry.fileName = ShareText(fileName);
    entry.scenarioNumber = static_cast<int>(file.GetScenarioNumber());
    entry.newGameFlag = static_cast<int>(file.GetNewGameFlag());
    entry.gameName = ShareText(os::Utf16ToUtf8(file.GetGameName()));
    entry.cityName = ShareText(os::Utf16ToUtf8(file.GetCityName()));
    entry.comment = ShareText(os::Utf16ToUtf8(file.GetComment()));
    // An entry whose thumbnail cannot be made is listed without one.
    if (loadThumbnail) (void)LoadThumbnail(file, entry);
    return 1;
}

int CFileListBase::LoadThumbnail(const CSaveInfoFile& file, FileListEntry& entry) {
    CD3DDevice* d3d = SingletonTable.d3dDevice;
    gpu::Device* device = d3d ? d3d->GetDevice() : nullptr;
    const std::span<const std::uint8_t> tga = file.GetThumbnailTga();
    if (!device || tga.size() != kThumbnailTgaSize) return 0;
    gpux::TextureLoadOptions options;
    options.mipLevels = 1;
    options.format = d3d->GetTextureFormat();
    options.pool = gpu::Pool::Managed;
    gpu::TexturePtr texture;
    if (!gpu::Succeeded(gpux::CreateTextureFromMemory(*device, tga, options, texture))) return 0;
    entry.thumbnail = std::move(texture);
    return 1;
}

int CFileListBase::Select(int index) {
    if (index < 0 || index >= GetEntryCount() || entries[std::size_t(index)].id < 0) return 0;
    CSaveInfoFile file;
    return file.Open(entries[std::size_t(index)].GetPath());
}

int CFileListBase::LoadEntryThumbnail(FileListEntry& entry) {
    CSaveInfoFile file;
    return file.Open(entry.GetPath()) ? LoadThumbnail(file, entry) : 0;
}

const FileListEntry& CFileListBase::Refresh(int index, bool slide) {
    if (index < 0 || index >= GetEntryCount()) return GetEntry(-1);
    if (slide) SlideTo(entries[std::size_t(index)].id);
    return entries[std::size_t(index)];
}

void CFileListBase::SlideTo(int index) {
    if (index < 0 || index >= GetEntryCount() || pageSize < 1 || (index >= pageFirst && index < pageEnd)) return;
    int first, end;
    if (index >= pageEnd) {
        first = std::max(0, index + 1 - pageSize);
        end = index + 1;
    } else {
        first = index;
        end = std::min(index + pageSize, GetEntryCount());
    }
    // Thumbnails leave before new ones are made, so no more than a page of
    // them exists at any time.
    for (int i = pageFirst; i < pageEnd; ++i)
        if (i >= 0 && (i < first || i >= end)) entries[std::size_t(i)].thumbnail.reset();
    for (int i = first; i < end; ++i)
        // An entry whose thumbnail cannot be made stays listed without one.
        if (i < pageFirst || i >= pageEnd) (void)LoadEntryThumbnail(entries[std::size_t(i)]);
    pageFirst = first;
    pageEnd = end;
}

int CNewGameList::Scan(int size) { return ScanFolder(size, GetNewGameFolder, FindNewGameFiles); }

int CNewGameList::ReadEntry(
    FileListEntry& entry, const std::string& folder, const std::string& fileName, int id, bool loadThumbnail) {
    const int read = ReadSaveInfoEntry(entry, folder, fileName, id, loadThumbnail, true);
    // Every file the folder holds is looked at whole: a damaged one is named
    // with what is wrong, whether the list leaves it out or (its game
    // information being sound) lists it, when opening it will fail.
    const std::string path = folder + fileName;
    std::string fault = NewGameFileFault(path);
    if (fault.empty() && !read) fault = "is a saved game, not a new game";
    if (!fault.empty())
        NameNewGameFault(
            path, read ? fault + "; it is listed, but it cannot be opened" : fault + "; it is left out of the list");
    return read;
}

int CMapFileList::Scan(int size) { return ScanFolder(size, GetNewMapFolder, FindNewMapFiles); }

int CMapFileList::ReadEntry(
    FileListEntry& entry, const std::string& folder, const std::string& fileName, int id, bool loadThumbnail) {
    return ReadSaveInfoEntry(entry, folder, fileName, id, loadThumbnail, true);
}

CNewGameList& GetNewGameList() {
    static CNewGameList list;
    return list;
}
