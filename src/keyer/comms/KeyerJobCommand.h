#pragma once
// Jobs of one device command line and at most one reply: format, bypass, product detection,
// media position, the tag/data/route commands of Lumivo RT devices, the device's FTP user
// accounts, and four jobs the programs do not build (host information, device list, GPI
// set-up, engine lock). None of them passes a channel, so command-line devices get the bare
// "site" line.

#include "keyer/comms/KeyerJob.h"

#include <map>
#include <vector>

namespace ax {

class KeyerJobFormat : public KeyerJob {
public:
    KeyerJobFormat(int kind, const String& title, const net::Ftp::LoginInfo& login, int type);
    int process() override;
    const String& getTarget() const { return m_target; }
    void setTarget(const String& target) { m_target = target; }

private:
    String m_target;
};

class KeyerJobBypass : public KeyerJob {
public:
    enum Mode { Clear = 1, Query = 2, Set = 3 };
    enum State { Unknown = 0, NotActive = 1, Active = 2 };

    KeyerJobBypass(int kind, const String& title, const net::Ftp::LoginInfo& login, int type);
    int process() override;
    int getMode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    int getBypassState() const { return m_bypassState; }
    void setBypassState(int state) { m_bypassState = state; }
    // The state a bypass reply reports; "not active" holds "active", so it is tested first.
    static int stateOfReply(const String& text);

private:
    int m_mode = Query;
    int m_bypassState = Unknown;
};

class KeyerJobAutoDetect : public KeyerJob {
public:
    KeyerJobAutoDetect(int kind, const String& title, const net::Ftp::LoginInfo& login, int type);
    int process() override;
    const String& getProduct() const { return m_product; }

private:
    String m_product;
};

class KeyerJobPosition : public KeyerJob {
public:
    KeyerJobPosition(int kind, const String& title, const net::Ftp::LoginInfo& login, int type);
    int process() override;
    const String& getLabel() const { return m_label; }
    void setLabel(const String& label) { m_label = label; }
    const String& getMediaName() const { return m_mediaName; }
    void setMediaName(const String& name) { m_mediaName = name; }
    int getX() const { return m_x; }
    int getY() const { return m_y; }
    void setPosition(int x, int y) { m_x = x, m_y = y; }

private:
    String m_label;
    String m_mediaName;
    int m_x = 0;
    int m_y = 0;
};

class KeyerJobLumivoRT : public KeyerJob {
public:
    enum CommandKind { Tag = 0, Data = 1, Route = 2 };

    KeyerJobLumivoRT(int kind, const String& title, const net::Ftp::LoginInfo& login, int type);
    int process() override;
    int getCommandKind() const { return m_commandKind; }
    void setCommandKind(int kind) { m_commandKind = kind; }
    int getTimeout() const { return m_timeout; }
    void setTimeout(int seconds) { m_timeout = seconds; }
    std::map<String, String>& getAttributes() { return m_attributes; }
    void setAttribute(const String& key, const String& value) { m_attributes[key] = value; }
    // The command line for the command kind; "" for an unknown kind.
    String commandText() const;

private:
    String attribute(const wchar_t* key) const;

    int m_commandKind = Tag;
    int m_timeout = 120;
    std::map<String, String> m_attributes;
};

class KeyerJobGetUsers : public KeyerJob {
public:
    KeyerJobGetUsers(int kind, const String& title, const net::Ftp::LoginInfo& login, int type);
    int process() override;
    const std::vector<String>& getUsers() const { return m_users; }
    // The names of a "USR_LS" reply ("200 name, name, ..."); false for a reply that is not
    // a user list, with users left empty.
    static bool parseReply(const String& text, std::vector<String>& users);

private:
    std::vector<String> m_users;
};

class KeyerJobAddUser : public KeyerJob {
public:
    KeyerJobAddUser(int kind, const String& title, const net::Ftp::LoginInfo& login, int type);
    int process() override;
    const String& getUserName() const { return m_userName; }
    void setUserName(const String& name) { m_userName = name; }
    const String& getPassword() const { return m_password; }
    void setPassword(const String& password) { m_password = password; }

private:
    String m_userName;
    String m_password;
};

class KeyerJobRemoveUser : public KeyerJob {
public:
    KeyerJobRemoveUser(int kind, const String& title, const net::Ftp::LoginInfo& login, int type);
    int process() override;
    const String& getUserName() const { return m_userName; }
    void setUserName(const String& name) { m_userName = name; }

private:
    String m_userName;
};

class KeyerJobHostInfo : public KeyerJob {
public:
    KeyerJobHostInfo(int kind, const String& title, const net::Ftp::LoginInfo& login, int type);
    int process() override;
    void setHosts(const String& first, const String& second) { m_firstHost = first, m_secondHost = second; }
    const String& getFirstHost() const { return m_firstHost; }
    const String& getSecondHost() const { return m_secondHost; }
    // 0 neither, 1 the first host, 2 the second.
    int getActiveHost() const { return m_activeHost; }

private:
    String m_firstHost;
    String m_secondHost;
    int m_activeHost = 0;
};

class KeyerJobDeviceList : public KeyerJob {
public:
    KeyerJobDeviceList(int kind, const String& title, const net::Ftp::LoginInfo& login, int type);
    int process() override;
    const std::vector<String>& getDevices() const { return m_devices; }

private:
    std::vector<String> m_devices;
};

class KeyerJobSetupGPI : public KeyerJob {
public:
    KeyerJobSetupGPI(int kind, const String& title, const net::Ftp::LoginInfo& login, int type);
    int process() override;
    void setup(int gpi, int edge, int action, const String& argument)
    {
        m_gpi = gpi, m_edge = edge, m_action = action, m_argument = argument;
    }
    const String& getArgument() const { return m_argument; }
    int getGpi() const { return m_gpi; }
    int getEdge() const { return m_edge; }
    int getAction() const { return m_action; }
    // The command line; "" for an unknown edge or action.
    String commandText() const;

private:
    String m_argument;
    int m_gpi = 0;
    int m_edge = 0;
    int m_action = 0;
};

class KeyerJobLorimelLock : public KeyerJob {
public:
    enum Mode { Unlock = 1, Query = 2, Lock = 3 };
    enum State { Unknown = 0, Unlocked = 1, Locked = 2 };

    KeyerJobLorimelLock(int kind, const String& title, const net::Ftp::LoginInfo& login, int type);
    int process() override;
    int getMode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    int getLockState() const { return m_lockState; }
    // STX "010001" body ETX for the job's mode and channel; "" for an unknown mode.
    String frame() const;
    // The lock state a reply to the mode's message reports.
    static int stateOfReply(int mode, const String& reply);

private:
    int m_mode = Query;
    int m_lockState = Unknown;
};

} // namespace ax
