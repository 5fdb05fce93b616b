#include "ui/NewGameList.h"

#include "core/DataFolders.h"
#include "core/SaveInfoFile.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "platform/gpux/ImageFile.h"
#include "platform/os/TextCodec.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

struct TextPool {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<const std::string>, std::less<>> texts;
};

TextPool& Pool() {
    static TextPool* pool = new TextPool(); // outlives every static entry
    return *pool;
}

} // namespace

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
    return ReadSaveInfoEntry(entry, folder, fileName, id, loadThumbnail, true);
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
