/*
 * Starts vsftpd in the foreground from a configuration written into a TempDir: anonymous login
 * rooted at "root", with uploads into "pub", on a port found free beforehand. The server's output
 * is drained from the start, since nothing reads it. The constructor probes the port with TCP
 * connects until the server accepts, and then fills source() with pseudo-random bytes from a fixed
 * seed. ChildProcess stops the server when the object goes.
 */
#include "support/VsftpdServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    return a;
}

// A port nothing listens on now: vsftpd's configuration names a fixed one.
int freePort()
{
    // Binding to port 0 makes the kernel choose a port, which getsockname reads back before the
    // socket is closed.
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s == -1)
        throw std::runtime_error("no socket for a free port");
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof(a);
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    if (port == 0)
        throw std::runtime_error("no free port");
    return port;
}

bool listening(int port)
{
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s == -1)
        return false;
    sockaddr_in a = loopback(port);
    // The connect succeeds only when something accepts connections on the port.
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    ::close(s);
    return ok;
}

void writeRandomFile(const fs::path& path, size_t size)
{
    // The fixed seed gives the same bytes on every run.
    std::mt19937_64 gen(42);
    std::vector<std::uint64_t> block(1 << 17);
    std::ofstream out(path, std::ios::binary);
    // Whole blocks of 131072 values of 8 bytes, 1 MiB each, are written until at least size bytes
    // are out.
    for (size_t done = 0; done < size; done += block.size() * 8) {
        for (auto& v : block)
            v = gen();
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
    }
}

} // namespace

VsftpdServer::VsftpdServer(size_t sourceBytes)
    : m_size(sourceBytes)
{
    const fs::path root = m_dir / "root";
    fs::create_directories(pub());
    // The root gets mode 755: full access for the owner, read and enter for everyone else, write
    // for nobody else.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                              | fs::perms::others_read | fs::perms::others_exec);
    // The configuration needs a fixed port number, so one is chosen before the file is written.
    m_port = freePort();
    std::ofstream conf(m_dir / "vsftpd.conf");
    // background=NO keeps vsftpd in the spawned process, so ChildProcess can stop and reap it.
    conf << "listen=YES\nlisten_address=127.0.0.1\nlisten_port=" << m_port
         << "\nbackground=NO\nanonymous_enable=YES\nno_anon_password=YES\nanon_root=" << root.string()
         << "\nwrite_enable=YES\nanon_upload_enable=YES\nanon_other_write_enable=YES\n"
            "local_enable=NO\nseccomp_sandbox=NO\nrun_as_launching_user=YES\npasv_enable=YES\n"
            "port_enable=YES\nconnect_from_port_20=NO\nxferlog_enable=NO\nanon_umask=022\n";
    // Closed so the whole configuration is on disk before vsftpd reads it.
    conf.close();
    m_process.reset(new ChildProcess({"/usr/sbin/vsftpd", (m_dir / "vsftpd.conf").string()}, true));
    m_process->drainInBackground();
    // Up to 200 probes 25 ms apart, about five seconds, before giving up.
    for (int i = 0; !listening(m_port); ++i) {
        if (i == 200)
            throw std::runtime_error("vsftpd did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // Written only once the server listens, into folder(), outside what the server serves.
    writeRandomFile(source(), m_size);
}

VsftpdServer::~VsftpdServer() = default;

} // namespace testsupport
