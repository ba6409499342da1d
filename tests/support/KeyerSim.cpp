/*
 * Starts the keyer simulator script and pyftpdlib's stand-alone server as child processes on ports
 * they pick themselves, and learns those ports from their first output lines. KeyerSim turns
 * Options into command-line flags, then reads lines until "ftp N", "telnet N" and "ready" have
 * arrived. PlainFtpServer scans its merged output for the start line that carries the port. Both
 * then drain the rest of the output in the background, and both throw std::runtime_error when the
 * expected lines do not come.
 */
#include "support/KeyerSim.h"

#include <chrono>
#include <fstream>
#include <stdexcept>

#ifndef KEYERSIM_SCRIPT
#error "KEYERSIM_SCRIPT must name keyersim.py"
#endif

namespace testsupport {

namespace {

// Debian's pyftpdlib belongs to this interpreter, whatever python3 comes first on PATH.
const char* const python = "/usr/bin/python3";
// A cold start of the interpreter and pyftpdlib on a busy machine.
const std::chrono::seconds startWait(20);

} // namespace

KeyerSim::KeyerSim()
    : KeyerSim(Options())
{
}

// m_dir is declared before m_root and m_journal, so it is constructed first and can be used to
// build their paths.
KeyerSim::KeyerSim(const Options& options)
    : m_options(options)
    , m_root(m_dir / "device")
    , m_journal(m_dir / "journal.txt")
{
    std::filesystem::create_directories(m_root);
    // Port 0 lets the script choose free ports, which it reports on its output.
    std::vector<std::string> argv = {python, KEYERSIM_SCRIPT, "--ftp-port", "0", "--telnet-port", "0",
                                     "--root", m_root.string(), "--journal", m_journal.string(),
                                     "--user", options.user, "--password", options.password};
    for (const std::string& f : options.faults) {
        argv.push_back("--fault");
        argv.push_back(f);
    }
    if (options.refuseLogin)
        argv.push_back("--refuse-login");
    // A negative dropAfter leaves the flag out.
    if (options.dropAfter >= 0) {
        argv.push_back("--drop-after");
        argv.push_back(std::to_string(options.dropAfter));
    }
    // Extra arguments go last, after the flags built from the other options.
    argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
    m_process.reset(new ChildProcess(argv));
    std::string line;
    // Each readLine gets its own startWait, so a slow series of lines can take longer than 20 s in
    // all.
    while (m_process->readLine(line, startWait)) {
        // rfind at position 0 is a prefix test; "ftp 2121" gives stoi("2121"), which is 2121.
        if (line.rfind("ftp ", 0) == 0)
            m_ftpPort = std::stoi(line.substr(4));
        else if (line.rfind("telnet ", 0) == 0)
            m_telnetPort = std::stoi(line.substr(7));
        else if (line == "ready")
            break;
    }
    // line is not "ready" when the loop ended on a timeout or at the end of the output.
    if (line != "ready" || m_ftpPort == 0 || m_telnetPort == 0)
        throw std::runtime_error("keyersim did not start");
    // Nothing reads the output after this, so it is drained to keep the script from blocking on a
    // full pipe.
    m_process->drainInBackground();
}

KeyerSim::~KeyerSim() = default;

std::vector<std::string> KeyerSim::journal() const
{
    std::vector<std::string> lines;
    std::ifstream in(m_journal);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

PlainFtpServer::PlainFtpServer()
{
    // Standard error is merged so that the start line is looked for in all of the output; port 0
    // lets the server choose.
    m_process.reset(new ChildProcess({python, "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", "0", "-w", "-d",
                                      m_dir.path().string(), "-u", m_user, "-P", m_password},
                                     true));
    const std::string marker = "starting FTP server on 127.0.0.1:";
    std::string line;
    while (m_process->readLine(line, startWait)) {
        size_t at = line.find(marker);
        if (at != std::string::npos) {
            // stoi stops at the first non-digit, so a line ending in ":40123" gives 40123 even
            // with more text after the number.
            m_port = std::stoi(line.substr(at + marker.size()));
            break;
        }
    }
    // m_port is still 0 when the marker never appeared before the output ended or the wait ran
    // out.
    if (m_port == 0)
        throw std::runtime_error("pyftpdlib did not start");
    m_process->drainInBackground();
}

PlainFtpServer::~PlainFtpServer() = default;

} // namespace testsupport
