// Upload and download of one large file over loopback to a vsftpd started here, with
// net::Ftp and with libcurl, in the same run. Bytes per second are the figures to compare.
//
// Needs root (vsftpd runs as the launching user with anonymous write access in a folder of
// its own). FTP_BENCH_MB sets the file size (default 256).

#include "net/Ftp.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

class Server {
public:
    Server()
    {
        const char* mb = std::getenv("FTP_BENCH_MB");
        m_size = static_cast<size_t>(mb ? std::atol(mb) : 256) << 20;
        fs::create_directories(m_dir / "root" / "pub");
        fs::permissions(m_dir / "root", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                            | fs::perms::others_read | fs::perms::others_exec);
        m_port = freePort();
        std::ofstream conf(m_dir / "vsftpd.conf");
        conf << "listen=YES\nlisten_address=127.0.0.1\nlisten_port=" << m_port
             << "\nbackground=NO\nanonymous_enable=YES\nno_anon_password=YES\nanon_root=" << (m_dir / "root").string()
             << "\nwrite_enable=YES\nanon_upload_enable=YES\nanon_other_write_enable=YES\n"
                "local_enable=NO\nseccomp_sandbox=NO\nrun_as_launching_user=YES\npasv_enable=YES\n"
                "port_enable=YES\nconnect_from_port_20=NO\nxferlog_enable=NO\nanon_umask=022\n";
        conf.close();
        m_process.reset(new testsupport::ChildProcess({"/usr/sbin/vsftpd", (m_dir / "vsftpd.conf").string()}, true));
        m_process->drainInBackground();
        waitUntilListening();

        // The file to upload, and the copy on the server to download.
        std::mt19937_64 gen(42);
        std::vector<std::uint64_t> block(1 << 17);
        std::ofstream a(source(), std::ios::binary);
        for (size_t done = 0; done < m_size; done += block.size() * 8) {
            for (auto& v : block)
                v = gen();
            a.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
        }
        a.close();
        fs::copy_file(source(), m_dir / "root" / "pub" / "down.bin");
    }

    int port() const { return m_port; }
    size_t size() const { return m_size; }
    fs::path source() const { return m_dir / "source.bin"; }
    fs::path target() const { return m_dir / "target.bin"; }
    std::string url(const std::string& name) const
    {
        return "ftp://127.0.0.1:" + std::to_string(m_port) + "/pub/" + name;
    }

private:
    static int freePort()
    {
        net::Socket s;
        s.create();
        s.bind(net::SocketAddress(L"127.0.0.1", 0));
        return s.getAddress().port();
    }

    void waitUntilListening()
    {
        for (int i = 0; i < 200; ++i) {
            try {
                net::Socket s;
                s.create();
                s.connect(net::SocketAddress(L"127.0.0.1", m_port));
                return;
            } catch (const net::SocketException&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
        }
        throw std::runtime_error("vsftpd did not start");
    }

    testsupport::TempDir m_dir;
    size_t m_size = 0;
    int m_port = 0;
    std::unique_ptr<testsupport::ChildProcess> m_process;
};

Server& server()
{
    static Server s;
    return s;
}

net::Ftp::LoginInfo login()
{
    return net::Ftp::LoginInfo(net::SocketAddress(L"127.0.0.1", server().port()), L"anonymous", L"bench");
}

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
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
    ftp.quit();
}

void netDownload(benchmark::State& state, bool passive, int bufferSize = 5120)
{
    Server& s = server();
    net::Ftp ftp(bufferSize, 10, 0);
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

size_t readFile(char* buffer, size_t size, size_t count, void* user)
{
    return std::fread(buffer, size, count, static_cast<FILE*>(user));
}

size_t writeFile(char* buffer, size_t size, size_t count, void* user)
{
    return std::fwrite(buffer, size, count, static_cast<FILE*>(user));
}

void curlTransfer(benchmark::State& state, bool upload, bool passive)
{
    Server& s = server();
    CURL* curl = curl_easy_init();
    for (auto _ : state) {
        FILE* f = std::fopen((upload ? s.source() : s.target()).string().c_str(), upload ? "rb" : "wb");
        curl_easy_reset(curl);
        curl_easy_setopt(curl, CURLOPT_URL, s.url(upload ? "up-curl.bin" : "down.bin").c_str());
        if (!passive)
            curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
        if (upload) {
            curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(curl, CURLOPT_READFUNCTION, readFile);
            curl_easy_setopt(curl, CURLOPT_READDATA, f);
            curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(s.size()));
        } else {
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeFile);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, f);
        }
        CURLcode rc = curl_easy_perform(curl);
        std::fclose(f);
        if (rc != CURLE_OK) {
            state.SkipWithError(curl_easy_strerror(rc));
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
    curl_easy_cleanup(curl);
}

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
void BM_NetFtpDownloadActive64K(benchmark::State& state) { netDownload(state, false, 65536); }

} // namespace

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

int main(int argc, char** argv)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    curl_global_cleanup();
    return 0;
}
