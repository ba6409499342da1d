#pragma once
// Writes "user32.dat" as the previous generation of the user administration wrote it:
// sections "[Global/Users/<n>]" and "[Global/Groups/<n>]" of "key=value" lines ended by
// CR LF, the whole text scrambled byte by byte like the users file.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace fixture {

// The legacy rights, in the file's order: "canLoginToGatewarden", "canSetupPellor" and
// the numbered keys "9" (download), "8" (upload), "5" (delete), "6" and "7" (device
// accounts, both needed) and "10" (firmware).
using LegacyFlags = std::array<bool, 8>;

struct LegacyUser {
    long id;
    std::string handle, password;
    std::string parentIds {}, fullName {}, comment {}, ftpHandle {}, ftpPassword {};
    bool disabled = false;
    LegacyFlags flags {};
};

struct LegacyGroup {
    long id;
    std::string handle;
    std::string parentIds {}, comment {};
    bool disabled = false;
    LegacyFlags flags {};
};

// The text before scrambling: a "[Global]" section, then every user and group with all
// its keys.
std::string legacyText(const std::vector<LegacyUser>& users, const std::vector<LegacyGroup>& groups);
// Any text, scrambled as the file stores it.
std::string legacyBytes(std::string text);
// Bytes of no file format, none of them zero, the same on every run.
std::string garbageBytes(std::size_t count);

} // namespace fixture
