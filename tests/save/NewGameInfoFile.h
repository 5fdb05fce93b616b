#pragma once
// A new-game or saved-game file as the new-game list reads it: a block data
// file whose user header is a save info block with a grey thumbnail and
// the given names.
#include "SaveLoadTestSupport.h"

#include <cstring>
#include <string>

namespace kvtest {

struct InfoFile {
    int scenario = 1;
    int newGameFlag = 1;
    std::string gameName, cityName, comment;
};

inline void PutU16(Bytes& b, std::size_t at, std::uint16_t v) {
    b.at(at) = std::uint8_t(v);
    b.at(at + 1) = std::uint8_t(v >> 8);
}

// A block data file with one small entry whose user header is a save info
// block: header, bitmap and TGA headers (a grey 128 x 128 picture) and the
// record with UTF-16 names, laid out as the tables give them.
inline Bytes MakeInfoFile(const InfoFile& f) {
    const std::u16string texts[4] = {
        os::Utf8ToUtf16(f.gameName), os::Utf8ToUtf16(f.cityName), u"", os::Utf8ToUtf16(f.comment)};
    std::uint32_t s = 0;
    for (const auto& t : texts) s += std::uint32_t(t.size());
    const std::uint32_t u = 65'740 + 2 * s;
    BlockFileImage image;
    if (!CreateBlockFileImage(image, 1, u)) return {};
    const std::size_t b = 32;
    std::memcpy(image.data() + b, "KVAI", 4);
    PutU32(image, b + 4, 32);
    PutU32(image, b + 8, u);
    PutU32(image, b + 12, 1);
    PutU32(image, b + 16, 1);
    PutU32(image, b + 20, 1);
    const std::size_t tga = b + 86;
    image[tga + 2] = 2;
    PutU16(image, tga + 12, 128);
    PutU16(image, tga + 14, 128);
    image[tga + 16] = 32;
    image[tga + 17] = 8;
    for (std::size_t i = 0; i < 65'536; ++i) image[tga + 18 + i] = (i % 4 == 3) ? 0xFF : 0x80;
    std::memcpy(image.data() + tga + 18 + 65'536 + 8, "TRUEVISION-XFILE.", 18);
    const std::size_t record = b + 65'668;
    PutU32(image, record, 72 + 2 * s);
    PutU32(image, record + 4, std::uint32_t(f.scenario));
    PutU32(image, record + 8, std::uint32_t(f.newGameFlag));
    std::uint32_t position = 0;
    for (int i = 0; i < 4; ++i) {
        PutU32(image, record + 48 + 4 * std::size_t(i), position);
        for (std::size_t k = 0; k < texts[i].size(); ++k) PutU16(image, record + 64 + 2 * (position + k), texts[i][k]);
        position += std::uint32_t(texts[i].size()) + 1;
    }
    return ComposeFile(image, {RawEntry{8, 0, Bytes(8, 1)}});
}

} // namespace kvtest
