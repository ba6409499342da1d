#pragma once
// A helper program started by a test (an FTP server, the simulated keyer) and stopped when
// the test ends. Its standard output is read line by line with a bound on the wait.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace testsupport {

class ChildProcess {
public:
    // Starts argv[0] with the arguments; standard output comes back through readLine, standard
    // error goes to the test's own.
    // With mergeStderr, standard error comes back through readLine too.
    explicit ChildProcess(const std::vector<std::string>& argv, bool mergeStderr = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of the child's standard output; false at its end or after the wait.
    bool readLine(std::string& line, std::chrono::milliseconds wait);
    // Reads and drops the rest of the output on a thread of its own, so that a chatty child
    // never blocks on a full pipe.
    void drainInBackground();
    // Waits for the child to end by itself and reaps it: its exit status, or -1 when a
    // signal ended it. -1 too when it still runs after the wait; stop() then ends it.
    int waitForExit(std::chrono::milliseconds wait);
    // Sends SIGTERM, then SIGKILL when the child has not ended within a second; reaps it.
    void stop();
    // Stops the child at once: it answers nothing more and its connections reset.
    void kill();
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_pending;
    std::thread m_drain;
};

} // namespace testsupport
