/*
 * Checks the save info block, the user header that carries a saved game's names, date and
 * thumbnail, from writing to reading. The tests set the global game information and calendar, have
 * a block filled from them and compare its bytes at fixed offsets. Others wrap a block, often with
 * one field altered, in a block data file and open it with CSaveInfoFile. The last group renders
 * the thumbnail on a software-processed device with a drawn test map. Since the block's size
 * follows from the current texts, these must be set before a block is sized or filled.
 */
#include "save/SaveInfo.h"

#include "core/BlockDataFile.h"
#include "core/GameInfo.h"
#include "save/SaveSections.h"
#include "platform/gpu/Gpu.h"
#include "platform/os/TextCodec.h"
#include "sim/Calendar.h"

#include "TestSupport.h"
#include "support/ThreadedSuites.h"
#include "support/Bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

KV_THREADED_SUITE(SaveInfoThumbnailTest);

namespace {

using kvtest::Bytes;
using kvtest::TempFolder;

// Copies the four bytes because fields such as those at 34 and 38 are not aligned for a direct
// read. There is no bounds check: at + 4 must not exceed the size.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) { return std::uint16_t(b[at] | (b[at + 1] << 8)); }
using kvtest::PutU32;

// The writer reads global records, so they are put back both before and after each test; otherwise
// one test's names would change the block size in the next.
class SaveInfoTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        Reset();
        // The drawer is global too. With it gone, a later test starts without a map.
        SetThumbnailMapDrawer(nullptr);
    }
    static void Reset() {
        GameInfo = GameInfoRecord{};
        GameCalendar = GameCalendarRecord{};
        SaveTextWideFlag = 1;
    }
    // Builds a block from the game information as it stands at the call. The 0xCC filling makes a
    // byte the writer forgot visible, where zeros could pass for written ones.
    static Bytes FilledBlock(bool render = false) {
        Bytes block(GetSaveInfoBlockSize(), 0xCC);
        EXPECT_EQ(FillSaveInfoBlock(block, render), 1);
        return block;
    }
    // A block data file on the disk with the given bytes as its user header.
    std::string WriteFile(const Bytes& userHeader, const char* name = "game.kvd") {
        BlockFileImage image;
        // The user header gets exactly the size of the given bytes, so blocks that are too short
        // or too long can be put on the disk as they are.
        EXPECT_EQ(CreateBlockFileImage(image, 1, std::uint32_t(userHeader.size())), 1);
        const std::span<std::uint8_t> header = GetBlockFileUserHeader(image);
        std::copy(userHeader.begin(), userHeader.end(), header.begin());
        const std::string path = folder_.File(name);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete when its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        return path;
    }
    TempFolder folder_{"saveinfo"};
};

// ------------------------------------------------------------ sizes and record

TEST_F(SaveInfoTest, SizesAndPositionsFollowTheTexts) {
    // Without texts the block takes 65,668 bytes up to the record plus a record of 72: 64 bytes of
    // values and four closing zeros of 2 bytes. Each UTF-16 unit adds 2, so "ab", "c" and "wxyz"
    // add 14 and give 65,754 and 86. Positions count units with the zeros: 0, then 3 after "ab", 5
    // after "c" and 6 after the empty company name. "鉄道" counts as two units, whatever its length
    // in UTF-8.
    const struct {
        const char *game, *city, *company, *comment;
        std::uint32_t blockSize, recordSize;
        std::array<std::uint32_t, 4> positions;
    } cases[] = {
        {"", "", "", "", 65'740, 72, {0, 1, 2, 3}},
        {"abc", "", "", "", 65'746, 78, {0, 4, 5, 6}},
        {"ab", "c", "", "wxyz", 65'754, 86, {0, 3, 5, 6}},
        {"", "", "鉄道", "", 65'744, 76, {0, 1, 2, 5}},
    };
    for (const auto& c : cases) {
        GameInfo.gameName = c.game;
        GameInfo.cityName = c.city;
        GameInfo.companyName = c.company;
        GameInfo.comment = c.comment;
        EXPECT_EQ(GetSaveInfoBlockSize(), c.blockSize) << c.game;
        EXPECT_EQ(GetSaveInfoRecordSize(), c.recordSize);
        EXPECT_EQ(GetSaveInfoStringAreaSize(), c.recordSize - 64);
        // Must come after the texts are set, since the size and the contents are both taken from
        // them.
        const Bytes block = FilledBlock();
        EXPECT_EQ(U32(block, 8), c.blockSize);
        EXPECT_EQ(U32(block, 65'668), c.recordSize);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(U32(block, 65'668 + 48 + 4 * std::size_t(i)), c.positions[std::size_t(i)]);
        // The string area ends with the comment's zero, which is the block's
        // last unit.
        EXPECT_EQ(U16(block, block.size() - 2), 0);
    }
}

TEST_F(SaveInfoTest, NamesLongerThanTheirFieldsAreCutAsTheGameInformationStoresThem) {
    GameInfo.gameName = std::string(300, 'g');
    GameInfo.comment = std::string(600, 'c');
    // 300 units are cut to 127 and 600 to 511, which makes 65,740 + 2 * 638 = 67,016 bytes.
    EXPECT_EQ(GetSaveInfoBlockSize(), 65'740u + 2 * (127 + 511));
}

TEST_F(SaveInfoTest, TheRecordHoldsTheGameAndItsDate) {
    GameInfo.scenarioNumber = 7;
    GameInfo.newGameFlag = 1;
    GameInfo.gameName = "abc";
    GameInfo.comment = "Z";
    GameCalendar.year = 2031;
    GameCalendar.month = 11;
    GameCalendar.day = 30;
    GameCalendar.hour = 23;
    GameCalendar.minute = 59;
    GameCalendar.second = 12;
    const Bytes block = FilledBlock();
    const std::size_t r = 65'668;
    // The first value is the record's size: 72 plus 2 bytes for each of the four units in "abc"
    // and "Z". The date values go down to the second at offset 32, and the three zeros fill 36 to
    // 44, just before the text positions at 48.
    const std::uint32_t values[] = {78 + 2, 7, 1, 2031, 11, 30, 23, 59, 12, 0, 0, 0};
    for (std::size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(U32(block, r + 4 * i), values[i]) << "field " << 4 * i;
    // The length is given because the literal has zeros inside; without it the string would end
    // after "abc". City and company are empty and leave one zero each.
    const std::u16string strings(u"abc\0\0\0Z\0", 8);
    for (std::size_t i = 0; i < strings.size(); ++i) EXPECT_EQ(U16(block, r + 64 + 2 * i), strings[i]) << i;
}

// ------------------------------------------------------------ headers

TEST_F(SaveInfoTest, HeaderBitmapAndTgaDescribeTheSamePixels) {
    const Bytes block = FilledBlock();
    // Header: magic, sizes, the wide-strings flag of a written file.
    EXPECT_EQ(std::string(block.begin(), block.begin() + 4), "KVAI");
    // These are the fields from offset 4 to 28. The 1 at offset 20 is the wide-strings flag.
    const std::uint32_t header[] = {32, std::uint32_t(block.size()), 1, 1, 1, 0, 0};
    for (std::size_t i = 0; i < std::size(header); ++i) EXPECT_EQ(U32(block, 4 + 4 * i), header[i]) << 4 + 4 * i;
    EXPECT_EQ(SaveTextWideFlag, 1);

    // Bitmap headers at 32.
    EXPECT_EQ(block[32], 'B');
    EXPECT_EQ(block[33], 'M');
    // 72 bytes up to the pixels plus 128 * 128 * 4 = 65,536 bytes of pixels.
    EXPECT_EQ(U32(block, 34), 65'608u);
    EXPECT_EQ(U32(block, 38), 0u);
    const std::uint32_t pixelOffset = U32(block, 42);
    // Counted from the bitmap's start at 32, so the pixels begin at 104 in the block. The bitmap
    // headers end after 14 + 40 bytes, at 86, and the 18 bytes up to the pixels hold the TGA
    // header. That is how two picture formats share one set of pixels.
    EXPECT_EQ(pixelOffset, 72u);
    const std::uint32_t info[] = {40, 128, 128};
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(U32(block, 46 + 4 * i), info[i]);
    EXPECT_EQ(U16(block, 58), 1);
    EXPECT_EQ(U16(block, 60), 32);
    const std::uint32_t rest[] = {0, 0, 0, 0, 0x1000000, 0};
    for (std::size_t i = 0; i < std::size(rest); ++i) EXPECT_EQ(U32(block, 62 + 4 * i), rest[i]) << 62 + 4 * i;

    // TGA image at 86: its pixels are where the bitmap says.
    const Bytes tgaHeader(block.begin() + 86, block.begin() + 104);
    // Width and height are 128 at offsets 12 and 14, followed by 32 bits per pixel.
    const Bytes expected = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 0, 128, 0, 32, 8};
    EXPECT_EQ(tgaHeader, expected);
    EXPECT_EQ(32 + pixelOffset, 86u + 18u);
    const std::string footer(block.begin() + 86 + 18 + 65'536, block.begin() + 86 + 65'580);
    // The footer is 26 bytes with its leading zeros and the closing one, hence the explicit
    // length. It ends at 65,666, and two more bytes bring the record to 65,668.
    EXPECT_EQ(footer, std::string("\0\0\0\0\0\0\0\0TRUEVISION-XFILE.\0", 26));
    // Without a thumbnail the pixels and the two bytes before the record are zero.
    for (std::size_t i = 104; i < 104 + 65'536; ++i) ASSERT_EQ(block[i], 0) << i;
    EXPECT_EQ(U16(block, 65'666), 0);
}

TEST_F(SaveInfoTest, HeaderValidity) {
    Bytes good(32, 0);
    ASSERT_EQ(InitSaveInfoHeader(good, 65'740), 1);
    // A freshly set up header says its texts are not wide; a block filled by FillSaveInfoBlock has
    // the flag set.
    EXPECT_EQ(GetSaveInfoWideFlag(good), 0u);
    // The header size at 4 must be 32, field 12 refuses 0 and 2, and field 16 takes 0 or 1. The
    // block size at 8 and the fields at 20 and 24 have no say in validity.
    const struct {
        std::size_t offset;
        std::uint32_t value;
        int valid;
    } cases[] = {
        {16, 0, 1},
        {16, 1, 1},
        {16, 2, 0},
        {16, 0xFFFFFFFF, 0},
        {12, 0, 0},
        {12, 2, 0},
        {4, 31, 0},
        {4, 33, 0},
        {20, 1, 1},
        {24, 5, 1},
        {8, 0, 1},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that one altered field is judged alone.
        Bytes h = good;
        PutU32(h, c.offset, c.value);
        EXPECT_EQ(IsSaveInfoHeaderValid(h), c.valid) << "field " << c.offset << " = " << c.value;
    }
    Bytes badMagic = good;
    badMagic[3] = 'J';
    EXPECT_EQ(IsSaveInfoHeaderValid(badMagic), 0);
    // One byte short of a header is refused, and the flag then reads as 0 instead of being taken
    // from a partial header.
    EXPECT_EQ(IsSaveInfoHeaderValid(std::span(good).first(31)), 0);
    EXPECT_EQ(GetSaveInfoWideFlag(std::span(good).first(31)), 0u);
    Bytes wide = good;
    PutU32(wide, 20, 1);
    EXPECT_EQ(GetSaveInfoWideFlag(wide), 1u);
}

// The size must match exactly: a block 2 bytes too long is turned away just like a record 1 byte
// too short.
TEST_F(SaveInfoTest, FillingRefusesABlockOfAnotherSize) {
    Bytes block(GetSaveInfoBlockSize() + 2, 0xCC);
    EXPECT_EQ(FillSaveInfoBlock(block, false), 0);
    Bytes record(GetSaveInfoRecordSize() - 1);
    EXPECT_EQ(FillSaveInfoRecord(record), 0);
}

// ------------------------------------------------------------ CSaveInfoFile

TEST_F(SaveInfoTest, AReaderHandsOutTheBlockOfAFile) {
    GameInfo.scenarioNumber = 4;
    GameInfo.gameName = "Bay line";
    GameInfo.cityName = "港町";
    GameInfo.companyName = "";
    GameInfo.comment = "note";
    GameCalendar.year = 2008;
    GameCalendar.month = 3;
    GameCalendar.day = 9;
    GameCalendar.hour = 15;
    GameCalendar.minute = 42;
    const Bytes block = FilledBlock();
    const std::string path = WriteFile(block);

    CSaveInfoFile reader;
    // A reader with no file open answers with empty texts and pictures, so callers may ask before
    // opening.
    EXPECT_EQ(reader.GetGameName(), u"");
    EXPECT_TRUE(reader.GetThumbnailTga().empty());
    ASSERT_EQ(reader.Open(path), 1);
    EXPECT_EQ(reader.GetGameName(), u"Bay line");
    EXPECT_EQ(reader.GetCityName(), u"港町");
    EXPECT_EQ(reader.GetCompanyName(), u"");
    EXPECT_EQ(reader.GetComment(), u"note");
    EXPECT_EQ(reader.GetScenarioNumber(), 4u);
    EXPECT_EQ(reader.GetYear(), 2008u);
    EXPECT_EQ(reader.GetMonth(), 3u);
    EXPECT_EQ(reader.GetDay(), 9u);
    EXPECT_EQ(reader.GetHour(), 15u);
    EXPECT_EQ(reader.GetMinute(), 42u);
    EXPECT_EQ(reader.GetWideFlag(), 1u);
    EXPECT_EQ(reader.GetHeaderField12(), 1u);
    EXPECT_EQ(reader.GetBitmapFileSize(), 65'608u);
    // "Bay line" has 8 units and a zero, so the city starts at 9. "港町" and its zero lead to 12,
    // and the empty company name to 13 for the comment.
    EXPECT_EQ(reader.GetCityNamePosition(), 9u);
    EXPECT_EQ(reader.GetCommentPosition(), 13u);
    ASSERT_EQ(reader.GetSaveInfoBlock().size(), block.size());
    EXPECT_TRUE(std::equal(block.begin(), block.end(), reader.GetSaveInfoBlock().begin()));
    // The bitmap's size ends with the pixels, while the TGA picture also includes its footer: 18 +
    // 65,536 + 26 = 65,580.
    ASSERT_EQ(reader.GetThumbnailBitmap().size(), 65'608u);
    EXPECT_EQ(reader.GetThumbnailBitmap()[0], 'B');
    ASSERT_EQ(reader.GetThumbnailTga().size(), 65'580u);
    EXPECT_EQ(reader.GetThumbnailTga()[2], 2);

    // A copy shares the file and outlives the reader it was copied from.
    std::unique_ptr<CSaveInfoFile> copy;
    {
        // This reader is destroyed at the end of the inner block, before the copy is asked for its
        // texts.
        std::unique_ptr<CSaveInfoFile> opened;
        ASSERT_EQ(CSaveInfoFile::OpenNew(opened, path), 1);
        ASSERT_EQ(CSaveInfoFile::CopyNew(copy, *opened), 1);
    }
    EXPECT_EQ(copy->GetCityName(), u"港町");
    EXPECT_EQ(copy->GetMinute(), 42u);
    CSaveInfoFile empty;
    // Copying from a reader without a file fails and leaves the copy with what it had.
    EXPECT_EQ(copy->Copy(empty), 0);
    EXPECT_EQ(copy->GetGameName(), u"Bay line");
}

TEST_F(SaveInfoTest, AFileThatIsNoSaveIsRefusedAndTheOpenOneKept) {
    const std::string good = WriteFile(FilledBlock(), "good.kvd");
    // Each refused file fails for its own reason: a bad header field, a wrong magic, a header one
    // byte short and a path with nothing behind it.
    Bytes field16 = FilledBlock();
    PutU32(field16, 16, 2);
    Bytes magic = FilledBlock();
    magic[0] = 'X';
    const std::string refused[] = {
        WriteFile(field16, "field16.kvd"),
        WriteFile(magic, "magic.kvd"),
        WriteFile(Bytes(31, 0), "short.kvd"),
        folder_.File("missing.kvd"),
    };
    // A name the other files do not have, so the check after each refusal can tell that the open
    // file was kept.
    GameInfo.gameName = "kept";
    const std::string keptPath = WriteFile(FilledBlock(), "kept.kvd");
    CSaveInfoFile reader;
    ASSERT_EQ(reader.Open(keptPath), 1);
    for (const std::string& path : refused) {
        EXPECT_EQ(reader.Open(path), 0) << path;
        EXPECT_EQ(reader.GetGameName(), u"kept") << path;
    }
    std::unique_ptr<CSaveInfoFile> none;
    EXPECT_EQ(CSaveInfoFile::OpenNew(none, refused[0]), 0);
    // A failed OpenNew hands out no object at all, not one without a file.
    EXPECT_EQ(none, nullptr);
    // Field 16 = 0 is taken.
    Bytes zero16 = FilledBlock();
    PutU32(zero16, 16, 0);
    EXPECT_EQ(reader.Open(WriteFile(zero16, "zero16.kvd")), 1);
    EXPECT_EQ(reader.Open(good), 1);
}

TEST_F(SaveInfoTest, ASaveInfoFileAndALargeFileReadAlikeInEitherOrder) {
    // A save info file is read whole; a file of some hundreds of KB (a
    // saved game) is mapped. One reader goes from each to the other, keeps
    // either when a file is refused, and its copies hand out the same bytes.
    GameInfo.gameName = "Small";
    const std::string small = WriteFile(FilledBlock(), "small.kvd");
    GameInfo.gameName = "Large";
    Bytes large = FilledBlock();
    // The block for "Large" has 65,750 bytes and grows to 465,750. The size field inside the
    // header keeps the old value, which does not stop the file from opening.
    large.resize(large.size() + 400'000, 0x5A);
    const std::string big = WriteFile(large, "large.kvd");
    const std::string refused = WriteFile(Bytes(31, 0), "short.kvd");
    const struct {
        const std::string& path;
        // This order covers the four changes: small to large, large to large, large to small and
        // small to small.
        const char16_t* name;
    } files[] = {{small, u"Small"}, {big, u"Large"}, {big, u"Large"}, {small, u"Small"}, {small, u"Small"}};
    CSaveInfoFile reader;
    for (const auto& f : files) {
        ASSERT_EQ(reader.Open(f.path), 1) << f.path;
        EXPECT_EQ(reader.GetFileBytes().size(), std::filesystem::file_size(f.path)) << f.path;
        EXPECT_EQ(reader.GetGameName(), f.name);
        // A refused file must not disturb the open one, whichever way that one is held.
        EXPECT_EQ(reader.Open(refused), 0);
        EXPECT_EQ(reader.GetGameName(), f.name);
        CSaveInfoFile copy;
        // The copy first opens a file of the other kind, so that Copy has to replace an open file
        // and not just fill an empty reader.
        ASSERT_EQ(copy.Open(f.path == small ? big : small), 1);
        ASSERT_EQ(copy.Copy(reader), 1);
        EXPECT_EQ(copy.GetGameName(), f.name);
        EXPECT_TRUE(std::ranges::equal(copy.GetFileBytes(), reader.GetFileBytes())) << f.path;
        EXPECT_EQ(copy.GetThumbnailTga().size(), 65'580u);
    }
}

TEST_F(SaveInfoTest, OlderFilesHoldAnsiTextsCountedInBytes) {
    // Game "東京" (4 bytes in code page 932), city "ab", company "", comment "c".
    Bytes block(65'740 + 8, 0); // a block of the older kind: 4 + 2 + 0 + 1 bytes and four zeros
    // The wide flag stays 0 after this call, and that makes the reader take the texts as single
    // bytes.
    ASSERT_EQ(InitSaveInfoHeader(block, std::uint32_t(block.size())), 1);
    const std::size_t r = 65'668;
    // 64 bytes of values and 11 of text. The positions below count bytes here, not units: 4 bytes
    // and a zero put the city at 5, "ab" and its zero the company at 8, and the empty company name
    // the comment at 9.
    PutU32(block, r, 64 + 11);
    PutU32(block, r + 48, 0);
    PutU32(block, r + 52, 5);
    PutU32(block, r + 56, 8);
    PutU32(block, r + 60, 9);
    const Bytes strings = {0x93, 0x8C, 0x8B, 0x9E, 0, 'a', 'b', 0, 0, 'c', 0};
    std::copy(strings.begin(), strings.end(), block.begin() + r + 64);
    CSaveInfoFile reader;
    ASSERT_EQ(reader.Open(WriteFile(block)), 1);
    EXPECT_EQ(reader.GetWideFlag(), 0u);
    EXPECT_EQ(reader.GetGameName(), u"東京");
    EXPECT_EQ(reader.GetGameName(), os::AnsiToUtf16(std::span(strings).first(4)));
    EXPECT_EQ(reader.GetCityName(), u"ab");
    EXPECT_EQ(reader.GetCompanyName(), u"");
    EXPECT_EQ(reader.GetComment(), u"c");
}

TEST_F(SaveInfoTest, TextsOutsideTheRecordReadAsEmpty) {
    GameInfo.gameName = "abc";
    GameInfo.cityName = "de";
    const Bytes good = FilledBlock();
    const std::size_t r = 65'668;
    // "abc" and "de" with the four zeros fill units 0 to 8, so 9 is the first position outside and
    // 8 is the comment's closing zero. 0x80000000 units would wrap to byte 0 if doubled in 32
    // bits, and wrongly give "abc". A position inside another text is followed as it stands. With
    // room for five units the record ends after the "d", so the text stops without a closing zero.
    const struct {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
        std::u16string game, city;
    } cases[] = {
        {"game position past the area", r + 48, 9, u"", u"de"},
        {"game position far away", r + 48, 0x80000000u, u"", u"de"},
        {"city position at the last unit", r + 52, 8, u"abc", u""},
        {"city position inside the game name", r + 52, 1, u"abc", u"bc"},
        {"record larger than the block", r, 0xFFFFFFFFu, u"", u""},
        {"record smaller than its values", r, 10, u"", u""},
        // The record ends inside the city name: the text stops there.
        {"record cut short", r, 64 + 2 * 5, u"abc", u"d"},
    };
    for (const auto& c : cases) {
        Bytes block = good;
        PutU32(block, c.offset, c.value);
        CSaveInfoFile reader;
        // Opening succeeds in these cases, as the record is not judged then. A broken record shows
        // only when its texts are asked for.
        ASSERT_EQ(reader.Open(WriteFile(block)), 1) << c.what;
        EXPECT_EQ(reader.GetGameName(), c.game) << c.what;
        EXPECT_EQ(reader.GetCityName(), c.city) << c.what;
    }
    // A block too short for the record: every value reads 0, every text empty.
    Bytes shortBlock(good.begin(), good.begin() + 65'668 + 20);
    CSaveInfoFile reader;
    ASSERT_EQ(reader.Open(WriteFile(shortBlock)), 1);
    EXPECT_EQ(reader.GetMinute(), 0u);
    EXPECT_EQ(reader.GetGameName(), u"");
    EXPECT_EQ(reader.GetThumbnailTga().size(), 65'580u);
    // 32 bytes are a complete header and open as a file, but there is no picture behind it to hand
    // out.
    Bytes headerOnly(good.begin(), good.begin() + 32);
    ASSERT_EQ(reader.Open(WriteFile(headerOnly)), 1);
    EXPECT_TRUE(reader.GetThumbnailTga().empty());
    EXPECT_TRUE(reader.GetThumbnailBitmap().empty());
    EXPECT_EQ(reader.GetBitmapFileSize(), 0u);
}

// ------------------------------------------------------------ thumbnail

class SaveInfoThumbnailTest : public SaveInfoTest {
protected:
    void SetUp() override {
        SaveInfoTest::SetUp();
        gpu::Adapter::Get().ResetTestControls();
        gpu::PresentParameters pp;
        // The back buffer is larger than the 256 x 256 map that gets drawn.
        pp.backBufferWidth = 320;
        pp.backBufferHeight = 288;
        ASSERT_EQ(gpu::Adapter::Get().CreateDevice(
                      gpu::DeviceType::Hal, nullptr, gpu::kCreateSoftwareVertexProcessing, pp, device_),
            gpu::kOk);
    }
    void TearDown() override {
        // The device goes before the adapter's controls are reset.
        device_.reset();
        gpu::Adapter::Get().ResetTestControls();
        SaveInfoTest::TearDown();
    }
    // The thumbnail's pixel in picture rows (row 0 at the top) as 0xAARRGGBB.
    static std::uint32_t Pixel(const Bytes& block, int x, int y) {
        return U32(block, 104 + std::size_t(127 - y) * 512 + 4 * std::size_t(x));
    }
    gpu::DevicePtr device_;
};

// The size DrawTestMap was last called with. The drawer returns nothing, so the test reads the
// size from here.
int DrawnSize = 0;

// The minimap stand-in: the top left quarter red, the right half striped in
// single columns of white and black, the rest left as cleared.
void DrawTestMap(gpu::Device& device, int size) {
    DrawnSize = size;
    const gpu::Rect red{0, 0, size / 2, size / 2};
    EXPECT_EQ(device.Clear(1, &red, gpu::kClearTarget, 0xFFFF0000u, 1.0f, 0), gpu::kOk);
    // White goes on the even columns; the odd ones between them keep the black of the cleared
    // target.
    for (int x = size / 2; x < size; x += 2) {
        const gpu::Rect column{x, 0, x + 1, size};
        EXPECT_EQ(device.Clear(1, &column, gpu::kClearTarget, 0xFFFFFFFFu, 1.0f, 0), gpu::kOk);
    }
}

TEST_F(SaveInfoThumbnailTest, TheMapIsHalvedAndStoredBottomUpAndOpaque) {
    SetThumbnailMapDrawer(DrawTestMap);
    // Set to a value the rendering must not rely on: with point sampling the stripes would come
    // out white or black instead of grey. It is also checked for being restored at the end.
    EXPECT_EQ(device_->SetSamplerState(0, gpu::kSampMinFilter, gpu::kTexfPoint), gpu::kOk);
    Bytes block(GetSaveInfoBlockSize(), 0);
    ASSERT_EQ(RenderSaveThumbnail(*device_, block), 1);
    EXPECT_EQ(DrawnSize, 256);
    // The map's red quarter reaches column and row 127, which is 63 in the halved picture, so 62
    // is still inside it. The points at y 70 and 120 lie in the cleared part below.
    const struct {
        int x, y;
        std::uint32_t pixel;
    } cases[] = {
        {5, 5, 0xFFFF0000u},
        {62, 62, 0xFFFF0000u},
        {5, 70, 0xFF000000u},
        {62, 120, 0xFF000000u},
    };
    for (const auto& c : cases) EXPECT_EQ(Pixel(block, c.x, c.y), c.pixel) << c.x << "," << c.y;
    // The file's first rows are the picture's bottom rows.
    EXPECT_EQ(U32(block, 104 + 20), 0xFF000000u);
    // Stored row 126 is picture row 127 - 126 = 1, in the red part, whereas stored row 0 is the
    // black bottom row.
    EXPECT_EQ(U32(block, 104 + 126 * 512 + 20), 0xFFFF0000u);
    // Every pixel is opaque; the striped half is filtered to an even grey.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) ASSERT_EQ(Pixel(block, x, y) >> 24, 0xFFu) << x << "," << y;
    // Each of these pixels averages a white and a black column: 255 / 2 = 127.5, with some room
    // for rounding.
    for (int x : {70, 90, 126}) {
        const std::uint32_t p = Pixel(block, x, 100);
        for (int shift : {0, 8, 16}) {
            const std::uint32_t c = (p >> shift) & 0xFF;
            EXPECT_GE(c, 126u) << x;
            EXPECT_LE(c, 129u) << x;
        }
    }
    // The device is as it was: the back buffer is the target, the filter is
    // back and no texture is bound.
    gpu::SurfacePtr target, back;
    EXPECT_EQ(device_->GetRenderTarget(0, target), gpu::kOk);
    EXPECT_EQ(device_->GetBackBuffer(back), gpu::kOk);
    EXPECT_EQ(target, back);
    std::uint32_t filter = 0;
    EXPECT_EQ(device_->GetSamplerState(0, gpu::kSampMinFilter, filter), gpu::kOk);
    EXPECT_EQ(filter, std::uint32_t(gpu::kTexfPoint));
    gpu::TexturePtr texture;
    EXPECT_EQ(device_->GetTexture(0, texture), gpu::kOk);
    EXPECT_EQ(texture, nullptr);
}

TEST_F(SaveInfoThumbnailTest, WithoutAMapTheThumbnailIsOpaqueBlack) {
    // The filling differs from both black and zero, so untouched bytes around the pixels can be
    // told from written ones.
    Bytes block(GetSaveInfoBlockSize(), 0x11);
    ASSERT_EQ(RenderSaveThumbnail(*device_, block), 1);
    for (std::size_t i = 104; i < 104 + 65'536; i += 4) ASSERT_EQ(U32(block, i), 0xFF000000u) << i;
    // Only the pixels are written.
    EXPECT_EQ(block[103], 0x11);
    EXPECT_EQ(block[104 + 65'536], 0x11);
}

TEST_F(SaveInfoThumbnailTest, AThumbnailThatCannotBeMadeLeavesZeroPixels) {
    // No engine device: the block is filled without a picture.
    SetThumbnailMapDrawer(DrawTestMap);
    Bytes block(GetSaveInfoBlockSize(), 0xCC);
    // The fixture's device is not used here: FillSaveInfoBlock is given none. It still reports
    // success, and a missing picture does not keep the game information from being written. Zero
    // pixels, alpha included, set this case apart from the opaque black of a picture without a
    // map.
    ASSERT_EQ(FillSaveInfoBlock(block, true), 1);
    for (std::size_t i = 104; i < 104 + 65'536; ++i) ASSERT_EQ(block[i], 0) << i;
    // A lost device cannot draw.
    device_->SetCondition(gpu::DeviceCondition::Lost);
    Bytes pixels(GetSaveInfoBlockSize(), 0);
    EXPECT_EQ(RenderSaveThumbnail(*device_, std::span(pixels).first(1000)), 0);
}

} // namespace
