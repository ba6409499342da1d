#pragma once
// Turns a request for one operation on one device into a configured job: each creator
// allocates the job, gives it its title, type code, connection kind and the device's data,
// stores the operation's arguments and returns it. The caller owns the job; nothing is
// queued or sent here.

#include "keyer/comms/KeyerJob.h"

#include <cstdint>
#include <istream>

namespace ax {

class KeyerJobCatalog;
class KeyerJobDependencyCheck;
class KeyerJobDownload;
class KeyerJobDelete;
class KeyerJobFormat;
class KeyerJobSchedule;
class KeyerJobScheduleEnable;
class KeyerJobRepeat;
class KeyerJobGetUsers;
class KeyerJobAddUser;
class KeyerJobRemoveUser;
class KeyerJobBypass;
class KeyerJobAutoDetect;
class KeyerJobUpgrade;
class KeyerJobPosition;
class KeyerJobLumivoRT;
class KeyerJobMetadata;
class KeyerJobSimpleControl;
class KeyerJobUpload;

class KeyerJobFactory {
public:
    // Device type codes.
    enum DeviceType { ILxx = 1, JRxx = 2, GTA = 3, HXA = 4, BLV = 5, FMX = 6, DVX = 7, NAS = 9, LumivoRT = 10, EKN = 11, CDL = 12 };

    KeyerJobFactory(const net::Ftp::LoginInfo& login, const String& channel, int deviceType, int connectionKind);

    // The instance made at start-up: the default login, no channel, both numbers 0.
    static KeyerJobFactory& defaultFactory();

    KeyerJobBatch* createBatch(const String& title) const;
    KeyerJobUpload* createUpload(const String& localPath, const String& folder, const String& remoteName,
                                 const String& shareRoot) const;
    KeyerJobUpload* createUploadFromStream(std::istream* stream, std::uint32_t sizeLow, std::uint32_t sizeHigh,
                                           const String& folder, const String& remoteName,
                                           const String& shareRoot) const;
    KeyerJobDownload* createDownload(const String& folder, const String& remoteName, const String& localFolder,
                                     const String& localPath, const String& shareRoot) const;
    KeyerJobDelete* createDelete(const String& folder, const String& name, const String& shareRoot) const;
    KeyerJobCatalog* createReadDirectory(bool flag, const String& folder) const;
    KeyerJobMetadata* createMetadata(unsigned int request, int typeCode) const;
    KeyerJobDependencyCheck* createDependencyCheck() const;
    KeyerJobFormat* createFormat(const String& target) const;
    KeyerJobSchedule* createGetSchedule(const String& label, const String& mediaName) const;
    KeyerJobSchedule* createSetSchedule(const String& mediaName, int n1, int n2, int n3, int n4, int n5, int n6, int n7,
                                        int n8, int n9, int n10) const;
    KeyerJobScheduleEnable* createScheduleEnable(const String& mediaName, int enable) const;
    KeyerJobRepeat* createGetRepeat(const String& label, const String& mediaName) const;
    KeyerJobRepeat* createSetRepeat(const String& mediaName, int count) const;
    KeyerJobGetUsers* createGetUsers() const;
    KeyerJobAddUser* createAddUser(const String& userName, const String& password) const;
    KeyerJobRemoveUser* createRemoveUser(const String& userName) const;
    // mode: 1 clear, 2 query, 3 set
    KeyerJobBypass* createBypass(int mode) const;
    KeyerJobAutoDetect* createAutoDetect() const;
    KeyerJobUpgrade* createUpgrade(const String& stage2LocalPath, const String& stage1LocalPath,
                                   const String& stage1RemoteName, bool reboot) const;
    KeyerJobUpgrade* createUpgradeFromFile(const String& stage2LocalPath, bool reboot) const;
    KeyerJobPosition* createSetPosition(const String& label, const String& mediaName, int x, int y) const;
    KeyerJobLumivoRT* createSetRoute(const String& source, const String& destination) const;
    KeyerJobSimpleControl* createCue(const String& mediaName, bool async, int timeout) const;
    KeyerJobSimpleControl* createFadeIn(const String& mediaName, bool async, int timeout) const;
    KeyerJobSimpleControl* createFadeOut(const String& mediaName, bool async, int timeout) const;
    KeyerJobSimpleControl* createFadeAllOut(int timeout) const;
    KeyerJobSimpleControl* createCache(const String& mediaName, int timeout) const;
    KeyerJobSimpleControl* createCacheRepeat(const String& mediaName, int timeout, int repeatCount) const;
    KeyerJobSimpleControl* createMediaUnload(const String& mediaName, int timeout) const;
    KeyerJobSimpleControl* createVideoCue(const String& mediaName, int port, int timeout) const;
    KeyerJobSimpleControl* createVideoPause(const String& mediaName) const;
    KeyerJobSimpleControl* createVideoPlay(const String& mediaName, int port) const;
    KeyerJobSimpleControl* createVideoResume(const String& mediaName) const;
    KeyerJobSimpleControl* createVideoStop(const String& mediaName, int port) const;

    const net::Ftp::LoginInfo& getLogin() const { return m_login; }
    // Replaces the connection record that every job created afterwards copies. Jobs already
    // created keep the record they were made with. Not guarded: set it on the thread that
    // creates the jobs.
    void setLogin(const net::Ftp::LoginInfo& login) { m_login = login; }
    const String& getChannel() const { return m_channel; }
    int getDeviceType() const { return m_deviceType; }
    int getConnectionKind() const { return m_kind; }

private:
    // Channel (when withChannel) and device type (when withType) of the factory.
    void configure(KeyerJob* job, bool withChannel, bool withType) const;
    KeyerJobSimpleControl* control(const String& title, int type, int kind, bool withType, const String& mediaName,
                                   int command, int timeout) const;

    net::Ftp::LoginInfo m_login;
    String m_channel;
    int m_deviceType;
    int m_kind;
};

} // namespace ax
