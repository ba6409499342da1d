#pragma once
// Colour arithmetic shared by the device frame formats and the desktop images: RGB and
// studio-range YCbCr under the three television matrices, integer samples to the
// normalised float domain, and the horizontal chroma filter used around 4:2:2 data.

#include <cstddef>
#include <cstdint>

namespace ax {

// alpha, then three components: red, green, blue in RGB form; Y, Cb, Cr in YCbCr form.
// Normalised ranges: alpha, R, G, B, Y 0..1; Cb, Cr -0.5..0.5 with 0 neutral.
struct ColourQuad {
    float a = 1.0f;
    float c1 = 0.0f;
    float c2 = 0.0f;
    float c3 = 0.0f;

    float& r() { return c1; }
    float& g() { return c2; }
    float& b() { return c3; }
    float& y() { return c1; }
    float& cb() { return c2; }
    float& cr() { return c3; }
    float r() const { return c1; }
    float g() const { return c2; }
    float b() const { return c3; }
    float y() const { return c1; }
    float cb() const { return c2; }
    float cr() const { return c3; }
};

// Converters live on their user's stack and are passed by this interface; nothing is
// ever deleted through it, hence the protected destructor.
class ColourConvInterface {
public:
    // YCbCr form of an RGB quad; alpha copied; nothing clamped. src and dst are distinct.
    virtual void rgbToYCbCr(const ColourQuad& src, ColourQuad& dst) const = 0;
    // RGB form of a YCbCr quad, each of R, G, B clamped to 0..1; alpha copied.
    virtual void yCbCrToRgb(const ColourQuad& src, ColourQuad& dst) const = 0;

protected:
    ~ColourConvInterface() = default;
};

// ITU-R BT.601: standard-definition rasters and every Zlf picture.
class Smpte125m final : public ColourConvInterface {
public:
    void rgbToYCbCr(const ColourQuad& src, ColourQuad& dst) const override;
    void yCbCrToRgb(const ColourQuad& src, ColourQuad& dst) const override;
};

// SMPTE 240M: the 1280-pixel rasters.
class Smpte240 final : public ColourConvInterface {
public:
    void rgbToYCbCr(const ColourQuad& src, ColourQuad& dst) const override;
    void yCbCrToRgb(const ColourQuad& src, ColourQuad& dst) const override;
};

// ITU-R BT.709: the 1920-pixel rasters.
class Smpte274 final : public ColourConvInterface {
public:
    void rgbToYCbCr(const ColourQuad& src, ColourQuad& dst) const override;
    void yCbCrToRgb(const ColourQuad& src, ColourQuad& dst) const override;
};

// Converts a row of n RGB quads to YCbCr with the converter; the three matrices of this
// file take a loop without a virtual call per pixel.
void rgbToYCbCrRow(const ColourConvInterface& conv, const ColourQuad* src, ColourQuad* dst, std::size_t n);

// The converter of a colour-space code (1 SMPTE 125M, 2 SMPTE 240M, 3 SMPTE 274M);
// null for any other code. The converters are stateless singletons.
const ColourConvInterface* colourConverter(unsigned colourSpace);

// Studio-range integer samples of bit depth b to normalised YCbCr with key:
// Y = (Y - 16s) / 219s, C = (C - 128s) / 224s, alpha = key / 128s, s = 2^(b - 8).
// The key's full scale is 128s (2048 at 12 bits), not 2^b - 1. Depths below 8 are
// taken as 8 and above 16 as 16, so the scale is never 0.
ColourQuad& normaliseYCbCr(ColourQuad& dst, std::uint16_t y, std::uint16_t cb, std::uint16_t cr,
                           std::uint16_t key, std::uint8_t bitDepth);

// Horizontal 1-2-1 chroma filter. src holds count + 2 quads: a guard before the first
// pixel and one after the last (src[k + 1] is pixel k). Alpha and Y are copied; Cb and
// Cr become gain x (src[k] / 4 + src[k + 1] / 2 + src[k + 2] / 4). Gain 1 low-passes
// before 4:2:2 subsampling; gain 2 rebuilds full-rate chroma from 4:2:2 data whose
// chroma-less pixels carry zero. Returns dst.
ColourQuad* interpolateChroma(const ColourQuad* src, ColourQuad* dst, std::uint16_t count,
                              std::uint8_t gain);

} // namespace ax
