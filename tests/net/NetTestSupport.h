#pragma once
// Small peers and recorders made by the net tests themselves.

#include "net/Ftp.h"
#include "net/Socket.h"

#include <rlog/RLogChannel.h>
#include <rlog/RLogNode.h>
#include <rlog/rlog.h>

#include <sys/socket.h>

#include <chrono>
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

// A listening socket on 127.0.0.1 with a port of the system's choosing.
inline net::Socket listenLocal(int& port)
{
    net::Socket s;
    s.create();
    s.bind(net::SocketAddress(ax::String(L"127.0.0.1"), 0));
    s.listen(4);
    port = s.getAddress().port();
    return s;
}

inline net::SocketAddress local(int port)
{
    return net::SocketAddress(ax::String(L"127.0.0.1"), port);
}

// A peer that follows a script on one connection: it sends the greeting, then for each
// command line it receives sends the next answer. An answer may be split with "|" into
// pieces sent apart, to make one reply line arrive in several reads. The peer records every
// line it received. An answer "<hang>" stops answering until the client goes; an answer
// ending in "<close>" is sent and the connection closed.
class ScriptedPeer {
public:
    // hook, when given, sees each received line on the peer's thread before it is answered.
    ScriptedPeer(std::string greeting, std::vector<std::string> answers,
                 std::function<void(const std::string&)> hook = nullptr)
        : m_greeting(std::move(greeting))
        , m_answers(std::move(answers))
        , m_hook(std::move(hook))
    {
        m_listener = listenLocal(m_port);
        m_thread = std::thread([this] { run(); });
    }

    ~ScriptedPeer()
    {
        // Wakes an accept that still waits; closing alone would not.
        ::shutdown(m_listener.handle(), SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
    }

    int port() const { return m_port; }
    net::SocketAddress address() const { return local(m_port); }

    std::vector<std::string> received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

    // Waits (bounded) until the client closed the connection and returns the lines.
    std::vector<std::string> receivedWhenDone()
    {
        if (m_thread.joinable())
            m_thread.join();
        return received();
    }

private:
    void sendPieces(net::Socket& s, const std::string& answer)
    {
        size_t start = 0;
        for (;;) {
            size_t bar = answer.find('|', start);
            std::string piece = answer.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            if (!piece.empty())
                s.send(piece.data(), static_cast<int>(piece.size()), 5);
            if (bar == std::string::npos)
                break;
            // Gives the client the time to read the first piece on its own.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            start = bar + 1;
        }
    }

    void run()
    {
        try {
            net::Socket s = m_listener.accept(10);
            sendPieces(s, m_greeting);
            std::string pending;
            size_t next = 0;
            char buf[4096];
            for (;;) {
                int n = s.recv(buf, sizeof(buf), 10);
                if (n <= 0)
                    return;
                pending.append(buf, static_cast<size_t>(n));
                size_t lf;
                while ((lf = pending.find("\r\n")) != std::string::npos) {
                    {
                        std::lock_guard<std::mutex> lock(m_mutex);
                        m_received.push_back(pending.substr(0, lf));
                    }
                    if (m_hook)
                        m_hook(pending.substr(0, lf));
                    pending.erase(0, lf + 2);
                    if (next < m_answers.size()) {
                        const std::string& a = m_answers[next++];
                        if (a == "<hang>")
                            continue;
                        const std::string closing = "<close>";
                        if (a.size() >= closing.size() && a.compare(a.size() - closing.size(), closing.size(), closing) == 0) {
                            sendPieces(s, a.substr(0, a.size() - closing.size()));
                            s.close(false);
                            return;
                        }
                        sendPieces(s, a);
                    }
                }
            }
        } catch (const net::SocketException&) {
        }
    }

    std::string m_greeting;
    std::vector<std::string> m_answers;
    std::function<void(const std::string&)> m_hook;
    net::Socket m_listener;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_received;
};

// Everything the client reports, in order, as short texts.
class RecordingEvent : public net::Ftp::Event {
public:
    std::vector<std::string> events;
    std::vector<std::string> errors;
    std::vector<std::string> commands;
    std::function<void(int)> onPiece;
    std::uint64_t sent = 0;
    std::uint64_t received = 0;
    int largestPiece = 0;

    void onError(const char* message, const char* file, const char* function, int line) override
    {
        errors.push_back(std::string(function) + ": " + message);
        events.push_back("error");
    }
    void onBytesSent(const char*, int count) override
    {
        sent += static_cast<std::uint64_t>(count);
        largestPiece = std::max(largestPiece, count);
    }
    void onBytesReceived(const char*, int count) override
    {
        received += static_cast<std::uint64_t>(count);
        largestPiece = std::max(largestPiece, count);
        if (onPiece)
            onPiece(count);
    }
    void onReceiveStart() override { events.push_back("receiveStart"); }
    void onReceiveEnd(std::uint64_t total) override { events.push_back("receiveEnd " + std::to_string(total)); }
    void onDownloadStart(const ax::String&, const ax::String&, unsigned int) override { events.push_back("downloadStart"); }
    void onDownloadEnd(const ax::String&, const ax::String&, unsigned int) override { events.push_back("downloadEnd"); }
    void onUploadStart(const ax::String&, const ax::String&, unsigned int) override { events.push_back("uploadStart"); }
    void onUploadEnd(const ax::String&, const ax::String&, unsigned int) override { events.push_back("uploadEnd"); }
    void onCommand(const ax::String& command) override { commands.push_back(ax::toUtf8(command)); }
};

// Collects what the net module logs.
class LogCapture : public rlog::RLogNode {
public:
    LogCapture()
    {
        for (const char* c : {"debug/ftp/control", "debug/ftp/data", "debug/ftp/proxy", "debug/telnet/control",
                              "debug/telnet/error"})
        {
            rlog::RLogChannel* channel = rlog::GetComponentChannel("net", c);
            addPublisher(channel);
            channel->isInterested(this, true);
        }
    }
    ~LogCapture() override { clear(); }

    void publish(const rlog::RLogData& data) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text += data.msg;
        m_text += '\n';
    }

    std::string text()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }

private:
    std::mutex m_mutex;
    std::string m_text;
};

} // namespace nettest
