#pragma once
// ax::String: the framework's one text type.
//
// It is a std::wstring with a few added operations. On Linux wchar_t holds one UTF-32
// code point; ordinal comparison still orders as the UTF-16 code units of the original
// would. Narrow text (fromString, toString) is the local code page, which on Linux is
// UTF-8. Wherever a file, a device or a peer carries UTF-8 or UTF-16, convert through
// UtfBuffer or the helpers at the end of this header; never write wchar_t bytes out.

#include <cstdarg>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ax {

struct StringICompare;

class String : public std::wstring {
public:
    using std::wstring::compare;

    String() = default;
    String(const String&) = default;
    String(String&&) noexcept = default;
    String(const wchar_t* text);
    String(const wchar_t* text, size_type count);
    String(size_type count, wchar_t c);
    // Copies the text up to its first NUL.
    String(const std::wstring& text);
    // Narrow text through fromString.
    String(const char* text);
    String(const std::string& text);

    String& operator=(const String&) = default;
    String& operator=(String&&) noexcept = default;
    String& operator=(const wchar_t* text);
    String& operator=(const std::wstring& text);

    String& operator+=(wchar_t c);
    String& operator+=(const wchar_t* text);
    String& operator+=(const String& text);

    // Ordinal comparison (UTF-16 code unit order) up to the first NUL of either side: -1, 0, 1.
    int compare(const wchar_t* text) const;
    int compare(const String& text) const;

    bool operator==(const wchar_t* text) const { return compare(text) == 0; }
    bool operator==(const String& text) const { return compare(text) == 0; }
    bool operator==(const char* text) const;
    bool operator!=(const wchar_t* text) const { return !(*this == text); }
    bool operator!=(const String& text) const { return !(*this == text); }
    bool operator!=(const char* text) const { return !(*this == text); }

    // Case-insensitive comparison (_wcsicmp, _wcsnicmp): negative, 0 or positive.
    int icompare(const wchar_t* text) const;
    int icompare(const wchar_t* text, size_type count) const;

    // wcstol with the radix, clamped to the 32-bit range of the original's long.
    // An empty text gives 0. A radix other than 0 or 2..36 throws std::invalid_argument.
    long toLong(int radix = 10) const;
    static long toLong(const wchar_t* text, int radix = 10);
    std::uint64_t toUInt64(int radix = 10) const;
    static std::uint64_t toUInt64(const wchar_t* text, int radix = 10);

    String substr(size_type pos = 0, size_type count = npos) const;

    // printf-style formatting with the MSVC meaning of the format: "%s" is a wide string,
    // "%S" and "%hs" a narrow (UTF-8) one. An invalid format gives "".
    static String format(const wchar_t* fmt, ...);
    static String formatV(const wchar_t* fmt, va_list args);

    // Narrow text to wide. A null pointer leaves the string unchanged; "" clears it.
    // Bytes that do not form UTF-8 are taken one character each (their Latin-1 value).
    String& fromString(const char* text);
    String& fromString(const std::string& text);

    // Wide text to narrow (UTF-8). Throws std::runtime_error "String::toString() - wcstombs"
    // for a character that has no encoding (a lone surrogate, a value past U+10FFFF).
    std::string toString() const;
    static std::string toString(const wchar_t* text);

    // Splits on the separator; pieces are trimmed of CR, LF, tab and blank and empty
    // pieces are dropped. Returns the number of pieces.
    size_t tokenize(const String& separator, std::vector<String>& out) const;
    static size_t tokenize(const String& text, const String& separator, std::vector<String>& out);
    size_t tokenize(const String& separator, std::map<String, String, StringICompare>& out) const;
};

String operator+(const wchar_t* a, const String& b);
String operator+(const String& a, const wchar_t* b);
String operator+(const String& a, const String& b);

// Case-insensitive "less" for ordered containers (users, groups, catalogue keys).
struct StringICompare {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};

// Scratch buffer for UTF-8 conversions through ICU. A returned pointer stays valid until
// the next conversion through the same buffer or its destruction.
class UtfBuffer {
public:
    UtfBuffer() = default;
    UtfBuffer(const UtfBuffer&) = delete;
    UtfBuffer& operator=(const UtfBuffer&) = delete;

    // Wide text (length in characters) to NUL-terminated UTF-8; null when ICU reports an error.
    const char* toUtf8(const wchar_t* text, size_t length);
    // UTF-8 bytes to NUL-terminated wide text; null when ICU reports an error (invalid UTF-8).
    const wchar_t* fromUtf8(const char* text, size_t byteLength);

    size_t length() const { return m_length; }
    size_t capacity() const { return m_capacity; }

private:
    void release();

    std::unique_ptr<char[]> m_utf8;
    std::unique_ptr<wchar_t[]> m_wide;
    size_t m_capacity = 0;
    size_t m_length = 0;
};

// Lenient conversions for boundaries that must not fail: invalid input becomes U+FFFD.
std::string toUtf8(const std::wstring& text);
String fromUtf8(std::string_view bytes);
// UTF-16 code units, for files and peers that carry them.
std::u16string toUtf16(const std::wstring& text);
String fromUtf16(std::u16string_view units);

} // namespace ax
