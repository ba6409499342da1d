#pragma once
// Folder change notification with the meaning of ReadDirectoryChangesW on one completion
// port: folders are attached to the port, each under a handle that comes back as the key
// of its completions; a completion carries the changes of one folder as Win32 file
// actions, names relative to the folder; the entries of sub-folders are not watched.
//
// Built on one inotify instance: a handle is an inotify watch descriptor. Unlike the
// Windows reads, a watch stays armed, so nothing is lost between completions.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace platform {

// Notify filter bits (what a folder reports).
constexpr std::uint32_t FILE_NOTIFY_CHANGE_FILE_NAME = 0x001;
constexpr std::uint32_t FILE_NOTIFY_CHANGE_DIR_NAME = 0x002;
constexpr std::uint32_t FILE_NOTIFY_CHANGE_ATTRIBUTES = 0x004;
constexpr std::uint32_t FILE_NOTIFY_CHANGE_SIZE = 0x008;
constexpr std::uint32_t FILE_NOTIFY_CHANGE_LAST_WRITE = 0x010;
constexpr std::uint32_t FILE_NOTIFY_CHANGE_LAST_ACCESS = 0x020;
constexpr std::uint32_t FILE_NOTIFY_CHANGE_CREATION = 0x040;
constexpr std::uint32_t FILE_NOTIFY_CHANGE_SECURITY = 0x100;

// File actions of a change.
constexpr int FILE_ACTION_ADDED = 1;
constexpr int FILE_ACTION_REMOVED = 2;
constexpr int FILE_ACTION_MODIFIED = 3;
constexpr int FILE_ACTION_RENAMED_OLD_NAME = 4;
constexpr int FILE_ACTION_RENAMED_NEW_NAME = 5;

struct DirectoryChangeRecord {
    std::string name; // relative to the folder
    int action;
};

struct DirectoryCompletion {
    int handle = 0;             // the folder's handle; 0 for an overflow
    bool overflow = false;      // the kernel dropped changes: this batch is lost
    bool folderGone = false;    // the folder was deleted; its handle is no longer attached
    std::vector<DirectoryChangeRecord> records;
};

class DirectoryChangePort {
public:
    enum class Wait { Completion, Timeout, Failed };

    DirectoryChangePort();
    ~DirectoryChangePort();
    DirectoryChangePort(const DirectoryChangePort&) = delete;
    DirectoryChangePort& operator=(const DirectoryChangePort&) = delete;

    // The port is open from construction until close; open makes it anew.
    bool open();
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // Attaches a folder (opening the port when closed) and returns its handle (> 0), or
    // 0 with errno set when the folder cannot be watched (missing, not a folder, no room).
    int attach(const std::string& path, std::uint32_t filter);
    // Changes what an attached folder reports.
    bool setFilter(int handle, std::uint32_t filter);
    // Detaches a folder; false (errno set) when the handle was not attached.
    bool detach(int handle);
    bool isAttached(int handle) const { return m_folders.count(handle) != 0; }

    // Waits at most ms milliseconds for the next completion. Failed: errno says why.
    Wait wait(unsigned ms, DirectoryCompletion& out);

private:
    struct Folder {
        std::string path;
        std::uint32_t filter;
    };
    void parse(const char* buffer, std::size_t length);

    int m_fd = -1;
    std::map<int, Folder> m_folders;
    std::deque<DirectoryCompletion> m_ready;
};

} // namespace platform
