/*
 * Builds and sends one playback command for one media. commandText picks the wording by connection
 * kind. A line client gets lower-case words, an asynchronous job gets "ASYNC" forms, and otherwise
 * upper-case words are used, where cache, play, stop and video cue also vary by device type.
 * process finds the connection, builds and checks the text, and sends it with the channel or with
 * a temporarily changed time-out. It then turns failure codes and error replies into the job's
 * result.
 */
#include "keyer/comms/KeyerJobSimpleControl.h"

namespace ax {

KeyerJobSimpleControl::KeyerJobSimpleControl(int kind, const String& title, const net::Ftp::LoginInfo& login,
                                             int type, const String& mediaName, int command)
    : KeyerJob(kind, title, login, type)
    , m_mediaName(mediaName)
    , m_command(command)
{
}

String KeyerJobSimpleControl::commandText(bool telnet) const
{
    const String& m = m_mediaName;
    if (telnet) {
        switch (m_command) {
        case Cue:
            return L"cue " + m;
        case FadeIn:
            return L"fadein " + m;
        case FadeOut:
            return L"fadeout " + m;
        case FadeAllOut:
            return L"fadeallout";
        default:
            // Only these four commands have a line-client form. The empty text makes process
            // return 0 without sending anything.
            return String();
        }
    }
    if (m_async) {
        switch (m_command) {
        case Cue:
            return L"ASYNC CUE " + m;
        case FadeIn:
            return L"ASYNC IN " + m;
        case FadeOut:
            return L"ASYNC OUT " + m;
        default:
            // Only cue, fade in and fade out have an asynchronous form.
            return String();
        }
    }
    // Device type 10 appends the port to vcue, vplay and vstop. For example, port 2 gives "vcue
    // clip +port 2".
    const String port = m_deviceType == 10 ? String::format(L" +port %d", m_port) : String();
    switch (m_command) {
    case Cue:
        return L"CUE " + m;
    case FadeIn:
        return L"FADEIN " + m;
    case FadeOut:
        return L"FADEOUT " + m;
    case FadeAllOut:
        return L"FADEALLOUT";
    case Cache:
        return L"CACHE " + m;
    case CacheRepeat:
        // Only device type 5 with a count other than 1 gets the counted form, for example
        // "cache_repeat clip 3". Every other case falls back to plain CACHE.
        if (m_deviceType == 5 && m_repeatCount != 1)
            return String::format(L"cache_repeat %s %u", m.c_str(), static_cast<unsigned int>(m_repeatCount));
        return L"CACHE " + m;
    case Unload:
        return L"UNLOAD " + m;
    case VideoCue:
        return L"vcue " + m + port;
    case Pause:
        return L"PAUSE " + m;
    case Play:
        // Device type 6 uses PLAY and STOP without a port. All other types use the video words
        // with the port suffix.
        return m_deviceType == 6 ? L"PLAY " + m : L"vplay " + m + port;
    case Resume:
        return L"RESUME " + m;
    case Stop:
        return m_deviceType == 6 ? L"STOP " + m : L"vstop " + m + port;
    default:
        return String();
    }
}

int KeyerJobSimpleControl::process()
{
    announceStatus(L"Sending control command...", m_mediaName);
    net::FtpProxyObject* proxy = findConnection();
    if (!proxy)
        return setResult(NoConnection, true) ? 1 : 0;
    // Every connection kind other than FTP is treated as the line client and addressed through the
    // channel.
    const bool telnet = proxy->getKind() != net::FtpProxyObject::KindFtp;
    const String command = commandText(telnet);
    if (command.empty())
        return 0;
    if (!checkCommandText(command, L"command") || (telnet && !checkCommandText(m_channel, L"channel")))
        return 0;

    net::Ftp::Reply reply;
    int r;
    if (telnet) {
        r = proxy->siteCommand(command, reply, m_channel);
    } else {
        // The job's own time-out holds only for this command. The previous one is restored so
        // later commands on the same connection keep it.
        int previous = proxy->getTimeout();
        proxy->setTimeout(m_timeout);
        r = proxy->siteCommand(command, reply, String());
        proxy->setTimeout(previous);
    }
    if (r == -1 || r == 1)
        return setCommandFailure(r) ? 1 : 0;
    // The line client takes any line as a reply; one without a code is no answer to the
    // command, whatever it says.
    if (telnet && !reply.hasCode())
        return setResult(UnexpectedReply, true) ? 1 : 0;
    // A coded reply can still carry the device's error text, which marks the command as failed.
    if (telnet && reply.getText().find(L" - ERROR") != String::npos)
        return setResult(DeviceError, true) ? 1 : 0;
    return 1;
}

} // namespace ax
