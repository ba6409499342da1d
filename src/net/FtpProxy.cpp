/*
 * Implements the per-device connection object and the registry that shares it. Each object owns
 * exactly one client, FTP or command line, chosen by the kind given to its constructor. Calls are
 * routed to that client, and most of them first check the object's LoggedIn bit. The registry maps
 * a key to a heap object and counts uses in the object's m_count: get adds one, release takes one
 * and deletes the object at zero, and close drops every use at once. All registry calls lock one
 * recursive mutex, so release and close can call remove while they already hold it.
 */
#include "net/FtpProxy.h"

#include <rlog/rlog.h>
#include <rlog/RLogChannel.h>

namespace net {

namespace {

// Registered for the device connections; what goes over them is logged by the clients.
rlog::RLogChannel* proxyChannel = RLOG_CHANNEL("debug/ftp/proxy");

// The one transfer type this object passes to the FTP client for downloads, uploads and input
// streams.
const Ftp::Type imageType(2, 0);

} // namespace

FtpProxyObject::FtpProxyObject(int kind)
    : m_kind(kind)
{
    // Any kind other than KindFtp gets the command-line client, so exactly one of m_ftp and
    // m_telnet is set; the methods that test one of them rely on this.
    if (kind == KindFtp)
        m_ftp.reset(new Ftp(5120, 10, 100));
    else
        m_telnet.reset(new Telnet());
}

FtpProxyObject::~FtpProxyObject() = default;

bool FtpProxyObject::ftpReady()
{
    // File operations need both the FTP client and a completed login, so on a command-line object
    // they all return -1.
    return m_ftp && isLoggedIn();
}

bool FtpProxyObject::isLoggedIn()
{
    return m_state.test(LoggedIn);
}

int FtpProxyObject::login(const Ftp::LoginInfo& info)
{
    if (m_ftp) {
        // Returns 0 without touching the connection only while the bit is set and the client still
        // reports a connection; a dropped connection leads to a fresh login.
        if (isLoggedIn() && m_ftp->isConnected())
            return 0;
        // The FTP client's result is passed on, and only 0 marks the object logged in, so a
        // refused login (1) can simply be tried again.
        int result = m_ftp->login(info);
        if (result == 0)
            m_state.setBits(LoggedIn);
        return result;
    }
    if (isLoggedIn() && m_telnet->isConnected())
        return 0;
    // The command line has no login of its own: user, password and account are not used.
    if (!m_telnet->connect(info.getAddress()))
        return -1;
    m_state.setBits(LoggedIn);
    return 0;
}

void FtpProxyObject::logout()
{
    // Only an FTP login is ended here; a command-line object keeps its LoggedIn bit and its
    // connection.
    if (m_ftp && isLoggedIn()) {
        // The bit is cleared before QUIT goes out, so the object reads as logged out whatever quit
        // does.
        m_state.clearBits(LoggedIn);
        m_ftp->quit();
    }
}

int FtpProxyObject::release()
{
    --m_count;
    // Registry release deletes the object once the returned count is zero or less; a command-line
    // object is never disconnected here.
    if (m_count == 0 && m_ftp && isLoggedIn()) {
        m_state.clearBits(LoggedIn);
        m_ftp->quit();
    }
    return m_count;
}

ax::String FtpProxyObject::commandLine(const ax::String& command, const ax::String& channel)
{
    // Example: command "reset" with channel "2" gives "<2> site reset"; with an empty channel it
    // gives "site reset".
    if (channel.empty())
        return L"site " + command;
    return L"<" + channel + L"> site " + command;
}

int FtpProxyObject::siteCommand(const ax::String& command, Ftp::Reply& reply, const ax::String& channel,
                                const ax::String& secret)
{
    if (!isLoggedIn())
        return -1;
    // Over FTP the channel is not used; the client sends SITE with the command and fills reply.
    if (m_ftp)
        return m_ftp->site(command, reply, secret);
    if (hasLineBreak(command) || hasLineBreak(channel))
        return -1;
    // One line is sent and one reply read: a reply marked as failure maps to 1, and any send or
    // read failure maps to -1.
    if (!m_telnet->send(commandLine(command, channel), secret) || !m_telnet->getReply(reply))
        return -1;
    return reply.isFailure() ? 1 : 0;
}

int FtpProxyObject::sendSiteCommand(const ax::String& command, const ax::String& channel,
                                    const ax::String& secret)
{
    if (!isLoggedIn())
        return -1;
    if (m_ftp) {
        Ftp::Reply reply;
        // The reply is read into a local and dropped, so only the FTP client's result reaches the
        // caller.
        return m_ftp->site(command, reply, secret);
    }
    if (hasLineBreak(command) || hasLineBreak(channel))
        return -1;
    // Over the command line nothing is read back, so 0 only says the line went out.
    return m_telnet->send(commandLine(command, channel), secret) ? 0 : -1;
}

int FtpProxyObject::sendData(const ax::String& text)
{
    // sendData, sendBytes and sendCommand are command-line only: an FTP object has no m_telnet and
    // always gets -1.
    if (!m_telnet || !isLoggedIn())
        return -1;
    return m_telnet->sendData(text) ? 0 : -1;
}

int FtpProxyObject::sendBytes(const char* data, size_t size)
{
    if (!m_telnet || !isLoggedIn())
        return -1;
    return m_telnet->sendBytes(data, size) ? 0 : -1;
}

int FtpProxyObject::sendCommand(const ax::String& text, Ftp::Reply& reply)
{
    if (!m_telnet || !isLoggedIn())
        return -1;
    // The text goes out as it stands, with no "site" prefix and no channel, and any reply that
    // arrives, even a failure, returns 0.
    return m_telnet->sendData(text) && m_telnet->getReply(reply) ? 0 : -1;
}

int FtpProxyObject::deleteFile(const ax::String& path)
{
    return ftpReady() ? m_ftp->deleteFile(path) : -1;
}

int FtpProxyObject::changeDirectory(const ax::String& path)
{
    return ftpReady() ? m_ftp->changeDirectory(path) : -1;
}

int FtpProxyObject::allocate(unsigned int size)
{
    return ftpReady() ? m_ftp->allocate(size) : -1;
}

int FtpProxyObject::size(const ax::String& path, std::int64_t& size)
{
    return ftpReady() ? m_ftp->size(path, size) : -1;
}

int FtpProxyObject::abort()
{
    return ftpReady() ? m_ftp->abort() : -1;
}

int FtpProxyObject::download(const ax::String& remote, const ax::String& local)
{
    return ftpReady() ? m_ftp->download(remote, local, imageType) : -1;
}

int FtpProxyObject::upload(const ax::String& local, const ax::String& remote)
{
    // The client's current passive setting is passed on explicitly; the stream upload picks the
    // mode inside the client.
    return ftpReady() ? m_ftp->upload(local, remote, false, imageType, m_ftp->getPassive()) : -1;
}

int FtpProxyObject::uploadStream(std::istream& stream, std::int64_t size, const ax::String& remote)
{
    return ftpReady() ? m_ftp->upload(stream, size, remote, imageType) : -1;
}

int FtpProxyObject::list(const ax::String& path, std::vector<ax::String>& names)
{
    return ftpReady() ? m_ftp->list(path, names) : -1;
}

FtpInputStream* FtpProxyObject::openInputStream(const ax::String& remote)
{
    // Only the client's presence is checked here, not the login; the client itself returns null
    // when it is not connected or is already transferring.
    return m_ftp ? m_ftp->openInputStream(remote, imageType) : nullptr;
}

void FtpProxyObject::getLastReply(Ftp::Reply& reply) const
{
    // Exactly one client exists, so whichever branch is taken has a client to read the last reply
    // from.
    reply = m_ftp ? m_ftp->getLastReply() : m_telnet->getLastReply();
}

void FtpProxyObject::setTimeout(int seconds)
{
    // Timeouts apply only to the FTP client: a command-line object ignores the setting, and
    // getTimeout reports -1 for it.
    if (m_ftp)
        m_ftp->setTimeout(seconds);
}

int FtpProxyObject::getTimeout() const
{
    return m_ftp ? m_ftp->getTimeout() : -1;
}

bool FtpProxyObject::isTransferring() const
{
    return m_ftp && m_ftp->isTransferring();
}

bool FtpProxyObject::addListener(Ftp::Event* event)
{
    // A null event is refused here, before it reaches the client.
    return m_ftp && event && m_ftp->addListener(event);
}

bool FtpProxyObject::removeListener(Ftp::Event* event)
{
    return m_ftp && event && m_ftp->removeListener(event);
}

// ---------------------------------------------------------------------------------------
// Registry

FtpProxyRegistry& FtpProxyRegistry::instance()
{
    // Never destroyed: jobs may still release their uses while the program exits, and the
    // connections still registered then end with the process.
    static FtpProxyRegistry* registry = new FtpProxyRegistry();
    return *registry;
}

ax::String FtpProxyRegistry::makeKey(const SocketAddress& address)
{
    return ax::String::format(L"%s:%d", address.getHost().c_str(), address.port());
}

FtpProxyObject* FtpProxyRegistry::get(const ax::String& key, int kind)
{
    FtpProxyRegistry& r = instance();
    std::lock_guard<std::recursive_mutex> lock(r.m_mutex);
    // operator[] inserts a null entry for a new key, and the lines below fill it in; a later get
    // for an existing key ignores its kind.
    FtpProxyObject*& object = r.m_objects[key];
    if (!object) {
        object = new FtpProxyObject(kind);
        rLog(proxyChannel, "connection object for %s created", ax::toUtf8(key).c_str());
    }
    // Every get counts a use, the first one included, so each get needs exactly one matching
    // release.
    ++object->m_count;
    return object;
}

FtpProxyObject* FtpProxyRegistry::find(const ax::String& key)
{
    FtpProxyRegistry& r = instance();
    std::lock_guard<std::recursive_mutex> lock(r.m_mutex);
    auto it = r.m_objects.find(key);
    // No use is counted here, so the pointer stays valid only while some other caller still holds
    // a use of the key.
    return it == r.m_objects.end() ? nullptr : it->second;
}

bool FtpProxyRegistry::release(const ax::String& key)
{
    FtpProxyRegistry& r = instance();
    std::lock_guard<std::recursive_mutex> lock(r.m_mutex);
    auto it = r.m_objects.find(key);
    if (it == r.m_objects.end())
        return false;
    // remove locks the same recursive mutex again from this thread, which is why the mutex must be
    // re-entrant.
    if (it->second->release() <= 0)
        remove(key);
    return true;
}

bool FtpProxyRegistry::close(const ax::String& key)
{
    FtpProxyRegistry& r = instance();
    std::lock_guard<std::recursive_mutex> lock(r.m_mutex);
    auto it = r.m_objects.find(key);
    if (it == r.m_objects.end())
        return false;
    // Each release before the last one only lowers the count; the one that reaches zero sends QUIT
    // for a logged-in FTP object.
    while (it->second->getCount() > 0)
        it->second->release();
    remove(key);
    return true;
}

void FtpProxyRegistry::remove(const ax::String& key)
{
    FtpProxyRegistry& r = instance();
    std::lock_guard<std::recursive_mutex> lock(r.m_mutex);
    auto it = r.m_objects.find(key);
    if (it == r.m_objects.end())
        return;
    FtpProxyObject* object = it->second;
    r.m_objects.erase(it);
    // Deleting the object also destroys its client, through the unique_ptr members.
    delete object;
    rLog(proxyChannel, "connection object for %s removed", ax::toUtf8(key).c_str());
}

} // namespace net
