/*
 * Checks the colour conversion functions on fixed RGB and HSL values, on round trips in both
 * directions and on the hue wrap at 1. The table pairs each RGB triple with the exact HSL that
 * rgbToHsl returns, and the round-trip tests bound how much hslToRgb loses through truncation.
 * hueToChannel is tested on each of its segments, and discToneRgb is compared against the values
 * it gives at the hue breakpoints.
 */
#include "widgets/ColourModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// One row of the conversion table: an 8-bit RGB input and the HSL that rgbToHsl must return for
// it.
struct RgbHslCase {
    unsigned char r, g, b;
    double h, s, l;
};

// Hues of green and blue carry the single-precision thirds the picker has always stored.
const RgbHslCase conversions[] = {
    {0, 0, 0, 0.0, 0.0, 0.0},
    {255, 255, 255, 0.0, 0.0, 1.0},
    {128, 128, 128, 0.0, 0.0, 128 / 255.0},
    {1, 1, 1, 0.0, 0.0, 1 / 255.0},
    {255, 0, 0, 0.0, 1.0, 0.5},
    {0, 255, 0, 0.3333333432674408, 1.0, 0.5},
    {0, 0, 255, 0.6666666865348816, 1.0, 0.5},
    {255, 255, 0, 1.0 / 6.0, 1.0, 0.5},
    {0, 255, 255, 0.5, 1.0, 0.5},
    {255, 0, 255, 5.0 / 6.0, 1.0, 0.5},
    {128, 0, 0, 0.0, 1.0, 64 / 255.0},
    {255, 128, 128, 0.0, 1.0, 383 / 510.0},
};

TEST(ColourModel, RgbToHslGivesTheExpectedTriples)
{
    for (const RgbHslCase& c : conversions) {
        SCOPED_TRACE(testing::Message() << int(c.r) << ',' << int(c.g) << ',' << int(c.b));
        const wx::HslTriple hsl = wx::rgbToHsl(c.r, c.g, c.b);
        // Hue is checked to 1e-7 because the green and blue rows carry single-precision constants;
        // saturation and lightness are held to 1e-12.
        EXPECT_NEAR(hsl.hue, c.h, 1e-7);
        EXPECT_NEAR(hsl.saturation, c.s, 1e-12);
        EXPECT_NEAR(hsl.lightness, c.l, 1e-12);
    }
    // Not one third: the single-precision constant, to the last bit or so.
    EXPECT_NEAR(wx::rgbToHsl(0, 255, 0).hue, 0.3333333432674408, 1e-15);
    // The hue is a float constant, so it differs from the double 1.0 / 3.0.
    EXPECT_NE(wx::rgbToHsl(0, 255, 0).hue, 1.0 / 3.0);
}

TEST(ColourModel, RgbThroughHslAndBackLosesAtMostOneStepPerChannel)
{
    // Greys, primaries, mixes and colours whose hue lies just below 1 (the wrap).
    const unsigned char samples[][3] = {
        {0, 0, 0},       {255, 255, 255}, {17, 17, 17},    {200, 200, 200}, {255, 0, 0},   {0, 255, 0},
        {0, 0, 255},     {255, 128, 0},   {12, 200, 99},   {250, 3, 7},     {255, 0, 1},   {255, 0, 128},
        {90, 40, 200},   {1, 2, 3},       {254, 253, 252}, {128, 64, 32},   {33, 66, 99},  {240, 10, 250},
    };
    // Every hue must stay in [0, 1], and converting back must change no channel by more than one
    // step.
    for (const auto& s : samples) {
        SCOPED_TRACE(testing::Message() << int(s[0]) << ',' << int(s[1]) << ',' << int(s[2]));
        const wx::HslTriple hsl = wx::rgbToHsl(s[0], s[1], s[2]);
        EXPECT_GE(hsl.hue, 0.0);
        EXPECT_LE(hsl.hue, 1.0);
        const wx::RgbTriple back = wx::hslToRgb(hsl.hue, hsl.saturation, hsl.lightness);
        EXPECT_LE(std::abs(back.red - s[0]), 1);
        EXPECT_LE(std::abs(back.green - s[1]), 1);
        EXPECT_LE(std::abs(back.blue - s[2]), 1);
    }
    // Truncation is visible: orange comes back one step darker in green.
    const wx::HslTriple orange = wx::rgbToHsl(255, 128, 0);
    // Green comes back as 127 rather than 128 because hslToRgb truncates.
    EXPECT_EQ(wx::hslToRgb(orange.hue, orange.saturation, orange.lightness), (wx::RgbTriple{255, 127, 0}));
}

TEST(ColourModel, HueWrapsSoThatZeroAndOneAreBothRed)
{
    EXPECT_EQ(wx::hslToRgb(0.0, 1.0, 0.5), (wx::RgbTriple{255, 0, 0}));
    EXPECT_EQ(wx::hslToRgb(1.0, 1.0, 0.5), (wx::RgbTriple{255, 0, 0}));
    // Just below the wrap the colour is a red with a trace of blue, not cyan.
    const wx::HslTriple nearRed = wx::rgbToHsl(255, 0, 1);
    // A trace of blue in a red gives a hue just under 1, not just above 0.
    EXPECT_GT(nearRed.hue, 0.99);
    EXPECT_LE(nearRed.hue, 1.0);
    const wx::RgbTriple back = wx::hslToRgb(nearRed.hue, nearRed.saturation, nearRed.lightness);
    EXPECT_EQ(back.red, 255);
    EXPECT_EQ(back.green, 0);
    // Converting back must stay red with at most one step of blue; it must not jump to another hue
    // across the wrap.
    EXPECT_LE(back.blue, 1);
}

TEST(ColourModel, HslThroughRgbAndBackStaysWithinRounding)
{
    const wx::HslTriple samples[] = {{0.0, 0.0, 0.0},  {0.0, 0.0, 0.5},   {0.1, 0.9, 0.3}, {0.5, 0.5, 0.5},
                                     {0.75, 1.0, 0.6}, {0.95, 0.8, 0.45}, {0.3, 0.2, 0.9}};
    for (const wx::HslTriple& h : samples) {
        SCOPED_TRACE(testing::Message() << h.hue << ',' << h.saturation << ',' << h.lightness);
        const wx::RgbTriple rgb = wx::hslToRgb(h.hue, h.saturation, h.lightness);
        const wx::HslTriple back = wx::rgbToHsl(rgb.red, rgb.green, rgb.blue);
        // Lightness must come back within two 8-bit steps for every sample.
        EXPECT_NEAR(back.lightness, h.lightness, 2.0 / 255);
        // Saturation and hue are compared only for coloured, non-black, non-white samples, because
        // a grey, black or white gives them no value to recover.
        if (h.saturation > 0.0 && h.lightness > 0.0 && h.lightness < 1.0) {
            EXPECT_NEAR(back.saturation, h.saturation, 0.02);
            EXPECT_NEAR(back.hue, h.hue, 0.01);
        }
    }
}

TEST(ColourModel, HueToChannelCoversItsFourSegments)
{
    // With p 0 and q 1, -0.9 wraps to 0.1 on the rising segment: 0 + 1 * 6 * 0.1 = 0.6.
    EXPECT_NEAR(wx::hueToChannel(0.0, 1.0, -0.9), 0.6, 1e-12); // wraps to 0.1: rising
    EXPECT_NEAR(wx::hueToChannel(0.0, 1.0, 0.3), 1.0, 1e-12);  // flat top
    // The falling segment is measured from the constant in the expectation, not from exactly two
    // thirds.
    EXPECT_NEAR(wx::hueToChannel(0.0, 1.0, 0.6), (0.6666659712791443 - 0.6) * 6, 1e-12);
    EXPECT_NEAR(wx::hueToChannel(0.2, 1.0, 0.9), 0.2, 1e-12);  // bottom
    // 1.05 wraps to 0.05, again on the rising segment: 6 * 0.05 = 0.3.
    EXPECT_NEAR(wx::hueToChannel(0.0, 1.0, 1.05), 0.3, 1e-12); // wraps to 0.05
}

TEST(ColourModel, DiscToneDiffersFromHslToRgbAtItsBreakpoints)
{
    const wx::HslTriple blue = wx::rgbToHsl(0, 0, 255);
    // At the hue of pure blue the disc tone gives red 10 where hslToRgb would give 0.
    EXPECT_EQ(wx::discToneRgb(blue.hue, blue.saturation, blue.lightness), (wx::RgbTriple{10, 0, 255}));
    const wx::HslTriple green = wx::rgbToHsl(0, 255, 0);
    EXPECT_EQ(wx::discToneRgb(green.hue, green.saturation, green.lightness), (wx::RgbTriple{0, 255, 5}));
    EXPECT_EQ(wx::discToneRgb(0.0, 1.0, 0.5), (wx::RgbTriple{255, 0, 0}));
    // Lightness 0 gives black and lightness 1 gives white, whatever the hue and saturation.
    EXPECT_EQ(wx::discToneRgb(0.4, 0.0, 0.0), (wx::RgbTriple{0, 0, 0}));
    EXPECT_EQ(wx::discToneRgb(0.4, 0.7, 1.0), (wx::RgbTriple{255, 255, 255}));
}

} // namespace
