// Section 24: the palette set's wanted column travels with the game; a file
// without it leaves the column to the calendar, and a value that is no
// column refuses the file before anything of the running game changes.
#include "SaveLoadTestSupport.h"

#include "gfx/PaletteSet.h"

#include <gtest/gtest.h>

#include <optional>
#include "support/ThreadedSuites.h"

KV_THREADED_SUITE(PaletteSectionTest);

namespace kvtest {
namespace {

// One index serves for the file's entries, the parts of a snapshot and the rows of
// SaveSectionRows.
constexpr int kPaletteSection = 24;

// The tests reach the section through SingletonTable: saving takes the column from the palette set
// registered there, and loading puts it back into the same one.
class PaletteSectionTest : public SaveWorld {
protected:
    void SetUp() override {
        SaveWorld::SetUp();
        SingletonTable.paletteSet = &palettes_;
    }
    void TearDown() override {
        // The table must let go of palettes_ before the fixture, which owns it, is destroyed.
        SingletonTable.paletteSet = nullptr;
        SaveWorld::TearDown();
    }

    // The running game saved, with section 24 replaced by `bytes` stored as
    // they are (none: the file ends before the section).
    std::string SavedWith(const std::optional<Bytes>& bytes) {
        // The game is saved at the moment of the call, so whatever a test wants in the other
        // sections has to be set before it.
        const Bytes saved = ReadFileBytes(SaveKept("full.kvd"));
        std::vector<RawEntry> entries = EntriesOf(saved);
        // The full count makes sure that index 24 exists before it is replaced or cut off.
        EXPECT_EQ(entries.size(), std::size_t(kSaveSectionCount));
        if (bytes)
            entries[kPaletteSection] = RawEntry{bytes->size(), 0, *bytes};
        else
            entries.resize(kPaletteSection);
        const std::string path = tmp_.File("palette.kvd");
        EXPECT_TRUE(WriteFile(path, ComposeFile(saved, entries)));
        return path;
    }

    CPaletteSet palettes_;
};

TEST_F(PaletteSectionTest, TheWantedColumnComesBackWithTheGame) {
    for (int column : {0, 3, 6, -1}) {
        SCOPED_TRACE(column);
        palettes_.wantedColumn = column;
        const std::string path = Save("column.kvd");
        // The column is stored as four bytes, lowest first: 3 gives 03 00 00 00 and -1 gives FF FF
        // FF FF.
        const Bytes section = SnapshotGame()[kPaletteSection];
        EXPECT_EQ(section,
            (Bytes{std::uint8_t(column), std::uint8_t(column >> 8), std::uint8_t(column >> 16),
                std::uint8_t(column >> 24)}));
        // 2 is none of the tested columns, so the value found after loading must have come from
        // the file.
        palettes_.wantedColumn = 2;
        ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << HeldMessage();
        EXPECT_EQ(palettes_.wantedColumn, column);
    }
}

TEST_F(PaletteSectionTest, AFileWithoutTheSectionLeavesTheColumnUndetermined) {
    palettes_.wantedColumn = 4;
    const std::string path = SavedWith(std::nullopt);
    ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << HeldMessage();
    // The column does not stay at 4: loading sets it to -1 when the section is absent.
    EXPECT_EQ(palettes_.wantedColumn, -1);
}

TEST_F(PaletteSectionTest, AValueThatIsNoColumnRefusesTheFile) {
    // 7 and -2 lie just outside the values -1 to 6. The last two cases begin with the bytes of a
    // valid column, so their length alone has to refuse them.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"column 7", {7, 0, 0, 0}},
        {"-2", {0xFE, 0xFF, 0xFF, 0xFF}},
        {"0x80000000", {0, 0, 0, 0x80}},
        {"three bytes", {1, 0, 0}},
        {"five bytes", {1, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        palettes_.wantedColumn = 5;
        const std::string path = SavedWith(c.bytes);
        // From here on the running game differs from the saved one, in the column and, through
        // ShapeGame, elsewhere. A load that changed something before refusing would show in the
        // comparison with the snapshot.
        palettes_.wantedColumn = 1;
        ShapeGame(11);
        const GameSnapshot before = SnapshotGame();
        EXPECT_EQ(saveLoad_->ReadFile(path, 1), 0);
        EXPECT_EQ(HeldMessage(), ExpectedMessage(23, {path}));
        EXPECT_EQ(palettes_.wantedColumn, 1);
        EXPECT_TRUE(SnapshotGame() == before);
    }
}

TEST_F(PaletteSectionTest, WithoutAPaletteSetTheColumnIsWrittenUndetermined) {
    SingletonTable.paletteSet = nullptr;
    const SaveSectionRow& row = SaveSectionRows()[kPaletteSection];
    // The buffer starts as zeros, which would read as column 0, so the four FF bytes prove that
    // the row wrote -1 itself.
    Bytes out(4, 0);
    ASSERT_EQ(row.write(row, out), 1);
    EXPECT_EQ(out, (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
}

} // namespace
} // namespace kvtest
