/*
 * These tests check the colour converters against properties that any correct matrix must have,
 * not against stored outputs. Greys map to zero chroma, every sampled RGB colour survives a round
 * trip, the inverse direction clamps and the forward direction does not, and studio-range samples
 * normalise at each bit depth. Converters are reached through colourConverter with indices 1 to 3,
 * and also through Smpte125m directly. Two tests cover interpolateChroma: one checks exactly which
 * entries it reads and writes, the other checks that at gain two it rebuilds chroma that was
 * subsampled to every other pixel.
 */
#include "vlg/ColourConv.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Pairs each converter with a label, so that SCOPED_TRACE names the matrix under which a loop
// iteration failed.
struct Named {
    const char* name;
    const ax::ColourConvInterface* conv;
};

std::vector<Named> converters()
{
    // Indices 1 to 3 are expected to give converters; the next test confirms that 0 and 4 give
    // null.
    return {{"SMPTE 125M", ax::colourConverter(1)}, {"SMPTE 240M", ax::colourConverter(2)},
            {"SMPTE 274M", ax::colourConverter(3)}};
}

// Alpha comes first, then c1, c2 and c3, which the accessors read either as r, g, b or as y, cb,
// cr. So quad(1, 1, 0, 0.5) is Y 1, Cb 0, Cr 0.5.
ax::ColourQuad quad(float a, float c1, float c2, float c3) { return ax::ColourQuad{a, c1, c2, c3}; }

} // namespace

TEST(ColourConv, EveryMatrixTakesGreysToNeutralChromaAndBack)
{
    for (const Named& n : converters()) {
        SCOPED_TRACE(n.name);
        ASSERT_NE(n.conv, nullptr);
        for (float v : {0.0f, 0.5f, 1.0f}) {
            ax::ColourQuad y;
            // A grey has equal R, G and B, so a matrix whose luma weights sum to one must give Y
            // equal to v and zero Cb and Cr. The alpha of 0.25 checks that alpha passes through
            // unchanged.
            n.conv->rgbToYCbCr(quad(0.25f, v, v, v), y);
            EXPECT_NEAR(y.y(), v, 1e-6);
            EXPECT_NEAR(y.cb(), 0.0f, 1e-6);
            EXPECT_NEAR(y.cr(), 0.0f, 1e-6);
            EXPECT_EQ(y.a, 0.25f);
        }
    }
    EXPECT_EQ(ax::colourConverter(0), nullptr);
    EXPECT_EQ(ax::colourConverter(4), nullptr);
}

// The forward and inverse coefficients are separate constants: a typo in either shows
// as a colour that does not come back.
TEST(ColourConv, EveryMatrixInvertsItselfOverTheRgbCube)
{
    for (const Named& n : converters()) {
        SCOPED_TRACE(n.name);
        // Steps of 15 reach 255 exactly, because 17 × 15 = 255. That gives 18 levels per channel
        // and 5832 colours per matrix, including all eight corners of the cube.
        for (int r = 0; r <= 255; r += 15)
            for (int g = 0; g <= 255; g += 15)
                for (int b = 0; b <= 255; b += 15) {
                    ax::ColourQuad rgb = quad(1.0f, r / 255.0f, g / 255.0f, b / 255.0f), ycc, back;
                    n.conv->rgbToYCbCr(rgb, ycc);
                    // An in-gamut colour must keep Cb within ±0.5; the 1e-6 margin allows for
                    // float rounding at the blue and yellow corners.
                    EXPECT_GE(ycc.cb(), -0.5f - 1e-6f);
                    EXPECT_LE(ycc.cb(), 0.5f + 1e-6f);
                    n.conv->yCbCrToRgb(ycc, back);
                    // ASSERT stops at the first colour that is off by more than 0.01 of a code
                    // value and prints it, rather than reporting thousands of failures.
                    ASSERT_NEAR(back.r() * 255.0f, float(r), 0.01f) << r << ',' << g << ',' << b;
                    ASSERT_NEAR(back.g() * 255.0f, float(g), 0.01f) << r << ',' << g << ',' << b;
                    ASSERT_NEAR(back.b() * 255.0f, float(b), 0.01f) << r << ',' << g << ',' << b;
                }
    }
}

TEST(ColourConv, ToRgbClampsButToYCbCrDoesNot)
{
    ax::Smpte125m bt601;
    ax::ColourQuad rgb;
    // Y 1 with Cr 0.5 drives R above 1, so this checks the clamp on the way to RGB. The next call,
    // with Cr -0.5 and Y 0, drives R below zero.
    bt601.yCbCrToRgb(quad(1.0f, 1.0f, 0.0f, 0.5f), rgb);
    EXPECT_EQ(rgb.r(), 1.0f);   // 1.701 before the clamp
    bt601.yCbCrToRgb(quad(1.0f, 0.0f, 0.0f, -0.5f), rgb);
    EXPECT_EQ(rgb.r(), 0.0f);

    ax::ColourQuad ycc;
    // An RGB input of 1.2 stays 1.2 in Y, which shows that the forward direction keeps values
    // outside 0..1.
    bt601.rgbToYCbCr(quad(1.0f, 1.2f, 1.2f, 1.2f), ycc);
    EXPECT_NEAR(ycc.y(), 1.2f, 1e-6);
}

TEST(ColourConv, NormaliseTakesStudioRangeSamplesOfEachDepth)
{
    ax::ColourQuad q;
    // At 8 bits, black is 16 and neutral chroma is 128. The fourth sample is the key, and 128
    // counts as full alpha.
    ax::normaliseYCbCr(q, 16, 128, 128, 128, 8);
    EXPECT_FLOAT_EQ(q.y(), 0.0f);
    EXPECT_FLOAT_EQ(q.cb(), 0.0f);
    EXPECT_FLOAT_EQ(q.cr(), 0.0f);
    EXPECT_FLOAT_EQ(q.a, 1.0f);

    // 235 is white, 240 and 16 are the chroma ends giving +0.5 and -0.5, and a key of 0 gives
    // alpha 0.
    ax::normaliseYCbCr(q, 235, 240, 16, 0, 8);
    EXPECT_FLOAT_EQ(q.y(), 1.0f);
    EXPECT_FLOAT_EQ(q.cb(), 0.5f);
    EXPECT_FLOAT_EQ(q.cr(), -0.5f);
    EXPECT_FLOAT_EQ(q.a, 0.0f);

    // 12 bits: black 256, white 3760, neutral 2048, full key 2048 (not 4095).
    ax::normaliseYCbCr(q, 3760, 2048, 2048, 2048, 12);
    EXPECT_FLOAT_EQ(q.y(), 1.0f);
    EXPECT_FLOAT_EQ(q.cb(), 0.0f);
    EXPECT_FLOAT_EQ(q.a, 1.0f);
    ax::normaliseYCbCr(q, 256, 2048, 2048, 0, 12);
    EXPECT_FLOAT_EQ(q.y(), 0.0f);

    // Depths outside 8..16 never divide by zero.
    ax::normaliseYCbCr(q, 16, 128, 128, 128, 0);
    EXPECT_FLOAT_EQ(q.y(), 0.0f);
    ax::normaliseYCbCr(q, 4096, 32768, 32768, 32768, 200);
    EXPECT_FLOAT_EQ(q.y(), 0.0f);
    EXPECT_FLOAT_EQ(q.a, 1.0f);
}

TEST(ColourConv, ChromaFilterReadsOnlyCountPlusTwoAndWritesCount)
{
    for (std::uint16_t count : {1, 4, 5, 9}) {
        SCOPED_TRACE(count);
        // Heap rows of the exact sizes, so a read or write past either shows under ASan.
        std::vector<ax::ColourQuad> src(count + 2u), dst(count);
        for (std::size_t i = 0; i < src.size(); ++i)
            src[i] = quad(float(i), float(i) / 10.0f, float(i % 2), float(i % 3));
        // At gain 1, chroma is weighted 1/4, 1/2, 1/4 over three neighbours, while Y and alpha are
        // copied from the centre entry.
        ax::interpolateChroma(src.data(), dst.data(), count, 1);
        for (std::size_t k = 0; k < count; ++k) {
            EXPECT_EQ(dst[k].a, src[k + 1].a);
            EXPECT_EQ(dst[k].y(), src[k + 1].y());
            EXPECT_FLOAT_EQ(dst[k].cb(), 0.25f * src[k].cb() + 0.5f * src[k + 1].cb() + 0.25f * src[k + 2].cb());
            EXPECT_FLOAT_EQ(dst[k].cr(), 0.25f * src[k].cr() + 0.5f * src[k + 1].cr() + 0.25f * src[k + 2].cr());
        }
    }
}

TEST(ColourConv, ChromaFilterAtGainTwoRebuildsSubsampledChroma)
{
    // Even pixels carry chroma, odd ones zero: the even keep theirs, the odd get the mean.
    const float cb[] = {0.1f, 0.0f, 0.3f, 0.0f, -0.2f, 0.0f, 0.4f};
    // Nine inputs for seven outputs: the padding at src[0] and src[8] keeps zero chroma. Every
    // entry has alpha 1 and Y 0.5.
    std::vector<ax::ColourQuad> src(9, quad(1, 0.5f, 0, 0)), dst(7);
    for (int k = 0; k < 7; ++k)
        src[k + 1].c2 = src[k + 1].c3 = cb[k];
    // Gain 2 doubles the weights. An even k then gets 2 × 0.5 × cb[k] = cb[k], because its
    // neighbours are zero. An odd k gets 2 × 0.25 × (cb[k-1] + cb[k+1]); for k 1 that is (0.1 +
    // 0.3) / 2 = 0.2.
    ax::interpolateChroma(src.data(), dst.data(), 7, 2);
    for (int k = 1; k < 6; ++k) {
        SCOPED_TRACE(k);
        const float expected = k % 2 == 0 ? cb[k] : (cb[k - 1] + cb[k + 1]) / 2;
        EXPECT_FLOAT_EQ(dst[k].cb(), expected);
        EXPECT_FLOAT_EQ(dst[k].cr(), expected);
    }
}
