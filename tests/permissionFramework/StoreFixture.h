#pragma once
// Builds a user administration runtime folder for the store's tests: permission
// definition files, policies, the scrambled users file and the preferences file, laid out
// as the user administration program writes them.

#include "support/TempDir.h"

#include <string>
#include <vector>

namespace fixture {

struct Definition {
    std::string name, type, value, description;
};
struct DefinedCategory {
    std::string name;
    std::vector<Definition> permissions;
};
// A permission definition file.
std::string definitionFile(const std::vector<DefinedCategory>& categories);

struct Value {
    std::string name, value;
};
struct ValueCategory {
    std::string name;
    std::vector<Value> permissions;
};
struct User {
    std::string name {}, password {}, enabled = "true", fullname {}, description {}, ftpHandle {}, ftpPassword {};
};
struct Group {
    std::string name {}, enabled = "true", description {};
    std::vector<ValueCategory> permissions {};
    std::vector<std::string> members {};
};
struct Policy {
    std::string topic;
    std::vector<ValueCategory> permissions;
};
struct UsersFile {
    std::vector<User> users;
    std::vector<Group> groups;
    std::vector<Policy> policies;
};
// The users file as text, before scrambling: root `entities`, the users, the groups, one
// `groupMembers` and one `policies` element.
std::string usersXml(const UsersFile& file);

// A runtime folder in a temporary directory.
class Runtime {
public:
    Runtime();
    // The folder with its trailing separator, as the store expects it.
    std::string folder() const { return m_dir.path().string() + "/"; }
    const testsupport::TempDir& dir() const { return m_dir; }

    void addDefinitions(const std::string& fileName, const std::vector<DefinedCategory>& categories);
    // Scrambles and writes "data/users.xml".
    void writeUsers(const UsersFile& file);
    void writeUsersBytes(const std::string& bytes);
    void writePolicyMain(const std::vector<std::pair<std::string, std::vector<std::string>>>& topics);
    void writePolicyFile(const std::string& fileName, const std::vector<DefinedCategory>& categories);
    void writePreferences(const std::vector<std::pair<std::string, std::string>>& entries);

private:
    testsupport::TempDir m_dir;
};

// The definitions most tests use: category "Clipwarden" with the switches "Upload",
// "Download", "Delete" and the number "Max Jobs" (default 4).
std::vector<DefinedCategory> standardDefinitions();

} // namespace fixture
