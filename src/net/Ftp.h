#pragma once
// The FTP client with which the programs move files to and from keyer devices and send
// them "SITE" commands.
//
// Commands answer with a small result: 0 accepted (1xx, 2xx but 201), 1 refused (201, 4xx,
// 5xx), -1 failed (nothing went out, no reply came, or any other code). Socket failures
// never leave the client as exceptions: they are logged, reported to the listeners through
// Event::onError and close the control connection, after which the caller logs in again.
//
// One thread uses a client at a time; only abort() may come from another thread while a
// transfer runs.

#include "ax/ListenerSet.h"
#include "ax/String.h"
#include "net/Socket.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace net {

class FtpInputStream;

// The text to log or report for a command line: the argument of PASS and ACCT, the password
// of a device user command ("USR_ADD <name> <password>", also as "SITE ..." or as a command
// line "<channel> site ...") and every occurrence of secret are replaced by "****".
ax::String hideSecrets(const ax::String& command, const ax::String& secret = ax::String());

// True when text holds CR, LF or NUL: such a text would end a command line early and start
// another, so no command carrying it may be sent.
bool hasLineBreak(const ax::String& text);

// The number a reply line starts with (at most nine digits, 0 without any), as the
// multi-line reply rules compare them.
long replyLineNumber(const ax::String& line);

class Ftp {
public:
    // The device connection record.
    class LoginInfo {
    public:
        // Host "127.0.0.1", port 21, empty account, the default user and password.
        LoginInfo();
        LoginInfo(const SocketAddress& address, const ax::String& user, const ax::String& password,
                  const ax::String& account = ax::String());

        const SocketAddress& getAddress() const { return m_address; }
        const ax::String& getAccount() const { return m_account; }
        const ax::String& getUser() const { return m_user; }
        const ax::String& getPassword() const { return m_password; }
        void setAddress(const SocketAddress& address) { m_address = address; }
        void setAccount(const ax::String& account) { m_account = account; }
        void setUser(const ax::String& user) { m_user = user; }
        void setPassword(const ax::String& password) { m_password = password; }

        // The login that a record made without arguments carries. A setting of the program,
        // not a constant: installations replace it with their devices' own account.
        static void setDefaultLogin(const ax::String& user, const ax::String& password);
        static ax::String defaultUser();
        static ax::String defaultPassword();

    private:
        SocketAddress m_address;
        ax::String m_account;
        ax::String m_user;
        ax::String m_password;
    };

    // A reply: its whole text (lines of a multi-line reply joined by CR LF) and its code.
    class Reply {
    public:
        Reply();

        // Takes text as the reply's text and reads its code: the first three characters when
        // the first is "1" to "5" and the second "0" to "5" (true); else the code is cleared
        // (false). A text of fewer than three characters leaves the code as it was (false).
        bool parse(const ax::String& text);

        const ax::String& getText() const { return m_text; }
        // The three code characters; empty when the reply had no valid code.
        ax::String getCode() const { return ax::String(m_code); }
        // The code as a number; 0 without a valid code.
        int codeValue() const;
        bool hasCode() const { return m_code[0] != 0; }

        bool isPreliminary() const { return m_code[0] == L'1'; }
        bool isCompletion() const { return m_code[0] == L'2'; }
        bool isIntermediate() const { return m_code[0] == L'3'; }
        bool isTransientError() const { return m_code[0] == L'4'; }
        bool isPositive() const { return m_code[0] >= L'1' && m_code[0] <= L'3'; }
        // 201 counts as a failure everywhere in this client.
        bool isFailure() const { return is201() || m_code[0] == L'4' || m_code[0] == L'5'; }
        bool isPermanentError() const { return is201() || m_code[0] == L'5'; }

    private:
        bool is201() const { return m_code[0] == L'2' && m_code[1] == L'0' && m_code[2] == L'1'; }

        ax::String m_text;
        wchar_t m_code[4];
    };

    // A representation type: kind 0 ASCII, 1 EBCDIC, 2 image, 3 local; format 0 non-print,
    // 1 Telnet, 2 carriage control (kinds 0 and 1 only).
    struct Type {
        int kind = 0;
        int format = 0;
        Type() = default;
        Type(int k, int f) : kind(k), format(f) {}
        bool operator==(const Type& o) const { return kind == o.kind && format == o.format; }
        bool operator!=(const Type& o) const { return !(*this == o); }
    };

    class EventListeners;

    // The listener interface; every default does nothing. Events fire on the thread that
    // runs the client.
    class Event : public ax::ListenerSet<EventListeners*, Event*> {
    public:
        Event() = default;
        virtual ~Event();

        virtual void onError(const char* message, const char* file, const char* function, int line) {}
        // A piece received on a data connection, before it is written to the endpoint.
        virtual void onBytesReceived(const char* buffer, int count) {}
        virtual void onReceiveStart() {}
        // The data connection has been read to its end.
        virtual void onReceiveEnd(std::uint64_t total) {}
        virtual void onDownloadEnd(const ax::String& remote, const ax::String& local, unsigned int size) {}
        virtual void onDownloadStart(const ax::String& remote, const ax::String& local, unsigned int size) {}
        virtual void onSpare(int value) {}
        virtual void onReply(const Reply& reply) {}
        virtual void onBytesSent(const char* buffer, int count) {}
        virtual void onUploadEnd(const ax::String& local, const ax::String& remote, unsigned int size) {}
        virtual void onUploadStart(const ax::String& local, const ax::String& remote, unsigned int size) {}
        // A command line about to go out, with secrets hidden.
        virtual void onCommand(const ax::String& command) {}
    };

    // A client's set of listeners.
    class EventListeners : public ax::ListenerSet<Event*, EventListeners*> {
    public:
        ~EventListeners() { unlinkAll(); }
    };

    // The data endpoint of one transfer.
    class ITransferEventListener {
    public:
        virtual ~ITransferEventListener() = default;
        // Takes a downloaded piece.
        virtual void write(const char* buffer, int count) = 0;
        // Fills up to size bytes for an upload; count 0 ends the data.
        virtual void read(char* buffer, int size, int& count) = 0;
    };

    // A local file as endpoint.
    class File : public ITransferEventListener {
    public:
        File() = default;
        ~File() override;
        File(const File&) = delete;
        File& operator=(const File&) = delete;

        bool open(const ax::String& mode, const ax::String& path);
        // Takes over an open handle.
        void attach(FILE* handle);
        bool close();
        long long tell() const;
        bool seek(long long offset, int origin);
        bool isOpen() const { return m_file != nullptr; }
        // A write that did not store every byte (a full disk) since open.
        bool failed() const { return m_failed; }

        void write(const char* buffer, int count) override;
        void read(char* buffer, int size, int& count) override;

    private:
        FILE* m_file = nullptr;
        bool m_failed = false;
    };

    // An upload source read from a stream buffer (not owned) from its current position.
    class InputStream : public ITransferEventListener {
    public:
        explicit InputStream(std::streambuf* buf) : m_buf(buf) {}
        void write(const char*, int) override {}
        void read(char* buffer, int size, int& count) override;

    private:
        std::streambuf* m_buf;
    };

    // Collects received bytes as text (each byte one character) and gives it back by lines.
    class OutputStream : public ITransferEventListener {
    public:
        explicit OutputStream(const ax::String& separator) : m_separator(separator) {}
        void write(const char* buffer, int count) override;
        void read(char*, int, int& count) override { count = 0; }
        // The next line that ends with the separator; text after the last one is never given.
        bool nextLine(ax::String& line);
        const ax::String& text() const { return m_text; }

    private:
        ax::String m_separator;
        ax::String m_text;
        size_t m_pos = 0;
    };

    // Nothing creates one; kept for the record layout of callers that name it.
    class Allocator {
    public:
        Allocator() = default;

    private:
        std::mutex m_mutex;
        std::map<ax::String, int> m_map;
    };

    enum TransferKind { List = 0, NameList = 1, Retrieve = 2, Store = 3, StoreUnique = 4, Append = 5 };

    // Reply lines longer than this end the connection.
    static constexpr size_t maxLineLength = SocketLineReader::maxLineLength;

    Ftp(int bufferSize, int timeoutSeconds, int reserved);
    virtual ~Ftp();
    Ftp(const Ftp&) = delete;
    Ftp& operator=(const Ftp&) = delete;

    // --- control connection and commands
    int login(const LoginInfo& info);
    int quit();
    int changeDirectory(const ax::String& path);
    int deleteFile(const ax::String& path);
    int size(const ax::String& path, std::int64_t& size);
    int allocate(unsigned int size);
    int restart(int offset);
    // "SITE " + command. secret names a part of the command that must not be logged.
    int site(const ax::String& command, Reply& reply, const ax::String& secret = ax::String());
    int setType(const Type& type);
    int pasv(SocketAddress& address);
    int port(const SocketAddress& local);
    int abort();

    bool getReply(Reply& reply);
    bool getNextResponse(ax::String& line);
    // Sends command + CR LF. A command holding CR, LF or NUL is refused before anything goes out.
    bool send(const ax::String& command, const ax::String& secret = ax::String());

    bool openControl(const SocketAddress& address);
    void closeControl();

    // --- transfers
    static ax::String buildTransferCommand(int kind, const ax::String& path);
    bool transfer(ITransferEventListener& endpoint, int kind, const ax::String& path, const Type& type,
                  bool passive, int offset);
    bool openActive(int kind, const ax::String& path, Socket& data, int offset);
    bool openPasv(int kind, const ax::String& path, Socket& data, int offset);
    bool receiveData(Socket& data, ITransferEventListener& endpoint);
    bool sendData(ITransferEventListener& endpoint, Socket& data);

    // 0 done, 1 transfer failed, -1 the local file could not be made. The file appears under
    // its name only when the whole transfer succeeded; an existing file is kept otherwise.
    int download(const ax::String& remote, const ax::String& local, const Type& type);
    int upload(const ax::String& local, const ax::String& remote, bool unique, const Type& type,
               bool passive);
    int upload(std::istream& stream, std::int64_t size, const ax::String& remote, const Type& type);
    int list(const ax::String& path, std::vector<ax::String>& names);
    // A stream over the data connection of a download, owned by the caller; null on failure.
    FtpInputStream* openInputStream(const ax::String& remote, const Type& type);

    // --- listeners
    bool addListener(Event* event) { return m_listeners.add(event); }
    bool removeListener(Event* event) { return m_listeners.remove(event); }

    // --- state
    bool isConnected() const { return m_connected; }
    bool isTransferring() const { return m_transferring; }
    bool isAborting() const { return m_abort; }
    int getTimeout() const { return m_timeout; }
    void setTimeout(int seconds) { m_timeout = seconds; }
    bool getResume() const { return m_resume; }
    void setResume(bool resume) { m_resume = resume; }
    // Whether download, list, the stream upload and the input stream use a passive data
    // connection (off: active, as devices expect).
    bool getPassive() const { return m_passive; }
    void setPassive(bool passive) { m_passive = passive; }
    int getBufferSize() const { return m_bufferSize; }
    const LoginInfo& getLoginInfo() const { return m_login; }
    const Reply& getLastReply() const { return m_lastReply; }
    const ax::String& getSeparator() const { return m_separator; }

    // The classification of a reply as the commands answer it.
    static int classify(const Reply& reply);

private:
    friend class FtpInputStream;

    int command(const ax::String& text, const ax::String& secret = ax::String());
    // An argument holding CR, LF or NUL would end the command early (text after a NUL is
    // dropped when the line is built) or smuggle in another command: refused and reported.
    bool refuseArgument(const ax::String& argument, const char* function);
    bool readResponse(Reply& reply);
    bool applyType(const Type& type);
    bool openTransfer(int kind, const ax::String& path, int offset);
    void fireError(const char* message, const char* function, int line);
    void fireReply(const Reply& reply);
    void fireCommand(const ax::String& command);
    std::string where() const;

    ax::String m_separator;
    int m_bufferSize;
    EventListeners m_listeners;
    LoginInfo m_login;
    Socket m_control;
    int m_reserved;
    int m_timeout;
    bool m_connected = false;
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_transferring{false};
    bool m_resume = false;
    bool m_passive = false;
    std::unique_ptr<Type> m_type;
    std::vector<char> m_data;
    std::vector<char> m_staging;
    // The input stream open on this client, told when the client goes first.
    FtpInputStream* m_stream = nullptr;
    SocketLineReader m_lines;
    Reply m_lastReply;
};

// A download read on demand: the data connection as a std::istream. Destroying it ends the
// transfer and reads the final reply.
class FtpInputStream : public SocketInputStream {
public:
    FtpInputStream(Ftp* client, Socket& data);
    ~FtpInputStream() override;

    // Whether the final reply was a completion; known after close().
    bool succeeded() const { return m_succeeded; }
    // Ends the transfer now: closes the data connection and reads the final reply.
    bool close();

private:
    friend class Ftp;

    Ftp* m_client;
    bool m_closed = false;
    bool m_succeeded = false;
};

} // namespace net
