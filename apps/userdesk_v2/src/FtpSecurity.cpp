#include "FtpSecurity.h"

#include "DevicePromptDialog.h"
#include "Messages.h"
#include "TextConversion.h"
#include "keyer/comms/KeyerJobCommand.h"
#include "keyer/comms/KeyerJobFactory.h"
#include "threads/Scheduler.h"

#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

#include <algorithm>
#include <mutex>
#include <set>

namespace userdesk {

namespace {

rlog::RLogChannel* securityChannel = RLOG_CHANNEL("debug/userdesk/security");

// The device user jobs run one after the other on this stream of the frame's scheduler.
constexpr int kStream = 0;

int devicePort = 21;

} // namespace

// What the jobs and FtpSecurity share. target is written on the GUI thread under the mutex
// and read by the worker under it, so a job event either finishes its call into FtpSecurity
// before the destructor goes on, or finds no target.
struct FtpSecurity::Link {
    std::mutex mutex;
    FtpSecurity* target = nullptr;
    // The jobs not yet deleted by the scheduler.
    std::set<ax::KeyerJob*> jobs;
};

// The listener each job calls: it lives exactly as long as its job (the job's client data),
// and forwards to FtpSecurity while that lives.
class FtpSecurity::JobLink : public threads::JobClientData, public ax::KeyerJobListener {
public:
    JobLink(std::shared_ptr<Link> link, ax::KeyerJob* job, std::uint64_t ticket)
        : m_link(std::move(link))
        , m_job(job)
        , m_ticket(ticket)
    {
        std::lock_guard<std::mutex> lock(m_link->mutex);
        m_link->jobs.insert(m_job);
    }
    ~JobLink() override
    {
        std::lock_guard<std::mutex> lock(m_link->mutex);
        m_link->jobs.erase(m_job);
    }

    std::uint64_t ticket() const { return m_ticket; }

    void onKeyerJobAborted(ax::KeyerJob* job) override
    {
        forward([job](FtpSecurity& s) { s.onKeyerJobAborted(job); });
    }
    void onKeyerJobBegin(ax::KeyerJob* job) override
    {
        forward([job](FtpSecurity& s) { s.onKeyerJobBegin(job); });
    }
    void onKeyerJobFinished(ax::KeyerJob* job) override
    {
        forward([job](FtpSecurity& s) { s.onKeyerJobFinished(job); });
    }
    void onKeyerJobEvent(ax::KeyerJob* job, int event) override
    {
        forward([job, event](FtpSecurity& s) { s.onKeyerJobEvent(job, event); });
    }

private:
    template <class F>
    void forward(F&& call)
    {
        std::lock_guard<std::mutex> lock(m_link->mutex);
        if (m_link->target)
            call(*m_link->target);
    }

    std::shared_ptr<Link> m_link;
    ax::KeyerJob* m_job;
    std::uint64_t m_ticket;
};

FtpSecurity::FtpSecurity(threads::Scheduler* scheduler)
    : m_dialog(new wx::wxDeviceSecurityDialog(wxS("FTP Security"), wxS("wxDeviceSecurityDialog")))
    , m_scheduler(scheduler)
    , m_link(std::make_shared<Link>())
{
    m_link->target = this;
    m_dialog->SetListener(this);
}

FtpSecurity::~FtpSecurity()
{
    std::vector<ax::KeyerJob*> unfinished;
    {
        std::lock_guard<std::mutex> lock(m_link->mutex);
        m_link->target = nullptr;
        unfinished.assign(m_link->jobs.begin(), m_link->jobs.end());
    }
    // Nobody is left to see what a waiting request would do on the device, so it is not
    // sent. removeJob only compares addresses: a job the worker deleted meanwhile is simply
    // not found (no new job can take its address, requests come from this thread alone).
    if (m_scheduler) {
        for (ax::KeyerJob* job : unfinished)
            if (m_scheduler->removeJob(job))
                rLog(securityChannel, "a waiting device user request was withdrawn as its window closed");
    }
    m_dialog->SetListener(nullptr);
    // Deleting the dialog also drops the calls still posted to it.
    delete m_dialog;
}

void FtpSecurity::setDevicePort(int port)
{
    devicePort = port;
}

int FtpSecurity::getDevicePort()
{
    return devicePort;
}

void FtpSecurity::setDevice(const ax::String& address, const ax::String& user, const ax::String& password)
{
    m_address = address;
    m_user = user;
    m_password = password;
    // The plain dotted form: the prompt lets blanks and empty pieces pass, and a leading zero
    // would make the address an octal number to the resolver.
    wxString dotted = wx::wxDevicePromptDialog::NormalizeAddress(toWx(address));
    net::SocketAddress socket(dotted.empty() ? address : toStore(dotted), devicePort);
    ax::KeyerJobFactory::defaultFactory().setLogin(net::Ftp::LoginInfo(socket, user, password, ax::String()));
}

// --- requests

void FtpSecurity::submit(ax::KeyerJob* job, Operation operation)
{
    m_operation = operation;
    if (!m_scheduler) {
        rLog(securityChannel, "no scheduler: a device user request was not run");
        delete job;
        return;
    }
    const std::uint64_t ticket = m_nextTicket++;
    auto* link = new JobLink(m_link, job, ticket);
    job->setClientData(link); // deleted with the job
    job->addListener(link);
    if (operation == Remove)
        m_pendingRemovals.push_back(ticket);
    m_scheduler->insertJob(job, true, kStream);
    m_scheduler->execute(kStream);
}

void FtpSecurity::addUser(const ax::String& name, const ax::String& password)
{
    submit(ax::KeyerJobFactory::defaultFactory().createAddUser(name, password), Add);
}

void FtpSecurity::listUsers()
{
    submit(ax::KeyerJobFactory::defaultFactory().createGetUsers(), List);
}

void FtpSecurity::removeUser(const ax::String& name)
{
    submit(ax::KeyerJobFactory::defaultFactory().createRemoveUser(name), Remove);
}

// --- job events: worker thread

template <class F>
void FtpSecurity::onGui(F&& call)
{
    std::shared_ptr<Link> link = m_link;
    m_dialog->CallAfter([link, call]() {
        // Read on the GUI thread, where the destructor clears it.
        if (link->target)
            call();
    });
}

void FtpSecurity::onKeyerJobAborted(ax::KeyerJob*)
{
}

void FtpSecurity::onKeyerJobBegin(ax::KeyerJob*)
{
    onGui([this] { m_dialog->SetBusy(true); });
}

void FtpSecurity::onKeyerJobEvent(ax::KeyerJob*, int event)
{
    if (event == ax::KeyerJobListener::Failed)
        onGui([this] { m_failed = true; });
}

void FtpSecurity::onKeyerJobFinished(ax::KeyerJob* job)
{
    Outcome outcome;
    if (auto* link = dynamic_cast<JobLink*>(job->getClientData()))
        outcome.ticket = link->ticket();
    outcome.error = job->getError();
    if (auto* list = dynamic_cast<ax::KeyerJobGetUsers*>(job)) {
        outcome.kind = List;
        outcome.names = list->getUsers();
    } else if (auto* add = dynamic_cast<ax::KeyerJobAddUser*>(job)) {
        outcome.kind = Add;
        outcome.name = add->getUserName();
    } else if (auto* remove = dynamic_cast<ax::KeyerJobRemoveUser*>(job)) {
        outcome.kind = Remove;
        outcome.name = remove->getUserName();
    }
    onGui([this, outcome] { finish(outcome); });
}

// --- results: GUI thread

void FtpSecurity::finish(const Outcome& outcome)
{
    // Taken at once: the message box below runs a loop in which the next job may finish.
    const bool failed = m_failed;
    m_failed = false;
    auto pending = std::find(m_pendingRemovals.begin(), m_pendingRemovals.end(), outcome.ticket);
    if (failed) {
        rLog(securityChannel, "device user job failed with error %d", outcome.error);
        if (pending != m_pendingRemovals.end())
            m_pendingRemovals.erase(pending);
        showError(m_dialog, wxS("An error has occcured attempting to retrieve the list of users.\n"));
        m_dialog->ResetControls();
    } else {
        // The result is applied by what the job was, not by the last request: a query may
        // have been made while removals were still queued.
        switch (outcome.kind) {
        case List:
            m_dialog->SetUserList(outcome.names);
            break;
        case Add:
            m_dialog->AddUserItem(outcome.name);
            break;
        case Remove:
            if (pending == m_pendingRemovals.end())
                return;
            m_dialog->RemoveUserItem(outcome.name);
            m_pendingRemovals.erase(pending);
            break;
        case None:
            break;
        }
        m_dialog->SetBusy(false);
    }
    if (m_pendingRemovals.empty())
        m_operation = None;
}

} // namespace userdesk
