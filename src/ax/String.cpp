/*
 * Wraps std::wstring as a string of UTF-32 code points that treats null pointers as empty and cuts
 * std::wstring input at its first NUL. It compares in UTF-16 code unit order, parses integers,
 * formats printf-style text under a fixed locale, splits text into trimmed tokens, and converts to
 * and from UTF-8 and UTF-16. The free conversion functions replace bad input with U+FFFD, while
 * toString throws on it. UtfBuffer converts through ICU into a buffer it owns, and each call
 * releases the result of the one before.
 */
#include "ax/String.h"

#include "platform/Utf8.h"
#include "platform/WideFormat.h"
#include "platform/Win32.h"

#include <unicode/ustring.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <locale.h>
#include <stdexcept>

namespace ax {
namespace {

using platform::appendUtf8;
using platform::decodeUtf8;
using platform::validScalar;

// For example L"ab\0c" (size 4) gives 2, so a String built from it holds L"ab".
size_t lengthToNul(const std::wstring& s)
{
    size_t n = s.find(L'\0');
    return n == std::wstring::npos ? s.size() : n;
}

// Sort key giving UTF-16 code unit order to UTF-32 code points: the code points
// U+E000..U+FFFF sort after the supplementary planes, as their code units do.
std::uint32_t utf16Key(wchar_t c)
{
    auto u = static_cast<std::uint32_t>(c);
    // For example U+FFFD becomes 0x20FFFD and sorts after U+10000, whose UTF-16 lead unit 0xD800
    // is below 0xE000.
    if (u >= 0xE000 && u <= 0xFFFF)
        return u + 0x200000;
    return u;
}

// Null counts as empty; a string that is a prefix of the other sorts first, and the result is only
// -1, 0 or 1.
int ordinal(const wchar_t* a, const wchar_t* b)
{
    if (!a)
        a = L"";
    if (!b)
        b = L"";
    for (;; ++a, ++b) {
        if (*a != *b) {
            if (*a == 0)
                return -1;
            if (*b == 0)
                return 1;
            return utf16Key(*a) < utf16Key(*b) ? -1 : 1;
        }
        if (*a == 0)
            return 0;
    }
}

bool radixValid(int radix)
{
    // Radix 0 lets wcstoll and wcstoull pick the base from the prefix, as "0x" for hex or "0" for
    // octal.
    return radix == 0 || (radix >= 2 && radix <= 36);
}

// Locale for format: numbers as in the C locale, narrow "%hs" arguments read as UTF-8.
locale_t formatLocale()
{
    // Created once, on first use, and never freed; the local static makes that first
    // initialization thread-safe.
    static locale_t loc = [] {
        // Only LC_CTYPE comes from C.UTF-8; with a null base the other categories come from the
        // POSIX locale, so numbers print as in C.
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        // Where C.UTF-8 does not exist, the plain C locale is used.
        return l ? l : newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    }();
    return loc;
}

} // namespace

String::String(const wchar_t* text)
{
    if (text)
        assign(text);
}

// Copies exactly count characters, embedded NULs included.
String::String(const wchar_t* text, size_type count)
    : std::wstring(text, count)
{
}

String::String(size_type count, wchar_t c)
    : std::wstring(count, c)
{
}

String::String(const std::wstring& text)
    : std::wstring(text, 0, lengthToNul(text))
{
}

String::String(const char* text)
{
    // Null text leaves the string empty.
    fromString(text);
}

String::String(const std::string& text)
{
    fromString(text);
}

String& String::operator=(const wchar_t* text)
{
    if (text)
        assign(text);
    else
        clear();
    return *this;
}

String& String::operator=(const std::wstring& text)
{
    assign(text, 0, lengthToNul(text));
    return *this;
}

String& String::operator+=(wchar_t c)
{
    push_back(c);
    return *this;
}

String& String::operator+=(const wchar_t* text)
{
    if (text)
        append(text);
    return *this;
}

String& String::operator+=(const String& text)
{
    // Appending through c_str stops at the first NUL in text.
    append(text.c_str());
    return *this;
}

int String::compare(const wchar_t* text) const
{
    return ordinal(c_str(), text);
}

int String::compare(const String& text) const
{
    return ordinal(c_str(), text.c_str());
}

bool String::operator==(const char* text) const
{
    // The narrow text is widened by the same rules as String(const char*), then compared by code
    // units.
    return compare(String(text)) == 0;
}

int String::icompare(const wchar_t* text) const
{
    // Null counts as empty in the case-insensitive comparison.
    return platform::wcsicmp(c_str(), text ? text : L"");
}

int String::icompare(const wchar_t* text, size_type count) const
{
    return platform::wcsnicmp(c_str(), text ? text : L"", count);
}

long String::toLong(const wchar_t* text, int radix)
{
    // The radix is checked first, so a bad radix throws even for empty text.
    if (!radixValid(radix))
        throw std::invalid_argument("String::toLong - radix out of range");
    if (!text || !*text)
        return 0;
    // wcstoll skips leading blanks, takes a sign and stops at the first character that is not a
    // digit: "12ab" in radix 10 gives 12.
    long long v = std::wcstoll(text, nullptr, radix);
    // Clamped to 32 bits whatever the width of long: "5000000000" gives 2147483647.
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<long>(v);
}

long String::toLong(int radix) const
{
    return toLong(c_str(), radix);
}

std::uint64_t String::toUInt64(const wchar_t* text, int radix)
{
    if (!radixValid(radix))
        throw std::invalid_argument("String::toUInt64 - radix out of range");
    if (!text || !*text)
        return 0;
    // Not clamped; wcstoull negates a leading minus, so "-1" gives 2^64-1.
    return std::wcstoull(text, nullptr, radix);
}

std::uint64_t String::toUInt64(int radix) const
{
    return toUInt64(c_str(), radix);
}

String String::substr(size_type pos, size_type count) const
{
    // Built through String(std::wstring), so the piece is cut at its first NUL; a pos past the end
    // throws std::out_of_range.
    return String(std::wstring::substr(pos, count));
}

String String::format(const wchar_t* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    String s = formatV(fmt, args);
    va_end(args);
    return s;
}

String String::formatV(const wchar_t* fmt, va_list args)
{
    std::wstring glibcFmt;
    // When platform::msvcWideFormat rejects fmt, the result is empty.
    if (!platform::msvcWideFormat(fmt, glibcFmt))
        return String();

    // uselocale sets the calling thread's locale only; the loop always breaks to the restore
    // below.
    locale_t previous = uselocale(formatLocale());
    std::wstring buffer(256, L'\0');
    String result;
    // vswprintf cannot measure; grow until the text fits. It fails the same way for an
    // argument it cannot convert, so stop on EILSEQ and at a sane upper bound.
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        errno = 0;
        // Each try gets a fresh copy of args; vswprintf returns -1 when the text does not fit, and
        // n excludes the terminator.
        int n = std::vswprintf(&buffer[0], buffer.size(), glibcFmt.c_str(), copy);
        va_end(copy);
        if (n >= 0) {
            result = String(buffer.c_str(), static_cast<size_type>(n));
            break;
        }
        // Sizes go 256, 1024, 4096 and so on up to 16777216 (2^24), the last one tried; if that
        // fails too, the result is empty.
        if (errno == EILSEQ || buffer.size() >= (size_t(1) << 24))
            break;
        buffer.assign(buffer.size() * 4, L'\0');
    }
    uselocale(previous);
    return result;
}

String& String::fromString(const char* text)
{
    if (!text)
        return *this;
    assign(platform::widenLatin1Fallback(text, std::char_traits<char>::length(text)));
    return *this;
}

String& String::fromString(const std::string& text)
{
    return fromString(text.c_str());
}

// Fails on the first value that is not a Unicode scalar value, throwing std::runtime_error, where
// the free toUtf8 would put U+FFFD.
std::string String::toString(const wchar_t* text)
{
    std::string out;
    if (!text)
        return out;
    for (; *text; ++text) {
        auto c = static_cast<std::uint32_t>(*text);
        if (!validScalar(c))
            throw std::runtime_error("String::toString() - wcstombs");
        appendUtf8(out, c);
    }
    return out;
}

std::string String::toString() const
{
    return toString(c_str());
}

size_t String::tokenize(const String& text, const String& separator, std::vector<String>& out)
{
    out.clear();
    static const wchar_t* const blanks = L"\r\n\t ";
    const std::wstring& s = text;
    // With an empty separator the whole text, trimmed of blanks, is one token, or none if it is
    // all blank.
    if (separator.empty()) {
        String piece(s);
        size_t b = piece.find_first_not_of(blanks);
        if (b != npos)
            out.push_back(piece.substr(b, piece.find_last_not_of(blanks) - b + 1));
        return out.size();
    }
    size_t pos = 0;
    for (;;) {
        size_t hit = s.find(separator, pos);
        // A hit at pos is an empty piece between separators and gives no token.
        if (hit != pos) {
            size_t end = hit == npos ? s.size() : hit;
            if (pos < end) {
                size_t b = s.find_first_not_of(blanks, pos);
                // b < end keeps an all-blank piece from reaching into the next one; for example "
                // a, ,b " split on "," gives "a" and "b".
                if (b != npos && b < end) {
                    size_t e = s.find_last_not_of(blanks, end - 1);
                    out.push_back(String(s.substr(b, e - b + 1)));
                }
            }
        }
        if (hit == npos)
            break;
        pos = hit + 1;
    }
    return out.size();
}

size_t String::tokenize(const String& separator, std::vector<String>& out) const
{
    return tokenize(*this, separator, out);
}

size_t String::tokenize(const String& separator, std::map<String, String, StringICompare>& out) const
{
    out.clear();
    std::vector<String> pieces;
    tokenize(*this, separator, pieces);
    // Keys compare without case, so emplace keeps the first of pieces differing only in case:
    // "A,a" gives one entry, "A".
    for (const String& p : pieces)
        out.emplace(p, p);
    return out.size();
}

String operator+(const wchar_t* a, const String& b)
{
    // A null a gives just b.
    String s(a);
    s += b;
    return s;
}

String operator+(const String& a, const wchar_t* b)
{
    // Copying through c_str cuts a at its first NUL.
    String s(a.c_str());
    s += b;
    return s;
}

String operator+(const String& a, const String& b)
{
    String s(a.c_str());
    s += b;
    return s;
}

bool StringICompare::operator()(const std::wstring& a, const std::wstring& b) const
{
    // Only the text up to each first NUL takes part in the order.
    return platform::wcsicmp(a.c_str(), b.c_str()) < 0;
}

// Pointers returned by earlier toUtf8 or fromUtf8 calls are invalid after this.
void UtfBuffer::release()
{
    m_utf8.reset();
    m_wide.reset();
    m_capacity = 0;
    m_length = 0;
}

const char* UtfBuffer::toUtf8(const wchar_t* text, size_t length)
{
    release();
    // Null text gives null; the limit keeps length * 2 + 1 and 4 * length + 1 within int32_t.
    if (!text || length > INT32_MAX / 4)
        return nullptr;
    UErrorCode err = U_ZERO_ERROR;
    int32_t unitsLen = 0;
    // Each code point needs at most two UTF-16 units, plus one for a terminator.
    std::vector<UChar> units(length * 2 + 1);
    u_strFromUTF32(units.data(), static_cast<int32_t>(units.size()), &unitsLen,
                   reinterpret_cast<const UChar32*>(text), static_cast<int32_t>(length), &err);
    if (U_FAILURE(err))
        return nullptr;
    // Each code point takes at most four UTF-8 bytes, plus one for the NUL written below.
    m_capacity = 4 * length + 1;
    m_utf8.reset(new char[m_capacity]);
    int32_t outLen = 0;
    u_strToUTF8(m_utf8.get(), static_cast<int32_t>(m_capacity), &outLen, units.data(), unitsLen, &err);
    if (U_FAILURE(err)) {
        release();
        return nullptr;
    }
    m_length = static_cast<size_t>(outLen);
    m_utf8[m_length] = '\0';
    return m_utf8.get();
}

const wchar_t* UtfBuffer::fromUtf8(const char* text, size_t byteLength)
{
    release();
    if (!text || byteLength > INT32_MAX / 4)
        return nullptr;
    UErrorCode err = U_ZERO_ERROR;
    int32_t unitsLen = 0;
    // Each UTF-8 byte gives at most one UTF-16 unit.
    std::vector<UChar> units(byteLength + 1);
    u_strFromUTF8(units.data(), static_cast<int32_t>(units.size()), &unitsLen, text,
                  static_cast<int32_t>(byteLength), &err);
    if (U_FAILURE(err))
        return nullptr;
    m_capacity = 4 * byteLength + 1;
    m_wide.reset(new wchar_t[m_capacity]);
    int32_t outLen = 0;
    u_strToUTF32(reinterpret_cast<UChar32*>(m_wide.get()), static_cast<int32_t>(m_capacity), &outLen,
                 units.data(), unitsLen, &err);
    if (U_FAILURE(err)) {
        release();
        return nullptr;
    }
    m_length = static_cast<size_t>(outLen);
    m_wide[m_length] = L'\0';
    return m_wide.get();
}

// Converts the whole text, embedded NULs included, and never throws: values that are not scalar
// values become U+FFFD.
std::string toUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        auto c = static_cast<std::uint32_t>(w);
        appendUtf8(out, validScalar(c) ? c : 0xFFFD);
    }
    return out;
}

String fromUtf8(std::string_view bytes)
{
    String out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t i = 0;
    while (i < bytes.size()) {
        std::uint32_t c;
        size_t len = decodeUtf8(p + i, bytes.size() - i, c);
        // A length of 0 is taken as a bad sequence: one byte becomes U+FFFD and decoding resumes
        // at the next byte, so two bad bytes give two replacements.
        if (len == 0) {
            out.push_back(static_cast<wchar_t>(0xFFFD));
            ++i;
        } else {
            out.push_back(static_cast<wchar_t>(c));
            i += len;
        }
    }
    return out;
}

std::u16string toUtf16(const std::wstring& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        auto c = static_cast<std::uint32_t>(w);
        if (!validScalar(c))
            c = 0xFFFD;
        // For example U+1F600: 0xF600 after the subtraction gives lead 0xD800 + 0x3D = 0xD83D and
        // trail 0xDC00 + 0x200 = 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

String fromUtf16(std::u16string_view units)
{
    String out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        std::uint32_t u = units[i];
        // Only a lead unit followed by a trail unit forms a pair; a lone half of either kind
        // becomes U+FFFD.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // For example 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD;
        }
        out.push_back(static_cast<wchar_t>(u));
    }
    return out;
}

} // namespace ax
