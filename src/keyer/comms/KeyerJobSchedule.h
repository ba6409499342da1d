#pragma once
// A device's own schedule and repeat count of one media: read and written with device
// commands. The job's type code chooses between query and set.

#include "keyer/comms/KeyerJob.h"
#include "keyer/comms/KeyerMediaInfo.h"

namespace ax {

class KeyerJobSchedule : public KeyerJob {
public:
    enum Type { Query = 11, Set = 20 };

    KeyerJobSchedule(int kind, const String& title, const net::Ftp::LoginInfo& login, int type);
    int process() override;

    KeyerScheduleInfo& getSchedule() { return m_schedule; }
    const String& getLabel() const { return m_label; }
    void setLabel(const String& label) { m_label = label; }
    const String& getMediaName() const { return m_mediaName; }
    void setMediaName(const String& name) { m_mediaName = name; }
    // Reads a "schedule -q" reply into the record: 1 when it held the ten numbers, 0 for a
    // reply of another shape, -1 for eleven pieces of which one is no number (record kept).
    static int parseReply(const String& text, KeyerScheduleInfo& schedule);

private:
    KeyerScheduleInfo m_schedule;
    String m_label;
    String m_mediaName;
};

class KeyerJobScheduleEnable : public KeyerJob {
public:
    KeyerJobScheduleEnable(int kind, const String& title, const net::Ftp::LoginInfo& login, int type);
    int process() override;
    int getEnable() const { return m_enable; }
    void setEnable(int enable) { m_enable = enable; }
    const String& getMediaName() const { return m_mediaName; }
    void setMediaName(const String& name) { m_mediaName = name; }

private:
    int m_enable = 0;
    String m_mediaName;
};

class KeyerJobRepeat : public KeyerJob {
public:
    enum Type { Query = 10, Set = 19 };

    KeyerJobRepeat(int kind, const String& title, const net::Ftp::LoginInfo& login, int type);
    int process() override;
    int getCount() const { return m_count; }
    void setCount(int count) { m_count = count; }
    const String& getLabel() const { return m_label; }
    void setLabel(const String& label) { m_label = label; }
    const String& getMediaName() const { return m_mediaName; }
    void setMediaName(const String& name) { m_mediaName = name; }
    // The count of a "getrepeat" reply: the number from its twelfth character up to its
    // last, which is the reply's end mark. False for a reply too short to hold one.
    static bool parseReply(const String& text, int& count);

private:
    int m_count = 0;
    String m_label;
    String m_mediaName;
};

} // namespace ax
