#pragma once
// Walks the entries of a ZIP archive and extracts them into folders (firmware archives).
//
// Entry names are given with "\" separators, as the callers compare them. Extraction
// never writes outside the destination folder: an entry whose name is absolute or climbs
// with "..", or whose folders lead elsewhere through a link, is refused. A file is
// written under a temporary name and takes its own name only once its bytes have been
// read in full and matched their checksum.

#include "ax/String.h"

namespace ax {
namespace zip {

struct EntryInfo {
    char name[257];    // the path inside the archive, "/" turned into "\"
    char comment[257];
    bool isFolder;     // the name ends with "\"
};

class Unzipper {
public:
    Unzipper();
    ~Unzipper();
    Unzipper(const Unzipper&) = delete;
    Unzipper& operator=(const Unzipper&) = delete;

    // Closes an open archive, then opens this one. False when it cannot be opened.
    bool open(const String& archive);
    void close();
    bool isOpen() const { return m_handle != nullptr; }

    // The number of entries; 0 without an archive.
    int getEntryCount() const;
    bool goToFirst();
    bool goToNext();
    // Moves to the entry of the index (its position in the central directory, from 0).
    bool goTo(int index);
    bool getEntryInfo(EntryInfo& info) const;
    bool getEntry(int index, EntryInfo& info);

    // Extracts the current entry below the destination folder, with the entry's folders
    // (keepPath) or directly in it. A folder entry creates its folder. False when nothing
    // or not all of it was written.
    bool extractFile(const String& destination, bool keepPath);
    bool extract(int index, const String& destination, bool keepPath);

    // Creates every missing level of the path ("/" or "\" separated). "." and ".." parts
    // are passed over. False when a level cannot be made.
    static bool createFolders(const String& path);

    const String& getPath() const { return m_path; }

private:
    String m_path;
    void* m_handle = nullptr; // unzFile
};

} // namespace zip
} // namespace ax
