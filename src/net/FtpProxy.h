#pragma once
// The one connection object per device that every device job talks through, and the
// process-wide registry that shares it between the jobs of a device.
//
// The object hides whether the device is reached by FTP (kind 0) or by its command line
// (any other kind): it keeps the logged-in state, turns a device command into "SITE ..." or a
// "site ..." line, forwards file operations to the FTP client and counts the jobs using it.
// Results are the clients' (0 accepted, 1 refused, -1 failed); -1 at once when the object is
// not logged in or the operation needs the other kind of client.

#include "ax/UnaryState.h"
#include "net/Ftp.h"
#include "net/Telnet.h"

#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace net {

class FtpProxyObject {
public:
    enum : unsigned int { LoggedIn = 1 };
    enum Kind { KindFtp = 0, KindTelnet = 1 };

    explicit FtpProxyObject(int kind);
    virtual ~FtpProxyObject();
    FtpProxyObject(const FtpProxyObject&) = delete;
    FtpProxyObject& operator=(const FtpProxyObject&) = delete;

    int login(const Ftp::LoginInfo& info);
    void logout();
    // One use fewer; the last use of a logged-in FTP object ends its login with QUIT.
    int release();

    // A device command: "SITE " + command over FTP; over the command line the line
    // "<channel> site command" (or "site command" without a channel). secret names a part of
    // the command (a password) that must not be logged. A command holding CR, LF or NUL is
    // refused (-1) before anything is sent.
    int siteCommand(const ax::String& command, Ftp::Reply& reply, const ax::String& channel,
                    const ax::String& secret = ax::String());
    int sendSiteCommand(const ax::String& command, const ax::String& channel,
                        const ax::String& secret = ax::String());
    int sendData(const ax::String& text);
    // Command line only: bytes as they are (a file block); 0 sent, -1 otherwise.
    int sendBytes(const char* data, size_t size);
    int sendCommand(const ax::String& text, Ftp::Reply& reply);

    int deleteFile(const ax::String& path);
    int changeDirectory(const ax::String& path);
    int allocate(unsigned int size);
    int size(const ax::String& path, std::int64_t& size);
    int abort();
    int download(const ax::String& remote, const ax::String& local);
    int upload(const ax::String& local, const ax::String& remote);
    int uploadStream(std::istream& stream, std::int64_t size, const ax::String& remote);
    int list(const ax::String& path, std::vector<ax::String>& names);
    FtpInputStream* openInputStream(const ax::String& remote);

    void getLastReply(Ftp::Reply& reply) const;
    void setTimeout(int seconds);
    int getTimeout() const;
    bool isTransferring() const;
    bool addListener(Ftp::Event* event);
    bool removeListener(Ftp::Event* event);
    bool isLoggedIn();
    int getCount() const { return m_count; }
    int getKind() const { return m_kind; }

    // The clients, for callers that need more than the object forwards (tests, diagnostics).
    Ftp* ftp() { return m_ftp.get(); }
    Telnet* telnet() { return m_telnet.get(); }

private:
    friend class FtpProxyRegistry;

    bool ftpReady();
    static ax::String commandLine(const ax::String& command, const ax::String& channel);

    int m_count = 0;
    ax::UnaryStateT<unsigned int> m_state;
    int m_kind;
    std::unique_ptr<Ftp> m_ftp;
    std::unique_ptr<Telnet> m_telnet;
};

// Device connection objects keyed by "<dotted address>:<port>". Every operation runs under
// one re-entrant lock.
class FtpProxyRegistry {
public:
    // The object of the key, created with the kind when there is none; one use more. The first
    // user of a key fixes whether the device is reached by FTP or by its command line.
    static FtpProxyObject* get(const ax::String& key, int kind);
    // The object or null; the use count is not changed.
    static FtpProxyObject* find(const ax::String& key);
    // One use fewer; the last use deletes the object. True when the key existed.
    static bool release(const ax::String& key);
    // Drops every use (QUIT at the last) and deletes the object. True when the key existed.
    static bool close(const ax::String& key);
    static void remove(const ax::String& key);

    static ax::String makeKey(const SocketAddress& address);
    static ax::String makeKey(const Ftp::LoginInfo& info) { return makeKey(info.getAddress()); }

private:
    FtpProxyRegistry() = default;
    static FtpProxyRegistry& instance();

    std::recursive_mutex m_mutex;
    std::map<ax::String, FtpProxyObject*> m_objects;
};

} // namespace net
