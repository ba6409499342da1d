/*
 * Copies one file of a device to a local path, or deletes one file of a device. Each process
 * method first rejects a name that is not a single file of its folder. It then takes the share
 * route for shareDevice, where the file is reached by a path under the share root, and otherwise
 * sends commands over the device connection. The set methods must run before process, because
 * process reads only the stored fields.
 */
#include "keyer/comms/KeyerJobDownload.h"

#include "keyer/comms/KeyerSharePath.h"
#include "platform/FileFind.h"

#include <unistd.h>

namespace ax {

namespace {

// Compared with the job's device type in both process methods to choose the share route.
const int shareDevice = 9;

// A media name is one file of its folder: a separator or a parent step in it would make a
// device command reach another folder than the one asked for.
bool plainName(const String& name)
{
    // For example clip.mov passes, while an empty name, .., a/b and a\b fail.
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == String::npos;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Download

KeyerJobDownload::KeyerJobDownload(int kind, const String& title, const net::Ftp::LoginInfo& login, int type)
    : KeyerJob(kind, title, login, type)
{
}

void KeyerJobDownload::set(const String& folder, const String& remoteName, const String& localFolder,
                           const String& localPath, const String& shareRoot)
{
    m_folder = folder;
    m_remoteName = remoteName;
    m_localFolder = localFolder;
    m_localPath = localPath;
    m_shareRoot = shareRoot;
}

// The share route reports no byte total. shareFilePath builds the source path from root, folder
// and name, or gives the reason it cannot, and that reason becomes the device error.
int KeyerJobDownload::shareCopy()
{
    m_status.setTotal(0);
    String source, why;
    if (!shareFilePath(m_shareRoot, m_folder, m_remoteName, source, why))
        return setDeviceError(why);
    int error = 0;
    // The copy lands under a temporary name beside the local path and replaces it only when
    // complete.
    if (!copyShareFile(source, m_localPath, error))
        return setDeviceError(String::format(L"Unable to Download File (Error:%d)", error));
    return 1;
}

int KeyerJobDownload::process()
{
    announceStatus(L"Downloading media...", m_remoteName);
    if (!plainName(m_remoteName))
        return setDeviceError(L"Not a file name of the folder: '" + m_remoteName + L"'");
    // Share devices skip the command-text checks below, since on that route no command carries the
    // names.
    if (m_deviceType == shareDevice)
        return shareCopy();
    if (!checkCommandText(m_folder, L"folder") || !checkCommandText(m_remoteName, L"media name"))
        return 0;

    net::FtpProxyObject* proxy = findConnection();
    if (!m_folder.empty()) {
        int r = changeToFolder(m_folder);
        if (r == -1 || r == 1)
            return setClientFailure(r);
    }
    m_status.setTotal(0);
    std::int64_t size = 0;
    // A missing or logged-out connection, or a failed size query, counts as no connection. The
    // size is asked for first so that progress has a total.
    if (!proxy || !proxy->isLoggedIn() || !proxy->ftp() || proxy->size(m_remoteName, size) != 0)
        return setResult(NoConnection, true);
    m_status.setTotal(size < 0 ? 0 : static_cast<std::uint64_t>(size));
    notifyEvent(KeyerJobListener::StatusChanged);
    int r = proxy->download(m_remoteName, m_localPath);
    // Abort is checked before the download's result, so an aborted transfer reports Aborted even
    // if the download also returned a failure.
    if (isAborted())
        return setResult(Aborted, false);
    if (r == -1 || r == 1)
        return setCommandFailure(r);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Delete

KeyerJobDelete::KeyerJobDelete(int kind, const String& title, const net::Ftp::LoginInfo& login, int type)
    : KeyerJob(kind, title, login, type)
{
}

void KeyerJobDelete::set(const String& folder, const String& name, const String& shareRoot)
{
    m_folder = folder;
    m_name = name;
    m_shareRoot = shareRoot;
}

int KeyerJobDelete::process()
{
    announceStatus(L"Deleting media...", m_name);
    if (!plainName(m_name))
        return setDeviceError(L"Not a file name of the folder: '" + m_name + L"'");
    if (m_deviceType == shareDevice) {
        String path, why;
        if (!shareFilePath(m_shareRoot, m_folder, m_name, path, why))
            return setDeviceError(why);
        // The share file is removed through the native form of its path, and any failing unlink is
        // reported as a device error.
        if (::unlink(platform::toNativePath(path).c_str()) != 0)
            return setResult(DeviceError, true);
        return 1;
    }
    if (!checkCommandText(m_folder, L"folder") || !checkCommandText(m_name, L"media name"))
        return 0;
    // Unlike a download, the folder change runs even when the folder is empty.
    int r = changeToFolder(m_folder);
    if (r == -1 || r == 1)
        return setClientFailure(r);
    net::FtpProxyObject* proxy = findConnection();
    r = proxy ? proxy->deleteFile(m_name) : -1;
    if (r == -1 || r == 1)
        return setCommandFailure(r);
    return 1;
}

} // namespace ax
