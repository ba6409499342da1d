#pragma once
// Lays out file bytes by hand, so that a reader is checked against the format itself
// and not against the writer of the same code.

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>

namespace vlgtest {

class Bytes {
public:
    Bytes& u8(unsigned v)
    {
        m_data.push_back(static_cast<char>(v & 0xFF));
        return *this;
    }
    Bytes& be16(unsigned v) { return u8(v >> 8).u8(v); }
    Bytes& be32(std::uint32_t v) { return be16(v >> 16).be16(v & 0xFFFF); }
    Bytes& be64(std::uint64_t v) { return be32(std::uint32_t(v >> 32)).be32(std::uint32_t(v)); }
    Bytes& le16(unsigned v) { return u8(v).u8(v >> 8); }
    Bytes& text(const std::string& s)
    {
        m_data += s;
        return *this;
    }
    Bytes& zeros(std::size_t n)
    {
        m_data.append(n, '\0');
        return *this;
    }
    // A text field of n bytes, NUL-padded.
    Bytes& field(const std::string& s, std::size_t n)
    {
        m_data += s.substr(0, n);
        return zeros(n > s.size() ? n - s.size() : 0);
    }
    Bytes& chunk(const std::string& tag, std::uint32_t size) { return text(tag).be32(size); }
    Bytes& append(const Bytes& other)
    {
        m_data += other.m_data;
        return *this;
    }
    // Zero bytes up to the next multiple of four of a payload of the size.
    Bytes& pad(std::uint32_t size) { return zeros((4 - size % 4) % 4); }

    std::size_t size() const { return m_data.size(); }
    const std::string& str() const { return m_data; }
    std::istringstream stream() const { return std::istringstream(m_data, std::ios::binary); }

private:
    std::string m_data;
};

} // namespace vlgtest
