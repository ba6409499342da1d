#pragma once
// The policies: one permission set per topic, read from "policies/policy_main.xml" and
// the definition files it names.

#include "ax/Container.h"
#include "permissionFramework/PermissionManager.h"

#include <string>

namespace ax {

class PolicyManagerListener {
public:
    virtual ~PolicyManagerListener() = default;
    virtual void onPolicyChanged() = 0;
};

class PolicyManager : public UTFStringContainerT<PermissionManager> {
public:
    // Null when the topic does not exist.
    PermissionManager* getPolicy(const String& topic) const { return find(topic); }
    // The topic's set, created empty (and the listener told) when it is new.
    PermissionManager* getOrCreate(const String& topic);
    // Takes the topic's set out without deleting it and tells the listener. Throws
    // name_error "name not found" when the topic does not exist.
    PermissionManager* releasePolicy(const String& topic);
    // Puts a set under the topic (when the topic is free) and tells the listener; the map
    // owns it then. Returns the set held under the topic afterwards.
    PermissionManager* insertPolicy(const String& topic, PermissionManager* policy);

    // Reads folder + "policy_main.xml": every `topic` below the root names its set and the
    // definition files (relative to the folder) read into it. False when the file cannot be
    // read or a definition file it names fails.
    bool load(const std::string& folder);
    const std::string& getFolder() const { return m_folder; }

    void setListener(PolicyManagerListener* listener) { m_listener = listener; }
    PolicyManagerListener* getListener() const { return m_listener; }

private:
    std::string m_folder;
    PolicyManagerListener* m_listener = nullptr;
};

} // namespace ax
