#pragma once
// A Vlg logo-animation file (or a binary playlist in the same container) in memory: one
// record per chunk type, the frame header, and where the frames start in the stream the
// caller keeps open. Frames and clock-hand images are decoded on demand.

#include "ax/UnaryState.h"
#include "vlg/ColourConv.h"
#include "vlg/VlgRecords.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

struct FIBITMAP;

namespace vlg {

class Vlg {
public:
    enum Mode : unsigned int {
        DefaultCrawlEntries = 0x1,   // fill the crawl table with the compiler's keys
        Playlist = 0x2,              // the stream is a binary playlist
    };

    // Logo kinds for the views.
    enum Kind { KindNone = 0, KindAnimation = 1, KindCg = 2, KindCrawl = 3, KindStill = 4, KindDisplay = 5 };

    // Largest frame side taken from a file: a frame header is outside input, and a
    // picture is allocated from it.
    static constexpr std::uint16_t kMaxSide = 16384;

    explicit Vlg(unsigned int mode = 0);
    // Reads the stream as a playlist (mode 0x2) or as a logo; status() keeps the result.
    Vlg(std::istream& stream, unsigned int mode);
    Vlg(const Vlg&) = delete;
    Vlg& operator=(const Vlg&) = delete;
    ~Vlg();

    // Reads a logo: header, chunks up to the end chunk, frame header, frame data.
    bool read(std::istream& stream);
    // Reads the file header from the start and tests the magic of the mode.
    bool checkHeader(std::istream& stream);
    // Reads the chunk list from the saved chunk start.
    bool readSubs(std::istream& stream);

    // Writes the file header, every present record in chunk order (CGEN in the newest
    // version present), the end chunk and the frame header; the caller appends the
    // frames. Writing the crawl table clears its entries' present flags.
    bool write(std::ostream& stream);

    bool status() const { return m_status; }
    // Why the last read or decode failed; empty after a success.
    const std::string& error() const { return m_error; }

    std::uint32_t getFrameCount() const;
    // Bytes per stored pixel: 1 for a crawl, 6 for data type 2, 4 for data type 7, else 0.
    unsigned bytesPerPixel() const;
    int getKind() const;
    std::uint16_t getWidth() const { return m_frameHeader.width(); }
    std::uint16_t getHeight() const { return m_frameHeader.height(); }

    // Decodes frame n into a new bitmap (32-bit BGRA for alpha and RGB frames, 16-bit
    // RGBA for YCbCr frames); the caller owns it. False (bitmap null) when the file was
    // not read, the format is unknown or the frame does not lie in the frame data; a
    // short read gives false with the bitmap partly filled.
    bool readFrame(std::istream& stream, FIBITMAP*& bitmap, std::uint32_t n,
                   const ax::ColourConvInterface& converter);
    // Decodes clock-hand image n (0 is the first after the 40-byte clock record) into a
    // new square 32-bit bitmap of white with the hand's alpha. False for a number outside
    // the images the clock chunk holds.
    bool readHandImage(std::istream& stream, FIBITMAP*& bitmap, int n);
    // Number of hand images the clock chunk holds at the current image size.
    std::uint32_t handImageCount() const;
    std::uint16_t handImageSize() const;

    DynamicSubTable* getCrawlEntry(unsigned char key) const { return m_crawl.table.get(key); }
    DynamicSubTable* addCrawlEntry(unsigned char key, std::uint8_t type);

    // Saved stream positions (zero until a read sets them).
    std::streamoff chunkStart() const { return m_chunkStart; }
    std::streamoff chunkEnd() const { return m_chunkEnd; }
    std::streamoff frameDataStart() const { return m_frameDataStart; }
    std::streamoff fileEnd() const { return m_fileEnd; }
    std::streamoff handImagePosition() const { return m_handImagePos; }

    SubHeader& getHeader() { return m_header; }
    SubFrameHeader& getFrameHeader() { return m_frameHeader; }
    SubCrawl& getCrawl() { return m_crawl; }
    SubASeq& getASeq() { return m_aseq; }
    SubSeqRepeat& getSeqRepeat() { return m_seqRepeat; }
    SubCg& getCg() { return m_cg; }
    SubColourSpace& getColourSpace() { return m_colourSpace; }
    SubAnalogClock& getAnalogClock() { return m_analogClock; }
    SubClockGeometry& getClockGeometry() { return m_clockGeometry; }
    SubWindow& getWindow() { return m_window; }
    SubWindow2& getWindow2() { return m_window2; }
    SubCrawlStyle& getCrawlStyle() { return m_crawlStyle; }
    SubDate& getDate() { return m_date; }
    SubFade& getFade() { return m_fade; }
    SubPlaylist& getPlaylist() { return m_playlist; }
    SubPreview& getPreview() { return m_preview; }
    SubShapedText& getShapedText() { return m_shapedText; }
    SubRss& getRss() { return m_rss; }
    SubTemp& getTemp() { return m_temp; }
    SubText& getText() { return m_text; }
    SubDataFile& getDataFile() { return m_dataFile; }
    SubClock& getClock() { return m_clock; }
    SubTimeSource& getTimeSource() { return m_timeSource; }
    SubVideoStandard& getVideoStandard() { return m_videoStandard; }

    ax::UnaryStateT<unsigned int>& mode() { return m_mode; }

private:
    bool fail(std::string message);
    bool readChunk(std::istream& stream, const SubChunk& chunk);

    std::streamoff m_chunkStart = 0;
    std::streamoff m_chunkEnd = 0;
    std::streamoff m_frameDataStart = 0;
    std::streamoff m_fileEnd = 0;
    std::streamoff m_handImagePos = 0;
    std::uint32_t m_handImageBytes = 0;
    bool m_status = false;
    std::string m_error;

    SubFrameHeader m_frameHeader;
    SubCrawl m_crawl;
    SubHeader m_header;
    SubASeq m_aseq;
    SubSeqRepeat m_seqRepeat;
    SubCg m_cg;
    SubColourSpace m_colourSpace;
    SubAnalogClock m_analogClock;
    SubClockGeometry m_clockGeometry;
    SubWindow m_window;
    SubWindow2 m_window2;
    SubCrawlStyle m_crawlStyle;
    SubDate m_date;
    SubFade m_fade;
    SubPlaylist m_playlist;
    SubPreview m_preview;
    SubShapedText m_shapedText;
    SubRss m_rss;
    SubTemp m_temp;
    SubText m_text;
    SubDataFile m_dataFile;
    SubClock m_clock;
    SubTimeSource m_timeSource;
    SubVideoStandard m_videoStandard;

    ax::UnaryStateT<unsigned int> m_mode;
};

} // namespace vlg
