// Fuzz target for the file dialog's preview of a saved game: the thumbnail
// and the date read at fixed offsets, and the names.
//
// Input: the first byte chooses the form:
//   bit 0 clear: the rest is the whole file as it is;
//   bit 0 set:   a saved game as the game writes it (empty names), whose
//                bytes from offset 64 (the bitmap header) on are replaced by
//                the rest, so that small inputs reach the header, the pixel
//                offset and the date; with bit 1 set the file ends where
//                the rest ends, else it keeps at least its written length.
// The reader of the bytes runs on a heap copy of exactly the file's size
// (the sanitizer sees any read past its end), and the file is opened as the
// dialog opens it. A shown preview must lie inside the file, and the two
// readings must agree.
#include "core/BlockDataFile.h"
#include "core/GameInfo.h"
#include "save/SaveInfo.h"
#include "ui/FileDialogThumbnail.h"

#include "FuzzScratchFile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

constexpr std::size_t kReplacedFrom = 64;

const std::vector<std::uint8_t>& WrittenSave() {
    static const std::vector<std::uint8_t> file = [] {
        GameInfo = GameInfoRecord{};
        std::vector<std::uint8_t> block(GetSaveInfoBlockSize(), 0);
        if (!FillSaveInfoBlock(block, false)) std::abort();
        BlockFileImage image;
        if (!CreateBlockFileImage(image, 1, std::uint32_t(block.size()))) std::abort();
        std::copy(block.begin(), block.end(), GetBlockFileUserHeader(image).begin());
        return std::vector<std::uint8_t>(image.begin(), image.end());
    }();
    return file;
}

ScratchFile& Scratch() {
    static ScratchFile file;
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t form = data[0];
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    // Kept between inputs, and filled by memcpy: a saved game's preview is
    // some 64 KB, and fresh copies of it for every input cost more than the
    // reads.
    static std::vector<std::uint8_t> file;
    const std::vector<std::uint8_t>& written = WrittenSave();
    if (form & 1) {
        const std::size_t end = kReplacedFrom + rest.size();
        file.resize((form & 2) ? end : std::max(end, written.size()));
        std::memcpy(file.data(), written.data(), std::min(file.size(), kReplacedFrom));
        if (!rest.empty()) std::memcpy(file.data() + kReplacedFrom, rest.data(), rest.size());
        if (file.size() > end) std::memcpy(file.data() + end, written.data() + end, file.size() - end);
    } else {
        file.resize(rest.size());
        if (!rest.empty()) std::memcpy(file.data(), rest.data(), rest.size());
    }

    // The bytes alone, on a buffer of exactly their size.
    auto exact = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(file.size(), 1));
    if (!file.empty()) std::memcpy(exact.get(), file.data(), file.size());
    const std::span<const std::uint8_t> bytes(exact.get(), file.size());
    std::vector<std::uint32_t> pixels;
    std::array<std::uint32_t, 6> date{};
    const bool shown = ReadPreviewBytes(bytes, pixels, date);
    if (shown) {
        std::uint32_t pixelOffset = 0;
        std::memcpy(&pixelOffset, file.data() + kPreviewPixelOffsetField, 4);
        if (file.size() <= kPreviewLastDateByte || pixels.size() != 128u * 128u ||
            kPreviewBitmapOffset + std::uint64_t(pixelOffset) + kPreviewPixelBytes > file.size())
            std::abort();
        if (FormatPreviewDate(date).empty()) std::abort();
    } else if (!pixels.empty()) {
        std::abort();
    }

    // The file as the dialog opens it.
    if (!Scratch().Write(file.data(), file.size())) std::abort();
    // Kept between inputs: each Open reads into room the reader already has.
    static CSaveInfoFile reader;
    if (!reader.Open(Scratch().path())) return 0;
    FilePreview preview;
    const bool previewed = ReadFilePreview(reader, preview);
    if (previewed && (!shown || preview.pixels != pixels || preview.date != FormatPreviewDate(date))) std::abort();
    return 0;
}
