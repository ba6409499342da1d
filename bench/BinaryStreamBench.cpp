// Throughput of the binary reader on a 100 MB big-endian stream, beside a plain memcpy
// of the same bytes.

#include "ax/BinaryStream.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

// This is 104,857,600 bytes, read as 26,214,400 32-bit values or 52,428,800 16-bit values per
// pass.
const std::size_t kBytes = 100 * 1024 * 1024;

const std::string& data()
{
    // Built once on the first call, outside every timed loop, and shared by all the benchmarks.
    static const std::string bytes = [] {
        std::string s(kBytes, '\0');
        std::uint32_t x = 12345;
        for (char& c : s) {
            // A linear congruential step; the top eight bits of each state become one byte, so the
            // data varies from byte to byte.
            x = x * 1103515245u + 12345u;
            c = static_cast<char>(x >> 24);
        }
        return s;
    }();
    return bytes;
}

// A stream over memory that is already there: no copy, no allocation per run.
class MemoryBuf : public std::streambuf {
public:
    void reset(const std::string& s)
    {
        // setg takes non-const pointers, but the area is only read through the get pointers and
        // never written.
        char* p = const_cast<char*>(s.data());
        // Calling this at the start of each pass rewinds the stream to the first byte without
        // copying anything.
        setg(p, p, p + s.size());
    }
};

void BM_Memcpy(benchmark::State& state)
{
    const std::string& src = data();
    // The destination is allocated once, outside the timed loop.
    std::vector<char> dst(kBytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kBytes);
        benchmark::DoNotOptimize(dst.data());
        // Together with DoNotOptimize, this makes the copy count as done, so it cannot be dropped.
        benchmark::ClobberMemory();
    }
    // Each pass moves kBytes, so the reported rate is iterations times kBytes over the measured
    // time.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

void BM_ReadU32_StringStream(benchmark::State& state)
{
    std::istringstream in(data());
    for (auto _ : state) {
        // The previous pass read up to the end; clearing the state first keeps seekg from doing
        // nothing, as it does on a failed stream.
        in.clear();
        in.seekg(0);
        ax::BinaryReader reader(in, true);
        std::uint32_t sum = 0, v = 0;
        for (std::size_t i = 0; i < kBytes / 4; ++i) {
            reader.readU32(v);
            // The sum wraps at 32 bits; it only exists to give the reads a use.
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

void BM_ReadU32_MemoryBuf(benchmark::State& state)
{
    MemoryBuf buf;
    std::istream in(&buf);
    for (auto _ : state) {
        buf.reset(data());
        in.clear();
        ax::BinaryReader reader(in, true);
        std::uint32_t sum = 0, v = 0;
        for (std::size_t i = 0; i < kBytes / 4; ++i) {
            reader.readU32(v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

// Arg: values per readU16Array call.
void BM_ReadU16Array_StringStream(benchmark::State& state)
{
    const std::size_t chunk = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint16_t> out(chunk);
    std::istringstream in(data());
    for (auto _ : state) {
        in.clear();
        in.seekg(0);
        ax::BinaryReader reader(in, true);
        // Each call reads chunk values of two bytes each. With Arg 16 that is 32 bytes a call and
        // 3,276,800 calls a pass; with Arg 4096 it is 8192 bytes a call and 12,800 calls.
        for (std::size_t done = 0; done < kBytes; done += chunk * 2) {
            reader.readU16Array(out.data(), chunk);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

void BM_ReadU16Array_MemoryBuf(benchmark::State& state)
{
    const std::size_t chunk = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint16_t> out(chunk);
    MemoryBuf buf;
    std::istream in(&buf);
    for (auto _ : state) {
        buf.reset(data());
        in.clear();
        ax::BinaryReader reader(in, true);
        for (std::size_t done = 0; done < kBytes; done += chunk * 2) {
            reader.readU16Array(out.data(), chunk);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

} // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadU32_StringStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadU32_MemoryBuf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadU16Array_StringStream)->Arg(16)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadU16Array_MemoryBuf)->Arg(16)->Arg(4096)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
