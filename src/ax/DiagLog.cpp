/*
 * Writes diagnostic messages from chosen rlog channels to one size-limited file and keeps one
 * older file beside it. subscribeDiagLog resolves the configured path inside the configuration
 * folder and turns the configured kilobytes into a byte limit. It then creates a Node, which
 * deletes any previous log and backup, opens a fresh file, and is subscribed to each configured
 * channel. Each message is formatted and written under the node's mutex, and the full file moves
 * to ".1" when the next line would pass the limit. Any file error stops the log for good.
 */
#include "ax/DiagLog.h"

#include "ax/DiagConfig.h"

#include <rlog/RLogChannel.h>
#include <rlog/RLogNode.h>
#include <rlog/rlog.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace ax {
namespace fs = std::filesystem;

namespace {

const std::int64_t kDefaultKilobytes = 1024;

std::string errorText(int error)
{
    return std::strerror(error);
}

// Creates a fresh file. O_EXCL with O_NOFOLLOW: a link planted at the name after the old
// file was removed is not followed out of the folder.
int createFile(const fs::path& file)
{
    return ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_APPEND,
                  0644);
}

bool isInside(const fs::path& folder, const fs::path& p)
{
    // Whole path elements are compared, so "/a/b/c" is inside "/a/b" but "/a/bc" is not.
    auto f = folder.begin();
    auto q = p.begin();
    for (; f != folder.end(); ++f, ++q)
        if (q == p.end() || *f != *q)
            return false;
    return true;
}

// The configured path below folder; throws when it would leave it.
fs::path resolve(const std::string& configured, const fs::path& folder)
{
    std::string text = configured;
    // Backslashes count as separators, so ..\x and C:\log are caught below just like their slash
    // forms.
    std::replace(text.begin(), text.end(), '\\', '/');
    bool drive = text.size() >= 2 && text[1] == ':';
    fs::path relative(text);
    // Rejected here: empty, absolute, drive-led ("C:log.txt") and folder-only ("logs/") paths.
    if (text.empty() || relative.is_absolute() || drive || !relative.has_filename())
        AX_THROW(diag_error, "log file path not inside the configuration folder: " + configured);
    for (const fs::path& part : relative)
        if (part == "..")
            AX_THROW(diag_error,
                     "log file path not inside the configuration folder: " + configured);

    std::error_code ec;
    // An empty folder means the working directory; both it and the log's own folder must already
    // exist.
    fs::path base = fs::canonical(folder.empty() ? fs::current_path() : folder, ec);
    if (ec)
        AX_THROW(diag_error, "configuration folder missing: " + folder.string());
    fs::path parent = fs::canonical(base / relative.parent_path(), ec);
    if (ec || !fs::is_directory(parent))
        AX_THROW(diag_error, "log folder missing: " + (base / relative.parent_path()).string());
    // A linked folder may point elsewhere.
    if (!isInside(base, parent))
        AX_THROW(diag_error, "log file path not inside the configuration folder: " + configured);
    // Example: "logs/app.log" under "/srv/cfg" gives the resolved "/srv/cfg/logs" with "app.log"
    // appended.
    return parent / relative.filename();
}

} // namespace

class DiagLog::Node : public rlog::RLogNode {
public:
    Node(fs::path file, std::int64_t limit)
        : m_file(std::move(file))
        , m_backup(m_file.string() + ".1")
        , m_limit(limit)
    {
        // Both files are removed so that each run starts empty; a name that is already gone is
        // fine.
        for (const fs::path& old : {m_file, m_backup})
            if (::unlink(old.c_str()) != 0 && errno != ENOENT)
                AX_THROW(diag_error, "cannot delete the previous log file " + old.string() +
                                         ": " + errorText(errno));
        m_fd = createFile(m_file);
        if (m_fd < 0)
            AX_THROW(diag_error,
                     "cannot create the log file " + m_file.string() + ": " + errorText(errno));
    }

    ~Node() override
    {
        clear();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    const fs::path& file() const { return m_file; }
    std::int64_t limit() const { return m_limit; }

    // A channel publishes only to subscribers that declared their interest.
    void subscribeTo(rlog::RLogNode* channel)
    {
        addPublisher(channel);
        channel->isInterested(this, true);
    }

protected:
    void publish(const rlog::RLogData& data) override
    {
        // The line is formatted before the lock is taken, so only the file work is serialised.
        std::string line = format(data);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_fd < 0)
            return;
        // Rotation needs something written first. With a 1024-byte limit and 1000 bytes written, a
        // 30-byte line rotates, but a 2000-byte line into an empty file is written whole instead
        // of rotating on every call.
        if (m_written > 0 && m_written + static_cast<std::int64_t>(line.size()) > m_limit)
            rotate();
        // A rotation that failed leaves no open file, and the line is dropped.
        if (m_fd >= 0)
            writeLine(line);
    }

private:
    static std::string format(const rlog::RLogData& data)
    {
        char stamp[32] = "";
        std::tm tm{};
        if (localtime_r(&data.time, &tm))
            std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
        std::string line = stamp;
        if (data.publisher) {
            if (data.publisher->component)
                line += std::string(" ") + data.publisher->component;
            if (data.publisher->channel)
                line += " " + data.publisher->channel->name();
        }
        line += ": ";
        if (data.msg)
            line += data.msg;
        line += '\n';
        return line;
    }

    void rotate()
    {
        ::close(m_fd);
        m_fd = -1;
        m_written = 0;
        // rename replaces any existing backup; a file that is already gone is not an error, and a
        // fresh file is still created.
        if (std::rename(m_file.c_str(), m_backup.c_str()) != 0 && errno != ENOENT) {
            fail("cannot rename", m_file);
            return;
        }
        m_fd = createFile(m_file);
        if (m_fd < 0)
            fail("cannot create", m_file);
    }

    void writeLine(const std::string& line)
    {
        const char* p = line.data();
        std::size_t left = line.size();
        while (left > 0) {
            ssize_t n = ::write(m_fd, p, left);
            // A write interrupted by a signal is retried; a write that writes nothing counts as a
            // failure rather than looping.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                fail("cannot write", m_file);
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            p += n;
            left -= static_cast<std::size_t>(n);
            m_written += n;
        }
    }

    // The log cannot report its own failure; say it once where a person may see it.
    static void fail(const char* what, const fs::path& file)
    {
        std::fprintf(stderr, "diagnostic log stopped: %s %s: %s\n", what, file.c_str(),
                     std::strerror(errno));
    }

    const fs::path m_file;
    const fs::path m_backup;
    const std::int64_t m_limit;
    std::mutex m_mutex;
    int m_fd = -1;
    std::int64_t m_written = 0;
};

DiagLog::DiagLog(std::unique_ptr<Node> node)
    : m_node(std::move(node))
{
}

DiagLog::~DiagLog() = default;

const fs::path& DiagLog::file() const
{
    return m_node->file();
}

std::int64_t DiagLog::limitBytes() const
{
    return m_node->limit();
}

std::unique_ptr<DiagLog> subscribeDiagLog(const DiagConfig& config, const fs::path& folder)
{
    // No configured path means no log, and no file is touched.
    if (config.getPath().empty())
        return nullptr;
    fs::path file = resolve(config.getPath().toString(), folder);

    // A size of zero or less takes 1024 kilobytes. A size of 2048 gives a limit of 2,097,152
    // bytes, and a size too big to multiply by 1024 is clamped to the largest int64.
    std::int64_t kilobytes = config.getSize() > 0 ? config.getSize() : kDefaultKilobytes;
    std::int64_t limit = kilobytes > std::numeric_limits<std::int64_t>::max() / 1024
                             ? std::numeric_limits<std::int64_t>::max()
                             : kilobytes * 1024;

    // Resolving or creating the file throws diag_error, and no channel is subscribed until the
    // file exists.
    std::unique_ptr<DiagLog> log(new DiagLog(std::make_unique<DiagLog::Node>(file, limit)));
    for (const auto& [component, channels] : config.getComponents()) {
        std::string c = component.toString();
        for (const String& channel : channels)
            log->m_node->subscribeTo(
                rlog::GetComponentChannel(c.c_str(), channel.toString().c_str()));
    }
    return log;
}

} // namespace ax
