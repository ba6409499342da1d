// The control side of the FTP client: login, replies and single commands.

#include "net/Ftp.h"


#include <rlog/rlog.h>
#include <rlog/RLogChannel.h>

#include <cwctype>

namespace net {

namespace {

// Control-channel logging covers connection open and close, and data-channel logging covers each
// command line and reply line.
rlog::RLogChannel* controlChannel = RLOG_CHANNEL("debug/ftp/control");
rlog::RLogChannel* dataChannel = RLOG_CHANNEL("debug/ftp/data");

const wchar_t* const hidden = L"****";

// Function-local statics, so the default login is built on first use and every read and write goes
// through one mutex.
std::mutex& defaultLoginMutex()
{
    static std::mutex m;
    return m;
}

ax::String& defaultUserValue()
{
    static ax::String v(L"user");
    return v;
}

ax::String& defaultPasswordValue()
{
    static ax::String v(L"dqiu@ywxovvn.tqs");
    return v;
}

std::string narrow(const ax::String& s)
{
    return ax::toUtf8(s);
}

// Compares case-insensitively, and is false when text ends before word does, so it never reads
// past text.
bool startsWithNoCase(const ax::String& text, size_t pos, const wchar_t* word)
{
    for (size_t i = 0; word[i]; ++i) {
        if (pos + i >= text.size() || std::towupper(text[pos + i]) != std::towupper(word[i]))
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Secrets and line breaks

ax::String hideSecrets(const ax::String& command, const ax::String& secret)
{
    // Each replacement inserts the four-character mask, so the search resumes after it instead of
    // rescanning the mask.
    ax::String out = command;
    if (!secret.empty()) {
        for (size_t pos = out.find(secret); pos != ax::String::npos;
             pos = out.find(secret, pos + 4))
            out.replace(pos, secret.size(), hidden);
    }
    // PASS and ACCT carry nothing but the secret.
    if ((startsWithNoCase(out, 0, L"PASS") || startsWithNoCase(out, 0, L"ACCT")) && out.size() > 4
        && out[4] == L' ')
        return out.substr(0, 5) + hidden;
    // A device user command, "[<channel> ][site |SITE ]USR_ADD <name> <password>".
    size_t pos = 0;
    // This skips a leading "<channel> " prefix; for example, "<1> site USR_ADD bob pw" becomes
    // "<1> site USR_ADD bob ****".
    if (!out.empty() && out[0] == L'<') {
        size_t close = out.find(L"> ");
        if (close != ax::String::npos)
            pos = close + 2;
    }
    if (startsWithNoCase(out, pos, L"SITE "))
        pos += 5;
    if (startsWithNoCase(out, pos, L"USR_ADD ")) {
        size_t name = pos + 8;
        // Everything after the user name is hidden; with no space after the name there is no
        // password and the line is left as it is.
        size_t space = out.find(L' ', name);
        if (space != ax::String::npos)
            return out.substr(0, space + 1) + hidden;
    }
    return out;
}

bool hasLineBreak(const ax::String& text)
{
    for (wchar_t c : text) {
        if (c == L'\r' || c == L'\n' || c == L'\0')
            return true;
    }
    return false;
}

// The nine-digit limit keeps the value below 10^9, which fits even a 32-bit long.
long replyLineNumber(const ax::String& line)
{
    long v = 0;
    for (size_t i = 0; i < line.size() && line[i] >= L'0' && line[i] <= L'9' && i < 9; ++i)
        v = v * 10 + (line[i] - L'0');
    return v;
}

// ---------------------------------------------------------------------------------------
// LoginInfo

Ftp::LoginInfo::LoginInfo()
    : m_address(ax::String(L"127.0.0.1"), 21)
    , m_user(defaultUser())
    , m_password(defaultPassword())
{
}

Ftp::LoginInfo::LoginInfo(const SocketAddress& address, const ax::String& user,
                          const ax::String& password, const ax::String& account)
    : m_address(address)
    , m_account(account)
    , m_user(user)
    , m_password(password)
{
}

// The getters below return copies taken under the lock, so a later change does not alter strings
// already handed out.
void Ftp::LoginInfo::setDefaultLogin(const ax::String& user, const ax::String& password)
{
    std::lock_guard<std::mutex> lock(defaultLoginMutex());
    defaultUserValue() = user;
    defaultPasswordValue() = password;
}

ax::String Ftp::LoginInfo::defaultUser()
{
    std::lock_guard<std::mutex> lock(defaultLoginMutex());
    return defaultUserValue();
}

ax::String Ftp::LoginInfo::defaultPassword()
{
    std::lock_guard<std::mutex> lock(defaultLoginMutex());
    return defaultPasswordValue();
}

// ---------------------------------------------------------------------------------------
// Reply

Ftp::Reply::Reply()
    : m_code{0, 0, 0, 0}
{
}

// Only the first two characters are checked, so "25x" is still taken as a code; codeValue then
// counts a non-digit as 0, giving 250.
bool Ftp::Reply::parse(const ax::String& text)
{
    m_text = text;
    if (text.size() < 3)
        return false;
    if (text[0] >= L'1' && text[0] <= L'5' && text[1] >= L'0' && text[1] <= L'5') {
        m_code[0] = text[0];
        m_code[1] = text[1];
        m_code[2] = text[2];
        m_code[3] = 0;
        return true;
    }
    // A codeless reply clears an older code, so hasCode() and the is* tests all become false.
    m_code[0] = m_code[1] = m_code[2] = m_code[3] = 0;
    return false;
}

int Ftp::Reply::codeValue() const
{
    if (!hasCode())
        return 0;
    int v = 0;
    for (int i = 0; i < 3; ++i)
        v = v * 10 + ((m_code[i] >= L'0' && m_code[i] <= L'9') ? m_code[i] - L'0' : 0);
    return v;
}

// The 201 check comes first because isCompletion() would also accept it, while 3xx falls through
// to -1.
int Ftp::classify(const Reply& reply)
{
    if (reply.isFailure())
        return 1;
    if (reply.isPreliminary() || reply.isCompletion())
        return 0;
    return -1;
}

// ---------------------------------------------------------------------------------------
// Ftp: construction

Ftp::Event::~Event()
{
    // Unlinks this listener from the sets it joined, so no client keeps a pointer to a destroyed
    // listener.
    unlinkAll();
}

// A buffer size below 2 becomes 2 (0 gives 2); m_data and m_lines can use the clamped value
// because m_bufferSize is declared before them.
Ftp::Ftp(int bufferSize, int timeoutSeconds, int reserved)
    : m_separator(L"\r\n")
    , m_bufferSize(bufferSize > 1 ? bufferSize : 2)
    , m_reserved(reserved)
    , m_timeout(timeoutSeconds)
    , m_data(static_cast<size_t>(m_bufferSize), 0)
    , m_lines(m_bufferSize - 1, false)
{
}

Ftp::~Ftp()
{
    // Detaches an open input stream so that it no longer reaches back into this destroyed client.
    if (m_stream)
        m_stream->m_client = nullptr;
    if (m_transferring)
        abort();
    // Sends QUIT and closes the control connection.
    if (m_connected)
        quit();
}

std::string Ftp::where() const
{
    return "(" + narrow(m_login.getAddress().getHost()) + ","
        + std::to_string(m_login.getAddress().port()) + ")";
}

void Ftp::fireError(const char* message, const char* function, int line)
{
    // Every listener gets this file's name together with the caller's function and line.
    for (Event* e : m_listeners.items())
        e->onError(message, __FILE__, function, line);
}

void Ftp::fireReply(const Reply& reply)
{
    for (Event* e : m_listeners.items())
        e->onReply(reply);
}

void Ftp::fireCommand(const ax::String& command)
{
    for (Event* e : m_listeners.items())
        e->onCommand(command);
}

// ---------------------------------------------------------------------------------------
// Control connection

bool Ftp::openControl(const SocketAddress& address)
{
    // A second call replaces the old connection; m_connected is left for the caller to set.
    if (m_control.isValid())
        closeControl();
    rLog(controlChannel, "%s opening control connection", where().c_str());
    try {
        m_control.create();
        m_control.connect(address);
        return true;
    } catch (const SocketException& e) {
        rLog(controlChannel, "%s error opening control connection", where().c_str());
        fireError(e.what(), "net::Ftp::openControl", __LINE__);
        // Closing after a failed connect may itself throw, and that is ignored so the original
        // error stays the one reported.
        try {
            m_control.close(true);
        } catch (const SocketException&) {
        }
        return false;
    }
}

void Ftp::closeControl()
{
    rLog(controlChannel, "%s closing control connection", where().c_str());
    try {
        m_control.close(true);
        rLog(controlChannel, "%s control connection closed.", where().c_str());
    } catch (const SocketException& e) {
        rLog(controlChannel, "%s error closing control connection", where().c_str());
        fireError(e.what(), "net::Ftp::closeControl", __LINE__);
    }
    m_connected = false;
    // Forgets the representation type recorded for the old connection along with the unread reply
    // lines.
    m_type.reset();
    // What the old connection left unread has no meaning on the next one.
    m_lines.clear();
}

bool Ftp::send(const ax::String& command, const ax::String& secret)
{
    if (!m_connected)
        return false;
    // The masked text goes only to logs and listeners, while the bytes sent are built from command
    // itself.
    ax::String shown = hideSecrets(command, secret);
    // Checks the real command, so a line break inside a secret is refused too.
    if (hasLineBreak(command)) {
        rLog(dataChannel, "%s refusing to send '%s': it holds a line break or NUL", where().c_str(),
             narrow(shown).c_str());
        fireError("command holds a line break or NUL", "net::Ftp::send", __LINE__);
        return false;
    }
    std::string bytes;
    try {
        bytes = (command + L"\r\n").toString();
    } catch (const std::exception&) {
        rLog(dataChannel, "%s refusing to send '%s': it cannot be encoded", where().c_str(),
             narrow(shown).c_str());
        fireError("command cannot be encoded", "net::Ftp::send", __LINE__);
        return false;
    }
    rLog(dataChannel, "%s send '%s'", where().c_str(), narrow(shown).c_str());
    // Listeners see the command before it is written, even when the write then fails.
    fireCommand(shown);
    try {
        m_control.send(bytes.data(), static_cast<int>(bytes.size()), m_timeout);
        return true;
    } catch (const SocketException& e) {
        rLog(dataChannel, "%s error sending '%s'", where().c_str(), narrow(shown).c_str());
        fireError(e.what(), "net::Ftp::send", __LINE__);
        // After a send failure the connection is closed and m_connected is false, so every later
        // command returns -1 until the next login.
        closeControl();
        return false;
    }
}

bool Ftp::getNextResponse(ax::String& line)
{
    line.clear();
    if (!m_connected)
        return false;
    std::string failure;
    auto trace = [this](const std::string& step) { rLog(dataChannel, "%s %s", where().c_str(), step.c_str()); };
    // Every outcome except a complete line closes the control connection below.
    switch (m_lines.readLine(m_control, m_timeout, line, failure, trace)) {
    case SocketLineReader::Line:
        rLog(dataChannel, "%s received reply '%s'", where().c_str(), narrow(line).c_str());
        return true;
    case SocketLineReader::TooLong:
        rLog(dataChannel, "%s receive error; reply line longer than %zu bytes", where().c_str(),
             maxLineLength);
        fireError("reply line too long", "net::Ftp::getNextResponse", __LINE__);
        break;
    case SocketLineReader::Failed:
        rLog(dataChannel, "%s receive error; socket exception '%s'", where().c_str(), failure.c_str());
        fireError(failure.c_str(), "net::Ftp::getNextResponse", __LINE__);
        break;
    case SocketLineReader::Closed:
        rLog(dataChannel, "%s receive error; connection closed by the peer", where().c_str());
        fireError("connection closed by the peer", "net::Ftp::getNextResponse", __LINE__);
        break;
    }
    closeControl();
    return false;
}

bool Ftp::readResponse(Reply& reply)
{
    ax::String line;
    if (!getNextResponse(line))
        return false;
    ax::String text = line;
    // A multi-line reply starts with a code followed by '-' and ends at the first line with the
    // same number followed by a space; for example, "220-Hi", "x" and "220 Ok" join into
    // "220-Hi\r\nx\r\n220 Ok".
    if (line.size() > 3 && line[3] == L'-') {
        long number = replyLineNumber(line);
        for (;;) {
            if (!getNextResponse(line))
                return false;
            text += L"\r\n";
            text += line;
            if (line.size() > 3 && line[3] == L' ' && replyLineNumber(line) == number)
                break;
        }
    }
    // Listeners and m_lastReply get even a codeless reply, but the false return makes command()
    // answer -1.
    bool parsed = reply.parse(text);
    fireReply(reply);
    m_lastReply = reply;
    return parsed;
}

bool Ftp::getReply(Reply& reply)
{
    return readResponse(reply);
}

// Sends a command and classifies its reply.
int Ftp::command(const ax::String& text, const ax::String& secret)
{
    Reply reply;
    if (!send(text, secret) || !getReply(reply))
        return -1;
    return classify(reply);
}

// ---------------------------------------------------------------------------------------
// Login and single commands

bool Ftp::refuseArgument(const ax::String& argument, const char* function)
{
    if (!hasLineBreak(argument))
        return false;
    rLog(dataChannel, "%s refusing a command argument that holds a line break or NUL", where().c_str());
    fireError("command argument holds a line break or NUL", function, __LINE__);
    return true;
}

int Ftp::login(const LoginInfo& info)
{
    m_login = info;
    // Arguments are checked before any existing session is quit or a connection is opened, so a
    // refused login sends nothing.
    if (refuseArgument(info.getUser(), "net::Ftp::login") || refuseArgument(info.getPassword(), "net::Ftp::login")
        || refuseArgument(info.getAccount(), "net::Ftp::login"))
        return -1;
    if (m_connected)
        quit();
    m_connected = openControl(info.getAddress());
    if (!m_connected)
        return -1;
    Reply reply;
    // The greeting must be 2xx; a 1xx greeting answers -1.
    if (!getReply(reply) || !reply.isCompletion())
        return -1;

    // Rows of (command, next point after 2xx, next point after 3xx); 9 is "logged in",
    // 10 "refused".
    enum { LoggedIn = 9, Refused = 10 };
    // Indexed at point+1 for 2xx and point+2 for 3xx: USER(0) with 3xx goes to 3 (PASS), PASS with
    // 3xx goes to 6 (ACCT), and ACCT with 3xx is refused; any 2xx is logged in.
    static const int table[9] = {0, LoggedIn, 3, 3, LoggedIn, 6, 6, LoggedIn, Refused};
    int point = 0;
    for (;;) {
        ax::String cmd;
        ax::String secret;
        // Point 6 is the only value reaching default, and it sends ACCT.
        switch (point) {
        case 0:
            cmd = L"USER " + info.getUser();
            break;
        case 3:
            cmd = L"PASS " + info.getPassword();
            secret = info.getPassword();
            break;
        default:
            cmd = L"ACCT " + info.getAccount();
            secret = info.getAccount();
            break;
        }
        if (!send(cmd, secret) || !getReply(reply))
            return -1;
        // 201 is a refusal here as everywhere in this client.
        if (reply.isFailure() || (!reply.isCompletion() && !reply.isIntermediate()))
            return 1;
        point = table[point + (reply.isCompletion() ? 1 : 2)];
        if (point == LoggedIn)
            return 0;
        if (point == Refused) {
            fireError("Logon failed", "net::Ftp::login", __LINE__);
            return 1;
        }
    }
}

int Ftp::quit()
{
    // The connection is closed whatever QUIT answered, including -1.
    int result = command(L"QUIT");
    closeControl();
    return result;
}

int Ftp::changeDirectory(const ax::String& path)
{
    if (refuseArgument(path, "net::Ftp::changeDirectory"))
        return -1;
    return command(L"CWD " + path);
}

int Ftp::deleteFile(const ax::String& path)
{
    if (refuseArgument(path, "net::Ftp::deleteFile"))
        return -1;
    return command(L"DELE " + path);
}

int Ftp::size(const ax::String& path, std::int64_t& size)
{
    size = 0;
    if (refuseArgument(path, "net::Ftp::size"))
        return -1;
    Reply reply;
    if (!send(L"SIZE " + path) || !getReply(reply))
        return -1;
    const ax::String& text = reply.getText();
    // The number after "213 " is read whatever the reply class, so only the returned result says
    // whether size is meaningful; for example, "213 1024" gives 1024.
    if (text.size() > 4)
        size = static_cast<std::int64_t>(ax::String::toUInt64(text.c_str() + 4, 10));
    return classify(reply);
}

int Ftp::allocate(unsigned int size)
{
    return command(ax::String::format(L"ALLO %u", size));
}

int Ftp::restart(int offset)
{
    Reply reply;
    if (!send(ax::String::format(L"REST %d", offset)) || !getReply(reply))
        return -1;
    if (reply.isFailure())
        return 1;
    // REST expects 350; a 2xx reply here answers -1, not 0.
    return reply.isIntermediate() ? 0 : -1;
}

int Ftp::site(const ax::String& command, Reply& reply, const ax::String& secret)
{
    if (refuseArgument(command, "net::Ftp::site"))
        return -1;
    if (!send(L"SITE " + command, secret) || !getReply(reply))
        return -1;
    return classify(reply);
}

int Ftp::setType(const Type& type)
{
    static const wchar_t* const kinds[] = {L"TYPE A", L"TYPE E", L"TYPE I", L"TYPE L 8"};
    static const wchar_t* const formats[] = {L" N", L" T", L" C"};
    if (type.kind < 0 || type.kind > 3)
        return -1;
    ax::String cmd = kinds[type.kind];
    // Kinds 2 and 3 take no format, and an out-of-range format sends the bare kind.
    if (type.kind <= 1 && type.format >= 0 && type.format <= 2)
        cmd += formats[type.format];
    int result = command(cmd);
    // Non-print is the format a bare "TYPE A" means; servers that know no format parameter
    // (some accept only "TYPE A" and "TYPE I") refuse the long form, so ask again without it.
    if (result == 1 && type.kind <= 1 && type.format == 0 && m_lastReply.isPermanentError())
        result = command(kinds[type.kind]);
    return result;
}

int Ftp::pasv(SocketAddress& address)
{
    Reply reply;
    if (!send(L"PASV") || !getReply(reply))
        return -1;
    if (reply.isCompletion()) {
        const ax::String& text = reply.getText();
        size_t pos = text.find(L'(');
        if (pos == ax::String::npos)
            return -1;
        ++pos;
        unsigned int numbers[6];
        for (int i = 0; i < 6; ++i) {
            size_t start = pos;
            unsigned long v = 0;
            // At most four digits are scanned per number, so "1000" is read whole and then refused
            // by the range check.
            while (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9' && pos - start < 4)
                v = v * 10 + (text[pos++] - L'0');
            // Each number is one byte: a wider value is not an address.
            if (pos == start || v > 255)
                return -1;
            numbers[i] = static_cast<unsigned int>(v);
            wchar_t expected = i < 5 ? L',' : L')';
            if (pos >= text.size() || text[pos] != expected)
                return -1;
            ++pos;
        }
        // The first number is the most significant byte; it is converted with htonl before
        // setAddress.
        std::uint32_t host = (numbers[0] << 24) | (numbers[1] << 16) | (numbers[2] << 8) | numbers[3];
        address.setAddress(htonl(host));
        address.setPort(static_cast<int>(numbers[4] * 256 + numbers[5]));
    }
    // A non-2xx reply leaves address untouched and is classified as it is.
    return classify(reply);
}

int Ftp::port(const SocketAddress& local)
{
    ax::String host = local.getHost();
    for (wchar_t& c : host) {
        if (c == L'.')
            c = L',';
    }
    int p = local.port();
    return command(ax::String::format(L"PORT %s,%d,%d", host.c_str(), (p >> 8) & 0xFF, p & 0xFF));
}

int Ftp::abort()
{
    rLog(controlChannel, "%s aborting...", where().c_str());
    // During a transfer only the flag is set and 0 is returned, with no ABOR sent from here;
    // otherwise ABOR goes out as an ordinary command.
    bool running = m_transferring;
    m_abort = running;
    if (running)
        return 0;
    return command(L"ABOR");
}

} // namespace net
