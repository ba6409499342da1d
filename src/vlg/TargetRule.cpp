/*
 * Maps a target product and its output kind to the data type and variant of a Vlg file header, and
 * a raster width to a colour space number. applyTargetRule writes that mapping into the header and
 * colour-space records, and outputTypeOf turns a data type into the frame buffer's output type.
 * targetFormat fills a local record and copies it out only on success, so a failed call leaves its
 * output and the records untouched.
 */
#include "vlg/TargetRule.h"

namespace vlg {

bool targetFormat(const std::string& product, const std::string& output, int rasterWidth, TargetFormat& out)
{
    TargetFormat f;
    const bool rgb = output == "rgb";
    const bool ycbcr = output == "ycbcr";
    if (product == "JRA" || product == "ekn" || product == "ekn-sw") {
        if (rgb) {
            f.dataType = 7;
            f.variant = 2;
        } else if (ycbcr) {
            f.dataType = 2;
            f.variant = 1;
        } else {
            return false;
        }
    } else if (product == "GTA" || product == "GTB" || product == "HXBD") {
        if (!ycbcr)
            return false;
        f.dataType = 2;
        f.variant = 1;
    } else if (product == "HXBU") {
        if (!ycbcr)
            return false;
        f.dataType = 8;
        f.variant = 1;
    } else {
        return false;
    }
    // Any other width, such as 1024, still succeeds, with colour space 0.
    switch (rasterWidth) {
    case 720: f.colourSpace = 1; break;
    case 1280: f.colourSpace = 2; break;
    case 1920: f.colourSpace = 3; break;
    default: f.colourSpace = 0; break;
    }
    out = f;
    return true;
}

bool applyTargetRule(const std::string& product, const std::string& output, int rasterWidth, SubHeader& header,
                     SubColourSpace& colourSpace)
{
    TargetFormat f;
    if (!targetFormat(product, output, rasterWidth, f))
        return false;
    header.setMagic(SubHeader::kLogoMagic);
    header.dataType = f.dataType;
    header.variant = f.variant;
    header.setPresent(8);
    colourSpace.colourSpace = f.colourSpace;
    // The colour-space record is marked present only for a nonzero space, so an unknown raster
    // width leaves it absent.
    colourSpace.setPresent(2, f.colourSpace != 0);
    return true;
}

int outputTypeOf(std::uint16_t dataType, bool crawl)
{
    // The crawl test comes first, so a crawl gets type 1 whatever its data type.
    if (crawl)
        return 1;
    switch (dataType) {
    case 7: return 2;
    case 2: return 3;
    case 8: return 4;
    default: return 0;
    }
}

} // namespace vlg
