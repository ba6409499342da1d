#pragma once
// The colour arithmetic of the colour picker: 8-bit RGB next to HSL (hue, saturation,
// lightness, each 0..1; hue 0 and 1 are both red). Every conversion of a channel to a
// byte truncates towards zero, so a round trip may lose one step of a channel.

namespace wx {

struct RgbTriple {
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
};

struct HslTriple {
    double hue = 0.0;
    double saturation = 0.0;
    double lightness = 0.0;
};

inline bool operator==(const RgbTriple& a, const RgbTriple& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
inline bool operator!=(const RgbTriple& a, const RgbTriple& b) { return !(a == b); }

HslTriple rgbToHsl(unsigned char red, unsigned char green, unsigned char blue);
RgbTriple hslToRgb(double hue, double saturation, double lightness);
// One channel of an HSL colour, 0..1, for the channel's hue offset t.
double hueToChannel(double lo, double hi, double t);

// The colour the discs show for an HSL triple. It places its hue breakpoints at 0.33 and
// 0.66 rather than at the thirds, so pure green reads (0, 255, 5) here while hslToRgb
// gives (0, 255, 0); the discs keep it so that a picked colour matches the pixel under
// the mouse.
RgbTriple discToneRgb(double hue, double saturation, double lightness);

} // namespace wx
