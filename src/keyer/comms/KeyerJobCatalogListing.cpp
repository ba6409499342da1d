// The four FTP listing formats of the devices, and the folder-only parse the upload job uses.

#include "keyer/comms/KeyerJobCatalog.h"
#include "platform/Win32.h"

#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

namespace ax {

namespace {

rlog::RLogChannel* catalogChannel = RLOG_CHANNEL("debug/catalog");

// Bracket format: name in columns 0 to 23, size from column 25.
const size_t bracketNameColumns = 24;
// Column 24, between name and size, is not read.
const size_t bracketSizeColumn = 25;
// "<DIR>" format: name in columns 0 to 9, size in columns 11 to 20, "<DIR>" from column 22.
const size_t dirNameColumns = 10;
const size_t dirSizeColumn = 11;
const size_t dirSizeColumns = 10;
const size_t dirMarkColumn = 22;
// Lines shorter than this are skipped before splitDirLine, which needs the length to cut the size
// columns.
const size_t dirShortestLine = 21;

bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

String trimRight(const String& text)
{
    size_t end = text.size();
    while (end > 0 && isBlank(text[end - 1]))
        --end;
    return text.substr(0, end);
}

String trim(const String& text)
{
    size_t begin = 0;
    while (begin < text.size() && isBlank(text[begin]))
        ++begin;
    return trimRight(text.substr(begin));
}

// A decimal number of at most 20 digits that fits 64 bits; an empty text is 0 (a column the
// device left blank).
bool parseSize(const String& text, std::uint64_t& size)
{
    // Overflow is caught by dividing back. 1844674407370955161 followed by 6 wraps to 0, and 0 /
    // 10 differs from the previous value, so the text is refused.
    size = 0;
    if (text.size() > 20)
        return false;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return false;
        std::uint64_t next = size * 10 + static_cast<std::uint64_t>(c - L'0');
        if (next / 10 != size)
            return false;
        size = next;
    }
    return true;
}

// A name is what later becomes a command argument and a local file name: control
// characters in it mean the listing is not what a device sends.
bool hasControl(const String& name)
{
    for (wchar_t c : name)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

bool isDotName(const String& name)
{
    return name == L"." || name == L"..";
}

// A lone "[" is not bracketed; at least two characters are needed.
bool isBracketed(const String& name)
{
    return name.size() >= 2 && name.front() == L'[' && name.back() == L']';
}

// Only the first line is checked, and at most one line is removed.
void dropListingHeader(std::vector<String>& lines)
{
    if (!lines.empty() && lines.front().find(L"Listing of") != String::npos)
        lines.erase(lines.begin());
}

bool isBlankLine(const String& line)
{
    for (wchar_t c : line)
        if (!isBlank(c) && c != L'\r' && c != L'\n')
            return false;
    return true;
}

// Splits at blanks into non-empty fields.
std::vector<String> fields(const String& line)
{
    // Only spaces and tabs separate fields, so a trailing carriage return stays in the last field.
    std::vector<String> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        size_t start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

struct BracketLine {
    String name;
    std::uint64_t size = 0;
    bool bracketFolder = false; // holds "[" and "]"
};

// Name and size come from fixed columns, but the folder mark is any '[' and ']' anywhere in the
// line; callers also test the name itself. A blank size column parses as 0.
bool splitBracketLine(const String& line, BracketLine& out)
{
    out.name = trimRight(line.substr(0, std::min(line.size(), bracketNameColumns)));
    String sizeText = line.size() > bracketSizeColumn ? trim(line.substr(bracketSizeColumn)) : String();
    out.bracketFolder = line.find(L'[') != String::npos && line.find(L']') != String::npos;
    return parseSize(sizeText, out.size) && !hasControl(out.name);
}

struct DirLine {
    String name;
    std::uint64_t size = 0;
    bool hasDirMark = false;
    bool folder = false;
};

// hasDirMark is any "<DIR>" in the line. folder needs the text from column 22 to the end to be
// exactly "<DIR>", so trailing blanks or a carriage return make it a marked non-folder.
bool splitDirLine(const String& line, DirLine& out)
{
    out.name = trimRight(line.substr(0, dirNameColumns));
    String sizeText = trim(line.substr(dirSizeColumn, dirSizeColumns));
    out.hasDirMark = line.find(L"<DIR>") != String::npos;
    out.folder = out.hasDirMark && line.size() >= dirMarkColumn + 1 && line.substr(dirMarkColumn) == L"<DIR>";
    return parseSize(sizeText, out.size) && !hasControl(out.name);
}

struct UnixLine {
    String name;
    std::uint64_t size = 0;
    bool folder = false;
};

// False for a line too short to count; error set when the line has the shape but no size.
bool splitUnixLine(const std::vector<String>& f, int deviceType, UnixLine& out, bool& bad)
{
    bad = false;
    if (f.size() < 9)
        return false;
    // Type 6 takes only the last field, so a name with blanks keeps its last word. Other types
    // join fields 8 onward with one blank each, collapsing runs of blanks inside a name.
    if (deviceType == 6 || f.size() == 9) {
        out.name = deviceType == 6 ? f.back() : f[8];
    } else {
        out.name = f[8];
        for (size_t i = 9; i < f.size(); ++i)
            out.name += L" " + f[i];
    }
    // A mode starting with 'd' is a folder; the size is the fifth field, as in "drwxr-xr-x 2 u g
    // 4096 m d t clips".
    out.folder = !f[0].empty() && f[0][0] == L'd';
    if (!parseSize(f[4], out.size) || hasControl(out.name)) {
        bad = true;
        return false;
    }
    return true;
}

} // namespace

// Returns false so a parser can end with return badLine(line).
bool KeyerJobCatalog::badLine(const String& line)
{
    rLog(catalogChannel, "unreadable listing line '%s'", toUtf8(line).c_str());
    setResult(UnexpectedReply, false);
    m_status.setStatusText(L"Unreadable folder listing line: " + line);
    return false;
}

// Creates the folder's map if needed and empties it, so re-reading a folder replaces its media
// rather than merging them.
KeyerJobCatalog::MediaMap& KeyerJobCatalog::startFolder(const String& key)
{
    MediaMap& media = m_contents[key];
    media.clear();
    return media;
}

void KeyerJobCatalog::addMedia(MediaMap& media, const String& name, std::uint64_t size)
{
    // A media listed twice keeps its first record.
    auto placed = media.try_emplace(name, name);
    if (placed.second)
        placed.first->second.setSize(size);
}

// lines is a copy so the header can be dropped from it. Folders are stored and visited under their
// bracketed name, such as "[clips]"; only unbracketed names become media. A line with brackets
// outside its name column is neither.
bool KeyerJobCatalog::parseBracketListing(std::vector<String> lines, const String& current,
                                          std::vector<String>& toVisit)
{
    dropListingHeader(lines);
    MediaMap& media = startFolder(current);
    for (const String& line : lines) {
        if (isBlankLine(line))
            continue;
        BracketLine b;
        if (!splitBracketLine(line, b))
            return badLine(line);
        if (b.name.empty())
            continue;
        if (b.bracketFolder) {
            if (isBracketed(b.name)) {
                m_folders[b.name] = KeyerFolderInfo(b.name, b.size);
                toVisit.push_back(b.name);
            }
        } else if (!isBracketed(b.name)) {
            addMedia(media, b.name, b.size);
        }
    }
    return true;
}

// The root is keyed "/", and sub-folders by bare name. Marked lines that are not folders, and dot
// names, are dropped rather than taken as media.
bool KeyerJobCatalog::parseDirListing(std::vector<String> lines, const String& current,
                                      std::vector<String>& toVisit)
{
    dropListingHeader(lines);
    String key = current.empty() ? String(L"/") : current;
    if (current.empty())
        m_folders[L"/"] = KeyerFolderInfo(L"/", 0);
    MediaMap& media = startFolder(key);
    for (const String& line : lines) {
        if (line.size() < dirShortestLine)
            continue;
        DirLine d;
        if (!splitDirLine(line, d))
            return badLine(line);
        if (d.name.empty())
            continue;
        if (d.hasDirMark) {
            if (!d.folder || isDotName(d.name))
                continue;
            m_folders[d.name] = KeyerFolderInfo(d.name, d.size);
            // An entry named "/" is recorded but never queued, so the walk does not enter it.
            if (d.name != L"/")
                toVisit.push_back(d.name);
        } else {
            addMedia(media, d.name, d.size);
        }
    }
    return true;
}

// Only lines starting with '+' count: comma-separated facts, a tab, then the name. With facts
// "s1024,r", the line is a 1024-byte media. Sub-folder keys are paths from the root: "clips" gives
// "/clips", and "a" inside it gives "/clips/a".
bool KeyerJobCatalog::parseEplfListing(const std::vector<String>& lines, const String& current,
                                       std::vector<String>& toVisit)
{
    String key = current.empty() ? String(L"/") : current;
    if (current.empty())
        m_folders[L"/"] = KeyerFolderInfo(L"/", 0);
    MediaMap& media = startFolder(key);
    for (const String& line : lines) {
        if (line.empty() || line[0] != L'+')
            continue;
        size_t tab = line.find(L'\t');
        if (tab == String::npos)
            return badLine(line);
        String name = line.substr(tab + 1);
        bool folder = false;
        std::uint64_t size = 0;
        size_t pos = 1;
        while (pos < tab) {
            size_t comma = line.find(L',', pos);
            if (comma == String::npos || comma > tab)
                comma = tab;
            String fact = line.substr(pos, comma - pos);
            // Unknown facts are ignored, while an "s" fact that is not a number fails the listing.
            // The last fact runs up to the tab.
            if (fact == L"/")
                folder = true;
            else if (!fact.empty() && fact[0] == L's' && !parseSize(fact.substr(1), size))
                return badLine(line);
            pos = comma + 1;
        }
        if (hasControl(name))
            return badLine(line);
        // A name with a separator would make a key that points into another folder.
        if (name.empty() || isDotName(name) || name.find(L'/') != String::npos)
            continue;
        if (folder) {
            String sub = key == L"/" ? L"/" + name : key + L"/" + name;
            m_folders[sub] = KeyerFolderInfo(sub, size);
            toVisit.push_back(sub);
        } else {
            addMedia(media, name, size);
            // Type 10 lists each .mov, in any letter case, a second time as name.__mov_template
            // with the same size.
            if (m_deviceType == 10 && name.size() >= 4 &&
                platform::wcsicmp(name.c_str() + name.size() - 4, L".mov") == 0)
                addMedia(media, name + L".__mov_template", size);
        }
    }
    return true;
}

bool KeyerJobCatalog::parseUnixListing(const std::vector<String>& lines, const String& current,
                                       std::vector<String>& toVisit)
{
    // Keys are bare names at every level. Lines with fewer than nine fields, such as a "total"
    // line, are skipped without error.
    MediaMap& media = startFolder(current);
    for (const String& line : lines) {
        UnixLine u;
        bool bad = false;
        if (!splitUnixLine(fields(line), m_deviceType, u, bad)) {
            if (bad)
                return badLine(line);
            continue;
        }
        if (u.folder) {
            // Type 6 keeps only bracketed folders and only unbracketed media; other types take
            // every folder except dot names, and every file.
            if (isDotName(u.name) || (m_deviceType == 6 && !isBracketed(u.name)))
                continue;
            m_folders[u.name] = KeyerFolderInfo(u.name, u.size);
            toVisit.push_back(u.name);
        } else if (!(m_deviceType == 6 && isBracketed(u.name))) {
            addMedia(media, u.name, u.size);
        }
    }
    return true;
}

// Malformed lines are skipped rather than failing, and m_contents is never touched. No header line
// is dropped, and case 4 records no "/" entry.
bool KeyerJobCatalog::parseFolderListing(const std::vector<String>& lines, FolderMap& folders, int deviceType)
{
    switch (deviceType) {
    case 1:
    case 2:
    case 3:
    case 12:
        for (const String& line : lines) {
            BracketLine b;
            if (!splitBracketLine(line, b))
                continue;
            if (b.bracketFolder && isBracketed(b.name))
                folders[b.name] = KeyerFolderInfo(b.name, b.size);
        }
        return true;
    case 4:
        for (const String& line : lines) {
            if (line.size() < dirShortestLine)
                continue;
            DirLine d;
            if (splitDirLine(line, d) && d.folder && !d.name.empty() && !isDotName(d.name))
                folders[d.name] = KeyerFolderInfo(d.name, d.size);
        }
        return true;
    case 6:
    case 7:
    case 11:
        for (const String& line : lines) {
            UnixLine u;
            bool bad = false;
            if (!splitUnixLine(fields(line), deviceType, u, bad) || !u.folder || isDotName(u.name))
                continue;
            if (deviceType == 6 && !isBracketed(u.name))
                continue;
            folders[u.name] = KeyerFolderInfo(u.name, u.size);
        }
        return true;
    case 9:
        // The lines are not parsed: one "nas" entry is added whenever there is at least one line.
        for (size_t i = 0; i < lines.size(); ++i)
            folders[L"nas"] = KeyerFolderInfo(L"nas", 0);
        return true;
    default:
        return false;
    }
}

} // namespace ax
