/*
 * Reports directory changes through inotify as completions holding named records with FILE_ACTION
 * codes, chosen by the FILE_NOTIFY_CHANGE filters callers pass. attach adds a watch whose
 * descriptor becomes the handle. wait polls the single inotify descriptor and reads one batch of
 * events, and parse turns that batch into completions queued in m_ready, which wait hands out one
 * per call. m_folders maps each descriptor to its path and filter; parse drops an entry when the
 * kernel confirms the watch is gone, and detach drops it along with its queued completions.
 */
#include "platform/inotify/DirectoryChangePort.h"

#include <cerrno>
#include <poll.h>
#include <set>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

std::uint32_t maskOf(std::uint32_t filter)
{
    // IN_ONLYDIR makes attaching a non-folder fail, and IN_EXCL_UNLINK drops events for children
    // that are already unlinked.
    std::uint32_t mask = IN_ONLYDIR | IN_EXCL_UNLINK | IN_DELETE_SELF;
    if (filter & (FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME))
        mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    if (filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE))
        mask |= IN_MODIFY;
    // Attribute changes include a new write time set from outside (touch) and new rights.
    if (filter & (FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SECURITY
                  | FILE_NOTIFY_CHANGE_CREATION))
        mask |= IN_ATTRIB;
    if (filter & FILE_NOTIFY_CHANGE_LAST_ACCESS)
        mask |= IN_ACCESS;
    return mask;
}

// Whether a change of a name (creation, deletion, rename) is reported under the filter:
// files under FILE_NAME, folders under DIR_NAME.
bool nameChangeWanted(std::uint32_t filter, bool isFolder)
{
    return (filter & (isFolder ? FILE_NOTIFY_CHANGE_DIR_NAME : FILE_NOTIFY_CHANGE_FILE_NAME)) != 0;
}

} // namespace

DirectoryChangePort::DirectoryChangePort()
{
    open();
}

DirectoryChangePort::~DirectoryChangePort()
{
    close();
}

bool DirectoryChangePort::open()
{
    // The descriptor is non-blocking, so a read with nothing pending gives EAGAIN instead of
    // hanging; attach calls this too, so the port reopens after close.
    if (m_fd < 0)
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return m_fd >= 0;
}

void DirectoryChangePort::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_folders.clear();
    m_ready.clear();
}

int DirectoryChangePort::attach(const std::string& path, std::uint32_t filter)
{
    // 0 means failure. Attaching a folder that is already watched returns its existing descriptor
    // and replaces its mask and stored filter.
    if (!open())
        return 0;
    int wd = inotify_add_watch(m_fd, path.c_str(), maskOf(filter));
    if (wd < 0)
        return 0;
    m_folders[wd] = Folder { path, filter };
    return wd;
}

bool DirectoryChangePort::setFilter(int handle, std::uint32_t filter)
{
    auto it = m_folders.find(handle);
    if (it == m_folders.end()) {
        errno = EBADF;
        return false;
    }
    // Adding a watch for the same folder replaces its mask and keeps its descriptor.
    int wd = inotify_add_watch(m_fd, it->second.path.c_str(), maskOf(filter));
    // Any result other than the same descriptor, -1 included, leaves the stored filter unchanged.
    if (wd != handle)
        return false;
    it->second.filter = filter;
    return true;
}

bool DirectoryChangePort::detach(int handle)
{
    auto it = m_folders.find(handle);
    if (it == m_folders.end()) {
        errno = EBADF;
        return false;
    }
    m_folders.erase(it);
    // Completions already read for the folder are no longer wanted.
    for (auto c = m_ready.begin(); c != m_ready.end();)
        c = c->handle == handle ? m_ready.erase(c) : c + 1;
    // The IN_IGNORED the kernel sends later for this watch is skipped by parse, because the
    // descriptor is no longer in m_folders.
    return inotify_rm_watch(m_fd, handle) == 0;
}

DirectoryChangePort::Wait DirectoryChangePort::wait(unsigned ms, DirectoryCompletion& out)
{
    if (m_ready.empty()) {
        if (m_fd < 0) {
            // Nothing attached and no port: wait out the time like an idle port would.
            poll(nullptr, 0, static_cast<int>(ms));
            return Wait::Timeout;
        }
        pollfd p { m_fd, POLLIN, 0 };
        int n = poll(&p, 1, static_cast<int>(ms));
        // A signal counts as a timeout, so the caller simply waits again.
        if (n == 0 || (n < 0 && errno == EINTR))
            return Wait::Timeout;
        if (n < 0)
            return Wait::Failed;
        // One read can return many events, and the alignment lets them be cast in place.
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length < 0)
            return errno == EAGAIN || errno == EINTR ? Wait::Timeout : Wait::Failed;
        parse(buffer, static_cast<std::size_t>(length));
        if (m_ready.empty())
            return Wait::Timeout;
    }
    // Only one completion is returned per call; the rest stay queued and later calls return them
    // without polling.
    out = std::move(m_ready.front());
    m_ready.pop_front();
    return Wait::Completion;
}

void DirectoryChangePort::parse(const char* buffer, std::size_t length)
{
    // A rename within one folder arrives as a pair with one cookie; a move between
    // folders, or out of or into a watched folder, is a deletion and a creation.
    std::set<std::pair<int, std::uint32_t>> from, to;
    // The first pass only collects move cookies per watch, so the two halves of a rename match in
    // either order; halves split across two reads do not match and count as a removal and an
    // addition.
    for (std::size_t at = 0; at + sizeof(inotify_event) <= length;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        if (e->mask & IN_MOVED_FROM)
            from.emplace(e->wd, e->cookie);
        if (e->mask & IN_MOVED_TO)
            to.emplace(e->wd, e->cookie);
        // Each event is a fixed header followed by len bytes of padded name.
        at += sizeof(inotify_event) + e->len;
    }

    auto completionFor = [this](int handle) -> DirectoryCompletion& {
        // A record joins the last completion only while that completion is for the same folder and
        // is not an overflow or removal marker: events for A, A, B, A give three completions.
        if (m_ready.empty() || m_ready.back().handle != handle || m_ready.back().overflow
            || m_ready.back().folderGone) {
            m_ready.emplace_back();
            m_ready.back().handle = handle;
        }
        return m_ready.back();
    };

    for (std::size_t at = 0; at + sizeof(inotify_event) <= length;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        at += sizeof(inotify_event) + e->len;
        if (e->mask & IN_Q_OVERFLOW) {
            DirectoryCompletion c;
            c.overflow = true;
            m_ready.push_back(std::move(c));
            continue;
        }
        auto folder = m_folders.find(e->wd);
        if (folder == m_folders.end())
            continue; // detached, or its removal confirmed (IN_IGNORED)
        if (e->mask & (IN_IGNORED | IN_DELETE_SELF)) {
            // IN_DELETE_SELF alone is skipped. The IN_IGNORED that follows marks the folder gone
            // once and forgets it, so later events for that descriptor are dropped.
            if (e->mask & IN_IGNORED) {
                completionFor(e->wd).folderGone = true;
                m_folders.erase(folder);
            }
            continue;
        }
        // Events without a name concern the watched folder itself and are not reported.
        if (e->len == 0)
            continue;
        const std::string name(e->name);
        const std::uint32_t filter = folder->second.filter;
        const bool isFolder = (e->mask & IN_ISDIR) != 0;
        int action = 0;
        // Name events are checked against the filter here because the kernel mask cannot tell
        // files from folders: FILE_NAME alone still brings IN_ISDIR events.
        if (e->mask & IN_CREATE)
            action = nameChangeWanted(filter, isFolder) ? FILE_ACTION_ADDED : 0;
        else if (e->mask & IN_DELETE)
            action = nameChangeWanted(filter, isFolder) ? FILE_ACTION_REMOVED : 0;
        else if (e->mask & IN_MOVED_FROM)
            action = !nameChangeWanted(filter, isFolder) ? 0
                : to.count({ e->wd, e->cookie }) ? FILE_ACTION_RENAMED_OLD_NAME
                                                 : FILE_ACTION_REMOVED;
        else if (e->mask & IN_MOVED_TO)
            action = !nameChangeWanted(filter, isFolder) ? 0
                : from.count({ e->wd, e->cookie }) ? FILE_ACTION_RENAMED_NEW_NAME
                                                   : FILE_ACTION_ADDED;
        else if (e->mask & (IN_MODIFY | IN_ATTRIB | IN_ACCESS))
            action = FILE_ACTION_MODIFIED;
        if (action)
            completionFor(e->wd).records.push_back({ name, action });
    }
    // Completions that ended up empty (everything filtered) are not reported.
    for (auto c = m_ready.begin(); c != m_ready.end();)
        c = !c->overflow && !c->folderGone && c->records.empty() ? m_ready.erase(c) : c + 1;
}

} // namespace platform
