/*
 * Implements the timing, sleep and case-insensitive comparison helpers on the C++ standard
 * library. The timers read steady_clock, which does not jump when the wall clock is set. wcsicmp
 * and wcsnicmp compare through foldCase, which wildcard matching uses too.
 */
#include "platform/Win32.h"

#include <chrono>
#include <cwctype>
#include <thread>

namespace platform {

std::uint32_t getTickCount()
{
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Truncating to 32 bits wraps the count about every 49.7 days.
    return static_cast<std::uint32_t>(ms);
}

std::int64_t performanceCounter()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t performanceFrequency()
{
    // performanceCounter counts nanoseconds, so there are 10^9 ticks per second.
    return 1000000000;
}

void sleepMs(unsigned int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

wchar_t foldCase(wchar_t c)
{
    if (c >= L'A' && c <= L'Z')
        return static_cast<wchar_t>(c + (L'a' - L'A'));
    if (c < 0x80)
        return c;
    // towlower depends on the process locale; Latin-1 upper-case letters are folded
    // here directly so that the order does not change with the locale.
    if ((c >= 0xC0 && c <= 0xDE) && c != 0xD7)
        return static_cast<wchar_t>(c + 0x20);
    return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

int wcsnicmp(const wchar_t* a, const wchar_t* b, std::size_t count)
{
    // The same pointer, including two nulls, compares equal; a null text sorts before any other.
    if (a == b)
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    for (std::size_t i = 0; i < count; ++i) {
        wchar_t ca = foldCase(a[i]);
        wchar_t cb = foldCase(b[i]);
        if (ca != cb)
            return static_cast<std::uint32_t>(ca) < static_cast<std::uint32_t>(cb) ? -1 : 1;
        // Both texts ended together. wcsicmp passes the largest count, so only this NUL check ends
        // its loop.
        if (ca == 0)
            return 0;
    }
    return 0;
}

int wcsicmp(const wchar_t* a, const wchar_t* b)
{
    return wcsnicmp(a, b, static_cast<std::size_t>(-1));
}

} // namespace platform
