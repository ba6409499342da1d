/*
 * Runs a helper program with posix_spawn and gives its standard output, and optionally its
 * standard error, back through a pipe whose read end the object holds. readLine collects raw reads
 * in m_pending and hands out whole lines within a deadline. drainInBackground moves the read end
 * to a thread that discards the rest of the output. waitForExit, stop and kill reap the child and
 * set m_pid to -1; stop and kill then join the drain thread. The destructor calls stop, so the
 * child is signalled and reaped when the object goes.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

extern char** environ;

namespace testsupport {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, bool mergeStderr)
{
    int fds[2];
    // With O_CLOEXEC neither pipe end is inherited; the dup2 copies onto descriptors 1 and 2 do
    // not carry the flag, so the child holds only those.
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (mergeStderr)
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // posix_spawn does not search PATH, so argv[0] must be a path; the char pointers point into
    // argv's strings, which outlive the call.
    int rc = posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end is closed so that reads reach end of file once the child's copies are
    // closed.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        m_pid = -1;
        throw std::runtime_error("cannot start " + argv[0]);
    }
    m_out = fds[0];
}

ChildProcess::~ChildProcess()
{
    stop();
}

bool ChildProcess::readLine(std::string& line, std::chrono::milliseconds wait)
{
    auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // A line already buffered is returned first, even after the pipe has closed.
        size_t nl = m_pending.find('\n');
        if (nl != std::string::npos) {
            // The newline is dropped; text after the last newline stays in m_pending.
            line = m_pending.substr(0, nl);
            m_pending.erase(0, nl + 1);
            return true;
        }
        if (m_out == -1)
            return false;
        // Computed again on each pass, so wait bounds the whole call and not each poll.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p = {m_out, POLLIN, 0};
        int n = poll(&p, 1, static_cast<int>(left.count()));
        // An interrupted poll is retried with the time that is left.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        char buf[512];
        ssize_t got = read(m_out, buf, sizeof(buf));
        // 0 is end of file and an error is treated the same; looping back still returns lines
        // already buffered before reporting false.
        if (got <= 0) {
            close(m_out);
            m_out = -1;
            continue;
        }
        m_pending.append(buf, static_cast<size_t>(got));
    }
}

void ChildProcess::drainInBackground()
{
    // Does nothing when the pipe is already closed or a drain thread already runs.
    if (m_out == -1 || m_drain.joinable())
        return;
    int fd = m_out;
    // The thread now owns the descriptor and closes it; readLine afterwards returns only lines
    // already buffered.
    m_out = -1;
    m_drain = std::thread([fd] {
        char buf[4096];
        while (read(fd, buf, sizeof(buf)) > 0) {
        }
        close(fd);
    });
}

int ChildProcess::waitForExit(std::chrono::milliseconds wait)
{
    if (m_pid <= 0)
        return -1;
    auto deadline = std::chrono::steady_clock::now() + wait;
    int status = 0;
    for (;;) {
        // WNOHANG lets the loop check again every 10 ms until the deadline.
        pid_t got = waitpid(m_pid, &status, WNOHANG);
        if (got == m_pid)
            break;
        if (got < 0 && errno != EINTR)
            return -1;
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        usleep(10000);
    }
    // Cleared so that stop does not signal a pid that has already been reaped.
    m_pid = -1;
    // A child ended by a signal gives -1, as a timeout does.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::stop()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        bool reaped = false;
        // 100 tries 10 ms apart give the child about one second to end after SIGTERM.
        for (int i = 0; i < 100 && !reaped; ++i) {
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
                reaped = true;
            else
                usleep(10000);
        }
        if (!reaped) {
            ::kill(m_pid, SIGKILL);
            // After SIGKILL the wait blocks until the child is gone.
            waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }
    if (m_out != -1) {
        close(m_out);
        m_out = -1;
    }
    // The child is gone, so its end of the pipe is closed and the drain sees the end.
    if (m_drain.joinable())
        m_drain.join();
}

void ChildProcess::kill()
{
    // Unlike stop, kill leaves m_out open; the destructor's stop closes it.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
    if (m_drain.joinable())
        m_drain.join();
}

} // namespace testsupport
