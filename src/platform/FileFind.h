#pragma once
// Directory listing with the Win32 find semantics the framework expects: wildcard
// patterns ("*", "?", case-insensitive, "*.*" matching every name), entry attributes
// (hidden = a name starting with "."; "special" = anything not a regular file or folder)
// and file times in the Windows unit (100 ns since 1601-01-01 UTC).

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct DirEntry {
    std::wstring name;
    bool isFolder = false;
    bool hidden = false;
    bool special = false; // sockets, pipes, devices, dangling links: what Win32 calls system files
    std::uint64_t accessTime = 0;
    std::uint64_t creationTime = 0;
    std::uint64_t writeTime = 0;
    std::uint64_t size = 0;
};

// Lists the entries of folder (without "." and ".."); false when it cannot be read.
bool listDirectory(const std::wstring& folder, std::vector<DirEntry>& out);

// Whether name matches the wildcard pattern as FindFirstFileW matches it.
bool wildcardMatch(const std::wstring& pattern, const std::wstring& name);

// File system paths are UTF-8 bytes on Linux.
std::string toNativePath(const std::wstring& path);
std::wstring fromNativePath(const std::string& path);

// Seconds and nanoseconds since 1970 to the Windows file time unit.
std::uint64_t toFileTime(std::int64_t seconds, std::int64_t nanoseconds);

} // namespace platform
