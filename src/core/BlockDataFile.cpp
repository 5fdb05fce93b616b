/*
 * Reads, checks, builds and completes block files, which hold a header, a user header, a directory
 * with its entry table, and a data area from which entry offsets are counted. Free functions work
 * on a span of the file's bytes and check bounds for each record; the writer and reader classes
 * apply them to their own bytes and return 1 or 0. A writer starts from an image of everything
 * before the data, fills data and entries, sets the total size, then calls Finish for the sums and
 * Close or Truncate to cut the file. The two open functions hand over a reader only after the
 * whole layout was checked.
 */
#include "core/BlockDataFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint64_t kEntrySize = BlockFileEntry::kSize;

// The n bytes at pos, when they lie inside the file's bytes.
template<typename Byte>
bool Slice(std::span<Byte> file, std::uint64_t pos, std::uint64_t n, std::span<Byte>& out) {
    // Tested by subtraction because pos + n could wrap around; the first test keeps the difference
    // from going below zero. In 100 bytes, 8 bytes at 96 fail, as only 4 are left.
    if (pos > file.size() || n > file.size() - pos) return false;
    out = file.subspan(static_cast<std::size_t>(pos), static_cast<std::size_t>(n));
    return true;
}

// The entry table follows the directory record directly. The directory takes 24 bytes and an entry
// 32, so with the directory at 40, entry 2 begins at 40 + 24 + 64 = 128. The 64-bit sum cannot
// wrap for any 32-bit index.
std::uint64_t EntryPosition(const BlockFileHeader& header, std::uint32_t index) {
    return std::uint64_t{header.directoryOffset} + BlockFileDirectory::kSize + kEntrySize * index;
}

// Reads a record from the bytes at pos.
template<typename Record>
bool ReadRecordAt(std::span<const std::uint8_t> file, std::uint64_t pos, Record& out) {
    std::span<const std::uint8_t> bytes;
    if (!Slice(file, pos, Record::kSize, bytes)) return false;
    os::ByteReader in(bytes);
    // Decoded into a local first, so a failed read leaves out as it was. Going field by field also
    // makes the struct's padding and the alignment of pos irrelevant.
    Record record;
    record.Read(in);
    if (!in.ok()) return false;
    out = record;
    return true;
}

template<typename Record>
bool WriteRecordAt(std::span<std::uint8_t> file, std::uint64_t pos, const Record& record) {
    std::span<std::uint8_t> bytes;
    if (!Slice(file, pos, Record::kSize, bytes)) return false;
    os::ByteWriter out(bytes);
    record.Write(out);
    // The record must fill exactly its declared size; a field added to Write without a change to
    // kSize makes each write of that record fail.
    return out.ok() && out.pos() == Record::kSize;
}

// The header and directory of the bytes, with the directory inside them.
bool ReadHeaderAndDirectory(
    std::span<const std::uint8_t> file, BlockFileHeader& header, BlockFileDirectory& directory) {
    // Proves only that both records can be read. The magic and the entry table are not looked at
    // here.
    return ReadBlockFileHeader(file, header) && ReadRecordAt(file, header.directoryOffset, directory);
}

// Where an entry's stored bytes begin in the file, when that is inside it.
bool EntryDataPosition(
    std::size_t fileSize, const BlockFileHeader& header, const BlockFileEntry& entry, std::uint64_t& pos) {
    // Entry offsets count from the start of the data area, not of the file: data at 200 and offset
    // 50 give position 250. An entry at the very end passes, which suits an empty one.
    if (header.dataOffset > fileSize || entry.offset > fileSize - header.dataOffset) return false;
    pos = header.dataOffset + entry.offset;
    return true;
}

} // namespace

// The order of these calls is the file format. Read and Write of each record must list the same
// fields with the same widths, or existing files are misread.
void BlockFileHeader::Read(os::ByteReader& in) {
    in.bytes(magic.data(), magic.size());
    headerSize = in.u32();
    totalSize = in.u64();
    directoryOffset = in.u32();
    dataOffset = in.u32();
    reserved = in.u32();
    userHeaderSize = in.u32();
}

void BlockFileHeader::Write(os::ByteWriter& out) const {
    out.bytes(magic.data(), magic.size());
    out.u32(headerSize);
    out.u64(totalSize);
    out.u32(directoryOffset);
    out.u32(dataOffset);
    out.u32(reserved);
    out.u32(userHeaderSize);
}

void BlockFileDirectory::Read(os::ByteReader& in) {
    directorySize = in.u32();
    entryCount = in.u32();
    flags = in.u32();
    reserved = in.u32();
    total = in.u64();
}

void BlockFileDirectory::Write(os::ByteWriter& out) const {
    out.u32(directorySize);
    out.u32(entryCount);
    out.u32(flags);
    out.u32(reserved);
    out.u64(total);
}

void BlockFileEntry::Read(os::ByteReader& in) {
    size = in.u64();
    storedSize = in.u64();
    offset = in.u64();
    sum = in.u64();
}

void BlockFileEntry::Write(os::ByteWriter& out) const {
    out.u64(size);
    out.u64(storedSize);
    out.u64(offset);
    out.u64(sum);
}

// The stored size counts only when the directory says compressed and the entry gives one. Size
// 1000 with stored size 300 yields 300 in a compressed file and 1000 otherwise; a stored size of 0
// marks an entry kept as it is, so 1000 again.
std::uint64_t GetBlockFileStoredLength(const BlockFileEntry& entry, std::uint32_t directoryFlags) {
    if ((directoryFlags & kBlockFileCompressed) != 0 && entry.storedSize != 0) return entry.storedSize;
    return entry.size;
}

// Adds up the bytes as unsigned values: 1, 2 and 255 give 258. The result is the same with and
// without SSE2, so files can move between builds. Swapped bytes are not noticed, since order does
// not count.
std::uint64_t ComputeByteSum(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    std::uint64_t total = 0;
#if defined(__SSE2__)
    // The sum of absolute differences against zero adds each eight bytes of a
    // 16-byte load into a 64-bit lane: one instruction for 16 bytes, and no
    // lane can overflow. Two accumulators let the loads overlap.
    const __m128i zero = _mm_setzero_si128();
    __m128i sumsA = zero, sumsB = zero;
    for (; n >= 32; n -= 32, p += 32) {
        sumsA = _mm_add_epi64(sumsA, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero));
        sumsB = _mm_add_epi64(sumsB, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), zero));
    }
    // The first loop leaves fewer than 32 bytes, this step fewer than 16, and the byte loop takes
    // the rest: 55 bytes go as 32, 16 and 7.
    if (n >= 16) {
        sumsA = _mm_add_epi64(sumsA, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero));
        n -= 16;
        p += 16;
    }
    const __m128i sums = _mm_add_epi64(sumsA, sumsB);
    // Only the low lane can be moved out directly, so the high lane is shifted down by the unpack
    // and added to it.
    total = std::uint64_t(_mm_cvtsi128_si64(sums)) + std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
#endif
    // Without SSE2 this loop adds all the bytes.
    for (; n > 0; --n) total += *p++;
    return total;
}

// Does not compare the magic; callers that need to know it is a block file test that themselves.
bool ReadBlockFileHeader(std::span<const std::uint8_t> file, BlockFileHeader& out) {
    return ReadRecordAt(file, 0, out);
}

bool WriteBlockFileHeader(std::span<std::uint8_t> file, const BlockFileHeader& header) {
    return WriteRecordAt(file, 0, header);
}

bool ReadBlockFileDirectory(std::span<const std::uint8_t> file, BlockFileDirectory& out) {
    BlockFileHeader header;
    return ReadHeaderAndDirectory(file, header, out);
}

// The position comes from the header already in the bytes, so the header has to be written first.
bool WriteBlockFileDirectory(std::span<std::uint8_t> file, const BlockFileDirectory& directory) {
    BlockFileHeader header;
    return ReadBlockFileHeader(file, header) && WriteRecordAt(file, header.directoryOffset, directory);
}

bool ReadBlockFileEntry(std::span<const std::uint8_t> file, std::uint32_t index, BlockFileEntry& out) {
    BlockFileHeader header;
    BlockFileDirectory directory;
    if (!ReadHeaderAndDirectory(file, header, directory) || index >= directory.entryCount) return false;
    return ReadRecordAt(file, EntryPosition(header, index), out);
}

// The index is checked against the directory in the file, so the directory must be in place before
// entries can be set.
bool WriteBlockFileEntry(std::span<std::uint8_t> file, std::uint32_t index, const BlockFileEntry& entry) {
    BlockFileHeader header;
    BlockFileDirectory directory;
    if (!ReadHeaderAndDirectory(file, header, directory) || index >= directory.entryCount) return false;
    return WriteRecordAt(file, EntryPosition(header, index), entry);
}

// The user header begins right after the fixed header. An empty span means either that it has no
// bytes or that the header could not be read or reaches past the end.
std::span<std::uint8_t> GetBlockFileUserHeader(std::span<std::uint8_t> file) {
    BlockFileHeader header;
    std::span<std::uint8_t> user;
    if (!ReadBlockFileHeader(file, header) || !Slice(file, BlockFileHeader::kSize, header.userHeaderSize, user))
        return {};
    return user;
}

bool GetBlockFileEntryBytes(
    std::span<const std::uint8_t> file, std::uint32_t index, std::span<const std::uint8_t>& out) {
    BlockFileHeader header;
    BlockFileDirectory directory;
    BlockFileEntry entry;
    std::uint64_t pos = 0;
    if (!ReadHeaderAndDirectory(file, header, directory) || index >= directory.entryCount ||
        !ReadRecordAt(file, EntryPosition(header, index), entry) || !EntryDataPosition(file.size(), header, entry, pos))
        return false;
    // The length is the stored one, so a compressed entry comes out still compressed. An entry
    // without bytes succeeds with an empty span.
    return Slice(file, pos, GetBlockFileStoredLength(entry, directory.flags), out);
}

// Checks the structure only: sums are not compared, and entries may overlap, since each is tested
// on its own.
bool IsBlockFileLayoutValid(std::span<const std::uint8_t> file) {
    const std::uint64_t fileSize = file.size();
    BlockFileHeader header;
    if (!ReadBlockFileHeader(file, header) || header.magic != kBlockFileMagic) return false;
    // Header, user header and directory must sit exactly where the sizes put
    // them; a file that says otherwise was not written by a block file writer.
    const std::uint64_t userSize = header.userHeaderSize;
    if (header.headerSize != BlockFileHeader::kSize + userSize) return false;
    if (header.directoryOffset != BlockFileAlign8(BlockFileHeader::kSize + userSize)) return false;
    // The span must end exactly at the total size. A file still being written can have spare bytes
    // behind it, which is why the writer passes only the first part of its view.
    if (header.totalSize != fileSize) return false;
    BlockFileDirectory directory;
    if (!ReadRecordAt(file, header.directoryOffset, directory)) return false;
    // Computed in 64 bits, so a huge entry count cannot wrap to a small number that matches the
    // 32-bit field. Three entries need 24 + 96 = 120 bytes.
    const std::uint64_t directorySize = BlockFileDirectory::kSize + kEntrySize * directory.entryCount;
    if (directory.directorySize != directorySize) return false;
    if (header.dataOffset != header.directoryOffset + BlockFileAlign8(directorySize)) return false;
    // Keeps the subtraction below from wrapping. As the table lies before the data area, it also
    // bounds the loop to entries that the file really holds.
    if (header.dataOffset > fileSize) return false;
    // Every entry's stored bytes lie inside the data area.
    const std::uint64_t dataSize = fileSize - header.dataOffset;
    for (std::uint32_t i = 0; i < directory.entryCount; ++i) {
        BlockFileEntry entry;
        if (!ReadRecordAt(file, EntryPosition(header, i), entry)) return false;
        const std::uint64_t length = GetBlockFileStoredLength(entry, directory.flags);
        if (entry.offset > dataSize || length > dataSize - entry.offset) return false;
    }
    return true;
}

// Builds everything that comes before the data, with the user header and all entries zeroed, and
// leaves out untouched on failure. The caller fills in the user header and adds data later.
int CreateBlockFileImage(BlockFileImage& out, std::uint32_t entryCount, std::uint32_t userHeaderSize) {
    const std::uint64_t headerSize = BlockFileHeader::kSize + std::uint64_t{userHeaderSize};
    const std::uint64_t directoryOffset = BlockFileAlign8(headerSize);
    const std::uint64_t directorySize = BlockFileDirectory::kSize + kEntrySize * entryCount;
    const std::uint64_t dataOffset = directoryOffset + BlockFileAlign8(directorySize);
    // Every offset is a 32-bit field.
    if (dataOffset > std::numeric_limits<std::uint32_t>::max()) return 0;

    BlockFileImage image;
    try {
        image.assign(static_cast<std::size_t>(dataOffset), 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    BlockFileHeader header;
    header.magic = kBlockFileMagic;
    // The casts here and below lose nothing, because these sizes and offsets do not exceed
    // dataOffset, which was tested against the 32-bit limit.
    header.headerSize = static_cast<std::uint32_t>(headerSize);
    // The data area starts out empty; the caller raises the total size when there is data to hold.
    header.totalSize = dataOffset;
    header.directoryOffset = static_cast<std::uint32_t>(directoryOffset);
    header.dataOffset = static_cast<std::uint32_t>(dataOffset);
    header.userHeaderSize = userHeaderSize;
    BlockFileDirectory directory;
    directory.directorySize = static_cast<std::uint32_t>(directorySize);
    directory.entryCount = entryCount;
    // The header goes first, because writing the directory looks up its offset there.
    if (!WriteBlockFileHeader(image, header) || !WriteBlockFileDirectory(image, directory)) return 0;
    out = std::move(image);
    return 1;
}

// Sums the bytes as stored, so an entry can be verified without decompressing it.
int ComputeBlockFileEntrySum(std::uint32_t index, std::span<const std::uint8_t> file, std::uint64_t& out) {
    std::span<const std::uint8_t> bytes;
    if (!GetBlockFileEntryBytes(file, index, bytes)) return 0;
    out = ComputeByteSum(bytes);
    return 1;
}

// Adds the sums recorded in the entries, wrapping at 64 bits as Finish does. The data itself is
// not read.
int SumBlockFileEntrySums(std::uint64_t& out, std::span<const std::uint8_t> file) {
    BlockFileHeader header;
    BlockFileDirectory directory;
    if (!ReadHeaderAndDirectory(file, header, directory)) return 0;
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < directory.entryCount; ++i) {
        BlockFileEntry entry;
        if (!ReadRecordAt(file, EntryPosition(header, i), entry)) return 0;
        total += entry.sum;
    }
    out = total;
    return 1;
}

// --- writer ---

int CBlockFileWriter::CreateFromImage(std::span<const std::uint8_t> image, std::string_view path, os::CreateMode mode) {
    BlockFileHeader header;
    if (path.empty() || !ReadBlockFileHeader(image, header) || header.magic != kBlockFileMagic) return 0;
    // The image must really contain the bytes copied below, and the new file, created with the
    // total size, must have room for them.
    if (header.dataOffset < BlockFileHeader::kSize || header.dataOffset > image.size() ||
        header.totalSize < header.dataOffset)
        return 0;
    // The file gets its full size at once, so an image whose total size was raised beforehand
    // leaves room for the data.
    std::uint8_t* view = Create(path, false, header.totalSize, mode);
    if (!view) return 0;
    std::memcpy(view, image.data(), header.dataOffset);
    return 1;
}

// Call it once the data, the entries and the total size are final: a later change to stored bytes
// would no longer match its sum.
int CBlockFileWriter::Finish() {
    if (!IsOpen() || !HasView()) return 0;
    const std::span<std::uint8_t> bytes = GetBytes();
    BlockFileHeader header;
    BlockFileDirectory directory;
    if (!ReadHeaderAndDirectory(bytes, header, directory) || header.totalSize > bytes.size()) return 0;
    // Only what lies before the total size stays in the file.
    const std::span<const std::uint8_t> file = bytes.first(static_cast<std::size_t>(header.totalSize));
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < directory.entryCount; ++i) {
        BlockFileEntry entry;
        std::uint64_t sum = 0;
        // Works on the part that survives the cut, so an entry reaching past the total size fails
        // here and is not summed over bytes about to be dropped.
        if (!ReadBlockFileEntry(file, i, entry) || !ComputeBlockFileEntrySum(i, file, sum)) return 0;
        entry.sum = sum;
        if (!WriteBlockFileEntry(bytes, i, entry)) return 0;
        total += sum;
    }
    // Written after the loop, so the flag is added only when all entries have their sums.
    directory.total = total;
    directory.flags |= kBlockFileHasSums;
    return WriteBlockFileDirectory(bytes, directory) ? 1 : 0;
}

// Shared first step of Close and Truncate. A total size beyond the mapped bytes is refused,
// because both go on to take that many bytes from the view.
int CBlockFileWriter::CheckBeforeCut(std::uint64_t& totalSize) {
    // After Truncate the file is open without a view: map it again to read
    // the header.
    if (!IsOpen() || !MapView()) return 0;
    const std::span<const std::uint8_t> bytes = GetBytes();
    BlockFileHeader header;
    if (!ReadBlockFileHeader(bytes, header) || header.totalSize > bytes.size()) return 0;
    totalSize = header.totalSize;
    return 1;
}

// Ends with the file closed on both paths. When the check fails nothing is cut; when just the
// layout is wrong the file is still cut, but the result is 0.
int CBlockFileWriter::Close() {
    std::uint64_t totalSize = 0;
    if (!CheckBeforeCut(totalSize)) {
        (void)CMappedFile::Close();
        return 0;
    }
    // A file the reader would refuse is no success, even when every system
    // call worked.
    const bool wellFormed = IsBlockFileLayoutValid(GetBytes().first(static_cast<std::size_t>(totalSize)));
    // The layout was checked before this call because closing takes the view away.
    const int cut = CloseAndTruncate(totalSize);
    return wellFormed && cut ? 1 : 0;
}

// Like Close, but the file stays open. Pointers and spans taken from the view before must not be
// used afterwards.
int CBlockFileWriter::Truncate() {
    std::uint64_t totalSize = 0;
    if (!CheckBeforeCut(totalSize)) return 0;
    const bool wellFormed = IsBlockFileLayoutValid(GetBytes().first(static_cast<std::size_t>(totalSize)));
    const int cut = TruncateTo(totalSize);
    return wellFormed && cut ? 1 : 0;
}

int CBlockFileWriter::GetHeader(BlockFileHeader& out) const { return ReadBlockFileHeader(GetBytes(), out) ? 1 : 0; }

int CBlockFileWriter::GetDirectory(BlockFileDirectory& out) const {
    return ReadBlockFileDirectory(GetBytes(), out) ? 1 : 0;
}

int CBlockFileWriter::GetEntry(std::uint32_t index, BlockFileEntry& out) const {
    return ReadBlockFileEntry(GetBytes(), index, out) ? 1 : 0;
}

// Checks only that the entry begins inside the bytes. The size given is the entry's plain size,
// which in a compressed file differs from the length stored; GetBlockFileEntryBytes checks the end
// as well.
std::uint8_t* CBlockFileWriter::GetEntryData(std::uint32_t index, std::uint64_t* size) const {
    const std::span<std::uint8_t> bytes = GetBytes();
    BlockFileHeader header;
    BlockFileEntry entry;
    std::uint64_t pos = 0;
    if (!ReadBlockFileHeader(bytes, header) || !ReadBlockFileEntry(bytes, index, entry) ||
        !EntryDataPosition(bytes.size(), header, entry, pos))
        return nullptr;
    if (size) *size = entry.size;
    return bytes.data() + pos;
}

// Runs to the end of the writer's bytes, not to the header's total size, so data can be placed
// before SetTotalSize records how much there is.
std::span<std::uint8_t> CBlockFileWriter::GetDataArea() const {
    const std::span<std::uint8_t> bytes = GetBytes();
    BlockFileHeader header;
    if (!ReadBlockFileHeader(bytes, header) || header.dataOffset > bytes.size()) return {};
    return bytes.subspan(header.dataOffset);
}

// Changes the header field only; the file itself is cut later by Close or Truncate.
int CBlockFileWriter::SetTotalSize(std::uint64_t totalSize) {
    BlockFileHeader header;
    if (!IsWritable() || !ReadBlockFileHeader(GetBytes(), header)) return 0;
    header.totalSize = totalSize;
    return WriteBlockFileHeader(GetBytes(), header) ? 1 : 0;
}

// Replaces all flags, including the one Finish adds for the sums, so set them before Finish. The
// compressed flag also decides which length Finish sums.
int CBlockFileWriter::SetDirectoryFlags(std::uint32_t flags) {
    BlockFileDirectory directory;
    if (!IsWritable() || !ReadBlockFileDirectory(GetBytes(), directory)) return 0;
    directory.flags = flags;
    return WriteBlockFileDirectory(GetBytes(), directory) ? 1 : 0;
}

int CBlockFileWriter::SetEntry(std::uint32_t index, const BlockFileEntry& entry) {
    if (!IsWritable()) return 0;
    return WriteBlockFileEntry(GetBytes(), index, entry) ? 1 : 0;
}

// This and the next two setters read the entry, change one field and write it back, so the others
// survive. The sum is not updated, which is another reason to call them before Finish.
int CBlockFileWriter::SetEntrySize(std::uint32_t index, std::uint64_t size) {
    BlockFileEntry entry;
    if (!GetEntry(index, entry)) return 0;
    entry.size = size;
    return SetEntry(index, entry);
}

int CBlockFileWriter::SetEntryStoredSize(std::uint32_t index, std::uint64_t storedSize) {
    BlockFileEntry entry;
    if (!GetEntry(index, entry)) return 0;
    entry.storedSize = storedSize;
    return SetEntry(index, entry);
}

int CBlockFileWriter::SetEntryOffset(std::uint32_t index, std::uint64_t offset) {
    BlockFileEntry entry;
    if (!GetEntry(index, entry)) return 0;
    entry.offset = offset;
    return SetEntry(index, entry);
}

// --- reader ---

int CBlockFileReader::HasSums() const {
    BlockFileDirectory directory;
    if (!IsOpen() || !ReadBlockFileDirectory(GetFileBytes(), directory)) return 0;
    return (directory.flags & kBlockFileHasSums) != 0 ? 1 : 0;
}

// A quick check that reads just the directory and its entries: it finds a damaged table or total,
// but not damaged data, which takes VerifyEntrySums.
int CBlockFileReader::VerifyTotal() const {
    BlockFileDirectory directory;
    if (!IsOpen() || !ReadBlockFileDirectory(GetFileBytes(), directory)) return 0;
    // A file without sums has nothing to compare and passes; HasSums tells the two cases apart.
    if ((directory.flags & kBlockFileHasSums) == 0) return 1;
    std::uint64_t sum = 0;
    return SumBlockFileEntrySums(sum, GetFileBytes()) && sum == directory.total ? 1 : 0;
}

// Reads all stored bytes and stops at the first mismatch. The directory's total is left to
// VerifyTotal.
int CBlockFileReader::VerifyEntrySums() const {
    BlockFileDirectory directory;
    if (!IsOpen() || !ReadBlockFileDirectory(GetFileBytes(), directory)) return 0;
    if ((directory.flags & kBlockFileHasSums) == 0) return 1;
    for (std::uint32_t i = 0; i < directory.entryCount; ++i)
        if (!VerifyEntrySum(i)) return 0;
    return 1;
}

// An index out of range fails even in a file without sums.
int CBlockFileReader::VerifyEntrySum(std::uint32_t index) const {
    const std::span<const std::uint8_t> file = GetFileBytes();
    BlockFileDirectory directory;
    if (!IsOpen() || !ReadBlockFileDirectory(file, directory) || index >= directory.entryCount) return 0;
    if ((directory.flags & kBlockFileHasSums) == 0) return 1;
    BlockFileEntry entry;
    std::uint64_t sum = 0;
    if (!ReadBlockFileEntry(file, index, entry) || !ComputeBlockFileEntrySum(index, file, sum)) return 0;
    return sum == entry.sum ? 1 : 0;
}

int CBlockFileReader::GetHeader(BlockFileHeader& out) const { return ReadBlockFileHeader(GetFileBytes(), out) ? 1 : 0; }

int CBlockFileReader::GetDirectory(BlockFileDirectory& out) const {
    return ReadBlockFileDirectory(GetFileBytes(), out) ? 1 : 0;
}

int CBlockFileReader::GetEntry(std::uint32_t index, BlockFileEntry& out) const {
    return ReadBlockFileEntry(GetFileBytes(), index, out) ? 1 : 0;
}

const std::uint8_t* CBlockFileReader::GetEntryData(std::uint32_t index, std::uint64_t* size) const {
    const std::span<const std::uint8_t> file = GetFileBytes();
    BlockFileHeader header;
    BlockFileEntry entry;
    std::uint64_t pos = 0;
    if (!ReadBlockFileHeader(file, header) || !ReadBlockFileEntry(file, index, entry) ||
        !EntryDataPosition(file.size(), header, entry, pos))
        return nullptr;
    // This is the plain size; for the bytes actually stored, with their end checked, use
    // GetEntryStoredBytes.
    if (size) *size = entry.size;
    return file.data() + pos;
}

std::span<const std::uint8_t> CBlockFileReader::GetEntryStoredBytes(std::uint32_t index) const {
    std::span<const std::uint8_t> bytes;
    // A failure looks the same as an entry without bytes; GetEntry can tell whether the index
    // exists.
    if (!GetBlockFileEntryBytes(GetFileBytes(), index, bytes)) return {};
    return bytes;
}

std::span<const std::uint8_t> CBlockFileReader::GetUserHeader() const { return GetBlockFileUserHeader(GetBytes()); }

std::uint32_t CBlockFileReader::GetEntryCount() const {
    BlockFileDirectory directory;
    // An unreadable directory counts as no entries, so a loop over the count simply does nothing.
    return ReadBlockFileDirectory(GetFileBytes(), directory) ? directory.entryCount : 0;
}

// Opens into a local reader and moves it over only after the checks. On failure the caller's
// reader is closed too, so it does not go on showing an earlier file.
int OpenMappedBlockFile(std::string_view path, CBlockFileReader& reader) {
    CBlockFileReader opened;
    // The sizes must agree, so that the layout check sees the whole file and not just a part.
    if (!opened.OpenRead(path, true) || !opened.HasView() || opened.GetSize() != opened.GetFileBytes().size() ||
        !IsBlockFileLayoutValid(opened.GetFileBytes())) {
        (void)opened.Close();
        (void)reader.Close();
        return 0;
    }
    reader.MoveFrom(opened);
    return 1;
}

int ReadBlockFileInto(
    std::string_view path, CBlockFileReader& reader, std::vector<std::uint8_t>& buffer, std::uint64_t limit) {
    CBlockFileReader opened;
    // When the file cannot be read into the buffer, mapping is tried instead. A file that was read
    // but has a bad layout is refused without a second attempt.
    if (!opened.ReadInto(path, buffer, limit)) return OpenMappedBlockFile(path, reader);
    if (opened.GetSize() != opened.GetFileBytes().size() || !IsBlockFileLayoutValid(opened.GetFileBytes())) {
        (void)opened.Close();
        (void)reader.Close();
        return 0;
    }
    reader.MoveFrom(opened);
    return 1;
}

int CloseMappedBlockFile(CBlockFileReader& reader) { return reader.Close(); }
