// Fuzz target for the save info reader. Every input is read twice: as a
// whole file, the way the file dialog's preview opens any file the player
// points at; and as the header and record of a save info block (the first
// 32 bytes the header, the rest the record and whatever follows it) inside
// a well-formed container, so that the record's values, positions and texts
// are reached with small inputs.
#include "FuzzScratchFile.h"
#include "core/BlockDataFile.h"
#include "core/GameInfo.h"
#include "save/SaveInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

void ReadEverything(const CSaveInfoFile& reader) {
    const std::span<const std::uint8_t> block = reader.GetSaveInfoBlock();
    const std::span<const std::uint8_t> bitmap = reader.GetThumbnailBitmap();
    const std::span<const std::uint8_t> tga = reader.GetThumbnailTga();
    if (!bitmap.empty() && (bitmap.size() != kSaveInfoBmpFileSize || bitmap.data() != block.data() + 32)) std::abort();
    if (!tga.empty() && (tga.size() != kSaveInfoTgaSize || tga.data() != block.data() + 86)) std::abort();
    // Every byte of the thumbnails is read, so that the address sanitizer
    // sees any that lie outside the block. Through memcpy, which it checks
    // as whole ranges: a byte loop costs more than the rest of the input.
    static std::vector<std::uint8_t> seen;
    seen.resize(std::max(bitmap.size(), tga.size()));
    if (!bitmap.empty()) std::memcpy(seen.data(), bitmap.data(), bitmap.size());
    if (!tga.empty()) std::memcpy(seen.data(), tga.data(), tga.size());
    std::uint32_t sum = 0;
    for (std::uint32_t v : {reader.GetHeaderField12(), reader.GetHeaderField16(), reader.GetWideFlag(),
             reader.GetHeaderField24(), reader.GetHeaderField28(), reader.GetBitmapFileSize(), reader.GetRecordSize(),
             reader.GetScenarioNumber(), reader.GetNewGameFlag(), reader.GetYear(), reader.GetMonth(), reader.GetDay(),
             reader.GetHour(), reader.GetMinute(), reader.GetSecond(), reader.GetGameNamePosition(),
             reader.GetCityNamePosition(), reader.GetCompanyNamePosition(), reader.GetCommentPosition()})
        sum += v;
    // A text never reaches past the block.
    for (const std::u16string& text :
        {reader.GetGameName(), reader.GetCityName(), reader.GetCompanyName(), reader.GetComment()})
        if (text.size() > block.size()) std::abort();
    (void)sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScratchFile scratch;
    const std::span<const std::uint8_t> input(data, size);

    (void)IsSaveInfoHeaderValid(input);
    (void)GetSaveInfoWideFlag(input);

    // The readers are kept between inputs, as the dialog keeps its one: each
    // Open reads into room the reader already has.
    static CSaveInfoFile reader;
    if (scratch.Write(data, size) && reader.Open(scratch.path())) ReadEverything(reader);

    // The input as header and record of a block.
    if (size < kSaveInfoHeaderSize) return 0;
    static const std::vector<std::uint8_t> blank = [] {
        GameInfo = GameInfoRecord{};
        std::vector<std::uint8_t> b(GetSaveInfoBlockSize(), 0);
        (void)FillSaveInfoBlock(b, false);
        return b;
    }();
    // The block is built in place in a container image kept between inputs:
    // it is some 64 KB, and fresh copies of it for every input cost more
    // than the reads.
    static BlockFileImage image;
    const std::size_t blockSize = kSaveInfoRecordOffset + (size - kSaveInfoHeaderSize);
    if (!CreateBlockFileImage(image, 1, static_cast<std::uint32_t>(blockSize))) return 0;
    const std::span<std::uint8_t> block = GetBlockFileUserHeader(image).first(blockSize);
    std::memcpy(block.data(), blank.data(), kSaveInfoRecordOffset);
    std::memcpy(block.data(), data, kSaveInfoHeaderSize);
    if (size > kSaveInfoHeaderSize)
        std::memcpy(block.data() + kSaveInfoRecordOffset, data + kSaveInfoHeaderSize, size - kSaveInfoHeaderSize);
    if (!scratch.Write(image.data(), image.size())) return 0;
    const int opened = reader.Open(scratch.path());
    // Exactly the blocks with a valid header are taken.
    if (opened != IsSaveInfoHeaderValid(block)) std::abort();
    if (opened) {
        ReadEverything(reader);
        static CSaveInfoFile copy;
        if (!copy.Copy(reader)) std::abort();
        if (copy.GetGameName() != reader.GetGameName()) std::abort();
    }
    return 0;
}
