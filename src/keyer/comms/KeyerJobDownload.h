#pragma once
// Copying one file of a device to a local path, and deleting one file of a device. Devices
// of type 9 are a mounted Windows share; all others are reached through the FTP client of
// the device connection.

#include "keyer/comms/KeyerJob.h"

#include <cstdint>

namespace ax {

class KeyerJobDownload : public KeyerJob {
public:
    KeyerJobDownload(int kind, const String& title, const net::Ftp::LoginInfo& login, int type);
    int process() override;

    void set(const String& folder, const String& remoteName, const String& localFolder, const String& localPath,
             const String& shareRoot);
    const String& getRemoteName() const { return m_remoteName; }
    const String& getFolder() const { return m_folder; }
    // Kept for the caller; the job writes to the local path.
    const String& getLocalFolder() const { return m_localFolder; }
    const String& getLocalPath() const { return m_localPath; }
    const String& getShareRoot() const { return m_shareRoot; }

private:
    int shareCopy();

    String m_remoteName;
    String m_folder;
    String m_localFolder;
    String m_localPath;
    String m_shareRoot;
};

class KeyerJobDelete : public KeyerJob {
public:
    KeyerJobDelete(int kind, const String& title, const net::Ftp::LoginInfo& login, int type);
    int process() override;

    void set(const String& folder, const String& name, const String& shareRoot);
    const String& getName() const { return m_name; }
    const String& getFolder() const { return m_folder; }
    const String& getShareRoot() const { return m_shareRoot; }

private:
    String m_name;
    String m_folder;
    String m_shareRoot;
};

} // namespace ax
