#pragma once
// printf format strings written for MSVC, rewritten for glibc.
//
// In MSVC's wide functions "%s" and "%c" take wide arguments and "%S", "%hs" narrow ones;
// glibc reads "%s" as narrow in every function and wants "%ls" for wide. MSVC also knows
// the lengths "I64", "I32" and "I". The rewrite gives each conversion its MSVC meaning.

#include <string>

namespace platform {

// Rewrites a format for the wide printf family. Returns false when the format holds a
// conversion MSVC rejects (an unknown type, "%n", a lone "%" at the end); out is then empty.
bool msvcWideFormat(const wchar_t* fmt, std::wstring& out);

// The same for the narrow printf family ("%s" narrow, "%S", "%ls", "%ws" wide).
bool msvcNarrowFormat(const char* fmt, std::string& out);

} // namespace platform
