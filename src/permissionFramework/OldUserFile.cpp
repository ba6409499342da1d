/*
 * Turns a legacy users file into entities of the store. load reads the file and unscrambles it.
 * analyse checks that it is CR LF text and reads each three-part Global header of Users or Groups
 * into an OldUser or OldGroup record. build then adds the records to the store and links their
 * memberships. Any hard error clears every record before the store is touched, while repeated
 * numbers, names already taken and undefined rights are kept as notices. Buffers holding typed
 * passwords are zeroed once used, and passwords are hashed before anything enters the store.
 */
#include "permissionFramework/OldUserFile.h"

#include "permissionFramework/AtomicFile.h"
#include "permissionFramework/UserManager.h"
#include "permissionFramework/UserStoreCrypto.h"

#include <algorithm>
#include <memory>
#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>
#include <sodium.h>

namespace ax {

namespace {

rlog::RLogChannel* legacyChannel = RLOG_CHANNEL("debug/permissions");

// The legacy program kept a few hundred accounts; anything near this size is not its file.
constexpr std::size_t kMaxLegacyFileSize = 16 * 1024 * 1024;

// The rights of the flag table: the permission and the flags that must all be set.
struct FlagRight {
    const wchar_t* category;
    const wchar_t* name;
    unsigned flagMask;
};
// A right is granted only when every bit of its mask is set. With flags 5 and 6 both set the bits
// are 0x60, which matches the combined entry; with only one of them set that entry is not granted.
const FlagRight kFlagRights[] = {
    { L"Gatewarden", L"Administration", 1u << 0 },
    { L"Pellor", L"Setup", 1u << 1 },
    { L"Clipwarden", L"Download", 1u << 2 },
    { L"Clipwarden", L"Upload", 1u << 3 },
    { L"Clipwarden", L"Delete", 1u << 4 },
    // Two legacy rights (adding and removing device accounts) became one.
    { L"Clipwarden", L"Device User Maintenance", (1u << 5) | (1u << 6) },
    { L"Clipwarden", L"Upgrade Firmware", 1u << 7 },
};

// The numbered keys and the flag each sets.
int numberedFlag(const String& key)
{
    // Numbered keys map to flag indices. For example, "9=1" sets flag 2, and flag 2 is the bit of
    // the Download entry. Any other key gives -1.
    static const std::pair<const wchar_t*, int> keys[] = {
        { L"9", 2 }, { L"8", 3 }, { L"5", 4 }, { L"6", 5 }, { L"7", 6 }, { L"10", 7 },
    };
    for (const auto& k : keys)
        if (key == k.first)
            return k.second;
    return -1;
}

String trimmed(const std::wstring& text)
{
    static const wchar_t* const blanks = L" \t";
    // Only spaces and tabs are trimmed, so "  a b\t" becomes "a b". Text that is all blanks gives
    // an empty String.
    std::size_t b = text.find_first_not_of(blanks);
    if (b == std::wstring::npos)
        return String();
    return String(text.substr(b, text.find_last_not_of(blanks) - b + 1));
}

// A line whose first character is "[" is a header; its name is what lies between the
// first and the last character, split at "/". False for any other line.
bool headerParts(const String& line, std::vector<String>& parts)
{
    if (line.empty() || line[0] != L'[')
        return false;
    // The last character is dropped without checking that it is "]", since analyse checks that
    // itself. "[x]" gives "x", while "[" and "[]" give empty text.
    String inner = line.size() > 2 ? String(line.substr(1, line.size() - 2)) : String();
    String::tokenize(inner, String(L"/"), parts);
    return true;
}

// Names in messages are cut to 60 bytes plus "..." so that a long field keeps a log line readable.
std::string quoted(const String& text)
{
    std::string narrow = text.toString();
    if (narrow.size() > 60)
        narrow = narrow.substr(0, 60) + "...";
    return "'" + narrow + "'";
}

std::string recordName(const char* kind, long id, const Entity& entity)
{
    std::string s = std::string(kind) + " record " + std::to_string(id);
    if (!entity.getName().empty())
        s += " (" + quoted(entity.getName()) + ")";
    return s;
}

void wipe(std::string& text)
{
    // sodium_memzero overwrites the characters first, because clear alone leaves them in the
    // buffer.
    if (!text.empty())
        sodium_memzero(&text[0], text.size());
    text.clear();
}

void wipe(std::wstring& text)
{
    // Wide text is zeroed character by character before it is cleared.
    std::fill(text.begin(), text.end(), L'\0');
    text.clear();
}

void wipe(std::vector<String>& lines)
{
    for (String& line : lines)
        wipe(line);
    lines.clear();
}

} // namespace

OldUserFile::OldUserFile(UserManager& store)
    : m_store(store)
{
}

OldUserFile::~OldUserFile()
{
    // The buffer held the passwords as typed.
    wipe(m_text);
    wipe(m_lines);
}

// Stores the reason for the caller, logs it and returns false, so a check can end with return
// fail(...).
bool OldUserFile::fail(const std::string& reason)
{
    m_error = reason;
    rLog(legacyChannel, "legacy user file not converted: %s", reason.c_str());
    return false;
}

bool OldUserFile::load(const std::string& path)
{
    m_path = path;
    m_error.clear();
    std::string why;
    // The size cap makes an unrelated large file fail before it is read.
    if (!readWholeFile(path, kMaxLegacyFileSize, m_text, &why))
        return fail(path + " cannot be read: " + why);
    // Unscrambling works in place on the raw bytes, and every check in analyse runs on the result.
    UserStoreCrypto::unscramble(m_text);
    return parse();
}

bool OldUserFile::parse()
{
    // The text buffers are wiped whether or not analysis succeeded. On failure every partly read
    // record is dropped, so build, and with it the store, sees only a file that passed every
    // check.
    bool ok = analyse();
    wipe(m_text);
    wipe(m_lines);
    if (!ok) {
        m_users.clear();
        m_groups.clear();
        m_userMemberships.clear();
        m_groupMemberships.clear();
        return false;
    }
    build();
    return true;
}

bool OldUserFile::analyse()
{
    const std::string& t = m_text;
    if (t.empty())
        return fail(m_path + " is empty");
    for (std::size_t i = 0; i < t.size(); ++i) {
        auto c = static_cast<unsigned char>(t[i]);
        // Any control byte other than tab, CR and LF, or DEL, marks the file as not text. A NUL at
        // offset 40, for instance, fails with "byte 40".
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7f)
            return fail(m_path + " holds binary data (byte " + std::to_string(i)
                        + "): it is not a legacy user file, or it is damaged");
    }
    // Every line of the file was written with CR LF, the last one too: text that ends
    // otherwise broke off, and a lone CR or LF joins lines the reader would then misread.
    if (t.find("\r\n") == std::string::npos && t.find('\n') != std::string::npos)
        return fail(m_path + " has lines ended by a line feed alone; the file has been converted or damaged");
    // Trailing spaces and tabs are skipped before checking for a final CR LF. A file of only
    // blanks, or of a single character, fails here.
    std::size_t last = t.find_last_not_of(" \t");
    if (last == std::string::npos || last < 1 || t.compare(last - 1, 2, "\r\n") != 0)
        return fail(m_path + " breaks off in the middle of a line: the file is truncated");
    // Every CR must be followed by LF, and every LF must follow a CR. In "a\r\nb\rc\r\n" the lone
    // CR at byte 4 fails the file.
    for (std::size_t i = 0; i < t.size(); ++i) {
        bool loneCr = t[i] == '\r' && (i + 1 == t.size() || t[i + 1] != '\n');
        bool loneLf = t[i] == '\n' && (i == 0 || t[i - 1] != '\r');
        if (loneCr || loneLf)
            return fail(m_path + " holds a line break other than CR LF (byte " + std::to_string(i)
                        + "); the file is damaged");
    }

    String text;
    text.fromString(t);
    String::tokenize(text, String(L"\r\n"), m_lines);
    // The wide copy is wiped once it has been split into m_lines, because it holds the passwords
    // as well.
    wipe(text);

    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        std::vector<String> parts;
        if (!headerParts(m_lines[i], parts))
            continue;
        // A line that starts with "[" but does not end with "]" fails the whole file.
        if (m_lines[i].size() < 2 || m_lines[i].back() != L']')
            return fail(m_path + " holds the broken section header " + quoted(m_lines[i]));
        // Only three-part headers under Global are records. Deeper headers and other sections are
        // skipped here.
        if (parts.size() != 3 || parts[0] != L"Global")
            continue;
        // The third part is read as a decimal number, so "[Global/Users/12]" gives id 12.
        long id = parts[2].toLong(10);
        if (parts[1] == L"Users") {
            std::unique_ptr<OldUser> user(new OldUser);
            // The record is read before the duplicate check so the notice can give its name. Only
            // the first record with a given number is kept, and unique_ptr frees a repeated one.
            readUser(*user, i);
            if (m_users.contains(id))
                m_notices.push_back(recordName("user", id, *user) + " repeats the number of an earlier one and is not used");
            else
                m_users.insert(id, user.release());
        } else if (parts[1] == L"Groups") {
            // The group starts with a copy of the store's rights definitions, so grantPermissions
            // has permissions to set later.
            std::unique_ptr<OldGroup> group(new OldGroup(m_store.getDefinitions()));
            readGroup(*group, i);
            if (m_groups.contains(id))
                m_notices.push_back(recordName("group", id, *group) + " repeats the number of an earlier one and is not used");
            else
                m_groups.insert(id, group.release());
        }
    }
    if (m_users.empty() && m_groups.empty())
        return fail(m_path + " holds no user or group records");

    for (const auto& u : m_users)
        if (u.second->getName().empty())
            return fail(m_path + ": " + recordName("user", u.first, *u.second) + " has no name (\"handle\")");
    for (const auto& g : m_groups)
        if (g.second->getName().empty())
            return fail(m_path + ": " + recordName("group", g.first, *g.second) + " has no name (\"handle\")");
    // Parent numbers are checked only after every section has been read, so a record may name a
    // group that comes later in the file.
    for (const auto& u : m_users)
        if (!addParents(u.first, *u.second, true))
            return false;
    for (const auto& g : m_groups)
        if (!addParents(g.first, *g.second, false))
            return false;

    // The store holds login passwords as hashes only; the typed text goes no further.
    try {
        for (const auto& u : m_users) {
            // Each plain password, empty ones included, is replaced by its hash and the copy is
            // wiped. One hashing error fails the whole import.
            String plain = u.second->getPassword();
            u.second->setPassword(UserStoreCrypto::hashPassword(plain));
            wipe(plain);
        }
    } catch (const std::exception& e) {
        return fail(std::string("the passwords of ") + m_path + " cannot be hashed: " + e.what());
    }
    return true;
}

void OldUserFile::readUser(OldUser& user, std::size_t position)
{
    // A user passes itself as the OldUser so that user-only keys are read.
    readRecord(user, user, &user, position);
}

void OldUserFile::readGroup(OldGroup& group, std::size_t position)
{
    // A group passes null, so password, name and the ftp keys are ignored for it.
    readRecord(group, group, nullptr, position);
}

void OldUserFile::readRecord(Entity& entity, OldEntity& old, OldUser* user, std::size_t position)
{
    // The record runs from the line after its header up to the next header with three or fewer
    // parts, or to the end of the file.
    for (std::size_t i = position + 1; i < m_lines.size(); ++i) {
        const String& line = m_lines[i];
        std::vector<String> parts;
        if (headerParts(line, parts)) {
            // Deeper headers belong to the record; a header at the level of records ends it.
            if (parts.size() <= 3)
                break;
            continue;
        }
        // The value is everything behind the first "=": a password or a comment may hold
        // an "=" of its own.
        std::size_t eq = line.find(L'=');
        // A line without "=" gives npos, so the whole line becomes the key and the value is empty.
        String key = trimmed(line.substr(0, eq));
        String value = eq == String::npos ? String() : trimmed(line.substr(eq + 1));
        if (key.empty())
            continue;
        // A numbered key applies even with an empty value, which then clears its flag, since only
        // "1" sets it.
        int flag = numberedFlag(key);
        if (flag >= 0) {
            old.flags[flag] = value == L"1";
            continue;
        }
        // Other keys with an empty value leave their field as it was. When a key repeats, a later
        // value replaces an earlier one for the plain fields.
        if (value.empty())
            continue;
        // handle, comment, disabled and parentIds apply to both kinds. disabled=false enables, and
        // any other value disables, so disabled=1 disables. The two named boolean keys set flags 0
        // and 1, which no numbered key reaches, and they count only when the value is exactly
        // "true".
        if (key == L"handle")
            entity.setName(value);
        else if (key == L"comment")
            entity.setDescription(value);
        else if (key == L"disabled")
            entity.setEnabled(value == L"false");
        else if (key == L"canLoginToGatewarden")
            old.flags[0] = value == L"true";
        else if (key == L"canSetupPellor")
            old.flags[1] = value == L"true";
        else if (key == L"parentIds")
            String::tokenize(value, String(L","), old.parentIds);
        else if (user && key == L"password")
            user->setPassword(value);
        else if (user && key == L"name")
            user->setFullName(value);
        else if (user && key == L"ftpHandle")
            user->setFtpHandle(value);
        else if (user && key == L"ftpPassword")
            user->setFtpPassword(value);
    }
}

bool OldUserFile::addParents(long id, const OldEntity& entity, bool isUser)
{
    for (const String& text : entity.parentIds) {
        // A parent number that is not among the group records fails the whole import, with a
        // message naming the record that refers to it.
        long parent = text.toLong(10);
        if (!m_groups.contains(parent)) {
            // The record is looked up again only to name it in the message.
            const Entity& e = isUser ? static_cast<const Entity&>(*m_users.get(id))
                                     : static_cast<const Entity&>(*m_groups.get(id));
            return fail(m_path + ": " + recordName(isUser ? "user" : "group", id, e) + " belongs to the group "
                        + std::to_string(parent) + ", which the file does not hold");
        }
        addMembership(parent, id, isUser ? m_userMemberships : m_groupMemberships);
    }
    return true;
}

void OldUserFile::addMembership(long parentId, long memberId, Memberships& memberships)
{
    // A list is created the first time a parent is named. A member named twice under the same
    // parent is kept once.
    std::vector<long>* list = memberships.find(parentId);
    if (!list)
        list = memberships.insert(parentId, new std::vector<long>);
    if (std::find(list->begin(), list->end(), memberId) == list->end())
        list->push_back(memberId);
}

void OldUserFile::grantPermissions(PermissionManager* permissions, const OldEntity::Flags& flags, bool all,
                                   std::vector<String>* missing)
{
    if (!permissions)
        return;
    // Flag i becomes bit i. With flags 2 and 3 set the value is 0x0c, which meets the two
    // single-bit masks 0x04 and 0x08.
    unsigned set = 0;
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            set |= 1u << i;
    for (const FlagRight& r : kFlagRights) {
        // When all is set, every right in the table is granted whatever the flags say.
        bool value = all || (set & r.flagMask) == r.flagMask;
        // Only bool permissions defined in the group's copy are set. A right not found there is
        // added to missing when it would have been granted, and ignored otherwise.
        auto* p = dynamic_cast<BoolPermission*>(permissions->findPermission(String(r.category), String(r.name)));
        if (p)
            p->setValue(value);
        else if (value && missing)
            missing->push_back(String(r.category) + L"/" + r.name);
    }
}

void OldUserFile::build()
{
    // Users first, then groups, each in the order of their numbers; memberships last, when
    // both ends are in the store.
    for (auto it = m_users.begin(); it != m_users.end();) {
        // The iterator is moved past the entry before detach takes the entry out of m_users, so
        // the loop goes on from the next record.
        long id = it->first;
        OldUser* user = (it++)->second;
        // An added user leaves m_users, and m_addedUsers keeps its pointer by number for the
        // memberships. A user the store refuses stays in m_users.
        if (m_store.addEntity(user)) {
            m_users.detach(id);
            m_addedUsers[id] = user;
        } else {
            m_notices.push_back(recordName("user", id, *user)
                                + " is not imported: the name is already taken; its memberships are dropped");
        }
    }
    for (auto it = m_groups.begin(); it != m_groups.end();) {
        long id = it->first;
        OldGroup* group = (it++)->second;
        std::vector<String> missing;
        // The rights from the flags are set first, and the built-in rights are added afterwards,
        // both before the group is offered to the store.
        grantPermissions(group->getPermissions(), group->flags, false, &missing);
        UserManager::grantBuiltInRights(*group);
        if (m_store.addEntity(group)) {
            m_groups.detach(id);
            m_addedGroups[id] = group;
            // Missing rights are reported only for groups that were actually added.
            for (const String& right : missing)
                m_notices.push_back(recordName("group", id, *group) + ": the right " + right.toString()
                                    + " is not defined here and is not granted");
        } else {
            m_notices.push_back(recordName("group", id, *group)
                                + " is not imported: the name is already taken; its memberships are dropped");
        }
    }
    // A link is made only when both the parent and the member were added, so the memberships of
    // refused records are dropped, as their notices say.
    addMemberships(m_userMemberships, m_addedUsers);
    addMemberships(m_groupMemberships, m_addedGroups);
}

void OldUserFile::addMemberships(const Memberships& memberships, const std::map<long, Entity*>& members)
{
    for (const auto& m : memberships) {
        auto parent = m_addedGroups.find(m.first);
        if (parent == m_addedGroups.end())
            continue;
        auto* group = static_cast<Group*>(parent->second);
        for (long memberId : *m.second) {
            // Member numbers that were not added are skipped silently, and addMember itself
            // refuses a second member with the same name.
            auto member = members.find(memberId);
            if (member != members.end())
                group->addMember(member->second);
        }
    }
}

} // namespace ax
