/*
 * Checks a bounded reader and writer of little-endian binary data through fixed arrays and one
 * round trip. Fields carry no tags, so a reader must ask for the same types and widths in the
 * order they were written. A call that does not fit marks the object failed instead of touching
 * memory past the end, so one check after a run of calls is enough.
 */
#include "platform/os/ByteIO.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(ByteReader, ReadsLittleEndianFields) {
    const std::uint8_t data[] = {
        0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    os::ByteReader r(data, sizeof data);
    EXPECT_EQ(r.u8(), 0x01);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.u32(), 0x12345678u);
    EXPECT_EQ(r.i64(), -1);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.atEnd());
}

TEST(ByteReader, ShortReadFailsWithoutMovingAndYieldsZero) {
    const std::uint8_t data[] = {1, 2, 3};
    os::ByteReader r(data, sizeof data);
    EXPECT_EQ(r.u16(), 0x0201);
    // One byte is left and four are needed, so the position stays at 2.
    EXPECT_EQ(r.u32(), 0u);
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.pos(), 2u);
    // Once failed, every later read fails too, even one that would fit.
    EXPECT_EQ(r.u8(), 0);
    // Filled with nines so that the zeros below can only come from the failed read.
    std::array<std::uint8_t, 4> out{9, 9, 9, 9};
    EXPECT_FALSE(r.bytes(out.data(), out.size()));
    EXPECT_EQ(out, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

TEST(ByteReader, SeekAndSkipAreBounded) {
    const std::uint8_t data[8] = {};
    os::ByteReader r(data, sizeof data);
    // Position 8 equals the size and is a valid end; only going past it fails.
    EXPECT_TRUE(r.seek(8));
    EXPECT_FALSE(r.skip(1));
    // The failed skip has already spoiled the first reader, so the seek to 9 needs a fresh one.
    os::ByteReader r2(data, sizeof data);
    EXPECT_FALSE(r2.seek(9));
}

TEST(ByteReader, FixedStringStopsAtZeroAndNeverReadsPastField) {
    const std::uint8_t data[] = {'a', 'b', 0, 'x', 'c', 'd', 'e', 'f'};
    os::ByteReader r(data, sizeof data);
    EXPECT_EQ(r.fixedString(4), "ab");
    EXPECT_EQ(r.fixedString(4), "cdef"); // unterminated field: whole field
    EXPECT_TRUE(r.ok());
}

TEST(ByteWriter, RoundTripsThroughReader) {
    os::ByteWriter w;
    w.u8(7);
    w.i16(-2);
    w.u32(0xdeadbeef);
    w.i64(-1234567890123LL);
    // A width of 4 holds three letters and a closing zero, which is why "hel" comes back.
    w.fixedString("hello", 4);
    w.f64(0.5);
    auto buf = w.take();
    ASSERT_EQ(buf.size(), 1u + 2 + 4 + 8 + 4 + 8);
    os::ByteReader r(buf);
    EXPECT_EQ(r.u8(), 7);
    EXPECT_EQ(r.i16(), -2);
    EXPECT_EQ(r.u32(), 0xdeadbeefu);
    EXPECT_EQ(r.i64(), -1234567890123LL);
    EXPECT_EQ(r.fixedString(4), "hel");
    EXPECT_EQ(r.f64(), 0.5);
    EXPECT_TRUE(r.atEnd());
}

TEST(ByteWriter, FixedSpanRefusesOverflow) {
    std::array<std::uint8_t, 6> buf{};
    os::ByteWriter w(buf);
    w.u32(0x01020304);
    // Two bytes remain after the first value, so buf[4] keeps its zero.
    w.u32(0x05060708); // does not fit: nothing written
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(w.pos(), 4u);
    EXPECT_EQ(buf[4], 0);
    EXPECT_EQ(buf[0], 0x04);
}

} // namespace
