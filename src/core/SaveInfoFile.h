#pragma once
// The save info block: the user header of every saved game and new-game
// file, its layout and its reader (the save layer writes it,
// save/SaveInfo.h). A 32-byte header ("KVAI"), a 128 x 128 thumbnail stored
// once with bitmap headers and once as a TGA image over the same pixels, and
// a record with the game's names and date.
//
// Layout (offsets from the start of the block, which lies at file offset 32):
//   0        header (32 bytes)
//   32       bitmap file and info headers (54 bytes); the bitmap's pixels are
//            the TGA image's
//   86       TGA image: 18-byte header, 128 x 128 pixels of 4 bytes (blue,
//            green, red, alpha; the bottom row first), 26-byte TGA 2.0 footer
//   65,666   2 zero bytes
//   65,668   info record: 64 bytes of values, then the string area with the
//            game, city and company names and the comment, each with its
//            terminating zero, one after the other
#include "core/BlockDataFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::array<std::uint8_t, 4> kSaveInfoMagic = {'K', 'V', 'A', 'I'};
inline constexpr std::uint32_t kSaveInfoHeaderSize = 32;
inline constexpr std::uint32_t kSaveInfoFixedSize = 65'740; // U with four empty texts

inline constexpr std::uint32_t kThumbnailWidth = 128;
inline constexpr std::uint32_t kThumbnailPixelBytes = kThumbnailWidth * kThumbnailWidth * 4; // 65,536
inline constexpr std::uint32_t kSaveInfoBmpOffset = 32;
inline constexpr std::uint32_t kSaveInfoBmpHeaderSize = 54;
inline constexpr std::uint32_t kSaveInfoBmpFileSize = 65'608;
inline constexpr std::uint32_t kSaveInfoBmpPixelOffset = 72; // from the bitmap's start
inline constexpr std::uint32_t kSaveInfoTgaOffset = 86;
inline constexpr std::uint32_t kSaveInfoTgaHeaderSize = 18;
inline constexpr std::uint32_t kSaveInfoTgaFooterSize = 26;
inline constexpr std::uint32_t kSaveInfoTgaSize = 65'580;
inline constexpr std::uint32_t kSaveInfoPixelOffset = kSaveInfoTgaOffset + kSaveInfoTgaHeaderSize; // 104
inline constexpr std::uint32_t kSaveInfoRecordOffset = 65'668;
inline constexpr std::uint32_t kSaveInfoRecordHeadSize = 64; // the values before the string area
static_assert(kSaveInfoBmpOffset + kSaveInfoBmpPixelOffset == kSaveInfoPixelOffset);
static_assert(kSaveInfoTgaOffset + kSaveInfoTgaSize + 2 == kSaveInfoRecordOffset);

// 1 when the magic is "KVAI", the header size 32, the field at 12 is 1 and
// the field at 16 is below 2. 0 for fewer than 32 bytes.
[[nodiscard]] int IsSaveInfoHeaderValid(std::span<const std::uint8_t> header);
// The wide-strings flag of a valid header (the field at 20).
std::uint32_t GetSaveInfoWideFlag(std::span<const std::uint8_t> header);

// Reads the save info block of a file without its sections (the file dialog's
// preview, the new-game list). A file no larger than a save info file with
// room to spare is read whole into memory the reader owns; a larger one (a
// saved game, whose sections are not read here) stays mapped while it is
// open. The spans handed out point into those bytes and live until the next
// Open, Copy or the destructor. Every value and text is read within the block: a value
// outside it reads as 0 and a text whose position or record lies outside it
// is empty.
class CSaveInfoFile {
public:
    CSaveInfoFile() = default;
    ~CSaveInfoFile();
    CSaveInfoFile(const CSaveInfoFile&) = delete;
    CSaveInfoFile& operator=(const CSaveInfoFile&) = delete;

    // Opens a block data file whose user header is a valid save info block
    // (at least 32 bytes, valid header): 1, and the previous file is closed.
    // 0 keeps the previous file.
    [[nodiscard]] int Open(std::string_view path);
    [[nodiscard]] static int OpenNew(std::unique_ptr<CSaveInfoFile>& out, std::string_view path);
    // Shares the other reader's file with a view of its own (a copy of its
    // bytes when it was read whole): 1, or 0 (this reader is then unchanged).
    [[nodiscard]] int Copy(const CSaveInfoFile& other);
    [[nodiscard]] static int CopyNew(std::unique_ptr<CSaveInfoFile>& out, const CSaveInfoFile& other);

    [[nodiscard]] bool IsOpen() const { return file_ != nullptr || !bytes_.empty(); }

    // The whole block (file offset 32), the bitmap (file offset 64, 65,608
    // bytes) and the TGA image (file offset 118, 65,580 bytes); empty when
    // nothing is open or the block is too short to hold them.
    std::span<const std::uint8_t> GetSaveInfoBlock() const;
    // The whole file from offset 0; empty when nothing is open.
    std::span<const std::uint8_t> GetFileBytes() const;
    std::span<const std::uint8_t> GetThumbnailBitmap() const;
    std::span<const std::uint8_t> GetThumbnailTga() const;

    // The header's fields at 12, 16, 20 (the wide-strings flag), 24 and 28.
    std::uint32_t GetHeaderField12() const { return BlockU32(12); }
    std::uint32_t GetHeaderField16() const { return BlockU32(16); }
    std::uint32_t GetWideFlag() const { return BlockU32(20); }
    std::uint32_t GetHeaderField24() const { return BlockU32(24); }
    std::uint32_t GetHeaderField28() const { return BlockU32(28); }
    // The bitmap's file size field.
    std::uint32_t GetBitmapFileSize() const { return BlockU32(kSaveInfoBmpOffset + 2); }
    // The record's values.
    std::uint32_t GetRecordSize() const { return RecordU32(0); }
    std::uint32_t GetScenarioNumber() const { return RecordU32(4); }
    std::uint32_t GetNewGameFlag() const { return RecordU32(8); }
    std::uint32_t GetYear() const { return RecordU32(12); }
    std::uint32_t GetMonth() const { return RecordU32(16); }
    std::uint32_t GetDay() const { return RecordU32(20); }
    std::uint32_t GetHour() const { return RecordU32(24); }
    std::uint32_t GetMinute() const { return RecordU32(28); }
    std::uint32_t GetSecond() const { return RecordU32(32); }
    std::uint32_t GetGameNamePosition() const { return RecordU32(48); }
    std::uint32_t GetCityNamePosition() const { return RecordU32(52); }
    std::uint32_t GetCompanyNamePosition() const { return RecordU32(56); }
    std::uint32_t GetCommentPosition() const { return RecordU32(60); }

    // The texts, as UTF-16 (converted from the ANSI code page for files whose
    // wide-strings flag is 0); empty when nothing is open.
    std::u16string GetGameName() const { return RecordText(48); }
    std::u16string GetCityName() const { return RecordText(52); }
    std::u16string GetCompanyName() const { return RecordText(56); }
    std::u16string GetComment() const { return RecordText(60); }

private:
    std::uint32_t BlockU32(std::size_t offset) const;
    std::uint32_t RecordU32(std::size_t offset) const;
    std::u16string RecordText(std::size_t positionField) const;

    // Either the mapped file or the bytes of a file read whole; never both.
    std::unique_ptr<CMappedFile> file_;
    std::vector<std::uint8_t> bytes_;
    // The room the next file is read into, swapped with bytes_ when it is
    // taken: a reader that opens file after file reuses both.
    std::vector<std::uint8_t> spare_;
};
