// Device job costs: the listing parsers per entry, reading a 100,000-entry device folder
// from the simulated keyer, and a large upload through the upload job beside the bare FTP
// client to the same server in the same run (the job frame's cost is the difference).
//
// The upload half needs root (vsftpd runs as the launching user with anonymous write
// access in a folder of its own). KEYER_BENCH_MB sets the upload size (default 256).

#include "keyer/comms/KeyerJobCatalog.h"
#include "keyer/comms/KeyerJobUpload.h"
#include "net/Ftp.h"
#include "support/KeyerSim.h"
#include "support/VsftpdServer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

const int entries = 100000;

std::vector<ax::String> listing(int deviceType)
{
    std::vector<ax::String> lines;
    lines.reserve(entries + 1);
    if (deviceType == 2 || deviceType == 4)
        lines.push_back(L"Listing of /");
    for (int i = 0; i < entries; ++i) {
        wchar_t name[32];
        std::swprintf(name, 32, L"clip%06d.vlg", i);
        const unsigned size = 1000 + static_cast<unsigned>(i);
        switch (deviceType) {
        case 2:
            lines.push_back(ax::String::format(L"%-24s %u", name, size));
            break;
        case 4:
            lines.push_back(ax::String::format(L"%-10.10s %10u", name, size));
            break;
        case 5:
            lines.push_back(ax::String::format(L"+r,s%u,m1765640000,\t%s", size, name));
            break;
        default:
            lines.push_back(ax::String::format(L"-rw-rw-rw- 1 keyer keyer %12u Dec 13 20:00 %s", size, name));
            break;
        }
    }
    return lines;
}

void BM_ParseListing(benchmark::State& state)
{
    const int deviceType = static_cast<int>(state.range(0));
    const std::vector<ax::String> lines = listing(deviceType);
    ax::KeyerJobCatalog job(ax::KeyerJob::KindNone, L"Read Directory", net::Ftp::LoginInfo());
    job.setDeviceType(deviceType);
    std::vector<ax::String> visit;
    bool warm = false;
    for (auto _ : state) {
        // The first parse of a run grows the heap for 100,000 records; that is not the
        // parser's cost, so a first untimed pass takes it.
        if (!warm) {
            state.PauseTiming();
            job.parseUnixListing(listing(6), ax::String(), visit);
            warm = true;
            state.ResumeTiming();
        }
        bool ok = false;
        switch (deviceType) {
        case 2:
            ok = job.parseBracketListing(lines, ax::String(), visit);
            break;
        case 4:
            ok = job.parseDirListing(lines, ax::String(), visit);
            break;
        case 5:
            ok = job.parseEplfListing(lines, ax::String(), visit);
            break;
        default:
            ok = job.parseUnixListing(lines, ax::String(), visit);
            break;
        }
        if (!ok)
            state.SkipWithError("parse failed");
    }
    state.SetItemsProcessed(state.iterations() * entries);
    state.counters["ns_per_entry"] = benchmark::Counter(static_cast<double>(state.iterations() * entries),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReadDeviceFolder(benchmark::State& state)
{
    testsupport::KeyerSim::Options o;
    o.arguments = {"--device-type", "6", "--synthetic-entries", std::to_string(entries)};
    testsupport::KeyerSim sim(o);
    const net::Ftp::LoginInfo login(net::SocketAddress(L"127.0.0.1", sim.ftpPort()), ax::String(sim.user()),
                                    ax::String(sim.password()));
    for (auto _ : state) {
        ax::KeyerJobCatalog job(ax::KeyerJob::KindFtp, L"Read Directory", login);
        job.setDeviceType(6);
        if (job.runJob() != 1 || job.getFolder(L"").size() != static_cast<size_t>(entries))
            state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations() * entries);
    state.counters["ns_per_entry"] = benchmark::Counter(static_cast<double>(state.iterations() * entries),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

testsupport::VsftpdServer& server()
{
    const char* mb = std::getenv("KEYER_BENCH_MB");
    static testsupport::VsftpdServer s(static_cast<size_t>(mb ? std::atol(mb) : 256) << 20);
    return s;
}

// vsftpd run as the launching user does not change its root: the folder is reached by its
// full path, as the job and the bare client both do after their "CWD /".
ax::String uploadFolder()
{
    return ax::String(server().pub().string());
}

net::Ftp::LoginInfo login()
{
    return net::Ftp::LoginInfo(net::SocketAddress(L"127.0.0.1", server().port()), L"anonymous", L"bench");
}

// What a job tracker does with each event: keep a copy of the status.
class StatusCopier : public ax::KeyerJobListener {
public:
    void onKeyerJobAborted(ax::KeyerJob*) override {}
    void onKeyerJobBegin(ax::KeyerJob*) override {}
    void onKeyerJobFinished(ax::KeyerJob*) override {}
    void onKeyerJobEvent(ax::KeyerJob* job, int) override { last = job->getStatus(); }
    ax::KeyerJobStatus last;
};

void BM_BareFtpUpload(benchmark::State& state)
{
    testsupport::VsftpdServer& s = server();
    net::Ftp ftp(5120, 10, 0);
    if (ftp.login(login()) != 0) {
        state.SkipWithError("login failed");
        return;
    }
    for (auto _ : state) {
        if (ftp.changeDirectory(L"/") != 0 || ftp.changeDirectory(uploadFolder()) != 0) {
            state.SkipWithError(("folder change failed: " + ax::toUtf8(ftp.getLastReply().getText())).c_str());
            break;
        }
        if (ftp.upload(ax::String(s.source().string()), L"up-bare.bin", false, net::Ftp::Type(2, 0), false) != 0) {
            state.SkipWithError(("upload failed: " + ax::toUtf8(ftp.getLastReply().getText())).c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
    ftp.quit();
}

void BM_UploadJob(benchmark::State& state)
{
    testsupport::VsftpdServer& s = server();
    const net::Ftp::LoginInfo anonymous = login();
    // Keeps the device connection logged in between the jobs, as the jobs of a device do.
    ax::KeyerJobCatalog keeper(ax::KeyerJob::KindFtp, L"keeper", anonymous);
    StatusCopier tracker;
    int rate = 0;
    for (auto _ : state) {
        ax::KeyerJobUpload job(ax::KeyerJob::KindFtp, anonymous, ax::String(s.source().string()),
                               uploadFolder(), L"up-job.bin");
        job.setDeviceType(6);
        if (state.range(0) != 0)
            job.addListener(&tracker);
        if (job.runJob() != 1) {
            state.SkipWithError(("upload job failed: " + ax::toUtf8(job.getStatus().getStatusText())).c_str());
            break;
        }
        rate = job.getStatus().getRate();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
    state.counters["job_rate_MBps"] = rate / 1048576.0;
}

} // namespace

BENCHMARK(BM_ParseListing)->Arg(6)->Arg(5)->Arg(4)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDeviceFolder)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
// Arg 0: the job alone; 1: with a listener that copies the status at every event, as the
// job tracker does. Bare and job runs alternate so that a busy machine weighs on both.
BENCHMARK(BM_BareFtpUpload)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UploadJob)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareFtpUpload)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UploadJob)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
