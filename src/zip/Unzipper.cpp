/*
 * Wraps a minizip archive handle: open and close own it, the goTo methods move minizip's current
 * entry, and getEntryInfo and extractFile act on whichever entry is current. Extraction refuses
 * names with absolute starts, "." or ".." parts, creates the folders, then resolves them with
 * realpath to confirm they stay under the destination. Bytes are written to a dot-prefixed
 * temporary file in the resolved folder and renamed to the entry's name only after the member
 * closes with a matching checksum. On failure the temporary file is removed.
 */
#include "zip/Unzipper.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <vector>

namespace ax {
namespace zip {

namespace {

rlog::RLogChannel* zipChannel = RLOG_CHANNEL("debug/zip");

// Buffer size for the name and comment; the EntryInfo arrays are one byte larger so index 256 can
// always hold the terminator.
constexpr unsigned kNameLength = 256;
constexpr unsigned kCopyBuffer = 16384;

unzFile handleOf(void* h)
{
    return static_cast<unzFile>(h);
}

// Empty pieces from doubled or trailing separators are dropped, e.g. "a//b/" gives {"a", "b"}.
std::vector<std::string> split(const std::string& path)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!current.empty())
                parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        parts.push_back(current);
    return parts;
}

// The parts of an entry name that may be placed below a destination: none of them "." or
// "..", no absolute start ("/", "\" or a drive letter). False for any other name.
bool safeParts(const std::string& name, std::vector<std::string>& parts)
{
    // A ':' as second character counts as a drive letter ("C:x"); any part containing ':' is
    // refused as well.
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'))
        return false;
    parts = split(name);
    for (const std::string& p : parts)
        if (p == "." || p == ".." || p.find(':') != std::string::npos)
            return false;
    return !parts.empty();
}

std::string realPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool inside(const std::string& folder, const std::string& base)
{
    // Compares against base plus "/" so that "/dest2" does not count as inside "/dest"; the base
    // itself counts.
    return folder == base || folder.compare(0, base.size() + 1, base + "/") == 0;
}

bool writeAll(int fd, const char* data, size_t n)
{
    // Retries on EINTR and continues after partial writes; a zero-byte write counts as failure so
    // the loop cannot spin.
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

} // namespace

Unzipper::Unzipper() = default;

Unzipper::~Unzipper()
{
    close();
}

bool Unzipper::open(const String& archive)
{
    // The previous archive is closed even when the new one fails, leaving the object closed.
    close();
    std::string narrow;
    try {
        narrow = archive.toString();
    } catch (const std::exception&) {
        return false;
    }
    unzFile h = unzOpen(narrow.c_str());
    if (!h)
        return false;
    m_handle = h;
    m_path = archive;
    return true;
}

void Unzipper::close()
{
    if (m_handle) {
        unzCloseCurrentFile(handleOf(m_handle));
        unzClose(handleOf(m_handle));
    }
    m_handle = nullptr;
    m_path.clear();
}

int Unzipper::getEntryCount() const
{
    if (!m_handle)
        return 0;
    unz_global_info info;
    if (unzGetGlobalInfo(handleOf(m_handle), &info) != UNZ_OK)
        return 0;
    // Clamped so a huge unsigned count cannot turn into a negative int.
    return info.number_entry > INT_MAX ? INT_MAX : static_cast<int>(info.number_entry);
}

bool Unzipper::goToFirst()
{
    return m_handle && unzGoToFirstFile(handleOf(m_handle)) == UNZ_OK;
}

bool Unzipper::goToNext()
{
    return m_handle && unzGoToNextFile(handleOf(m_handle)) == UNZ_OK;
}

bool Unzipper::goTo(int index)
{
    // Linear: it rewinds to the first entry and steps index times, so visiting every entry by
    // index costs quadratic time; goToFirst and goToNext step directly.
    if (!m_handle || index < 0 || index >= getEntryCount())
        return false;
    if (!goToFirst())
        return false;
    for (int i = 0; i < index; ++i)
        if (!goToNext())
            return false;
    return true;
}

bool Unzipper::getEntryInfo(EntryInfo& info) const
{
    std::memset(&info, 0, sizeof info);
    if (!m_handle)
        return false;
    unz_file_info fi;
    // minizip gets 256 as the buffer size, so it never writes the 257th byte that receives the
    // terminator next.
    if (unzGetCurrentFileInfo(handleOf(m_handle), &fi, info.name, kNameLength, nullptr, 0, info.comment,
                              kNameLength)
        != UNZ_OK)
        return false;
    info.name[kNameLength] = 0;
    info.comment[kNameLength] = 0;
    // minizip fills what fits: a longer name or comment ends where the buffer does.
    if (fi.size_filename < kNameLength)
        std::memset(info.name + fi.size_filename, 0, kNameLength - fi.size_filename);
    if (fi.size_file_comment < kNameLength)
        std::memset(info.comment + fi.size_file_comment, 0, kNameLength - fi.size_file_comment);
    // The "\" form is what callers compare, and isFolder is read from it: "fw/boot/" becomes
    // "fw\boot\" and is a folder.
    for (char* p = info.name; *p; ++p)
        if (*p == '/')
            *p = '\\';
    size_t length = std::strlen(info.name);
    info.isFolder = length > 0 && info.name[length - 1] == '\\';
    return true;
}

bool Unzipper::getEntry(int index, EntryInfo& info)
{
    return goTo(index) && getEntryInfo(info);
}

bool Unzipper::extract(int index, const String& destination, bool keepPath)
{
    return goTo(index) && extractFile(destination, keepPath);
}

bool Unzipper::createFolders(const String& path)
{
    std::string narrow;
    try {
        narrow = path.toString();
    } catch (const std::exception&) {
        return false;
    }
    // An absolute path starts the accumulated path with "/", since splitting at the separators
    // drops it.
    std::string accumulated = !narrow.empty() && (narrow[0] == '/' || narrow[0] == '\\') ? "/" : "";
    std::vector<String> parts;
    // Split at both separators, trimming each part as the tokenizer does.
    std::string unified = narrow;
    for (char& c : unified)
        if (c == '\\')
            c = '/';
    String(unified).tokenize(L"/", parts);
    for (const String& part : parts) {
        // Skipped rather than applied: "a/../b" creates a and a/b.
        if (part == L"." || part == L"..")
            continue;
        accumulated += part.toString();
        struct stat st;
        if (stat(accumulated.c_str(), &st) != 0) {
            // EEXIST is accepted for a level that appeared between stat and mkdir; an existing
            // non-folder at any level fails.
            if (mkdir(accumulated.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        } else if (!S_ISDIR(st.st_mode)) {
            return false;
        }
        accumulated += "/";
    }
    return true;
}

bool Unzipper::extractFile(const String& destination, bool keepPath)
{
    EntryInfo info;
    if (!m_handle || !getEntryInfo(info))
        return false;
    unz_file_info fi;
    // Fetched again for the untruncated name length; a name over 256 bytes was cut in the
    // EntryInfo buffer and would name a different file.
    if (unzGetCurrentFileInfo(handleOf(m_handle), &fi, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    if (fi.size_filename > kNameLength) {
        rLog(zipChannel, "zip entry name longer than %u characters refused", kNameLength);
        return false;
    }
    std::vector<std::string> parts;
    if (!safeParts(info.name, parts)) {
        rLog(zipChannel, "zip entry '%s' would leave the destination; refused", info.name);
        return false;
    }
    std::string dest;
    try {
        dest = destination.toString();
    } catch (const std::exception&) {
        return false;
    }
    if (dest.empty())
        dest = ".";
    for (char& c : dest)
        if (c == '\\')
            c = '/';
    if (dest.back() != '/')
        dest += '/';

    // Without keepPath only the last part stays: entry "fw\boot\a.bin" with destination "out"
    // gives folder "out/" and target "out/a.bin".
    if (!keepPath)
        parts.erase(parts.begin(), parts.end() - 1);
    std::string folder = dest;
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        folder += parts[i] + "/";
    std::string target = folder + parts.back();
    if (info.isFolder) {
        // A folder entry: the folder is all there is to make.
        folder = keepPath ? target + "/" : dest;
        target.clear();
    }

    rLog(zipChannel, "zip creating directory '%s'", folder.c_str());
    if (!createFolders(String(folder)))
        return false;
    // The folders exist now; none of them may lead outside through a link.
    std::string base = realPath(dest);
    // Both sides are resolved, so a destination that is itself a link is accepted, while a created
    // level that leads outside it is refused.
    std::string real = realPath(folder);
    if (base.empty() || real.empty() || !inside(real, base)) {
        rLog(zipChannel, "zip folder '%s' is outside '%s'; refused", folder.c_str(), dest.c_str());
        return false;
    }
    if (target.empty())
        return true;

    rLog(zipChannel, "zip create/opening '%s'", target.c_str());
    // Placed in the resolved folder so the later rename stays in one folder; mkostemp fills in the
    // X characters and creates the file exclusively.
    std::string temp = real + "/." + parts.back() + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    fchmod(fd, 0644);
    if (unzOpenCurrentFile(handleOf(m_handle)) != UNZ_OK) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    rLog(zipChannel, "zip extraction to '%s'", target.c_str());
    std::unique_ptr<char[]> buffer(new char[kCopyBuffer]);
    bool ok = true;
    for (;;) {
        int n = unzReadCurrentFile(handleOf(m_handle), buffer.get(), kCopyBuffer);
        if (n == 0)
            break;
        if (n < 0 || !writeAll(fd, buffer.get(), static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    // Closing the member compares the checksum of what was read.
    int closed = unzCloseCurrentFile(handleOf(m_handle));
    ok = ok && closed == UNZ_OK;
    // The descriptor is closed first in the expression, so it is released even when reading
    // already failed.
    ok = ::close(fd) == 0 && ok;
    // rename replaces a link of that name; it never writes through it.
    ok = ok && std::rename(temp.c_str(), (real + "/" + parts.back()).c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        rLog(zipChannel, "zip extraction of '%s' failed", target.c_str());
        return false;
    }
    rLog(zipChannel, "zip extraction complete.");
    return true;
}

} // namespace zip
} // namespace ax
