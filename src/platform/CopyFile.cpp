/*
 * Copies a regular file with POSIX calls behind the Windows copy call's interface. Data goes in
 * chunks into a temporary file beside the destination, which is renamed over it only after the
 * last chunk. errno values are mapped to Windows error codes. Fd closes descriptors on each early
 * return, and the fail lambda also deletes the temporary, so an aborted copy leaves the
 * destination untouched.
 */
#include "platform/CopyFile.h"

#include "platform/FileFind.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Large enough that a share copy is not dominated by calls; small enough that progress and
// cancellation come several times a second on a slow share.
const size_t chunkSize = 1 << 20;

// Any errno not listed here becomes CopyErrorWriteFault.
int windowsError(int err)
{
    switch (err) {
    case ENOENT:
        return CopyErrorFileNotFound;
    case ENOTDIR:
        return CopyErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return CopyErrorAccessDenied;
    case EEXIST:
        return CopyErrorFileExists;
    case ENOSPC:
    case EDQUOT:
        return CopyErrorDiskFull;
    case EISDIR:
    case EINVAL:
        return CopyErrorInvalidParameter;
    default:
        return CopyErrorWriteFault;
    }
}

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    // close can be called early to check its result. The destructor then finds -1 and does
    // nothing, so a descriptor is never closed twice.
    bool close()
    {
        if (m_fd < 0)
            return true;
        int r = ::close(m_fd);
        m_fd = -1;
        return r == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const char* data, size_t size)
{
    // write may take fewer bytes than asked, so the remainder is written again; a call interrupted
    // by a signal is retried.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool copyFileEx(const std::wstring& from, const std::wstring& to, CopyProgressRoutine progress, void* data,
                const std::atomic<bool>* cancel, unsigned int flags, int* error)
{
    int dummy = 0;
    int& err = error ? *error : dummy;
    err = CopyErrorNone;
    if (from.empty() || to.empty()) {
        err = CopyErrorInvalidParameter;
        return false;
    }
    const std::string source = toNativePath(from);
    const std::string target = toNativePath(to);

    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0) {
        err = windowsError(errno);
        return false;
    }
    // Anything but a regular file, such as a directory, is refused with the access-denied code.
    if (!S_ISREG(st.st_mode)) {
        err = CopyErrorAccessDenied;
        return false;
    }
    struct stat existing;
    // Existence is checked once, before copying; the final rename replaces whatever is at the
    // destination at that moment.
    if ((flags & CopyFailIfExists) && ::stat(target.c_str(), &existing) == 0) {
        err = CopyErrorFileExists;
        return false;
    }

    // The temporary file sits in the destination's folder, so the rename cannot cross file
    // systems and replaces the destination in one step.
    size_t slash = target.rfind('/');
    // For "/data/a.bin", folder is "/data/", name is "a.bin" and the temporary is
    // "/data/.a.bin.XXXXXX". A target with no slash gets its temporary in the working directory.
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temporary = folder + "." + name + ".XXXXXX";
    // mkstemp fills in the X's and creates the file. A missing destination folder gives ENOENT,
    // which is reported as path-not-found.
    Fd out(::mkstemp(temporary.data()));
    if (out.get() < 0) {
        err = windowsError(errno);
        if (err == CopyErrorFileNotFound)
            err = CopyErrorPathNotFound;
        return false;
    }
    auto fail = [&](int code) {
        err = code;
        out.close();
        ::unlink(temporary.c_str());
        return false;
    };

    const std::uint64_t total = static_cast<std::uint64_t>(st.st_size);
    std::uint64_t done = 0;
    // quiet is set once the routine answers ProgressQuiet; the routine is never called again after
    // that.
    bool quiet = progress == nullptr;
    auto report = [&](unsigned int reason) {
        if (quiet)
            return true;
        unsigned int answer = progress(total, done, total, done, 1, reason, data);
        if (answer == ProgressQuiet)
            quiet = true;
        // ProgressCancel, ProgressStop and any unknown answer all end the copy.
        return answer == ProgressContinue || answer == ProgressQuiet;
    };
    // The first call comes before any data is read, with done at 0.
    if (!report(CallbackStreamSwitch))
        return fail(CopyErrorRequestAborted);

    std::unique_ptr<char[]> buffer(new char[chunkSize]);
    for (;;) {
        // The flag is checked before every read, so a cancel takes effect within one chunk.
        if (cancel && cancel->load())
            return fail(CopyErrorRequestAborted);
        ssize_t n = ::read(in.get(), buffer.get(), chunkSize);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(CopyErrorReadFault);
        }
        if (n == 0)
            break;
        if (!writeAll(out.get(), buffer.get(), static_cast<size_t>(n)))
            return fail(windowsError(errno));
        done += static_cast<std::uint64_t>(n);
        if (!report(CallbackChunkFinished))
            return fail(CopyErrorRequestAborted);
    }
    ::fchmod(out.get(), st.st_mode & 07777);
    // The close result is checked because a write error can surface only at close.
    if (!out.close())
        return fail(windowsError(errno));
    // errno is saved before unlink can overwrite it.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        int e = errno;
        ::unlink(temporary.c_str());
        err = windowsError(e);
        return false;
    }
    return true;
}

} // namespace platform
