/*
 * Finds the files that requested media depend on. addFile and addAvailable fill two per-folder
 * maps before process runs. process changes the connection to each requested folder and streams
 * every file into m_scanner. Each dependency is then resolved against the available files to a
 * "folder/name" path, the record is stored in m_scanned, and found data-file and logo dependencies
 * are followed recursively. m_currentFolder mirrors the connection's folder so repeated changes
 * are skipped, and m_status counts one step per file and per dependency reached, with an abort
 * check at each.
 */
#include "keyer/comms/KeyerJobDependencyCheck.h"

#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

#include <stdexcept>

namespace ax {

namespace {

rlog::RLogChannel* dependencyChannel = RLOG_CHANNEL("debug/dependency");

// Names are converted only for logging; a conversion that throws logs "?" instead of ending the
// job.
std::string utf8(const String& s)
{
    try {
        return s.toString();
    } catch (const std::exception&) {
        return "?";
    }
}

} // namespace

KeyerJobDependencyCheck::KeyerJobDependencyCheck(int kind, const String& title, const net::Ftp::LoginInfo& login,
                                                 int type)
    : KeyerJob(kind, title, login, type)
{
}

// The record carries only the name and kind; emplace leaves an existing entry of the same name in
// place, so the first addition wins.
void KeyerJobDependencyCheck::addFile(const String& folder, const String& name, int kind)
{
    KeyerMediaInfo media(name);
    media.getDependencyInfo().setKind(kind);
    m_requested[folder].emplace(name, media);
}

// Keyed by the media's own name; a second file of that name in the same folder is ignored.
void KeyerJobDependencyCheck::addAvailable(const String& folder, KeyerMediaInfo media)
{
    String name = media.getName();
    m_available[folder].emplace(name, std::move(media));
}

// Throws std::runtime_error when the folder or the name was never scanned; isScanned turns that
// into false.
KeyerMediaInfo& KeyerJobDependencyCheck::scannedFile(const String& folder, const String& name)
{
    auto f = m_scanned.find(folder);
    if (f == m_scanned.end())
        throw std::runtime_error("bad file name");
    auto it = f->second.find(name);
    if (it == f->second.end())
        throw std::runtime_error("bad file name");
    return it->second;
}

bool KeyerJobDependencyCheck::isScanned(const String& folder, const String& name)
{
    try {
        scannedFile(folder, name);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Appends the scanned folder names without clearing folders first.
void KeyerJobDependencyCheck::getDependencies(std::vector<String>& folders) const
{
    for (const auto& f : m_scanned)
        folders.push_back(f.first);
}

KeyerJobDependencyCheck::FileMap& KeyerJobDependencyCheck::getScannedFiles(const String& folder)
{
    auto f = m_scanned.find(folder);
    if (f == m_scanned.end())
        throw std::runtime_error("bad folder name");
    return f->second;
}

// Relies on m_currentFolder matching the connection, so a repeated call for the same folder does
// no I/O.
bool KeyerJobDependencyCheck::changeFolder(const String& folder)
{
    if (folder == m_currentFolder)
        return true;
    // Folder names come from the scanned files: one holding a line break would end the
    // folder change and start another command.
    if (net::hasLineBreak(folder))
        return false;
    // The change starts from the root, so folder is taken as a path from there.
    changeToRoot();
    net::FtpProxyObject* proxy = findConnection();
    if (!proxy || !proxy->isLoggedIn() || !proxy->ftp() || proxy->changeDirectory(folder) != 0)
        return false;
    m_currentFolder = folder;
    return true;
}

// Returns without scanning when there is no scanner, the name holds a line break, there is no FTP
// connection or the stream cannot be opened; the record then keeps whatever dependencies it
// already had.
void KeyerJobDependencyCheck::scan(KeyerMediaInfo& media)
{
    if (!m_scanner || net::hasLineBreak(media.getName()))
        return;
    net::FtpProxyObject* proxy = findConnection();
    if (!proxy || !proxy->ftp())
        return;
    net::FtpInputStream* stream = proxy->openInputStream(media.getName());
    if (!stream)
        return;
    rLog(dependencyChannel, "Scanning file '%s'.", utf8(media.getName()).c_str());
    try {
        // The stream is deleted on both paths, and any scanner exception is passed on to the
        // caller.
        m_scanner(this, media, *stream);
    } catch (...) {
        delete stream;
        throw;
    }
    delete stream;
}

// Each unfound dependency is matched against every available file, by name or by text, in map
// order. The first match rewrites it, e.g. "logo.png" available in "gfx" becomes "gfx/logo.png",
// marked found. Unmatched dependencies keep their name and stay unfound.
void KeyerJobDependencyCheck::resolve(KeyerMediaInfo& media)
{
    for (DependencyScanner::Dependency& d : media.getDependencyInfo().getDependencies()) {
        if (d.found) {
            rLog(dependencyChannel, "Dependency already found '%s'.", utf8(d.name).c_str());
            continue;
        }
        bool matched = false;
        for (const auto& folder : m_available) {
            for (const auto& file : folder.second) {
                if (file.second.getName() == d.name || file.second.getText() == d.name) {
                    rLog(dependencyChannel, "Dependency found '%s'.", utf8(d.name).c_str());
                    d.name = folder.first + L"/" + file.second.getName();
                    d.found = true;
                    matched = true;
                    break;
                }
            }
            if (matched)
                break;
        }
    }
}

void KeyerJobDependencyCheck::follow(std::vector<DependencyScanner::Dependency>& dependencies)
{
    // The list is copied: following a reference inserts into the scanned files, whose
    // records own the lists being walked.
    std::vector<DependencyScanner::Dependency> list = dependencies;
    // Each dependency counts as one step of progress, even when it is skipped.
    for (const DependencyScanner::Dependency& d : list) {
        m_status.setDone(m_status.getDone() + 1);
        notifyEvent(KeyerJobListener::StatusChanged);
        if (isAborted())
            return;
        // Only found dependencies carry the folder path that resolve wrote.
        if (!d.found) {
            rLog(dependencyChannel, "Dependency state '%d' already known for '%s'.", d.found ? 1 : 0,
                 utf8(d.name).c_str());
            continue;
        }
        if (d.kind != DependencyInfo::DataFile && d.kind != DependencyInfo::VlgLogo)
            continue;
        // Splits at the last slash, e.g. "gfx/sub/logo.png" gives folder "gfx/sub" and name
        // "logo.png".
        size_t slash = d.name.rfind(L'/');
        if (slash == String::npos)
            continue;
        String folder = d.name.substr(0, slash);
        String name = d.name.substr(slash + 1);
        if (isScanned(folder, name)) {
            rLog(dependencyChannel, "File already scanned '%s'.", utf8(d.name).c_str());
            continue;
        }
        changeFolder(folder);
        KeyerMediaInfo media(name);
        media.getDependencyInfo().setKind(d.kind);
        scan(media);
        resolve(media);
        // Inserted before its references are followed, so a cycle ends at the second visit.
        KeyerMediaInfo& stored = m_scanned[folder].emplace(name, media).first->second;
        follow(stored.getDependencyInfo().getDependencies());
    }
}

int KeyerJobDependencyCheck::process()
{
    // No total is known up front; done counts files and dependencies as they are reached.
    m_status.setTotal(0);
    m_status.setStatusText(L"Retrieving Dependencies...");
    notifyEvent(KeyerJobListener::StatusChanged);
    for (auto& folder : m_requested) {
        if (isAborted())
            break;
        // A folder the connection cannot enter is skipped with all its files, which are not
        // counted.
        if (!changeFolder(folder.first))
            continue;
        for (auto& file : folder.second) {
            m_status.setDone(m_status.getDone() + 1);
            notifyEvent(KeyerJobListener::StatusChanged);
            if (isAborted())
                break;
            if (isScanned(folder.first, file.first)) {
                rLog(dependencyChannel, "File already scanned '%s'.", utf8(file.first).c_str());
                continue;
            }
            // A folder change while following references moves the connection away.
            if (!changeFolder(folder.first))
                break;
            // A copy is scanned, so m_requested keeps the record as added, with the kind set by
            // addFile.
            KeyerMediaInfo media = file.second;
            scan(media);
            resolve(media);
            KeyerMediaInfo& stored = m_scanned[folder.first].emplace(file.first, media).first->second;
            follow(stored.getDependencyInfo().getDependencies());
        }
    }
    // An abort inside the loops or in follow ends here as Aborted; otherwise the job succeeds even
    // when some files could not be scanned.
    if (isAborted())
        return setResult(Aborted, false);
    return 1;
}

} // namespace ax
