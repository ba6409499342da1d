#pragma once
// Linux equivalents of the Win32 and MSVC C-library calls the framework uses.
// Everything above src/platform calls these and never the Windows names.

#include <cstddef>
#include <cstdint>

namespace platform {

// GetTickCount: milliseconds since an arbitrary start, wrapping at 2^32 like the original.
std::uint32_t getTickCount();

// QueryPerformanceCounter / QueryPerformanceFrequency on the monotonic clock (nanoseconds).
std::int64_t performanceCounter();
std::int64_t performanceFrequency();

// Sleep (milliseconds).
void sleepMs(unsigned int ms);

// _wcsicmp / _wcsnicmp: case-insensitive comparison of wide texts up to the first NUL,
// folding letters to lower case as the C locale of the original does (ASCII letters,
// plus the Latin-1 and other letters that towlower maps in a Unicode locale).
int wcsicmp(const wchar_t* a, const wchar_t* b);
int wcsnicmp(const wchar_t* a, const wchar_t* b, std::size_t count);

// Lower-case fold of one character, the one _wcsicmp uses.
wchar_t foldCase(wchar_t c);

} // namespace platform
