#pragma once
// vsftpd from the system on 127.0.0.1, for the benchmarks' transfers: anonymous login with
// write access to the folder "pub" under a root of its own, in a temporary folder, stopped
// when the object goes.
//
// Needs root (vsftpd runs as the launching user with anonymous write access in a folder of
// its own).

#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <cstddef>
#include <filesystem>
#include <memory>

namespace testsupport {

class VsftpdServer {
public:
    // Starts the server on a free port and writes sourceBytes of random bytes (the same on
    // every run) to source(). Throws std::runtime_error when the server does not listen.
    explicit VsftpdServer(size_t sourceBytes);
    ~VsftpdServer();
    VsftpdServer(const VsftpdServer&) = delete;
    VsftpdServer& operator=(const VsftpdServer&) = delete;

    int port() const { return m_port; }
    // The temporary folder, outside what the server serves.
    const std::filesystem::path& folder() const { return m_dir.path(); }
    // The folder the anonymous user writes, "pub" under the server's root.
    std::filesystem::path pub() const { return m_dir / "root" / "pub"; }
    // The file to send, of size() bytes, in folder().
    std::filesystem::path source() const { return m_dir / "source.bin"; }
    size_t size() const { return m_size; }

private:
    TempDir m_dir;
    size_t m_size;
    int m_port = 0;
    std::unique_ptr<ChildProcess> m_process;
};

} // namespace testsupport
