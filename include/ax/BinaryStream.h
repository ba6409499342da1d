#pragma once
// Fixed-width integers on byte streams in a byte order chosen at construction.
// swapBytes set: big-endian on the stream (Vlg files, device index files, compiler
// output); clear: little-endian (the Zlf header). The operations do not test the stream:
// a short read leaves the value 0 and sets the stream's fail and end-of-file bits.

#include <cstdint>
#include <istream>
#include <ostream>

namespace ax {

class BinaryReader {
public:
    BinaryReader(std::istream& stream, bool swapBytes)
        : m_swapBytes(swapBytes)
        , m_stream(&stream)
    {
    }

    BinaryReader& read(void* buffer, std::size_t n);
    BinaryReader& readU8(std::uint8_t& out);
    BinaryReader& readU16(std::uint16_t& out);
    BinaryReader& readU16(std::int16_t& out);
    BinaryReader& readU16Array(std::uint16_t* out, std::size_t n);
    BinaryReader& readU32(std::uint32_t& out);
    BinaryReader& readU32(std::int32_t& out);
    BinaryReader& readU32Array(std::uint32_t* out, std::size_t n);
    BinaryReader& readU64(std::uint64_t& out);
    BinaryReader& readU64(std::int64_t& out);

    bool swapBytes() const { return m_swapBytes; }
    std::istream& stream() { return *m_stream; }

private:
    bool m_swapBytes;
    std::istream* m_stream;
};

class BinaryWriter {
public:
    BinaryWriter(std::ostream& stream, bool swapBytes)
        : m_swapBytes(swapBytes)
        , m_stream(&stream)
    {
    }

    BinaryWriter& write(const void* buffer, std::size_t n);
    BinaryWriter& writeU8(std::uint32_t value);
    BinaryWriter& writeU16(std::uint16_t value);
    BinaryWriter& writeU16(std::int16_t value);
    BinaryWriter& writeU16Array(const std::uint16_t* values, std::size_t n);
    BinaryWriter& writeU32(std::uint32_t value);
    BinaryWriter& writeU32Array(const std::uint32_t* values, std::size_t n);
    BinaryWriter& writeU64(std::uint64_t value);

    bool swapBytes() const { return m_swapBytes; }
    std::ostream& stream() { return *m_stream; }

private:
    bool m_swapBytes;
    std::ostream* m_stream;
};

} // namespace ax
