/*
 * Reads and writes the proxy record in the "/proxy" group of a wx configuration. The sealing key
 * file is held process-wide under a mutex; the overloads without a key argument use that copy.
 * Loading parses the file into a wxFileConfig and reads it. Saving works on the existing file's
 * contents so other groups survive. It serialises the config to memory as UTF-8, narrows the old
 * file's mode, replaces the file and then checks the new mode. Password sealing happens before
 * anything is written, so a failed seal changes nothing.
 */
#include "widgets/ProxySettingsFile.h"

#include "permissionFramework/AtomicFile.h"
#include "permissionFramework/UserStoreCrypto.h"

#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include <rlog/rlog.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>

namespace wx {

namespace {

rlog::RLogChannel* errorChannel = RLOG_CHANNEL("error/widgets/proxy");

// The mutex guards the key file string, since it can be set and read from different threads.
// proxyKeyFile returns a copy.
std::mutex keyFileMutex;
std::string processKeyFile;

const wxChar* const groupPath = wxS("/proxy");

// The older stored form of the password: "!".."~" mirrored within that range.
wxString unscrambleLegacy(const wxString& stored)
{
    wxString plain;
    plain.reserve(stored.length());
    for (wxUniChar c : stored) {
        wxUint32 v = c.GetValue();
        // The mirror maps v to 0x21 + 0x7E − v. For example, 'A' (0x41) becomes '^' (0x5E), and
        // '^' maps back to 'A'. Characters outside "!" to "~" pass through unchanged.
        plain += (v >= 0x21 && v <= 0x7E) ? wxUniChar(0x21 + 0x7E - v) : c;
    }
    return plain;
}

ax::String toAx(const wxString& text)
{
    return ax::String(text.ToStdWstring());
}

wxString toWx(const ax::String& text)
{
    return wxString(static_cast<const std::wstring&>(text));
}

// Values are taken as written: a "$" or "%" in a password or host is not a variable.
class NoEnvExpansion {
public:
    // The previous expansion flag is saved and restored in the destructor, so early returns also
    // restore it.
    explicit NoEnvExpansion(wxConfigBase& config) : m_config(config), m_was(config.IsExpandingEnvVars())
    {
        m_config.SetExpandEnvVars(false);
    }
    ~NoEnvExpansion() { m_config.SetExpandEnvVars(m_was); }

private:
    wxConfigBase& m_config;
    bool m_was;
};

} // namespace

void setProxyKeyFile(const std::string& keyFile)
{
    std::lock_guard<std::mutex> lock(keyFileMutex);
    processKeyFile = keyFile;
}

std::string proxyKeyFile()
{
    std::lock_guard<std::mutex> lock(keyFileMutex);
    return processKeyFile;
}

void readProxySettings(wxConfigBase& config, ax::ProxySettings& settings, const std::string& keyFile)
{
    // With a trailing "/" the changer makes "/proxy" the current group. It restores the caller's
    // path when it goes out of scope.
    wxConfigPathChanger at(&config, wxString(groupPath) + wxS("/"));
    NoEnvExpansion literal(config);

    bool flag = false;
    wxString text;
    long number = 0;
    // Each field changes only when its entry exists and parses. A missing or unreadable entry
    // keeps the caller's value.
    if (config.HasEntry(wxS("UseProxy")) && config.Read(wxS("UseProxy"), &flag))
        settings.useProxy = flag;
    if (config.HasEntry(wxS("Host")) && config.Read(wxS("Host"), &text))
        settings.host = toAx(text);
    if (config.HasEntry(wxS("Port")) && config.Read(wxS("Port"), &number)) {
        // A port outside 0..65535, such as 70000, is logged and the previous port is kept.
        if (number >= 0 && number <= 65535)
            settings.port = static_cast<std::int32_t>(number);
        else
            rLog(errorChannel, "proxy port %ld out of range, kept %d", number, static_cast<int>(settings.port));
    }
    if (config.HasEntry(wxS("UseAuth")) && config.Read(wxS("UseAuth"), &flag))
        settings.useAuthentication = flag;
    if (config.HasEntry(wxS("Username")) && config.Read(wxS("Username"), &text))
        settings.userName = toAx(text);
    if (config.HasEntry(wxS("Password")) && config.Read(wxS("Password"), &text)) {
        ax::String stored = toAx(text);
        // Sealed text is opened with the key file. Anything else is treated as the legacy mirrored
        // form.
        if (ax::UserStoreCrypto::isSealed(stored)) {
            ax::String plain;
            if (ax::UserStoreCrypto::open(stored, keyFile, plain)) {
                settings.password = plain;
            } else {
                // A stale password must not go out with the rest of these settings.
                settings.password.clear();
                rLog(errorChannel, "the stored proxy password cannot be opened with the key file '%s'",
                     keyFile.c_str());
            }
        } else {
            settings.password = toAx(unscrambleLegacy(text));
        }
    }
    if (config.HasEntry(wxS("Exceptions")) && config.Read(wxS("Exceptions"), &text))
        settings.exceptions = toAx(text);
    // The record is marked loaded even when the group has no entries.
    settings.loaded = true;
}

bool writeProxySettings(wxConfigBase& config, const ax::ProxySettings& settings, const std::string& keyFile)
{
    ax::String stored;
    // An empty password is not sealed and is written as an empty entry.
    if (!settings.password.empty()) {
        try {
            // Sealing runs before the path changes or anything is written, so a thrown error
            // leaves the configuration untouched.
            stored = ax::UserStoreCrypto::seal(settings.password, keyFile);
        } catch (const std::exception& e) {
            rLog(errorChannel, "proxy settings not written: the password cannot be sealed: %s", e.what());
            return false;
        }
    }
    wxConfigPathChanger at(&config, wxString(groupPath) + wxS("/"));
    NoEnvExpansion literal(config);
    bool ok = config.Write(wxS("UseProxy"), settings.useProxy);
    // Write is evaluated before "&& ok", so every entry is still attempted after one fails. The
    // result is false if any write failed.
    ok = config.Write(wxS("Host"), toWx(settings.host)) && ok;
    ok = config.Write(wxS("Port"), static_cast<long>(settings.port)) && ok;
    ok = config.Write(wxS("UseAuth"), settings.useAuthentication) && ok;
    ok = config.Write(wxS("Username"), toWx(settings.userName)) && ok;
    ok = config.Write(wxS("Password"), toWx(stored)) && ok;
    ok = config.Write(wxS("Exceptions"), toWx(settings.exceptions)) && ok;
    return ok;
}

bool loadProxySettings(const wxString& path, ax::ProxySettings& settings)
{
    return loadProxySettings(path, settings, proxyKeyFile());
}

bool loadProxySettings(const wxString& path, ax::ProxySettings& settings, const std::string& keyFile)
{
    // wx reports open and parse errors through the GUI log; they go to the channel here.
    wxLogNull quiet;
    // A missing or unopenable file returns false before the record is touched.
    if (!wxFileExists(path)) {
        rLog(errorChannel, "no proxy settings file '%s'", static_cast<const char*>(path.utf8_str()));
        return false;
    }
    wxFileInputStream in(path);
    if (!in.IsOk()) {
        rLog(errorChannel, "cannot open the proxy settings file '%s'", static_cast<const char*>(path.utf8_str()));
        return false;
    }
    // wxConvAuto detects the file's encoding from its bytes.
    wxFileConfig config(in, wxConvAuto());
    readProxySettings(config, settings, keyFile);
    return true;
}

bool saveProxySettings(const wxString& path, const ax::ProxySettings& settings)
{
    return saveProxySettings(path, settings, proxyKeyFile());
}

bool saveProxySettings(const wxString& path, const ax::ProxySettings& settings, const std::string& keyFile)
{
    wxLogNull quiet;
    const std::string target(path.utf8_str());
    std::unique_ptr<wxFileConfig> config;
    // An existing file is parsed so its other groups are written back. A new file starts from an
    // empty config.
    if (wxFileExists(path)) {
        wxFileInputStream in(path);
        if (!in.IsOk()) {
            rLog(errorChannel, "cannot read the settings file '%s' to update it", target.c_str());
            return false;
        }
        config = std::make_unique<wxFileConfig>(in, wxConvAuto());
    } else {
        wxMemoryInputStream empty("", 0);
        config = std::make_unique<wxFileConfig>(empty, wxConvAuto());
    }
    if (!writeProxySettings(*config, settings, keyFile))
        return false;

    wxMemoryOutputStream out;
    // The whole file is formatted in memory first, so a formatting failure leaves the old file as
    // it was.
    if (!config->Save(out, wxConvUTF8)) {
        rLog(errorChannel, "cannot format the settings file '%s'", target.c_str());
        return false;
    }
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());

    // The replacement keeps the old file's mode: an older file readable by others is
    // narrowed first, so the new one never is.
    struct stat old;
    // lstat does not follow links. Only a regular file with any group or other permission bits is
    // narrowed to 0600 before the replacement. For example, an old file with mode 0644 becomes
    // 0600 first.
    if (lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) && (old.st_mode & 077) != 0 &&
        chmod(target.c_str(), 0600) != 0) {
        rLog(errorChannel, "cannot make the settings file '%s' private", target.c_str());
        return false;
    }
    // Any failure here returns false.
    if (!ax::writeFileReplacing(target, bytes, 0600)) {
        rLog(errorChannel, "cannot write the settings file '%s'", target.c_str());
        return false;
    }
    // A link in the settings' place lent its target's mode to the new file, which has
    // replaced the link itself.
    struct stat written;
    if (lstat(target.c_str(), &written) == 0 && S_ISREG(written.st_mode) && (written.st_mode & 0777) != 0600 &&
        chmod(target.c_str(), 0600) != 0) {
        rLog(errorChannel, "cannot make the settings file '%s' private", target.c_str());
        return false;
    }
    return true;
}

} // namespace wx
