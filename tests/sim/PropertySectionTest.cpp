// Section 7 of a saved game: the property grid, the land prices, the yearly
// tally block, the passenger pool, the business step and its tallies.
#include "PropertyTestWorld.h"

#include "platform/os/ByteIO.h"
#include "save/SaveSections.h"
#include "sim/PassengerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kvtest {
namespace {

using Bytes = std::vector<uint8_t>;

// The tests share one pattern: fill known values with MakeSomeGame, serialise with Write, then
// read, alter or reload the bytes. The base fixture loads the structure table, which the section
// check needs for registered cells.
class PropertySectionTest : public PropertyMapTest {
protected:
    // The caller sizes the buffer to the full block before saving; the buffer starts zeroed.
    static Bytes Write() {
        Bytes out(kPropertyBlockSize);
        EXPECT_EQ(SavePropertyBlock(out), 1);
        return out;
    }
    // Stores the low byte first, so 256 becomes 00 01 00 00. A value of 0xFFFFFFFF reads back as
    // -1 in a signed field.
    static void PutU32(Bytes& b, std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = uint8_t(v >> (8 * i));
    }
    // Each cell takes 24 bytes. Byte 0 is the registered flag, byte 1 the category, and byte 3 the
    // facing.
    static std::size_t CellAtOffset(int x, int y) { return kPropertyGridOffset + PropertyIndex(x, y) * 24; }
    // Gives each part of the section its own value, so a part saved at the wrong offset shows up.
    // Negative numbers test the sign, and the pass value sum needs more than 32 bits.
    static void MakeSomeGame() {
        SetPropertyCell(10, 20, CategoryHotels, 0, 2, 3, 123'450'000);
        PropertyGrid[PropertyIndex(10, 20)].net = -77;
        PropertyGrid[PropertyIndex(10, 20)].keptBytes = 0xBEEF;
        LandPriceGrid[PropertyIndex(255, 1)] = 4'321;
        YearlyTallySeriesStore()[19] = -5;
        PropertyBusiness.yearlyBlockKept[335] = 0x42;
        PassengerPool()[7] = 99;
        PropertyBusiness.x = 17;
        PropertyBusiness.y = 200;
        PropertyBusiness.passValueSum = 1'234'567'890'123;
        PropertyBusiness.tallies[16] = -9;
    }
};

// Reads run on from each seek, so they check field widths and order as well as the offsets.
TEST_F(PropertySectionTest, TheLayoutPutsEachPartAtItsOffset) {
    MakeSomeGame();
    const Bytes b = Write();
    os::ByteReader r(b);
    ASSERT_TRUE(r.seek(CellAtOffset(10, 20)));
    EXPECT_EQ(r.u8(), 1);
    EXPECT_EQ(r.u8(), CategoryHotels);
    EXPECT_EQ(r.u8(), 0);
    EXPECT_EQ(r.u8(), 2);
    EXPECT_EQ(r.u8(), 3);
    EXPECT_EQ(r.u8(), 1);
    EXPECT_EQ(r.u16(), 0xBEEF);
    // The value is stored in units of 10,000: 123,450,000 / 10,000 = 12,345.
    EXPECT_EQ(r.i32(), 12'345);
    ASSERT_TRUE(r.seek(CellAtOffset(10, 20) + 20));
    EXPECT_EQ(r.i32(), -77);
    ASSERT_TRUE(r.seek(kLandPriceGridOffset + PropertyIndex(255, 1) * 4));
    EXPECT_EQ(r.i32(), 4'321);
    ASSERT_TRUE(r.seek(kYearlyTallySeriesOffset + 19 * 8));
    EXPECT_EQ(r.i64(), -5);
    // The last kept byte of the yearly block lies directly before the passenger pool, so the next
    // read must give pool entry 0, which is zero.
    ASSERT_TRUE(r.seek(kPassengerPoolOffset - 1));
    EXPECT_EQ(r.u8(), 0x42);
    EXPECT_EQ(r.i32(), 0);
    ASSERT_TRUE(r.seek(kPassengerPoolOffset + 7 * 4));
    EXPECT_EQ(r.i32(), 99);
    ASSERT_TRUE(r.seek(kPropertyBusinessOffset));
    EXPECT_EQ(r.i32(), 17);
    EXPECT_EQ(r.i32(), 200);
    EXPECT_EQ(r.i64(), 1'234'567'890'123);
    ASSERT_TRUE(r.seek(kBusinessTallyOffset + 16 * 8));
    EXPECT_EQ(r.i64(), -9);
    // Tally 16 is the last one: its 8 bytes must end exactly where the reserved bytes begin.
    EXPECT_EQ(r.pos(), kPropertyReservedOffset);
}

TEST_F(PropertySectionTest, ARoundTripKeepsEverythingAndTheUnknownBytes) {
    MakeSomeGame();
    Bytes saved = Write();
    // The reserved bytes get a running pattern that no game value supplies. The final comparison
    // holds only if loading keeps them and saving writes them back.
    for (std::size_t i = kPropertyReservedOffset; i < kPropertyBlockSize; ++i) saved[i] = uint8_t(i);
    ResetAll();
    ASSERT_EQ(LoadPropertyBlock(saved), 1);
    EXPECT_EQ(PropertyCellAt(10, 20).keptBytes, 0xBEEF);
    EXPECT_EQ(PropertyBusiness.yearlyBlockKept[335], 0x42);
    EXPECT_EQ(PassengerPool()[7], 99);
    EXPECT_EQ(Write(), saved);
}

// Each case damages a good block, then expects the check and the load to give the same verdict.
// After a refusal the game state must still serialise to the bytes from before.
TEST_F(PropertySectionTest, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        void (*damage)(Bytes&);
        int taken;
    };
    // Cell (10, 20) is already registered as a hotel with facing 2, so FacingFour needs to change
    // only its facing byte. Cell (1, 2) starts empty, so its cases set the flag too, except the
    // one showing that an unregistered cell's category is not checked.
    const Case cases[] = {
        {"AsWritten", [](Bytes&) {}, 1},
        {"BusinessXOffTheMap", [](Bytes& b) { PutU32(b, kPropertyBusinessOffset, 256); }, 0},
        {"BusinessYNegative", [](Bytes& b) { PutU32(b, kPropertyBusinessOffset + 4, 0xFFFFFFFF); }, 0},
        {"CellOfNoType",
            [](Bytes& b) {
                b[CellAtOffset(1, 2)] = 1;
                b[CellAtOffset(1, 2) + 1] = CategoryContinuation;
            },
            0},
        {"UnregisteredCellOfNoType", [](Bytes& b) { b[CellAtOffset(1, 2) + 1] = CategoryContinuation; }, 1},
        // The first and the last cell of the grid, the last behind a good one.
        {"FirstCellOfNoType",
            [](Bytes& b) {
                b[CellAtOffset(0, 0)] = 1;
                b[CellAtOffset(0, 0) + 1] = CategoryContinuation;
            },
            0},
        {"LastCellOfNoType",
            [](Bytes& b) {
                b[CellAtOffset(255, 255)] = 1;
                b[CellAtOffset(255, 255) + 1] = CategoryContinuation;
            },
            0},
        {"LastCellAYard",
            [](Bytes& b) {
                // For a material yard, byte 2 must be a valid size: 14 and 15 are accepted, 12 is
                // refused.
                b[CellAtOffset(255, 255)] = 1;
                b[CellAtOffset(255, 255) + 1] = CategoryMaterialYard;
                b[CellAtOffset(255, 255) + 2] = 15;
            },
            1},
        {"FacingFour", [](Bytes& b) { b[CellAtOffset(10, 20) + 3] = 4; }, 0},
        {"YardOfSize3x3",
            [](Bytes& b) {
                b[CellAtOffset(1, 2)] = 1;
                b[CellAtOffset(1, 2) + 1] = CategoryMaterialYard;
                b[CellAtOffset(1, 2) + 2] = 14;
            },
            1},
        {"YardWithoutSize",
            [](Bytes& b) {
                b[CellAtOffset(1, 2)] = 1;
                b[CellAtOffset(1, 2) + 1] = CategoryMaterialYard;
                b[CellAtOffset(1, 2) + 2] = 12;
            },
            0},
        {"OneByteShort", [](Bytes& b) { b.pop_back(); }, 0},
    };
    for (const Case& c : cases) {
        // Starts each case afresh, since an accepted block from the case before has been loaded
        // into the game.
        ResetAll();
        MakeSomeGame();
        const Bytes before = Write();
        Bytes damaged = before;
        c.damage(damaged);
        EXPECT_EQ(CheckPropertySection(damaged), c.taken) << c.name;
        // Set after the snapshot, this value differs from the block's tally 0. A refused load that
        // had already copied the tallies would overwrite the 31.
        PropertyBusiness.tallies[0] = 31;
        EXPECT_EQ(LoadPropertyBlock(damaged), c.taken) << c.name;
        if (!c.taken) {
            EXPECT_EQ(PropertyBusiness.tallies[0], 31) << c.name;
            // Puts back the value the snapshot was taken with, or the comparison below would fail
            // on the test's own change.
            PropertyBusiness.tallies[0] = 0;
            EXPECT_EQ(Write(), before) << c.name;
        }
    }
    // Without a structure table nothing registered can be checked.
    MakeSomeGame();
    const Bytes withHotel = Write();
    // The hotel makes the check depend on the table. TearDown clears this pointer anyway and SetUp
    // sets it again, so it needs no restoring here.
    SingletonTable.structureTable = nullptr;
    EXPECT_EQ(CheckPropertySection(withHotel), 0);
}

// An all-zero block is also a valid section: no cell is registered and the business position is
// (0, 0), which is on the map.
TEST_F(PropertySectionTest, AFreshGameWritesEmptyGridsAtTheStart) {
    const Bytes b = Write();
    EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(CheckPropertySection(b), 1);
}

} // namespace
} // namespace kvtest
