#pragma once
// The line client for devices reached through their command line instead of FTP.
//
// Plain lines over TCP, no option negotiation. Replies follow the FTP convention with three
// differences the devices' command line needs: a prompt in front of a reply ("...>") is
// dropped, a multi-line reply ends with a line of the same number followed by " e", and an
// end-of-text byte (0x03) may end a reply in place of a line end.

#include "net/Ftp.h"
#include "net/Socket.h"

namespace net {

class Telnet {
public:
    static constexpr int defaultBufferSize = 5120;
    static constexpr char endOfText = SocketLineReader::endOfText;

    Telnet();
    virtual ~Telnet();
    Telnet(const Telnet&) = delete;
    Telnet& operator=(const Telnet&) = delete;

    bool connect(const SocketAddress& address);
    void close();
    // The line followed by CR LF. secret names a part of the line that must not be logged.
    // A line holding CR, LF or NUL is refused before anything is sent.
    bool send(const ax::String& line, const ax::String& secret = ax::String());
    // The text as it is, without a line end.
    bool sendData(const ax::String& text);
    // Bytes as they are (file blocks): no text conversion, which would turn bytes from 0x80
    // up into two.
    bool sendBytes(const char* data, size_t size);
    bool getNextResponse(ax::String& line);
    bool getReply(Ftp::Reply& reply);

    bool isConnected() const { return m_connected; }
    int getTimeout() const { return m_timeout; }
    void setTimeout(int seconds) { m_timeout = seconds; }
    const Ftp::Reply& getLastReply() const { return m_lastReply; }

private:
    bool sendBytes(const ax::String& text, const ax::String& shown, bool line);

    bool m_connected = false;
    Socket m_socket;
    int m_reserved = 100;
    int m_timeout = 10;
    SocketLineReader m_lines;
    Ftp::Reply m_lastReply;
};

} // namespace net
