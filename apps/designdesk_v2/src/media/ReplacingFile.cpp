/*
 * Replaces a file only after the new content is fully written. open creates a unique temporary
 * file beside the target with mkstemp and gives it the target's mode; the caller writes through
 * file(); commit flushes, syncs and renames it over the target. abandon is also run by the
 * destructor and by a new open. It closes and deletes any temporary file left over, so one object
 * holds at most one temporary file.
 */
#include "media/ReplacingFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace media {

namespace {

std::string systemError(const std::string& what, const std::string& name)
{
    return what + " '" + name + "': " + std::strerror(errno);
}

} // namespace

ReplacingFile::~ReplacingFile()
{
    abandon();
}

bool ReplacingFile::open(const std::string& target)
{
    abandon();
    m_error.clear();
    m_target = target;
    std::string pattern = target + ".XXXXXX";
    // mkstemp rewrites the six X characters in place, so the pattern is copied into a writable,
    // zero-terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        m_error = systemError("cannot create a temporary file for", target);
        return false;
    }
    m_tempName = name.data();
    // mkstemp makes the file private; the result should carry the mode the old file had,
    // or the one a new file would get.
    struct stat old;
    mode_t mode;
    if (::stat(target.c_str(), &old) == 0) {
        // Keeps the permission, setuid, setgid and sticky bits of the existing target.
        mode = old.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is set to 0 and restored at once. With a
        // mask of 022, a new file gets 0644.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    m_file = fdopen(fd, "wb");
    if (!m_file) {
        m_error = systemError("cannot open", m_tempName);
        ::close(fd);
        ::unlink(m_tempName.c_str());
        m_tempName.clear();
        return false;
    }
    return true;
}

bool ReplacingFile::commit()
{
    if (!m_file) {
        if (m_error.empty())
            m_error = "no file is open";
        return false;
    }
    // The data is flushed and synced before the rename, so the target is only replaced by content
    // the disk has accepted.
    bool ok = std::fflush(m_file) == 0 && !std::ferror(m_file) && fsync(fileno(m_file)) == 0;
    if (!ok)
        m_error = systemError("cannot write", m_target);
    // The file is closed even after a failed flush. A close error only counts when nothing failed
    // before, so the first message is kept.
    if (std::fclose(m_file) != 0 && ok) {
        m_error = systemError("cannot write", m_target);
        ok = false;
    }
    m_file = nullptr;
    if (ok && std::rename(m_tempName.c_str(), m_target.c_str()) != 0) {
        m_error = systemError("cannot replace", m_target);
        ok = false;
    }
    // On any failure the temporary file is removed and the target keeps its old content.
    if (!ok)
        ::unlink(m_tempName.c_str());
    m_tempName.clear();
    return ok;
}

void ReplacingFile::abandon()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_tempName.empty()) {
        ::unlink(m_tempName.c_str());
        m_tempName.clear();
    }
}

bool ReplacingFile::write(const std::string& target, const std::string& content, std::string* error)
{
    ReplacingFile file;
    bool ok = file.open(target);
    // Empty content skips fwrite and commits an empty file.
    if (ok && !content.empty() && std::fwrite(content.data(), 1, content.size(), file.file()) != content.size()) {
        ok = false;
        if (error)
            *error = systemError("cannot write", target);
        return false;
    }
    if (ok)
        ok = file.commit();
    if (!ok && error)
        *error = file.error();
    return ok;
}

} // namespace media
