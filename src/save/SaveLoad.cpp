#include "save/SaveLoad.h"

#include "core/BlockDataFile.h"
#include "core/DataFolders.h"
#include "core/GameInfo.h"
#include "core/GameStateView.h"
#include "core/LifecycleTrace.h"
#include "core/MappedFile.h"
#include "core/ProgramHost.h"
#include "save/SaveInfo.h"
#include "text/SaveLoadMessages.h"
#include "text/StringResources.h"
#include "save/SaveSectionTable.h"
#include "save/SectionDeflate.h"
#include "core/SettingsFile.h"
#include "core/SingletonTable.h"
#include "platform/os/ByteIO.h"
#include "platform/os/Log.h"
#include "platform/os/Path.h"
#include "platform/os/TextCodec.h"
#include "platform/shell/FileDialog.h"
#include "platform/shell/MessageBox.h"
#include "sim/GameClock.h"
#include "sound/GameSound.h"
#include "ui/FileDialogThumbnail.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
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
    kTextNew = 2,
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

SaveWriteFaults g_faults;

std::string Text(int n) {
    const char16_t* text = GetSaveLoadMessage(n);
    return text ? os::Utf16ToUtf8(text) : std::string();
}

void StopSound() {
    if (SingletonTable.gameSound) SingletonTable.gameSound->StopAllPlayers(kMaskAllPlayers);
}

// After a load everything but the interface sounds comes in from silence
// over a second, unless the window layer's second layout flag is set.
constexpr int32_t kLoadFadeInMs = 1000;
void FadeInAfterLoad() {
    CGameSound* sound = SingletonTable.gameSound;
    if (!sound || ClockCarry.layoutFlags[1] != 0) return;
    sound->FadeVolume(0, 0.0f, kMaskAllButSystem);
    sound->FadeVolume(kLoadFadeInMs, 1.0f, kMaskAllButSystem);
}

shell::Window* AppMainWindow() {
    const ProgramHost* host = GetProgramHost();
    return host ? host->MainWindow() : nullptr;
}

// Heap bytes without the zero-fill of a vector: every byte is written before
// it is read. Null when memory runs out.
std::unique_ptr<std::uint8_t[]> AllocateBytes(std::uint64_t size) {
    if (size > std::numeric_limits<std::size_t>::max()) return nullptr;
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]);
}

// Zeroed heap bytes. Large blocks come fresh from the system already zero,
// so nothing is written twice and pages no owner writes are never touched.
// Null when memory runs out.
struct FreeBytes {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
};
using ZeroedBytes = std::unique_ptr<std::uint8_t[], FreeBytes>;
ZeroedBytes AllocateZeroedBytes(std::uint64_t size) {
    if (size > std::numeric_limits<std::size_t>::max()) return nullptr;
    return ZeroedBytes(static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(size), 1)));
}

// CSectionInflater::Inflate for an entry that is read and dropped: the
// stream is run through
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

// How far apart, in bytes written, a kept decompression leaves its points:
// near enough that a damaged copy of a section is decompressed again only
// from shortly before its damage, far enough that saving the decoder (its
// 32 KiB window) costs little beside the decompressing.
constexpr std::uint64_t kInflatePointSpacing = 256 * 1024;
// The largest file read into kept memory rather than mapped (a saved game
// runs to a few hundred kilobytes).
constexpr std::uint64_t kKeptFileReadLimit = 64ull * 1024 * 1024;

// zlib's memory functions for the decoders of kept staging memory: blocks
// come from, and go back to, the staging memory's pool (the opaque pointer).
voidpf TakePointMemory(voidpf pool, uInt items, uInt size) {
    if (size != 0 && items > std::numeric_limits<std::size_t>::max() / size) return Z_NULL;
    return static_cast<InflateMemoryPool*>(pool)->Take(std::size_t(items) * size);
}
void GivePointMemory(voidpf pool, voidpf block) { static_cast<InflateMemoryPool*>(pool)->Give(block); }

// A decoder whose memory comes from the pool.
void UsePointMemory(z_stream& stream, InflateMemoryPool& pool) {
    stream.zalloc = TakePointMemory;
    stream.zfree = GivePointMemory;
    stream.opaque = &pool;
}

// Ends a point's decoder; the decoder itself lies in its pool's memory too.
void EndInflateState(void* state) {
    z_stream* stream = static_cast<z_stream*>(state);
    InflateMemoryPool* pool = static_cast<InflateMemoryPool*>(stream->opaque);
    inflateEnd(stream);
    pool->Give(stream);
}

// The decoder's state, saved as a point of the section's decompression
// (the copy takes its memory where the decoder does). A point that cannot
// be saved (no memory) is left out: points only spare work.
void AddInflatePoint(StagedSection& section, z_stream& stream, std::uint64_t in, std::uint64_t out) {
    InflateMemoryPool& pool = *static_cast<InflateMemoryPool*>(stream.opaque);
    void* memory = pool.Take(sizeof(z_stream));
    if (!memory) return;
    z_stream* copy = new (memory) z_stream{};
    if (inflateCopy(copy, &stream) != Z_OK) {
        pool.Give(memory);
        return;
    }
    try {
        section.points.push_back(InflatePoint{in, out, {copy, EndInflateState}});
    } catch (const std::bad_alloc&) {
        EndInflateState(copy);
    }
}

// How many leading bytes two streams share. Blocks are compared with memcmp
// first and only the block that differs byte by byte: the streams run to
// hundreds of kilobytes and mostly agree.
std::size_t SharedPrefixLength(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    constexpr std::size_t kBlock = 4096;
    const std::size_t length = std::min(a.size(), b.size());
    std::size_t at = 0;
    while (at < length) {
        const std::size_t block = std::min(kBlock, length - at);
        if (std::memcmp(a.data() + at, b.data() + at, block) != 0) break;
        at += block;
    }
    while (at < length && a[at] == b[at]) ++at;
    return at;
}

// CSectionInflater::Inflate into staging memory that is kept between files,
// with the same result. The stream is decompressed from the last of the section's
// points that lies within the bytes it shares with the stream decompressed
// there before (from its start when there is none), leaving points as it
// goes. Whatever the result, the memory and the points then describe this
// stream, as far as it could be decompressed; on success the section
// remembers it whole.
// A decoder started at the last of the section's first `kept` points (at
// the stream's start when there is none), reading `stored` and writing into
// `out`, with the bytes taken and written so far; Z_MEM_ERROR when it cannot
// be made.
int StartInflate(const StagedSection& section, std::size_t kept, InflateMemoryPool& pointMemory, z_stream& stream,
    std::uint64_t& in, std::uint64_t& done) {
    UsePointMemory(stream, pointMemory);
    in = 0;
    done = 0;
    if (kept == 0) return inflateInit(&stream) == Z_OK ? Z_OK : Z_MEM_ERROR;
    const InflatePoint& from = section.points[kept - 1];
    if (inflateCopy(&stream, static_cast<z_stream*>(from.state.get())) != Z_OK) return Z_MEM_ERROR;
    in = from.in;
    done = from.out;
    return Z_OK;
}

// Runs a started decoder over `stored` from byte `in` on, writing into
// `out` from byte `done` on, at most `step` bytes a call, and tells
// `between(in, done)` after each call that leaves the stream unfinished.
// Returns inflate's last result: Z_STREAM_END for a stream that ended,
// Z_BUF_ERROR for one that wants more room or more input than there is.
template<typename Between>
int RunInflate(z_stream& stream, std::span<const std::uint8_t> stored, std::span<std::uint8_t> out, std::uint64_t& in,
    std::uint64_t& done, std::uint64_t step, Between between) {
    int z = Z_OK;
    while (z == Z_OK) {
        const std::uint64_t room = std::min<std::uint64_t>(out.size() - done, step);
        const std::uint64_t left = std::min<std::uint64_t>(stored.size() - in, std::numeric_limits<uInt>::max());
        stream.next_in = const_cast<Bytef*>(stored.data() + in);
        stream.avail_in = static_cast<uInt>(left);
        stream.next_out = out.data() + done;
        stream.avail_out = static_cast<uInt>(room);
        z = inflate(&stream, Z_NO_FLUSH);
        in += left - stream.avail_in;
        done += room - stream.avail_out;
        if (z == Z_OK) between(in, done);
    }
    return z;
}

// How many of the section's points lie within the first `shared` bytes of
// the stream and within `out`.
std::size_t PointsWithin(const StagedSection& section, std::size_t shared, std::span<std::uint8_t> out) {
    std::size_t kept = 0;
    if (section.pointsAt == out.data())
        while (
            kept < section.points.size() && section.points[kept].in <= shared && section.points[kept].out <= out.size())
            ++kept;
    return kept;
}

// InflateFromLastPoint for memory that holds a whole stream decompressed,
// another than `stored`: the stream is decompressed from the last point
// within the bytes the two share into `trial` (as large as `out`), and only
// a stream that decompresses whole is copied into the memory from there on.
// Any other leaves the memory, its points and the stream it remembers as
// they were (and `written` false), so that the next file, whose section is
// most often the remembered stream again, finds it decompressed: a damaged
// copy of a file costs one decompression from its damage on, not two.
int InflateBesideRemembered(StagedSection& section, std::span<const std::uint8_t> stored, std::span<std::uint8_t> out,
    std::span<std::uint8_t> trial, InflateMemoryPool& pointMemory, bool& written) {
    written = false;
    const std::size_t kept = PointsWithin(section, SharedPrefixLength(stored, section.inflatedFrom), out);
    z_stream stream{};
    std::uint64_t in = 0, done = 0;
    if (StartInflate(section, kept, pointMemory, stream, in, done) != Z_OK) return Z_MEM_ERROR;
    const std::uint64_t from = done;
    const int z = RunInflate(stream, stored, trial.first(out.size()), in, done, std::numeric_limits<uInt>::max(),
        [](std::uint64_t, std::uint64_t) {});
    inflateEnd(&stream);
    if (z == Z_MEM_ERROR || z == Z_STREAM_ERROR) return z;
    if (z != Z_STREAM_END || done != out.size() || in != stored.size()) return Z_DATA_ERROR;
    try {
        section.inflatedFrom.assign(stored.begin(), stored.end());
    } catch (const std::bad_alloc&) {
        return Z_MEM_ERROR;
    }
    written = true;
    std::memcpy(out.data() + from, trial.data() + from, out.size() - from);
    // The points past the shared bytes were the other stream's.
    section.points.erase(section.points.begin() + static_cast<std::ptrdiff_t>(kept), section.points.end());
    section.inflatedAt = out.data();
    section.inflatedSize = out.size();
    return Z_OK;
}

int InflateFromLastPoint(StagedSection& section, std::span<const std::uint8_t> stored, std::span<std::uint8_t> out,
    InflateMemoryPool& pointMemory) {
    const std::size_t shared = SharedPrefixLength(stored, section.inflatedFrom);
    const std::size_t kept = PointsWithin(section, shared, out);
    // From here on the memory is written over: the later points and the
    // stream remembered whole no longer hold.
    section.inflatedAt = nullptr;
    section.points.erase(section.points.begin() + static_cast<std::ptrdiff_t>(kept), section.points.end());
    section.pointsAt = out.data();
    try {
        section.inflatedFrom.assign(stored.begin(), stored.end());
    } catch (const std::bad_alloc&) {
        section.Forget();
        return Z_MEM_ERROR;
    }

    z_stream stream{};
    std::uint64_t in = 0, done = 0;
    if (StartInflate(section, kept, pointMemory, stream, in, done) != Z_OK) {
        section.Forget();
        return Z_MEM_ERROR;
    }
    const int z = RunInflate(stream, stored, out, in, done, kInflatePointSpacing,
        [&](std::uint64_t taken, std::uint64_t written) { AddInflatePoint(section, stream, taken, written); });
    inflateEnd(&stream);
    if (z == Z_MEM_ERROR) {
        section.Forget();
        return z;
    }
    // Z_BUF_ERROR: the stream wants more room than the section has, or it
    // ends before its end.
    if (z == Z_STREAM_ERROR) return z;
    if (z != Z_STREAM_END || done != out.size() || in != stored.size()) return Z_DATA_ERROR;
    section.inflatedAt = out.data();
    section.inflatedSize = out.size();
    return Z_OK;
}

// What a save keeps of a section: its stream when compression gave one no
// longer than the bytes, else the bytes as they are (stored size 0). `z` is
// the compression's result; anything but Z_OK is handed back.
int PickStoredBytes(std::span<const std::uint8_t> section, int z, std::span<const std::uint8_t> compressed,
    std::span<const std::uint8_t>& kept, std::uint64_t& storedSize) {
    if (z != Z_OK) return z;
    if (compressed.size() <= section.size()) {
        kept = compressed;
        storedSize = compressed.size();
    } else {
        kept = section;
        storedSize = 0;
    }
    return Z_OK;
}

// StoreSectionBytes without clearing the rest of the room: for a caller that
// takes only the used bytes out of it.
int StoreSectionInRoom(std::span<const std::uint8_t> section, std::span<std::uint8_t> room, std::uint64_t& storedSize,
    std::uint64_t& used) {
    if (room.size() < section.size()) return Z_BUF_ERROR;
    CSectionDeflater deflater;
    std::span<const std::uint8_t> compressed, kept;
    const int deflated = deflater.Deflate(section, compressed);
    const int z = PickStoredBytes(section, deflated, compressed, kept, storedSize);
    if (z != Z_OK) return z;
    std::memcpy(room.data(), kept.data(), kept.size());
    used = kept.size();
    return Z_OK;
}

// The game read so far cannot go on: the session ends and the frame loop
// goes back to the title.
void EndSessionAfterFailedLoad() {
    GameInfo.gameRunning = 0;
    KV_LOG_WARN("saveload", "a section was refused after others were taken; the game is closed");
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

int FileChoice::GetChosenPath(std::string& out) const {
    if (!initialised || !chosenPath) return 0;
    out = *chosenPath;
    return 1;
}

CSaveLoad::CSaveLoad() { TraceLifecycle("+CSaveLoad"); }

CSaveLoad::~CSaveLoad() { TraceLifecycle("-CSaveLoad"); }

int CSaveLoad::Init(shell::Window* mainWindow) {
    if (!mainWindow) return 0;
    // What saves killed before their move left in the user data folder (the
    // work file's and the headless run's folder) goes at every start.
    std::string dataFolder;
    if (GetUserDataFolder(dataFolder)) (void)RemoveStaleSaveTempFiles(dataFolder);
    const CSettingsFile settings = OpenSettingsIn(settingsFolder);
    std::string folder = settings.Read(kSettingsSaveLoadDir);
    const std::string file = settings.Read(kSettingsSaveLoadFile);
    fileChoice.folder.reset();
    if (!folder.empty() && NormalizeFolderPath(folder)) {
        fileChoice.folder = folder;
        (void)RemoveStaleSaveTempFiles(folder);
    }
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
        CSettingsFile settings = OpenSettingsIn(settingsFolder);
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
    const SaveSectionRow* row = FindSaveSectionRow(section);
    return row ? row->size(*row, size) : 0;
}

int CSaveLoad::WriteSection(int section, std::span<std::uint8_t> destination) {
    const SaveSectionRow* row = FindSaveSectionRow(section);
    return row ? row->write(*row, destination) : 0;
}

// --- writing ---

int SaveFileFailureMessage(int error, bool writing) {
    switch (error) {
    case 0: return writing ? kTextNoDiskSpace : kTextNotASave;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kTextNoDiskSpace;
    case ENOMEM: return kTextNoMemory;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN: return kTextCannotOpen;
    // A file or folder that is not there, not allowed, read-only, and the
    // rest: the operation on the named file failed, without a false cause.
    default: return kTextFailedOn;
    }
}

void CSaveLoad::SetFileFailure(int error, bool writing, std::string_view path) {
    const int n = SaveFileFailureMessage(error, writing);
    const std::string action = Text(writing ? kTextWriting : kTextReading);
    switch (n) {
    case kTextNoDiskSpace:
    case kTextNoMemory: SetMessage(n, {action}); break;
    case kTextFailedOn: {
        // The cause the system gave, where the player can act on it (the
        // file is not there, the folder is read-only), follows the failure.
        const std::string cause =
            FileFailureCauseText(writing ? os::WriteFailureCause(error) : os::ReadFailureCause(error));
        if (cause.empty()) {
            SetMessage(n, {path, action});
        } else {
            const std::string pattern = Text(n) + "%n%3";
            messages.FormatMessageText(pattern.c_str(), {path, action, cause});
        }
        break;
    }
    default: SetMessage(n, {path}); break;
    }
}

int CSaveLoad::WriteFile(std::string_view path) { return WriteFileImpl(path, path); }

int CSaveLoad::WriteFileImpl(std::string_view path, std::string_view shownPath) {
    BlockFileImage image;
    if (!CreateBlockFileImage(image, kSaveSectionCount, GetSaveInfoBlockSize())) {
        SetMessage(kTextNoMemory, {Text(kTextWriting)});
        return 0;
    }
    if (!FillSaveInfoBlock(GetBlockFileUserHeader(image), true)) {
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
    for (const SaveSectionRow& row : SaveSectionRows()) {
        std::uint64_t& size = sizes[std::size_t(row.index)];
        if (!row.size(row, size)) {
            SetInternalError(kTextWriting, __LINE__);
            return 0;
        }
        largest = std::max(largest, size);
    }

    // Every section is written by its owner into zeroed staging memory (or,
    // for an owner that holds it byte for byte, read where it is),
    // compressed, and only the used bytes are kept, one section after the
    // other on this thread. The file is made once their total is known, at
    // its final size, so nothing larger than the save is ever reserved on
    // the disk.
    if (largest == 0) {
        SetInternalError(kTextWriting, __LINE__);
        return 0;
    }
    CSectionDeflater deflater;
    std::vector<std::uint8_t> stream;
    std::array<BlockFileEntry, kSaveSectionCount> entries{};
    for (const SaveSectionRow& row : SaveSectionRows()) {
        const std::size_t i = std::size_t(row.index);
        const std::uint64_t size = sizes[i];
        if (size == 0) continue;
        std::span<const std::uint8_t> section;
        if (row.view) section = row.view(row);
        ZeroedBytes staged;
        if (section.size() != size) {
            staged = AllocateZeroedBytes(size);
            if (!staged) {
                SetMessage(kTextNoMemory, {Text(kTextWriting)});
                return 0;
            }
            const std::span<std::uint8_t> written(staged.get(), size);
            if (!row.write(row, written)) {
                SetInternalError(kTextWriting, __LINE__);
                return 0;
            }
            section = written;
        }
        std::span<const std::uint8_t> compressed, kept;
        std::uint64_t stored = 0;
        const int deflated = deflater.Deflate(section, compressed);
        const int z = PickStoredBytes(section, deflated, compressed, kept, stored);
        if (z != Z_OK) {
            if (z == Z_MEM_ERROR)
                SetMessage(kTextNoMemory, {Text(kTextWriting)});
            else
                SetInternalError(kTextWriting, __LINE__);
            return 0;
        }
        const std::uint64_t position = stream.size();
        try {
            stream.insert(stream.end(), kept.begin(), kept.end());
            // The gap to the next entry is zero, so that equal games give
            // equal files.
            stream.resize(BlockFileAlign8(stream.size()), 0);
        } catch (const std::bad_alloc&) {
            SetMessage(kTextNoMemory, {Text(kTextWriting)});
            return 0;
        }
        entries[i] = BlockFileEntry{size, stored, position, 0};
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
    errno = 0;
    if (!writer.CreateFromImage(image, path, os::CreateMode::NewOnly)) {
        SetFileFailure(errno, true, shownPath);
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
    // An injected failure closes without the cut and counts as failed
    // whatever the plain close says.
    const int closed = g_faults.failClose ? ((void)writer.CMappedFile::Close(), 0) : writer.Close();
    if (!closed) {
        SetMessage(kTextNoDiskSpace, {Text(kTextWriting)});
        // A file already gone needs no removing.
        (void)os::RemoveFile(path);
        return 0;
    }
    return 1;
}

namespace {

// A temporary name: 30 hex digits, a dot and 2 hex digits, all lower case.
constexpr std::size_t kTempNameStemLength = 30;
constexpr std::size_t kTempNameSuffixLength = 2;

bool IsLowerHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

} // namespace

bool IsSaveTempName(std::string_view name) {
    if (name.size() != kTempNameStemLength + 1 + kTempNameSuffixLength || name[kTempNameStemLength] != '.')
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (i != kTempNameStemLength && !IsLowerHexDigit(name[i])) return false;
    return true;
}

int RemoveStaleSaveTempFiles(std::string_view folder) {
    std::vector<os::FindEntry> entries;
    if (folder.empty() || !os::FindFiles(os::JoinPath(folder, "*"), entries)) return 0;
    int removed = 0;
    for (const os::FindEntry& e : entries) {
        if (e.isDirectory || !IsSaveTempName(e.name)) continue;
        // A save in progress holds its temporary file locked, so only files
        // whose writer is gone are removed (see RemoveAbandonedFile). Another
        // instance of the game is kept out by the single-instance guard, so
        // no other writer is between creating its file and locking it.
        if (os::RemoveAbandonedFile(os::JoinPath(folder, e.name))) {
            KV_LOG_INFO("saveload", "removed the temporary file %s of an unfinished save", e.name.c_str());
            ++removed;
        }
    }
    return removed;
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
    // What an earlier save killed before its move left in the folder goes
    // first, so a folder never holds more than one unfinished save.
    (void)RemoveStaleSaveTempFiles(os::FolderPart(path));
    std::string temp;
    if (!MakeSaveTempName(path, temp)) return 0;
    if (!WriteFileImpl(temp, path)) return 0;
    if (g_faults.killBeforeReplace) (void)std::raise(SIGKILL);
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
    // While the staging memory is kept, a file of ordinary size is read into
    // memory kept with it, which spares mapping and unmapping each of many
    // files; anything else (or a file that cannot be read so) is mapped as
    // always, which also gives the usual messages.
    const bool read = keepStaging_ && reader.ReadInto(path, fileBytes_, kKeptFileReadLimit);
    errno = 0;
    if (!read && !reader.OpenRead(path, true)) {
        // A file that exists but is empty holds no saved game; anything else
        // is a file the system would not give us, for the reason it gave.
        const int error = errno;
        os::FileStatus status;
        const bool emptyFile = os::GetFileStatus(path, status) && !status.isDirectory && status.size == 0;
        if (emptyFile)
            SetMessage(kTextNotASave, {path});
        else
            SetFileFailure(error, false, path);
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
    // The staging memory stays for the next read (see KeepStagingMemory);
    // what it held of this file is forgotten when the read ends, unless the
    // caller keeps that too.
    if (!staging_) staging_ = std::make_unique<StagedSections>(wide);
    StagedSections& staged = *staging_;
    staged.Begin(wide, keepStaging_);
    struct ForgetUnlessKept {
        CSaveLoad& self;
        ~ForgetUnlessKept() {
            if (!self.keepStaging_) self.staging_->KeepOnlyMemory();
        }
    } forgetUnlessKept{*this};
    // Streams are decompressed one entry after the other, each into its own
    // memory; all of them are through before any check runs, so a section's
    // check sees every staged section. A failure is reported for the first
    // entry in index order that fails.
    CSectionInflater inflater;
    const auto fail = [&](int text, std::initializer_list<os::MessageArg> args) {
        SetMessage(text, args);
        return 0;
    };
    // A decompression's result as a failure: its message set, 0.
    const auto failInflate = [&](int z) {
        if (z == Z_MEM_ERROR) return fail(kTextNoMemory, {Text(kTextReading)});
        if (z == Z_DATA_ERROR) return fail(kTextNotASave, {path});
        SetInternalError(kTextReading, __LINE__);
        return 0;
    };
    const std::uint32_t count = reader.GetEntryCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        BlockFileEntry entry;
        if (!reader.GetEntry(i, entry)) return fail(kTextNotASave, {path});
        if (entry.size > GetSectionMaxSize(i)) return fail(kTextDamaged, {path});
        const std::span<const std::uint8_t> stored = reader.GetEntryStoredBytes(i);
        if (entry.size == 0) continue;
        if (stored.empty()) return fail(kTextNotASave, {path});
        const SaveSectionRow* row = FindSaveSectionRow(i);
        if (!row) {
            // A section this game does not know: checked and dropped.
            if (entry.storedSize == 0) continue;
            const int z = InflateAndDrop(stored, entry.size);
            if (z != Z_OK) return failInflate(z);
            continue;
        }
        StagedSection& section = staged.At(row->index);
        // A stream this memory already holds decompressed needs no second
        // decompression.
        if (entry.storedSize != 0 && section.TakeRemembered(stored, entry.size)) continue;
        std::uint8_t* view = nullptr;
        if (row->stage && entry.size == row->maxSize) {
            view = row->stage(section);
        } else if (entry.storedSize != 0) {
            view = section.OwnedBytes(entry.size);
        } else {
            section.bytes = stored;
            continue;
        }
        if (!view) return fail(kTextNoMemory, {Text(kTextReading)});
        const std::span<std::uint8_t> out(view, entry.size);
        if (entry.storedSize == 0) {
            // The memory is about to hold something else.
            ++section.memoryWrites;
            section.Forget();
            if (stored.size() != entry.size) return fail(kTextNotASave, {path});
            std::memcpy(view, stored.data(), stored.size());
        } else if (keepStaging_) {
            // The kept decoder states share one memory pool: one section
            // after the other. Memory that holds a whole stream keeps it
            // unless the new one decompresses whole.
            int z = Z_OK;
            const std::span<std::uint8_t> trial = section.inflatedAt == view && section.inflatedSize == entry.size
                ? staged.TrialMemory(entry.size)
                : std::span<std::uint8_t>();
            if (!trial.empty()) {
                bool written = false;
                z = InflateBesideRemembered(section, stored, out, trial, staged.PointMemory(), written);
                if (written) ++section.memoryWrites;
            } else {
                ++section.memoryWrites;
                z = InflateFromLastPoint(section, stored, out, staged.PointMemory());
            }
            if (z != Z_OK) return failInflate(z);
        } else {
            ++section.memoryWrites;
            section.Forget();
            const int z = inflater.Inflate(stored, out);
            if (z != Z_OK) return failInflate(z);
        }
        section.bytes = out;
    }
    if (!CheckStagedSections(SaveSectionRows(), staged)) {
        SetMessage(kTextDamaged, {path});
        return 0;
    }

    // Now the owners take their sections, in number order (the clock's
    // layout version decides how the window layer's block is read).
    SaveTextWideFlag = wide;
    for (const SaveSectionRow& row : SaveSectionRows()) {
        if (!row.read(row, staged.At(row.index))) {
            SetMessage(kTextDamaged, {path});
            EndSessionAfterFailedLoad();
            return 0;
        }
    }
    return 1;
}

// --- the file choice ---

int CSaveLoad::ChooseFile(bool open, const char* title) {
    fileChoice.workText = fileChoice.extension.value_or(kDefaultSaveExtension);
    const unsigned flags = open ? shell::kFileDialogEnableSizing | shell::kFileDialogFileMustExist |
            shell::kFileDialogPathMustExist | shell::kFileDialogNoChangeDir | shell::kFileDialogHideReadOnly
                                : shell::kFileDialogEnableSizing | shell::kFileDialogNoReadOnlyReturn |
            shell::kFileDialogPathMustExist | shell::kFileDialogNoChangeDir | shell::kFileDialogOverwritePrompt;
    const std::string fileName =
        open ? fileChoice.fileName.value_or("") : fileChoice.fileName.value_or(kDefaultSaveFileName);
    CFileDialogThumbnail dialog(open ? 1 : 0, fileChoice.workText, fileName, flags,
        fileChoice.filter.value_or(kSaveFileFilter), fileChoice.parent, 0);
    shell::FileDialogRequest& request = dialog.Request();
    request.title = title ? title : "";
    std::string folder;
    if (fileChoice.folder && DirectoryExists(*fileChoice.folder))
        request.initialFolder = *fileChoice.folder;
    else if (GetUserDataFolder(folder))
        request.initialFolder = folder;
    std::string path;
    const int result = dialog.DoModal(path);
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

int CSaveLoad::AskSaveBeforeLeaving(int questionText, int operationText, bool keepWhenUnasked) {
    Report(-1);
    if (!EnsureInit()) return Report(0);
    MessageBuffers box;
    const std::string caption = Text(kTextCaption), operation = Text(operationText);
    const std::string question = Text(questionText);
    box.FormatMessageTitle(caption.c_str(), {operation});
    box.FormatMessageText(question.c_str(), {Text(kTextYes), Text(kTextNo), Text(kTextCancel)});
    const int answer = box.ShowMessageBox(shell::kMessageBoxYesNoCancel, true);
    if (answer == 0 && keepWhenUnasked) {
        KV_LOG_WARN("saveload", "the question before quitting could not be shown");
        return QuitWithoutQuestion(true);
    }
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

int CSaveLoad::OnCloseGame() { return AskSaveBeforeLeaving(kTextSaveBeforeClose, kTextClose, false); }

int CSaveLoad::OfferSaveOnQuit() { return AskSaveBeforeLeaving(kTextSaveBeforeQuit, kTextQuit, true); }

// The game in progress is closed for the new one, so the close question
// serves; a question that cannot be shown keeps the player in the game.
int CSaveLoad::OfferSaveBeforeNewGame() {
    return IsGameInProgress() ? AskSaveBeforeLeaving(kTextSaveBeforeClose, kTextNew, false) : Report(1);
}

int CSaveLoad::OfferSaveBeforeOpen() {
    return IsGameInProgress() ? AskSaveBeforeLeaving(kTextSaveBeforeClose, kTextOpen, false) : Report(1);
}

int CSaveLoad::QuitWithoutQuestion(bool gameInProgress) {
    StopSound();
    if (!gameInProgress) {
        KV_LOG_INFO("saveload", "quitting without a question; no game in progress");
        return Report(1);
    }
    std::string path;
    if (SaveRecoveredGame(path))
        KV_LOG_WARN("saveload", "quitting without a question; the game in progress is kept in %s", path.c_str());
    else
        KV_LOG_ERROR("saveload", "quitting without a question; the game in progress could not be kept");
    return Report(1);
}

int CSaveLoad::ConfirmQuit() {
    Report(-1);
    if (!EnsureInit()) return Report(0);
    MessageBuffers box;
    const std::string caption = Text(kTextCaption), operation = Text(kTextQuit), question = Text(kTextConfirmQuit);
    box.FormatMessageTitle(caption.c_str(), {operation});
    box.FormatMessageText(question.c_str());
    const int answer = box.ShowMessageBox(shell::kMessageBoxYesNo, true);
    if (answer == 0) {
        KV_LOG_WARN("saveload", "the quit question could not be shown");
        return QuitWithoutQuestion(false);
    }
    if (answer != shell::kMessageBoxIdYes) return Report(0);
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
    if (readSections) FadeInAfterLoad();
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
    // A flag that cannot be cleared makes the save below fail, which is checked.
    if (FileExists(path)) (void)SetFileAttributeFlags(path, 0, 1);
    if (!saveLoad->SaveToPath(path, 0)) return 0;
    // Only a marker against accidental use; the save stands without it.
    if (!SetFileAttributeFlags(path, 1, 1)) KV_LOG_WARN("saveload", "could not mark the work file read-only");
    return 1;
}

namespace {

// Moves the work file to a free visible name beside it; 1 and the new path
// on success.
int KeepWorkFile(const std::string& workPath, std::string& keptPath) {
    std::string candidate;
    if (!FreeRecoveredGamePath(os::FolderPart(workPath), candidate)) return 0;
    // A flag that cannot be cleared makes the move below fail, which is checked.
    (void)SetFileAttributeFlags(workPath, 0, 0);
    if (!os::ReplaceFile(workPath, candidate) && os::PathEntryExists(workPath)) return 0;
    keptPath = candidate;
    return 1;
}

// How many recovery names are tried before giving up.
constexpr int kRecoveredGameNames = 999;

} // namespace

int FreeRecoveredGamePath(std::string_view folder, std::string& out) {
    for (int n = 1; n <= kRecoveredGameNames; ++n) {
        const std::string name = n == 1 ? std::string(kRecoveredGameName) + ".kvd"
                                        : std::string(kRecoveredGameName) + " (" + std::to_string(n) + ").kvd";
        const std::string candidate = os::JoinPath(folder, name);
        if (os::PathEntryExists(candidate)) continue;
        out = candidate;
        return 1;
    }
    return 0;
}

int SaveRecoveredGame(std::string& path) {
    CSaveLoad* saveLoad = HeldSaveLoad();
    std::string folder, candidate;
    if (!saveLoad || !GetUserDataFolder(folder) || !FreeRecoveredGamePath(folder, candidate)) return 0;
    if (!saveLoad->SaveToPath(candidate, 0)) return 0;
    path = candidate;
    return 1;
}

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
    // A flag that cannot be cleared leaves the removal below to fail; the
    // file is then kept, as when it cannot be removed.
    (void)SetFileAttributeFlags(path, 0, 1);
    // A file already gone needs no removing.
    (void)os::RemoveFile(path);
}

void SetSaveWriteFaults(const SaveWriteFaults& faults) { g_faults = faults; }
