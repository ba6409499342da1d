/*
 * Replaces a file by writing a temporary beside it, syncing it and renaming it over the target,
 * and reads a regular file whole up to a size limit. Both use stat first and refuse a path that
 * exists but is not a regular file.
 */
#include "permissionFramework/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace ax {

bool writeFileReplacing(const std::string& path, const std::string& bytes, unsigned mode, bool forceMode)
{
    struct stat old;
    if (stat(path.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode))
            return false;
        // The low twelve mode bits, setuid, setgid and sticky included, are carried over, so an
        // existing 0600 file stays 0600 even though mode defaults to 0644.
        if (!forceMode)
            mode = old.st_mode & 07777;
    }
    std::string temp = path + ".XXXXXX";
    // mkostemp replaces the six X's in temp in place, so temp then names the new file. The file
    // sits in the target's folder, which keeps the rename on one file system.
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = fchmod(fd, mode) == 0;
    std::size_t put = 0;
    // A write may put out fewer bytes than asked, so the loop goes on from put. A call interrupted
    // by a signal is retried, and a return of 0 ends the loop as a failure.
    while (ok && put < bytes.size()) {
        ssize_t w = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (w < 0 && errno == EINTR)
            continue;
        ok = w > 0;
        if (ok)
            put += static_cast<std::size_t>(w);
    }
    // fsync comes before the rename so the name never points at unwritten data. close runs even
    // after a failure, so the descriptor is released on every path.
    ok = ok && fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

bool readWholeFile(const std::string& path, std::size_t maxSize, std::string& out, std::string* why)
{
    auto fail = [why](const std::string& reason) {
        if (why)
            *why = reason;
        return false;
    };
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return fail("not a regular file");
    // The size comes from stat, so an oversized file is refused before any byte is read.
    if (static_cast<unsigned long long>(st.st_size) > maxSize)
        return fail("larger than " + std::to_string(maxSize) + " bytes");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail(std::strerror(errno));
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad())
        return fail("read error");
    // out is assigned only here, so on any failure the caller's string keeps its old contents.
    out = s.str();
    return true;
}

} // namespace ax
