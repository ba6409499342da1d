/*
 * Reads and writes fixed-width unsigned integers, their signed forms and arrays of them on a
 * standard stream, in the byte order that the swap flag selects. BinaryReader and BinaryWriter
 * each hold a stream pointer and that flag. Each of their methods hands both to a template here
 * and returns the object, so calls can be chained. A read that runs short sets the stream's fail
 * and end bits and stores zero, and every later read on the failed stream also yields zero.
 */
#include "ax/BinaryStream.h"

#include <cstring>
#include <cxxabi.h>
#include <vector>

namespace ax {
namespace {

// The program runs on little-endian processors: memory order is little-endian, so a
// set swap flag means the stream holds the most significant byte first.
template <class T>
void toStream(T v, unsigned char* b, bool bigEndian)
{
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        // Example: 0x0102 as two bytes gives 01 02 when the most significant byte comes first, and
        // 02 01 otherwise.
        std::size_t shift = bigEndian ? (sizeof(T) - 1 - i) * 8 : i * 8;
        b[i] = static_cast<unsigned char>(v >> shift);
    }
}

inline std::uint8_t byteSwap(std::uint8_t v) { return v; }
inline std::uint16_t byteSwap(std::uint16_t v) { return __builtin_bswap16(v); }
inline std::uint32_t byteSwap(std::uint32_t v) { return __builtin_bswap32(v); }
inline std::uint64_t byteSwap(std::uint64_t v) { return __builtin_bswap64(v); }

// Whether values read raw into memory need reversing to match the stream's byte order.
constexpr bool needsSwap(bool bigEndian)
{
    // Bytes are swapped only when the stream's order differs from the host's; on a little-endian
    // host that is exactly when the flag is set.
    return bigEndian != (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__);
}

template <class T>
void readValue(std::istream& s, bool swap, T& out)
{
    T v;
    std::streambuf* buf = s.rdbuf();
    bool ok;
    // The common case takes the bytes straight from the buffer: istream::read would build a
    // sentry per value, which costs more than the value. Anything unusual (a stream already
    // failed or at its end, a tied stream to flush, an exception mask) goes through
    // istream::read itself; the state comes out the same either way.
    if (s.good() && !s.tie() && s.exceptions() == std::ios_base::goodbit) {
        std::streamsize got = 0;
        try {
            got = buf->sgetn(reinterpret_cast<char*>(&v), sizeof(T));
        } catch (abi::__forced_unwind&) {
            s.setstate(std::ios_base::badbit);
            throw;
        } catch (...) {
            // With an empty exception mask, istream::read would also just set badbit and go on.
            s.setstate(std::ios_base::badbit);
        }
        ok = got == static_cast<std::streamsize>(sizeof(T));
        if (!ok && !s.bad())
            s.setstate(std::ios_base::eofbit | std::ios_base::failbit);
    } else {
        ok = static_cast<bool>(s.read(reinterpret_cast<char*>(&v), sizeof(T)));
    }
    // A failed or short read yields 0, so a caller reading past the end sees zeros rather than
    // leftover memory.
    out = ok ? (needsSwap(swap) ? byteSwap(v) : v) : 0;
}

template <class T>
void readArray(std::istream& s, bool swap, T* out, std::size_t n)
{
    if (n == 0)
        return;
    // Read straight into the caller's array and reorder in place.
    s.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n * sizeof(T)));
    // Only whole values count: 5 bytes read into a uint16 array give 2 values, and the leftover
    // half value is zeroed along with the rest below.
    std::size_t got = static_cast<std::size_t>(s.gcount()) / sizeof(T);
    if (needsSwap(swap))
        for (std::size_t i = 0; i < got; ++i)
            out[i] = byteSwap(out[i]);
    for (std::size_t i = got; i < n; ++i)
        out[i] = 0;
}

template <class T>
void writeArray(std::ostream& s, bool swap, const T* values, std::size_t n)
{
    if (n == 0)
        return;
    // The whole array is encoded first and then written with one call, so the stream sees a single
    // write of n times the value size.
    std::vector<unsigned char> b(n * sizeof(T));
    for (std::size_t i = 0; i < n; ++i)
        toStream<T>(values[i], &b[i * sizeof(T)], swap);
    s.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

template <class T>
void writeValue(std::ostream& s, bool swap, T v)
{
    unsigned char b[sizeof(T)];
    toStream<T>(v, b, swap);
    s.write(reinterpret_cast<const char*>(b), sizeof(T));
}

} // namespace

BinaryReader& BinaryReader::read(void* buffer, std::size_t n)
{
    // The bytes are copied raw, with no reordering; a short read leaves the rest of the buffer as
    // it was and sets the stream's fail bits.
    m_stream->read(static_cast<char*>(buffer), static_cast<std::streamsize>(n));
    return *this;
}

BinaryReader& BinaryReader::readU8(std::uint8_t& out)
{
    readValue(*m_stream, m_swapBytes, out);
    return *this;
}

BinaryReader& BinaryReader::readU16(std::uint16_t& out)
{
    readValue(*m_stream, m_swapBytes, out);
    return *this;
}

BinaryReader& BinaryReader::readU16(std::int16_t& out)
{
    std::uint16_t v;
    readValue(*m_stream, m_swapBytes, v);
    // The unsigned value is reinterpreted as signed, so 0xFFFF becomes -1.
    out = static_cast<std::int16_t>(v);
    return *this;
}

BinaryReader& BinaryReader::readU16Array(std::uint16_t* out, std::size_t n)
{
    readArray(*m_stream, m_swapBytes, out, n);
    return *this;
}

BinaryReader& BinaryReader::readU32(std::uint32_t& out)
{
    readValue(*m_stream, m_swapBytes, out);
    return *this;
}

BinaryReader& BinaryReader::readU32(std::int32_t& out)
{
    std::uint32_t v;
    readValue(*m_stream, m_swapBytes, v);
    out = static_cast<std::int32_t>(v);
    return *this;
}

BinaryReader& BinaryReader::readU32Array(std::uint32_t* out, std::size_t n)
{
    readArray(*m_stream, m_swapBytes, out, n);
    return *this;
}

BinaryReader& BinaryReader::readU64(std::uint64_t& out)
{
    readValue(*m_stream, m_swapBytes, out);
    return *this;
}

BinaryReader& BinaryReader::readU64(std::int64_t& out)
{
    std::uint64_t v;
    readValue(*m_stream, m_swapBytes, v);
    out = static_cast<std::int64_t>(v);
    return *this;
}

BinaryWriter& BinaryWriter::write(const void* buffer, std::size_t n)
{
    m_stream->write(static_cast<const char*>(buffer), static_cast<std::streamsize>(n));
    return *this;
}

BinaryWriter& BinaryWriter::writeU8(std::uint32_t value)
{
    // Only the low eight bits are written, so 0x1FF goes out as 0xFF.
    writeValue(*m_stream, m_swapBytes, static_cast<std::uint8_t>(value));
    return *this;
}

BinaryWriter& BinaryWriter::writeU16(std::uint16_t value)
{
    writeValue(*m_stream, m_swapBytes, value);
    return *this;
}

BinaryWriter& BinaryWriter::writeU16(std::int16_t value)
{
    writeValue(*m_stream, m_swapBytes, static_cast<std::uint16_t>(value));
    return *this;
}

BinaryWriter& BinaryWriter::writeU16Array(const std::uint16_t* values, std::size_t n)
{
    writeArray(*m_stream, m_swapBytes, values, n);
    return *this;
}

BinaryWriter& BinaryWriter::writeU32(std::uint32_t value)
{
    writeValue(*m_stream, m_swapBytes, value);
    return *this;
}

BinaryWriter& BinaryWriter::writeU32Array(const std::uint32_t* values, std::size_t n)
{
    writeArray(*m_stream, m_swapBytes, values, n);
    return *this;
}

BinaryWriter& BinaryWriter::writeU64(std::uint64_t value)
{
    writeValue(*m_stream, m_swapBytes, value);
    return *this;
}

} // namespace ax
