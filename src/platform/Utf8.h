#pragma once
// UTF-8 on Linux's narrow side: file names, narrow text and the C library all carry it.
// One encoder and one decoder for the whole program.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// A Unicode scalar value: not a surrogate, not past U+10FFFF.
inline bool validScalar(std::uint32_t c)
{
    return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF);
}

// Appends the UTF-8 form of a scalar value.
void appendUtf8(std::string& out, std::uint32_t c);

// Decodes one UTF-8 sequence at p (n bytes left, n > 0); returns its length, 0 when the
// bytes there are not UTF-8 (overlong forms and surrogates included).
std::size_t decodeUtf8(const unsigned char* p, std::size_t n, std::uint32_t& c);

// Narrow (UTF-8) text to wide; a byte that is not part of a UTF-8 sequence is taken as
// its Latin-1 character, as the Windows C locale took every byte.
std::wstring widenLatin1Fallback(const char* text, std::size_t n);

} // namespace platform
