/*
 * Encodes code points as UTF-8 and decodes them back. The decoder is strict enough that
 * widenLatin1Fallback can tell real UTF-8 sequences from stray bytes, which it takes as Latin-1.
 */
#include "platform/Utf8.h"

namespace platform {

// The byte count follows the value range; there is no validation, so callers pass scalar values.
// U+00E9 becomes C3 A9.
void appendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::size_t decodeUtf8(const unsigned char* p, std::size_t n, std::uint32_t& c)
{
    // The first byte is read unconditionally, so n must be above 0.
    unsigned char b = p[0];
    std::size_t len;
    std::uint32_t min;
    if (b < 0x80) {
        c = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        len = 2, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4, c = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the buffer counts as not UTF-8.
    if (len > n)
        return 0;
    for (std::size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    // min rejects overlong forms: C0 80 decodes to 0, which is below 0x80, so it yields 0.
    if (c < min || !validScalar(c))
        return 0;
    return len;
}

std::wstring widenLatin1Fallback(const char* text, std::size_t n)
{
    std::wstring out;
    out.reserve(n);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < n) {
        std::uint32_t c;
        std::size_t len = decodeUtf8(p + i, n - i, c);
        // On failure only one byte is consumed, so the next byte is tried as a fresh start. "E9
        // 41" becomes U+00E9 followed by 'A'.
        if (len == 0) {
            out.push_back(static_cast<wchar_t>(p[i]));
            ++i;
        } else {
            out.push_back(static_cast<wchar_t>(c));
            i += len;
        }
    }
    return out;
}

} // namespace platform
