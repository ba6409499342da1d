/*
 * Carries out one upload job. process() picks one of three paths: a NAS share copy for device type
 * 9, the command-line "upload" command when the found connection is of telnet kind, and FTP
 * otherwise; each returns 1 on success and 0 on failure. Each path puts the item name, byte total
 * and status text in m_status before any transfer and reports failures through setResult,
 * setClientFailure or setDeviceError. During the FTP transfer, onReply and onBytesSent set
 * m_transferStarted, which deletePartial reads to decide whether a remote file may be removed
 * after an abort or a refusal.
 */
#include "keyer/comms/KeyerJobUpload.h"

#include "keyer/comms/KeyerJobCatalog.h"
#include "keyer/comms/KeyerSharePath.h"
#include "platform/FileFind.h"
#include "platform/Win32.h"

#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

#include <cstdio>
#include <fstream>

namespace ax {

namespace {

// Log channel for the FTP upload's start and result and for failed share copies.
rlog::RLogChannel* uploadChannel = RLOG_CHANNEL("debug/upload");

const wchar_t* const uploadingText = L"Uploading media...";

// The 64-bit length of a local file, or -1 when it cannot be opened for reading.
long long localLength(const String& path)
{
    std::string native = platform::toNativePath(path);
    FILE* f = std::fopen(native.c_str(), "rb");
    if (!f)
        return -1;
    long long length = -1;
    // ftello after seeking to the end gives a 64-bit length, so files over 2 GiB are measured;
    // when the seek fails the result stays -1.
    if (std::fseek(f, 0, SEEK_END) == 0)
        length = ::ftello(f);
    std::fclose(f);
    return length;
}

} // namespace

KeyerJobUpload::KeyerJobUpload(int kind, const net::Ftp::LoginInfo& login, const String& localPath,
                               const String& folder, const String& remoteName)
    : KeyerJob(kind, L"Upload", login, TypeCode)
    , m_remoteName(remoteName)
    , m_folder(folder)
    , m_localPath(localPath)
{
}

KeyerJobUpload::KeyerJobUpload(int kind, const net::Ftp::LoginInfo& login, std::istream* stream, std::uint64_t size,
                               const String& folder, const String& remoteName)
    : KeyerJob(kind, L"Upload", login, TypeCode)
    , m_remoteName(remoteName)
    , m_folder(folder)
    , m_stream(stream)
    , m_streamSize(size)
{
}

int KeyerJobUpload::process()
{
    // Type 9 is decided before any connection is looked up, so a NAS copy needs no login.
    if (m_deviceType == 9)
        return shareCopy() ? 1 : 0;
    net::FtpProxyObject* proxy = findConnection();
    if (proxy && proxy->getKind() == net::FtpProxyObject::KindTelnet)
        return telnetUpload() ? 1 : 0;
    return ftpUpload() ? 1 : 0;
}

void KeyerJobUpload::onReply(const net::Ftp::Reply& reply)
{
    // A preliminary reply to STOR means the device has opened (and emptied) its file.
    if (m_transferring && reply.isPreliminary())
        m_transferStarted = true;
}

void KeyerJobUpload::onBytesSent(const char* buffer, int count)
{
    // Any byte sent counts as a start even when no preliminary reply was seen.
    if (count > 0)
        m_transferStarted = true;
    KeyerJob::onBytesSent(buffer, count);
}

// ---------------------------------------------------------------------------------------
// NAS share

bool KeyerJobUpload::shareCopy()
{
    announceStatus(uploadingText, m_remoteName);
    m_status.setTotal(0);

    String destination, why;
    // On failure shareFilePath leaves a reason text in why, which becomes the status shown.
    if (!shareFilePath(m_shareRoot, m_folder, m_remoteName, destination, why, L"Destination")) {
        m_error = DeviceError;
        m_status.setStatusText(why);
        return false;
    }

    int error = 0;
    if (!copyShareFile(m_localPath, destination, error)) {
        rLog(uploadChannel, "share copy to '%s' failed: %d", toUtf8(destination).c_str(), error);
        m_error = DeviceError;
        m_status.setStatusText(String::format(L"Unable to Upload File (Error:%d)", error));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Command line

bool KeyerJobUpload::telnetUpload()
{
    m_status.setItemName(m_remoteName);
    long long length = localLength(m_localPath);
    if (length < 0) {
        m_status.setTotal(0);
        return setResult(LocalFileError, true);
    }
    m_status.setTotal(static_cast<std::uint64_t>(length));
    m_status.setStatusText(uploadingText);
    notifyEvent(KeyerJobListener::StatusChanged);
    // With no folder the job succeeds after announcing the status and sends nothing; the FTP path
    // instead picks a folder itself.
    if (m_folder.empty())
        return setResult(NoError, true);
    // These three texts go into the command line, so each is checked first; a failing check ends
    // the job with false.
    if (!checkCommandText(m_remoteName, L"media name") || !checkCommandText(m_folder, L"folder") ||
        !checkCommandText(m_channel, L"channel"))
        return false;

    net::FtpProxyObject* proxy = findConnection();
    if (!proxy)
        return setResult(NoConnection, true);
    String command = String::format(L"upload %s %s %u", m_remoteName.c_str(), m_folder.c_str(),
                                    static_cast<unsigned int>(length));
    int r = proxy->sendSiteCommand(command, m_channel);
    // -1 and 1 are the failure codes; any other value lets the bytes follow.
    if (r == -1 || r == 1)
        return setClientFailure(r);

    std::ifstream in(platform::toNativePath(m_localPath), std::ios::binary);
    char block[TelnetBlockSize];
    bool answered = false;
    net::Ftp::Reply reply;
    // Full 512-byte blocks are sent and the loop goes on; the first short read ends it. A
    // 1300-byte file goes out as 512, 512 and 276 bytes, and the reply is read after the 276. A
    // 1024-byte file ends with an empty read, so nothing more is sent before the reply is read. A
    // file that did not open never enters the loop and ends with NoConnection.
    while (in || in.gcount() > 0) {
        if (isAborted())
            break;
        in.read(block, TelnetBlockSize);
        const size_t n = static_cast<size_t>(in.gcount());
        // Checked before every send, so a dropped connection stops the loop.
        if (!proxy->isLoggedIn() || !proxy->telnet())
            break;
        // The bytes go out as they are: a text conversion would change every byte from 0x80 up.
        if (n == TelnetBlockSize) {
            if (proxy->sendBytes(block, n) != 0)
                break;
            continue;
        }
        // The short (possibly empty) last block ends the upload; the device answers it.
        answered = (n == 0 || proxy->sendBytes(block, n) == 0) && proxy->telnet()->getReply(reply);
        break;
    }
    in.close();
    const String text = answered ? reply.getText() : lastReplyText();
    if (answered && text.find(L"- SUCCESS") != String::npos)
        return true;
    // The text after "- FAIL:" (7 characters) becomes the device error text.
    size_t fail = answered ? text.find(L"- FAIL:") : String::npos;
    if (fail != String::npos)
        return setDeviceError(text.substr(fail + 7));
    if (isAborted())
        return setResult(Aborted, false);
    return setResult(NoConnection, true);
}

// ---------------------------------------------------------------------------------------
// FTP

void KeyerJobUpload::deletePartial()
{
    if (!m_transferStarted)
        return;
    net::FtpProxyObject* proxy = findConnection();
    if (proxy && proxy->deleteFile(m_remoteName) == 0)
        m_remoteDeleted = true;
}

bool KeyerJobUpload::ftpUpload()
{
    m_status.setItemName(m_remoteName);
    // A local path, when set, takes precedence over the stream for both the size and the transfer.
    if (!m_localPath.empty()) {
        long long length = localLength(m_localPath);
        if (length < 0) {
            m_status.setTotal(0);
            return setResult(LocalFileError, true);
        }
        m_status.setTotal(static_cast<std::uint64_t>(length));
    } else {
        m_status.setTotal(m_streamSize);
    }
    m_status.setStatusText(uploadingText);
    notifyEvent(KeyerJobListener::StatusChanged);
    if (!checkCommandText(m_remoteName, L"media name") || !checkCommandText(m_folder, L"folder"))
        return false;

    // The folder is entered from the root, so folder names are taken relative to it.
    int r = changeToRoot();
    if (r == -1 || r == 1)
        return setClientFailure(r);

    net::FtpProxyObject* proxy = findConnection();
    String folder = m_folder;
    // With no folder given, the root listing is read, its first line dropped except on types 6 and
    // 7, and the first parsed folder whose name is not "[boot]", compared without case, is used.
    // With no such folder the job succeeds without storing anything.
    if (folder.empty()) {
        std::vector<String> lines;
        if (!proxy || !proxy->isLoggedIn() || !proxy->ftp() || proxy->ftp()->list(String(), lines) != 0)
            return setResult(NoConnection, true);
        if (m_deviceType != 6 && m_deviceType != 7 && !lines.empty())
            lines.erase(lines.begin());
        KeyerJobCatalog::FolderMap folders;
        KeyerJobCatalog::parseFolderListing(lines, folders, m_deviceType);
        for (const auto& f : folders) {
            if (platform::wcsicmp(f.first.c_str(), L"[boot]") != 0) {
                folder = f.first;
                break;
            }
        }
        if (folder.empty())
            return setResult(NoError, true);
        if (!checkCommandText(folder, L"folder"))
            return false;
    }

    // When a folder was given, proxy has not been checked yet, so a missing or logged-out
    // connection yields -1 here.
    r = proxy && proxy->isLoggedIn() && proxy->ftp() ? proxy->ftp()->changeDirectory(folder) : -1;
    if (r == -1 || r == 1)
        return setClientFailure(r);
    r = proxy->allocate(static_cast<unsigned int>(m_status.getTotal()));
    if (r == -1 || r == 1)
        return setClientFailure(r);

    rLog(uploadChannel, "upload started = '%s'", toUtf8(m_localPath).c_str());
    // m_transferring limits onReply to replies arriving during this transfer, and
    // m_transferStarted is reset so that only this transfer can set it.
    m_transferring = true;
    m_transferStarted = false;
    if (!m_localPath.empty())
        r = proxy->upload(m_localPath, m_remoteName);
    else if (m_stream)
        r = proxy->uploadStream(*m_stream, static_cast<std::int64_t>(m_streamSize), m_remoteName);
    else
        r = -1;
    m_transferring = false;
    rLog(uploadChannel, "upload result = %d", r);

    // Abort is tested before the result code, so an aborted job reports Aborted whatever the
    // transfer returned.
    if (isAborted()) {
        deletePartial();
        return setResult(Aborted, false);
    }
    if (r == -1)
        return setResult(NoConnection, true);
    // A transfer broken off with the connection is no refusal: the device is gone.
    if (r == 1 && (!proxy->ftp() || !proxy->ftp()->isConnected()))
        return setResult(NoConnection, true);
    if (r == 1) {
        // The refusal text is read before deletePartial, which may send a further command.
        String text = lastReplyText();
        deletePartial();
        return setDeviceError(text);
    }
    return true;
}

} // namespace ax
