#pragma once
// Finds which files on a device a media file needs: downloads each requested file, lets the
// caller's scanner list what it refers to, locates each reference among the files known to
// be on the device and follows found data-file and logo-animation references in turn.

#include "keyer/comms/KeyerJob.h"
#include "keyer/comms/KeyerMediaInfo.h"

#include <istream>
#include <map>
#include <vector>

namespace ax {

class KeyerJobDependencyCheck : public KeyerJob {
public:
    using FileMap = std::map<String, KeyerMediaInfo>;
    using FolderMap = std::map<String, FileMap>;
    // Fills the record's dependency list from the file's bytes; runs on the job's worker.
    using Scanner = bool (*)(KeyerJobDependencyCheck* job, KeyerMediaInfo& media, std::istream& stream);

    KeyerJobDependencyCheck(int kind, const String& title, const net::Ftp::LoginInfo& login, int type);

    void setScanner(Scanner scanner) { m_scanner = scanner; }
    // A file to check; an entry of the same name stays as it was.
    void addFile(const String& folder, const String& name, int kind);
    // A file known to be on the device.
    void addAvailable(const String& folder, KeyerMediaInfo media);
    bool isScanned(const String& folder, const String& name);
    // Appends the folders of the scanned files, in key order.
    void getDependencies(std::vector<String>& folders) const;
    // Throws std::runtime_error "bad folder name" for a folder without scanned files.
    FileMap& getScannedFiles(const String& folder);
    int process() override;

private:
    KeyerMediaInfo& scannedFile(const String& folder, const String& name);
    bool changeFolder(const String& folder);
    void scan(KeyerMediaInfo& media);
    void resolve(KeyerMediaInfo& media);
    void follow(std::vector<DependencyScanner::Dependency>& dependencies);

    String m_currentFolder;
    FolderMap m_requested;
    FolderMap m_available;
    FolderMap m_scanned;
    Scanner m_scanner = nullptr;
};

} // namespace ax
