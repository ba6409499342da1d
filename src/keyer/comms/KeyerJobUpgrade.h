#pragma once
// Installs new firmware on a device by FTP: an optional first stage uploaded into the first
// folder of the root listing that is not "[boot]", then the image uploaded as "app" into
// "app" (type 11 devices) or "[boot]". Each stage is checked by the size the device reports
// before anything else happens. With reboot, the device is told to restart; the job then
// waits for it to accept a login again and checks that it kept the image.

#include "keyer/comms/KeyerJob.h"

#include <cstdint>

namespace ax {

class KeyerJobUpgrade : public KeyerJob {
public:
    KeyerJobUpgrade(int kind, const String& title, const net::Ftp::LoginInfo& login, int type);
    int process() override;

    void setStage1(const String& localPath, const String& remoteName)
    {
        m_stage1Local = localPath;
        m_stage1Remote = remoteName;
    }
    void setStage2(const String& localPath) { m_stage2Local = localPath; }
    void setReboot(bool reboot) { m_reboot = reboot; }
    bool getReboot() const { return m_reboot; }
    const String& getStage1LocalPath() const { return m_stage1Local; }
    const String& getStage1RemoteName() const { return m_stage1Remote; }
    const String& getStage2LocalPath() const { return m_stage2Local; }
    // The folder that receives the image on this device type.
    String imageFolder() const;
    // The status text of the second stage.
    String stage2Text() const;

    // How long a restarted device may take to accept a login again, and how often it is
    // tried meanwhile. A time-out of 0 leaves the device after the restart command unchecked.
    void setRestartTimeout(unsigned int ms) { m_restartTimeoutMs = ms; }
    unsigned int getRestartTimeout() const { return m_restartTimeoutMs; }
    void setRestartPollInterval(unsigned int ms) { m_pollMs = ms ? ms : 1; }

    // Progress lines an installing type 11 device writes ("<n> KB ..." and "verifying"); used
    // only when progress parsing is switched on.
    void setProgressParsing(bool on) { m_parseProgress = on; }
    void parseProgressText(const String& text);

private:
    bool stage1();
    bool stage2(const String& folder);
    bool upload(const String& local, const String& remote);
    bool waitForRestart();
    bool verify(const String& folder);
    static std::int64_t localSize(const String& path);

    bool m_reboot = false;
    String m_stage1Local;
    String m_stage1Remote;
    String m_stage2Local;
    bool m_parseProgress = false;
    unsigned int m_restartTimeoutMs = 180000;
    unsigned int m_pollMs = 1000;
};

} // namespace ax
