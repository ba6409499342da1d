// Writes the users file and the preferences file of a runtime folder that already holds
// its "permissions/" and "policies/" definitions: one group "Administrators" (every right)
// with one administrator. The password is given on the command line and stored only as
// its hash. Used by the build to make the sample runtime folder.
//
//   userdesk_sample_store <runtime folder ending with "/"> <administrator> <password>

#include "permissionFramework/UserManager.h"
#include "permissionFramework/PreferenceMap.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <runtime folder/> <administrator> <password>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    try {
        std::filesystem::create_directories(folder + "data");
        {
            // An empty store first, so that the folder loads with its definitions.
            ax::UserManager empty;
            if (!empty.saveUsers(folder)) {
                std::fprintf(stderr, "cannot write %sdata/users.xml\n", folder.c_str());
                return 1;
            }
        }
        ax::UserManager store;
        store.init(folder);
        auto* admins = new ax::Group(ax::String(L"Administrators"), store.getDefinitions());
        admins->getPermissions()->grantAllSwitches();
        admins->setDescription(ax::String(L"Members hold every right"));
        auto* admin = new ax::User(ax::String(argv[2]));
        admin->setPassword(ax::String(argv[3]));
        admin->setFullName(ax::String(L"Sample administrator"));
        if (!store.addEntity(admins) || !store.addEntity(admin)) {
            std::fprintf(stderr, "cannot add the sample entities\n");
            return 1;
        }
        store.setGroups(admin, { admins });
        if (!store.saveUsers(folder)) {
            std::fprintf(stderr, "cannot write %sdata/users.xml\n", folder.c_str());
            return 1;
        }
        ax::PreferenceMap preferences;
        preferences.setValue(ax::String(L"Last Login"), ax::String(argv[2]));
        if (!preferences.save(folder + "data/preferences.xml")) {
            std::fprintf(stderr, "cannot write %sdata/preferences.xml\n", folder.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
