/*
 * Builds a runtime folder for the user store and loads the store from it, then offers helpers that
 * work on the loaded store. prepare must run first: it lowers the hashing cost, writes the
 * definitions, the two policy files, and empty users and preferences files, and then calls
 * store.init. addUser, addGroup and setPolicyValue change the loaded store in memory. snapshot
 * renders entities and policies as text, so two stores can be compared as strings.
 */
#include "UserdeskFixture.h"

#include "permissionFramework/PasswordPolicy.h"
#include "permissionFramework/UserStoreCrypto.h"

#include <sodium.h>
#include <sstream>

namespace udfixture {

void cheapHashing()
{
    // Passes libsodium's minimum operation and memory limits to the store's hash cost, so each
    // password hash in the tests is fast.
    ax::UserStoreCrypto::setHashCost(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
}

void prepare(fixture::Runtime& runtime, ax::UserManager& store, const PolicySettings& policy)
{
    cheapHashing();
    auto definitions = fixture::standardDefinitions();
    // Adds a "Gatewarden" definition with one bool "Administration" right that defaults to false.
    definitions.push_back({ "Gatewarden", { { "Administration", "bool", "false", "Administrate users" } } });
    runtime.addDefinitions("rights.xml", definitions);
    runtime.writePolicyMain({ { "User Accounts", { "accounts.xml" } }, { "Sessions", { "sessions.xml" } } });
    // Only the three password restriction values vary. With the default PolicySettings the minimum
    // is written as "-1", and enforcement and DoD are written as "false".
    runtime.writePolicyFile("accounts.xml",
                            { { "Password Restrictions",
                                { { "Enforce Password Policy", "bool", policy.enforce ? "true" : "false", "" },
                                  { "DoD Requirements", "bool", policy.dod ? "true" : "false", "" },
                                  { "Minimum Password Length", "int", std::to_string(policy.minimum), "" } } } });
    runtime.writePolicyFile("sessions.xml", { { "Timeouts", { { "Idle Minutes", "int", "30", "" } } } });
    // Both files are empty when store.init reads the folder, so the store starts with no entities.
    runtime.writeUsers({});
    runtime.writePreferences({});
    store.init(runtime.folder());
}

ax::User* addUser(ax::UserManager& store, const std::string& name, const std::string& password)
{
    auto* u = new ax::User(ax::String(name));
    u->setPassword(ax::String(password));
    // When addEntity refuses, the object is deleted here and nullptr is returned. On success the
    // store keeps the pointer.
    if (!store.addEntity(u)) {
        delete u;
        return nullptr;
    }
    return u;
}

ax::Group* addGroup(ax::UserManager& store, const std::string& name)
{
    auto* g = new ax::Group(ax::String(name), store.getDefinitions());
    if (!store.addEntity(g)) {
        delete g;
        return nullptr;
    }
    return g;
}

void setPolicyValue(ax::UserManager& store, const std::string& topic, const std::string& category,
                    const std::string& name, int value)
{
    ax::Permission& p = store.getPolicies().getPolicy(ax::String(topic))->getPermission(ax::String(category), ax::String(name));
    // The value is applied according to the permission's dynamic type: nonzero means true for a
    // bool, and it is stored as is for an int. Any other kind is left unchanged.
    if (auto* b = dynamic_cast<ax::BoolPermission*>(&p))
        b->setValue(value != 0);
    else if (auto* n = dynamic_cast<ax::IntPermission*>(&p))
        n->setValue(value);
}

namespace {

void writeSet(std::ostringstream& out, const ax::PermissionManager* set)
{
    // A null set writes nothing. Otherwise each permission becomes one line of the form "
    // [category/name=value]".
    if (!set)
        return;
    for (const auto& c : set->categories())
        for (const auto& p : *c.second)
            out << "  [" << c.first.toString() << "/" << p.first.toString() << "=" << p.second->valueText().toString()
                << "]\n";
}

} // namespace

std::string snapshot(const ax::UserManager& store, bool withPasswords)
{
    std::ostringstream out;
    // Entities appear in the store's iteration order, with the map key first and then the name.
    for (const auto& e : store.getEntities()) {
        out << (e.second->kind() == ax::Entity::UserKind ? "user " : "group ") << e.first.toString()
            << " name=" << e.second->getName().toString() << " enabled=" << e.second->isEnabled()
            << " description=" << e.second->getDescription().toString();
        if (auto* u = dynamic_cast<const ax::User*>(e.second)) {
            out << " fullname=" << u->getFullName().toString() << " ftp=" << u->getFtpHandle().toString() << ":"
                << u->getFtpPassword().toString();
            if (withPasswords)
                out << " password=" << u->getPassword().toString();
        }
        if (auto* g = dynamic_cast<const ax::Group*>(e.second)) {
            out << " members=";
            for (const auto& m : g->getMembers())
                out << m.first.toString() << "(" << m.second->getName().toString() << "),";
        }
        out << "\n";
        // A group's permissions follow its line, and policies follow after all entities.
        if (auto* g = dynamic_cast<const ax::Group*>(e.second))
            writeSet(out, g->getPermissions());
    }
    for (const auto& p : store.getPolicies()) {
        out << "policy " << p.first.toString() << "\n";
        writeSet(out, p.second);
    }
    return out.str();
}

} // namespace udfixture
