#pragma once
// The framework's view of files on the local disk: a path split into its parts, the
// record of one file, the wildcard listing that fills such records, a module's version
// information, and the recursive folder scanner.

#include "ax/String.h"
#include "ax/UnaryState.h"

#include <cstdint>
#include <set>
#include <vector>

namespace ax {

// A path split into drive, folder (with its trailing separator), name and extension
// (with its leading dot). Both "/" and "\" separate; joined paths use "/".
class PathParts {
public:
    enum { DriveSize = 3, PartSize = 256 };

    PathParts();
    explicit PathParts(const String& fullPath) : PathParts() { split(fullPath); }

    void split(const String& fullPath);
    void splitRename(const String& fullPath, const String& newName);
    String getPath() const;
    String getFolder() const;
    String getName() const { return m_name; }
    String getExtension() const { return m_extension; }
    String getFileName() const;
    // Texts longer than a part holds (255 characters) are cut.
    void setName(const String& name);
    void setExtension(const String& extension);
    void setFolder(const String& folder);

private:
    wchar_t m_drive[DriveSize];
    wchar_t m_folder[PartSize];
    wchar_t m_name[PartSize];
    wchar_t m_extension[PartSize];
};

// Record of one local file. Times are in the Windows unit (100 ns since 1601, UTC).
class CrtFile {
public:
    CrtFile() = default;
    explicit CrtFile(const String& name) : m_name(name) {}
    CrtFile(const CrtFile& other);
    CrtFile& operator=(const CrtFile& other);
    virtual ~CrtFile() = default;

    const String& getName() const { return m_name; }
    void setName(const String& name) { m_name = name; }
    std::uint64_t getAccessTime() const { return m_accessTime; }
    std::uint64_t getCreationTime() const { return m_creationTime; }
    std::uint64_t getWriteTime() const { return m_writeTime; }
    std::uint64_t getSize() const { return m_size; }
    void setAccessTime(std::uint64_t t) { m_accessTime = t; }
    void setCreationTime(std::uint64_t t) { m_creationTime = t; }
    void setWriteTime(std::uint64_t t) { m_writeTime = t; }
    void setSize(std::uint64_t s) { m_size = s; }
    UnaryStateT<unsigned int>& state() { return m_state; }
    PathParts& path() { return m_path; }
    const PathParts& path() const { return m_path; }

private:
    String m_name;
    std::uint64_t m_accessTime = 0;
    std::uint64_t m_creationTime = 0;
    std::uint64_t m_writeTime = 0;
    std::uint64_t m_size = 0;
    UnaryStateT<unsigned int> m_state;
    PathParts m_path;
};

enum FindFlags {
    FindSequence = 1,    // digits of the pattern's name match any character: every file of a numbered sequence
    FindNoExtension = 2, // record names without their extension
};

// Lists the files (not folders, hidden or special entries) matching a wildcard pattern,
// unsorted. False when the folder cannot be listed; true also when nothing matched.
bool findFiles(std::vector<CrtFile>& out, const String& pattern, int flags);

// Version information of a module.
class FileVersionInfo {
public:
    enum Key {
        CompanyName, FileDescription, FileVersion, InternalName, LegalCopyRight, OriginalFileName,
        ProductName, ProductVersion, Comments, LegalTrademarks, PrivateBuild, SpecialBuild
    };
    struct Fixed {
        std::uint32_t signature = 0, strucVersion = 0, fileVersionMS = 0, fileVersionLS = 0,
                      productVersionMS = 0, productVersionLS = 0, fileFlagsMask = 0, fileFlags = 0,
                      fileOS = 0, fileType = 0, fileSubtype = 0, fileDateMS = 0, fileDateLS = 0;
    };

    FileVersionInfo() = default;
    explicit FileVersionInfo(const String& modulePath) { load(modulePath); }

    bool load(const String& modulePath);
    void clear();
    // The string of the key at index (0..11), or "".
    String getString(int index) const;
    const Fixed& getFixedInfo() const { return m_fixed; }
    std::uint16_t getLanguage() const { return m_language; }
    std::uint16_t getCodePage() const { return m_codePage; }

private:
    bool m_loaded = false;
    std::vector<std::pair<String, String>> m_strings;
    std::uint16_t m_language = 0;
    std::uint16_t m_codePage = 0;
    Fixed m_fixed;
};

} // namespace ax

// Lists the sub-folders of a local folder down to a depth, in pre-order (a folder before
// its own sub-folders). A depth of 0 or 1 lists the direct sub-folders; a negative depth
// every level, up to MaxDepth, each real folder once (links cannot make it loop).
class FolderScanner {
public:
    enum { MaxDepth = 64 };

    bool scan(const ax::String& folder, int depth);
    const std::vector<ax::String>& getFolders() const { return m_folders; }

private:
    bool scanLevel(const ax::String& folder, int depth, int level);

    std::vector<ax::String> m_folders;
    int m_nesting = 0;
    std::set<std::string> m_visited;
};

// What the dependency scanners of the catalogue report for each file a scanned file names.
class DependencyScanner {
public:
    struct Dependency {
        ax::String name;
        int kind = 0;
        bool found = false; // set once the file was located on the device
    };
    virtual ~DependencyScanner() = default;
};
