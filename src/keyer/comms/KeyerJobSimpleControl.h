#pragma once
// One playback command for one media: cue, fade in, fade out, fade all out, cache (with or
// without a repeat count), unload, and the video commands cue, pause, play, resume, stop.
// Over the command line the lower-case words are used and the reply is checked for an
// error text; over FTP the "SITE" words, optionally asynchronous, with the job's own reply
// time-out.

#include "keyer/comms/KeyerJob.h"

namespace ax {

class KeyerJobSimpleControl : public KeyerJob {
public:
    enum Command {
        Cue = 0, FadeIn = 1, FadeOut = 2, FadeAllOut = 3, Cache = 4, CacheRepeat = 5, Unload = 6,
        VideoCue = 7, Pause = 8, Play = 9, Resume = 10, Stop = 11,
    };

    KeyerJobSimpleControl(int kind, const String& title, const net::Ftp::LoginInfo& login, int type,
                          const String& mediaName, int command);

    int process() override;

    // The command text for the connection, or "" for a command it does not carry.
    String commandText(bool telnet) const;

    const String& getMediaName() const { return m_mediaName; }
    int getCommand() const { return m_command; }
    bool isAsync() const { return m_async; }
    void setAsync(bool async) { m_async = async; }
    int getTimeout() const { return m_timeout; }
    void setTimeout(int seconds) { m_timeout = seconds; }
    int getRepeatCount() const { return m_repeatCount; }
    void setRepeatCount(int count) { m_repeatCount = count; }
    int getPort() const { return m_port; }
    void setPort(int port) { m_port = port; }

private:
    String m_mediaName;
    int m_command;
    bool m_async = false;
    int m_timeout = 120;
    int m_repeatCount = 1;
    int m_port = 0;
};

} // namespace ax
