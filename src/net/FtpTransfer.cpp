// The data side of the FTP client: data connections, transfers, endpoints and streams.

#include "net/Ftp.h"

#include "platform/Win32.h"

#include <rlog/rlog.h>
#include <rlog/RLogChannel.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace net {

namespace {

// Channel for the control-side log lines written by the transfer code in this file.
rlog::RLogChannel* controlChannel = RLOG_CHANNEL("debug/ftp/control");

// Pieces are small; a large stdio buffer turns many of them into one disk read or write.
const size_t fileBufferSize = 64 * 1024;
// How many bytes of upload pieces go out in one send.
const size_t sendBatchBytes = 256 * 1024;

// How long an aborted or failed transfer gives the peer to send its final reply.
const unsigned int failedTransferPauseMs = 1000;

// Converts wide text to UTF-8 for the printf-style log lines.
std::string narrow(const ax::String& s)
{
    return ax::toUtf8(s);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Endpoints

Ftp::File::~File()
{
    // Closes any open handle, so a File that goes out of scope never keeps its stream open.
    close();
}

bool Ftp::File::open(const ax::String& mode, const ax::String& path)
{
    // An earlier handle is closed and the failure flag reset, so a reused File reports only on its
    // new file.
    close();
    m_failed = false;
    // Converting the path or mode can throw; a path that cannot be converted counts as a file that
    // will not open.
    try {
        m_file = std::fopen(path.toString().c_str(), mode.toString().c_str());
    } catch (const std::exception&) {
        m_file = nullptr;
    }
    // setvbuf must come before the first read or write on the stream, hence it runs right after
    // opening.
    if (m_file)
        std::setvbuf(m_file, nullptr, _IOFBF, fileBufferSize);
    return m_file != nullptr;
}

void Ftp::File::attach(FILE* handle)
{
    close();
    m_failed = false;
    // The File takes over the handle and closes it with fclose, so the caller must not close it as
    // well.
    m_file = handle;
    if (m_file)
        std::setvbuf(m_file, nullptr, _IOFBF, fileBufferSize);
}

bool Ftp::File::close()
{
    if (!m_file)
        return false;
    // fclose flushes buffered data, so a write error can first appear here; it sets m_failed, and
    // download checks both the result and the flag.
    bool ok = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!ok)
        m_failed = true;
    return ok;
}

long long Ftp::File::tell() const
{
    // ftello and fseeko work on off_t, so offsets beyond 32 bits work where off_t is 64 bits; -1
    // means nothing is open.
    return m_file ? static_cast<long long>(ftello(m_file)) : -1;
}

bool Ftp::File::seek(long long offset, int origin)
{
    return m_file && fseeko(m_file, static_cast<off_t>(offset), origin) == 0;
}

void Ftp::File::write(const char* buffer, int count)
{
    if (!m_file || count <= 0)
        return;
    // write returns nothing: a short write only sets m_failed, which callers check once the
    // transfer has ended.
    if (std::fwrite(buffer, 1, static_cast<size_t>(count), m_file) != static_cast<size_t>(count))
        m_failed = true;
}

void Ftp::File::read(char* buffer, int size, int& count)
{
    count = 0;
    if (!m_file || size <= 0)
        return;
    count = static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(size), m_file));
    // A count of 0 means end of file unless ferror says otherwise, and only the error case marks
    // the file as failed.
    if (count == 0 && std::ferror(m_file))
        m_failed = true;
}

void Ftp::InputStream::read(char* buffer, int size, int& count)
{
    count = 0;
    if (!m_buf || size <= 0)
        return;
    // sgetn returns fewer bytes than asked for only at the end of the buffer; a count of 0 ends
    // sendData's reading.
    count = static_cast<int>(m_buf->sgetn(buffer, size));
}

void Ftp::OutputStream::write(const char* buffer, int count)
{
    // Each byte becomes one character through widenByte, so the listing is collected byte by byte
    // without any decoding.
    for (int i = 0; i < count; ++i)
        m_text += widenByte(buffer[i]);
}

bool Ftp::OutputStream::nextLine(ax::String& line)
{
    if (m_separator.empty())
        return false;
    // Only lines ended by the separator are returned. Example: text "a\r\nb" with separator "\r\n"
    // gives "a", then false, and "b" stays unread.
    size_t end = m_text.find(m_separator, m_pos);
    if (end == ax::String::npos)
        return false;
    line = m_text.substr(m_pos, end - m_pos);
    m_pos = end + m_separator.size();
    return true;
}

// ---------------------------------------------------------------------------------------
// Data connections

ax::String Ftp::buildTransferCommand(int kind, const ax::String& path)
{
    switch (kind) {
    case List:
        // With an empty path the listing commands go out without an argument, while the other
        // kinds always carry the path; an unknown kind yields an empty command, which openTransfer
        // treats as failure.
        return path.empty() ? ax::String(L"LIST") : L"LIST " + path;
    case NameList:
        return path.empty() ? ax::String(L"NLST") : L"NLST " + path;
    case Retrieve:
        return L"RETR " + path;
    case Store:
        return L"STOR " + path;
    case StoreUnique:
        return L"STOU " + path;
    case Append:
        return L"APPE " + path;
    default:
        return ax::String();
    }
}

// The restart step and the transfer command, common to both kinds of data connection.
bool Ftp::openTransfer(int kind, const ax::String& path, int offset)
{
    // REST is sent only when resuming, only for a kind that moves file data and only for a nonzero
    // offset; a failed REST stops before the transfer command is sent.
    if (m_resume && (kind == Retrieve || kind == Store || kind == Append) && offset != 0) {
        if (restart(offset) != 0)
            return false;
    }
    if (refuseArgument(path, "net::Ftp::openTransfer"))
        return false;
    ax::String cmd = buildTransferCommand(kind, path);
    Reply reply;
    if (cmd.empty() || !send(cmd) || !getReply(reply))
        return false;
    // Only a preliminary reply means the peer is going ahead with the data connection; a
    // completion or error reply here fails the open.
    return reply.isPreliminary();
}

bool Ftp::openActive(int kind, const ax::String& path, Socket& data, int offset)
{
    rLog(controlChannel, "%s opening active connection", where().c_str());
    Socket listener;
    SocketAddress local;
    try {
        listener.create();
        listener.bind(SocketAddress());
        local = listener.getAddress();
        // One waiting connection is all a transfer needs; a backlog of 0 would leave this
        // system no room for the handshake itself and make every data connection depend on
        // SYN cookies.
        listener.listen(1);
    } catch (const SocketException& e) {
        fireError(e.what(), "net::Ftp::openActive", __LINE__);
        return false;
    }
    // Raises to the caller when the control connection's address cannot be read; the
    // listening socket closes on the way out.
    SocketAddress announced = m_control.getAddress();
    // PORT announces this side's address on the control connection together with the listener's
    // port, so the device is told an interface it already reaches.
    announced.setPort(local.port());
    if (port(announced) != 0)
        return false;
    // The listener is already listening before PORT and the transfer command go out, so the
    // device's connection finds it waiting.
    if (!openTransfer(kind, path, offset))
        return false;

    // The data connection must come from the host we hold the control connection with: a
    // connection from anywhere else could feed or take the file.
    std::uint32_t expected = 0;
    try {
        expected = m_control.getPeerAddress().getAddress();
    } catch (const SocketException& e) {
        fireError(e.what(), "net::Ftp::openActive", __LINE__);
        return false;
    }
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once for every accept, so refused connections do not extend it.
    // Example: with m_timeout 10 and 4 seconds spent on a refused connection, the next accept
    // waits 6, and 0 once the deadline has passed; a negative timeout passes -1 each time.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(m_timeout < 0 ? 0 : m_timeout);
    for (;;) {
        try {
            int wait = -1;
            if (m_timeout >= 0) {
                auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - Clock::now()).count();
                wait = left > 0 ? static_cast<int>(left) : 0;
            }
            Socket incoming = listener.accept(wait);
            SocketAddress peer = incoming.getPeerAddress();
            if (peer.getAddress() == expected) {
                data = std::move(incoming);
                break;
            }
            // The refused socket closes when incoming goes out of scope, and the loop waits for
            // the next connection.
            rLog(controlChannel, "%s refused data connection from %s", where().c_str(),
                 narrow(peer.getHost()).c_str());
        } catch (const SocketException& e) {
            rLog(controlChannel, "%s no data connection: %s", where().c_str(), e.what());
            fireError(e.what(), "net::Ftp::openActive", __LINE__);
            return false;
        }
    }
    try {
        // Errors while closing the listener are ignored, since the data connection has already
        // been accepted.
        listener.close(false);
    } catch (const SocketException&) {
    }
    return true;
}

bool Ftp::openPasv(int kind, const ax::String& path, Socket& data, int offset)
{
    rLog(controlChannel, "%s opening passive connection", where().c_str());
    SocketAddress address;
    address.clear();
    // In passive mode the data connection is made before the transfer command; in active mode the
    // command comes first and the device connects afterward.
    if (pasv(address) != 0)
        return false;
    // Whatever host the reply names, the data goes to the peer of the control connection:
    // a reply naming another host would make us connect (and send the file) there.
    try {
        SocketAddress peer = m_control.getPeerAddress();
        if (peer.getAddress() != address.getAddress()) {
            rLog(controlChannel, "%s passive reply names %s; using %s", where().c_str(),
                 narrow(address.getHost()).c_str(), narrow(peer.getHost()).c_str());
        }
        // Only the host is replaced; the port from the reply is kept.
        address.setAddress(peer.getAddress());
        data.create();
        data.connect(address);
    } catch (const SocketException& e) {
        fireError(e.what(), "net::Ftp::openPasv", __LINE__);
        try {
            data.close(true);
        } catch (const SocketException&) {
        }
        return false;
    }
    return openTransfer(kind, path, offset);
}

bool Ftp::applyType(const Type& type)
{
    // With no type remembered, Type(0, 0) is assumed, so asking for that type first sends no TYPE
    // command.
    if (!m_type)
        m_type.reset(new Type(0, 0));
    // The remembered type changes only after the peer accepts the new one, so a refused TYPE is
    // asked for again next time.
    if (*m_type != type) {
        if (setType(type) != 0)
            return false;
        if (!m_type)
            m_type.reset(new Type());
        *m_type = type;
    }
    return true;
}

bool Ftp::receiveData(Socket& data, ITransferEventListener& endpoint)
{
    m_transferring = true;
    for (Event* e : m_listeners.items())
        e->onReceiveStart();
    bool ok = true;
    std::uint64_t total = 0;
    try {
        // Reading stops when recv returns 0 or an abort is flagged; the listeners see each block
        // before the endpoint gets it.
        int n = data.recv(m_data.data(), m_bufferSize, m_timeout);
        while (!m_abort && n > 0) {
            for (Event* e : m_listeners.items())
                e->onBytesReceived(m_data.data(), n);
            endpoint.write(m_data.data(), n);
            total += static_cast<std::uint64_t>(n);
            n = data.recv(m_data.data(), m_bufferSize, m_timeout);
        }
        // onReceiveEnd fires only when the loop ends without a socket error.
        for (Event* e : m_listeners.items())
            e->onReceiveEnd(total);
    } catch (const SocketException& e) {
        rLog(controlChannel, "%s error '%s' in receive data.", where().c_str(), e.what());
        fireError(e.what(), "net::Ftp::receiveData", __LINE__);
        // A socket error also closes the control connection and makes the receive fail.
        closeControl();
        ok = false;
    }
    m_transferring = false;
    // An abort fails the receive even if every byte arrived.
    return ok && !m_abort;
}

bool Ftp::sendData(ITransferEventListener& endpoint, Socket& data)
{
    m_transferring = true;
    rLog(controlChannel, "%s send data...", where().c_str());
    // Pieces are read one by one, each of the buffer size, but several go out in one send:
    // a system call per 5120 bytes costs more than the copy. Each piece still gets its own
    // onBytesSent once it is on its way.
    const size_t piece = static_cast<size_t>(m_bufferSize);
    // Example: a 5120-byte buffer gives 262144 / 5120 = 51 pieces per batch and a 261120-byte
    // staging area; a buffer of 256 KiB or more sends one piece at a time.
    const size_t perBatch = piece >= sendBatchBytes ? 1 : sendBatchBytes / piece;
    // The staging buffer only ever grows, so later uploads reuse it.
    if (m_staging.size() < perBatch * piece)
        m_staging.resize(perBatch * piece);
    std::vector<std::pair<size_t, int>> pieces;
    pieces.reserve(perBatch);
    bool ok = true;
    try {
        bool more = true;
        while (more && !m_abort) {
            size_t used = 0;
            pieces.clear();
            // A short read does not end a batch: filling goes on while a whole piece still fits,
            // and only a read of 0 marks the end of the data.
            while (!m_abort && m_staging.size() - used >= piece) {
                int count = 0;
                endpoint.read(m_staging.data() + used, m_bufferSize, count);
                if (count <= 0) {
                    more = false;
                    break;
                }
                pieces.emplace_back(used, count);
                used += static_cast<size_t>(count);
            }
            if (used == 0)
                break;
            // One send carries the whole batch, and the listeners hear about its pieces only after
            // that send.
            data.send(m_staging.data(), static_cast<int>(used), m_timeout);
            for (const auto& p : pieces) {
                for (Event* e : m_listeners.items())
                    e->onBytesSent(m_staging.data() + p.first, p.second);
            }
        }
    } catch (const SocketException& e) {
        rLog(controlChannel, "%s error '%s' in send data.", where().c_str(), e.what());
        fireError(e.what(), "net::Ftp::sendData", __LINE__);
        closeControl();
        ok = false;
    }
    m_transferring = false;
    if (m_abort) {
        rLog(controlChannel, "%s send data aborted.", where().c_str());
        return false;
    }
    return ok;
}

bool Ftp::transfer(ITransferEventListener& endpoint, int kind, const ax::String& path, const Type& type,
                   bool passive, int offset)
{
    if (!m_connected || m_transferring)
        return false;
    if (!applyType(type))
        return false;
    Socket data;
    bool opened = passive ? openPasv(kind, path, data, offset) : openActive(kind, path, data, offset);
    if (!opened) {
        try {
            data.close(true);
        } catch (const SocketException&) {
        }
        return false;
    }
    // Every kind numbered at or below Retrieve receives and every later kind sends, so the order
    // of the kind constants decides the direction.
    bool moved = kind <= Retrieve ? receiveData(data, endpoint) : sendData(endpoint, data);
    try {
        // The data connection is closed before the final reply is read.
        data.close(false);
    } catch (const SocketException&) {
    }
    Reply reply;
    if (moved)
        return getReply(reply) && reply.isCompletion();
    // The abort flag is cleared here, so one aborted transfer does not cancel the next.
    m_abort = false;
    if (m_connected) {
        // After a failure the pause gives the peer time to send its reply for the broken transfer;
        // reading it keeps it from being taken as the answer to the next command, and its content
        // is ignored.
        platform::sleepMs(failedTransferPauseMs);
        getReply(reply);
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Operations built on a transfer

int Ftp::download(const ax::String& remote, const ax::String& local, const Type& type)
{
    File file;
    std::string target;
    std::string temporary;
    try {
        target = local.toString();
    } catch (const std::exception&) {
        target.clear();
    }
    if (m_resume) {
        // Resuming continues the partial file itself.
        if (!target.empty())
            file.open(L"ab", local);
    } else if (!target.empty()) {
        // The data lands under a temporary name beside the target, so a failed download
        // never leaves a partial file under the real name or replaces a good one.
        std::filesystem::path p(target);
        // Example: local "/data/a.bin" gives the pattern "/data/.a.bin.XXXXXX", which mkstemp
        // fills in and creates.
        std::string pattern = (p.parent_path() / ("." + p.filename().string() + ".XXXXXX")).string();
        int fd = ::mkstemp(pattern.data());
        if (fd != -1) {
            // If fdopen fails, the descriptor is closed and the empty temporary file removed.
            FILE* f = ::fdopen(fd, "wb");
            if (f) {
                file.attach(f);
                temporary = pattern;
            } else {
                ::close(fd);
                ::unlink(pattern.c_str());
            }
        }
    }
    if (!file.isOpen()) {
        fireError("unable to open file for download", "net::Ftp::download", __LINE__);
        return -1;
    }
    // Seeking to the end makes the offset the length of a resumed partial file, and 0 for a new
    // temporary file.
    file.seek(0, SEEK_END);
    std::int64_t remoteSize = 0;
    // The result of SIZE is not checked; the size only feeds the start and end events, cut to 32
    // bits.
    size(remote, remoteSize);
    unsigned int size32 = static_cast<unsigned int>(remoteSize);
    for (Event* e : m_listeners.items())
        e->onDownloadStart(remote, local, size32);
    long long offset = file.tell();
    // When resuming, the offset becomes the REST position; a negative tell counts as 0.
    bool ok = transfer(file, Retrieve, remote, type, m_passive, static_cast<int>(offset < 0 ? 0 : offset));
    for (Event* e : m_listeners.items())
        e->onDownloadEnd(remote, local, size32);
    bool closed = file.close();
    // A transfer the peer completed still fails when the buffered data could not be written or
    // flushed to disk.
    if (ok && (!closed || file.failed())) {
        rLog(controlChannel, "%s download '%s': the local file could not be written", where().c_str(),
             target.c_str());
        fireError("unable to write downloaded file", "net::Ftp::download", __LINE__);
        ok = false;
    }
    if (!temporary.empty()) {
        if (ok) {
            // mkstemp makes the file 0600; a download gets the mode any new file gets.
            mode_t mask = ::umask(0);
            ::umask(mask);
            ::chmod(temporary.c_str(), 0666 & ~mask);
            // The temporary file sits beside the target, so on the same filesystem rename replaces
            // any existing target in one step.
            if (std::rename(temporary.c_str(), target.c_str()) != 0) {
                fireError("unable to rename downloaded file", "net::Ftp::download", __LINE__);
                ok = false;
            }
        }
        // Any failure removes the temporary file; in resume mode the partial file is kept instead,
        // for the next attempt.
        if (!ok)
            ::unlink(temporary.c_str());
    }
    // Returns 0 on success and 1 on a failed transfer, write or rename; -1 above means no local
    // file could be opened.
    return ok ? 0 : 1;
}

int Ftp::upload(const ax::String& local, const ax::String& remote, bool unique, const Type& type,
                bool passive)
{
    rLog(controlChannel, "%s upload '%s' to '%s'", where().c_str(), narrow(local).c_str(),
         narrow(remote).c_str());
    std::int64_t offset = 0;
    if (m_resume) {
        rLog(controlChannel, "resuming transfer.");
        // When resuming, the remote size becomes the offset: the local file is read from there and
        // sent with APPE.
        size(remote, offset);
    }
    File file;
    if (!file.open(L"rb", local)) {
        fireError("unable to open file for upload", "net::Ftp::upload", __LINE__);
        return -1;
    }
    file.seek(0, SEEK_END);
    long long length = file.tell();
    file.seek(offset, SEEK_SET);
    // Example: a remote size of 1000 starts reading the local file at byte 1000 and appends; an
    // offset of 0 stores anew, with STOU when unique is set.
    int kind = offset != 0 ? Append : (unique ? StoreUnique : Store);
    // The events get the whole local length, not what remains to be sent.
    unsigned int size32 = static_cast<unsigned int>(length < 0 ? 0 : length);
    for (Event* e : m_listeners.items())
        e->onUploadStart(local, remote, size32);
    // transfer gets 0 as its offset, so no REST is sent; the append takes its place.
    bool ok = transfer(file, kind, remote, type, passive, 0);
    for (Event* e : m_listeners.items())
        e->onUploadEnd(local, remote, size32);
    // A read error on the local file fails the upload even when the peer accepted the transfer.
    if (ok && file.failed()) {
        fireError("unable to read file for upload", "net::Ftp::upload", __LINE__);
        ok = false;
    }
    rLog(controlChannel, ok ? "%s upload '%s' successful." : "%s upload '%s' failed.", where().c_str(),
         narrow(remote).c_str());
    file.close();
    return ok ? 0 : 1;
}

int Ftp::upload(std::istream& stream, std::int64_t size, const ax::String& remote, const Type& type)
{
    rLog(controlChannel, "%s upload buffer to '%s'", where().c_str(), narrow(remote).c_str());
    std::int64_t offset = 0;
    if (m_resume) {
        rLog(controlChannel, "resuming transfer.");
        this->size(remote, offset);
    }
    // The stream's buffer is read from its current position to its end.
    InputStream source(stream.rdbuf());
    int kind = offset != 0 ? Append : Store;
    unsigned int size32 = static_cast<unsigned int>(size);
    // size only feeds the events, which receive the remote name in both name places.
    for (Event* e : m_listeners.items())
        e->onUploadStart(remote, remote, size32);
    bool ok = transfer(source, kind, remote, type, m_passive, 0);
    for (Event* e : m_listeners.items())
        e->onUploadEnd(remote, remote, size32);
    rLog(controlChannel, ok ? "%s upload '%s' successful." : "%s upload '%s' failed.", where().c_str(),
         narrow(remote).c_str());
    return ok ? 0 : 1;
}

int Ftp::list(const ax::String& path, std::vector<ax::String>& names)
{
    OutputStream text(m_separator);
    // Listings always ask for Type(0, 0), whatever type the previous transfer used.
    if (!transfer(text, List, path, Type(0, 0), m_passive, 0))
        return -1;
    // names is cleared only after a successful listing, so a failure leaves it as it was.
    names.clear();
    ax::String line;
    while (text.nextLine(line))
        names.push_back(path + line);
    return 0;
}

FtpInputStream* Ftp::openInputStream(const ax::String& remote, const Type& type)
{
    if (!m_connected || m_transferring)
        return nullptr;
    if (!applyType(type))
        return nullptr;
    Socket data;
    bool opened = m_passive ? openPasv(Retrieve, remote, data, 0) : openActive(Retrieve, remote, data, 0);
    if (!opened) {
        try {
            data.close(true);
        } catch (const SocketException&) {
        }
        return nullptr;
    }
    // The client stays marked as transferring until the stream is closed, so transfers and other
    // input streams are refused meanwhile; the stream's close reads the final reply.
    m_transferring = true;
    m_stream = new FtpInputStream(this, data);
    return m_stream;
}

// ---------------------------------------------------------------------------------------
// FtpInputStream

FtpInputStream::FtpInputStream(Ftp* client, Socket& data)
    : SocketInputStream(data)
    , m_client(client)
{
    // A device that stops sending must not hold the reader for ever.
    socketBuf()->setTimeout(client->getTimeout());
}

bool FtpInputStream::close()
{
    // A second close returns the first result without touching the client again.
    if (m_closed)
        return m_succeeded;
    m_closed = true;
    // The data connection closes first: a device still sending a file that was not read to
    // its end only sends its final reply once the connection is gone.
    socketBuf()->closeSocket();
    // A stream without a client cannot read the final reply, so it counts as failed.
    if (!m_client)
        return false;
    m_client->m_stream = nullptr;
    m_client->m_transferring = false;
    int timeout = m_client->getTimeout();
    // The final reply gets 20 seconds whatever the client's timeout is, and the old timeout is put
    // back afterward.
    m_client->setTimeout(20);
    Ftp::Reply reply;
    m_succeeded = m_client->getReply(reply) && reply.isCompletion();
    if (!reply.hasCode())
        rLog(controlChannel, "ftp input stream error");
    m_client->setTimeout(timeout);
    return m_succeeded;
}

FtpInputStream::~FtpInputStream()
{
    // A stream destroyed without an explicit close still frees the client and reads its final
    // reply.
    close();
}

} // namespace net
