#pragma once
// The TCP layer under the FTP and Telnet clients: IPv4 addresses, a socket handle with a
// bounded connect and optional time-outs on every send and receive, the reader of the
// clients' reply lines, and a stream buffer over a socket through which a file can be read
// from an FTP data connection.
//
// Every failure raises net::SocketException; the clients above catch it at each network
// operation, log it, report it and close their connection.

#include "ax/Exception.h"
#include "ax/String.h"

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace net {

// A socket failure or time-out. The message is "[winsock] %d" with the system error number
// read at the moment of failure (0 after a plain time-out); the function field names the
// failing operation.
class SocketException : public ax::Exception {
public:
    using ax::Exception::Exception;
    SocketException(int error, const char* function, int line);
};

// An IPv4 address and port, as the system's sockaddr_in holds them.
class SocketAddress {
public:
    // Any address (0.0.0.0), port 0: the local end of a listening socket.
    SocketAddress();
    // A dotted address is used as is; another host name is looked up, and when it cannot be
    // resolved the address is 255.255.255.255 and isValid() is false.
    SocketAddress(const ax::String& host, int port);

    // Address 0, port 0, not valid: the starting value of an address parsed from a reply.
    void clear();
    // The address in network order; marks the address valid.
    void setAddress(std::uint32_t ipv4);
    void setPort(int port);

    ax::String getHost() const;
    // The port in network order.
    std::uint16_t getPort() const { return m_addr.sin_port; }
    // The port in host order.
    int port() const { return ntohs(m_addr.sin_port); }
    // The address in network order.
    std::uint32_t getAddress() const { return m_addr.sin_addr.s_addr; }
    bool isValid() const { return m_valid; }

    const sockaddr_in& sockaddr() const { return m_addr; }
    sockaddr_in& sockaddr() { return m_addr; }

private:
    sockaddr_in m_addr;
    bool m_valid;
};

class Socket {
public:
    // How long connect waits for the peer.
    static constexpr int connectTimeoutSeconds = 5;

    Socket() = default;
    explicit Socket(int handle) : m_handle(handle) {}
    Socket(Socket&& other) noexcept
        : m_receiveTimeoutMs(other.m_receiveTimeoutMs)
        , m_sendTimeoutMs(other.m_sendTimeoutMs)
        , m_handle(other.release())
    {
    }
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    // Closes a valid socket hard.
    ~Socket();

    void create();
    // Bounded connect: at most connectTimeoutSeconds; the socket is blocking again afterwards.
    void connect(const SocketAddress& address);
    void bind(const SocketAddress& address);
    void listen(int backlog);
    // Waits at most timeoutSeconds (-1: as long as it takes) for a connection.
    Socket accept(int timeoutSeconds);
    // The local end.
    SocketAddress getAddress() const;
    // The remote end.
    SocketAddress getPeerAddress() const;

    // Sends every byte; each wait for the socket to take more is bounded by the time-out
    // (-1: no bound). Returns length.
    int send(const void* data, int length, int timeoutSeconds);
    // One receive of up to size bytes; 0 when the peer closed the connection. The wait for
    // data is bounded by the time-out (-1: no bound); a time-out raises.
    int recv(void* buffer, int size, int timeoutSeconds);
    // The same with the bound in milliseconds, for callers that share one deadline across
    // several receives.
    int recvWithin(void* buffer, int size, int timeoutMs);

    // Hard: the peer sees a reset at once. Closing an invalid socket does nothing.
    void close(bool hard);

    bool isValid() const { return m_handle != -1; }
    int handle() const { return m_handle; }
    // Gives up the handle without closing it.
    int release()
    {
        int h = m_handle;
        m_handle = -1;
        return h;
    }

private:
    // False when poll itself failed; a time-out raises.
    bool waitFor(short events, int timeoutMs, const char* function, int line);
    void applyTimeout(int option, int& current, int timeoutMs, const char* function);

    // The bounds last set on the handle (0 none); -1 not known yet.
    int m_receiveTimeoutMs = -1;
    int m_sendTimeoutMs = -1;
    int m_handle = -1;
};

// A received byte as one character, without code-page conversion: 0x00 to 0x7F keep their
// value and 0x80 to 0xFF become U+FF80 to U+FFFF, as a sign-extended 16-bit character would.
inline wchar_t widenByte(char c)
{
    unsigned char b = static_cast<unsigned char>(c);
    return b < 0x80 ? static_cast<wchar_t>(b) : static_cast<wchar_t>(0xFF00u | b);
}

// The reply lines of a line-oriented peer (an FTP control connection, a device's command
// line). A line may come in several pieces; all of them share one time-out. What follows a
// line in the same read is kept for the next one.
class SocketLineReader {
public:
    enum Result {
        Line,
        // The peer sent more than maxLineLength bytes without a line end.
        TooLong,
        // The peer closed the connection before a whole line came.
        Closed,
        // The receive failed or the time-out ran out; failure holds the socket's message.
        Failed
    };

    // Lines longer than this end the connection: no device sends them, and buffering
    // without a bound would let a peer exhaust memory.
    static constexpr size_t maxLineLength = 65536;
    static constexpr char endOfText = 0x03;

    // Told of each receive a line waits for, so that the client traces it on its own channel;
    // may be empty.
    using Trace = std::function<void(const std::string& step)>;

    // receiveSize: at most this many bytes per receive. endOfTextEndsLine: a line also ends
    // right after an end-of-text byte (0x03), as a device's command line ends a reply.
    SocketLineReader(int receiveSize, bool endOfTextEndsLine);

    // Reads the next line within timeoutSeconds (-1: no bound). The line comes without its
    // last two bytes (CR LF), one character per byte (widenByte). On any result but Line
    // what was buffered is dropped; the caller closes the connection.
    Result readLine(Socket& socket, int timeoutSeconds, ax::String& line, std::string& failure,
                    const Trace& trace);
    // Drops what was received but not read yet: it has no meaning on the next connection.
    void clear() { m_pending.clear(); }

private:
    bool m_endOfTextEndsLine;
    std::string m_pending;
    std::vector<char> m_receive;
};

// Nothing to start on this system; one instance exists per program as the place where
// process-wide socket set-up belongs.
class Stub {
public:
    Stub();
};

// A stream buffer over a socket: 512 bytes of input, 512 of output, output flushed at each
// line feed. Reads wait as long as the system waits unless a time-out was set.
class SocketBuf : public std::basic_streambuf<char> {
public:
    enum : unsigned int { LineFlush = 1 };
    static constexpr int areaSize = 512;

    // Takes over the socket; the source becomes invalid.
    explicit SocketBuf(Socket& socket);
    // Takes over the other buffer's socket.
    explicit SocketBuf(SocketBuf& other);
    ~SocketBuf() override;

    // Bounds each receive (seconds; -1 no bound). A time-out raises SocketException out of
    // the stream operation, which the stream turns into its bad state.
    void setTimeout(int seconds) { m_timeout = seconds; }
    int getTimeout() const { return m_timeout; }
    // Flushes and closes the socket now (gracefully); later reads find the end of the data.
    void closeSocket();

protected:
    int_type overflow(int_type ch) override;
    int_type underflow() override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override;
    int sync() override;
    virtual bool allocate();

private:
    int flush();

    unsigned int m_flags = LineFlush;
    Socket m_socket;
    std::unique_ptr<char[]> m_block;
    int m_timeout = -1;
};

class SocketInputStream : public std::istream {
public:
    // The new stream's buffer takes over the source's socket.
    explicit SocketInputStream(SocketBuf& source);
    // The new stream's buffer takes over the socket.
    explicit SocketInputStream(Socket& socket);
    ~SocketInputStream() override;

    SocketBuf* socketBuf() { return m_buf.get(); }

private:
    std::unique_ptr<SocketBuf> m_buf;
};

class SocketOutputStream : public std::ostream {
public:
    explicit SocketOutputStream(SocketBuf& source);
    ~SocketOutputStream() override;

private:
    std::unique_ptr<SocketBuf> m_buf;
};

class SocketIOStream : public std::iostream {
public:
    explicit SocketIOStream(SocketBuf& source);
    ~SocketIOStream() override;

private:
    std::unique_ptr<SocketBuf> m_buf;
};

} // namespace net
