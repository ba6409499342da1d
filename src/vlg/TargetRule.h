#pragma once
// Which Vlg format a target device takes: the file header's data type and variant from
// the target product and its output, and the colour space from the raster width.

#include "vlg/VlgRecords.h"

#include <string>

namespace vlg {

struct TargetFormat {
    std::uint16_t dataType = 0;      // 2 YCbCr with alpha, 7 RGB with alpha, 8 YCbCr 4:2:2
    std::uint16_t variant = 0;
    std::uint16_t colourSpace = 0;   // 1, 2, 3; 0 for a raster width without a matrix
};

// False for a product or output the rule does not know (nothing is changed then).
// Products "JRA", "ekn", "ekn-sw": output "rgb" (7, 2) or "ycbcr" (2, 1); "GTA", "GTB",
// "HXBD": "ycbcr" only (2, 1); "HXBU": "ycbcr" only (8, 1). Raster width 720 gives
// colour space 1, 1280 gives 2, 1920 gives 3.
bool targetFormat(const std::string& product, const std::string& output, int rasterWidth, TargetFormat& out);

// Sets the file header (logo magic, data type, variant) and the colour space record
// (present only for a known raster width). False when the rule fails.
bool applyTargetRule(const std::string& product, const std::string& output, int rasterWidth, SubHeader& header,
                     SubColourSpace& colourSpace);

// The frame buffer output type of a data type (a crawl always takes type 1); 0 for an
// unknown data type.
int outputTypeOf(std::uint16_t dataType, bool crawl);

} // namespace vlg
