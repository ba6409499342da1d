/*
 * Splits paths into drive, folder, name and extension, lists the files in a folder that match a
 * wildcard pattern, reads a module's version strings, and walks subfolders. findFiles splits the
 * pattern with PathParts, lists the pattern's folder, and builds one CrtFile for each matching
 * plain file from the entry's times, size and split path. FolderScanner collects subfolder paths
 * depth first and remembers each folder's resolved path, so a link that loops back is not entered
 * twice.
 */
#include "ax/CrtFile.h"

#include "platform/FileFind.h"
#include "platform/VersionResource.h"

#include <cwchar>
#include <cwctype>
#include <filesystem>

namespace ax {
namespace {

void copyPart(wchar_t* dst, size_t size, const std::wstring& src)
{
    // Text longer than size - 1 characters is cut to fit, and the copy is always terminated; size
    // must be at least 1.
    size_t n = std::min(src.size(), size - 1);
    std::wmemcpy(dst, src.data(), n);
    dst[n] = 0;
}

bool isSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

// getString's index picks a key from this table, from 0 to 11.
const wchar_t* const kVersionKeys[] = {
    L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName", L"LegalCopyRight", L"OriginalFileName",
    L"ProductName", L"ProductVersion", L"Comments", L"LegalTrademarks", L"PrivateBuild", L"SpecialBuild",
};

} // namespace

PathParts::PathParts()
{
    std::wmemset(m_drive, 0, DriveSize);
    std::wmemset(m_folder, 0, PartSize);
    std::wmemset(m_name, 0, PartSize);
    std::wmemset(m_extension, 0, PartSize);
}

void PathParts::split(const String& fullPath)
{
    std::wstring p = fullPath.c_str();
    std::wstring drive;
    // A letter followed by a colon is taken as a drive: "C:/a/b.txt" gives drive "C:", folder
    // "/a/", name "b" and extension ".txt".
    if (p.size() >= 2 && p[1] == L':' && std::iswalpha(static_cast<wint_t>(p[0]))) {
        drive = p.substr(0, 2);
        p.erase(0, 2);
    }
    size_t sep = p.find_last_of(L"/\\");
    std::wstring folder = sep == std::wstring::npos ? std::wstring() : p.substr(0, sep + 1);
    std::wstring file = sep == std::wstring::npos ? p : p.substr(sep + 1);
    // The split is at the last dot: "a.tar.gz" gives name "a.tar" and extension ".gz", and
    // ".profile" gives an empty name.
    size_t dot = file.rfind(L'.');
    std::wstring name = dot == std::wstring::npos ? file : file.substr(0, dot);
    std::wstring ext = dot == std::wstring::npos ? std::wstring() : file.substr(dot);
    copyPart(m_drive, DriveSize, drive);
    copyPart(m_folder, PartSize, folder);
    copyPart(m_name, PartSize, name);
    copyPart(m_extension, PartSize, ext);
}

void PathParts::splitRename(const String& fullPath, const String& newName)
{
    split(fullPath);
    setName(newName);
}

String PathParts::getFolder() const
{
    String s(m_drive);
    // A drive or folder set without its colon or closing separator gets one added, so
    // setFolder("data") yields "data/"; an empty folder adds nothing.
    if (m_drive[0] && s.back() != L':')
        s += L':';
    s += m_folder;
    if (m_folder[0] && !isSeparator(s.back()))
        s += L'/';
    return s;
}

String PathParts::getFileName() const
{
    String s(m_name);
    if (m_extension[0] && m_extension[0] != L'.')
        s += L'.';
    s += m_extension;
    return s;
}

String PathParts::getPath() const
{
    return getFolder() + getFileName();
}

void PathParts::setName(const String& name)
{
    copyPart(m_name, PartSize, name.c_str());
}

void PathParts::setExtension(const String& extension)
{
    copyPart(m_extension, PartSize, extension.c_str());
}

void PathParts::setFolder(const String& folder)
{
    copyPart(m_folder, PartSize, folder.c_str());
}

CrtFile::CrtFile(const CrtFile& other)
    : m_name(other.m_name)
    , m_accessTime(other.m_accessTime)
    , m_creationTime(other.m_creationTime)
    , m_writeTime(other.m_writeTime)
    , m_size(other.m_size)
    , m_path(other.m_path)
{
    // The state word is copied through its locking getter, which is not const, and each copy keeps
    // its own mutex.
    m_state.set(const_cast<CrtFile&>(other).m_state.get());
}

CrtFile& CrtFile::operator=(const CrtFile& other)
{
    if (this != &other) {
        m_name = other.m_name;
        m_accessTime = other.m_accessTime;
        m_creationTime = other.m_creationTime;
        m_writeTime = other.m_writeTime;
        m_size = other.m_size;
        m_path = other.m_path;
        m_state.set(const_cast<CrtFile&>(other).m_state.get());
    }
    return *this;
}

bool findFiles(std::vector<CrtFile>& out, const String& pattern, int flags)
{
    out.clear();
    PathParts parts(pattern);
    String namePattern = parts.getName();
    // Each digit in the name becomes the '?' wildcard, so "shot0012" also finds "shot0099" and
    // other names with digits in those places.
    if (flags & FindSequence)
        for (wchar_t& c : namePattern)
            if (std::iswdigit(static_cast<wint_t>(c)))
                c = L'?';
    String filePattern = namePattern + parts.getExtension();
    if (filePattern.empty())
        return false;

    std::vector<platform::DirEntry> entries;
    String folder = parts.getFolder();
    // A pattern with no folder means the current folder; a folder that cannot be listed returns
    // false and leaves the output empty.
    if (!platform::listDirectory(folder.empty() ? std::wstring(L".") : std::wstring(folder), entries))
        return false;
    for (const platform::DirEntry& e : entries) {
        if (e.isFolder || e.hidden || e.special || !platform::wildcardMatch(filePattern, e.name))
            continue;
        PathParts found(parts);
        found.split(folder + String(e.name));
        CrtFile record(found.getName() + ((flags & FindNoExtension) ? String() : found.getExtension()));
        record.setAccessTime(e.accessTime);
        record.setCreationTime(e.creationTime);
        record.setWriteTime(e.writeTime);
        record.setSize(e.size);
        record.path() = found;
        out.push_back(record);
    }
    return true;
}

bool FileVersionInfo::load(const String& modulePath)
{
    // Clearing comes first, so a module without a readable version resource leaves nothing loaded
    // and getString returns empty strings.
    clear();
    platform::VersionResource res;
    if (!platform::readVersionResource(modulePath, res))
        return false;
    for (auto& kv : res.strings)
        m_strings.emplace_back(String(kv.first), String(kv.second));
    m_language = res.language;
    m_codePage = res.codePage;
    const platform::FixedFileInfo& f = res.fixed;
    m_fixed = Fixed{f.signature, f.strucVersion, f.fileVersionMS, f.fileVersionLS, f.productVersionMS,
                    f.productVersionLS, f.fileFlagsMask, f.fileFlags, f.fileOS, f.fileType,
                    f.fileSubtype, f.fileDateMS, f.fileDateLS};
    m_loaded = true;
    return true;
}

void FileVersionInfo::clear()
{
    m_loaded = false;
    m_strings.clear();
    m_language = 0;
    m_codePage = 0;
    m_fixed = Fixed();
}

String FileVersionInfo::getString(int index) const
{
    if (index < 0 || index > 11 || !m_loaded)
        return String();
    for (auto& kv : m_strings)
        if (kv.first == kVersionKeys[index])
            return kv.second;
    return String();
}

} // namespace ax

bool FolderScanner::scan(const ax::String& folder, int depth)
{
    // Only a call made while no scan is running clears the results of the last scan.
    if (m_nesting == 0) {
        m_folders.clear();
        m_visited.clear();
    }
    return scanLevel(folder, depth, 1);
}

bool FolderScanner::scanLevel(const ax::String& folder, int depth, int level)
{
    std::vector<platform::DirEntry> entries;
    if (!platform::listDirectory(folder, entries))
        return false;
    std::error_code ec;
    auto real = std::filesystem::canonical(platform::toNativePath(folder), ec);
    // A folder whose resolved path was already seen is skipped; a folder whose path cannot be
    // resolved is scanned without being recorded.
    if (!ec && !m_visited.insert(real.string()).second)
        return true; // reached again through a link
    ++m_nesting;
    for (const platform::DirEntry& e : entries) {
        if (!e.isFolder || e.hidden || e.special || (!e.name.empty() && e.name[0] == L'.'))
            continue;
        // The folder given is expected to end with a separator, as each path built here does.
        ax::String sub = folder + ax::String(e.name) + L"/";
        m_folders.push_back(sub);
        // Depth counts levels: 1 or 0 lists only the direct subfolders, 2 goes one level further,
        // and a negative depth goes on until MaxDepth levels. A subfolder that cannot be listed is
        // passed over.
        bool deeper = depth > 1 || (depth < 0 && level < MaxDepth);
        if (deeper)
            scanLevel(sub, depth < 0 ? depth : depth - 1, level + 1);
    }
    --m_nesting;
    return true;
}
