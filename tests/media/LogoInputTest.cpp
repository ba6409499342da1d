#include "ImageFixtures.h"
#include "support/TempDir.h"

#include "media/LogoInput.h"
#include "media/MediaCatalog.h"

#include <gtest/gtest.h>

#include <memory>

using namespace mediatest;
using media::MediaFrame;

namespace {

// Big-endian file bytes laid out by hand.
struct Bytes {
    std::string data;
    Bytes& u8(unsigned v)
    {
        data.push_back(static_cast<char>(v & 0xFF));
        return *this;
    }
    Bytes& be16(unsigned v) { return u8(v >> 8).u8(v); }
    Bytes& be32(std::uint32_t v) { return be16(v >> 16).be16(v & 0xFFFF); }
    Bytes& text(const std::string& s)
    {
        data += s;
        return *this;
    }
    Bytes& zeros(std::size_t n)
    {
        data.append(n, '\0');
        return *this;
    }
};

// File header of a logo whose frames have the data type.
Bytes logoStart(unsigned dataType)
{
    Bytes b;
    b.text("VLG\x1A").be16(dataType).be16(2);
    return b;
}

Bytes& frameHeader(Bytes& b, unsigned w, unsigned h)
{
    b.zeros(8); // end of the chunk list
    return b.be16(10).be16(h).be16(20).be16((w + 127) / 128 * 128).be16(0).be16(0).be16(h).be16(w).be16(0).be16(0);
}

// An RGB logo of `frames` frames of 3x2 pixels: pixel p of frame f is
// (red 10 f + p, green 100 + p, blue 200 + f) with alpha 128 (opaque), 64 on the last.
std::string rgbLogo(int frames)
{
    Bytes b = logoStart(7);
    frameHeader(b, 3, 2);
    for (int f = 0; f < frames; ++f)
        for (int p = 0; p < 6; ++p)
            b.u8(p == 5 ? 64 : 128).u8(10 * f + p).u8(100 + p).u8(200 + f);
    return b.data;
}

// A one-frame YCbCr logo of two pixels: white opaque, then black half transparent, both
// with neutral chroma, 12-bit studio range.
std::string ycbcrLogo()
{
    Bytes b = logoStart(2);
    frameHeader(b, 2, 1);
    // key 0x800 (full), Cb 0x800, luma 0xEB0 (white)
    b.u8(0x80).u8(0x08).u8(0x00).u8(0x00).u8(0x0E).u8(0xB0);
    // key 0x400 (half), Cr 0x800, luma 0x100 (black)
    b.u8(0x40).u8(0x08).u8(0x00).u8(0x00).u8(0x01).u8(0x00);
    return b.data;
}

// An analogue-clock logo with two 4x4 hand images: image 0 opaque, image 1 with only its
// first stored row (the bottom row) half covered.
std::string clockLogo()
{
    const unsigned s = 4;
    Bytes b = logoStart(7);
    b.text("ACLK").be32(40 + 2 * s * s);
    b.u8(2).u8(s).zeros(38);
    for (unsigned n = 0; n < 2; ++n)
        for (unsigned row = 0; row < s; ++row)
            for (unsigned x = 0; x < s; ++x)
                b.u8(n == 0 ? 128 : (row == 0 ? 64 : 0));
    frameHeader(b, 2, 2);
    b.zeros(16);
    return b.data;
}

media::MediaFileName fileOf(const std::filesystem::path& p)
{
    return media::MediaFileName(ax::fromUtf8(p.string()));
}

std::unique_ptr<media::MediaInput> inputOf(const std::filesystem::path& p, int kind)
{
    return std::unique_ptr<media::MediaInput>(media::createInput({fileOf(p)}, kind));
}

} // namespace

TEST(LogoInput, DeliversEachFrameOfACompiledLogo)
{
    testsupport::TempDir dir;
    const auto file = dir.write("anim.vlg", rgbLogo(3));
    auto input = inputOf(file, media::MediaCatalog::VlgLogo);
    ASSERT_TRUE(input->isOpen()) << input->getError();
    EXPECT_EQ(input->getFrameCount(), 3);
    EXPECT_EQ(input->getWidth(), 3);
    EXPECT_EQ(input->getHeight(), 2);

    for (int f : {2, 0, 1}) {
        SCOPED_TRACE(f);
        MediaFrame frame;
        ASSERT_TRUE(input->getFrame(f, frame)) << input->getError();
        EXPECT_EQ(frame.image->getFrameNumber(), f);
        FIBITMAP* dib = frame.image->getBitmap();
        ASSERT_EQ(FreeImage_GetBPP(dib), 32u);
        // Frames are stored from the top row down.
        const Rgba topLeft = pixelAt(dib, 0, 0);
        EXPECT_EQ(topLeft.r, 10 * f);
        EXPECT_EQ(topLeft.g, 100);
        EXPECT_EQ(topLeft.b, 200 + f);
        EXPECT_EQ(topLeft.a, 255);
        const Rgba bottomRight = pixelAt(dib, 2, 1);
        EXPECT_EQ(bottomRight.r, 10 * f + 5);
        EXPECT_EQ(bottomRight.a, 127);
    }

    std::unique_ptr<media::MediaCatalog> catalog(
        media::createCatalog({fileOf(file)}, media::MediaCatalog::VlgLogo, input.get()));
    EXPECT_EQ(catalog->getCount(), 3);
}

TEST(LogoInput, YCbCrFramesGoThroughTheStandardDefinitionMatrix)
{
    testsupport::TempDir dir;
    auto input = inputOf(dir.write("still.vlg", ycbcrLogo()), media::MediaCatalog::VlgLogo);
    ASSERT_TRUE(input->isOpen()) << input->getError();
    MediaFrame frame;
    ASSERT_TRUE(input->getFrame(0, frame)) << input->getError();
    FIBITMAP* dib = frame.image->getBitmap();
    ASSERT_EQ(FreeImage_GetImageType(dib), FIT_RGBA16);
    const Rgba16 white = pixel16At(dib, 0, 0);
    EXPECT_EQ(white.r, 65535u);
    EXPECT_EQ(white.g, 65535u);
    EXPECT_EQ(white.b, 65535u);
    EXPECT_EQ(white.a, 65535u);
    const Rgba16 black = pixel16At(dib, 1, 0);
    EXPECT_EQ(black.r, 0u);
    EXPECT_EQ(black.b, 0u);
    EXPECT_EQ(black.a, 32767u);
}

TEST(LogoInput, RescalesFramesWhenAsked)
{
    testsupport::TempDir dir;
    auto input = inputOf(dir.write("anim.vlg", rgbLogo(2)), media::MediaCatalog::VlgLogo);
    input->setRescale(6, 4, FILTER_BOX);
    MediaFrame frame;
    ASSERT_TRUE(input->getFrame(1, frame));
    EXPECT_EQ(FreeImage_GetWidth(frame.image->getBitmap()), 6u);
    EXPECT_EQ(FreeImage_GetHeight(frame.image->getBitmap()), 4u);
    EXPECT_EQ(pixelAt(frame.image->getBitmap(), 0, 0).b, 201);
}

TEST(LogoInput, UnreadableLogosStayClosedWithTheReason)
{
    testsupport::TempDir dir;
    const std::string good = rgbLogo(2);
    struct Case {
        const char* name;
        std::string content;
        const char* message;
    };
    const Case cases[] = {
        {"png.vlg", "\x89PNG\r\n\x1a\n not a logo", "cannot read logo"},
        {"cut.vlg", good.substr(0, 10), "cannot read logo"},
        {"empty.vlg", "", "cannot read logo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int kind : {media::MediaCatalog::VlgLogo, media::MediaCatalog::VlgClockHand}) {
            auto input = inputOf(dir.write(c.name, c.content), kind);
            EXPECT_FALSE(input->isOpen());
            EXPECT_EQ(input->getFrameCount(), 0);
            MediaFrame frame;
            EXPECT_FALSE(input->getFrame(0, frame));
            EXPECT_EQ(frame.image, nullptr);
            EXPECT_NE(input->getError().find(c.message), std::string::npos) << input->getError();
        }
    }
    auto missing = inputOf(dir / "nowhere.vlg", media::MediaCatalog::VlgLogo);
    EXPECT_FALSE(missing->isOpen());
    EXPECT_NE(missing->getError().find("cannot open logo"), std::string::npos);

    // Frames past the data of a logo that reads are refused, not read from elsewhere.
    media::LogoInput logo({fileOf(dir.write("two.vlg", good))});
    logo.seek(2);
    EXPECT_EQ(logo.readFrame(), nullptr);
    EXPECT_FALSE(logo.getError().empty());
}

TEST(ClockHandLogoInput, DeliversTheChosenHandAndRefusesNoneChosen)
{
    testsupport::TempDir dir;
    const auto file = dir.write("clock.vlg", clockLogo());
    auto input = inputOf(file, media::MediaCatalog::VlgClockHand);
    ASSERT_TRUE(input->isOpen()) << input->getError();
    EXPECT_EQ(input->getFrameCount(), 1);
    EXPECT_EQ(input->getWidth(), 0); // known once a hand was read

    // Without a hand chosen there is no image to show: an error, not bytes from before
    // the first image.
    MediaFrame frame;
    EXPECT_FALSE(input->getFrame(0, frame));
    EXPECT_NE(input->getError().find("hand image -1"), std::string::npos) << input->getError();

    auto* hands = static_cast<media::ClockHandLogoInput*>(input.get());
    hands->setHandIndex(1);
    ASSERT_TRUE(input->getFrame(0, frame)) << input->getError();
    FIBITMAP* dib = frame.image->getBitmap();
    EXPECT_EQ(input->getWidth(), 4);
    EXPECT_EQ(input->getHeight(), 4);
    const Rgba bottom = pixelAt(dib, 2, 3);
    EXPECT_EQ(bottom.a, 127);
    EXPECT_EQ(bottom.r + bottom.g + bottom.b, 3 * 255);
    EXPECT_EQ(pixelAt(dib, 2, 0).a, 0);
}

// The cache and the rescale settings work the same through every input the factory
// makes: requests are clamped, the limit holds, and a rescale drops what was cached and
// delivers the new size.
TEST(InputFactory, EveryKindHonoursTheCacheAndRescaleSettings)
{
    testsupport::TempDir dir;
    media::MediaFileList pictures;
    for (int i = 0; i < 3; ++i) {
        const auto file = dir / ("p" + std::to_string(i) + ".png");
        ASSERT_TRUE(saveAndUnload(makeQuadrants(8), FIF_PNG, file));
        pictures.push_back(fileOf(file));
    }
    const media::MediaFileList logo{fileOf(dir.write("anim.vlg", rgbLogo(3)))};
    const media::MediaFileList clock{fileOf(dir.write("clock.vlg", clockLogo()))};
    struct Case {
        int kind;
        const media::MediaFileList& files;
        int frames;
    };
    const Case cases[] = {
        {media::MediaCatalog::StillImage, pictures, 3},  {media::MediaCatalog::ImageSequence, pictures, 3},
        {media::MediaCatalog::VlgLogo, logo, 3},         {media::MediaCatalog::ClockHands, pictures, 3},
        {media::MediaCatalog::VlgClockHand, clock, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<media::MediaInput> input(media::createInput(c.files, c.kind));
        ASSERT_NE(input, nullptr);
        ASSERT_TRUE(input->isOpen()) << input->getError();
        if (c.kind == media::MediaCatalog::VlgClockHand)
            static_cast<media::ClockHandLogoInput*>(input.get())->setHandIndex(0);
        EXPECT_EQ(input->getFrameCount(), c.frames);

        input->setCacheLimit(2);
        MediaFrame frame;
        ASSERT_TRUE(input->getFrame(-5, frame)) << input->getError();
        EXPECT_EQ(frame.frameNumber, 0);
        ASSERT_TRUE(input->getFrame(100, frame)) << input->getError();
        EXPECT_EQ(frame.frameNumber, c.frames - 1);
        for (int i = 0; i < c.frames; ++i)
            ASSERT_TRUE(input->getFrame(i, frame));
        EXPECT_LE(input->cachedCount(), 2u);

        input->setRescale(5, 3, FILTER_BILINEAR);
        EXPECT_EQ(input->cachedCount(), 0u);
        ASSERT_TRUE(input->getFrame(c.frames - 1, frame)) << input->getError();
        EXPECT_EQ(frame.image->getFrameNumber(), c.frames - 1);
        EXPECT_EQ(FreeImage_GetWidth(frame.image->getBitmap()), 5u);
        EXPECT_EQ(FreeImage_GetHeight(frame.image->getBitmap()), 3u);
    }
}
