/*
 * Keeps one wave source per sound id, filled either from a bank file or from the separate sound
 * files, and can write such a bank from those files. Loading empties the bank first, checks the
 * file and its header against the sound list, then opens a source for each usable entry. Readers
 * are clones of the stored sources. For a mapped bank the byte ranges are remembered too, so that
 * the pages of entries already copied elsewhere can be given back.
 */
#include "sound/WaveBank.h"

#include "core/MappedFile.h"
#include "platform/os/ByteIO.h"
#include "platform/os/Log.h"
#include "platform/os/MemoryPages.h"
#include "sound/MappedWaveSource.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

CWaveBankHeader CWaveBankHeader::Make(std::uint32_t entryCount) {
    CWaveBankHeader h;
    std::copy(kWaveBankTitle.begin(), kWaveBankTitle.end(), h.title.begin());
    h.entryCount = entryCount;
    return h;
}

// The span must be exactly kSize long. The fields are read in the order Write puts them, so the
// two have to change together.
bool CWaveBankHeader::Read(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kSize) return false;
    os::ByteReader in(bytes);
    in.bytes(title.data(), title.size());
    entryCount = in.u32();
    reserved0 = in.u32();
    reserved1 = in.u32();
    return in.ok();
}

void CWaveBankHeader::Write(std::span<std::uint8_t> bytes) const {
    os::ByteWriter out(bytes);
    out.bytes(title.data(), title.size());
    out.u32(entryCount);
    out.u32(reserved0);
    out.u32(reserved1);
}

// reserved1 takes no part in the comparison, and bytes behind the title's first NUL are ignored.
bool CWaveBankHeader::Matches(const CWaveBankHeader& other) const {
    if (entryCount != other.entryCount || reserved0 != other.reserved0) return false;
    // Up to the first NUL; a title without one ends at the field's end.
    const auto text = [](const std::array<char, kTitleSize>& t) {
        return std::string_view(t.data(), strnlen(t.data(), t.size()));
    };
    return text(title) == text(other.title);
}

// The remembered ranges and the sources go before the file whose bytes they were opened on.
void CWaveBank::Release() {
    mappedEntries_.clear();
    sources_.clear();
    file_.reset();
}

namespace {

// The largest bank read into a caller's buffer; a larger one is mapped.
constexpr std::uint64_t kMostReadBankBytes = 64ull << 20;
// Entries lie at multiples of this in the file: a gap shorter than it between
// two entries is padding.
constexpr std::size_t kEntryAlignment = 8;

} // namespace

int CWaveBank::Load(const CMusicList& list, std::string_view path, int verify, std::vector<std::uint8_t>* readBuffer) {
    if (!list.IsBuilt() || path.empty()) return 0;
    // Comes after the argument check, so a bad argument keeps the old contents, while a file that
    // fails later leaves the bank empty.
    Release();
    auto file = std::unique_ptr<CBlockFileReader>(new (std::nothrow) CBlockFileReader);
    const std::string name(path);
    if (!file) return 0;
    if (!(readBuffer ? ReadBlockFileInto(path, *file, *readBuffer, kMostReadBankBytes)
                     : OpenMappedBlockFile(path, *file))) {
        KV_LOG_WARN("sound", "sound bank %s cannot be read: it is not a block data file or is cut short", name.c_str());
        return 0;
    }
    // Both the total and the entry sums are tested, and before any header field is used.
    if (verify && (!file->VerifyTotal() || !file->VerifyEntrySums())) {
        KV_LOG_WARN("sound", "sound bank %s is damaged: its check sums do not match", name.c_str());
        return 0;
    }

    BlockFileHeader header;
    CWaveBankHeader bankHeader;
    // The bank must hold exactly as many entries as the list expects, since entries are found by
    // bankIndex alone and a bank made for another list would give wrong sounds.
    if (!file->GetHeader(header) || header.userHeaderSize != CWaveBankHeader::kSize ||
        !bankHeader.Read(file->GetUserHeader()) ||
        !bankHeader.Matches(CWaveBankHeader::Make(static_cast<std::uint32_t>(list.BankCount())))) {
        KV_LOG_WARN(
            "sound", "sound bank %s is of the wrong kind: its header does not match the sound list", name.c_str());
        return 0;
    }
    file_ = std::move(file);

    // An entry that cannot be opened is skipped and simply has no source; the load still returns
    // 1.
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        const SoundId id = list.WaveIdAt(i);
        const MusicListEntry* entry = list.Find(id);
        if (id == kNoSound || !entry) continue;
        if (entry->bankIndex >= 0) {
            auto source = std::unique_ptr<CBankWaveSource>(new (std::nothrow) CBankWaveSource);
            if (!source) return 0;
            const auto index = static_cast<std::uint32_t>(entry->bankIndex);
            BlockFileEntry stored;
            // An entry stored compressed is not a WAVE image as it lies: its
            // stored bytes are fewer than its size, so it is not taken.
            if (!file_->GetEntry(index, stored) || stored.storedSize != 0) continue;
            const std::span<const std::uint8_t> bytes = file_->GetEntryStoredBytes(index);
            if (bytes.empty() || audio::Failed(source->Open(bytes.data(), static_cast<std::uint32_t>(bytes.size()))))
                continue;
            sources_[id] = std::move(source);
            // A bank read into the caller's buffer has no mapped pages to give back, so its ranges
            // are not noted and GiveBackPages finds nothing.
            if (!readBuffer) mappedEntries_[id] = bytes;
        } else {
            // A negative bankIndex marks a sound kept outside the bank, opened from its own file.
            auto source = std::unique_ptr<CMappedWaveFile>(new (std::nothrow) CMappedWaveFile);
            if (!source) return 0;
            if (audio::Failed(source->Open(ResolveSoundPath(*entry)))) continue;
            sources_[id] = std::move(source);
        }
    }
    return 1;
}

// Ignores bankIndex and opens each listed path directly. No ranges are noted, so GiveBackPages has
// nothing to do afterwards.
int CWaveBank::LoadFromSources(const CMusicList& list) {
    if (!list.IsBuilt()) return 0;
    Release();
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        const SoundId id = list.WaveIdAt(i);
        const MusicListEntry* entry = list.Find(id);
        if (id == kNoSound || !entry || !entry->path) continue;
        auto source = std::unique_ptr<CMappedWaveSource>(new (std::nothrow) CMappedWaveSource);
        if (!source) return 0;
        if (audio::Failed(source->Open(ResolveSoundPath(*entry)))) continue;
        sources_[id] = std::move(source);
    }
    return 1;
}

int CWaveBank::Write(const CMusicList& list, std::string_view path) const {
    if (!list.IsBuilt() || path.empty()) return 0;
    const auto count = static_cast<std::uint32_t>(list.BankCount());
    // One holder per bank entry, kept until the end: the sizes are needed for the entry table
    // first and the views for the copying later.
    std::vector<CMappedFile> holders(count);
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        const MusicListEntry* entry = list.Find(list.WaveIdAt(i));
        if (!entry || entry->bankIndex < 0 || static_cast<std::uint32_t>(entry->bankIndex) >= count) continue;
        CMappedFile& holder = holders[static_cast<std::size_t>(entry->bankIndex)];
        // A file that cannot be opened leaves an empty holder, which becomes an entry of size 0
        // and keeps the later indices in place.
        if (!holder.OpenRead(ResolveSoundPath(*entry), true)) holder = CMappedFile();
    }

    BlockFileImage image;
    if (!CreateBlockFileImage(image, count, CWaveBankHeader::kSize)) return 0;
    CWaveBankHeader::Make(count).Write(std::span(image).subspan(BlockFileHeader::kSize, CWaveBankHeader::kSize));
    BlockFileHeader header;
    if (!ReadBlockFileHeader(image, header)) return 0;
    // Offsets count from the start of the data area and each size is rounded up to 8: sizes 10 and
    // 20 give offsets 0 and 16 and a running total of 40.
    std::uint64_t running = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        BlockFileEntry entry;
        entry.size = holders[i].HasView() ? holders[i].GetSize() : 0;
        entry.offset = running;
        running += BlockFileAlign8(entry.size);
        if (!WriteBlockFileEntry(image, i, entry)) return 0;
    }
    header.totalSize = header.dataOffset + running;
    if (!WriteBlockFileHeader(image, header)) return 0;

    CBlockFileWriter writer;
    if (!writer.CreateFromImage(image, path)) return 0;
    const std::span<std::uint8_t> data = writer.GetDataArea();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!holders[i].HasView()) continue;
        BlockFileEntry entry;
        // The entry is read back from the writer and checked against the data area before the
        // copy, so that memcpy stays inside it.
        if (!writer.GetEntry(i, entry) || entry.offset + entry.size > data.size()) return 0;
        std::memcpy(data.data() + entry.offset, holders[i].GetView(), static_cast<std::size_t>(entry.size));
    }
    if (!writer.Finish()) return 0;
    return writer.Close();
}

void CWaveBank::GiveBackPages(std::span<const SoundId> copied) const {
    std::vector<std::span<const std::uint8_t>> entries;
    for (const SoundId id : copied) {
        const auto it = mappedEntries_.find(id);
        if (it != mappedEntries_.end()) entries.push_back(it->second);
    }
    // Address order is what lets the loop below find neighbours by looking just at the next entry.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.data() < b.data(); });
    // Runs of entries with only padding between them go back as one block,
    // so that the pages they share go too.
    for (std::size_t i = 0; i < entries.size();) {
        const std::uint8_t* begin = entries[i].data();
        const std::uint8_t* end = begin + entries[i].size();
        // An entry of 13 bytes at offset 0 and the next at 16 leave a gap of 3, so they join; a
        // gap of 8 or more starts a new run.
        for (++i; i < entries.size() && entries[i].data() >= end &&
             static_cast<std::size_t>(entries[i].data() - end) < kEntryAlignment;
             ++i)
            end = entries[i].data() + entries[i].size();
        os::ReleaseMappedFilePages(begin, static_cast<std::size_t>(end - begin));
    }
}

// Any earlier reader in out is dropped first, and an unknown id or a failed clone leaves it null.
void CWaveBank::CreateReader(std::unique_ptr<CWaveSource>& out, SoundId waveId) const {
    out.reset();
    CWaveSource* source = Find(waveId);
    if (!source || audio::Failed(source->Clone(out))) out.reset();
}

// The bank keeps ownership; the pointer ends with the next Release or load.
CWaveSource* CWaveBank::Find(SoundId waveId) const {
    const auto it = sources_.find(waveId);
    return it == sources_.end() ? nullptr : it->second.get();
}

int CWaveBank::GetFormat(SoundId waveId, WaveFormatCopy& format) const {
    CWaveSource* source = Find(waveId);
    return source && audio::Succeeded(source->GetFormat(format)) ? 1 : 0;
}
