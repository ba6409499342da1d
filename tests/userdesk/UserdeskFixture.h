#pragma once
// A runtime folder of the user administration made by the test: the definitions the
// program checks ("Gatewarden" and "Clipwarden"), the "User Accounts" password policy,
// and a users file written through the store's own writer.

#include "StoreFixture.h"
#include "permissionFramework/UserManager.h"

#include <string>

namespace udfixture {

struct PolicySettings {
    bool enforce = false;
    bool dod = false;
    int minimum = -1;
};

// Definitions and policy files, an empty users file; then the store is loaded from it.
void prepare(fixture::Runtime& runtime, ax::UserManager& store, const PolicySettings& policy = {});

// Adds a user (with a password) or a group to a loaded store.
ax::User* addUser(ax::UserManager& store, const std::string& name, const std::string& password);
ax::Group* addGroup(ax::UserManager& store, const std::string& name);
void setPolicyValue(ax::UserManager& store, const std::string& topic, const std::string& category,
                    const std::string& name, int value);

// Every field of every user, group and policy as text, names in store order; passwords
// are left out (a hash differs from save to save) unless withPasswords.
std::string snapshot(const ax::UserManager& store, bool withPasswords = false);

// Makes password hashing cheap for the test process.
void cheapHashing();

} // namespace udfixture
