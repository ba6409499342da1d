#include "widgets/ColourModel.h"

#include <algorithm>

namespace wx {

namespace {

// One third and two thirds as single-precision constants: the hues the picker has always
// produced for pure green and blue carry these values, and stored colours compare with them.
const double thirdF = 0.3333333432674408;
const double twoThirdsF = 0.6666666865348816;
// 0.333333 and 0.666666 in single precision: the channel offsets of the HSL to RGB step.
const double channelOffset = 0.33333298563957214;
const double channelFall = 0.6666659712791443;

// Channels are computed in 0..255 but may land a rounding step outside it; a byte
// conversion of a value outside its range would be undefined.
unsigned char toByte(double v)
{
    if (!(v > 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    return static_cast<unsigned char>(v);
}

} // namespace

HslTriple rgbToHsl(unsigned char red, unsigned char green, unsigned char blue)
{
    const double r = red / 255.0;
    const double g = green / 255.0;
    const double b = blue / 255.0;
    const double mn = std::min({r, g, b});
    const double mx = std::max({r, g, b});
    HslTriple hsl;
    hsl.lightness = (mx + mn) * 0.5;
    const double d = mx - mn;
    if (d == 0.0)
        return hsl;
    hsl.saturation = hsl.lightness < 0.5 ? d / (mx + mn) : d / (2.0 - mx - mn);
    const double dR = ((mx - r) / 6.0 + d * 0.5) / d;
    const double dG = ((mx - g) / 6.0 + d * 0.5) / d;
    const double dB = ((mx - b) / 6.0 + d * 0.5) / d;
    double h;
    if (mx == r)
        h = dB - dG;
    else if (mx == g)
        h = (dR + thirdF) - dB;
    else
        h = (dG + twoThirdsF) - dR;
    if (h < 0.0)
        h += 1.0;
    if (h > 1.0)
        h -= 1.0;
    hsl.hue = h;
    return hsl;
}

double hueToChannel(double lo, double hi, double t)
{
    if (t < 0.0)
        t += 1.0;
    if (t > 1.0)
        t -= 1.0;
    if (6.0 * t < 1.0)
        return lo + (hi - lo) * 6.0 * t;
    if (2.0 * t < 1.0)
        return hi;
    if (3.0 * t < 2.0)
        return lo + (hi - lo) * (channelFall - t) * 6.0;
    return lo;
}

RgbTriple hslToRgb(double hue, double saturation, double lightness)
{
    RgbTriple rgb;
    if (saturation == 0.0) {
        rgb.red = rgb.green = rgb.blue = toByte(lightness * 255.0);
        return rgb;
    }
    const double hi = lightness < 0.5 ? (saturation + 1.0) * lightness
                                      : (saturation + lightness) - saturation * lightness;
    const double lo = 2.0 * lightness - hi;
    rgb.red = toByte(255.0 * hueToChannel(lo, hi, hue + channelOffset));
    rgb.green = toByte(255.0 * hueToChannel(lo, hi, hue));
    rgb.blue = toByte(255.0 * hueToChannel(lo, hi, hue - channelOffset));
    return rgb;
}

RgbTriple discToneRgb(double h, double s, double l)
{
    const double q = 0.16666666666666666;
    double w[3] = {0.0, 0.0, 0.0};
    if (h < 0.33) {
        w[0] = (0.33 - h) / q;
        w[1] = h / q;
    } else if (h < 0.66) {
        w[1] = (0.66 - h) / q;
        w[2] = (h - 0.33) / q;
    } else {
        w[0] = (h - 0.66) / q;
        w[2] = (1.0 - h) / q;
    }
    unsigned char out[3];
    for (int i = 0; i < 3; ++i) {
        const double f = (1.0 - s) + 2.0 * s * std::min(w[i], 1.0);
        out[i] = toByte(l < 0.5 ? l * f * 255.0 : (f * (1.0 - l) + 2.0 * l - 1.0) * 255.0);
    }
    return RgbTriple{out[0], out[1], out[2]};
}

} // namespace wx
