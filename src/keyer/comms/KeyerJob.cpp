/*
 * Implements device jobs, their progress record and the batch that runs them. A job registers its
 * use of the device's shared connection when it is built and gives that use back once, on release
 * or destruction. runJob logs in, raises the job's timeout, runs process() and sends begin,
 * outcome and finished events to listeners, which are called through a snapshot copy. The progress
 * record averages its transfer rate over four samples. A batch runs its owned members in order
 * under its lock, stops at the first failure, and copies that member's error to itself.
 */
#include "keyer/comms/KeyerJob.h"

#include "platform/CopyFile.h"

#include <OpenThreads/ScopedLock>
#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

#include <algorithm>
#include <exception>

namespace ax {

namespace {

// The only channel anything in this file logs to: batch progress and exceptions thrown by
// process().
rlog::RLogChannel* batchChannel = RLOG_CHANNEL("debug/batch");
// Registered with the others so a logging configuration may name them; nothing logs there yet.
[[maybe_unused]] rlog::RLogChannel* proxyChannel = RLOG_CHANNEL("debug/proxy");
[[maybe_unused]] rlog::RLogChannel* metadataChannel = RLOG_CHANNEL("debug/metadata");
[[maybe_unused]] rlog::RLogChannel* upgradeChannel = RLOG_CHANNEL("debug/upgrade");

// While a job runs, a device that stops answering must not hold its worker for long.
const int processTimeoutSeconds = 8;

} // namespace

// ---------------------------------------------------------------------------------------
// KeyerJobStatus

KeyerJobStatus::KeyerJobStatus(const KeyerJobStatus& other)
{
    *this = other;
}

KeyerJobStatus& KeyerJobStatus::operator=(const KeyerJobStatus& other)
{
    // Without this check, a self-assignment would take the same mutex twice: once for reading and
    // again for the final swap.
    if (this == &other)
        return *this;
    // Copies the texts under the source's lock, then swaps them in under this object's lock, so
    // both locks are never held together. Two objects assigned into each other at once from two
    // threads therefore cannot deadlock.
    String item, text;
    {
        std::lock_guard<std::mutex> lock(other.m_textMutex);
        item = other.m_itemName;
        text = other.m_statusText;
    }
    // The numbers are copied without a lock; only the two texts are guarded.
    std::copy(std::begin(other.m_samples), std::end(other.m_samples), std::begin(m_samples));
    m_reserved = other.m_reserved;
    m_done = other.m_done;
    m_total = other.m_total;
    m_rate = other.m_rate;
    m_sampleCount = other.m_sampleCount;
    m_startTick = other.m_startTick;
    std::lock_guard<std::mutex> lock(m_textMutex);
    m_itemName.swap(item);
    m_statusText.swap(text);
    return *this;
}

String KeyerJobStatus::getItemName() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_itemName;
}

String KeyerJobStatus::getStatusText() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_statusText;
}

void KeyerJobStatus::setItemName(const String& name)
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    m_itemName = name;
}

void KeyerJobStatus::setStatusText(const String& text)
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    m_statusText = text;
}

void KeyerJobStatus::reset()
{
    // The item name and start tick are left unchanged, so a job can be reset mid-run without
    // restarting its clock.
    std::fill(std::begin(m_samples), std::end(m_samples), 0.0);
    m_reserved = 0;
    m_done = 0;
    m_total = 0;
    m_rate = 0;
    m_sampleCount = 0;
    setStatusText(String());
}

void KeyerJobStatus::addTransferred(std::uint64_t n, std::uint64_t elapsedMs)
{
    m_done += n;
    // A block can arrive in the same millisecond the job started; that millisecond counts
    // as one so the rate stays finite.
    double ms = static_cast<double>(elapsedMs == 0 ? 1 : elapsedMs);
    // Each sample is the average rate since the start, not the rate of this block alone. For
    // example, 500 bytes at 0 ms gives 500000 B/s, and 1000 bytes in total at 1000 ms gives 1000
    // B/s.
    double sample = static_cast<double>(m_done) / ms * 1000.0;
    // The first sample fills all four slots, so the first rate is that sample rather than a
    // quarter of it. Later samples overwrite the slots in turn: index = count % 4.
    if (m_sampleCount == 0)
        std::fill(std::begin(m_samples), std::end(m_samples), sample);
    else
        m_samples[m_sampleCount % 4] = sample;
    ++m_sampleCount;
    double mean = (m_samples[0] + m_samples[1] + m_samples[2] + m_samples[3]) / 4.0;
    // With the example above, the second mean is (500000+1000+500000+500000)/4 = 375250. Means of
    // 2^31−1 or more are clamped to that value before the int conversion.
    m_rate = mean >= 2147483647.0 ? 2147483647 : static_cast<int>(mean);
}

// ---------------------------------------------------------------------------------------
// KeyerJob

KeyerJob::KeyerJob(int kind, const String& title, const net::Ftp::LoginInfo& login, int type)
    : threads::JobInterface(title)
    , m_login(login)
    , m_kind(kind)
{
    setType(type);
    // A KindNone job takes no connection, so it is marked Released at once. releaseConnection then
    // never gives back a use it never registered.
    if (kind != KindNone)
        net::FtpProxyRegistry::get(connectionKey(), kind);
    else
        m_state.setBits(Released);
}

KeyerJob::~KeyerJob()
{
    // Detaches from the connection and gives back this job's use of it, unless that already
    // happened.
    releaseConnection();
}

String KeyerJob::connectionKey() const
{
    return net::FtpProxyRegistry::makeKey(m_login);
}

std::uint64_t KeyerJob::now()
{
    return threads::tickStamp();
}

// Example: a start of 0xFFFFFF00 and a now of 0x00000100 give a huge 64-bit difference; truncated
// to 32 bits it is 0x200, or 512 ms.
std::uint64_t KeyerJob::elapsedMs() const
{
    // The tick wraps at 2^32 like GetTickCount; the difference in 32 bits survives the wrap.
    return static_cast<std::uint32_t>(now() - m_status.getStartTick());
}

net::FtpProxyObject* KeyerJob::findConnection() const
{
    return net::FtpProxyRegistry::find(connectionKey());
}

String KeyerJob::lastReplyText() const
{
    net::FtpProxyObject* proxy = findConnection();
    if (!proxy)
        return String();
    net::Ftp::Reply reply;
    proxy->getLastReply(reply);
    return reply.getText();
}

bool KeyerJob::setResult(int code, bool withReply)
{
    m_error = code;
    m_status.setStatusText(withReply ? lastReplyText() : String());
    return false;
}

bool KeyerJob::setDeviceError(const String& text)
{
    m_error = DeviceError;
    m_status.setStatusText(text);
    return false;
}

bool KeyerJob::checkCommandText(const String& text, const wchar_t* what)
{
    if (!net::hasLineBreak(text))
        return true;
    m_error = DeviceError;
    m_status.setStatusText(String::format(L"The %s holds a line break or NUL character; nothing was sent", what));
    return false;
}

int KeyerJob::siteCommand(const String& command, net::Ftp::Reply& reply)
{
    net::FtpProxyObject* proxy = findConnection();
    return proxy ? proxy->siteCommand(command, reply, String()) : -1;
}

int KeyerJob::sendSiteCommand(const String& command, const String& secret)
{
    net::FtpProxyObject* proxy = findConnection();
    return proxy ? proxy->sendSiteCommand(command, String(), secret) : -1;
}

int KeyerJob::changeToRoot()
{
    net::FtpProxyObject* proxy = findConnection();
    // A result of 1 means the device refused; -1 stands for no usable connection, the same value
    // the caller gets from a failed client call.
    if (!proxy || !proxy->isLoggedIn() || !proxy->ftp())
        return -1;
    int result = proxy->ftp()->changeDirectory(L"/");
    if (result == 1)
        result = proxy->ftp()->changeDirectory(L"..");
    return result;
}

int KeyerJob::changeToFolder(const String& folder)
{
    int result = changeToRoot();
    // Stops on no connection or a refusal of both root changes, and returns that code. An empty
    // folder ends at the root.
    if (result == -1 || result == 1 || folder.empty())
        return result;
    // The connection is looked up again because the registry may have dropped it during the root
    // change.
    net::FtpProxyObject* proxy = findConnection();
    if (!proxy || !proxy->isLoggedIn() || !proxy->ftp())
        return -1;
    return proxy->changeDirectory(folder);
}

void KeyerJob::addTransferred(unsigned int count)
{
    m_status.addTransferred(count, elapsedMs());
}

void KeyerJob::onBytesReceived(const char*, int count)
{
    // Negative counts from the client are taken as zero, because they would wrap in the unsigned
    // conversion.
    addTransferred(count < 0 ? 0u : static_cast<unsigned int>(count));
    notifyEvent(KeyerJobListener::StatusChanged);
}

void KeyerJob::onBytesSent(const char*, int count)
{
    addTransferred(count < 0 ? 0u : static_cast<unsigned int>(count));
    notifyEvent(KeyerJobListener::StatusChanged);
}

void KeyerJob::attachEvents(net::FtpProxyObject* proxy)
{
    // Only a successful add is recorded. detachEvents then removes the listener only from the
    // object it was added to.
    if (proxy->addListener(this)) {
        m_attachedTo = proxy;
        m_state.setBits(Attached);
    }
}

void KeyerJob::detachEvents()
{
    if (m_state.test(Attached)) {
        // The connection may already be gone (closed through the registry): only an object
        // still registered under the key is touched.
        net::FtpProxyObject* proxy = findConnection();
        // Compares the pointer as well as the key, so a new connection registered under the same
        // key is never sent a removal for a listener it never had.
        if (proxy && proxy == m_attachedTo)
            proxy->removeListener(this);
        m_attachedTo = nullptr;
        m_state.clearBits(Attached);
    }
}

void KeyerJob::releaseConnection()
{
    detachEvents();
    // The Released bit makes the release happen once, whether it comes from a failed run or from
    // the destructor.
    if (!m_state.test(Released)) {
        m_state.setBits(Released);
        net::FtpProxyRegistry::release(connectionKey());
    }
}

void KeyerJob::addListener(KeyerJobListener* listener)
{
    // Null and duplicate listeners are ignored, so each listener hears each event once.
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void KeyerJob::removeListener(KeyerJobListener* listener)
{
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end())
        m_listeners.erase(it);
}

namespace {

// Calls f on a copy of the listeners taken now: a listener may remove itself (or another)
// during its call. Byte counts notify once per transferred block, so a job with a few
// listeners copies them onto the stack rather than the heap.
template <class F>
void forEachListener(const std::vector<KeyerJobListener*>& listeners, F f)
{
    const size_t n = listeners.size();
    // Eight pointers fit on the stack. Nine or more listeners are copied into a heap vector
    // instead.
    KeyerJobListener* onStack[8];
    if (n <= 8) {
        std::copy(listeners.begin(), listeners.end(), onStack);
        for (size_t i = 0; i < n; ++i)
            f(onStack[i]);
        return;
    }
    std::vector<KeyerJobListener*> copy(listeners);
    for (KeyerJobListener* l : copy)
        f(l);
}

} // namespace

void KeyerJob::notifyAborted()
{
    forEachListener(m_listeners, [this](KeyerJobListener* l) { l->onKeyerJobAborted(this); });
}

void KeyerJob::notifyBegin()
{
    forEachListener(m_listeners, [this](KeyerJobListener* l) { l->onKeyerJobBegin(this); });
}

void KeyerJob::notifyFinished()
{
    forEachListener(m_listeners, [this](KeyerJobListener* l) { l->onKeyerJobFinished(this); });
}

bool KeyerJob::setClientFailure(int clientResult)
{
    // Any result other than -1 is treated as a refusal, not only 1.
    return setResult(clientResult == -1 ? NoConnection : UnexpectedReply, true);
}

bool KeyerJob::setCommandFailure(int clientResult)
{
    return setResult(clientResult == -1 ? NoConnection : DeviceError, true);
}

bool KeyerJob::copyShareFile(const String& from, const String& to, int& error)
{
    m_shareCopied = 0;
    error = 0;
    return platform::copyFileEx(from, to, &KeyerJob::shareCopyProgress, this, nullptr, 0, &error);
}

unsigned int KeyerJob::shareCopyProgress(std::uint64_t totalSize, std::uint64_t transferred, std::uint64_t,
                                         std::uint64_t, unsigned int, unsigned int, void* data)
{
    KeyerJob* job = static_cast<KeyerJob*>(data);
    job->m_status.setTotal(totalSize);
    // The routine reports running totals, so the delta since the last call is what gets counted.
    // m_shareCopied is reset to 0 at the start of each copy.
    std::uint64_t step = transferred - job->m_shareCopied;
    job->m_shareCopied = transferred;
    while (step > 0) {
        // onBytesReceived takes an int, so large steps are fed in chunks of at most 2^30 bytes. A
        // 3 GiB step becomes three calls.
        int piece = step > 0x40000000 ? 0x40000000 : static_cast<int>(step);
        // Qualified call: a subclass override of onBytesReceived is not run for share copies.
        job->KeyerJob::onBytesReceived(nullptr, piece);
        step -= static_cast<std::uint64_t>(piece);
    }
    // Always continues, which is why an abort does not stop a share copy.
    return platform::ProgressContinue;
}

void KeyerJob::announceStatus(const String& text, const String& item)
{
    m_status.setItemName(item);
    m_status.setStatusText(text);
    notifyEvent(KeyerJobListener::StatusChanged);
}

void KeyerJob::notifyEvent(int event)
{
    forEachListener(m_listeners, [this, event](KeyerJobListener* l) { l->onKeyerJobEvent(this, event); });
}

int KeyerJob::callProcess()
{
    try {
        // Any exception from process() becomes result 0, like an ordinary failure, after it is
        // logged.
        return process();
    } catch (const std::exception& e) {
        rLog(batchChannel, "job '%s' failed with an exception: %s", toUtf8(getName()).c_str(), e.what());
    } catch (...) {
        rLog(batchChannel, "job '%s' failed with an unknown exception", toUtf8(getName()).c_str());
    }
    return 0;
}

void KeyerJob::run()
{
    m_lastResult = runJob();
}

int KeyerJob::runJob()
{
    if (isAborted())
        return 0;
    // A job without a connection skips the login and runs process() directly, with the same begin,
    // outcome and finished events.
    if (m_kind == KindNone) {
        notifyBegin();
        m_status.setStartTick(now());
        setResult(NoError, true);
        notifyEvent(KeyerJobListener::Running);
        int result = callProcess();
        if (result == 1)
            notifyEvent(KeyerJobListener::Succeeded);
        else if (result == 0)
            notifyEvent(KeyerJobListener::Failed);
        notifyFinished();
        return result;
    }

    // A job whose connection is no longer registered returns 0 without any event, not even begin.
    net::FtpProxyObject* proxy = findConnection();
    if (!proxy)
        return 0;
    notifyBegin();
    const bool hasFtp = proxy->ftp() != nullptr;
    // The current timeout is saved only when an FTP client exists, so it can be restored after
    // processing.
    const int previousTimeout = hasFtp ? proxy->getTimeout() : 0;
    int login = proxy->login(m_login);
    // The clock starts after login, so the login time does not lower the transfer rate.
    m_status.setStartTick(now());
    int result = 0;
    // Login codes: 1 refused, -1 no connection, 0 logged in. Any other value leaves result at 0
    // and sends finished with no outcome event.
    if (login == 1) {
        setResult(LoginRefused, true);
        notifyEvent(KeyerJobListener::Failed);
    } else if (login == -1) {
        setResult(NoConnection, true);
        notifyEvent(KeyerJobListener::Failed);
    } else if (login == 0) {
        setResult(NoError, true);
        notifyEvent(KeyerJobListener::Running);
        attachEvents(proxy);
        // Caps each wait at processTimeoutSeconds while this job runs, then restores the
        // connection's own timeout for other users.
        if (hasFtp)
            proxy->setTimeout(processTimeoutSeconds);
        result = callProcess();
        if (hasFtp)
            proxy->setTimeout(previousTimeout);
        // Detached before the outcome events, so byte callbacks stop before listeners hear the
        // result.
        detachEvents();
        // A process() result other than 1 or 0 gets no outcome event, but it is still returned.
        if (result == 1) {
            notifyEvent(KeyerJobListener::Succeeded);
        } else if (result == 0) {
            notifyEvent(KeyerJobListener::Failed);
            // A failed connection is closed as soon as no other job uses it.
            releaseConnection();
        }
    }
    notifyFinished();
    return result;
}

void KeyerJob::abort()
{
    // A running job has any active FTP transfer aborted first, so the blocked worker call can
    // return. A job not yet running only tells its listeners.
    if (getState() == threads::JobInterface::Running) {
        net::FtpProxyObject* proxy = findConnection();
        if (!proxy)
            return;
        if (proxy->ftp() && proxy->isTransferring() && proxy->isLoggedIn())
            proxy->ftp()->abort();
        threads::JobInterface::abort();
        m_status.setStatusText(L"Aborting...");
        notifyEvent(KeyerJobListener::StatusChanged);
    } else {
        notifyAborted();
    }
}

// ---------------------------------------------------------------------------------------
// KeyerJobBatch

KeyerJobBatch::KeyerJobBatch(const String& title, const net::Ftp::LoginInfo& login)
    : KeyerJob(KindTelnet, title, login, 3)
{
}

KeyerJobBatch::~KeyerJobBatch()
{
    // Members are deleted in reverse order of addition. The batch owns every job passed to addJob.
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_mutex);
    for (auto it = m_members.rbegin(); it != m_members.rend(); ++it)
        delete it->first;
    m_members.clear();
}

void KeyerJobBatch::addJob(KeyerJob* job)
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_mutex);
    m_members.emplace_back(job, Pending);
}

int KeyerJobBatch::getJobCount()
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_mutex);
    return static_cast<int>(m_members.size());
}

KeyerJob* KeyerJobBatch::getJob(int index)
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_mutex);
    return index >= 0 && index < static_cast<int>(m_members.size()) ? m_members[index].first : nullptr;
}

int KeyerJobBatch::getMemberState(int index)
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_mutex);
    // Returns 0 for an index out of range, which is not a MemberState value.
    return index >= 0 && index < static_cast<int>(m_members.size()) ? m_members[index].second : 0;
}

bool KeyerJobBatch::executeJobs()
{
    rLog(batchChannel, "begin executeJobs()");
    m_status.setItemName(String());
    bool failed = false;
    {
        // The lock is held for the whole run, so addJob, getJob, getMemberState and abort from
        // other threads wait until the loop ends.
        OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_mutex);
        for (auto& member : m_members) {
            // After the first failure the loop stops. Later members stay Pending and never run.
            if (failed)
                break;
            KeyerJob* job = member.first;
            m_status.setStatusText(String::format(L"%s > %s", job->getChannel().c_str(), job->getName().c_str()));
            notifyEvent(KeyerJobListener::StatusChanged);
            // Once the batch is aborted, each remaining member that is not done is aborted and
            // marked done without running.
            if (isAborted()) {
                if (!job->isAborted() && member.second != MemberDone)
                    job->abort();
                member.second = MemberDone;
                continue;
            }
            rLog(batchChannel, "execute job: %p", static_cast<void*>(job));
            member.second = MemberRunning;
            int result = 0;
            try {
                result = job->runJob();
            } catch (const std::exception& e) {
                rLog(batchChannel, "job %p failed with an exception: %s", static_cast<void*>(job), e.what());
                result = 0;
            }
            member.second = MemberDone;
            if (result == 0) {
                // The batch takes the failing member's error code, with the connection's last
                // reply as its status text.
                setResult(job->getError(), true);
                failed = true;
            }
        }
    }
    rLog(batchChannel, "end executeJobs()");
    // An abort overrides the loop's outcome: error -100, no reply text, false.
    if (isAborted())
        return setResult(Aborted, false);
    return !failed;
}

void KeyerJobBatch::abort()
{
    // The member loop below has to wait for m_mutex, so while executeJobs is running it proceeds
    // only after that run ends.
    KeyerJob::abort();
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_mutex);
    for (auto& member : m_members) {
        rLog(batchChannel, "Abort Job: %p", static_cast<void*>(member.first));
        if (member.second != MemberDone) {
            KeyerJob* job = member.first;
            job->abort();
            member.second = MemberDone;
            job->setResult(Aborted, false);
            job->getStatus().setStatusText(job->lastReplyText());
            job->notifyFinished();
        }
    }
}

void KeyerJobBatch::finishJobs(int code)
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_mutex);
    for (auto& member : m_members) {
        KeyerJob* job = member.first;
        // 0 (no error) and 1 (not run) are not failures, so members given those codes get only the
        // finished event.
        if (code != 0 && code != 1) {
            job->setResult(code, true);
            job->notifyEvent(KeyerJobListener::Failed);
        }
        job->notifyFinished();
    }
}

} // namespace ax
