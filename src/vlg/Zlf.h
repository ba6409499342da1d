#pragma once
// The still-logo file of the Zephra device line: a 64-byte little-endian header and one
// picture of 8-bit YCbCr 4:2:2 with key, three bytes per pixel (chroma, luma, key).

#include "vlg/ColourConv.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

struct FIBITMAP;

namespace zlf {

struct ZlfHeader {
    static constexpr std::size_t kSize = 64;
    static constexpr std::size_t kNameSize = 10;
    static constexpr std::size_t kDescriptionSize = 32;

    bool present = false;
    std::uint8_t magic[3] = {};
    std::uint8_t version = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint8_t name[kNameSize] = {};
    std::uint8_t description[kDescriptionSize] = {};
    std::uint8_t tail[10] = {};   // offset 54: frame type (2), then nine reserved zeros

    // The header the compiler writes: magic "ZLF", version 3, frame type 2, a picture
    // of the crop size rounded up to even numbers at the position rounded down to even.
    // Name and description are cut to their fields; the flags tell whether they were.
    void set(unsigned cropWidth, unsigned cropHeight, unsigned posX, unsigned posY, const std::string& logoName,
             const std::string& logoDescription, bool* nameCut = nullptr, bool* descriptionCut = nullptr);

    bool magicMatches() const { return magic[0] == 'Z' && magic[1] == 'L' && magic[2] == 'F'; }
    std::uint8_t frameType() const { return tail[0]; }
    // Name and description up to their first NUL, never more than their fields.
    std::string nameText() const;
    std::string descriptionText() const;

    void write(std::ostream& stream) const;
    void read(std::istream& stream);
};

class ZlfFrame {
public:
    ZlfFrame() = default;
    ZlfFrame(const ZlfFrame&) = delete;
    ZlfFrame& operator=(const ZlfFrame&) = delete;

    // Allocates the planes (zero quads); false when already initialised.
    bool init(std::uint16_t width, std::uint16_t height);
    // Places the bitmap with its top-left pixel at (x, y), converts it with the BT.601
    // matrix and low-passes the chroma. What falls outside the frame is dropped. False
    // when not initialised or for an image type that carries no picture.
    bool addImage(FIBITMAP* bitmap, std::uint16_t x, std::uint16_t y);
    // Writes width x height x 3 bytes; false when not initialised.
    bool write(std::ostream& stream) const;
    bool pack(std::vector<std::uint8_t>& out) const;

    bool initialised() const { return m_initialised; }
    std::uint16_t width() const { return m_width; }
    std::uint16_t height() const { return m_height; }
    const std::vector<ax::ColourQuad>& output() const { return m_output; }

private:
    bool m_initialised = false;
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    std::uint32_t m_stride = 0;
    std::vector<ax::ColourQuad> m_output;
    std::vector<ax::ColourQuad> m_work;
};

// Reads the header of a Zlf file; never throws for a bad file.
class Zlf {
public:
    explicit Zlf(std::istream& stream);
    virtual ~Zlf();

    // Reads the header from the start; false (no positions) unless the magic is "ZLF".
    // Leaves the stream at its end.
    bool open(std::istream& stream);
    // The same test without recording positions.
    static bool isZlf(std::istream& stream);

    bool valid() const { return m_valid; }
    bool good() const { return m_good; }
    std::streamoff dataStart() const { return m_dataStart; }
    std::streamoff dataEnd() const { return m_dataEnd; }
    const ZlfHeader& header() const { return m_header; }

private:
    std::streamoff m_dataStart = 0;
    std::streamoff m_dataEnd = 0;
    bool m_valid = false;
    bool m_good = false;
    ZlfHeader m_header;
};

} // namespace zlf
