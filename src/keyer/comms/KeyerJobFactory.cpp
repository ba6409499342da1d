/*
 * Builds configured job objects for one device. Each creator allocates a job with a fixed title
 * and type code and passes the factory's login record. Through configure it copies the channel
 * and, for jobs that need it, the device type, then stores the operation's arguments. Transfer,
 * catalog, metadata and the media cue, fade, cache, unload and video-cue jobs take the factory's
 * connection kind, and the other jobs that take a kind get 0. A default instance is created during
 * static initialisation, and the caller owns every returned job.
 */
#include "keyer/comms/KeyerJobFactory.h"

#include "keyer/comms/KeyerJobCatalog.h"
#include "keyer/comms/KeyerJobCommand.h"
#include "keyer/comms/KeyerJobDependencyCheck.h"
#include "keyer/comms/KeyerJobDownload.h"
#include "keyer/comms/KeyerJobMetadata.h"
#include "keyer/comms/KeyerJobSchedule.h"
#include "keyer/comms/KeyerJobSimpleControl.h"
#include "keyer/comms/KeyerJobUpgrade.h"
#include "keyer/comms/KeyerJobUpload.h"

namespace ax {

namespace {

// Built at start-up, as every program expects a factory to exist before its first request.
KeyerJobFactory& startupFactory = KeyerJobFactory::defaultFactory();

} // namespace

// Keeps the channel, device type and connection kind fixed for every job created later; only the
// login record can be replaced afterwards.
KeyerJobFactory::KeyerJobFactory(const net::Ftp::LoginInfo& login, const String& channel, int deviceType,
                                 int connectionKind)
    : m_login(login)
    , m_channel(channel)
    , m_deviceType(deviceType)
    , m_kind(connectionKind)
{
}

// A function-local static, so it is built on its first call. The namespace-scope reference above
// makes that first call happen during static initialisation, and naming it here keeps that
// reference used.
KeyerJobFactory& KeyerJobFactory::defaultFactory()
{
    static KeyerJobFactory factory(net::Ftp::LoginInfo(), String(), 0, 0);
    (void)startupFactory;
    return factory;
}

// Jobs that do not take the device type keep whatever their constructor set. The login record is
// not touched here, because each job already received it in its constructor.
void KeyerJobFactory::configure(KeyerJob* job, bool withChannel, bool withType) const
{
    if (withChannel)
        job->setChannel(m_channel);
    if (withType)
        job->setDeviceType(m_deviceType);
}

// A batch gets the channel but not the device type, and no connection kind.
KeyerJobBatch* KeyerJobFactory::createBatch(const String& title) const
{
    KeyerJobBatch* job = new KeyerJobBatch(title, m_login);
    configure(job, true, false);
    return job;
}

// The status item name is the remote name, so progress shown for the job names the destination
// file rather than the local path.
KeyerJobUpload* KeyerJobFactory::createUpload(const String& localPath, const String& folder, const String& remoteName,
                                              const String& shareRoot) const
{
    KeyerJobUpload* job = new KeyerJobUpload(m_kind, m_login, localPath, folder, remoteName);
    configure(job, true, true);
    job->setShareRoot(shareRoot);
    job->getStatus().setItemName(remoteName);
    return job;
}

KeyerJobUpload* KeyerJobFactory::createUploadFromStream(std::istream* stream, std::uint32_t sizeLow,
                                                        std::uint32_t sizeHigh, const String& folder,
                                                        const String& remoteName, const String& shareRoot) const
{
    // Joins the two 32-bit halves into one 64-bit size; for example, sizeHigh 1 and sizeLow 5 give
    // 4294967301 bytes. The stream pointer is handed to the job as given.
    std::uint64_t size = (static_cast<std::uint64_t>(sizeHigh) << 32) | sizeLow;
    KeyerJobUpload* job = new KeyerJobUpload(m_kind, m_login, stream, size, folder, remoteName);
    configure(job, true, true);
    job->setShareRoot(shareRoot);
    job->getStatus().setItemName(remoteName);
    return job;
}

// Both the channel and the device type are set, because the job chooses between the share route
// and the connection from its device type.
KeyerJobDownload* KeyerJobFactory::createDownload(const String& folder, const String& remoteName,
                                                  const String& localFolder, const String& localPath,
                                                  const String& shareRoot) const
{
    KeyerJobDownload* job = new KeyerJobDownload(m_kind, L"Download", m_login, 8);
    configure(job, true, true);
    job->set(folder, remoteName, localFolder, localPath, shareRoot);
    job->getStatus().setItemName(remoteName);
    return job;
}

// As with downloads, the device type decides at run time between removing the share file and
// sending a delete command.
KeyerJobDelete* KeyerJobFactory::createDelete(const String& folder, const String& name, const String& shareRoot) const
{
    KeyerJobDelete* job = new KeyerJobDelete(m_kind, L"Delete", m_login, 6);
    configure(job, true, true);
    job->set(folder, name, shareRoot);
    job->getStatus().setItemName(name);
    return job;
}

// The flag selects between the two type codes passed to the catalog job, and the folder becomes
// its root.
KeyerJobCatalog* KeyerJobFactory::createReadDirectory(bool flag, const String& folder) const
{
    KeyerJobCatalog* job = new KeyerJobCatalog(m_kind, L"Read Directory", m_login, flag ? 27 : 5);
    configure(job, true, true);
    job->setRootFolder(folder);
    return job;
}

// Here the type code comes from the caller. The request bits are stored as the job's request,
// which its process reads to decide what to ask for.
KeyerJobMetadata* KeyerJobFactory::createMetadata(unsigned int request, int typeCode) const
{
    KeyerJobMetadata* job = new KeyerJobMetadata(m_kind, L"Metadata", m_login, typeCode);
    configure(job, true, true);
    job->getRequest().set(request);
    return job;
}

KeyerJobDependencyCheck* KeyerJobFactory::createDependencyCheck() const
{
    // Made with connection kind 0 and no device type. The scanner and the files to check are added
    // by the caller afterwards.
    KeyerJobDependencyCheck* job = new KeyerJobDependencyCheck(0, L"Dependency Check", m_login, 28);
    configure(job, true, false);
    return job;
}

// The target is both the format job's argument and the item name shown in its status.
KeyerJobFormat* KeyerJobFactory::createFormat(const String& target) const
{
    KeyerJobFormat* job = new KeyerJobFormat(0, L"Format", m_login, 9);
    configure(job, true, false);
    job->setTarget(target);
    job->getStatus().setItemName(target);
    return job;
}

KeyerJobSchedule* KeyerJobFactory::createGetSchedule(const String& label, const String& mediaName) const
{
    KeyerJobSchedule* job = new KeyerJobSchedule(0, L"Schedule", m_login, KeyerJobSchedule::Query);
    configure(job, true, false);
    job->setLabel(label);
    job->setMediaName(mediaName);
    return job;
}

// The ten numbers fill schedule slots 1 to 10 in argument order, so n1 lands in slot 1 and n10 in
// slot 10, before the schedule's set flag is raised.
KeyerJobSchedule* KeyerJobFactory::createSetSchedule(const String& mediaName, int n1, int n2, int n3, int n4, int n5,
                                                     int n6, int n7, int n8, int n9, int n10) const
{
    KeyerJobSchedule* job = new KeyerJobSchedule(0, L"Schedule", m_login, KeyerJobSchedule::Set);
    configure(job, true, false);
    job->setMediaName(mediaName);
    const int numbers[10] = {n1, n2, n3, n4, n5, n6, n7, n8, n9, n10};
    for (int i = 0; i < 10; ++i)
        job->getSchedule().set(i + 1, numbers[i]);
    job->getSchedule().setSet(true);
    return job;
}

KeyerJobScheduleEnable* KeyerJobFactory::createScheduleEnable(const String& mediaName, int enable) const
{
    KeyerJobScheduleEnable* job = new KeyerJobScheduleEnable(0, L"Schedule", m_login, 20);
    configure(job, true, false);
    job->setMediaName(mediaName);
    job->setEnable(enable);
    return job;
}

// The query variant differs from createSetRepeat in its mode, in carrying a label, and in having
// no count.
KeyerJobRepeat* KeyerJobFactory::createGetRepeat(const String& label, const String& mediaName) const
{
    KeyerJobRepeat* job = new KeyerJobRepeat(0, L"Repeat Count", m_login, KeyerJobRepeat::Query);
    configure(job, true, false);
    job->setLabel(label);
    job->setMediaName(mediaName);
    return job;
}

KeyerJobRepeat* KeyerJobFactory::createSetRepeat(const String& mediaName, int count) const
{
    KeyerJobRepeat* job = new KeyerJobRepeat(0, L"Repeat Count", m_login, KeyerJobRepeat::Set);
    configure(job, true, false);
    job->setMediaName(mediaName);
    job->setCount(count);
    return job;
}

KeyerJobGetUsers* KeyerJobFactory::createGetUsers() const
{
    KeyerJobGetUsers* job = new KeyerJobGetUsers(0, L"Security", m_login, 12);
    configure(job, true, false);
    return job;
}

KeyerJobAddUser* KeyerJobFactory::createAddUser(const String& userName, const String& password) const
{
    KeyerJobAddUser* job = new KeyerJobAddUser(0, L"Security", m_login, 1);
    configure(job, true, false);
    job->setUserName(userName);
    job->setPassword(password);
    return job;
}

KeyerJobRemoveUser* KeyerJobFactory::createRemoveUser(const String& userName) const
{
    KeyerJobRemoveUser* job = new KeyerJobRemoveUser(0, L"Security", m_login, 18);
    configure(job, true, false);
    job->setUserName(userName);
    return job;
}

// The bypass state is reset to 0 for every mode.
KeyerJobBypass* KeyerJobFactory::createBypass(int mode) const
{
    KeyerJobBypass* job = new KeyerJobBypass(0, L"Bypass", m_login, 4);
    configure(job, true, false);
    job->setMode(mode);
    job->setBypassState(0);
    return job;
}

KeyerJobAutoDetect* KeyerJobFactory::createAutoDetect() const
{
    KeyerJobAutoDetect* job = new KeyerJobAutoDetect(0, L"Auto Detect", m_login, 2);
    configure(job, true, false);
    return job;
}

// Both upgrade creators make the same job type. This one also gives the stage-one local path and
// remote name, which createUpgradeFromFile leaves unset.
KeyerJobUpgrade* KeyerJobFactory::createUpgrade(const String& stage2LocalPath, const String& stage1LocalPath,
                                                const String& stage1RemoteName, bool reboot) const
{
    KeyerJobUpgrade* job = new KeyerJobUpgrade(0, L"Upgrade", m_login, 23);
    configure(job, true, true);
    job->setStage2(stage2LocalPath);
    job->setStage1(stage1LocalPath, stage1RemoteName);
    job->setReboot(reboot);
    return job;
}

KeyerJobUpgrade* KeyerJobFactory::createUpgradeFromFile(const String& stage2LocalPath, bool reboot) const
{
    KeyerJobUpgrade* job = new KeyerJobUpgrade(0, L"Upgrade", m_login, 23);
    configure(job, true, true);
    job->setStage2(stage2LocalPath);
    job->setReboot(reboot);
    return job;
}

// The position pair is stored with the label and media name, and x and y pass through unchecked.
KeyerJobPosition* KeyerJobFactory::createSetPosition(const String& label, const String& mediaName, int x, int y) const
{
    KeyerJobPosition* job = new KeyerJobPosition(0, L"Set Position", m_login, 17);
    job->setLabel(label);
    job->setMediaName(mediaName);
    job->setPosition(x, y);
    return job;
}

// The route is carried as two named attributes, routeSrc and routeDest, holding the source and
// destination strings.
KeyerJobLumivoRT* KeyerJobFactory::createSetRoute(const String& source, const String& destination) const
{
    KeyerJobLumivoRT* job = new KeyerJobLumivoRT(0, L"Set Route", m_login, 16);
    job->setCommandKind(KeyerJobLumivoRT::Route);
    job->setAttribute(L"routeSrc", source);
    job->setAttribute(L"routeDest", destination);
    return job;
}

// Shared by the media and video creators below. It builds the job with the given title, type code
// and kind, and always sets the channel. It adds the device type only when withType is true, and
// overrides the job's timeout only for a non-zero value, so 0 keeps the job's own default.
KeyerJobSimpleControl* KeyerJobFactory::control(const String& title, int type, int kind, bool withType,
                                                const String& mediaName, int command, int timeout) const
{
    KeyerJobSimpleControl* job = new KeyerJobSimpleControl(kind, title, m_login, type, mediaName, command);
    configure(job, true, withType);
    if (timeout != 0)
        job->setTimeout(timeout);
    return job;
}

// Cue, fade-in and fade-out share type code 21 and the factory's kind. They differ only in the
// command, and async is set after creation.
KeyerJobSimpleControl* KeyerJobFactory::createCue(const String& mediaName, bool async, int timeout) const
{
    KeyerJobSimpleControl* job =
        control(L"Media Control", 21, m_kind, false, mediaName, KeyerJobSimpleControl::Cue, timeout);
    job->setAsync(async);
    return job;
}

KeyerJobSimpleControl* KeyerJobFactory::createFadeIn(const String& mediaName, bool async, int timeout) const
{
    KeyerJobSimpleControl* job =
        control(L"Media Control", 21, m_kind, false, mediaName, KeyerJobSimpleControl::FadeIn, timeout);
    job->setAsync(async);
    return job;
}

KeyerJobSimpleControl* KeyerJobFactory::createFadeOut(const String& mediaName, bool async, int timeout) const
{
    KeyerJobSimpleControl* job =
        control(L"Media Control", 21, m_kind, false, mediaName, KeyerJobSimpleControl::FadeOut, timeout);
    job->setAsync(async);
    return job;
}

KeyerJobSimpleControl* KeyerJobFactory::createFadeAllOut(int timeout) const
{
    return control(L"Media Control", 21, m_kind, false, String(), KeyerJobSimpleControl::FadeAllOut, timeout);
}

KeyerJobSimpleControl* KeyerJobFactory::createCache(const String& mediaName, int timeout) const
{
    return control(L"Media Cache", 21, m_kind, false, mediaName, KeyerJobSimpleControl::Cache, timeout);
}

// Unlike a plain cache job, the repeating one also carries the device type and the repeat count.
KeyerJobSimpleControl* KeyerJobFactory::createCacheRepeat(const String& mediaName, int timeout, int repeatCount) const
{
    KeyerJobSimpleControl* job =
        control(L"Media Cache Repeat", 21, m_kind, true, mediaName, KeyerJobSimpleControl::CacheRepeat, timeout);
    job->setRepeatCount(repeatCount);
    return job;
}

KeyerJobSimpleControl* KeyerJobFactory::createMediaUnload(const String& mediaName, int timeout) const
{
    return control(L"Media Unload", 21, m_kind, false, mediaName, KeyerJobSimpleControl::Unload, timeout);
}

// The video cue uses type 25, the factory's kind and the device type, and takes the output port.
KeyerJobSimpleControl* KeyerJobFactory::createVideoCue(const String& mediaName, int port, int timeout) const
{
    KeyerJobSimpleControl* job =
        control(L"Video Control", 25, m_kind, true, mediaName, KeyerJobSimpleControl::VideoCue, timeout);
    job->setPort(port);
    return job;
}

// Pause, play, resume and stop are made with kind 0 and timeout 0, so they keep the job's default
// timeout. Only play and stop take a port and the device type.
KeyerJobSimpleControl* KeyerJobFactory::createVideoPause(const String& mediaName) const
{
    return control(L"Video Control", 21, 0, false, mediaName, KeyerJobSimpleControl::Pause, 0);
}

KeyerJobSimpleControl* KeyerJobFactory::createVideoPlay(const String& mediaName, int port) const
{
    KeyerJobSimpleControl* job = control(L"Video Control", 21, 0, true, mediaName, KeyerJobSimpleControl::Play, 0);
    job->setPort(port);
    return job;
}

KeyerJobSimpleControl* KeyerJobFactory::createVideoResume(const String& mediaName) const
{
    return control(L"Video Control", 21, 0, false, mediaName, KeyerJobSimpleControl::Resume, 0);
}

KeyerJobSimpleControl* KeyerJobFactory::createVideoStop(const String& mediaName, int port) const
{
    KeyerJobSimpleControl* job = control(L"Video Control", 21, 0, true, mediaName, KeyerJobSimpleControl::Stop, 0);
    job->setPort(port);
    return job;
}

} // namespace ax
