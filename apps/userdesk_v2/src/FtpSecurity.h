#pragma once
// Device security: turns the prompted device and login into the connection record of the
// default job factory, runs the device user jobs (list, add, remove) on the frame's
// scheduler for the security dialog it owns, and brings their results back to it.
//
// Threads: the requests come from the dialog on the GUI thread; the job events arrive on
// the scheduler's worker. The worker side only copies what a job delivered and posts it to
// the GUI thread; the dialog, the failed flag, the operation and the pending removals are
// touched on the GUI thread alone. Each job reaches this object through a link that the
// destructor cuts, so the object may go (the dialog closed) while a job still runs.

#include "DeviceSecurityDialog.h"
#include "keyer/comms/KeyerJob.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace threads {
class Scheduler;
}

namespace userdesk {

class FtpSecurity : public wx::wxSecurityDialogListener, public ax::KeyerJobListener {
public:
    enum Operation { None = 0, Add = 1, Remove = 2, List = 3 };

    // The scheduler is not owned and must outlive this object.
    explicit FtpSecurity(threads::Scheduler* scheduler);
    // Withdraws the requests that have not started; a running job ends on its own and
    // reports to nobody.
    ~FtpSecurity() override;
    FtpSecurity(const FtpSecurity&) = delete;
    FtpSecurity& operator=(const FtpSecurity&) = delete;

    // Every job the default factory creates from now on connects to this device with this
    // login (the record outlives this object).
    void setDevice(const ax::String& address, const ax::String& user, const ax::String& password);

    wx::wxDeviceSecurityDialog* getDialog() const { return m_dialog; }
    int getOperation() const { return m_operation; }
    size_t getPendingRemovalCount() const { return m_pendingRemovals.size(); }

    // --- wx::wxSecurityDialogListener (GUI thread)
    void addUser(const ax::String& name, const ax::String& password) override;
    void listUsers() override;
    void removeUser(const ax::String& name) override;

    // --- ax::KeyerJobListener (the scheduler's worker)
    void onKeyerJobAborted(ax::KeyerJob* job) override;
    void onKeyerJobBegin(ax::KeyerJob* job) override;
    void onKeyerJobFinished(ax::KeyerJob* job) override;
    void onKeyerJobEvent(ax::KeyerJob* job, int event) override;

    // The FTP port of the devices: 21, unless a test points it at a simulated device.
    static void setDevicePort(int port);
    static int getDevicePort();

private:
    struct Link;
    class JobLink;
    // What a finished job delivered, copied on the worker for the GUI thread.
    struct Outcome {
        Operation kind = None;
        std::uint64_t ticket = 0;
        int error = 0;
        ax::String name;
        std::vector<ax::String> names;
    };

    void submit(ax::KeyerJob* job, Operation operation);
    // Runs the call on the GUI thread while this object lives.
    template <class F>
    void onGui(F&& call);
    void finish(const Outcome& outcome);

    wx::wxDeviceSecurityDialog* m_dialog;
    threads::Scheduler* m_scheduler;
    ax::String m_address;
    ax::String m_user;
    ax::String m_password;
    bool m_failed = false;
    int m_operation = None;
    // Remove jobs that have not finished, by the ticket of their link (a job's address may be
    // taken by a later job once the scheduler has deleted it).
    std::vector<std::uint64_t> m_pendingRemovals;
    std::shared_ptr<Link> m_link;
    std::uint64_t m_nextTicket = 1;
};

} // namespace userdesk
