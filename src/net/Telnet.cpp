#include "net/Telnet.h"

#include <rlog/rlog.h>
#include <rlog/RLogChannel.h>

#include <chrono>

namespace net {

namespace {

rlog::RLogChannel* controlChannel = RLOG_CHANNEL("debug/telnet/control");
rlog::RLogChannel* errorChannel = RLOG_CHANNEL("debug/telnet/error");

std::string narrow(const ax::String& s)
{
    return ax::toUtf8(s);
}

wchar_t widenByte(char c)
{
    unsigned char b = static_cast<unsigned char>(c);
    return b < 0x80 ? static_cast<wchar_t>(b) : static_cast<wchar_t>(0xFF00u | b);
}

long leadingNumber(const ax::String& line)
{
    long v = 0;
    for (size_t i = 0; i < line.size() && line[i] >= L'0' && line[i] <= L'9' && i < 9; ++i)
        v = v * 10 + (line[i] - L'0');
    return v;
}

} // namespace

Telnet::Telnet()
    : m_receive(static_cast<size_t>(defaultBufferSize), 0)
{
}

Telnet::~Telnet()
{
    if (m_connected)
        close();
}

bool Telnet::connect(const SocketAddress& address)
{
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
    rLog(controlChannel, line ? "send '%s'" : "send data '%s'", narrow(shown).c_str());
    std::string bytes;
    try {
        bytes = line ? (text + L"\r\n").toString() : text.toString();
    } catch (const std::exception&) {
        rLog(errorChannel, line ? "error sending '%s'" : "error sending data '%s'", narrow(shown).c_str());
        return false;
    }
    try {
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
    if (hasLineBreak(line)) {
        rLog(errorChannel, "refusing to send '%s': it holds a line break or NUL", narrow(shown).c_str());
        return false;
    }
    return sendBytes(line, shown, true);
}

bool Telnet::sendData(const ax::String& text)
{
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
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(m_timeout < 0 ? 0 : m_timeout);
    size_t lf;
    for (;;) {
        lf = m_response.find('\n');
        // An end-of-text byte ends the line as a line end would. The line end goes right
        // after it, so that a prompt or a reply that follows in the same read stays apart.
        size_t etx = m_response.find(endOfText);
        if (etx != std::string::npos && etx < lf && m_response.compare(etx + 1, 2, "\r\n") != 0) {
            m_response.insert(etx + 1, "\r\n");
            lf = etx + 2;
        }
        if (lf != std::string::npos && lf <= Ftp::maxLineLength)
            break;
        if (m_response.size() > Ftp::maxLineLength) {
            m_response.clear();
            rLog(errorChannel, "receive error; reply line longer than %zu bytes", Ftp::maxLineLength);
            close();
            return false;
        }
        rLog(controlChannel, "receive warning; insufficient data (%d bytes in response buf)",
             static_cast<int>(m_response.size()));
        rLog(controlChannel, "receiving...");
        int n;
        try {
            int waitMs = -1;
            if (m_timeout >= 0) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                waitMs = left.count() > 0 ? static_cast<int>(left.count()) : 0;
            }
            n = m_socket.recvWithin(m_receive.data(), m_bufferSize - 1, waitMs);
        } catch (const SocketException& e) {
            m_response.clear();
            rLog(errorChannel, "receive error; socket exception '%s'", e.what());
            close();
            return false;
        }
        rLog(controlChannel, "received %d bytes", n);
        if (n == 0) {
            m_response.clear();
            rLog(errorChannel, "receive error; connection closed by the device");
            close();
            return false;
        }
        m_response.append(m_receive.data(), static_cast<size_t>(n));
    }
    size_t end = lf;
    if (end > 0)
        --end;
    // A line ended by end-of-text has no carriage return of its own before the added CR LF,
    // so the byte dropped here is the CR that was added; the 0x03 stays in the line.
    line.reserve(end);
    for (size_t i = 0; i < end; ++i)
        line += widenByte(m_response[i]);
    m_response.erase(0, lf + 1);
    rLog(controlChannel, "received reply '%s'", narrow(line).c_str());
    return true;
}

bool Telnet::getReply(Ftp::Reply& reply)
{
    ax::String line;
    if (!getNextResponse(line))
        return false;
    size_t prompt = line.find(L'>');
    if (prompt != ax::String::npos)
        line.erase(0, prompt + 1);
    ax::String text = line;
    if (line.size() > 3 && line[3] == L'-') {
        long number = leadingNumber(line);
        for (;;) {
            if (!getNextResponse(line))
                return false;
            text += L"\r\n";
            text += line;
            if (line.size() > 4 && line[3] == L' ' && line[4] == L'e' && leadingNumber(line) == number)
                break;
        }
    }
    reply.parse(text);
    m_lastReply = reply;
    return true;
}

} // namespace net
