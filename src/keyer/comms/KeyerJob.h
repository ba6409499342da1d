#pragma once
// What every device job shares: its use of the device's shared connection, the run life
// cycle with its listener events, the error codes, the progress record with its transfer
// rate, and the batch that runs several jobs one after the other on one connection.
//
// A job runs once on a scheduler worker; its listeners hear begin, the events and finished
// synchronously on that thread. Error codes:
//    1 not run yet, 0 no error,
//  -95 a local file cannot be opened,
//  -96 the device refused the command or reported an error (or a local share copy failed),
//  -97 unexpected reply (refused folder change or allocation, reply without its marker),
//  -98 login refused, -99 no connection or no reply, -100 aborted.

#include "ax/String.h"
#include "ax/UnaryState.h"
#include "net/Ftp.h"
#include "net/FtpProxy.h"
#include "threads/Job.h"

#include <OpenThreads/Mutex>

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace ax {

class KeyerJob;

// Read-only progress of a job.
class KeyerJobStatusInterface {
public:
    virtual ~KeyerJobStatusInterface() = default;
    virtual std::uint64_t getReserved() const = 0;
    virtual std::uint64_t getDone() const = 0;
    virtual std::uint64_t getTotal() const = 0;
    // Bytes per second.
    virtual int getRate() const = 0;
    virtual String getItemName() const = 0;
    virtual String getStatusText() const = 0;
};

// A job's progress; copied by value by whoever records an event. The worker writes it; the
// texts are also written by abort() from another thread, so they are kept under a lock.
class KeyerJobStatus : public KeyerJobStatusInterface {
public:
    KeyerJobStatus() = default;
    KeyerJobStatus(const KeyerJobStatus& other);
    KeyerJobStatus& operator=(const KeyerJobStatus& other);

    std::uint64_t getReserved() const override { return m_reserved; }
    std::uint64_t getDone() const override { return m_done; }
    std::uint64_t getTotal() const override { return m_total; }
    int getRate() const override { return m_rate; }
    String getItemName() const override;
    String getStatusText() const override;

    void setDone(std::uint64_t done) { m_done = done; }
    void setTotal(std::uint64_t total) { m_total = total; }
    void setItemName(const String& name);
    void setStatusText(const String& text);
    std::uint64_t getStartTick() const { return m_startTick; }
    void setStartTick(std::uint64_t tick) { m_startTick = tick; }
    int getSampleCount() const { return m_sampleCount; }

    // Clears the samples, counters, rate and status text; the item name and start tick stay.
    void reset();
    // Counts n more bytes and updates the rate: the mean of the last four average rates
    // since the start tick. elapsedMs is the time since the start; a transfer that reports
    // within the first millisecond is taken as one millisecond old.
    void addTransferred(std::uint64_t n, std::uint64_t elapsedMs);

private:
    double m_samples[4] = {0, 0, 0, 0};
    std::uint64_t m_reserved = 0;
    std::uint64_t m_done = 0;
    std::uint64_t m_total = 0;
    int m_rate = 0;
    int m_sampleCount = 0;
    String m_itemName;
    String m_statusText;
    std::uint64_t m_startTick = 0;
    mutable std::mutex m_textMutex;
};

class KeyerJobListener {
public:
    enum Event { Running = 1, Failed = 2, Succeeded = 3, StatusChanged = 4 };

    virtual ~KeyerJobListener() = default;
    // The job was aborted before it began running.
    virtual void onKeyerJobAborted(KeyerJob* job) = 0;
    virtual void onKeyerJobBegin(KeyerJob* job) = 0;
    // Sent once at the end of every run that got past its start checks.
    virtual void onKeyerJobFinished(KeyerJob* job) = 0;
    virtual void onKeyerJobEvent(KeyerJob* job, int event) = 0;
};

class KeyerJob : public threads::JobInterface, public net::Ftp::Event {
public:
    enum ConnectionKind { KindFtp = 0, KindTelnet = 1, KindNone = 2 };
    enum StateBits : unsigned int { Released = 1, Attached = 2 };
    enum Error {
        NotRun = 1,
        NoError = 0,
        LocalFileError = -95,
        DeviceError = -96,
        UnexpectedReply = -97,
        LoginRefused = -98,
        NoConnection = -99,
        Aborted = -100,
    };

    // Registers the job's use of the device connection at once (unless kind is KindNone).
    KeyerJob(int kind, const String& title, const net::Ftp::LoginInfo& login, int type);
    ~KeyerJob() override;

    // --- threads::JobInterface
    void abort() override;
    int getType() const override { return threads::JobInterface::getType(); }
    // Runs the job on the scheduler; the result is kept for lastResult().
    void run() override;
    // One run: 1 success, 0 failure (error code set), another value when process gave it.
    virtual int runJob();
    // The operation itself: 1 on success, 0 on failure after setting the error code.
    virtual int process() = 0;
    int lastResult() const { return m_lastResult; }

    // --- net::Ftp::Event
    void onBytesReceived(const char* buffer, int count) override;
    void onBytesSent(const char* buffer, int count) override;

    void addListener(KeyerJobListener* listener);
    void removeListener(KeyerJobListener* listener);

    KeyerJobStatus& getStatus() { return m_status; }
    const KeyerJobStatus& getStatus() const { return m_status; }
    int getError() const { return m_error; }
    String& getChannel() { return m_channel; }
    void setChannel(const String& channel) { m_channel = channel; }
    int getDeviceType() const { return m_deviceType; }
    void setDeviceType(int type) { m_deviceType = type; }
    int getConnectionKind() const { return m_kind; }
    const net::Ftp::LoginInfo& getLogin() const { return m_login; }
    String getTitle() const { return getName(); }
    // "<dotted address>:<port>" of the device, the registry key of its connection.
    String connectionKey() const;

    // The registered connection of the device, or null; nothing is created.
    net::FtpProxyObject* findConnection() const;
    // A SITE command without a channel on the registered connection: the connection's result,
    // or -1 without one. secret names a part of the command that must not be logged.
    int siteCommand(const String& command, net::Ftp::Reply& reply);
    int sendSiteCommand(const String& command, const String& secret = String());
    // The connection's last reply text, or "" without a registered connection.
    String lastReplyText() const;
    // Error code = code; status text = the last reply (withReply) or "". Always false, so a
    // failing step can return it.
    bool setResult(int code, bool withReply);
    // The job's error for a failed client call: -1 (no connection) gives NoConnection,
    // 1 (the device refused) gives UnexpectedReply, each with the device's last reply.
    bool setClientFailure(int clientResult);
    // The same for a device command or transfer the device refused: 1 gives DeviceError.
    bool setCommandFailure(int clientResult);
    // Error -96 with the device's error text.
    bool setDeviceError(const String& text);
    // Text that would go into a device command line holding CR, LF or NUL ends the job with
    // -96 before anything is sent (such a text would end the command and start another).
    // True when the text is clean.
    bool checkCommandText(const String& text, const wchar_t* what);
    // CWD "/" on the FTP client, then ".." when "/" was refused; -1 without a logged-in FTP
    // connection.
    int changeToRoot();
    // changeToRoot, then CWD folder from there (nothing more for an empty folder); -1 without
    // a logged-in FTP connection.
    int changeToFolder(const String& folder);
    void addTransferred(unsigned int count);
    void releaseConnection();

    void notifyAborted();
    void notifyBegin();
    void notifyFinished();
    void notifyEvent(int event);
    // A new step of the job: the item it works on (none by default), the step's text, and a
    // status event to the listeners.
    void announceStatus(const String& text, const String& item = String());

protected:
    void setError(int code) { m_error = code; }
    // Milliseconds since processing started.
    std::uint64_t elapsedMs() const;
    static std::uint64_t now();
    // Copies a file onto or from a mounted share (platform::copyFileEx): total and done
    // follow the copy, and an abort request does not stop it. False with the system's error
    // code in error.
    bool copyShareFile(const String& from, const String& to, int& error);
    // The progress routine of copyShareFile; data is the job. Sets the total and reports
    // the bytes copied since its last call as received.
    static unsigned int shareCopyProgress(std::uint64_t totalSize, std::uint64_t transferred, std::uint64_t,
                                          std::uint64_t, unsigned int, unsigned int, void* data);

    KeyerJobStatus m_status;
    String m_channel;
    int m_deviceType = 2;
    net::Ftp::LoginInfo m_login;
    UnaryStateT<unsigned int> m_state;
    int m_error = NotRun;
    std::vector<KeyerJobListener*> m_listeners;
    int m_kind;

private:
    void attachEvents(net::FtpProxyObject* proxy);
    void detachEvents();
    int callProcess();

    net::FtpProxyObject* m_attachedTo = nullptr;
    int m_lastResult = 0;
    // What the running share copy has reported so far.
    std::uint64_t m_shareCopied = 0;
};

// Runs its members one after another on the batch's own login; owns them.
class KeyerJobBatch : public KeyerJob {
public:
    enum MemberState { Pending = 1, MemberRunning = 2, MemberDone = 3 };

    KeyerJobBatch(const String& title, const net::Ftp::LoginInfo& login);
    ~KeyerJobBatch() override;

    void addJob(KeyerJob* job);
    int getJobCount();
    KeyerJob* getJob(int index);
    int getMemberState(int index);
    bool executeJobs();
    int process() override { return executeJobs() ? 1 : 0; }
    void abort() override;
    // Gives every member the batch's failure (codes other than 0 and 1) and its finished event.
    void finishJobs(int code);

private:
    std::vector<std::pair<KeyerJob*, int>> m_members;
    OpenThreads::Mutex m_mutex;
};

} // namespace ax
