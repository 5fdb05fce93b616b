#include "core/SaveInfoFile.h"

#include "platform/os/ByteIO.h"
#include "platform/os/TextCodec.h"

#include <algorithm>

namespace {

// ------------------------------------------------------------ reading

// The largest file the reader reads whole rather than maps: a save info file
// is one block of some 66 KB in its container. Reading it costs one read
// where a mapping costs a fault per page and an unmapping that stops every
// other thread of the program; a saved game, of megabytes, is mapped so that
// only its first pages are read.
constexpr std::uint64_t kSaveInfoWholeReadLimit = 256 * 1024;

// The save info block inside the bytes of a block data file: [32, 32 + U),
// cut to the bytes.
std::span<const std::uint8_t> BlockOf(std::span<const std::uint8_t> bytes) {
    BlockFileHeader header;
    if (!ReadBlockFileHeader(bytes, header) || bytes.size() < BlockFileHeader::kSize) return {};
    const std::size_t room = bytes.size() - BlockFileHeader::kSize;
    return bytes.subspan(BlockFileHeader::kSize, std::min<std::size_t>(header.userHeaderSize, room));
}

} // namespace

// ------------------------------------------------------------ validation

int IsSaveInfoHeaderValid(std::span<const std::uint8_t> header) {
    if (header.size() < kSaveInfoHeaderSize) return 0;
    return std::equal(kSaveInfoMagic.begin(), kSaveInfoMagic.end(), header.begin()) &&
            os::U32At(header, 4) == kSaveInfoHeaderSize && os::U32At(header, 12) == 1 && os::U32At(header, 16) < 2
        ? 1
        : 0;
}

std::uint32_t GetSaveInfoWideFlag(std::span<const std::uint8_t> header) {
    if (header.size() < kSaveInfoHeaderSize) return 0;
    return os::U32At(header, 20);
}

// ------------------------------------------------------------ CSaveInfoFile

// The file is only read: closing it has nothing to lose, so its result is not
// asked for here or below.
CSaveInfoFile::~CSaveInfoFile() { (void)DeleteMappedFile(file_); }

int CSaveInfoFile::Open(std::string_view path) {
    CBlockFileReader reader;
    // Read into the spare buffer: a refused file keeps the open one.
    if (!ReadBlockFileInto(path, reader, spare_, kSaveInfoWholeReadLimit)) return 0;
    const std::span<const std::uint8_t> header = reader.GetUserHeader();
    if (!reader.HasView() || header.size() < kSaveInfoHeaderSize || !IsSaveInfoHeaderValid(header)) {
        (void)CloseMappedBlockFile(reader);
        return 0;
    }
    if (!spare_.empty() && reader.GetFileBytes().data() == spare_.data()) {
        // Read whole: the reader holds nothing but a view of the spare buffer.
        (void)CloseMappedBlockFile(reader);
        (void)DeleteMappedFile(file_);
        bytes_.swap(spare_);
        return 1;
    }
    auto fresh = std::make_unique<CMappedFile>(std::move(static_cast<CMappedFile&>(reader)));
    (void)DeleteMappedFile(file_);
    file_ = std::move(fresh);
    bytes_.clear();
    return 1;
}

int CSaveInfoFile::OpenNew(std::unique_ptr<CSaveInfoFile>& out, std::string_view path) {
    auto reader = std::make_unique<CSaveInfoFile>();
    if (!reader->Open(path)) return 0;
    out = std::move(reader);
    return 1;
}

int CSaveInfoFile::Copy(const CSaveInfoFile& other) {
    if (!other.IsOpen() || &other == this) return 0;
    if (!other.file_) {
        spare_ = other.bytes_;
        (void)DeleteMappedFile(file_);
        bytes_.swap(spare_);
        return 1;
    }
    auto fresh = std::make_unique<CMappedFile>();
    if (!fresh->Duplicate(*other.file_, true) || !fresh->HasView()) return 0;
    (void)DeleteMappedFile(file_);
    file_ = std::move(fresh);
    bytes_.clear();
    return 1;
}

int CSaveInfoFile::CopyNew(std::unique_ptr<CSaveInfoFile>& out, const CSaveInfoFile& other) {
    auto reader = std::make_unique<CSaveInfoFile>();
    if (!reader->Copy(other)) return 0;
    out = std::move(reader);
    return 1;
}

std::span<const std::uint8_t> CSaveInfoFile::GetSaveInfoBlock() const { return BlockOf(GetFileBytes()); }

std::span<const std::uint8_t> CSaveInfoFile::GetFileBytes() const {
    return file_ ? std::span<const std::uint8_t>(file_->GetBytes()) : std::span<const std::uint8_t>(bytes_);
}

std::span<const std::uint8_t> CSaveInfoFile::GetThumbnailBitmap() const {
    const std::span<const std::uint8_t> block = GetSaveInfoBlock();
    if (block.size() < kSaveInfoBmpOffset + kSaveInfoBmpFileSize) return {};
    return block.subspan(kSaveInfoBmpOffset, kSaveInfoBmpFileSize);
}

std::span<const std::uint8_t> CSaveInfoFile::GetThumbnailTga() const {
    const std::span<const std::uint8_t> block = GetSaveInfoBlock();
    if (block.size() < kSaveInfoTgaOffset + kSaveInfoTgaSize) return {};
    return block.subspan(kSaveInfoTgaOffset, kSaveInfoTgaSize);
}

std::uint32_t CSaveInfoFile::BlockU32(std::size_t offset) const { return os::U32At(GetSaveInfoBlock(), offset); }

std::uint32_t CSaveInfoFile::RecordU32(std::size_t offset) const {
    return BlockU32(std::size_t(kSaveInfoRecordOffset) + offset);
}

std::u16string CSaveInfoFile::RecordText(std::size_t positionField) const {
    const std::span<const std::uint8_t> block = GetSaveInfoBlock();
    if (block.size() < std::size_t(kSaveInfoRecordOffset) + kSaveInfoRecordHeadSize) return {};
    const std::span<const std::uint8_t> record = block.subspan(kSaveInfoRecordOffset);
    // The record's own size must lie inside the block; the texts inside it.
    const std::uint32_t recordSize = os::U32At(record, 0);
    if (recordSize < kSaveInfoRecordHeadSize || recordSize > record.size()) return {};
    const std::span<const std::uint8_t> area =
        record.subspan(kSaveInfoRecordHeadSize, recordSize - kSaveInfoRecordHeadSize);
    const std::uint64_t position = os::U32At(record, positionField);
    if (os::U32At(block, 20) != 0) {
        if (position >= area.size() / 2) return {};
        return os::Utf16FromBytes(area.subspan(std::size_t(2 * position)));
    }
    // Older files: ANSI texts, positions in bytes.
    if (position >= area.size()) return {};
    return os::AnsiToUtf16(area.subspan(std::size_t(position)));
}
