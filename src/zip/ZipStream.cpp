#include "zip/ZipStream.h"

#include <cstring>
#include <unzip.h>

gzstreambuf::gzstreambuf()
{
    setp(nullptr, nullptr);
    setg(m_buffer + kPutBack, m_buffer + kPutBack, m_buffer + kPutBack);
}

gzstreambuf::~gzstreambuf()
{
    close();
}

gzstreambuf* gzstreambuf::open(const char* archive, const char* member, std::ios_base::openmode mode)
{
    if (m_opened)
        return nullptr;
    if ((mode & (std::ios_base::ate | std::ios_base::app)) || (mode & std::ios_base::out)
        || !(mode & std::ios_base::in))
        return nullptr;
    unzFile file = unzOpen(archive);
    if (!file)
        return nullptr;
    // Case-sensitive look-up (1); an archive not used after all is released at once.
    if (unzLocateFile(file, member, 1) != UNZ_OK || unzOpenCurrentFile(file) != UNZ_OK) {
        unzClose(file);
        return nullptr;
    }
    m_archive = file;
    m_mode = mode;
    m_opened = true;
    m_memberOpen = true;
    setg(m_buffer + kPutBack, m_buffer + kPutBack, m_buffer + kPutBack);
    return this;
}

gzstreambuf* gzstreambuf::close()
{
    if (!m_opened)
        return nullptr;
    sync();
    m_opened = false;
    if (m_memberOpen)
        unzCloseCurrentFile(m_archive);
    m_memberOpen = false;
    // The archive is released even when closing the member reports an error (a checksum
    // mismatch): it is never used again.
    unzClose(m_archive);
    m_archive = nullptr;
    return this;
}

gzstreambuf::int_type gzstreambuf::overflow(int_type)
{
    return traits_type::eof();
}

int gzstreambuf::sync()
{
    return 0;
}

gzstreambuf::int_type gzstreambuf::underflow()
{
    if (gptr() && gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (!m_opened || !(m_mode & std::ios_base::in) || !m_memberOpen)
        return traits_type::eof();

    // Keep up to kPutBack characters already read just in front of the new data.
    int kept = static_cast<int>(gptr() - eback());
    if (kept > kPutBack)
        kept = kPutBack;
    std::memmove(m_buffer + (kPutBack - kept), gptr() - kept, static_cast<size_t>(kept));
    // The kept characters stay available for putting back even when nothing follows.
    setg(m_buffer + (kPutBack - kept), m_buffer + kPutBack, m_buffer + kPutBack);

    int n = unzReadCurrentFile(m_archive, m_buffer + kPutBack, kBufferSize - kPutBack);
    if (n < 0)
        // The istream turns this into its bad state.
        throw std::ios_base::failure("zip member cannot be read");
    if (n == 0) {
        // The end: only now can the checksum of the whole member be compared.
        m_memberOpen = false;
        if (unzCloseCurrentFile(m_archive) == UNZ_CRCERROR)
            throw std::ios_base::failure("zip member does not match its checksum");
        return traits_type::eof();
    }
    setg(m_buffer + (kPutBack - kept), m_buffer + kPutBack, m_buffer + kPutBack + n);
    return traits_type::to_int_type(*gptr());
}

gzstreambase::gzstreambase()
{
    init(&m_buf);
}

gzstreambase::gzstreambase(const char* archive, const char* member, std::ios_base::openmode mode)
{
    init(&m_buf);
    open(archive, member, mode);
}

gzstreambase::~gzstreambase()
{
    m_buf.close();
}

void gzstreambase::open(const char* archive, const char* member, std::ios_base::openmode mode)
{
    if (!m_buf.open(archive, member, mode))
        clear(rdstate() | std::ios::badbit);
}

void gzstreambase::close()
{
    if (m_buf.is_open() && !m_buf.close())
        clear(rdstate() | std::ios::badbit);
}

igzstream::igzstream()
    : std::istream(&m_buf)
{
}

igzstream::igzstream(const char* archive, const char* member, std::ios_base::openmode mode)
    : gzstreambase(archive, member, mode)
    , std::istream(&m_buf)
{
    // Constructing the istream part resets the shared stream state: a failed open must
    // be recorded again, or the stream would look good.
    if (!m_buf.is_open())
        setstate(std::ios::badbit);
}

void igzstream::open(const char* archive, const char* member, std::ios_base::openmode mode)
{
    gzstreambase::open(archive, member, mode);
}
