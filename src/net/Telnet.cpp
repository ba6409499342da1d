/*
 * Runs a line-oriented command session with a device over one Socket. connect opens the socket;
 * send, sendData and the raw sendBytes write to it; getReply reads reply lines through a
 * SocketLineReader that also ends a line after an end-of-text byte. Any send or receive error on
 * the socket is logged and closes the connection, so m_connected is false afterwards. Multi-line
 * replies are gathered until their closing line, handed to Ftp::Reply::parse and kept as the last
 * reply.
 */
#include "net/Telnet.h"

#include <rlog/rlog.h>
#include <rlog/RLogChannel.h>

namespace net {

namespace {

rlog::RLogChannel* controlChannel = RLOG_CHANNEL("debug/telnet/control");
rlog::RLogChannel* errorChannel = RLOG_CHANNEL("debug/telnet/error");

// Used only to turn text into log arguments.
std::string narrow(const ax::String& s)
{
    return ax::toUtf8(s);
}

} // namespace

// Receives at most defaultBufferSize - 1 bytes at a time, and end-of-text bytes end reply lines.
Telnet::Telnet()
    : m_lines(defaultBufferSize - 1, true)
{
}

Telnet::~Telnet()
{
    if (m_connected)
        close();
}

bool Telnet::connect(const SocketAddress& address)
{
    // An open connection is closed hard before a new socket is created.
    if (m_connected)
        close();
    try {
        m_socket.create();
        m_socket.connect(address);
        m_connected = true;
        return true;
    } catch (const SocketException& e) {
        rLog(errorChannel, "error connecting to %s:%d: %s", narrow(address.getHost()).c_str(),
             address.port(), e.what());
        // On failure the new socket is closed hard too, so no half-opened descriptor remains; the
        // exception text goes only to the log.
        try {
            m_socket.close(true);
        } catch (const SocketException&) {
        }
        return false;
    }
}

void Telnet::close()
{
    try {
        m_socket.close(true);
    } catch (const SocketException&) {
    }
    m_connected = false;
}

bool Telnet::sendBytes(const ax::String& text, const ax::String& shown, bool line)
{
    if (!m_connected)
        return false;
    // shown is logged while text is sent, so secrets hidden by the caller stay out of the log.
    rLog(controlChannel, line ? "send '%s'" : "send data '%s'", narrow(shown).c_str());
    std::string bytes;
    try {
        // A line gets CR LF appended before conversion; text that cannot be converted is refused,
        // and the connection stays open.
        bytes = line ? (text + L"\r\n").toString() : text.toString();
    } catch (const std::exception&) {
        rLog(errorChannel, line ? "error sending '%s'" : "error sending data '%s'", narrow(shown).c_str());
        return false;
    }
    try {
        // m_timeout bounds each wait for the socket to take more bytes.
        m_socket.send(bytes.data(), static_cast<int>(bytes.size()), m_timeout);
        return true;
    } catch (const SocketException&) {
        rLog(errorChannel, line ? "error sending '%s'" : "error sending data '%s'", narrow(shown).c_str());
        close();
        return false;
    }
}

bool Telnet::send(const ax::String& line, const ax::String& secret)
{
    ax::String shown = hideSecrets(line, secret);
    // A line holding a line break is refused before anything is sent, so each call sends at most
    // one CR LF-ended line; the connection stays open.
    if (hasLineBreak(line)) {
        rLog(errorChannel, "refusing to send '%s': it holds a line break or NUL", narrow(shown).c_str());
        return false;
    }
    return sendBytes(line, shown, true);
}

bool Telnet::sendData(const ax::String& text)
{
    // Unlike send, this adds no CR LF and does not check for line breaks.
    return sendBytes(text, hideSecrets(text), false);
}

bool Telnet::sendBytes(const char* data, size_t size)
{
    if (!m_connected)
        return false;
    rLog(controlChannel, "send data (%zu bytes)", size);
    try {
        m_socket.send(data, static_cast<int>(size), m_timeout);
        return true;
    } catch (const SocketException&) {
        rLog(errorChannel, "error sending data (%zu bytes)", size);
        close();
        return false;
    }
}

bool Telnet::getNextResponse(ax::String& line)
{
    line.clear();
    if (!m_connected)
        return false;
    std::string failure;
    auto trace = [](const std::string& step) { rLog(controlChannel, "%s", step.c_str()); };
    // Every result except Line closes the connection, matching readLine, which drops its buffer on
    // those results.
    switch (m_lines.readLine(m_socket, m_timeout, line, failure, trace)) {
    case SocketLineReader::Line:
        rLog(controlChannel, "received reply '%s'", narrow(line).c_str());
        return true;
    case SocketLineReader::TooLong:
        rLog(errorChannel, "receive error; reply line longer than %zu bytes", Ftp::maxLineLength);
        break;
    case SocketLineReader::Failed:
        rLog(errorChannel, "receive error; socket exception '%s'", failure.c_str());
        break;
    case SocketLineReader::Closed:
        rLog(errorChannel, "receive error; connection closed by the device");
        break;
    }
    close();
    return false;
}

bool Telnet::getReply(Ftp::Reply& reply)
{
    ax::String line;
    if (!getNextResponse(line))
        return false;
    // Everything up to and including the first '>' is dropped, which removes a device prompt
    // echoed before the reply; later lines of a multi-line reply are not stripped.
    size_t prompt = line.find(L'>');
    if (prompt != ax::String::npos)
        line.erase(0, prompt + 1);
    ax::String text = line;
    // For example, "150-start" opens a multi-line reply numbered 150; lines are joined with CR LF
    // until one has a space fourth, an 'e' fifth and the number 150, as "150 end" does.
    if (line.size() > 3 && line[3] == L'-') {
        long number = replyLineNumber(line);
        for (;;) {
            if (!getNextResponse(line))
                return false;
            text += L"\r\n";
            text += line;
            if (line.size() > 4 && line[3] == L' ' && line[4] == L'e' && replyLineNumber(line) == number)
                break;
        }
    }
    reply.parse(text);
    // m_lastReply is set only when a whole reply was read.
    m_lastReply = reply;
    return true;
}

} // namespace net
