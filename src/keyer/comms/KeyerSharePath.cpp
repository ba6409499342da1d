/*
 * Builds the path of a file inside a mounted share and refuses any path that could lead outside
 * it. The textual checks on folder and name run first, and then the resolved target is compared
 * against the resolved root.
 */
#include "keyer/comms/KeyerSharePath.h"

#include "platform/FileFind.h"

#include <filesystem>
#include <system_error>

namespace ax {

namespace {

// Turns backslashes into slashes so that the checks below only have to look for '/'.
String slashes(String s)
{
    for (wchar_t& c : s)
        if (c == L'\\')
            c = L'/';
    return s;
}

// Refuses control characters, a leading '/', a drive letter such as "C:" and any whole ".."
// segment, so "a/../b" is refused while "a/...b" is accepted; an empty part is accepted.
bool relativeWithoutParent(const String& part)
{
    for (wchar_t c : part)
        if (c < 0x20)
            return false;
    if (part.empty())
        return true;
    if (part[0] == L'/' || (part.size() > 1 && part[1] == L':'))
        return false;
    size_t start = 0;
    while (start <= part.size()) {
        size_t end = part.find(L'/', start);
        if (end == String::npos)
            end = part.size();
        if (end - start == 2 && part.compare(start, 2, L"..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

bool shareFilePath(const String& shareRoot, const String& folderIn, const String& name, String& path, String& why,
                   const String& subject)
{
    String root = slashes(shareRoot);
    String folder = slashes(folderIn);
    // After slashes(), a UNC root such as "\\server\x" starts with "//", so this catches both
    // spellings.
    if (root.empty() || root.compare(0, 2, L"//") == 0) {
        why = L"The share root must be the folder the share is mounted on: '" + shareRoot + L"'";
        return false;
    }
    if (name.empty() || name == L"." || name == L".." || name.find_first_of(L"/\\") != String::npos ||
        !relativeWithoutParent(folder) || !relativeWithoutParent(name)) {
        why = subject + L" outside the share: '" + folderIn + L"' '" + name + L"'";
        return false;
    }
    // For example, root "D:\share", folder "logs" and name "a.txt" give "D:/share/logs/a.txt".
    if (root.back() != L'/')
        root += L'/';
    path = root;
    if (!folder.empty())
        path += folder + (folder.back() == L'/' ? L"" : L"/");
    path += name;
    std::error_code ec;
    auto realRoot = std::filesystem::weakly_canonical(platform::toNativePath(root), ec);
    // A cleared root fails the realRoot.empty() check below, even though the next call overwrites
    // ec.
    if (ec)
        realRoot.clear();
    auto realTarget = std::filesystem::weakly_canonical(platform::toNativePath(path), ec);
    auto rel = realTarget.lexically_relative(realRoot);
    // weakly_canonical resolves links in the parts that exist, so a link leading elsewhere shows
    // up as a relative path starting with "..", or as an empty one when it is on another root.
    if (ec || realRoot.empty() || rel.empty() || *rel.begin() == "..") {
        why = subject + L" outside the share: '" + path + L"'";
        return false;
    }
    return true;
}

} // namespace ax
