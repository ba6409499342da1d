/*
 * Converts between RGB and YCbCr with three fixed matrices, maps studio-range integer samples to
 * floats, and runs a horizontal chroma filter. The converter classes all forward to two shared
 * inline routines. This lets the row conversion find the matrix and skip the virtual call per
 * pixel, while giving the same values as the per-pixel call.
 */
#include "vlg/ColourConv.h"

#include <algorithm>

namespace ax {
namespace {

// One matrix: luma weights, the Cb and Cr rows, and the inverse coefficients. Stored in
// single precision; every product and sum is formed in double.
struct Matrix {
    float yR, yG, yB;
    float cbR, cbG, cbB;
    float crR, crG, crB;
    float rCr;        // R = Y + rCr Cr
    float gCb, gCr;   // G = Y - gCb Cb - gCr Cr
    float bCb;        // B = Y + bCb Cb
};

// Each Cb row is (B - Y) scaled so its blue weight is 0.5, and each Cr row is (R - Y) scaled
// likewise. The inverse terms follow from this: rCr = 2(1 - yR) = 1.402 and bCb = 2(1 - yB) =
// 1.772 here, and gCb = bCb·yB/yG = 0.34414.
constexpr Matrix kBt601 = {0.299f, 0.587f, 0.114f,
                           -0.16873589f, -0.3312641f, 0.5f,
                           0.5f, -0.41868758f, -0.08131241f,
                           1.402f, 0.3441363f, 0.7141363f, 1.772f};
constexpr Matrix kSmpte240 = {0.212f, 0.701f, 0.087f,
                              -0.116100766f, -0.38389924f, 0.5f,
                              0.5f, -0.44479695f, -0.055203047f,
                              1.576f, 0.22662197f, 0.47662196f, 1.826f};
constexpr Matrix kBt709 = {0.2126f, 0.7152f, 0.0722f,
                           -0.11457211f, -0.3854279f, 0.5f,
                           0.5f, -0.4541529f, -0.04584709f,
                           1.5748f, 0.18732427f, 0.46812427f, 1.8556f};

// Each Cb and Cr row sums to zero, so grey gives zero chroma. White (1, 1, 1) gives Y 1, Cb 0, Cr
// 0.
inline void toYCbCr(const Matrix& m, const ColourQuad& s, ColourQuad& d)
{
    const double r = s.c1, g = s.c2, b = s.c3;
    d.a = s.a;
    d.c1 = static_cast<float>(double(m.yR) * r + double(m.yG) * g + double(m.yB) * b);
    d.c2 = static_cast<float>(double(m.cbR) * r + double(m.cbG) * g + double(m.cbB) * b);
    d.c3 = static_cast<float>(double(m.crR) * r + double(m.crG) * g + double(m.crB) * b);
}

inline float clamp01(double v)
{
    return static_cast<float>(v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v));
}

// YCbCr values can lie outside the RGB cube, hence the clamp after the inverse.
inline void toRgb(const Matrix& m, const ColourQuad& s, ColourQuad& d)
{
    const double y = s.c1, cb = s.c2, cr = s.c3;
    const double r = y + double(m.rCr) * cr;
    const double g = y - double(m.gCb) * cb - double(m.gCr) * cr;
    const double b = y + double(m.bCb) * cb;
    d.a = s.a;
    d.c1 = clamp01(r);
    d.c2 = clamp01(g);
    d.c3 = clamp01(b);
}

} // namespace

void Smpte125m::rgbToYCbCr(const ColourQuad& src, ColourQuad& dst) const { toYCbCr(kBt601, src, dst); }
void Smpte125m::yCbCrToRgb(const ColourQuad& src, ColourQuad& dst) const { toRgb(kBt601, src, dst); }
void Smpte240::rgbToYCbCr(const ColourQuad& src, ColourQuad& dst) const { toYCbCr(kSmpte240, src, dst); }
void Smpte240::yCbCrToRgb(const ColourQuad& src, ColourQuad& dst) const { toRgb(kSmpte240, src, dst); }
void Smpte274::rgbToYCbCr(const ColourQuad& src, ColourQuad& dst) const { toYCbCr(kBt709, src, dst); }
void Smpte274::yCbCrToRgb(const ColourQuad& src, ColourQuad& dst) const { toRgb(kBt709, src, dst); }

// Any other converter falls back to one virtual call per pixel.
void rgbToYCbCrRow(const ColourConvInterface& conv, const ColourQuad* src, ColourQuad* dst, std::size_t n)
{
    const Matrix* m = nullptr;
    if (dynamic_cast<const Smpte125m*>(&conv))
        m = &kBt601;
    else if (dynamic_cast<const Smpte240*>(&conv))
        m = &kSmpte240;
    else if (dynamic_cast<const Smpte274*>(&conv))
        m = &kBt709;
    if (!m) {
        for (std::size_t i = 0; i < n; ++i)
            conv.rgbToYCbCr(src[i], dst[i]);
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        toYCbCr(*m, src[i], dst[i]);
}

// The function-local statics are built once, on first use, and live for the whole program.
const ColourConvInterface* colourConverter(unsigned colourSpace)
{
    static const Smpte125m s125;
    static const Smpte240 s240;
    static const Smpte274 s274;
    switch (colourSpace) {
    case 1: return &s125;
    case 2: return &s240;
    case 3: return &s274;
    default: return nullptr;
    }
}

// At 10 bits s is 4, so Y 64 gives 0 and Y 940 gives 1, Cb 512 gives 0, and key 512 gives alpha 1.
ColourQuad& normaliseYCbCr(ColourQuad& dst, std::uint16_t y, std::uint16_t cb, std::uint16_t cr,
                           std::uint16_t key, std::uint8_t bitDepth)
{
    const int depth = std::clamp<int>(bitDepth, 8, 16);
    const double s = double(1u << (depth - 8));
    dst.a = static_cast<float>(key / (128.0 * s));
    dst.c1 = static_cast<float>((y - 16.0 * s) / (219.0 * s));
    dst.c2 = static_cast<float>((cb - 128.0 * s) / (224.0 * s));
    dst.c3 = static_cast<float>((cr - 128.0 * s) / (224.0 * s));
    return dst;
}

// The blocks of four and the tail use the same formula. With gain 2, Cb of 0, 0.4, 0 around a
// chroma pixel gives 0.4. Between 0.4 and 0.2 a chroma-less pixel gets 2 × (0.1 + 0.05) = 0.3.
ColourQuad* interpolateChroma(const ColourQuad* src, ColourQuad* dst, std::uint16_t count,
                              std::uint8_t gain)
{
    const float quarter = 0.25f * gain;
    const float half = 0.5f * gain;
    std::size_t k = 0;
    const std::size_t n = count;
    for (; k + 4 <= n; k += 4) {
        for (std::size_t j = k; j < k + 4; ++j) {
            dst[j].a = src[j + 1].a;
            dst[j].c1 = src[j + 1].c1;
            dst[j].c2 = quarter * src[j].c2 + half * src[j + 1].c2 + quarter * src[j + 2].c2;
            dst[j].c3 = quarter * src[j].c3 + half * src[j + 1].c3 + quarter * src[j + 2].c3;
        }
    }
    for (; k < n; ++k) {
        dst[k].a = src[k + 1].a;
        dst[k].c1 = src[k + 1].c1;
        dst[k].c2 = quarter * src[k].c2 + half * src[k + 1].c2 + quarter * src[k + 2].c2;
        dst[k].c3 = quarter * src[k].c3 + half * src[k + 1].c3 + quarter * src[k + 2].c3;
    }
    return dst;
}

} // namespace ax
