/*
 * Checks the byte-order and position behaviour of ax::BinaryReader and ax::BinaryWriter on
 * in-memory string streams. Each test builds exact byte sequences with the bytes helper and reads
 * or writes them through chained calls. It then compares the values, the raw output, the stream
 * position and the stream state.
 */
#include "ax/BinaryStream.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Builds a string from byte values, cutting each int to a char so values up to 0xFF can be listed
// in hex.
std::string bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int v : b)
        s.push_back(static_cast<char>(v));
    return s;
}

} // namespace

TEST(BinaryStream, ReadU16InBothByteOrders)
{
    // Both streams hold the same two bytes. With true the first byte is the most significant
    // (0x1234); with false it is the least significant (0x3412).
    std::istringstream big(bytes({0x12, 0x34})), little(bytes({0x12, 0x34}));
    std::uint16_t v = 0;
    ax::BinaryReader(big, true).readU16(v);
    EXPECT_EQ(v, 0x1234);
    ax::BinaryReader(little, false).readU16(v);
    EXPECT_EQ(v, 0x3412);
}

TEST(BinaryStream, ValuesLandInTheRightByteOrder)
{
    std::ostringstream be, le;
    // writeU16 takes the int16_t -2 and emits 0xFF 0xFE in big-endian order, and writeU8(0x1AB)
    // keeps only the low byte 0xAB, as the expected strings show.
    ax::BinaryWriter(be, true).writeU32(0x11223344u).writeU64(0x0102030405060708ull).writeU16(std::int16_t(-2)).writeU8(0x1AB);
    ax::BinaryWriter(le, false).writeU32(0x11223344u).writeU64(0x0102030405060708ull).writeU16(std::int16_t(-2)).writeU8(0x1AB);
    EXPECT_EQ(be.str(), bytes({0x11, 0x22, 0x33, 0x44, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 0xFE, 0xAB}));
    EXPECT_EQ(le.str(), bytes({0x44, 0x33, 0x22, 0x11, 8, 7, 6, 5, 4, 3, 2, 1, 0xFE, 0xFF, 0xAB}));
    // Reads each stream back with the matching order flag; the signed and the unsigned targets
    // must both round-trip.
    for (bool swap : {true, false}) {
        std::istringstream in(swap ? be.str() : le.str());
        std::uint32_t a;
        std::uint64_t b;
        std::int16_t c;
        std::uint8_t d;
        ax::BinaryReader(in, swap).readU32(a).readU64(b).readU16(c).readU8(d);
        EXPECT_EQ(a, 0x11223344u);
        EXPECT_EQ(b, 0x0102030405060708ull);
        EXPECT_EQ(c, -2);
        EXPECT_EQ(d, 0xAB);
        EXPECT_TRUE(in.good());
    }
}

TEST(BinaryStream, ArraysAndRawBytesKeepThePositionExact)
{
    std::ostringstream out;
    std::uint16_t shorts[] = {1, 0x8000, 0xFFFF};
    std::uint32_t longs[] = {0xDEADBEEF, 7};
    ax::BinaryWriter w(out, true);
    // A zero-length array write adds no bytes: 4 raw + 3×2 + 2×4 + 0 + 1 gives the 19 bytes
    // checked next.
    w.write("VLG\x1A", 4).writeU16Array(shorts, 3).writeU32Array(longs, 2).writeU16Array(shorts, 0).write("!", 1);
    ASSERT_EQ(out.str().size(), 4u + 6 + 8 + 1);
    std::istringstream in(out.str());
    char magic[4];
    std::uint16_t s[3];
    std::uint32_t l[2];
    char bang;
    ax::BinaryReader r(in, true);
    // readU32Array with count 0 must consume nothing, so the two-element read still starts right
    // after the shorts and the reads end at offset 19.
    r.read(magic, 4).readU16Array(s, 3).readU32Array(l, 0).readU32Array(l, 2).read(&bang, 1);
    EXPECT_EQ(std::string(magic, 4), "VLG\x1A");
    EXPECT_EQ(s[1], 0x8000);
    EXPECT_EQ(s[2], 0xFFFF);
    EXPECT_EQ(l[0], 0xDEADBEEFu);
    EXPECT_EQ(l[1], 7u);
    EXPECT_EQ(bang, '!');
    EXPECT_EQ(in.tellg(), std::streampos(19));
}

TEST(BinaryStream, AShortReadSetsTheStreamStateAndYieldsZero)
{
    std::istringstream in(bytes({0x01, 0x02, 0x03}));
    // v starts at 99 so the test can tell that a failed read stores 0 rather than leaving the old
    // value.
    std::uint32_t v = 99;
    ax::BinaryReader(in, true).readU32(v);
    EXPECT_EQ(v, 0u);
    EXPECT_TRUE(in.fail());
    EXPECT_TRUE(in.eof());
    std::istringstream in2(bytes({0x01, 0x02, 0x03}));
    std::uint16_t arr[2] = {9, 9};
    // Three bytes fill the first element (0x0102). The second element gets only one byte, so it is
    // set to 0 and the stream fails.
    ax::BinaryReader(in2, true).readU16Array(arr, 2);
    EXPECT_EQ(arr[0], 0x0102);
    EXPECT_EQ(arr[1], 0);
    EXPECT_TRUE(in2.fail());
}
