/*
 * Uploads firmware to a device in one or two stages and can reboot it and confirm the new image.
 * process runs the optional stage 1, which puts a file into the first root folder other than
 * "[boot]". It then runs stage 2, which uploads the image as "app" into a folder chosen by device
 * type. When a reboot is asked for, it sends the reboot command, logs out, polls login until the
 * restart time-out, and compares the remote "app" size with the local file. upload checks each
 * transfer by size, and parseProgressText turns one device type's progress lines into the status's
 * done count. All stages report through m_status and StatusChanged events.
 */
#include "keyer/comms/KeyerJobUpgrade.h"

#include "platform/FileFind.h"
#include "platform/Win32.h"

#include <filesystem>
#include <system_error>

namespace ax {

namespace {

const int eknDevice = 11;

} // namespace

KeyerJobUpgrade::KeyerJobUpgrade(int kind, const String& title, const net::Ftp::LoginInfo& login, int type)
    : KeyerJob(kind, title, login, type)
{
}

String KeyerJobUpgrade::imageFolder() const
{
    // Device type 11 keeps its image in "app"; every other type keeps it in "[boot]".
    return m_deviceType == eknDevice ? L"app" : L"[boot]";
}

String KeyerJobUpgrade::stage2Text() const
{
    String text = L"Upgrading";
    // "Stage 2" appears only when a stage 1 file was given. With stage 1 and a reboot, the text is
    // "Upgrading: Stage 2 (reboot)...".
    if (!m_stage1Local.empty())
        text += L": Stage 2";
    if (m_reboot)
        text += L" (reboot)";
    return text + L"...";
}

std::int64_t KeyerJobUpgrade::localSize(const String& path)
{
    std::error_code ec;
    auto size = std::filesystem::file_size(platform::toNativePath(path), ec);
    // A missing or unreadable file gives -1. upload treats that as a mismatch, and the stages
    // leave the total at 0.
    return ec ? -1 : static_cast<std::int64_t>(size);
}

bool KeyerJobUpgrade::upload(const String& local, const String& remote)
{
    net::FtpProxyObject* proxy = findConnection();
    if (!proxy)
        return setResult(NoConnection, true);
    int r = proxy->upload(local, remote);
    if (r == -1 || r == 1)
        return setCommandFailure(r);
    // A device that took less than the whole file would restart into a broken image: the
    // size it reports must be the file's before anything else is sent.
    std::int64_t expected = localSize(local);
    std::int64_t remoteSize = -1;
    // Any nonzero result from the size query is reported as a lost connection.
    if (proxy->size(remote, remoteSize) != 0)
        return setResult(NoConnection, true);
    if (expected < 0 || remoteSize != expected)
        return setDeviceError(String::format(L"The device holds %lld of %lld bytes of '%s'",
                                             static_cast<long long>(remoteSize), static_cast<long long>(expected),
                                             remote.c_str()));
    return true;
}

bool KeyerJobUpgrade::stage1()
{
    m_status.setItemName(m_stage1Local);
    m_status.setStatusText(L"Upgrading: Stage 1...");
    // The total is cleared first, so a file of unknown size shows no total carried over from a
    // previous stage.
    m_status.setTotal(0);
    std::int64_t size = localSize(m_stage1Local);
    if (size >= 0)
        m_status.setTotal(static_cast<std::uint64_t>(size));
    notifyEvent(KeyerJobListener::StatusChanged);
    if (!checkCommandText(m_stage1Remote, L"file name"))
        return false;
    int r = changeToRoot();
    if (r == -1 || r == 1)
        return setClientFailure(r);
    net::FtpProxyObject* proxy = findConnection();
    std::vector<String> lines;
    if (!proxy || !proxy->isLoggedIn() || !proxy->ftp() || proxy->list(String(), lines) != 0)
        return setResult(NoConnection, true);
    // The first listing line is skipped; only the lines after it are searched for a folder.
    if (!lines.empty())
        lines.erase(lines.begin());
    String target;
    for (const String& line : lines) {
        std::vector<String> pieces;
        // Fields are split on a double space and the first is the name. The first entry not named
        // "[boot]", in any letter case, becomes the target.
        line.tokenize(L"  ", pieces);
        if (!pieces.empty() && pieces[0].icompare(L"[boot]") != 0) {
            target = pieces[0];
            break;
        }
    }
    // No such folder ends stage 1 as a failure without setting a result code.
    if (target.empty())
        return false;
    // A name with a line break cannot be sent as a command, so it is treated as an unexpected
    // reply.
    if (net::hasLineBreak(target))
        return setResult(UnexpectedReply, true);
    r = proxy->changeDirectory(target);
    if (r == -1 || r == 1)
        return setClientFailure(r);
    return upload(m_stage1Local, m_stage1Remote);
}

bool KeyerJobUpgrade::stage2(const String& folder)
{
    m_status.setItemName(m_stage2Local);
    m_status.setStatusText(stage2Text());
    m_status.setTotal(0);
    std::int64_t size = localSize(m_stage2Local);
    if (size >= 0)
        m_status.setTotal(static_cast<std::uint64_t>(size));
    notifyEvent(KeyerJobListener::StatusChanged);
    int r = changeToFolder(folder);
    if (r == -1 || r == 1)
        return setClientFailure(r);
    // The remote name is always "app", which is the name verify later reads the size of.
    return upload(m_stage2Local, L"app");
}

bool KeyerJobUpgrade::waitForRestart()
{
    net::FtpProxyObject* proxy = findConnection();
    if (!proxy)
        return setResult(NoConnection, false);
    m_status.setStatusText(L"Waiting for the device to restart...");
    notifyEvent(KeyerJobListener::StatusChanged);
    // The elapsed time is an unsigned difference, so it stays right across counter wrap. Start
    // 0xFFFFFF00 and now 0x100 give 0x200.
    const std::uint32_t start = platform::getTickCount();
    for (;;) {
        if (isAborted())
            return setResult(Aborted, false);
        // A login returning 0 ends the wait; any other result keeps polling until abort or
        // time-out.
        if (proxy->login(m_login) == 0)
            return true;
        if (platform::getTickCount() - start >= m_restartTimeoutMs)
            break;
        platform::sleepMs(m_pollMs);
    }
    setError(NoConnection);
    m_status.setStatusText(
        String::format(L"The device did not come back within %u seconds of its restart", (m_restartTimeoutMs + 999) / 1000));
    return false;
}

bool KeyerJobUpgrade::verify(const String& folder)
{
    m_status.setStatusText(L"Verifying Installation...");
    notifyEvent(KeyerJobListener::StatusChanged);
    int r = changeToRoot();
    net::FtpProxyObject* proxy = findConnection();
    // Any nonzero result while changing folders is reported as no connection.
    if (r != 0 || !proxy || proxy->changeDirectory(folder) != 0)
        return setResult(NoConnection, true);
    std::int64_t remoteSize = -1;
    int s = proxy->size(L"app", remoteSize);
    if (s == -1)
        return setResult(NoConnection, true);
    // The upgrade is accepted only when the size query returns 0 and the size equals the local
    // stage 2 file.
    if (s != 0 || remoteSize != localSize(m_stage2Local))
        return setDeviceError(L"The device did not keep the new firmware after its restart");
    m_status.setStatusText(L"Installation verified");
    return true;
}

int KeyerJobUpgrade::process()
{
    if (!m_stage1Local.empty() && !stage1())
        return 0;
    // The status is reset between stages so stage 2's progress starts fresh.
    m_status.reset();
    const String folder = imageFolder();
    if (!stage2(folder))
        return 0;
    if (!m_reboot)
        return 1;
    net::FtpProxyObject* proxy = findConnection();
    if (!proxy)
        return setResult(NoConnection, false);
    // The reboot's result is not checked. The job logs out at once and relies on the wait and
    // verify steps.
    proxy->sendSiteCommand(L"reboot reboot reboot", String());
    proxy->logout();
    // A restart time-out of 0 skips waiting and verification, and the job counts as done once the
    // reboot is sent.
    if (m_restartTimeoutMs == 0)
        return 1;
    if (!waitForRestart() || !verify(folder))
        return 0;
    return 1;
}

void KeyerJobUpgrade::parseProgressText(const String& text)
{
    if (m_deviceType != eknDevice || !m_parseProgress)
        return;
    size_t pos = 0;
    // The text is split on CRLF, and a last piece without CRLF is still read. For "12 KB \r\n",
    // the loop then reads an empty piece at the end and stops.
    while (pos <= text.size()) {
        size_t end = text.find(L"\r\n", pos);
        String line = text.substr(pos, end == String::npos ? String::npos : end - pos);
        size_t kb = line.find(L" KB ");
        if (kb != String::npos) {
            size_t b = kb;
            // This walks back over the digits just before " KB ". "wrote 512 KB of" sets done to
            // 512 * 1024 = 524288.
            while (b > 0 && line[b - 1] >= L'0' && line[b - 1] <= L'9')
                --b;
            if (b < kb)
                m_status.setDone(line.substr(b, kb - b).toUInt64() * 1024);
        } else if (line == L"verifying") {
            m_status.setStatusText(L"Verifying Installation...");
            m_status.setDone(0);
        }
        if (end == String::npos)
            break;
        pos = end + 2;
    }
    // One status event is sent per call, even when no line matched.
    notifyEvent(KeyerJobListener::StatusChanged);
}

} // namespace ax
