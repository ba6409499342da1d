/*
 * Rewrites one MSVC printf format into a glibc one in a single left-to-right pass. Literal text is
 * copied unchanged. Each conversion is rebuilt from its flags, width, precision, a length
 * translated from MSVC's spellings, and its type. Both public functions share rewrite and differ
 * only in character type and in what a bare %s or %c means. Any failure leaves out empty.
 */
#include "platform/WideFormat.h"

#include <cstring>

namespace platform {
namespace {

template <typename Ch>
bool isOneOf(Ch c, const char* set)
{
    // Limiting c to 1..0x7F keeps a wide character from being truncated into a false ASCII match.
    // It also stops NUL from matching, which strchr would otherwise find as the set's terminator.
    return c > 0 && c < 0x80 && std::strchr(set, static_cast<char>(c)) != nullptr;
}

template <typename Ch>
void append(std::basic_string<Ch>& out, const char* text)
{
    for (; *text; ++text)
        out.push_back(static_cast<Ch>(*text));
}

// wide: true when the format is for the wide functions (bare %s means a wide string).
template <typename Ch>
bool rewrite(const Ch* fmt, std::basic_string<Ch>& out, bool wide)
{
    out.clear();
    if (!fmt)
        return false;
    const Ch* p = fmt;
    while (*p) {
        if (*p != '%') {
            out.push_back(*p++);
            continue;
        }
        ++p;
        // "%%" is copied as it is and takes no argument.
        if (*p == '%') {
            append(out, "%%");
            ++p;
            continue;
        }
        out.push_back('%');
        while (isOneOf(*p, "-+ #0"))
            out.push_back(*p++);
        // The width is either '*', taken from an argument, or a run of digits, copied unchanged.
        if (*p == '*')
            out.push_back(*p++);
        else
            while (*p >= '0' && *p <= '9')
                out.push_back(*p++);
        if (*p == '.') {
            out.push_back(*p++);
            if (*p == '*')
                out.push_back(*p++);
            else
                while (*p >= '0' && *p <= '9')
                    out.push_back(*p++);
        }
        // Length: 0 none, 'h' narrow, 'l' wide for strings and characters.
        char strLen = 0;
        std::string intLen;
        // "I64" becomes "ll", "I32" needs no length for int, and a bare "I" becomes "z". "%I64d"
        // gives "%lld".
        if (*p == 'I') {
            if (p[1] == '6' && p[2] == '4') {
                intLen = "ll";
                p += 3;
            } else if (p[1] == '3' && p[2] == '2') {
                p += 3;
            } else {
                intLen = "z";
                ++p;
            }
        } else if (*p == 'h') {
            ++p;
            if (*p == 'h') {
                intLen = "hh";
                ++p;
            } else {
                intLen = "h";
                // A single h or l sets the string length too; hh and ll set only the integer
                // length.
                strLen = 'h';
            }
        } else if (*p == 'l') {
            ++p;
            if (*p == 'l') {
                intLen = "ll";
                ++p;
            } else {
                intLen = "l";
                strLen = 'l';
            }
        } else if (*p == 'w') {
            ++p;
            strLen = 'l';
        } else if (isOneOf(*p, "Lzjt")) {
            intLen.assign(1, static_cast<char>(*p));
            ++p;
        }
        Ch type = *p;
        // A format ending right after '%', or after its flags, width or length, is refused.
        if (type == 0)
            return out.clear(), false;
        ++p;
        if (isOneOf(type, "sScC")) {
            bool upper = (type == 'S' || type == 'C');
            bool wideArg;
            // An explicit h or l decides. Otherwise lower-case types are wide in the wide
            // functions and upper-case ones in the narrow functions. Wide "%S" gives "%s", narrow
            // "%S" gives "%ls", and wide "%hs" gives "%s".
            if (strLen == 'h')
                wideArg = false;
            else if (strLen == 'l')
                wideArg = true;
            else
                wideArg = wide ? !upper : upper;
            if (wideArg)
                out.push_back('l');
            out.push_back((type == 's' || type == 'S') ? 's' : 'c');
        } else if (isOneOf(type, "diouxXeEfFgGaAp")) {
            // The translated integer length goes before any numeric type, so "%Lf" and "%I64x"
            // give "%Lf" and "%llx".
            append(out, intLen.c_str());
            out.push_back(type);
        } else {
            // Unknown conversions and %n are refused, as the MSVC runtime refuses them.
            out.clear();
            return false;
        }
    }
    return true;
}

} // namespace

bool msvcWideFormat(const wchar_t* fmt, std::wstring& out)
{
    return rewrite(fmt, out, true);
}

bool msvcNarrowFormat(const char* fmt, std::string& out)
{
    return rewrite(fmt, out, false);
}

} // namespace platform
