#pragma once
// Test peers on 127.0.0.1: the simulated keyer (FTP with the device's SITE commands and its
// command line) and an unmodified FTP server from the system. Each is started on ports of
// its own choosing and stopped when the fixture object goes.

#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class KeyerSim {
public:
    struct Options {
        std::string user = "user";
        std::string password = "secret";
        // "NAME=ACTION" faults, as keyersim.py takes them (hang, close, garbage, long:N, split).
        std::vector<std::string> faults;
        bool refuseLogin = false;
        // Break off data transfers after this many bytes (negative: never).
        long long dropAfter = -1;
        // Further options, such as the device job options of keyersim/jobs.py
        // ("--device-type", "4").
        std::vector<std::string> arguments;
    };

    KeyerSim();
    explicit KeyerSim(const Options& options);
    ~KeyerSim();

    int ftpPort() const { return m_ftpPort; }
    int telnetPort() const { return m_telnetPort; }
    const std::string& user() const { return m_options.user; }
    const std::string& password() const { return m_options.password; }
    // The folder the device serves over FTP.
    const std::filesystem::path& root() const { return m_root; }
    // Every command line the device received, in order, as "ftp: LINE" or "telnet: LINE".
    std::vector<std::string> journal() const;
    // Ends the device at once: open connections reset, nothing answers any more.
    void kill() { m_process->kill(); }

private:
    Options m_options;
    TempDir m_dir;
    std::filesystem::path m_root;
    std::filesystem::path m_journal;
    std::unique_ptr<ChildProcess> m_process;
    int m_ftpPort = 0;
    int m_telnetPort = 0;
};

// pyftpdlib's own stand-alone server, serving a folder with one read-write user.
class PlainFtpServer {
public:
    PlainFtpServer();
    ~PlainFtpServer();

    int port() const { return m_port; }
    const std::string& user() const { return m_user; }
    const std::string& password() const { return m_password; }
    const std::filesystem::path& root() const { return m_dir.path(); }

private:
    TempDir m_dir;
    std::string m_user = "tester";
    std::string m_password = "pw-for-test";
    std::unique_ptr<ChildProcess> m_process;
    int m_port = 0;
};

} // namespace testsupport
