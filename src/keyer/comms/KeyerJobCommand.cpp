/*
 * Runs the single-command keyer jobs. Each process() announces its status, rejects bad input with
 * checkCommandText or its own tests, and returns 0 before anything is sent. It then issues one
 * site command (or, for the engine lock, one telnet message) and maps the failure returns -1 and 1
 * to setCommandFailure or setClientFailure. On success it stores what the reply reports in fields
 * the getters expose and returns 1. The reply parsers stateOfReply and parseReply are static, so
 * they work on reply text without a connection, and setters must be called before process since it
 * reads only the job's fields.
 */
#include "keyer/comms/KeyerJobCommand.h"

#include <cwctype>

namespace ax {

namespace {

// Characters a parsed number may hold; a sign in the wrong place passes this filter but is
// rejected by the stol checks in parseInt.
const wchar_t* const positionNumbers = L"0123456789-+";

bool containsText(const String& text, const wchar_t* what)
{
    return text.find(what) != String::npos;
}

// A decimal number of a device reply; nothing but digits (and one sign) is taken.
bool parseInt(const String& text, int& value)
{
    // Eleven characters fit "-2147483648", the longest int text; a longer text, or one holding any
    // character outside positionNumbers, is rejected before conversion.
    if (text.empty() || text.size() > 11 || text.find_first_not_of(positionNumbers) != String::npos)
        return false;
    try {
        size_t used = 0;
        long v = std::stol(text, &used, 10);
        // used catches characters stol stopped at, e.g. "12-" converts 2 of 3 characters and
        // fails; the range test matters where long is wider than 32 bits, and where it is not,
        // stol throws out_of_range, which is caught below.
        if (used != text.size() || v < INT32_MIN || v > INT32_MAX)
            return false;
        value = static_cast<int>(v);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

// --- format

KeyerJobFormat::KeyerJobFormat(int kind, const String& title, const net::Ftp::LoginInfo& login, int type)
    : KeyerJob(kind, title, login, type)
{
}

// Sends "FORMAT <target>"; only the two failure returns -1 and 1 are reported, and any other value
// counts as success.
int KeyerJobFormat::process()
{
    announceStatus(L"Formatting...", m_target);
    if (!checkCommandText(m_target, L"format target"))
        return 0;
    int r = sendSiteCommand(L"FORMAT " + m_target);
    if (r == -1 || r == 1)
        return setCommandFailure(r);
    return 1;
}

// --- bypass

KeyerJobBypass::KeyerJobBypass(int kind, const String& title, const net::Ftp::LoginInfo& login, int type)
    : KeyerJob(kind, title, login, type)
{
}

// E.g. "bypass not active" gives NotActive, "bypass active" gives Active, and a reply with neither
// word gives Unknown.
int KeyerJobBypass::stateOfReply(const String& text)
{
    if (containsText(text, L"not active"))
        return NotActive;
    if (containsText(text, L"active"))
        return Active;
    return Unknown;
}

// An unknown mode returns 0 before the status event, so listeners see no change and nothing is
// sent.
int KeyerJobBypass::process()
{
    m_status.setItemName(String());
    const wchar_t* word;
    switch (m_mode) {
    case Clear:
        m_status.setStatusText(L"Clearing bypass...");
        word = L"NO";
        break;
    case Query:
        m_status.setStatusText(L"Receiving bypass information...");
        // Query adds no word, so the line sent is "bypass " with its trailing blank.
        word = L"";
        break;
    case Set:
        m_status.setStatusText(L"Bypassing...");
        word = L"YES";
        break;
    default:
        return 0;
    }
    notifyEvent(KeyerJobListener::StatusChanged);
    net::Ftp::Reply reply;
    int r = siteCommand(String(L"bypass ") + word, reply);
    if (r == -1 || r == 1)
        return setCommandFailure(r);
    // The state is read from the reply for every mode, so after Set or Clear it holds what the
    // device answered rather than the mode asked for; on a failure above it keeps its earlier
    // value.
    m_bypassState = stateOfReply(reply.getText());
    return 1;
}

// --- product detection

KeyerJobAutoDetect::KeyerJobAutoDetect(int kind, const String& title, const net::Ftp::LoginInfo& login, int type)
    : KeyerJob(kind, title, login, type)
{
}

// Failures here go to setClientFailure rather than setCommandFailure, as in the user and GPI jobs.
int KeyerJobAutoDetect::process()
{
    net::Ftp::Reply reply;
    int r = siteCommand(L"PROD_INFO", reply);
    if (r == -1 || r == 1)
        return setClientFailure(r);
    const String& text = reply.getText();
    // The first "INFO:" in the reply marks where the product name starts; without it the reply is
    // reported as UnexpectedReply.
    size_t at = text.find(L"INFO:");
    // The product runs to the reply's last character, which is its end mark; a reply that
    // stops right after the marker names no product.
    if (at == String::npos || at + 5 >= text.size())
        return setResult(UnexpectedReply, true);
    // Skips the 5 marker characters and drops the last character: for "200 INFO:KX1." at is 4 and
    // size 13, so 3 characters from index 9 give "KX1"; a reply with just one character after the
    // marker gives an empty product and still returns 1.
    m_product = text.substr(at + 5, text.size() - at - 6);
    return 1;
}

// --- position

KeyerJobPosition::KeyerJobPosition(int kind, const String& title, const net::Ftp::LoginInfo& login, int type)
    : KeyerJob(kind, title, login, type)
{
}

// The label is not sent; only the media name is checked and put in the line, e.g. position 10, 20
// on "clip" sends "set_position 10 20 clip".
int KeyerJobPosition::process()
{
    announceStatus(L"Setting Media Position...");
    if (!checkCommandText(m_mediaName, L"media name"))
        return 0;
    net::Ftp::Reply reply;
    String command = String::format(L"set_position %d %d %s", m_x, m_y, m_mediaName.c_str());
    int r = siteCommand(command, reply);
    if (r == -1 || r == 1)
        return setCommandFailure(r);
    // The device answers with the position it took: "...: x y."
    const String& text = reply.getText();
    // Only the first colon and the first dot after it bound the answer; a reply lacking either
    // leaves the requested position in place and still returns 1.
    size_t colon = text.find(L':');
    if (colon != String::npos) {
        size_t dot = text.find(L'.', colon + 1);
        if (dot != String::npos) {
            std::vector<String> pieces;
            text.substr(colon + 1, dot - colon - 1).tokenize(L" ", pieces);
            int x, y;
            // There must be exactly two pieces and both must pass parseInt, else m_x and m_y keep
            // the values that were sent.
            if (pieces.size() == 2 && parseInt(pieces[0], x) && parseInt(pieces[1], y))
                setPosition(x, y);
        }
    }
    return 1;
}

// --- Lumivo RT

KeyerJobLumivoRT::KeyerJobLumivoRT(int kind, const String& title, const net::Ftp::LoginInfo& login, int type)
    : KeyerJob(kind, title, login, type)
{
}

// A missing key gives an empty string, so commandText still builds a line, with an empty field
// between its blanks.
String KeyerJobLumivoRT::attribute(const wchar_t* key) const
{
    auto it = m_attributes.find(key);
    return it == m_attributes.end() ? String() : it->second;
}

// Attributes are joined with single blanks and not quoted, e.g. Tag with mediaName "clip", object
// "logo", tag "txt" and value "Hi" gives "SET TAG clip logo txt Hi"; Data uses mediaName and
// filename, Route uses routeSrc and routeDest.
String KeyerJobLumivoRT::commandText() const
{
    switch (m_commandKind) {
    case Tag:
        return L"SET TAG " + attribute(L"mediaName") + L" " + attribute(L"object") + L" " + attribute(L"tag") + L" " +
               attribute(L"value");
    case Data:
        return L"SETDAT " + attribute(L"mediaName") + L" " + attribute(L"filename");
    case Route:
        return L"SET ROUTE " + attribute(L"routeSrc") + L" " + attribute(L"routeDest");
    default:
        return String();
    }
}

// An unknown command kind returns 0 silently, before any connection lookup.
int KeyerJobLumivoRT::process()
{
    announceStatus(L"Sending control command...", attribute(L"mediaName"));
    String command = commandText();
    if (command.empty())
        return 0;
    if (!checkCommandText(command, L"command"))
        return 0;
    net::FtpProxyObject* proxy = findConnection();
    if (!proxy)
        return setResult(NoConnection, true);
    net::Ftp::Reply reply;
    int r;
    // With an FTP connection, the job's own timeout (120 by default) replaces the connection's for
    // this one command, and the earlier value is put back after it; otherwise the command runs
    // with whatever timeout is in effect.
    if (proxy->ftp()) {
        int previous = proxy->getTimeout();
        proxy->setTimeout(m_timeout);
        r = proxy->siteCommand(command, reply, String());
        proxy->setTimeout(previous);
    } else {
        r = proxy->siteCommand(command, reply, String());
    }
    if (r == -1 || r == 1)
        return setCommandFailure(r);
    return 1;
}

// --- device users

KeyerJobGetUsers::KeyerJobGetUsers(int kind, const String& title, const net::Ftp::LoginInfo& login, int type)
    : KeyerJob(kind, title, login, type)
{
}

// The list is cleared first, so any failure leaves getUsers empty.
int KeyerJobGetUsers::process()
{
    announceStatus(L"Receiving user information...");
    m_users.clear();
    net::Ftp::Reply reply;
    int r = siteCommand(L"USR_LS", reply);
    if (r == -1 || r == 1)
        return setClientFailure(r);
    if (!parseReply(reply.getText(), m_users))
        return setResult(UnexpectedReply, true);
    return 1;
}

bool KeyerJobGetUsers::parseReply(const String& text, std::vector<String>& users)
{
    users.clear();
    const String code = text.substr(0, 3);
    // The first three characters must be "200" or "201"; any other code, including a reply shorter
    // than three characters, is not a user list.
    if (code != L"200" && code != L"201")
        return false;
    // Both the device's no-users text and a reply with nothing after the code and its separator
    // count as an empty but valid list.
    if (containsText(text, L"No users have been added") || text.size() <= 4)
        return true;
    std::vector<String> names;
    // Names are split at commas only, e.g. "200 anna,ben" gives "anna" and "ben".
    text.substr(4).tokenize(L",", names);
    // An account name has no blank or control character; a reply with one is no user list.
    for (const String& n : names)
        for (wchar_t c : n)
            if (c <= L' ' || c == 0x7f)
                return false;
    // Assigned only after every name has passed, so a rejected reply leaves users empty from the
    // clear at the top.
    users = names;
    return true;
}

KeyerJobAddUser::KeyerJobAddUser(int kind, const String& title, const net::Ftp::LoginInfo& login, int type)
    : KeyerJob(kind, title, login, type)
{
}

int KeyerJobAddUser::process()
{
    announceStatus(L"Adding user...");
    // The device splits the line at blanks, so a blank would move part of the password into
    // another argument.
    if (!checkCommandText(m_userName, L"user name") || !checkCommandText(m_password, L"password"))
        return 0;
    // The emptiness and blank tests come after checkCommandText; they set a device error and
    // return 0, so nothing reaches the connection.
    if (m_userName.empty() || m_userName.find(L' ') != String::npos || m_password.find(L' ') != String::npos) {
        setDeviceError(L"User names and passwords cannot be empty or hold blanks; nothing was sent");
        return 0;
    }
    int r = sendSiteCommand(L"USR_ADD " + m_userName + L" " + m_password, m_password);
    if (r == -1 || r == 1)
        return setClientFailure(r);
    return 1;
}

KeyerJobRemoveUser::KeyerJobRemoveUser(int kind, const String& title, const net::Ftp::LoginInfo& login, int type)
    : KeyerJob(kind, title, login, type)
{
}

// Only checkCommandText guards the name here; no blank test is made.
int KeyerJobRemoveUser::process()
{
    announceStatus(L"Deleting user...");
    if (!checkCommandText(m_userName, L"user name"))
        return 0;
    int r = sendSiteCommand(L"USR_RM " + m_userName);
    if (r == -1 || r == 1)
        return setClientFailure(r);
    return 1;
}

// --- host information

KeyerJobHostInfo::KeyerJobHostInfo(int kind, const String& title, const net::Ftp::LoginInfo& login, int type)
    : KeyerJob(kind, title, login, type)
{
}

// Only -1 is treated as a failure; for any other return the reply text is compared.
int KeyerJobHostInfo::process()
{
    announceStatus(L"Determining Active Server...");
    net::Ftp::Reply reply;
    int r = siteCommand(L"hostinfo", reply);
    if (r == -1)
        return setResult(NoConnection, true);
    const String& text = reply.getText();
    // The whole reply text must equal a host exactly; the first host is tested first, so when both
    // hosts hold the same text the answer is 1.
    m_activeHost = text == m_firstHost ? 1 : text == m_secondHost ? 2 : 0;
    return 1;
}

// --- device list

KeyerJobDeviceList::KeyerJobDeviceList(int kind, const String& title, const net::Ftp::LoginInfo& login, int type)
    : KeyerJob(kind, title, login, type)
{
}

// Only -1 is treated as a failure; any other return goes on to split the reply.
int KeyerJobDeviceList::process()
{
    announceStatus(L"Receiving device information...");
    net::Ftp::Reply reply;
    int r = siteCommand(L"device_ls", reply);
    if (r == -1)
        return setResult(NoConnection, true);
    m_devices.clear();
    const String& text = reply.getText();
    size_t pos = 0;
    for (;;) {
        // Splits at each CRLF and keeps empty pieces, e.g. "H\r\nA\r\nB\r\nT" gives H, A, B, T; a
        // text ending in CRLF adds an empty last piece, and a text without CRLF gives one element.
        size_t end = text.find(L"\r\n", pos);
        m_devices.push_back(text.substr(pos, end == String::npos ? String::npos : end - pos));
        if (end == String::npos)
            break;
        pos = end + 2;
    }
    // Listeners are notified before the header and trailer are removed; with a single line nothing
    // is removed, and that line stays as the only device.
    notifyEvent(KeyerJobListener::StatusChanged);
    // The first and last lines are the reply's header and trailer.
    if (m_devices.size() > 1) {
        m_devices.erase(m_devices.begin());
        m_devices.pop_back();
    }
    return 1;
}

// --- GPI set-up

KeyerJobSetupGPI::KeyerJobSetupGPI(int kind, const String& title, const net::Ftp::LoginInfo& login, int type)
    : KeyerJob(kind, title, login, type)
{
}

// The table holds 13 actions, so m_action 0 to 12 indexes it directly.
String KeyerJobSetupGPI::commandText() const
{
    static const wchar_t* const actions[] = {L"none",    L"all_out", L"bypass_yes", L"bypass_no", L"cue",
                                             L"in",      L"duck",    L"duck_in",    L"duck_out",  L"out",
                                             L"toggle",  L"udtimer1", L"udtimer2"};
    if (m_edge != 0 && m_edge != 1)
        return String();
    if (m_action < 0 || m_action > 12)
        return String();
    // E.g. gpi 3, edge 1, action 4 and argument "clip" give "GPI 3 close cue clip"; an empty
    // argument leaves a trailing blank.
    return String::format(L"GPI %d ", m_gpi) + (m_edge == 0 ? L"open" : L"close") + L" " + actions[m_action] + L" " +
           m_argument;
}

// An edge or action out of range gives an empty line, and the job returns 0 without sending.
int KeyerJobSetupGPI::process()
{
    announceStatus(L"Configuring input...", m_argument);
    String command = commandText();
    if (command.empty())
        return 0;
    if (!checkCommandText(command, L"command"))
        return 0;
    int r = sendSiteCommand(command);
    if (r == -1 || r == 1)
        return setClientFailure(r);
    return 1;
}

// --- engine lock

KeyerJobLorimelLock::KeyerJobLorimelLock(int kind, const String& title, const net::Ftp::LoginInfo& login, int type)
    : KeyerJob(kind, title, login, type)
{
}

// Unlock, Query and Lock each pick a message name; any other mode gives an empty frame.
String KeyerJobLorimelLock::frame() const
{
    const wchar_t* word = m_mode == Unlock ? L"UNLOCK_ENGINE" : m_mode == Query ? L"ENGINE_LOCKED" : m_mode == Lock ? L"LOCK_ENGINE" : nullptr;
    if (!word)
        return String();
    String body = String(word) + L"()\n{ engine = \"" + m_channel + L"\" \n}";
    // The body goes between an STX and an ETX character after the fixed prefix "010001", e.g. Lock
    // on channel A gives STX 010001 LOCK_ENGINE()\n{ engine = "A" \n} ETX.
    return String(1, L'\x02') + L"010001" + body + String(1, L'\x03');
}

// A reply without "OK()" is Unknown for every mode; Lock and Unlock then trust the OK alone
// without reading further.
int KeyerJobLorimelLock::stateOfReply(int mode, const String& reply)
{
    if (!containsText(reply, L"OK()"))
        return Unknown;
    if (mode == Lock)
        return Locked;
    if (mode == Unlock)
        return Unlocked;
    size_t at = reply.find(L"locked=\"");
    size_t last = reply.rfind(L'"');
    // last < at + 8 when no quote follows the marker's own, so there is no value; a reply with no
    // locked field also reads as Unlocked.
    if (at == String::npos || last == String::npos || last < at + 8)
        return Unlocked;
    // The value runs from after the marker to the reply's last quote and is compared ignoring
    // case, e.g. locked="TRUE" gives Locked, while any other text gives Unlocked.
    return reply.substr(at + 8, last - at - 8).icompare(L"true") == 0 ? Locked : Unlocked;
}

// The status is announced before the engine name is checked, so a rejected name still shows the
// mode's status text.
int KeyerJobLorimelLock::process()
{
    m_status.setItemName(String());
    switch (m_mode) {
    case Unlock:
        m_status.setStatusText(L"Unlocking Channel...");
        break;
    case Query:
        m_status.setStatusText(L"Receiving lock information...");
        break;
    case Lock:
        m_status.setStatusText(L"Locking Channel...");
        break;
    default:
        return 0;
    }
    notifyEvent(KeyerJobListener::StatusChanged);
    // The engine name sits inside quotes of the message: a quote or a line break in it
    // would change the message.
    if (!checkCommandText(m_channel, L"engine name"))
        return 0;
    if (m_channel.find(L'"') != String::npos)
        return setDeviceError(L"The engine name holds a quote; nothing was sent");
    net::FtpProxyObject* proxy = findConnection();
    // Only the telnet side of a logged-in connection is used; this job never goes through an FTP
    // site command.
    net::Telnet* telnet = proxy && proxy->isLoggedIn() ? proxy->telnet() : nullptr;
    if (!telnet)
        return setResult(NoConnection, true);
    net::Ftp::Reply reply;
    // A failed send and a missing reply both count as NoConnection, and the lock state then keeps
    // its earlier value.
    if (!telnet->sendData(frame()) || !telnet->getReply(reply))
        return setResult(NoConnection, true);
    m_lockState = stateOfReply(m_mode, reply.getText());
    return 1;
}

} // namespace ax
