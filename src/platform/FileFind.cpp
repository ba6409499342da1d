/*
 * Lists a folder's entries with Win32-style attributes and times, and matches names against
 * find-style wildcard patterns. listDirectory turns the wide folder path into UTF-8 with
 * toNativePath and reads it with readdir. Each name is widened back with fromNativePath and
 * stat'ed relative to the open directory, so names never need joining to the folder path. Times
 * pass through toFileTime into 100 ns units since 1601. wildcardMatch short-cuts the match-all
 * patterns and otherwise runs a recursive matcher that compares characters through foldCase.
 */
#include "platform/FileFind.h"

#include "platform/Utf8.h"
#include "platform/Win32.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

namespace platform {
namespace {

bool matchFrom(const wchar_t* p, const wchar_t* n)
{
    while (*p) {
        // A run of stars may swallow any number of name characters, so the rest of the pattern is
        // tried at every later position of the name.
        if (*p == L'*') {
            while (*p == L'*')
                ++p;
            if (!*p)
                return true;
            for (const wchar_t* s = n; *s; ++s)
                if (matchFrom(p, s))
                    return true;
            // The loop above stops before the end of the name, so the empty tail is tried here.
            // For pattern "a*.*" against "a", this reaches matchFrom(".*", ""), which succeeds
            // through the rule below.
            return matchFrom(p, n + std::wcslen(n));
        }
        // The name is used up but the pattern is not; only a final ".*" may still match nothing.
        if (!*n)
            return *p == L'.' && p[1] == L'*' && p[2] == 0; // "name.*" also matches "name"
        // '?' consumes exactly one character. It never matches past the end, because the end test
        // comes first.
        if (*p != L'?' && foldCase(*p) != foldCase(*n))
            return false;
        ++p;
        ++n;
    }
    // The pattern is used up; it is a match only if the name is too.
    return *n == 0;
}

} // namespace

// Each wchar_t is taken as one code point. Surrogates and values above U+10FFFF become U+FFFD, so
// appendUtf8 only ever sees scalar values.
std::string toNativePath(const std::wstring& path)
{
    std::string out;
    for (wchar_t w : path) {
        auto c = static_cast<std::uint32_t>(w);
        appendUtf8(out, validScalar(c) ? c : 0xFFFD);
    }
    return out;
}

// Bytes that are not UTF-8 come back as Latin-1 characters. The lone byte 0xE9 becomes U+00E9,
// which toNativePath writes as C3 A9.
std::wstring fromNativePath(const std::string& path)
{
    return widenLatin1Fallback(path.data(), path.size());
}

std::uint64_t toFileTime(std::int64_t seconds, std::int64_t nanoseconds)
{
    // 11644473600 seconds lie between 1601-01-01 and 1970-01-01.
    std::int64_t t = (seconds + 11644473600LL) * 10000000LL + nanoseconds / 100;
    // Times before 1601 come out as 0. The Unix epoch (0 s, 0 ns) gives 116444736000000000.
    return t < 0 ? 0 : static_cast<std::uint64_t>(t);
}

bool wildcardMatch(const std::wstring& pattern, const std::wstring& name)
{
    // Both patterns would also pass through matchFrom; testing them first skips the recursion.
    if (pattern == L"*.*" || pattern == L"*")
        return true;
    return matchFrom(pattern.c_str(), name.c_str());
}

bool listDirectory(const std::wstring& folder, std::vector<DirEntry>& out)
{
    out.clear();
    // An empty folder means the current directory.
    std::string native = toNativePath(folder.empty() ? std::wstring(L".") : folder);
    // closedir runs on every return path through the unique_ptr deleter.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(native.c_str()), closedir);
    if (!dir)
        return false;
    // statx takes names relative to this descriptor.
    int dfd = dirfd(dir.get());
    while (dirent* e = readdir(dir.get())) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
            continue;
        DirEntry entry;
        entry.name = fromNativePath(e->d_name);
        entry.hidden = e->d_name[0] == '.';
        struct statx st;
        // Without AT_SYMLINK_NOFOLLOW, statx reports a link's target. When it fails, the entry
        // keeps a zero size and zero times.
        if (statx(dfd, e->d_name, AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
            entry.special = true; // a dangling link or an entry that vanished
            out.push_back(entry);
            continue;
        }
        entry.isFolder = S_ISDIR(st.stx_mode);
        entry.special = !entry.isFolder && !S_ISREG(st.stx_mode);
        entry.size = st.stx_size;
        entry.accessTime = toFileTime(st.stx_atime.tv_sec, st.stx_atime.tv_nsec);
        entry.writeTime = toFileTime(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
        // Not every file system fills the birth time; stx_mask says whether it did, and otherwise
        // the status-change time becomes creationTime.
        if (st.stx_mask & STATX_BTIME)
            entry.creationTime = toFileTime(st.stx_btime.tv_sec, st.stx_btime.tv_nsec);
        else
            entry.creationTime = toFileTime(st.stx_ctime.tv_sec, st.stx_ctime.tv_nsec);
        out.push_back(entry);
    }
    return true;
}

} // namespace platform
