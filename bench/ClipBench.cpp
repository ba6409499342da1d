// Decoding a 1080p clip frame by frame through the clip inputs (into 32-bit images, as the
// frame cache receives them) beside the ffmpeg command decoding the same file to nothing,
// in the same run. The ratio is printed at the end: input time / ffmpeg time per frame.

#include "media/DirectShowInput.h"
#include "media/QuicktimeInput.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

// The number of frames made into the clip and decoded per pass; the generating command and both
// loops use it, so the counts stay equal.
constexpr int kFrames = 100;

// Set by main before any benchmark runs, because clipPath needs it on its first call.
testsupport::TempDir* g_dir = nullptr;
std::map<std::string, double> g_msPerFrame;

const std::string& clipPath()
{
    // The clip is made on the first call only. When the command fails, a message is printed and
    // the path is still returned, so the inputs then fail to open and skip.
    static const std::string path = [] {
        const std::string file = (g_dir->path() / "hd.mp4").string();
        const std::string command = "ffmpeg -hide_banner -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 "
                                    "-frames:v " + std::to_string(kFrames) +
                                    " -c:v libx264 -preset veryfast -bf 2 -g 25 -pix_fmt yuv420p '" + file + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "cannot make the clip\n");
        return file;
    }();
    return path;
}

void record(benchmark::State& state, const std::string& name, double seconds, int frames)
{
    // For example, three passes of 100 frames in 6 seconds give 6 * 1000 / 300 = 20 ms per frame.
    state.counters["ms/frame"] = seconds * 1000.0 / frames;
    g_msPerFrame[name] = seconds * 1000.0 / frames;
}

template <class Input>
void decodeThrough(benchmark::State& state, const std::string& name)
{
    const std::string& path = clipPath();
    double seconds = 0;
    int frames = 0;
    for (auto _ : state) {
        // The clock starts before the input is built, so opening the file counts in the time.
        const auto start = std::chrono::steady_clock::now();
        Input input{ax::String(path)};
        if (!input.isOpen()) {
            state.SkipWithError(input.getError().c_str());
            // Returning here skips record, so this benchmark gets no line in the final table.
            return;
        }
        input.seek(0);
        for (int n = 0; n < kFrames; ++n) {
            // Each frame is read after its own seek, so the time includes the seeking as well.
            input.seek(n);
            std::unique_ptr<media::MediaImage> image(input.readFrame());
            if (!image) {
                state.SkipWithError("frame missing");
                return;
            }
            benchmark::DoNotOptimize(image->getBits());
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames += kFrames;
    }
    record(state, name, seconds, frames);
}

void BM_GraphInput(benchmark::State& state)
{
    decodeThrough<media::DirectShowInput>(state, "graph input");
}

void BM_MovieInput(benchmark::State& state)
{
    decodeThrough<media::QuicktimeInput>(state, "movie input");
}

void runFfmpeg(benchmark::State& state, const std::string& name, const std::string& options)
{
    // The clip path is quoted for the shell, and the output goes to the null muxer. Only the
    // decoding, any conversion in the options and the process start are timed.
    const std::string command = "ffmpeg -hide_banner -nostdin -loglevel error -i '" + clipPath() + "' " + options + " -f null -";
    double seconds = 0;
    int frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames += kFrames;
    }
    record(state, name, seconds, frames);
}

void BM_FfmpegNull(benchmark::State& state)
{
    runFfmpeg(state, "ffmpeg -f null", "");
}

// The same with the conversion to 32-bit BGRA the inputs also do.
void BM_FfmpegNullBgra(benchmark::State& state)
{
    runFfmpeg(state, "ffmpeg -pix_fmt bgra -f null", "-pix_fmt bgra");
}

// Each benchmark runs a fixed three passes, so every input decodes the clip three times.
BENCHMARK(BM_GraphInput)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MovieInput)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FfmpegNull)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FfmpegNullBgra)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    testsupport::TempDir dir;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The table is printed only when the reference benchmark ran and took some time; the map lists
    // the entries in name order.
    const auto reference = g_msPerFrame.find("ffmpeg -f null");
    if (reference != g_msPerFrame.end() && reference->second > 0) {
        std::printf("\nms per 1080p frame, and ratio to ffmpeg -f null on the same file:\n");
        for (const auto& entry : g_msPerFrame)
            std::printf("  %-30s %8.2f ms  x%.2f\n", entry.first.c_str(), entry.second, entry.second / reference->second);
    }
    return 0;
}
