#include "ax/BinaryStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <streambuf>

namespace {

// Gives out a few bytes, then throws from the next read.
class ThrowingBuf : public std::streambuf {
public:
    explicit ThrowingBuf(std::size_t bytes)
        : m_left(bytes)
    {
    }

protected:
    std::streamsize xsgetn(char* s, std::streamsize n) override
    {
        if (static_cast<std::size_t>(n) > m_left)
            throw std::runtime_error("device gone");
        m_left -= static_cast<std::size_t>(n);
        std::fill(s, s + n, '\x5a');
        return n;
    }

private:
    std::size_t m_left;
};

struct Case {
    const char* what;
    std::size_t reads;                       // values read before the one compared
    std::function<void(std::istream&)> prepare; // state of the stream before the reads
};

// A typed read leaves the stream in the state a plain istream::read of the same width
// leaves it in, whatever state it started from.
TEST(BinaryReaderState, AValueReadLeavesTheStateIstreamReadLeaves)
{
    const Case cases[] = {
        {"value available", 0, [](std::istream&) {}},
        {"short read at the end", 1, [](std::istream&) {}},
        {"already at the end", 2, [](std::istream&) {}},
        {"already failed", 0, [](std::istream& s) { s.setstate(std::ios_base::failbit); }},
        {"end of file bit alone", 0, [](std::istream& s) { s.setstate(std::ios_base::eofbit); }},
        {"tied to an output stream", 0,
         [](std::istream& s) {
             static std::ostringstream out;
             s.tie(&out);
         }},
    };
    const std::string data("\x11\x22\x33\x44\x55\x66", 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream ours(data), plain(data);
        c.prepare(ours);
        c.prepare(plain);
        ax::BinaryReader reader(ours, true);
        std::uint32_t value = 7;
        char raw[4];
        for (std::size_t i = 0; i <= c.reads; ++i) {
            reader.readU32(value);
            plain.read(raw, 4);
        }
        EXPECT_EQ(ours.rdstate(), plain.rdstate());
        EXPECT_EQ(ours.tellg(), plain.tellg());
        if (plain)
            EXPECT_EQ(value, 0x11223344u);
        else
            EXPECT_EQ(value, 0u);
    }
}

TEST(BinaryReaderState, ABufferThatThrowsMarksTheStreamBad)
{
    ThrowingBuf buf(2);
    std::istream in(&buf);
    std::uint16_t a = 1, b = 1;
    ax::BinaryReader(in, false).readU16(a).readU16(b);
    EXPECT_EQ(a, 0x5a5a);
    EXPECT_EQ(b, 0);
    EXPECT_TRUE(in.bad());
    EXPECT_FALSE(in.eof());

    // With badbit in the exception mask the caller hears of it, as with istream::read.
    ThrowingBuf buf2(0);
    std::istream in2(&buf2);
    in2.exceptions(std::ios_base::badbit);
    std::uint32_t v = 0;
    EXPECT_ANY_THROW(ax::BinaryReader(in2, true).readU32(v));
    EXPECT_TRUE(in2.bad());
}

TEST(BinaryReaderState, AShortReadThrowsWhenTheMaskAsksForIt)
{
    std::istringstream in(std::string("\x01\x02", 2));
    in.exceptions(std::ios_base::failbit);
    std::uint32_t v = 0;
    EXPECT_THROW(ax::BinaryReader(in, true).readU32(v), std::ios_base::failure);
}

TEST(BinaryReaderState, ArraysReorderInPlaceForBothByteOrders)
{
    const std::string data("\x01\x02\x03\x04\x05\x06\x07", 7);
    for (bool swap : {true, false}) {
        SCOPED_TRACE(swap);
        std::istringstream in(data);
        std::uint16_t v[4] = {9, 9, 9, 9};
        ax::BinaryReader(in, swap).readU16Array(v, 4);
        EXPECT_EQ(v[0], swap ? 0x0102 : 0x0201);
        EXPECT_EQ(v[2], swap ? 0x0506 : 0x0605);
        // The odd last byte makes no value.
        EXPECT_EQ(v[3], 0);
        EXPECT_TRUE(in.fail());
    }
}

} // namespace
