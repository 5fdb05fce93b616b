#pragma once
// The block data file: the one container format for large binary data
// (saved games, new-game files, the wave bank).
//
// Layout (little-endian; align8 rounds up to a multiple of 8; N entries, U
// bytes of user header):
//   0                      BlockFileHeader (32 bytes)
//   32                     the user header (U bytes), zero-padded
//   align8(32 + U)         BlockFileDirectory (24 bytes), then N entries of 32
//   + align8(24 + 32 N)    the data area: each entry's stored bytes at its
//                          offset, counted from the start of the data area
//   total size             the end of the file
//
// An entry's stored bytes are its stored size when the directory says that
// entries may be compressed and the stored size is not 0, else its size. Its
// byte sum is the 64-bit sum of those bytes as unsigned values; the directory
// total is the wrapping sum of all entry sums.
//
// The container neither compresses nor interprets entries. Files are written
// and read in place through a mapping of the whole file: the writer creates
// the file at an upper bound, fills it and cuts it to the used size; the
// reader hands out pointers into its read-only view. The file's bytes are
// read and written field by field, never cast to the structs below.
#include "core/MappedFile.h"
#include "platform/os/ByteIO.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

inline constexpr std::array<std::uint8_t, 4> kBlockFileMagic = {'T', 'K', 'B', 'D'};
// Directory flags.
inline constexpr std::uint32_t kBlockFileHasSums = 1u << 0;    // the byte sums are filled in
inline constexpr std::uint32_t kBlockFileCompressed = 1u << 1; // entries may be stored compressed

constexpr std::uint64_t BlockFileAlign8(std::uint64_t x) { return (x + 7) & ~std::uint64_t{7}; }

struct BlockFileHeader {
    static constexpr std::size_t kSize = 32;
    std::array<std::uint8_t, 4> magic{};
    std::uint32_t headerSize = 0;      // 32 + U
    std::uint64_t totalSize = 0;       // the file's length
    std::uint32_t directoryOffset = 0; // align8(32 + U)
    std::uint32_t dataOffset = 0;      // directory offset + align8(24 + 32 N)
    std::uint32_t reserved = 0;
    std::uint32_t userHeaderSize = 0; // U

    void Read(os::ByteReader& in);
    void Write(os::ByteWriter& out) const;
};
static_assert(sizeof(BlockFileHeader) == BlockFileHeader::kSize);

// The directory's head; the entries follow it.
struct BlockFileDirectory {
    static constexpr std::size_t kSize = 24;
    std::uint32_t directorySize = 0; // 24 + 32 N
    std::uint32_t entryCount = 0;    // N
    std::uint32_t flags = 0;         // kBlockFileHasSums, kBlockFileCompressed
    std::uint32_t reserved = 0;
    std::uint64_t total = 0; // the sum of the entry sums

    void Read(os::ByteReader& in);
    void Write(os::ByteWriter& out) const;
};
static_assert(sizeof(BlockFileDirectory) == BlockFileDirectory::kSize);

struct BlockFileEntry {
    static constexpr std::size_t kSize = 32;
    std::uint64_t size = 0;       // uncompressed size (0: empty)
    std::uint64_t storedSize = 0; // compressed size, or 0 when stored as it is
    std::uint64_t offset = 0;     // from the start of the data area
    std::uint64_t sum = 0;        // byte sum of the stored bytes

    void Read(os::ByteReader& in);
    void Write(os::ByteWriter& out) const;
};
static_assert(sizeof(BlockFileEntry) == BlockFileEntry::kSize);

// The number of bytes an entry occupies in the data area.
std::uint64_t GetBlockFileStoredLength(const BlockFileEntry& entry, std::uint32_t directoryFlags);
// The 64-bit sum of the bytes as unsigned values.
std::uint64_t ComputeByteSum(std::span<const std::uint8_t> bytes);

// Field access on the bytes of a file: a new file's image or a mapped view.
// Each read or write stays inside the given bytes and fails otherwise.
[[nodiscard]] bool ReadBlockFileHeader(std::span<const std::uint8_t> file, BlockFileHeader& out);
[[nodiscard]] bool WriteBlockFileHeader(std::span<std::uint8_t> file, const BlockFileHeader& header);
[[nodiscard]] bool ReadBlockFileDirectory(std::span<const std::uint8_t> file, BlockFileDirectory& out);
[[nodiscard]] bool WriteBlockFileDirectory(std::span<std::uint8_t> file, const BlockFileDirectory& directory);
[[nodiscard]] bool ReadBlockFileEntry(std::span<const std::uint8_t> file, std::uint32_t index, BlockFileEntry& out);
[[nodiscard]] bool WriteBlockFileEntry(std::span<std::uint8_t> file, std::uint32_t index, const BlockFileEntry& entry);
// The user header [32, 32 + U); empty when it does not fit in the bytes.
std::span<std::uint8_t> GetBlockFileUserHeader(std::span<std::uint8_t> file);
// The stored bytes of an entry; false when they do not lie inside the bytes.
[[nodiscard]] bool GetBlockFileEntryBytes(
    std::span<const std::uint8_t> file, std::uint32_t index, std::span<const std::uint8_t>& out);

// Whether the bytes are a whole, well-formed block data file: the magic; the
// header size 32 + U; the directory at align8(32 + U) with size 24 + 32 N;
// the data offset after the padded directory and inside the file; the total
// size equal to the length of the bytes; and every entry's stored bytes
// inside the data area.
[[nodiscard]] bool IsBlockFileLayoutValid(std::span<const std::uint8_t> file);

// A new file's header, user header and directory, built in ordinary memory.
using BlockFileImage = std::vector<std::uint8_t>;

// Allocates align8(32 + U) + align8(24 + 32 N) zero bytes and fills in the
// header (magic, sizes and offsets, total size = data offset) and the
// directory's size and count. 0 when the offsets would not fit their fields
// or memory runs out; `out` is unchanged then.
[[nodiscard]] int CreateBlockFileImage(BlockFileImage& out, std::uint32_t entryCount, std::uint32_t userHeaderSize);
// The byte sum of one entry's stored bytes. 0 for an index past the entries
// or stored bytes outside the given bytes.
[[nodiscard]] int ComputeBlockFileEntrySum(std::uint32_t index, std::span<const std::uint8_t> file, std::uint64_t& out);
// The wrapping sum of the entries' stored sums (not recomputed).
[[nodiscard]] int SumBlockFileEntrySums(std::uint64_t& out, std::span<const std::uint8_t> file);

// A block data file being written: a read-write mapping of the whole file.
//
//   CreateBlockFileImage; in the image, fill in the user header and each
//   entry's size and the most bytes it may take, and set the header's total
//   size to the data offset plus the sum of align8 of those bounds;
//   CreateFromImage; write each entry's stored bytes into GetDataArea() and
//   set its stored size and offset; SetTotalSize to the used size; Finish;
//   Close, which cuts the file to that size.
class CBlockFileWriter : public CMappedFile {
public:
    // Creates the file at the image's total size and copies the image's
    // header, user header and directory to its start. Needs a path and an
    // image with the magic, holding its data-offset bytes, whose total size
    // is at least its data offset.
    [[nodiscard]] int CreateFromImage(std::span<const std::uint8_t> image, std::string_view path,
        os::CreateMode mode = os::CreateMode::ReplaceExisting);
    // Fills in every entry's byte sum and the directory total and sets
    // kBlockFileHasSums. 0 without a view, or when an entry's stored bytes
    // lie outside the file's total size.
    [[nodiscard]] int Finish();
    // Cuts the file to its header's total size, flushes and closes it. 1 only
    // when the file on the disk is complete: a header that does not describe
    // a well-formed file of that size (a total larger than the mapping, an
    // entry outside the data area...), or a failed cut, flush or close, gives
    // 0. The holder is closed either way.
    [[nodiscard]] int Close();
    // The same cut and flush, keeping the file open (without a view).
    [[nodiscard]] int Truncate();

    [[nodiscard]] int GetHeader(BlockFileHeader& out) const;
    [[nodiscard]] int GetDirectory(BlockFileDirectory& out) const;
    [[nodiscard]] int GetEntry(std::uint32_t index, BlockFileEntry& out) const;
    // View + data offset + entry offset, and the entry's size; null for an
    // index past the entries or an offset outside the view.
    std::uint8_t* GetEntryData(std::uint32_t index, std::uint64_t* size = nullptr) const;
    // The data area of the view: [data offset, mapped size).
    std::span<std::uint8_t> GetDataArea() const;

    [[nodiscard]] int SetTotalSize(std::uint64_t totalSize);
    [[nodiscard]] int SetDirectoryFlags(std::uint32_t flags);
    [[nodiscard]] int SetEntry(std::uint32_t index, const BlockFileEntry& entry);
    [[nodiscard]] int SetEntrySize(std::uint32_t index, std::uint64_t size);
    [[nodiscard]] int SetEntryStoredSize(std::uint32_t index, std::uint64_t storedSize);
    [[nodiscard]] int SetEntryOffset(std::uint32_t index, std::uint64_t offset);

private:
    [[nodiscard]] int CheckBeforeCut(std::uint64_t& totalSize);
};

// A block data file being read: a read-only mapping with a view of the whole
// file. Copying a reader shares the file through handles and a view of its
// own. Pointers handed out point into the view and live until it closes.
class CBlockFileReader : public CMappedFile {
public:
    CBlockFileReader() = default;

    [[nodiscard]] int HasSums() const;
    // 1 without sums, or when the directory total equals the sum of the
    // stored entry sums.
    [[nodiscard]] int VerifyTotal() const;
    // 1 without sums, or when every entry's bytes sum to its stored sum.
    [[nodiscard]] int VerifyEntrySums() const;
    [[nodiscard]] int VerifyEntrySum(std::uint32_t index) const;

    [[nodiscard]] int GetHeader(BlockFileHeader& out) const;
    [[nodiscard]] int GetDirectory(BlockFileDirectory& out) const;
    [[nodiscard]] int GetEntry(std::uint32_t index, BlockFileEntry& out) const;
    // View + data offset + entry offset, and the entry's (uncompressed) size;
    // null for an index past the entries. For an empty entry this is the
    // start of the data area.
    const std::uint8_t* GetEntryData(std::uint32_t index, std::uint64_t* size = nullptr) const;
    // The entry's stored bytes (empty for a bad index).
    std::span<const std::uint8_t> GetEntryStoredBytes(std::uint32_t index) const;
    std::span<const std::uint8_t> GetUserHeader() const;
    std::uint32_t GetEntryCount() const;

    const std::uint8_t* GetView() const { return CMappedFile::GetView(); }
    std::span<const std::uint8_t> GetFileBytes() const { return GetBytes(); }
};

// Opens the file read-only with the whole file mapped and accepts it only
// when its layout is well formed (IsBlockFileLayoutValid) for the file's
// size. On refusal the reader holds nothing open and 0 is returned.
[[nodiscard]] int OpenMappedBlockFile(std::string_view path, CBlockFileReader& reader);
// The same, but a file of at most `limit` bytes is read into `buffer`
// instead of being mapped (see CMappedFile::ReadInto: the buffer must
// outlive the reader's use of it, and its room is reused from file to
// file); any other file is mapped as above.
[[nodiscard]] int ReadBlockFileInto(
    std::string_view path, CBlockFileReader& reader, std::vector<std::uint8_t>& buffer, std::uint64_t limit);
// Unmaps the view and closes the mapping and the file.
[[nodiscard]] int CloseMappedBlockFile(CBlockFileReader& reader);
