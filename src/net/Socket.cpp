/*
 * Wraps POSIX TCP sockets for IPv4 and turns every failing system call into a SocketException
 * carrying errno. SocketAddress fills a sockaddr_in from a dotted address or a name lookup, and
 * Socket owns one descriptor. Send and receive bounds are kept as SO_SNDTIMEO and SO_RCVTIMEO on
 * the descriptor and cached in the Socket, so setsockopt runs only when a bound changes; a bound
 * of 0 seconds uses a non-blocking call instead. SocketLineReader frames lines over recvWithin,
 * keeping bytes past a line in m_pending between calls. SocketBuf takes a Socket into a streambuf
 * whose single heap block is split into a get half and a put half, and each stream class owns a
 * SocketBuf built by taking over a socket or another buffer.
 */
#include "net/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace net {

namespace {

// The message is built from the number alone; a plain time-out reports error 0 and gives
// "[winsock] 0".
std::string errorText(int error)
{
    return "[winsock] " + std::to_string(error);
}

// The error a failed or timed-out socket carries; a plain time-out leaves it at 0.
int pendingError(int handle)
{
    int error = 0;
    socklen_t len = sizeof(error);
    // An invalid handle or a failing getsockopt reads as 0, so the exception raised from it looks
    // like a plain time-out.
    if (handle == -1 || getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
        return 0;
    return error;
}

// Changes only O_NONBLOCK and keeps the other status flags; if F_GETFL fails, the descriptor is
// left as it was.
void setBlocking(int handle, bool blocking)
{
    int flags = fcntl(handle, F_GETFL, 0);
    if (flags == -1)
        return;
    fcntl(handle, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

// The one Stub instance, built during static initialisation of this file.
const Stub stub;

} // namespace

// __LINE__ expands where the macro is used, so each exception names the line of its own check.
#define NET_SOCKET_THROW(error, function) throw SocketException((error), (function), __LINE__)

// __FILE__ here always names this source file; only the function and the line differ between
// throws.
SocketException::SocketException(int error, const char* function, int line)
    : ax::Exception(errorText(error), __FILE__, function, line)
{
}

Stub::Stub() = default;

// ---------------------------------------------------------------------------------------
// SocketAddress

SocketAddress::SocketAddress()
    : m_valid(true)
{
    // Zeroing first clears sin_zero and the port, which is set only at the end of the constructor.
    std::memset(&m_addr, 0, sizeof(m_addr));
    m_addr.sin_family = AF_INET;
    m_addr.sin_addr.s_addr = htonl(INADDR_ANY);
}

SocketAddress::SocketAddress(const ax::String& host, int port)
    : m_valid(false)
{
    std::memset(&m_addr, 0, sizeof(m_addr));
    m_addr.sin_family = AF_INET;
    std::string narrow;
    // A host that cannot be converted becomes empty, which skips both parsing and lookup and
    // leaves the address invalid.
    try {
        narrow = host.toString();
    } catch (const std::exception&) {
        narrow.clear();
    }
    // inet_aton also accepts hexadecimal parts such as "0x7f.0.0.1"; the digit-and-dot check sends
    // those, like any name, to getaddrinfo instead.
    in_addr parsed;
    if (!narrow.empty() && inet_aton(narrow.c_str(), &parsed) != 0
        && narrow.find_first_not_of("0123456789.") == std::string::npos) {
        m_addr.sin_addr = parsed;
        m_valid = true;
    } else {
        m_addr.sin_addr.s_addr = INADDR_NONE;
        addrinfo hints;
        std::memset(&hints, 0, sizeof(hints));
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* result = nullptr;
        // Only the first result is used; with AF_INET hints, its ai_addr holds a sockaddr_in.
        if (!narrow.empty() && getaddrinfo(narrow.c_str(), nullptr, &hints, &result) == 0 && result) {
            m_addr.sin_addr = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr;
            m_valid = true;
        }
        // result is non-null only after a successful lookup, so freeaddrinfo never receives
        // nullptr.
        if (result)
            freeaddrinfo(result);
    }
    // The port is cut to 16 bits, so 65536 becomes 0 and -1 becomes 65535.
    m_addr.sin_port = htons(static_cast<std::uint16_t>(port));
}

void SocketAddress::clear()
{
    std::memset(&m_addr, 0, sizeof(m_addr));
    m_addr.sin_family = AF_INET;
    m_valid = false;
}

// The value is stored as given, so the caller must pass network order, for example
// htonl(0x7F000001) for 127.0.0.1.
void SocketAddress::setAddress(std::uint32_t ipv4)
{
    m_addr.sin_addr.s_addr = ipv4;
    m_valid = true;
}

void SocketAddress::setPort(int port)
{
    m_addr.sin_port = htons(static_cast<std::uint16_t>(port));
}

ax::String SocketAddress::getHost() const
{
    // The zeroed buffer gives an empty host if inet_ntop fails.
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &m_addr.sin_addr, text, sizeof(text));
    return ax::String(text);
}

// ---------------------------------------------------------------------------------------
// Socket

Socket& Socket::operator=(Socket&& other) noexcept
{
    // The current handle is closed hard before the other one is taken; any exception from that
    // close is swallowed, because the operator is noexcept.
    if (this != &other) {
        if (m_handle != -1) {
            try {
                close(true);
            } catch (const SocketException&) {
            }
        }
        m_receiveTimeoutMs = other.m_receiveTimeoutMs;
        m_sendTimeoutMs = other.m_sendTimeoutMs;
        // The cached bounds travel with the handle they describe, and release leaves other
        // invalid, so its destructor closes nothing.
        m_handle = other.release();
    }
    return *this;
}

Socket::~Socket()
{
    if (m_handle != -1) {
        try {
            // Linger 0 makes the close reset the connection; exceptions must not leave a
            // destructor.
            close(true);
        } catch (const SocketException&) {
        }
    }
}

void Socket::create()
{
    // SOCK_CLOEXEC keeps the descriptor out of programs started through exec.
    int h = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (h == -1)
        NET_SOCKET_THROW(errno, "net::Socket::create");
    // The old handle is closed only once the new socket exists, so a failed create leaves the
    // socket unchanged.
    if (m_handle != -1)
        ::close(m_handle);
    m_handle = h;
    // A fresh descriptor has no send or receive bound, so both caches are 0 rather than unknown.
    m_receiveTimeoutMs = 0;
    m_sendTimeoutMs = 0;
}

void Socket::connect(const SocketAddress& address)
{
    if (m_handle == -1)
        NET_SOCKET_THROW(EBADF, "net::Socket::connect");
    // The socket is non-blocking only for the connect, so that poll can bound it: 5 seconds become
    // a 5000 ms wait.
    setBlocking(m_handle, false);
    bool connected = false;
    int error = 0;
    const sockaddr_in& sa = address.sockaddr();
    if (::connect(m_handle, reinterpret_cast<const ::sockaddr*>(&sa), sizeof(sa)) == 0) {
        connected = true;
    } else if (errno == EINPROGRESS) {
        pollfd p = {m_handle, POLLOUT, 0};
        int n;
        do {
            n = ::poll(&p, 1, connectTimeoutSeconds * 1000);
        } while (n == -1 && errno == EINTR);
        if (n == 1) {
            // Writable also means "failed" here; the socket's error tells which.
            error = pendingError(m_handle);
            connected = error == 0;
        } else {
            // On a time-out, the error is the socket's pending error, usually 0; a failing poll
            // gives its own errno.
            error = n == 0 ? pendingError(m_handle) : errno;
        }
    } else {
        error = errno;
    }
    // Blocking mode is restored on every path before the throw, because later sends and receives
    // rely on the socket options, not on O_NONBLOCK.
    setBlocking(m_handle, true);
    if (!connected)
        NET_SOCKET_THROW(error, "net::Socket::connect");
}

void Socket::bind(const SocketAddress& address)
{
    const sockaddr_in& sa = address.sockaddr();
    if (::bind(m_handle, reinterpret_cast<const ::sockaddr*>(&sa), sizeof(sa)) != 0)
        NET_SOCKET_THROW(errno, "net::Socket::bind");
}

void Socket::listen(int backlog)
{
    if (::listen(m_handle, backlog) != 0)
        NET_SOCKET_THROW(errno, "net::Socket::listen");
}

Socket Socket::accept(int timeoutSeconds)
{
    // A negative bound skips the wait and blocks in accept; otherwise waitFor raises if no
    // connection comes within timeoutSeconds * 1000 ms.
    if (timeoutSeconds >= 0)
        waitFor(POLLIN, timeoutSeconds * 1000, "net::Socket::accept", __LINE__);
    int h;
    do {
        h = ::accept4(m_handle, nullptr, nullptr, SOCK_CLOEXEC);
    } while (h == -1 && errno == EINTR);
    if (h == -1)
        NET_SOCKET_THROW(errno, "net::Socket::accept");
    // The new Socket starts with both bounds marked unknown (-1), so its first send or receive
    // sets the option.
    return Socket(h);
}

SocketAddress Socket::getAddress() const
{
    SocketAddress address;
    socklen_t len = sizeof(sockaddr_in);
    // getsockname writes directly into the address's sockaddr_in; the valid flag from the default
    // constructor stays true.
    if (::getsockname(m_handle, reinterpret_cast<::sockaddr*>(&address.sockaddr()), &len) != 0)
        NET_SOCKET_THROW(errno, "net::Socket::getAddress");
    return address;
}

SocketAddress Socket::getPeerAddress() const
{
    SocketAddress address;
    socklen_t len = sizeof(sockaddr_in);
    if (::getpeername(m_handle, reinterpret_cast<::sockaddr*>(&address.sockaddr()), &len) != 0)
        NET_SOCKET_THROW(errno, "net::Socket::getPeerAddress");
    return address;
}

bool Socket::waitFor(short events, int timeoutMs, const char* function, int line)
{
    pollfd p = {m_handle, events, 0};
    int n;
    do {
        n = ::poll(&p, 1, timeoutMs);
    } while (n == -1 && errno == EINTR);
    // The time-out carries the pending error, which is 0 unless the socket failed during the wait.
    if (n == 0)
        throw SocketException(pendingError(m_handle), function, line);
    // A failing poll does not raise by itself: the call that follows reports the fault.
    return n > 0;
}

// The bound of a wait is kept in the socket itself (SO_RCVTIMEO, SO_SNDTIMEO), so that a
// piece of a transfer costs one system call; the option is set only when the bound changes.
void Socket::applyTimeout(int option, int& current, int timeoutMs, const char* function)
{
    int wanted = timeoutMs < 0 ? 0 : timeoutMs; // 0: no bound
    if (current == wanted)
        return;
    timeval tv;
    // Milliseconds are split for timeval, so 2500 gives 2 s and 500000 µs.
    tv.tv_sec = wanted / 1000;
    tv.tv_usec = (wanted % 1000) * 1000;
    if (::setsockopt(m_handle, SOL_SOCKET, option, &tv, sizeof(tv)) != 0)
        throw SocketException(errno, function, __LINE__);
    // The cache is updated only after a successful setsockopt, so a failed call is tried again
    // next time.
    current = wanted;
}

int Socket::send(const void* data, int length, int timeoutSeconds)
{
    if (m_handle == -1)
        NET_SOCKET_THROW(EBADF, "net::Socket::send");
    const char* p = static_cast<const char*>(data);
    int sent = 0;
    // An empty send only waits for the socket to become writable, and only when a bound is given.
    if (length == 0) {
        if (timeoutSeconds >= 0)
            waitFor(POLLOUT, timeoutSeconds * 1000, "net::Socket::send", __LINE__);
        return 0;
    }
    // -1 stays -1 (no bound), and 3 seconds become 3000 ms.
    const int timeoutMs = timeoutSeconds < 0 ? -1 : timeoutSeconds * 1000;
    // A bound of 0 seconds: only what the socket takes at once.
    int flags = MSG_NOSIGNAL | (timeoutMs == 0 ? MSG_DONTWAIT : 0);
    // With MSG_DONTWAIT the flag overrides the stored option, which is left alone; a negative
    // bound still calls applyTimeout, which sets the option to 0 if an earlier bound remains.
    if (timeoutMs != 0)
        applyTimeout(SO_SNDTIMEO, m_sendTimeoutMs, timeoutMs, "net::Socket::send");
    while (sent < length) {
        // MSG_NOSIGNAL: a peer that reset the connection must give an error, not SIGPIPE.
        ssize_t n = ::send(m_handle, p + sent, static_cast<size_t>(length - sent), flags);
        if (n == -1) {
            if (errno == EINTR)
                continue;
            // EAGAIN means the send bound ran out or, with MSG_DONTWAIT, the buffer was full; both
            // raise as a time-out, and the number of bytes already sent is lost.
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                throw SocketException(pendingError(m_handle), "net::Socket::send", __LINE__);
            NET_SOCKET_THROW(errno, "net::Socket::send");
        }
        sent += static_cast<int>(n);
    }
    return sent;
}

int Socket::recv(void* buffer, int size, int timeoutSeconds)
{
    return recvWithin(buffer, size, timeoutSeconds < 0 ? -1 : timeoutSeconds * 1000);
}

int Socket::recvWithin(void* buffer, int size, int timeoutMs)
{
    if (m_handle == -1)
        NET_SOCKET_THROW(EBADF, "net::Socket::recv");
    // A negative size reads as 0, and the receive then returns 0 as a closed peer would.
    const size_t want = static_cast<size_t>(size < 0 ? 0 : size);
    int flags = timeoutMs == 0 ? MSG_DONTWAIT : 0;
    // As in send: a 0 ms bound uses MSG_DONTWAIT, and a negative one clears any stored bound.
    if (timeoutMs != 0)
        applyTimeout(SO_RCVTIMEO, m_receiveTimeoutMs, timeoutMs, "net::Socket::recv");
    ssize_t n;
    do {
        n = ::recv(m_handle, buffer, want, flags);
    } while (n == -1 && errno == EINTR);
    if (n == -1) {
        // The bound ran out: a time-out, reported with the socket's pending error (usually 0).
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            throw SocketException(pendingError(m_handle), "net::Socket::recv", __LINE__);
        NET_SOCKET_THROW(errno, "net::Socket::recv");
    }
    return static_cast<int>(n);
}

void Socket::close(bool hard)
{
    if (m_handle == -1)
        return;
    // The handle is released first, so the Socket is invalid even when the linger option fails and
    // the exception leaves.
    int h = release();
    if (hard) {
        // Linger on with 0 seconds makes close discard unsent data and reset the connection.
        linger l = {1, 0};
        if (::setsockopt(h, SOL_SOCKET, SO_LINGER, &l, sizeof(l)) != 0) {
            int error = errno;
            ::close(h);
            NET_SOCKET_THROW(error, "net::Socket::close");
        }
    }
    ::close(h);
}

// ---------------------------------------------------------------------------------------
// SocketLineReader

SocketLineReader::SocketLineReader(int receiveSize, bool endOfTextEndsLine)
    : m_endOfTextEndsLine(endOfTextEndsLine)
    , m_receive(static_cast<size_t>(receiveSize > 1 ? receiveSize : 1), 0)
{
}

SocketLineReader::Result SocketLineReader::readLine(Socket& socket, int timeoutSeconds, ax::String& line,
                                                    std::string& failure, const Trace& trace)
{
    line.clear();
    failure.clear();
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole line; each receive gets only the time that is left. When the
    // bound is negative, the deadline is never read.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds < 0 ? 0 : timeoutSeconds);
    size_t lf;
    for (;;) {
        lf = m_pending.find('\n');
        if (m_endOfTextEndsLine) {
            // An end-of-text byte ends the line as a line end would. The line end goes right
            // after it, so that a prompt or a reply that follows in the same read stays apart.
            size_t etx = m_pending.find(endOfText);
            // The compare skips an ETX already followed by CR LF, so rescanning the buffer on a
            // later pass adds no second pair. For example, "OK\x03>" becomes "OK\x03\r\n>" with lf
            // at etx + 2.
            if (etx != std::string::npos && etx < lf && m_pending.compare(etx + 1, 2, "\r\n") != 0) {
                m_pending.insert(etx + 1, "\r\n");
                lf = etx + 2;
            }
        }
        // A line end past maxLineLength does not count; the buffer is then longer than the limit,
        // and the next check drops it.
        if (lf != std::string::npos && lf <= maxLineLength)
            break;
        if (m_pending.size() > maxLineLength) {
            m_pending.clear();
            return TooLong;
        }
        if (trace) {
            trace("receive warning; insufficient data (" + std::to_string(m_pending.size()) + " bytes in response buf)");
            trace("receiving...");
        }
        int n;
        try {
            int waitMs = -1;
            if (timeoutSeconds >= 0) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                // A spent deadline gives 0 ms, which recvWithin turns into a non-blocking receive:
                // it still takes data already waiting and raises only when none is there.
                waitMs = left.count() > 0 ? static_cast<int>(left.count()) : 0;
            }
            n = socket.recvWithin(m_receive.data(), static_cast<int>(m_receive.size()), waitMs);
        } catch (const SocketException& e) {
            m_pending.clear();
            failure = e.what();
            return Failed;
        }
        if (trace)
            trace("received " + std::to_string(n) + " bytes");
        if (n == 0) {
            // The peer ended the connection; no line can follow.
            m_pending.clear();
            return Closed;
        }
        m_pending.append(m_receive.data(), static_cast<size_t>(n));
    }
    // For example, "220 ok\r\n" has lf 7; end 6 keeps "220 ok", and the erase removes all 8 bytes,
    // leaving what followed for the next call.
    size_t end = lf;
    if (end > 0)
        --end; // the carriage return of CR LF
    // A line ended by end-of-text has no carriage return of its own before the added CR LF,
    // so the byte dropped here is the CR that was added; the 0x03 stays in the line.
    line.reserve(end);
    for (size_t i = 0; i < end; ++i)
        line += widenByte(m_pending[i]);
    m_pending.erase(0, lf + 1);
    return Line;
}

// ---------------------------------------------------------------------------------------
// SocketBuf

SocketBuf::SocketBuf(Socket& socket)
    : m_socket(std::move(socket))
{
}

// Only the socket and the time-out pass over; bytes that other had read ahead or queued for output
// stay in other.
SocketBuf::SocketBuf(SocketBuf& other)
    : std::basic_streambuf<char>()
    , m_socket(std::move(other.m_socket))
    , m_timeout(other.m_timeout)
{
}

SocketBuf::~SocketBuf()
{
    closeSocket();
}

void SocketBuf::closeSocket()
{
    // Output is flushed before the graceful close. Errors from either step are swallowed, because
    // this also runs from the destructor.
    try {
        flush();
    } catch (const SocketException&) {
    }
    try {
        m_socket.close(false);
    } catch (const SocketException&) {
    }
    // Emptying the get area sends the next read to underflow, which finds the socket invalid and
    // returns end of file.
    setg(nullptr, nullptr, nullptr);
}

bool SocketBuf::allocate()
{
    if (m_block)
        return true;
    // One block of 2 * areaSize bytes: the first half is for input, the second for output.
    // new(nothrow) turns an allocation failure into false, which the callers report as eof.
    m_block.reset(new (std::nothrow) char[2 * areaSize]);
    if (!m_block)
        return false;
    // The get area starts empty, with all three pointers at the end of its half, so the first read
    // goes to underflow.
    setg(m_block.get(), m_block.get() + areaSize, m_block.get() + areaSize);
    setp(m_block.get() + areaSize, m_block.get() + 2 * areaSize);
    return true;
}

SocketBuf::int_type SocketBuf::underflow()
{
    if (gptr() && gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (!m_socket.isValid() || !allocate())
        return traits_type::eof();
    char* get = m_block.get();
    // One receive of at most 512 bytes, bounded by m_timeout. A time-out raises out of here rather
    // than returning eof, while 0 (peer closed) gives eof.
    int n = m_socket.recv(get, areaSize, m_timeout);
    if (n <= 0)
        return traits_type::eof();
    setg(get, get, get + n);
    return traits_type::to_int_type(*get);
}

int SocketBuf::flush()
{
    // There is nothing to send before allocate has run or while the put area is empty.
    if (!pbase() || pptr() == pbase())
        return 0;
    int pending = static_cast<int>(pptr() - pbase());
    int sent = m_socket.send(pbase(), pending, -1);
    // The area is reset only after send returns, so bytes stay queued if send raises.
    setp(m_block.get() + areaSize, m_block.get() + 2 * areaSize);
    return sent == pending ? 0 : -1;
}

SocketBuf::int_type SocketBuf::overflow(int_type ch)
{
    // eof asks only for a flush, as sync does.
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return flush() == 0 ? traits_type::not_eof(ch) : traits_type::eof();
    if (!allocate())
        return traits_type::eof();
    // A full area is sent before the new character is stored.
    if (pptr() == epptr() && flush() != 0)
        return traits_type::eof();
    char c = traits_type::to_char_type(ch);
    *pptr() = c;
    pbump(1);
    // LineFlush is set from the start, so each '\n' sends the line at once; a full area is sent as
    // well.
    if (((m_flags & LineFlush) && c == '\n') || pptr() == epptr()) {
        if (flush() != 0)
            return traits_type::eof();
    }
    return ch;
}

std::streamsize SocketBuf::xsputn(const char* s, std::streamsize n)
{
    std::streamsize written = 0;
    for (; written < n; ++written) {
        char c = s[written];
        // Line feeds, a missing put area and a full area go through overflow, so allocation and
        // line flushing happen in one place; other bytes are copied directly.
        if (c == '\n' || !pptr() || pptr() == epptr()) {
            if (traits_type::eq_int_type(overflow(traits_type::to_int_type(c)), traits_type::eof()))
                break;
        } else {
            *pptr() = c;
            pbump(1);
            // A full area goes out at once, as overflow sends it.
            if (pptr() == epptr() && flush() != 0) {
                // The byte was stored before the flush failed, so it counts as written.
                ++written;
                break;
            }
        }
    }
    return written;
}

SocketBuf::pos_type SocketBuf::seekoff(off_type offset, std::ios_base::seekdir dir,
                                       std::ios_base::openmode)
{
    // Only forward moves from the current position are served, by reading and dropping bytes,
    // which may receive from the socket. Other directions and negative offsets do nothing, and the
    // returned position is simply offset.
    if (dir == std::ios_base::cur) {
        for (off_type i = 0; i < offset; ++i) {
            if (traits_type::eq_int_type(sbumpc(), traits_type::eof()))
                break;
        }
    }
    return pos_type(offset);
}

int SocketBuf::sync()
{
    return flush();
}

// ---------------------------------------------------------------------------------------
// Streams

SocketInputStream::SocketInputStream(SocketBuf& source)
    : std::istream(nullptr)
    , m_buf(new SocketBuf(source))
{
    // The base is built with no buffer because m_buf does not exist yet; it is attached here, once
    // built.
    rdbuf(m_buf.get());
}

SocketInputStream::SocketInputStream(Socket& socket)
    : std::istream(nullptr)
    , m_buf(new SocketBuf(socket))
{
    rdbuf(m_buf.get());
}

SocketInputStream::~SocketInputStream()
{
    // Detaching before m_buf frees the buffer leaves the base holding no pointer to it.
    rdbuf(nullptr);
}

SocketOutputStream::SocketOutputStream(SocketBuf& source)
    : std::ostream(nullptr)
    , m_buf(new SocketBuf(source))
{
    rdbuf(m_buf.get());
}

SocketOutputStream::~SocketOutputStream()
{
    rdbuf(nullptr);
}

SocketIOStream::SocketIOStream(SocketBuf& source)
    : std::iostream(nullptr)
    , m_buf(new SocketBuf(source))
{
    rdbuf(m_buf.get());
}

SocketIOStream::~SocketIOStream()
{
    rdbuf(nullptr);
}

} // namespace net
