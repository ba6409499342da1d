// Frame packing speed: 1920x1080 pictures composed and packed into each Vlg output type,
// and RGB to 8-bit YCbCr 4:2:2 beside FFmpeg's libswscale doing the same conversion
// (BGRA in, Cb Y Cr Y bytes out, BT.709 studio range) in the same run.

#include "vlg/FrameBuffer.h"
#include "vlg/Zlf.h"

#include <benchmark/benchmark.h>

#include <FreeImage.h>

#if VLG_BENCH_SWSCALE
extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct BitmapDeleter {
    void operator()(FIBITMAP* b) const { FreeImage_Unload(b); }
};

// A picture with gradients in every channel, so no converter meets a flat input.
std::unique_ptr<FIBITMAP, BitmapDeleter> testPicture()
{
    std::unique_ptr<FIBITMAP, BitmapDeleter> bmp(FreeImage_Allocate(kWidth, kHeight, 32));
    for (int y = 0; y < kHeight; ++y) {
        BYTE* line = FreeImage_GetScanLine(bmp.get(), y);
        for (int x = 0; x < kWidth; ++x) {
            line[4 * x + FI_RGBA_RED] = BYTE(x * 255 / kWidth);
            line[4 * x + FI_RGBA_GREEN] = BYTE(y * 255 / kHeight);
            line[4 * x + FI_RGBA_BLUE] = BYTE((x + y) & 0xFF);
            line[4 * x + FI_RGBA_ALPHA] = BYTE(255 - (x & 0x7F));
        }
    }
    return bmp;
}

FIBITMAP* picture()
{
    static auto bmp = testPicture();
    return bmp.get();
}

void BM_PackFrame(benchmark::State& state)
{
    const int type = int(state.range(0));
    vlg::FrameBuffer fb;
    if (!fb.init(type, kWidth, kHeight, 3, false)) {
        state.SkipWithError("init failed");
        return;
    }
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        fb.addImage(picture(), 0, 0);
        fb.pack(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());   // items/s = frames per second
    state.SetLabel(type == 1 ? "alpha" : type == 2 ? "ARGB" : type == 3 ? "YCbCr 12-bit with alpha" : "YCbCr 4:2:2");
}
BENCHMARK(BM_PackFrame)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// Ours: the same path as output type 4, BT.709.
void BM_Rgb422_Vlg(benchmark::State& state)
{
    vlg::FrameBuffer fb;
    fb.init(vlg::FrameBuffer::YCbCr422, kWidth, kHeight, 3, false);
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        fb.addImage(picture(), 0, 0);
        fb.pack(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Rgb422_Vlg)->Unit(benchmark::kMillisecond);

// The Zlf encoder: BT.601, chroma low-pass, Cb Y K bytes.
void BM_Rgb422_Zlf(benchmark::State& state)
{
    zlf::ZlfFrame frame;
    frame.init(kWidth, kHeight);
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        frame.addImage(picture(), 0, 0);
        frame.pack(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Rgb422_Zlf)->Unit(benchmark::kMillisecond);

#if VLG_BENCH_SWSCALE
// libswscale: BGRA to UYVY422 (Cb Y0 Cr Y1, the byte order of output type 4), BT.709
// matrix, studio range. Arg: 0 point, 1 accurate rounding (closer to the float path).
void BM_Rgb422_Swscale(benchmark::State& state)
{
    const int flags = SWS_POINT | (state.range(0) ? SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP : 0);
    SwsContext* ctx = sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGRA, kWidth, kHeight, AV_PIX_FMT_UYVY422, flags,
                                     nullptr, nullptr, nullptr);
    if (!ctx) {
        state.SkipWithError("sws_getContext failed");
        return;
    }
    const int* coeffs = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(ctx, coeffs, 1, coeffs, 0, 0, 1 << 16, 1 << 16);
    std::vector<std::uint8_t> out(std::size_t(kWidth) * kHeight * 2);
    // FreeImage keeps rows bottom-up: start at the top row and step backwards.
    FIBITMAP* bmp = picture();
    const int pitch = int(FreeImage_GetPitch(bmp));
    const std::uint8_t* src[4] = {FreeImage_GetScanLine(bmp, kHeight - 1), nullptr, nullptr, nullptr};
    const int srcStride[4] = {-pitch, 0, 0, 0};
    std::uint8_t* dst[4] = {out.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {kWidth * 2, 0, 0, 0};
    for (auto _ : state) {
        sws_scale(ctx, src, srcStride, 0, kHeight, dst, dstStride);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
    sws_freeContext(ctx);

    // How far the two conversions lie apart, in 8-bit code values (luma, chroma).
    vlg::FrameBuffer fb;
    fb.init(vlg::FrameBuffer::YCbCr422, kWidth, kHeight, 3, false);
    fb.addImage(bmp, 0, 0);
    std::vector<std::uint8_t> ours;
    fb.pack(ours);
    // swscale averages chroma over a pair where ours takes the even pixel's, so chroma
    // differs most at sharp edges; the mean shows the typical gap.
    int lumaDiff = 0, chromaDiff = 0;
    double chromaSum = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const int d = std::abs(int(ours[i]) - int(out[i]));
        if (i % 2) {
            lumaDiff = std::max(lumaDiff, d);
        } else {
            chromaDiff = std::max(chromaDiff, d);
            chromaSum += d;
        }
    }
    state.counters["maxLumaDiff"] = lumaDiff;
    state.counters["maxChromaDiff"] = chromaDiff;
    state.counters["meanChromaDiff"] = chromaSum / double(ours.size() / 2);
}
BENCHMARK(BM_Rgb422_Swscale)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
