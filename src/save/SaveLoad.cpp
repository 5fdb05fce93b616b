#include "save/SaveLoad.h"

#include "core/BlockDataFile.h"
#include "core/DataFolders.h"
#include "app/GameApp.h"
#include "core/GameInfo.h"
#include "app/GameState.h"
#include "core/LifecycleTrace.h"
#include "app/MainFrame.h"
#include "core/MappedFile.h"
#include "save/SaveInfo.h"
#include "save/SaveLoadMessages.h"
#include "save/SaveSections.h"
#include "app/SettingsFile.h"
#include "core/SingletonTable.h"
#include "platform/os/ByteIO.h"
#include "platform/os/Log.h"
#include "platform/os/Path.h"
#include "platform/os/TextCodec.h"
#include "platform/shell/FileDialog.h"
#include "platform/shell/MessageBox.h"
#include "sound/GameSound.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/WorldGrid.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <memory>
#include <vector>

namespace {

// Message numbers and the names of the operations inserted into them.
enum : int {
    kTextSave = 0,
    kTextOpen = 1,
    kTextClose = 3,
    kTextQuit = 4,
    kTextYes = 5,
    kTextNo = 6,
    kTextCancel = 7,
    kTextCaption = 8,
    kTextSaveBeforeClose = 9,
    kTextSaveBeforeQuit = 10,
    kTextConfirmQuit = 11,
    kTextErrorCaption = 14,
    kTextWriting = 15,
    kTextReading = 16,
    kTextNoMemory = 17,
    kTextInternalError = 18,
    kTextNoDiskSpace = 19,
    kTextCannotOpen = 21,
    kTextNotASave = 22,
    kTextDamaged = 23,
    kTextFailedOn = 24,
};

// Said when the game saved before a device reset cannot be read back. It is
// not part of the language table, so it has one wording.
constexpr const char* kWorkFileKeptText =
    "画面の再初期化の後、ゲームを復元できませんでした。%n%n保存されたデータは%n    %1%nに残してあります。%n"
    "「開く」からこのファイルを読み込んでください。";

// Sections larger than this are refused whatever their owner: the variable
// sections (construction sites, road traffic, ships, ambient objects,
// clouds, fireworks) and entries past the known ones.
constexpr std::uint64_t kVariableSectionLimit = std::uint64_t{64} << 20;
// The identification text of section 0.
constexpr std::uint64_t kHeaderTextLimit = 64 * 1024;
// Section 17: the reserved words and the stage grid, then a count and 40
// bytes per site, at most one site per column.
constexpr std::uint64_t kSiteSectionBase = 65'548;
constexpr std::uint64_t kSiteRecordSize = 40;

SaveWriteFaults g_faults;

std::string Text(int n) {
    const char16_t* text = GetSaveLoadMessage(n);
    return text ? os::Utf16ToUtf8(text) : std::string();
}

void StopSound() {
    if (SingletonTable.gameSound) SingletonTable.gameSound->StopAllPlayers();
}

shell::Window* AppMainWindow() {
    CGameApp* app = GetGameApp();
    return app && app->mainFrame ? app->mainFrame->GetWindow() : nullptr;
}

std::uint32_t U32At(std::span<const std::uint8_t> bytes, std::size_t offset) {
    os::ByteReader in(bytes);
    if (!in.seek(offset)) return 0;
    return in.u32();
}

// --- sections whose owners are not built yet ---
//
// They are written in their smallest valid layout (fixed sections as zeros,
// variable ones as an empty list with their header) and read back with a
// check of their size and header; their contents are not kept.

std::uint64_t PlaceholderSize(int section) {
    switch (section) {
    case 12: return 51'720;           // train fleet, first part
    case 13: return 69'376;           // train fleet, second part
    case 14: return 5'408'000;        // points schedule
    case 15: return 54'000;           // station records
    case 16: return 5'790'000;        // station timetables
    case 17: return kSiteSectionBase; // construction sites: none
    case 18: return 16;               // road traffic: version 2, no vehicles
    case 19: return 52;               // ships: version 7, no ships, no ports
    case 20: return 56;               // ambient objects: layout 8, none
    case 21: return 4;                // clouds: a count of 0
    case 22: return 131'080;          // development timers, version 1
    case 23: return 20;               // fireworks: version 1, no sites
    case 24: return 4;                // palette index
    default: return 0;
    }
}

bool IsFixedPlaceholder(int section) { return (section >= 12 && section <= 16) || section == 22 || section == 24; }

void WritePlaceholder(int section, std::span<std::uint8_t> destination) {
    std::fill(destination.begin(), destination.end(), std::uint8_t{0});
    os::ByteWriter out(destination);
    const auto size = static_cast<std::uint32_t>(destination.size());
    switch (section) {
    case 18:
        out.u32(2);
        out.u32(size);
        break;
    case 19:
        out.u32(7);
        out.u32(size);
        break;
    case 20:
        out.u32(8);
        out.u32(size);
        break;
    case 22:
        out.u32(1);
        out.u32(size);
        break;
    case 23:
        out.u32(1);
        out.u32(size);
        break;
    default: break;
    }
}

bool CheckPlaceholder(int section, std::span<const std::uint8_t> source) {
    const std::uint64_t size = source.size();
    if (size == 0) return true; // the file lacks it: the owner starts empty
    if (IsFixedPlaceholder(section)) return size == PlaceholderSize(section);
    const auto low = static_cast<std::uint32_t>(size);
    switch (section) {
    case 17:
        return size >= kSiteSectionBase && (size - kSiteSectionBase) % kSiteRecordSize == 0 &&
            U32At(source, kSiteSectionBase - 4) == (size - kSiteSectionBase) / kSiteRecordSize;
    case 18: return size >= 16 && (U32At(source, 0) != 2 || U32At(source, 4) == low);
    case 19: return size >= 52 && (U32At(source, 0) != 7 || U32At(source, 4) == low);
    case 20: return size >= 4 && (U32At(source, 0) != 8 || (size >= 56 && U32At(source, 4) == low));
    case 21: return size >= 4 && size == 4 + std::uint64_t{96} * U32At(source, 0);
    case 23:
        return size >= 20 &&
            (U32At(source, 0) != 1 || (U32At(source, 4) == low && size == 20 + std::uint64_t{12} * U32At(source, 8)));
    default: return true;
    }
}

// The land's block is taken only with every height at most 48.
bool CheckLandBlock(std::span<const std::uint8_t> source) { return CLand::CheckBlock(source); }

bool CheckGridBlock(std::span<const std::uint8_t> source) {
    CStructureTable* types = SingletonTable.structureTable;
    if (!types || source.size() != CWorldGrid::GetSection10Size()) return false;
    std::unique_ptr<CellRecord[]> cells(new (std::nothrow) CellRecord[CWorldGrid::kCellCount]);
    if (!cells) return false;
    os::ByteReader in(source);
    if (!in.bytes(cells.get(), source.size())) return false;
    return CWorldGrid::ValidateCells({cells.get(), CWorldGrid::kCellCount}, *types);
}

// CheckSection's test of section 10 for cells already staged as the grid's
// array (`bytes` is that array's bytes, or empty when the file lacks it).
bool CheckStagedGrid(const std::unique_ptr<CellRecord[]>& cells, std::span<const std::uint8_t> bytes) {
    CStructureTable* types = SingletonTable.structureTable;
    if (!types || !cells || bytes.size() != CWorldGrid::GetSection10Size()) return false;
    return CWorldGrid::ValidateCells({cells.get(), CWorldGrid::kCellCount}, *types);
}

// Heap bytes without the zero-fill of a vector: every byte is written before
// it is read. Null when memory runs out.
std::unique_ptr<std::uint8_t[]> AllocateBytes(std::uint64_t size) {
    if (size > std::numeric_limits<std::size_t>::max()) return nullptr;
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]);
}

// Decompresses a whole zlib stream into exactly `out`: Z_OK only when the
// stream fills it to the byte and nothing follows the stream; Z_DATA_ERROR
// for a stream that is damaged, shorter or longer.
int InflateExactly(std::span<const std::uint8_t> stored, std::span<std::uint8_t> out) {
    uLongf outLength = out.size();
    uLong inLength = stored.size();
    const int z = uncompress2(out.data(), &outLength, stored.data(), &inLength);
    if (z == Z_MEM_ERROR) return z;
    if (z == Z_BUF_ERROR || z == Z_DATA_ERROR) return Z_DATA_ERROR;
    if (z != Z_OK) return z;
    return outLength == out.size() && inLength == stored.size() ? Z_OK : Z_DATA_ERROR;
}

// The same for an entry that is read and dropped: the stream is run through
// a buffer of at most 1 MiB, so nothing of its size is allocated. (A buffer
// much larger than zlib's 32 KiB window keeps inflate from copying every
// byte into its window as well.)
int InflateAndDrop(std::span<const std::uint8_t> stored, std::uint64_t size) {
    const std::size_t bufferSize = static_cast<std::size_t>(std::min<std::uint64_t>(size, 1u << 20)) + 1;
    const std::unique_ptr<std::uint8_t[]> held = AllocateBytes(bufferSize);
    if (!held) return Z_MEM_ERROR;
    const std::span<std::uint8_t> buffer(held.get(), bufferSize);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return Z_MEM_ERROR;
    std::uint64_t produced = 0;
    std::size_t consumed = 0;
    int z = Z_OK;
    while (z == Z_OK) {
        const std::size_t chunk = std::min<std::size_t>(stored.size() - consumed, 1u << 20);
        stream.next_in = const_cast<Bytef*>(stored.data() + consumed);
        stream.avail_in = static_cast<uInt>(chunk);
        stream.next_out = buffer.data();
        stream.avail_out = static_cast<uInt>(buffer.size());
        z = inflate(&stream, Z_NO_FLUSH);
        consumed += chunk - stream.avail_in;
        produced += buffer.size() - stream.avail_out;
        if (produced > size)
            z = Z_DATA_ERROR;
        else if (z == Z_BUF_ERROR || (z == Z_OK && chunk == 0 && stream.avail_out != 0))
            z = Z_DATA_ERROR; // the input ended inside the stream
    }
    inflateEnd(&stream);
    if (z == Z_MEM_ERROR) return z;
    if (z != Z_STREAM_END) return Z_DATA_ERROR;
    return produced == size && consumed == stored.size() ? Z_OK : Z_DATA_ERROR;
}

// StoreSectionBytes without clearing the rest of the room: for a caller that
// takes only the used bytes out of it.
int StoreSectionInRoom(std::span<const std::uint8_t> section, std::span<std::uint8_t> room, std::uint64_t& storedSize,
    std::uint64_t& used) {
    if (room.size() < section.size()) return Z_BUF_ERROR;
    uLongf length = room.size();
    const int z = compress2(room.data(), &length, section.data(), section.size(), 9);
    if (z == Z_OK && length <= section.size()) {
        storedSize = length;
        used = length;
    } else if (z == Z_OK || z == Z_BUF_ERROR) {
        // Compression does not help (or its stream does not even fit the
        // room): the bytes are stored as they are.
        std::memcpy(room.data(), section.data(), section.size());
        storedSize = 0;
        used = section.size();
    } else {
        return z;
    }
    return Z_OK;
}

// A section ready for its owner: a span into the file's view, or into the
// heap bytes that hold it decompressed. The world grid's cells are staged as
// the cell array the grid will take, so that they are checked in place and
// handed over without another copy.
struct StagedSection {
    std::span<const std::uint8_t> bytes;
    std::unique_ptr<std::uint8_t[]> owned;
};

// The game read so far cannot go on: the session ends and the frame loop
// goes back to the title.
void EndSessionAfterFailedLoad() {
    GameInfo.gameRunning = 0;
    KV_LOG_WARN("saveload", "a section was refused after others were taken; the game is closed");
}

CSettingsFile OpenSettingsFile(const std::string& folder) {
    if (!folder.empty()) return CSettingsFile(folder);
    CGameApp* app = GetGameApp();
    if (app && !app->settingsFolder.empty()) return CSettingsFile(app->settingsFolder);
    return CSettingsFile();
}

CSaveLoad* HeldSaveLoad() {
    SaveLoadHolder* holder = SingletonTable.saveLoad;
    return holder ? holder->saveLoad : nullptr;
}

} // namespace

std::uint64_t GetSectionStoreBound(std::uint64_t size) { return size == 0 ? 0 : (size + 12) * 1'001 / 1'000; }

int StoreSectionBytes(std::span<const std::uint8_t> section, std::span<std::uint8_t> room, std::uint64_t& storedSize,
    std::uint64_t& used) {
    const int z = StoreSectionInRoom(section, room, storedSize, used);
    if (z != Z_OK) return z;
    // What compression left behind the used bytes is cleared, so that equal
    // games give equal files.
    std::fill(room.begin() + static_cast<std::ptrdiff_t>(used), room.end(), std::uint8_t{0});
    return Z_OK;
}

std::uint64_t GetSectionMaxSize(int section) {
    if (section == 0) return kHeaderTextLimit;
    if (section > 0 && section < kGameStateSectionCount) {
        std::uint64_t size = 0;
        return GetGameStateSectionSize(section, size) ? size : 0;
    }
    switch (section) {
    case 9: return kLandBlockSize;
    case 10: return CWorldGrid::GetSection10Size();
    case 11: return GetSection11Size();
    case 17: return kSiteSectionBase + kSiteRecordSize * 256 * 256;
    case 18:
    case 19:
    case 20:
    case 21:
    case 23: return kVariableSectionLimit;
    default: break;
    }
    if (IsFixedPlaceholder(section)) return PlaceholderSize(section);
    return kVariableSectionLimit;
}

int FileChoice::GetChosenPath(std::string& out) const {
    if (!initialised || !chosenPath) return 0;
    out = *chosenPath;
    return 1;
}

CSaveLoad::CSaveLoad() { TraceLifecycle("+CSaveLoad"); }

CSaveLoad::~CSaveLoad() { TraceLifecycle("-CSaveLoad"); }

int CSaveLoad::Init(shell::Window* mainWindow) {
    if (!mainWindow) return 0;
    const CSettingsFile settings = OpenSettingsFile(settingsFolder);
    std::string folder = settings.Read(kSettingsSaveLoadDir);
    const std::string file = settings.Read(kSettingsSaveLoadFile);
    fileChoice.folder.reset();
    if (!folder.empty() && NormalizeFolderPath(folder)) fileChoice.folder = folder;
    fileChoice.fileName.reset();
    std::string name;
    if (ExtractFileName(file, name) && name == file) fileChoice.fileName = name;
    fileChoice.parent = mainWindow;
    fileChoice.filter.reset();
    fileChoice.extension.reset();
    fileChoice.chosenPath.reset();
    fileChoice.initialised = 1;
    return 1;
}

void CSaveLoad::SaveSettings() {
    if (fileChoice.chosenPath) {
        CSettingsFile settings = OpenSettingsFile(settingsFolder);
        const std::string folder(os::FolderPart(*fileChoice.chosenPath));
        const std::string file(os::FileNamePart(*fileChoice.chosenPath));
        if (!folder.empty()) settings.Write(kSettingsSaveLoadDir, folder.c_str());
        if (!file.empty()) settings.Write(kSettingsSaveLoadFile, file.c_str());
    }
    fileChoice.folder.reset();
    fileChoice.fileName.reset();
    fileChoice.chosenPath.reset();
    fileChoice.initialised = 0;
    fileChoice.parent = nullptr;
}

const char16_t* CSaveLoad::GetMessageText(int n) const { return GetSaveLoadMessage(n); }

void CSaveLoad::SetMessage(int n, std::initializer_list<os::MessageArg> args) {
    const std::string pattern = Text(n);
    messages.FormatMessageText(pattern.c_str(), args);
}

void CSaveLoad::SetInternalError(int operationText, int line) {
    const std::string operation = Text(operationText);
    SetMessage(kTextInternalError, {operation, kSaveLoadSourceName, line});
}

// --- sections ---

int CSaveLoad::GetSectionSize(int section, std::uint64_t& size) {
    if (section >= 0 && section < kGameStateSectionCount) return GetGameStateSectionSize(section, size);
    switch (section) {
    case 9:
        if (!SingletonTable.land) return 0;
        size = CLand::GetLandBlockSize();
        return 1;
    case 10:
    case 11:
        if (!SingletonTable.worldGrid) return 0;
        size = section == 10 ? CWorldGrid::GetSection10Size() : GetSection11Size();
        return 1;
    default: break;
    }
    if (section < 12 || section >= kSaveSectionCount) return 0;
    size = PlaceholderSize(section);
    return 1;
}

int CSaveLoad::WriteSection(int section, std::span<std::uint8_t> destination) {
    if (section >= 0 && section < kGameStateSectionCount) return WriteGameStateSection(section, destination);
    switch (section) {
    case 9: return SingletonTable.land ? SingletonTable.land->SaveBlock(destination) : 0;
    case 10: return SingletonTable.worldGrid ? SingletonTable.worldGrid->WriteSection10(destination) : 0;
    case 11: return SingletonTable.worldGrid ? WriteSection11(destination, SingletonTable.worldGrid->cellFlags) : 0;
    default: break;
    }
    if (section < 12 || section >= kSaveSectionCount || destination.size() != PlaceholderSize(section)) return 0;
    WritePlaceholder(section, destination);
    return 1;
}

int CSaveLoad::ReadSection(int section, std::span<const std::uint8_t> source) {
    if (section < 0 || section >= kSaveSectionCount || section == 0) return 1;
    if (section < kGameStateSectionCount) return ReadGameStateSection(section, source);
    switch (section) {
    case 9: return SingletonTable.land ? SingletonTable.land->LoadBlock(source) : 0;
    case 10: return SingletonTable.worldGrid ? SingletonTable.worldGrid->Load(source) : 0;
    case 11: return SingletonTable.worldGrid ? ReadSection11(source, SingletonTable.worldGrid->cellFlags) : 0;
    default: return CheckPlaceholder(section, source) ? 1 : 0;
    }
}

int CSaveLoad::CheckSection(int section, std::span<const std::uint8_t> source, int wideFlag) {
    if (section < 0 || section >= kSaveSectionCount) return 1;
    if (source.size() > GetSectionMaxSize(section)) return 0;
    // Every file this game writes holds the game state and the map; one
    // without them is not taken.
    if (section >= 1 && section <= 11 && source.empty()) return 0;
    switch (section) {
    case 9: return CheckLandBlock(source) ? 1 : 0;
    case 10: return CheckGridBlock(source) ? 1 : 0;
    case 11: return source.size() == GetSection11Size() ? 1 : 0;
    default: break;
    }
    if (section >= 12) return CheckPlaceholder(section, source) ? 1 : 0;
    return CheckGameStateSection(section, source, wideFlag);
}

// --- writing ---

int CSaveLoad::WriteFile(std::string_view path) { return WriteFileImpl(path); }

int CSaveLoad::WriteFileImpl(std::string_view path) {
    BlockFileImage image;
    if (!CreateBlockFileImage(image, kSaveSectionCount, GetSaveInfoBlockSize())) {
        SetMessage(kTextNoMemory, {Text(kTextWriting)});
        return 0;
    }
    // The thumbnail needs the device's scene, which a reset has taken away.
    const CGameState* gs = SingletonTable.gameState;
    const bool renderThumbnail = gs && gs->resetUnderWay == 0;
    if (!FillSaveInfoBlock(GetBlockFileUserHeader(image), renderThumbnail)) {
        SetInternalError(kTextWriting, __LINE__);
        return 0;
    }
    SaveTextWideFlag = 1;

    BlockFileHeader header;
    if (!ReadBlockFileHeader(image, header)) {
        SetInternalError(kTextWriting, __LINE__);
        return 0;
    }
    std::array<std::uint64_t, kSaveSectionCount> sizes{};
    std::uint64_t largest = 0;
    for (int i = 0; i < kSaveSectionCount; ++i) {
        if (!GetSectionSize(i, sizes[i])) {
            SetInternalError(kTextWriting, __LINE__);
            return 0;
        }
        largest = std::max(largest, sizes[i]);
    }

    // Every section is written by its owner into one zeroed staging buffer
    // and stored (compressed, or as it is) into one room; only the used
    // bytes are kept. The file is made once their total is known, at its
    // final size, so nothing larger than the save is ever reserved on the
    // disk.
    if (largest == 0) {
        SetInternalError(kTextWriting, __LINE__);
        return 0;
    }
    const std::unique_ptr<std::uint8_t[]> staging = AllocateBytes(largest);
    const std::unique_ptr<std::uint8_t[]> room = AllocateBytes(GetSectionStoreBound(largest));
    if (!staging || !room) {
        SetMessage(kTextNoMemory, {Text(kTextWriting)});
        return 0;
    }
    std::vector<std::uint8_t> stream;
    std::array<BlockFileEntry, kSaveSectionCount> entries{};
    for (int i = 0; i < kSaveSectionCount; ++i) {
        const std::uint64_t size = sizes[i];
        if (size == 0) continue;
        const std::span<std::uint8_t> section(staging.get(), size);
        std::fill(section.begin(), section.end(), std::uint8_t{0});
        if (!WriteSection(i, section)) {
            SetInternalError(kTextWriting, __LINE__);
            return 0;
        }
        std::uint64_t stored = 0, used = 0;
        const int z = StoreSectionInRoom(section, {room.get(), GetSectionStoreBound(size)}, stored, used);
        if (z != Z_OK) {
            if (z == Z_MEM_ERROR)
                SetMessage(kTextNoMemory, {Text(kTextWriting)});
            else
                SetInternalError(kTextWriting, __LINE__);
            return 0;
        }
        const std::uint64_t position = stream.size();
        try {
            stream.insert(stream.end(), room.get(), room.get() + used);
            // The gap to the next entry is zero, so that equal games give
            // equal files.
            stream.resize(BlockFileAlign8(stream.size()), 0);
        } catch (const std::bad_alloc&) {
            SetMessage(kTextNoMemory, {Text(kTextWriting)});
            return 0;
        }
        entries[std::size_t(i)] = BlockFileEntry{size, stored, position, 0};
    }
    for (int i = 0; i < kSaveSectionCount; ++i)
        if (!WriteBlockFileEntry(image, std::uint32_t(i), entries[std::size_t(i)])) {
            SetInternalError(kTextWriting, __LINE__);
            return 0;
        }
    header.totalSize = header.dataOffset + stream.size();
    if (!WriteBlockFileHeader(image, header)) {
        SetInternalError(kTextWriting, __LINE__);
        return 0;
    }

    // The name must be free: only a file made here is ever deleted here.
    CBlockFileWriter writer;
    if (!writer.CreateFromImage(image, path, os::CreateMode::NewOnly)) {
        SetMessage(kTextNoDiskSpace, {Text(kTextWriting)});
        return 0;
    }
    BlockFileImage().swap(image);
    const auto fail = [&]() {
        (void)writer.CMappedFile::Close();
        // A file already gone needs no removing.
        (void)os::RemoveFile(path);
        return 0;
    };
    const std::span<std::uint8_t> data = writer.GetDataArea();
    if (data.size() != stream.size()) {
        SetInternalError(kTextWriting, __LINE__);
        return fail();
    }
    std::copy(stream.begin(), stream.end(), data.begin());

    BlockFileDirectory directory;
    if (!writer.GetDirectory(directory) || !writer.SetDirectoryFlags(directory.flags | kBlockFileCompressed) ||
        !writer.Finish()) {
        SetInternalError(kTextWriting, __LINE__);
        return fail();
    }
    // The cut, the flush and the close decide whether the file reached the
    // disk whole.
    const int closed = g_faults.failClose ? (writer.CMappedFile::Close(), 0) : writer.Close();
    if (!closed) {
        SetMessage(kTextNoDiskSpace, {Text(kTextWriting)});
        // A file already gone needs no removing.
        (void)os::RemoveFile(path);
        return 0;
    }
    return 1;
}

int MakeSaveTempName(std::string_view path, std::string& out) {
    const std::string_view folder = os::FolderPart(path);
    if (folder.empty()) return 0;
    std::array<std::uint8_t, 16> g{};
    if (!os::GetRandomBytes(g.data(), g.size())) return 0;
    const unsigned data1 = unsigned(g[0]) | unsigned(g[1]) << 8 | unsigned(g[2]) << 16 | unsigned(g[3]) << 24;
    const unsigned data2 = unsigned(g[4]) | unsigned(g[5]) << 8;
    const unsigned data3 = unsigned(g[6]) | unsigned(g[7]) << 8;
    char name[64];
    std::snprintf(name, sizeof name, "%08x%04x%04x%02x%02x%02x%02x%02x%02x%02x.%02x", data1, data2, data3, g[8], g[9],
        g[10], g[11], g[12], g[13], g[14], g[15]);
    out = std::string(folder) + name;
    return 1;
}

int CSaveLoad::SafeWrite(std::string_view path) {
    std::string temp;
    if (!MakeSaveTempName(path, temp)) return 0;
    if (!WriteFileImpl(temp)) return 0;
    if (g_faults.failReplace || !os::ReplaceFile(temp, path)) {
        // A file already gone needs no removing.
        (void)os::RemoveFile(temp);
        SetMessage(kTextCannotOpen, {path});
        return 0;
    }
    return 1;
}

// --- reading ---

int CSaveLoad::ReadFile(std::string_view path, int readSections) { return ReadFileImpl(path, readSections); }

int CSaveLoad::ReadFileImpl(std::string_view path, int readSections) {
    CBlockFileReader reader;
    errno = 0;
    if (!reader.OpenRead(path, true)) {
        // A file that exists but is empty holds no saved game; anything else
        // is a file the system would not give us.
        os::FileStatus status;
        const bool emptyFile = os::GetFileStatus(path, status) && !status.isDirectory && status.size == 0;
        SetMessage(emptyFile ? kTextNotASave : kTextCannotOpen, {path});
        return 0;
    }
    const std::span<const std::uint8_t> file = reader.GetFileBytes();
    BlockFileHeader header;
    BlockFileDirectory directory;
    if (!ReadBlockFileHeader(file, header) || header.magic != kBlockFileMagic || header.totalSize != file.size() ||
        !IsBlockFileLayoutValid(file) || !reader.GetDirectory(directory) || !(directory.flags & kBlockFileHasSums) ||
        !reader.VerifyTotal() || !reader.VerifyEntrySums() || !(directory.flags & kBlockFileCompressed)) {
        SetMessage(kTextNotASave, {path});
        return 0;
    }
    const std::span<const std::uint8_t> userHeader = reader.GetUserHeader();
    if (!IsSaveInfoHeaderValid(userHeader)) {
        SetMessage(kTextDamaged, {path});
        return 0;
    }
    const int wide = GetSaveInfoWideFlag(userHeader) ? 1 : 0;
    if (!readSections) return 1;

    // Every entry is taken apart and checked before the game is touched.
    std::array<StagedSection, kSaveSectionCount> staged;
    std::unique_ptr<CellRecord[]> gridCells;
    const std::uint32_t count = reader.GetEntryCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        BlockFileEntry entry;
        if (!reader.GetEntry(i, entry)) {
            SetMessage(kTextNotASave, {path});
            return 0;
        }
        if (entry.size > GetSectionMaxSize(int(i))) {
            SetMessage(kTextDamaged, {path});
            return 0;
        }
        const std::span<const std::uint8_t> stored = reader.GetEntryStoredBytes(i);
        if (entry.size == 0) continue;
        if (stored.empty()) {
            SetMessage(kTextNotASave, {path});
            return 0;
        }
        if (i >= std::uint32_t(kSaveSectionCount)) {
            // A section this game does not know: checked and dropped.
            if (entry.storedSize != 0) {
                const int z = InflateAndDrop(stored, entry.size);
                if (z != Z_OK) {
                    if (z == Z_MEM_ERROR)
                        SetMessage(kTextNoMemory, {Text(kTextReading)});
                    else
                        SetMessage(kTextNotASave, {path});
                    return 0;
                }
            }
            continue;
        }
        StagedSection& section = staged[i];
        std::uint8_t* view = nullptr;
        if (i == 10 && entry.size == CWorldGrid::GetSection10Size()) {
            // The grid's cells go straight into the array the grid will take.
            gridCells.reset(new (std::nothrow) CellRecord[CWorldGrid::kCellCount]);
            if (gridCells) view = reinterpret_cast<std::uint8_t*>(gridCells.get());
        } else if (entry.storedSize != 0) {
            section.owned = AllocateBytes(entry.size);
            view = section.owned.get();
        } else {
            section.bytes = stored;
            continue;
        }
        if (!view) {
            SetMessage(kTextNoMemory, {Text(kTextReading)});
            return 0;
        }
        if (entry.storedSize == 0) {
            if (stored.size() != entry.size) {
                SetMessage(kTextNotASave, {path});
                return 0;
            }
            std::memcpy(view, stored.data(), stored.size());
        } else {
            const int z = InflateExactly(stored, {view, entry.size});
            if (z == Z_MEM_ERROR) {
                SetMessage(kTextNoMemory, {Text(kTextReading)});
                return 0;
            }
            if (z == Z_DATA_ERROR) {
                SetMessage(kTextNotASave, {path});
                return 0;
            }
            if (z != Z_OK) {
                SetInternalError(kTextReading, __LINE__);
                return 0;
            }
        }
        section.bytes = {view, entry.size};
    }
    for (int i = 0; i < kSaveSectionCount; ++i) {
        const StagedSection& section = staged[std::size_t(i)];
        // The grid is checked in its staged cell array rather than in a copy
        // of its own; the check is the one its reader applies.
        const bool ok = i == 10 && gridCells ? CheckStagedGrid(gridCells, section.bytes)
                                             : CheckSection(i, section.bytes, wide) != 0;
        if (!ok) {
            SetMessage(kTextDamaged, {path});
            return 0;
        }
    }

    // Now the owners take their sections, in number order (the clock's
    // layout version decides how the window layer's block is read). The
    // land and the grid take theirs as they were checked above, without a
    // second check.
    SaveTextWideFlag = wide;
    for (int i = 0; i < kSaveSectionCount; ++i) {
        int taken = 0;
        if (i == 9) {
            CLand* land = SingletonTable.land;
            taken = land ? land->TakeCheckedBlock(staged[std::size_t(i)].bytes) : 0;
        } else if (i == 10) {
            CWorldGrid* grid = SingletonTable.worldGrid;
            CStructureTable* types = SingletonTable.structureTable;
            if (grid && types && gridCells) {
                grid->TakeValidatedCells(std::move(gridCells), *types);
                taken = 1;
            }
        } else {
            taken = ReadSection(i, staged[std::size_t(i)].bytes);
        }
        if (!taken) {
            SetMessage(kTextDamaged, {path});
            EndSessionAfterFailedLoad();
            return 0;
        }
    }
    return 1;
}

// --- the file choice ---

int CSaveLoad::ChooseFile(bool open, const char* title) {
    shell::FileDialogRequest request;
    request.open = open;
    request.title = title ? title : "";
    fileChoice.workText = fileChoice.extension.value_or(kDefaultSaveExtension);
    request.defaultExtension = fileChoice.workText;
    request.filter = fileChoice.filter.value_or(kSaveFileFilter);
    std::string folder;
    if (fileChoice.folder && DirectoryExists(*fileChoice.folder))
        request.initialFolder = *fileChoice.folder;
    else if (GetUserDataFolder(folder))
        request.initialFolder = folder;
    if (open) {
        request.fileName = fileChoice.fileName.value_or("");
        request.flags = shell::kFileDialogEnableSizing | shell::kFileDialogFileMustExist |
            shell::kFileDialogPathMustExist | shell::kFileDialogNoChangeDir | shell::kFileDialogHideReadOnly;
    } else {
        request.fileName = fileChoice.fileName.value_or(kDefaultSaveFileName);
        request.flags = shell::kFileDialogEnableSizing | shell::kFileDialogNoReadOnlyReturn |
            shell::kFileDialogPathMustExist | shell::kFileDialogNoChangeDir | shell::kFileDialogOverwritePrompt;
    }
    request.owner = fileChoice.parent;
    std::string path;
    const int result = shell::ShowFileDialog(request, path);
    if (result == shell::kFileDialogChosen) {
        fileChoice.chosenPath = path;
        fileChoice.folder = std::string(os::FolderPart(path));
        fileChoice.fileName = std::string(os::FileNamePart(path));
        return 1;
    }
    return result == shell::kFileDialogCancelled ? 2 : 0;
}

// --- the commands ---

int CSaveLoad::EnsureInit() { return fileChoice.initialised ? 1 : Init(AppMainWindow()); }

int CSaveLoad::Report(int result) {
    SaveLoadHolder* holder = SingletonTable.saveLoad;
    if (holder && holder->saveLoad == this) holder->lastResult = result;
    return result;
}

void CSaveLoad::ShowFailure(int operationText, int actionText, std::string_view path) {
    MessageBuffers box;
    const std::string caption = Text(kTextErrorCaption), operation = Text(operationText);
    box.FormatMessageTitle(caption.c_str(), {operation});
    if (const char* held = messages.GetText()) {
        box.FormatMessageText("%1", {held});
    } else {
        const std::string pattern = Text(kTextFailedOn), action = Text(actionText);
        box.FormatMessageText(pattern.c_str(), {path, action});
    }
    box.ShowMessageBox(shell::kMessageBoxOk | shell::kMessageBoxIconExclamation, true);
}

int CSaveLoad::AskSaveBeforeLeaving(int questionText, int operationText) {
    Report(-1);
    if (!EnsureInit()) return Report(0);
    MessageBuffers box;
    const std::string caption = Text(kTextCaption), operation = Text(operationText);
    const std::string question = Text(questionText);
    box.FormatMessageTitle(caption.c_str(), {operation});
    box.FormatMessageText(question.c_str(), {Text(kTextYes), Text(kTextNo), Text(kTextCancel)});
    const int answer = box.ShowMessageBox(shell::kMessageBoxYesNoCancel, true);
    if (answer == shell::kMessageBoxIdNo) {
        StopSound();
        return Report(1);
    }
    if (answer != shell::kMessageBoxIdYes || ChooseFile(false, nullptr) != 1) return Report(0);
    const std::string path = *fileChoice.chosenPath;
    StopSound();
    messages.FreeMessageBuffer();
    if (SafeWrite(path)) return Report(1);
    ShowFailure(operationText, kTextWriting, path);
    return Report(0);
}

int CSaveLoad::OnCloseGame() { return AskSaveBeforeLeaving(kTextSaveBeforeClose, kTextClose); }

int CSaveLoad::OfferSaveOnQuit() { return AskSaveBeforeLeaving(kTextSaveBeforeQuit, kTextQuit); }

int CSaveLoad::ConfirmQuit() {
    Report(-1);
    if (!EnsureInit()) return Report(0);
    MessageBuffers box;
    const std::string caption = Text(kTextCaption), operation = Text(kTextQuit), question = Text(kTextConfirmQuit);
    box.FormatMessageTitle(caption.c_str(), {operation});
    box.FormatMessageText(question.c_str());
    if (box.ShowMessageBox(shell::kMessageBoxYesNo, true) != shell::kMessageBoxIdYes) return Report(0);
    StopSound();
    return Report(1);
}

int CSaveLoad::OnOpen(int readSections, std::string* outPath) {
    Report(-1);
    if (!EnsureInit() || ChooseFile(true, nullptr) != 1) return Report(0);
    const std::string path = *fileChoice.chosenPath;
    StopSound();
    messages.FreeMessageBuffer();
    if (!ReadFileImpl(path, readSections)) {
        ShowFailure(kTextOpen, kTextReading, path);
        return Report(0);
    }
    if (outPath) *outPath = path;
    return Report(1);
}

int CSaveLoad::OnSave(int useCurrentFile, std::string* outPath) {
    Report(-1);
    if (!EnsureInit()) return Report(0);
    std::string path;
    if (!useCurrentFile || !fileChoice.GetChosenPath(path)) {
        if (ChooseFile(false, nullptr) != 1) return Report(0);
        path = *fileChoice.chosenPath;
    }
    messages.FreeMessageBuffer();
    if (!SafeWrite(path)) {
        ShowFailure(kTextSave, kTextWriting, path);
        return Report(0);
    }
    if (outPath) *outPath = path;
    return Report(1);
}

int CSaveLoad::LoadFile(std::string_view path, int reportFailure) {
    Report(-1);
    StopSound();
    messages.FreeMessageBuffer();
    if (!ReadFileImpl(path, 1)) {
        if (reportFailure) ShowFailure(kTextOpen, kTextReading, path);
        return Report(0);
    }
    return Report(1);
}

int CSaveLoad::SaveToPath(std::string_view path, int reportFailure) {
    Report(-1);
    messages.FreeMessageBuffer();
    if (!SafeWrite(path)) {
        if (reportFailure) ShowFailure(kTextSave, kTextWriting, path);
        return Report(0);
    }
    return Report(1);
}

int LoadGameFile(std::string_view path) {
    CSaveLoad* saveLoad = HeldSaveLoad();
    return saveLoad ? saveLoad->LoadFile(path, 0) : 0;
}

// --- the work file ---

int GetWorkFilePath(std::string& out) {
    std::string folder;
    if (!GetUserDataFolder(folder)) return 0;
    out = os::JoinPath(folder, kWorkFileName);
    return 1;
}

int SaveWorkFile() {
    CSaveLoad* saveLoad = HeldSaveLoad();
    std::string path;
    if (!saveLoad || !GetWorkFilePath(path)) return 0;
    if (FileExists(path)) SetFileAttributeFlags(path, 0, 1);
    if (!saveLoad->SaveToPath(path, 0)) return 0;
    // Only a marker against accidental use; the save stands without it.
    if (!SetFileAttributeFlags(path, 1, 1)) KV_LOG_WARN("saveload", "could not mark the work file read-only");
    return 1;
}

namespace {

// Moves the work file to a free visible name beside it; 1 and the new path
// on success.
int KeepWorkFile(const std::string& workPath, std::string& keptPath) {
    const std::string folder(os::FolderPart(workPath));
    for (int n = 1; n < 1000; ++n) {
        const std::string name = n == 1 ? std::string(kRecoveredGameName) + ".kvd"
                                        : std::string(kRecoveredGameName) + " (" + std::to_string(n) + ").kvd";
        const std::string candidate = folder + name;
        if (os::PathEntryExists(candidate)) continue;
        SetFileAttributeFlags(workPath, 0, 0);
        if (!os::ReplaceFile(workPath, candidate) && os::PathEntryExists(workPath)) return 0;
        keptPath = candidate;
        return 1;
    }
    return 0;
}

} // namespace

int LoadWorkFile() {
    CSaveLoad* saveLoad = HeldSaveLoad();
    std::string path;
    if (!saveLoad || !GetWorkFilePath(path)) return 0;
    if (saveLoad->LoadFile(path, 0)) {
        DeleteWorkFile();
        return 1;
    }
    // The game is not lost yet: the file stays where the player can open it.
    if (FileExists(path)) {
        std::string kept;
        if (!KeepWorkFile(path, kept)) kept = path;
        MessageBuffers box;
        const std::string caption = Text(kTextErrorCaption), operation = Text(kTextReading);
        box.FormatMessageTitle(caption.c_str(), {operation});
        box.FormatMessageText(kWorkFileKeptText, {kept});
        // The loading thread shows it directly: the main thread is drawing
        // the loading screen and holds no scene for us to suspend.
        shell::ShowMessageBox(box.GetText() ? box.GetText() : "", box.GetTitle() ? box.GetTitle() : "",
            shell::kMessageBoxOk | shell::kMessageBoxIconExclamation);
    }
    return 0;
}

void DeleteWorkFile() {
    std::string path;
    if (!GetWorkFilePath(path) || !FileExists(path)) return;
    SetFileAttributeFlags(path, 0, 1);
    // A file already gone needs no removing.
    (void)os::RemoveFile(path);
}

void SetSaveWriteFaults(const SaveWriteFaults& faults) { g_faults = faults; }
