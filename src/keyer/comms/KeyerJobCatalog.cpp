/*
 * Reads what a keyer device holds into m_folders (folder records) and m_contents (media maps keyed
 * by folder), with process() choosing the route by m_deviceType. FTP devices are walked by
 * readFolderAt. It enters each folder from the root, lists it, hands the lines to the parser for
 * the type, and recurses into the sub-folders that parser collects; m_visited and a depth limit
 * bound the walk. The index routes download moves.all or logos.all into a ScratchFolder and pass
 * the local copy to the index readers. A NAS share is read from its local mount with FolderScanner
 * and findFiles.
 */
#include "keyer/comms/KeyerJobCatalog.h"

#include "ax/CrtFile.h"
#include "platform/FileFind.h"
#include "platform/Win32.h"

#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace ax {

namespace {

rlog::RLogChannel* catalogChannel = RLOG_CHANNEL("debug/catalog");

// Index files are a few kilobytes; anything far larger is not one.
const std::uintmax_t maxIndexFileSize = 16 << 20;

// True for the device types whose folders readTree walks by FTP listing; for any other type
// readTree only returns the connection to the root.
bool readsListing(int deviceType)
{
    switch (deviceType) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 10: case 11: case 12:
        return true;
    default:
        return false;
    }
}

class BadFolderName : public std::exception {
public:
    const char* what() const noexcept override { return "bad folder name"; }
};

// A private folder for the local copies of one run's index files.
class ScratchFolder {
public:
    // mkdtemp fills in the six X's in place. If the temporary folder cannot be found or mkdtemp
    // fails, m_path stays empty, which callers test before use.
    ScratchFolder()
    {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "keyer-index-XXXXXX").string();
        if (!ec && ::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    // Deletes the folder and every copy downloaded into it, ignoring errors, so the index copies
    // last only as long as the object's scope.
    ~ScratchFolder()
    {
        if (!m_path.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_path, ec);
        }
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

KeyerJobCatalog::KeyerJobCatalog(int kind, const String& title, const net::Ftp::LoginInfo& login, int type)
    : KeyerJob(kind, title, login, type)
{
}

// Unlike m_contents[key], a missing key is not created but throws, so an unread folder cannot pass
// for an empty one.
KeyerJobCatalog::MediaMap& KeyerJobCatalog::getFolder(const String& key)
{
    auto it = m_contents.find(key);
    if (it == m_contents.end())
        throw BadFolderName();
    return it->second;
}

// Returns 1 on success and 0 on failure; any type without its own case goes through readTree.
int KeyerJobCatalog::process()
{
    switch (m_deviceType) {
    case 7:
        return readDveAndLogos() ? 1 : 0;
    case 9:
        return synchronizeServer() ? 1 : 0;
    case 11:
        return readMovesAndTree() ? 1 : 0;
    default:
        return readTree() ? 1 : 0;
    }
}

bool KeyerJobCatalog::readTree()
{
    announceStatus(L"Receiving media information...");
    // Both sets are reset so each run starts a fresh walk; m_contents is not cleared here, and
    // each folder read empties only its own map through startFolder.
    m_folders.clear();
    m_visited.clear();
    // A folder that could not be read fails the job: a catalogue with folders missing must
    // not be reported as the device's contents.
    if (readsListing(m_deviceType) && !readFolderAt(String(), 0))
        return false;
    // Reply codes -1 and 1 are the failures here, as for every changeToRoot call in this file;
    // other values pass.
    int r = changeToRoot();
    if (r == -1 || r == 1)
        return setClientFailure(r);
    return true;
}

// Depth counts from zero at key; m_visited is not reset, so a folder already read during this job
// is skipped.
bool KeyerJobCatalog::readFolder(const String& key)
{
    return readFolderAt(key, 0);
}

// An empty argument lists the folder the connection is in. False without a logged-in connection or
// when list returns non-zero.
bool KeyerJobCatalog::listCurrent(std::vector<String>& lines)
{
    net::FtpProxyObject* proxy = findConnection();
    if (!proxy || !proxy->isLoggedIn() || !proxy->ftp())
        return false;
    return proxy->ftp()->list(String(), lines) == 0;
}

// The start folder is depth 0, so with MaxFolderDepth 32 a folder at depth 33 fails the whole job,
// with status text naming it.
bool KeyerJobCatalog::readFolderAt(const String& key, int depth)
{
    if (depth > MaxFolderDepth) {
        setResult(UnexpectedReply, false);
        m_status.setStatusText(String::format(L"Folder '%s' lies deeper than %d levels", key.c_str(),
                                              static_cast<int>(MaxFolderDepth)));
        return false;
    }
    // A device may list a folder inside itself or two folders inside each other.
    if (!m_visited.insert(key).second)
        return true;
    // Each folder is entered from the root, so a key must be a path from the root, as the parsers
    // store it.
    int r = changeToRoot();
    if (r == -1 || r == 1)
        return setClientFailure(r);
    if (!key.empty()) {
        net::FtpProxyObject* proxy = findConnection();
        // Types 5 and 10 send the key in single quotes straight to the FTP client, so the EPLF key
        // "/clips" goes out as '/clips'. A missing connection counts as -1.
        if (m_deviceType == 5 || m_deviceType == 10)
            r = proxy && proxy->isLoggedIn() && proxy->ftp() ? proxy->ftp()->changeDirectory(L"'" + key + L"'") : -1;
        else
            r = proxy ? proxy->changeDirectory(key) : -1;
        if (r == -1 || r == 1)
            return setClientFailure(r);
    }
    std::vector<String> lines;
    // A failed listing fails the job with NoConnection. The exception is type 4, whose reply "550
    // No files found." is read as a folder with no lines.
    if (!listCurrent(lines)) {
        lines.clear();
        if (!(m_deviceType == 4 && lastReplyText() == L"550 No files found."))
            return setResult(NoConnection, true);
    }
    notifyEvent(KeyerJobListener::StatusChanged);
    std::vector<String> toVisit;
    bool parsed = false;
    // The default case returns false without setting a result.
    switch (m_deviceType) {
    case 1: case 2: case 3: case 12:
        parsed = parseBracketListing(lines, key, toVisit);
        break;
    case 4:
        parsed = parseDirListing(lines, key, toVisit);
        break;
    case 5: case 10:
        parsed = parseEplfListing(lines, key, toVisit);
        break;
    case 6: case 7: case 11:
        parsed = parseUnixListing(lines, key, toVisit);
        break;
    default:
        return false;
    }
    if (!parsed)
        return false;
    // Sub-folders are visited depth-first in listing order, and the first failure ends the walk.
    for (const String& sub : toVisit) {
        // Type 11 does not walk its "dve" folder, matched in any letter case; readMovesAndTree
        // fills it from moves.all instead.
        if (m_deviceType == 11 && platform::wcsicmp(sub.c_str(), L"dve") == 0)
            continue;
        if (!readFolderAt(sub, depth + 1))
            return false;
    }
    return true;
}

// Stores the file at tempFolder/name and returns that path in localPath. A copy over 16 MiB, or
// one whose size cannot be read, is refused with UnexpectedReply.
bool KeyerJobCatalog::downloadIndex(const String& name, std::string& localPath, String& tempFolder)
{
    net::FtpProxyObject* proxy = findConnection();
    String local = fromUtf8(tempFolder.toString() + "/") + name;
    int r = proxy ? proxy->download(name, local) : -1;
    if (r == -1 || r == 1)
        return setCommandFailure(r);
    localPath = local.toString();
    std::error_code ec;
    if (std::filesystem::file_size(localPath, ec) > maxIndexFileSize || ec) {
        setResult(UnexpectedReply, false);
        m_status.setStatusText(name + L" is not an index file");
        return false;
    }
    return true;
}

bool KeyerJobCatalog::readMovesFile(String& tempFolder, bool interlaced)
{
    std::string local;
    if (!downloadIndex(L"moves.all", local, tempFolder))
        return false;
    std::ifstream in(local, std::ios::binary);
    return readMoveIndex(in, interlaced);
}

bool KeyerJobCatalog::failWithoutScratchFolder()
{
    setResult(LocalFileError, false);
    m_status.setStatusText(L"No folder for the index files");
    return false;
}

// One scratch folder serves both downloads and is deleted on return. Moves are read only when
// "dve" can be entered, and always as interlaced; the "logos" folder and logos.all are required.
bool KeyerJobCatalog::readDveAndLogos()
{
    ScratchFolder scratch;
    if (scratch.path().empty())
        return failWithoutScratchFolder();
    String folder = fromUtf8(scratch.path());
    int r = changeToRoot();
    if (r == -1 || r == 1)
        return setClientFailure(r);
    net::FtpProxyObject* proxy = findConnection();
    if (proxy && proxy->isLoggedIn() && proxy->ftp() && proxy->ftp()->changeDirectory(L"dve") == 0) {
        if (!readMovesFile(folder, true))
            return false;
    }
    // The connection may still be in "dve", and "logos" is named from the root.
    r = changeToRoot();
    if (r == -1 || r == 1)
        return setClientFailure(r);
    proxy = findConnection();
    r = proxy ? proxy->changeDirectory(L"logos") : -1;
    if (r == -1 || r == 1)
        return setClientFailure(r);
    std::string local;
    if (!downloadIndex(L"logos.all", local, folder))
        return false;
    std::ifstream in(local, std::ios::binary);
    return readLogoIndex(in);
}

bool KeyerJobCatalog::readMovesAndTree()
{
    int r = changeToRoot();
    if (r == -1 || r == 1)
        return setClientFailure(r);
    net::FtpProxyObject* proxy = findConnection();
    if (proxy && proxy->isLoggedIn() && proxy->ftp() && proxy->ftp()->changeDirectory(L"dve") == 0) {
        // Defaults to interlaced. A positive reply is read after its first blank, and any 'i'
        // there means interlaced: "200 1080i" gives true, "200 720p" gives false. Result 1, a
        // negative reply or nothing after the blank keeps the default; -1 fails the job.
        bool interlaced = true;
        net::Ftp::Reply reply;
        r = proxy->siteCommand(L"vid_std", reply, String());
        if (r == -1)
            return setResult(NoConnection, true);
        if (r == 0 && reply.isPositive()) {
            const String& text = reply.getText();
            size_t blank = text.find(L' ');
            if (blank != String::npos && blank + 1 < text.size())
                interlaced = text.substr(blank + 1).find(L'i') != String::npos;
        }
        // The scratch folder lives only within this block, and readMovesFile has closed its stream
        // before the folder is removed.
        ScratchFolder scratch;
        if (scratch.path().empty())
            return failWithoutScratchFolder();
        String folder = fromUtf8(scratch.path());
        if (!readMovesFile(folder, interlaced))
            return false;
    }
    r = changeToRoot();
    if (r == -1 || r == 1)
        return setClientFailure(r);
    // The move records just read live in "dve", which the tree read keeps.
    FolderMap moves = m_folders;
    if (!readTree())
        return false;
    // readTree cleared m_folders, so the "dve" record comes back from the copy. emplace never
    // overwrites, so a record the walk produced wins.
    for (const auto& f : moves)
        m_folders.emplace(f.first, f.second);
    return true;
}

// Every folder under m_rootFolder, and the root itself, becomes a folder whose media are the files
// findFiles reports; folders without files get no entry. m_folders is cleared only after the scan
// succeeds.
bool KeyerJobCatalog::synchronizeServer()
{
    announceStatus(L"Receiving media information...");

    String root = m_rootFolder;
    // Backslashes are turned into slashes first, so a \\server\share name is caught by the "//"
    // test.
    for (wchar_t& c : root)
        if (c == L'\\')
            c = L'/';
    // The share is mounted by the system; a network name here would bypass that mount.
    if (root.compare(0, 2, L"//") == 0) {
        setResult(NoConnection, false);
        m_status.setStatusText(L"The share root must be the folder the share is mounted on: '" + m_rootFolder + L"'");
        return false;
    }
    // A trailing '/' makes root + "*" a pattern inside the folder and lets the key cut below line
    // up: "/mnt/share" becomes "/mnt/share/".
    if (!root.empty() && root.back() != L'/')
        root += L'/';
    FolderScanner scanner;
    if (root.empty() || !scanner.scan(root, -1))
        return setResult(NoConnection, true);
    m_folders.clear();

    std::error_code ec;
    // If the root cannot be resolved, ec stays set and every folder is skipped, yet the job
    // returns true with no folders.
    const std::filesystem::path realRoot = std::filesystem::canonical(platform::toNativePath(root), ec);
    std::vector<String> paths = scanner.getFolders();
    paths.push_back(root);
    for (String path : paths) {
        for (wchar_t& c : path)
            if (c == L'\\')
                c = L'/';
        // A linked folder that leads out of the share is not part of it.
        std::error_code linkError;
        std::filesystem::path real = std::filesystem::canonical(platform::toNativePath(path), linkError);
        if (linkError || ec)
            continue;
        auto rel = real.lexically_relative(realRoot);
        // lexically_relative gives an empty path when the two cannot be related, and one starting
        // with ".." when the folder lies outside the root. The root itself gives "." and is kept.
        if (rel.empty() || *rel.begin() == "..")
            continue;
        // With root "/mnt/share/", "/mnt/share/clips/" gives key "clips". The root keeps an empty
        // key, except a root of "/", which keeps "/".
        String key;
        if (path == L"/")
            key = path;
        else if (path.size() > root.size())
            key = path.substr(root.size(), path.size() - root.size() - 1);
        rLog(catalogChannel, "%s", toUtf8(key).c_str());
        std::vector<CrtFile> files;
        if (!findFiles(files, path + L"*", FindSequence | FindNoExtension) || files.empty())
            continue;
        MediaMap& media = startFolder(key);
        for (const CrtFile& f : files) {
            String name = f.path().getFileName();
            addMedia(media, name, f.getSize());
        }
        // Folder records read from a share carry size 0.
        m_folders[key] = KeyerFolderInfo(key, 0);
    }
    return true;
}

} // namespace ax
