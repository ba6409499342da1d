// Upload and download of one large file over loopback to a vsftpd started here, with
// net::Ftp and with libcurl, in the same run. Bytes per second are the figures to compare.
//
// Needs root (vsftpd runs as the launching user with anonymous write access in a folder of
// its own). FTP_BENCH_MB sets the file size (default 256).

#include "net/Ftp.h"
#include "support/VsftpdServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The server with a copy of the file to upload on it, to download.
class Server : public testsupport::VsftpdServer {
public:
    // The base is constructed with the byte size from fileSize(); source() is then copied to
    // pub()/down.bin so the download benchmarks fetch a file of the same size the uploads send.
    // With default copy options, copy_file throws if down.bin already exists.
    Server()
        : VsftpdServer(fileSize())
    {
        fs::copy_file(source(), pub() / "down.bin");
    }

    // Local destination of every download. The curl path opens it with "wb", so each iteration
    // overwrites the previous copy.
    fs::path target() const { return folder() / "target.bin"; }
    std::string url(const std::string& name) const
    {
        return "ftp://127.0.0.1:" + std::to_string(port()) + "/pub/" + name;
    }

private:
    // Megabytes from the environment, shifted left by 20 to get bytes. FTP_BENCH_MB=16 gives
    // 16,777,216. Unset gives 256 << 20 = 268,435,456. A value atol cannot read gives 0.
    static size_t fileSize()
    {
        const char* mb = std::getenv("FTP_BENCH_MB");
        return static_cast<size_t>(mb ? std::atol(mb) : 256) << 20;
    }
};

// Function-local static: it is built on the first call, by whichever benchmark runs first, and is
// shared by every later one. It is destroyed only at program exit, after main returns.
Server& server()
{
    static Server s;
    return s;
}

net::Ftp::LoginInfo login()
{
    return net::Ftp::LoginInfo(net::SocketAddress(L"127.0.0.1", server().port()), L"anonymous", L"bench");
}

// Login happens before the timed loop, so only the transfers are measured. Each iteration sends
// the whole source file to pub/up-net.bin, and the passive choice goes with each upload call. A
// failed upload marks the run as errored and stops the loop.
void netUpload(benchmark::State& state, bool passive, int bufferSize = 5120)
{
    Server& s = server();
    net::Ftp ftp(bufferSize, 10, 0);
    if (ftp.login(login()) != 0) {
        state.SkipWithError("login failed");
        return;
    }
    for (auto _ : state) {
        if (ftp.upload(ax::String(s.source().string()), L"pub/up-net.bin", false, net::Ftp::Type(2, 0), passive) != 0) {
            state.SkipWithError("upload failed");
            break;
        }
    }
    // The figure from which bytes per second are derived. For example, 3 iterations of 256 MiB
    // count 805,306,368 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
    ftp.quit();
}

void netDownload(benchmark::State& state, bool passive, int bufferSize = 5120)
{
    Server& s = server();
    net::Ftp ftp(bufferSize, 10, 0);
    // The download takes its mode from the client setting, made before login, rather than from an
    // argument of the transfer call.
    ftp.setPassive(passive);
    if (ftp.login(login()) != 0) {
        state.SkipWithError("login failed");
        return;
    }
    for (auto _ : state) {
        if (ftp.download(L"pub/down.bin", ax::String(s.target().string()), net::Ftp::Type(2, 0)) != 0) {
            state.SkipWithError("download failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
    ftp.quit();
}

// Read callback for libcurl with the fread signature. libcurl passes size 1, so the item count
// fread returns is also the byte count; 0 at end of file ends the upload.
size_t readFile(char* buffer, size_t size, size_t count, void* user)
{
    return std::fread(buffer, size, count, static_cast<FILE*>(user));
}

// Write callback for libcurl. A count shorter than the one given makes libcurl abort the transfer
// with an error.
size_t writeFile(char* buffer, size_t size, size_t count, void* user)
{
    return std::fwrite(buffer, size, count, static_cast<FILE*>(user));
}

// One easy handle serves every iteration. The file is opened and closed inside the timed loop, so
// that cost is part of the figure, as it is for net::Ftp reading and writing files.
void curlTransfer(benchmark::State& state, bool upload, bool passive)
{
    Server& s = server();
    CURL* curl = curl_easy_init();
    for (auto _ : state) {
        FILE* f = std::fopen((upload ? s.source() : s.target()).string().c_str(), upload ? "rb" : "wb");
        // Clears every option set by the previous iteration, so upload settings do not carry into
        // a download. The handle itself and its connections are kept.
        curl_easy_reset(curl);
        curl_easy_setopt(curl, CURLOPT_URL, s.url(upload ? "up-curl.bin" : "down.bin").c_str());
        // "-" asks libcurl for active mode on the address of the control connection; without this
        // option libcurl uses passive mode.
        if (!passive)
            curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
        if (upload) {
            curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(curl, CURLOPT_READFUNCTION, readFile);
            curl_easy_setopt(curl, CURLOPT_READDATA, f);
            // Gives the server the upload size before any data is sent, instead of leaving the end
            // to be marked by the read callback returning 0.
            curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(s.size()));
        } else {
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeFile);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, f);
        }
        // Blocks until the whole transfer ends. The file is closed before the result is checked,
        // so a failure does not leave it open.
        CURLcode rc = curl_easy_perform(curl);
        std::fclose(f);
        if (rc != CURLE_OK) {
            state.SkipWithError(curl_easy_strerror(rc));
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
    // Freed after the loop, so the connection kept across iterations is closed only here.
    curl_easy_cleanup(curl);
}

// Each net::Ftp benchmark is followed by its curl counterpart for the same direction and mode, so
// the two run back to back.
void BM_NetFtpUploadActive(benchmark::State& state) { netUpload(state, false); }
void BM_CurlUploadActive(benchmark::State& state) { curlTransfer(state, true, false); }
void BM_NetFtpDownloadActive(benchmark::State& state) { netDownload(state, false); }
void BM_CurlDownloadActive(benchmark::State& state) { curlTransfer(state, false, false); }
void BM_NetFtpUploadPassive(benchmark::State& state) { netUpload(state, true); }
void BM_CurlUploadPassive(benchmark::State& state) { curlTransfer(state, true, true); }
void BM_NetFtpDownloadPassive(benchmark::State& state) { netDownload(state, true); }
void BM_CurlDownloadPassive(benchmark::State& state) { curlTransfer(state, false, true); }
// The devices' buffer size is 5120 bytes; these show what a larger one would give.
void BM_NetFtpUploadActive64K(benchmark::State& state) { netUpload(state, false, 65536); }
// Same transfers as the Active pair above but with a 65536-byte client buffer instead of the
// default 5120.
void BM_NetFtpDownloadActive64K(benchmark::State& state) { netDownload(state, false, 65536); }

} // namespace

// Three fixed iterations, because each one moves the whole file. Real time is measured since the
// transfers wait on the socket and the server, not the CPU. Registration order is run order.
BENCHMARK(BM_NetFtpUploadActive)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlUploadActive)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NetFtpDownloadActive)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlDownloadActive)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NetFtpUploadPassive)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlUploadPassive)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NetFtpDownloadPassive)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlDownloadPassive)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NetFtpUploadActive64K)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NetFtpDownloadActive64K)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// BENCHMARK_MAIN is not used here, because curl_global_init must run before any easy handle is
// created, and curl_global_cleanup only after the last benchmark has freed its handle.
int main(int argc, char** argv)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    curl_global_cleanup();
    return 0;
}
