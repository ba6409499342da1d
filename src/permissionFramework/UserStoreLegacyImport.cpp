// The one-time conversion of the previous generation's "user32.dat" into the user store.

#include "permissionFramework/AtomicFile.h"
#include "permissionFramework/OldUserFile.h"
#include "permissionFramework/UserManager.h"
#include "permissionFramework/UserStoreCrypto.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ax {

namespace {

rlog::RLogChannel* importChannel = RLOG_CHANNEL("debug/permissions");

// Loads the users file just written into a store of its own and compares it with the store
// that wrote it: every user and group, field by field, with its members and rights.
bool readsBack(const UserManager& written, const std::string& runtimeFolder, std::string& why)
{
    UserManager copy;
    try {
        copy.init(runtimeFolder);
    } catch (const std::exception& e) {
        why = e.what();
        return false;
    }
    const auto& mine = written.getEntities();
    const auto& theirs = copy.getEntities();
    if (mine.size() != theirs.size()) {
        why = "it holds " + std::to_string(theirs.size()) + " users and groups instead of " + std::to_string(mine.size());
        return false;
    }
    for (const auto& e : mine) {
        const Entity* other = copy.findEntity(e.first);
        if (!other || !sameEntity(*e.second, *other)) {
            why = "'" + e.first.toString() + "' reads back " + (other ? "changed" : "missing");
            return false;
        }
    }
    return true;
}

} // namespace

bool UserManager::convertLegacyUsers(const std::string& runtimeFolder, ConversionReport* report)
{
    ConversionReport local;
    ConversionReport& r = report ? *report : local;
    r = ConversionReport();
    auto fail = [&r](const std::string& reason) {
        r.error = reason;
        rLog(importChannel, "legacy user file not converted: %s", reason.c_str());
        return false;
    };
    const std::string legacy = runtimeFolder + "user32.dat";
    const std::string usersFile = runtimeFolder + "data/users.xml";
    const std::string where = runtimeFolder.empty() ? std::string("the working directory") : runtimeFolder;

    try {
        struct stat st;
        if (stat(legacy.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
            return fail("there is no user32.dat in " + where);

        // A users file that is already there is the store the legacy records join: writing
        // the legacy records alone would drop its users, groups and policy settings.
        bool haveStore = stat(usersFile.c_str(), &st) == 0;
        try {
            if (haveStore)
                init(runtimeFolder);
            else
                m_definitions->parseDirectory(runtimeFolder + "permissions/");
        } catch (const usermanager_error& e) {
            return fail(usersFile + " cannot be loaded (" + e.message() + "); nothing was converted");
        } catch (const parse_error& e) {
            return fail("the permission definitions in " + runtimeFolder + "permissions/ cannot be read ("
                        + e.message() + "); nothing was converted");
        }

        OldUserFile reader(*this);
        if (!reader.load(legacy))
            return fail(reader.getError() + "; nothing was converted");
        r.notices = reader.getNotices();
        r.users = reader.usersAdded();
        r.groups = reader.groupsAdded();

        // Passwords of an older users file still held as typed are hashed now, as the save
        // would, so that the copy read back must hold exactly what the store holds.
        for (auto& e : *m_entities)
            if (auto* u = dynamic_cast<User*>(e.second))
                if (!UserStoreCrypto::isPasswordHash(u->getPassword()))
                    u->setPassword(UserStoreCrypto::hashPassword(u->getPassword()));

        std::string previous;
        bool hadPrevious = haveStore
            && readWholeFile(usersFile, std::numeric_limits<std::size_t>::max(), previous);
        if (!saveUsers(runtimeFolder))
            return fail(usersFile + " cannot be written; " + legacy + " is kept");

        std::string why;
        if (!readsBack(*this, runtimeFolder, why)) {
            bool restored = hadPrevious ? writeFileReplacing(usersFile, previous, 0600, true)
                                        : ::unlink(usersFile.c_str()) == 0;
            std::string undo = hadPrevious ? (restored ? "the previous one is back in place" : "the previous one could not be put back")
                                           : (restored ? "it has been removed" : "it could not be removed");
            return fail(usersFile + " was written but does not read back (" + why + "); " + undo + " and " + legacy
                        + " is kept");
        }

        if (::unlink(legacy.c_str()) != 0)
            return fail("the users were converted into " + usersFile + ", but " + legacy
                        + " cannot be deleted: " + std::strerror(errno));
        rLog(importChannel, "legacy user file '%s' converted: %zu users, %zu groups", legacy.c_str(), r.users,
             r.groups);
        return true;
    } catch (const std::exception& e) {
        return fail(std::string("the conversion of ") + legacy + " failed: " + e.what());
    }
}

} // namespace ax
