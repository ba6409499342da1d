/*
 * Builds legacy user-store fixtures: INI-like text with CRLF line ends, a [Global] header holding
 * version=3, then one section per user and per group, each named by its id. legacyBytes turns such
 * text into stored form through UserStoreCrypto::scramble, and garbageBytes makes repeatable
 * filler bytes.
 */
#include "LegacyUserFile.h"

#include "permissionFramework/UserStoreCrypto.h"

namespace fixture {

namespace {

// Values are written unescaped.
void line(std::string& out, const std::string& key, const std::string& value)
{
    out += key + "=" + value + "\r\n";
}

// f[0] and f[1] go out as true/false under named keys; f[2] to f[7] go out as 1/0 under the
// numbered keys in table order, so f needs at least eight entries.
void flags(std::string& out, const LegacyFlags& f)
{
    static const char* const numbered[] = { "9", "8", "5", "6", "7", "10" };
    line(out, "canLoginToGatewarden", f[0] ? "true" : "false");
    line(out, "canSetupPellor", f[1] ? "true" : "false");
    for (int i = 0; i < 6; ++i)
        line(out, numbered[i], f[i + 2] ? "1" : "0");
}

} // namespace

// All users come before all groups; group sections carry no password, name or ftp keys.
std::string legacyText(const std::vector<LegacyUser>& users, const std::vector<LegacyGroup>& groups)
{
    std::string out = "[Global]\r\nversion=3\r\n";
    for (const LegacyUser& u : users) {
        out += "[Global/Users/" + std::to_string(u.id) + "]\r\n";
        line(out, "handle", u.handle);
        line(out, "comment", u.comment);
        line(out, "disabled", u.disabled ? "true" : "false");
        line(out, "password", u.password);
        line(out, "name", u.fullName);
        line(out, "ftpHandle", u.ftpHandle);
        line(out, "ftpPassword", u.ftpPassword);
        line(out, "parentIds", u.parentIds);
        flags(out, u.flags);
    }
    for (const LegacyGroup& g : groups) {
        out += "[Global/Groups/" + std::to_string(g.id) + "]\r\n";
        line(out, "handle", g.handle);
        line(out, "comment", g.comment);
        line(out, "disabled", g.disabled ? "true" : "false");
        line(out, "parentIds", g.parentIds);
        flags(out, g.flags);
    }
    return out;
}

// The text is taken by value, so the caller's string stays as it was.
std::string legacyBytes(std::string text)
{
    ax::UserStoreCrypto::scramble(text);
    return text;
}

// Each byte is 1 + (i*37+11) % 255, which lies in 1..255 and is never zero; i=0 gives 12 and i=1
// gives 49.
std::string garbageBytes(std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += static_cast<char>(1 + (i * 37 + 11) % 255);
    return out;
}

} // namespace fixture
