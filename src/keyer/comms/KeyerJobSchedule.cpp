/*
 * Reads and writes one media's schedule and repeat count on a device, and switches its schedule on
 * or off, all through device site commands over the job's connection. KeyerJobSchedule::process
 * chooses query or set by the job's type. A set first disables the schedule, then sends the ten
 * numbers with the name. A query sends "schedule -q" and hands the reply to parseReply, which
 * fills the record only when all ten numbers parse. KeyerJobRepeat works the same way with
 * "setrepeat" and "getrepeat", and KeyerJobScheduleEnable sends one enable or disable command;
 * each process checks the media name before any command goes out.
 */
#include "keyer/comms/KeyerJobSchedule.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace ax {

namespace {

// A whole decimal number; a piece with anything else in it is no schedule number.
bool wholeNumber(const String& text, int& value)
{
    // Eleven characters hold a sign and the ten digits of any int, for example "-2147483648". A
    // longer piece is refused before wcstol runs.
    if (text.empty() || text.size() > 11)
        return false;
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    // wcstol sets errno only on a range error and leaves any earlier value otherwise, so it is
    // cleared first.
    errno = 0;
    long v = std::wcstol(begin, &end, 10);
    // The end pointer must reach the piece's end, so "12x" fails. The range test matters where
    // long is wider than int.
    if (errno != 0 || end != begin + text.size() || v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

KeyerJobSchedule::KeyerJobSchedule(int kind, const String& title, const net::Ftp::LoginInfo& login, int type)
    : KeyerJob(kind, title, login, type)
{
}

int KeyerJobSchedule::parseReply(const String& text, KeyerScheduleInfo& schedule)
{
    std::vector<String> pieces;
    text.tokenize(L" ", pieces);
    // Any count other than eleven pieces returns 0 and leaves the record untouched; the first
    // piece is skipped and the next ten are the numbers.
    if (pieces.size() != 11)
        return 0;
    // All ten are parsed into a local array first, so a bad seventh piece leaves the record whole
    // instead of half updated.
    int values[10];
    for (int i = 0; i < 10; ++i)
        if (!wholeNumber(pieces[i + 1], values[i]))
            return -1;
    // Piece 1 goes to record slot 1 and piece 10 to slot 10; updateSet runs once, after all ten
    // are stored.
    for (int i = 0; i < 10; ++i)
        schedule.set(i + 1, values[i]);
    schedule.updateSet();
    return 1;
}

int KeyerJobSchedule::process()
{
    const bool set = getType() == Set;
    announceStatus(set ? L"Initializing Schedule..." : L"Retrieving Schedule...");
    if (!checkCommandText(m_mediaName, L"media name"))
        return 0;
    net::FtpProxyObject* proxy = findConnection();
    if (!proxy)
        return setResult(NoConnection, true);
    if (set) {
        // Disabling first means a refused schedule command leaves the media with its schedule off.
        // -1 and 1 are the failure codes here.
        int r = proxy->sendSiteCommand(L"schedule_disable " + m_mediaName, String());
        if (r == -1 || r == 1)
            return setCommandFailure(r);
        String command = String::format(L"schedule %d %d %d %d %d %d %d %d %d %d %s", m_schedule.get(1),
                                        m_schedule.get(2), m_schedule.get(3), m_schedule.get(4), m_schedule.get(5),
                                        m_schedule.get(6), m_schedule.get(7), m_schedule.get(8), m_schedule.get(9),
                                        m_schedule.get(10), m_mediaName.c_str());
        // The schedule itself must have been taken: a device that refuses it keeps the media
        // with its schedule switched off, which the caller has to know.
        r = proxy->sendSiteCommand(command, String());
        if (r == -1 || r == 1)
            return setCommandFailure(r);
        return 1;
    }
    net::Ftp::Reply reply;
    int r = proxy->siteCommand(L"schedule -q " + m_mediaName, reply, String());
    if (r == -1)
        return setResult(NoConnection, true);
    // A refusal or a reply of another shape (a media without a schedule) leaves the record
    // as it was; ten numbers of which one is no number are a broken reply, not a schedule.
    if (r == 0 && parseReply(reply.getText(), m_schedule) < 0)
        return setResult(UnexpectedReply, true);
    return 1;
}

KeyerJobScheduleEnable::KeyerJobScheduleEnable(int kind, const String& title, const net::Ftp::LoginInfo& login,
                                               int type)
    : KeyerJob(kind, title, login, type)
{
}

int KeyerJobScheduleEnable::process()
{
    announceStatus(L"Enabling Schedule...");
    if (!checkCommandText(m_mediaName, L"media name"))
        return 0;
    int r = sendSiteCommand((m_enable ? L"schedule_enable " : L"schedule_disable ") + m_mediaName);
    if (r == -1 || r == 1)
        return setCommandFailure(r);
    return 1;
}

KeyerJobRepeat::KeyerJobRepeat(int kind, const String& title, const net::Ftp::LoginInfo& login, int type)
    : KeyerJob(kind, title, login, type)
{
}

bool KeyerJobRepeat::parseReply(const String& text, int& count)
{
    if (text.size() < 12)
        return false;
    std::string narrow;
    try {
        // This drops the first eleven characters and the last one. For a 15-character reply,
        // characters 11 to 13 remain. A conversion that throws counts as no count.
        narrow = text.substr(11, text.size() - 12).toString();
    } catch (const std::exception&) {
        return false;
    }
    // atoi yields 0 for text with no leading number, and the function still returns true then.
    count = std::atoi(narrow.c_str());
    return true;
}

int KeyerJobRepeat::process()
{
    const bool set = getType() == Set;
    announceStatus(set ? L"Initializing Repeat Count..." : L"Retrieving Repeat Count...");
    if (!checkCommandText(m_mediaName, L"media name"))
        return 0;
    net::FtpProxyObject* proxy = findConnection();
    if (!proxy)
        return setResult(NoConnection, true);
    if (set) {
        int r = proxy->sendSiteCommand(String::format(L"setrepeat %d %s", m_count, m_mediaName.c_str()), String());
        if (r == -1 || r == 1)
            return setCommandFailure(r);
        return 1;
    }
    net::Ftp::Reply reply;
    int r = proxy->siteCommand(L"getrepeat " + m_mediaName, reply, String());
    // Only -1 ends the job here. A refused reply (1) still goes to parseReply, and its text
    // decides the outcome.
    if (r == -1)
        return setResult(NoConnection, true);
    if (!parseReply(reply.getText(), m_count))
        return setResult(UnexpectedReply, true);
    return 1;
}

} // namespace ax
