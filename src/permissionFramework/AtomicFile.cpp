#include "permissionFramework/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ax {

bool writeFileReplacing(const std::string& path, const std::string& bytes, unsigned mode, bool forceMode)
{
    struct stat old;
    if (stat(path.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode))
            return false;
        if (!forceMode)
            mode = old.st_mode & 07777;
    }
    std::string temp = path + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = fchmod(fd, mode) == 0;
    std::size_t put = 0;
    while (ok && put < bytes.size()) {
        ssize_t w = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (w < 0 && errno == EINTR)
            continue;
        ok = w > 0;
        if (ok)
            put += static_cast<std::size_t>(w);
    }
    ok = ok && fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace ax
