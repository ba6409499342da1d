#pragma once
// Stores one file on a device: a local file, or bytes handed over as a stream, under a name
// in a device folder. Three roads by device: a NAS (type 9) is written through the share it
// is mounted on (a local path), a device reached by its command line gets the "upload"
// command and the bytes in 512-byte blocks, every other device is written by FTP.

#include "keyer/comms/KeyerJob.h"

#include <cstdint>
#include <istream>
#include <memory>

namespace ax {

class KeyerJobUpload : public KeyerJob {
public:
    enum { TypeCode = 24, TelnetBlockSize = 512 };

    // A local file.
    KeyerJobUpload(int kind, const net::Ftp::LoginInfo& login, const String& localPath, const String& folder,
                   const String& remoteName);
    // Bytes from a stream (owned by the job), size of them.
    KeyerJobUpload(int kind, const net::Ftp::LoginInfo& login, std::istream* stream, std::uint64_t size,
                   const String& folder, const String& remoteName);

    int process() override;

    const String& getRemoteName() const { return m_remoteName; }
    const String& getRemoteFolder() const { return m_folder; }
    const String& getLocalPath() const { return m_localPath; }
    bool isRemoteDeleted() const { return m_remoteDeleted; }
    // The folder a NAS share is mounted on.
    void setShareRoot(const String& root) { m_shareRoot = root; }
    const String& getShareRoot() const { return m_shareRoot; }

    void onReply(const net::Ftp::Reply& reply) override;
    void onBytesSent(const char* buffer, int count) override;

    bool shareCopy();
    bool telnetUpload();
    bool ftpUpload();

private:
    // Deletes the remote file, but only when the device had begun to take the data: a STOR
    // refused before that leaves the device's existing file as it was.
    void deletePartial();

    bool m_remoteDeleted = false;
    String m_remoteName;
    String m_folder;
    String m_localPath;
    String m_shareRoot;
    std::unique_ptr<std::istream> m_stream;
    std::uint64_t m_streamSize = 0;

    bool m_transferring = false;
    bool m_transferStarted = false;
};

} // namespace ax
