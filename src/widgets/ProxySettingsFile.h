#pragma once
// The one place that reads and writes proxy settings: the "/proxy" group of a wx settings
// file, as the options of the programs, the legacy proxy file and the manager's session
// file keep it.
//
// Entries: "UseProxy", "Host", "Port", "UseAuth", "Username", "Password", "Exceptions".
// The password is stored sealed (libsodium secretbox under the installation's key file,
// the same sealing the user store uses for the device passwords) and a file this code
// writes is readable by its owner only. A stored password that is not sealed is the older
// scrambled form: every character from "!" to "~" mirrored within that range (its own
// inverse); it is read once and sealed at the next save.

#include "ax/ProxySettings.h"

#include <wx/confbase.h>
#include <wx/string.h>

#include <string>

namespace wx {

// The key file that seals the proxy password; the application sets it once at start-up
// (the user administration runtime folder's key file). Empty until then: a sealed
// password cannot be read and none can be written.
void setProxyKeyFile(const std::string& keyFile);
std::string proxyKeyFile();

// Reads the "/proxy" entries that exist into the record and keeps the other fields; sets
// the loaded flag. A sealed password that cannot be opened (missing key, altered text)
// leaves the password empty and is logged. False when the file cannot be opened; the
// record is then untouched.
bool loadProxySettings(const wxString& path, ax::ProxySettings& settings);
bool loadProxySettings(const wxString& path, ax::ProxySettings& settings, const std::string& keyFile);

// Writes every field into "/proxy" of the file and keeps its other groups. The file is
// replaced whole (a temporary beside it renamed over it) with mode 0600. False, with the
// old file untouched, when the password cannot be sealed or the file cannot be written.
bool saveProxySettings(const wxString& path, const ax::ProxySettings& settings);
bool saveProxySettings(const wxString& path, const ax::ProxySettings& settings, const std::string& keyFile);

// The same on a configuration the caller has open (the session file). The configuration's
// current path is kept; environment variables are never expanded in the values.
void readProxySettings(wxConfigBase& config, ax::ProxySettings& settings, const std::string& keyFile);
bool writeProxySettings(wxConfigBase& config, const ax::ProxySettings& settings, const std::string& keyFile);

} // namespace wx
