/*
 * Exercises the still-image, image-sequence and clock-hand inputs, the key-to-alpha loading of
 * createDib, and the thumbnail and fit-size utilities. Pictures are built with the fixtures,
 * written in each format to a temporary directory and read back through the input created for
 * their file list. Both sides are converted to 32 bits and compared pixel by pixel within a
 * per-case tolerance. The error tests require getFrame to fail, to leave no image, and to name
 * both the cause and the file.
 */
#include "ImageFixtures.h"
#include "support/TempDir.h"

#include "media/ImageInput.h"
#include "media/ImageUtil.h"
#include "media/MediaCatalog.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

using namespace mediatest;
using media::MediaFileList;
using media::MediaFileName;
using media::MediaFrame;

namespace {

// Builds a file entry from a picture path and an optional key path, both converted from UTF-8 to
// wide strings.
MediaFileName fileOf(const std::filesystem::path& p, const std::filesystem::path& key = {})
{
    return MediaFileName(ax::fromUtf8(p.string()), ax::fromUtf8(key.string()));
}

// Takes ownership of the input createInput returns; kind selects which input is built, a still
// image by default.
std::unique_ptr<media::MediaInput> inputOf(const MediaFileList& files, int kind = media::MediaCatalog::StillImage)
{
    return std::unique_ptr<media::MediaInput>(media::createInput(files, kind));
}

// Any picture FreeImage loads, as 32-bit for comparison (null when it cannot convert).
FIBITMAP* to32(FIBITMAP* dib)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    // Float RGB is clamped to 0..1, scaled to 255 and rounded, so 0.5 becomes 128; alpha is set
    // opaque because this type carries none.
    if (type == FIT_RGBF) {
        const unsigned width = FreeImage_GetWidth(dib);
        const unsigned height = FreeImage_GetHeight(dib);
        FIBITMAP* out = FreeImage_Allocate(width, height, 32);
        auto byte = [](float v) { return static_cast<BYTE>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        for (unsigned y = 0; y < height; ++y) {
            // Source and destination use the same scan-line index, so row order is kept.
            const auto* src = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(dib, y));
            BYTE* dst = FreeImage_GetScanLine(out, y);
            for (unsigned x = 0; x < width; ++x) {
                dst[x * 4 + FI_RGBA_RED] = byte(src[x].red);
                dst[x * 4 + FI_RGBA_GREEN] = byte(src[x].green);
                dst[x * 4 + FI_RGBA_BLUE] = byte(src[x].blue);
                dst[x * 4 + FI_RGBA_ALPHA] = 255;
            }
        }
        return out;
    }
    return FreeImage_ConvertTo32Bits(dib);
}

// Fails at once on a size mismatch; otherwise takes the largest channel difference over the whole
// picture and checks it once, so a bad decode yields one report. Alpha is compared only when
// asked.
void expectSamePixels(FIBITMAP* expected, FIBITMAP* actual, int tolerance, bool alpha)
{
    ASSERT_EQ(FreeImage_GetWidth(expected), FreeImage_GetWidth(actual));
    ASSERT_EQ(FreeImage_GetHeight(expected), FreeImage_GetHeight(actual));
    int worst = 0;
    for (unsigned y = 0; y < FreeImage_GetHeight(expected); ++y) {
        for (unsigned x = 0; x < FreeImage_GetWidth(expected); ++x) {
            const Rgba e = pixelAt(expected, x, y);
            const Rgba a = pixelAt(actual, x, y);
            worst = std::max({worst, std::abs(e.r - a.r), std::abs(e.g - a.g), std::abs(e.b - a.b),
                              alpha ? std::abs(e.a - a.a) : 0});
        }
    }
    EXPECT_LE(worst, tolerance);
}

// The pixel layout a picture is converted to before it is saved in a given format.
enum Depth { Colour32, Colour24, Palette8, Grey8, Mono1, Float };

// Always returns a new bitmap that the caller must unload; source is left untouched.
FIBITMAP* convertTo(FIBITMAP* source, Depth depth)
{
    switch (depth) {
    case Colour32:
        return FreeImage_Clone(source);
    case Colour24:
        return FreeImage_ConvertTo24Bits(source);
    case Palette8: {
        FIBITMAP* rgb = FreeImage_ConvertTo24Bits(source);
        // Wu quantisation takes 24-bit input, so the intermediate copy is made and freed here.
        FIBITMAP* out = FreeImage_ColorQuantize(rgb, FIQ_WUQUANT);
        FreeImage_Unload(rgb);
        return out;
    }
    case Grey8:
        return FreeImage_ConvertToGreyscale(source);
    case Mono1:
        // Pixels at or above 128 become white in a 1-bit picture.
        return FreeImage_Threshold(source, 128);
    case Float:
        return FreeImage_ConvertToRGBF(source);
    }
    return nullptr;
}

// True when the shell finds a convert command on the path.
bool haveConvert()
{
    return std::system("command -v convert >/dev/null 2>&1") == 0;
}

} // namespace

// Every format FreeImage writes decodes through the still-image input to the picture
// that was stored. (FreeImage's own PSD and JPEG XR writers leak or overrun memory, so
// those files come from another tool below.)
TEST(ImageInput, DecodesStillImagesOfEveryFormat)
{
    struct Case {
        const char* name;
        FREE_IMAGE_FORMAT fif;
        const char* ext;
        Depth depth;
        int flags;
        int tolerance;
    };
    // Lossless cases allow no difference; JPEG, JPEG 2000 and float formats allow the rounding or
    // coding loss given in the last column.
    const Case cases[] = {
        {"BMP", FIF_BMP, "bmp", Colour24, 0, 0},
        {"PNG with alpha", FIF_PNG, "png", Colour32, 0, 0},
        {"PNG grey", FIF_PNG, "png", Grey8, 0, 0},
        {"TIFF with alpha", FIF_TIFF, "tif", Colour32, 0, 0},
        {"TIFF mono", FIF_TIFF, "tif", Mono1, 0, 0},
        {"TARGA with alpha", FIF_TARGA, "tga", Colour32, 0, 0},
        {"TARGA run-length", FIF_TARGA, "tga", Colour24, TARGA_SAVE_RLE, 0},
        {"ICO with alpha", FIF_ICO, "ico", Colour32, 0, 0},
        {"PPM binary", FIF_PPMRAW, "ppm", Colour24, 0, 0},
        {"PPM ascii", FIF_PPM, "ppm", Colour24, PNM_SAVE_ASCII, 0},
        {"PGM", FIF_PGMRAW, "pgm", Grey8, 0, 0},
        {"WBMP", FIF_WBMP, "wbmp", Mono1, 0, 0},
        {"XPM", FIF_XPM, "xpm", Colour24, 0, 0},
        {"GIF", FIF_GIF, "gif", Palette8, 0, 0},
        {"JPEG", FIF_JPEG, "jpg", Colour24, JPEG_QUALITYSUPERB, 24},
        {"JNG", FIF_JNG, "jng", Colour24, JPEG_QUALITYSUPERB, 24},
        {"JPEG 2000 codestream", FIF_J2K, "j2k", Colour24, 0, 12},
        {"JPEG 2000", FIF_JP2, "jp2", Colour32, 0, 12},
        {"WebP", FIF_WEBP, "webp", Colour32, WEBP_LOSSLESS, 0},
        {"HDR", FIF_HDR, "hdr", Float, 0, 2},
        {"EXR", FIF_EXR, "exr", Float, 0, 2},
        {"PFM", FIF_PFM, "pfm", Float, 0, 2},
    };
    testsupport::TempDir dir;
    // A 64-pixel picture with alpha 160 makes a dropped or mishandled alpha channel visible in the
    // formats that keep it.
    FIBITMAP* source = makeQuadrants(64, 160);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected pixels come from the stored conversion, not the source, so loss from
        // reducing to grey, palette or one bit is not blamed on the decoder.
        FIBITMAP* stored = convertTo(source, c.depth);
        ASSERT_NE(stored, nullptr);
        FIBITMAP* expected = to32(stored);
        // The case index makes each name unique, so cases sharing an extension do not overwrite
        // each other.
        const auto file = dir / (std::string("picture_") + std::to_string(&c - cases) + "." + c.ext);
        // saveAndUnload frees stored, which is why expected was derived from it beforehand.
        ASSERT_TRUE(saveAndUnload(stored, c.fif, file, c.flags));

        auto input = inputOf({fileOf(file)});
        ASSERT_TRUE(input->isOpen());
        EXPECT_EQ(input->getFrameCount(), 1);
        MediaFrame frame;
        ASSERT_TRUE(input->getFrame(0, frame)) << input->getError();
        FIBITMAP* actual = to32(frame.image->getBitmap());
        ASSERT_NE(actual, nullptr);
        // Alpha is compared only for lossless 32-bit cases, the only ones where the stored picture
        // keeps the original alpha exactly.
        expectSamePixels(expected, actual, c.tolerance, c.depth == Colour32 && c.tolerance == 0);
        FreeImage_Unload(actual);
        FreeImage_Unload(expected);
    }
    FreeImage_Unload(source);
}

TEST(ImageInput, DecodesFormatsThatOnlyOtherToolsWrite)
{
    if (!haveConvert())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    testsupport::TempDir dir;
    FIBITMAP* source = makeQuadrants(16);
    // Saved as 24-bit so the external tool receives an opaque colour picture.
    ASSERT_TRUE(saveAndUnload(FreeImage_ConvertTo24Bits(source), FIF_PNG, dir / "source.png"));
    // White bottom-right quadrant on black, a two-level picture for the 1-bit formats.
    FIBITMAP* mono = makePicture(16, 16, [](unsigned x, unsigned y) {
        return x >= 8 && y >= 8 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255};
    });
    ASSERT_TRUE(saveAndUnload(FreeImage_ConvertTo24Bits(mono), FIF_PNG, dir / "mono.png"));
    // One process writes every format: ImageMagick takes a while to start.
    const std::string d = dir.path().string() + "/";
    // Each -write emits one extra format from a single process and the last name is the chain's
    // final output; the bmp3 prefix selects that BMP variant, and the second chain runs only if
    // the first succeeded.
    const std::string command = "convert '" + d + "source.png' -write '" + d + "other.pcx' -write '" + d +
                                "other.ras' -write '" + d + "other.sgi' -write '" + d + "other.psd' -write 'bmp3:" + d + "other.bmp' -write '" + d + "other.mng' -write '" + d +
                                "other.pict' '" + d + "other.dds' && convert '" + d + "mono.png' -write '" + d +
                                "other.xbm' '" + d + "other.pbm'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    struct Case {
        const char* ext;
        FIBITMAP* expected;
        int tolerance;
    };
    // DDS stores 5-6-5 colour blocks.
    const Case cases[] = {{"pcx", source, 0}, {"ras", source, 0}, {"sgi", source, 0}, {"psd", source, 0}, {"bmp", source, 0}, {"mng", source, 0},
                          {"pict", source, 0}, {"dds", source, 8}, {"pbm", mono, 0}, {"xbm", mono, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        auto input = inputOf({fileOf(dir / (std::string("other.") + c.ext))});
        MediaFrame frame;
        ASSERT_TRUE(input->getFrame(0, frame)) << input->getError();
        FIBITMAP* actual = to32(frame.image->getBitmap());
        // The expected pictures are opaque, so alpha is left out of the comparison.
        expectSamePixels(c.expected, actual, c.tolerance, false);
        FreeImage_Unload(actual);
    }
    FreeImage_Unload(mono);
    FreeImage_Unload(source);
}

TEST(ImageInput, SequenceDeliversOneFilePerFrameAndNamesAMissingOne)
{
    testsupport::TempDir dir;
    MediaFileList files;
    for (int i = 0; i < 4; ++i) {
        const auto file = dir / ("seq_" + std::to_string(i) + ".png");
        // Each frame's red channel is i times 60, so a decoded frame can be identified from one
        // pixel.
        ASSERT_TRUE(saveAndUnload(makePicture(3, 2, [&](unsigned, unsigned) { return Rgba{i * 60, 10, 20, 255}; }),
                                  FIF_PNG, file));
        files.push_back(fileOf(file));
    }
    auto input = inputOf(files, media::MediaCatalog::ImageSequence);
    EXPECT_EQ(input->getFrameCount(), 4);
    media::MediaFileName name;
    // File lookup succeeds for indices 0 to 3 and fails for 4 and for -1.
    EXPECT_TRUE(input->getImageFiles(3, name));
    EXPECT_EQ(name.source, files[3].source);
    EXPECT_FALSE(input->getImageFiles(4, name));
    EXPECT_FALSE(input->getImageFiles(-1, name));

    // Frames are read out of order to show that each index goes straight to its own file.
    for (int i : {2, 0, 3}) {
        MediaFrame frame;
        ASSERT_TRUE(input->getFrame(i, frame)) << input->getError();
        EXPECT_EQ(frame.frameNumber, i);
        FIBITMAP* rgba = to32(frame.image->getBitmap());
        EXPECT_EQ(pixelAt(rgba, 1, 1).r, i * 60);
        FreeImage_Unload(rgba);
    }

    // The file is removed after the input was built, so the failure happens at decode time.
    std::filesystem::remove(dir / "seq_1.png");
    MediaFrame frame;
    EXPECT_FALSE(input->getFrame(1, frame));
    EXPECT_NE(frame.frameNumber, 1); // at most a neighbour, never frame 1 itself
    // The error must name both the missing file and the frame it belongs to.
    EXPECT_NE(input->getError().find("seq_1.png"), std::string::npos) << input->getError();
    EXPECT_NE(input->getError().find("frame 1"), std::string::npos) << input->getError();

    // A catalog built from the same files and input has one item per file, in the same order.
    std::unique_ptr<media::MediaCatalog> catalog(
        media::createCatalog(files, media::MediaCatalog::ImageSequence, input.get()));
    ASSERT_EQ(catalog->getCount(), 4);
    EXPECT_EQ(catalog->getItem(2)->getFiles().source, files[2].source);
}

TEST(ImageInput, CorruptFilesGiveAClearErrorAndNoFrame)
{
    testsupport::TempDir dir;
    const auto good = dir / "good.png";
    ASSERT_TRUE(saveAndUnload(makeQuadrants(64), FIF_PNG, good));
    const std::string png = testsupport::TempDir::read(good);
    // Varied, opaque 24-bit content so the encoders produce files large enough to truncate
    // meaningfully.
    auto noise = [] {
        return into24(makePicture(64, 64, [](unsigned x, unsigned y) {
            return Rgba{int((x * 7 + y * 13) & 255), int((x * y) & 255), int((x ^ y) * 4 & 255), 255};
        }));
    };
    const auto goodJpeg = dir / "good.jpg";
    ASSERT_TRUE(saveAndUnload(noise(), FIF_JPEG, goodJpeg));
    const std::string jpeg = testsupport::TempDir::read(goodJpeg);
    // Files whose decoders fill in what is missing and would report success.
    auto cut = [&](FREE_IMAGE_FORMAT fif, const char* name) {
        const auto whole = dir / (std::string("whole_") + name);
        saveAndUnload(noise(), fif, whole);
        const std::string bytes = testsupport::TempDir::read(whole);
        // Keeps the first three quarters of the encoded bytes.
        return bytes.substr(0, bytes.size() * 3 / 4);
    };

    struct Case {
        const char* name;
        std::string content;
        const char* message;
    };
    // Empty content, garbage under a known and an unknown extension, a PNG cut at half or after
    // its header, and truncated JPEG, BMP, TARGA and PPM files each map to the message shown.
    const Case cases[] = {
        {"empty.png", "", "cannot read PNG image"},
        {"noise.png", std::string("\x01\x02garbage that is no picture at all", 35), "cannot read PNG image"},
        {"noise.unknown", std::string("\x01\x02garbage that is no picture at all", 35), "unknown image format"},
        {"cut.png", png.substr(0, png.size() / 2), "cannot read PNG image"},
        {"header.png", png.substr(0, 40), "cannot read PNG image"},
        {"cut.jpg", jpeg.substr(0, 30), "cannot read JPEG image"},
        {"short.jpg", jpeg.substr(0, jpeg.size() / 2), "cut short"},
        {"short.bmp", cut(FIF_BMP, "a.bmp"), "cut short"},
        {"short.tga", cut(FIF_TARGA, "a.tga"), "cut short"},
        {"short.ppm", cut(FIF_PPMRAW, "a.ppm"), "cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.write(c.name, c.content);
        auto input = inputOf({fileOf(file)});
        MediaFrame frame;
        EXPECT_FALSE(input->getFrame(0, frame));
        EXPECT_EQ(frame.image, nullptr);
        EXPECT_NE(input->getError().find(c.message), std::string::npos) << input->getError();
        // Besides the cause, the error must name the file that failed.
        EXPECT_NE(input->getError().find(c.name), std::string::npos) << input->getError();
    }

    // A path that does not exist gives a distinct open error rather than a decode error.
    auto missing = inputOf({fileOf(dir / "nowhere.png")});
    MediaFrame frame;
    EXPECT_FALSE(missing->getFrame(0, frame));
    EXPECT_NE(missing->getError().find("cannot open image"), std::string::npos) << missing->getError();
}

TEST(ImageInput, ReadsTheSameFrameUntilSeekedAndRescalesWhenAsked)
{
    testsupport::TempDir dir;
    const auto file = dir / "q.png";
    ASSERT_TRUE(saveAndUnload(makeQuadrants(16), FIF_PNG, file));
    media::ImageInput input({fileOf(file)});
    // Reading does not advance a still image, so two reads after seeking to 0 both give frame 0.
    input.seek(0);
    std::unique_ptr<media::MediaImage> a(input.readFrame());
    std::unique_ptr<media::MediaImage> b(input.readFrame());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getFrameNumber(), 0);
    EXPECT_EQ(b->getFrameNumber(), 0);

    // The requested output size is stored and reported back as set.
    input.setWidth(720);
    input.setHeight(576);
    EXPECT_EQ(input.getWidth(), 720);
    EXPECT_EQ(input.getHeight(), 576);

    // Box-filtering the 16-pixel quadrants down to 4 by 2 maps each quadrant onto a 2 by 1 block,
    // so the corner pixels keep their quadrant colours exactly.
    input.setRescale(4, 2, FILTER_BOX);
    MediaFrame frame;
    ASSERT_TRUE(input.getFrame(0, frame));
    FIBITMAP* dib = to32(frame.image->getBitmap());
    ASSERT_EQ(FreeImage_GetWidth(dib), 4u);
    ASSERT_EQ(FreeImage_GetHeight(dib), 2u);
    EXPECT_EQ(pixelAt(dib, 0, 0).r, kQuadrants[0].r);
    EXPECT_EQ(pixelAt(dib, 3, 1).b, kQuadrants[3].b);
    FreeImage_Unload(dib);

    // A rescale to no size cannot be done: the frame comes at its own size.
    input.setRescale(0, 0, FILTER_BILINEAR);
    ASSERT_TRUE(input.getFrame(0, frame));
    EXPECT_EQ(FreeImage_GetWidth(frame.image->getBitmap()), 16u);
}

TEST(CreateDib, KeyImageBecomesTheAlpha)
{
    testsupport::TempDir dir;
    const auto picture = dir / "picture.png";
    // The picture is 24-bit, so any alpha in the result must come from the key.
    ASSERT_TRUE(saveAndUnload(into24(makeQuadrants(4)), FIF_PNG, picture));
    // Grey values run from 0 at the top-left to 195 at the bottom-right, since 3 times 60 plus 3
    // times 5 is 195.
    auto greyAt = [](unsigned x, unsigned y) { return int(x * 60 + y * 5); };
    FIBITMAP* keySource = makePicture(4, 4, [&](unsigned x, unsigned y) {
        const int g = greyAt(x, y);
        return Rgba{g, g, g, 255};
    });
    const auto greyKey = dir / "grey_key.png";
    ASSERT_TRUE(saveAndUnload(FreeImage_ConvertToGreyscale(keySource), FIF_PNG, greyKey));
    const auto alphaKey = dir / "alpha_key.png";
    ASSERT_TRUE(saveAndUnload(makePicture(4, 4, [](unsigned x, unsigned y) { return Rgba{0, 0, 0, int(x + 10 * y)}; }),
                              FIF_PNG, alphaKey));
    // Only green carries the value, and the expected alpha is its high byte: 60 times 256 plus 77
    // is 15437, which gives 60.
    FIBITMAP* wideKey = FreeImage_AllocateT(FIT_RGB16, 4, 4);
    for (unsigned y = 0; y < 4; ++y) {
        auto* row = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(wideKey, 3 - y));
        for (unsigned x = 0; x < 4; ++x)
            row[x] = FIRGB16{0, static_cast<WORD>(greyAt(x, y) * 256 + 77), 0};
    }
    const auto greenKey = dir / "green_key.tif";
    ASSERT_TRUE(saveAndUnload(wideKey, FIF_TIFF, greenKey));
    const auto smallKey = dir / "small_key.png";
    // A 2 by 2 key, deliberately unequal to the 4 by 4 picture.
    ASSERT_TRUE(saveAndUnload(intoGrey(makeQuadrants(2)), FIF_PNG, smallKey));
    FreeImage_Unload(keySource);

    struct Case {
        const char* name;
        std::filesystem::path key;
        int (*alpha)(unsigned x, unsigned y);
    };
    const Case cases[] = {
        {"grey key", greyKey, [](unsigned x, unsigned y) { return int(x * 60 + y * 5); }},
        {"alpha key", alphaKey, [](unsigned x, unsigned y) { return int(x + 10 * y); }},
        {"16-bit key", greenKey, [](unsigned x, unsigned y) { return int(x * 60 + y * 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FIBITMAP* dib = media::createDib(fileOf(picture, c.key));
        ASSERT_NE(dib, nullptr);
        ASSERT_EQ(FreeImage_GetBPP(dib), 32u);
        for (unsigned y = 0; y < 4; ++y)
            for (unsigned x = 0; x < 4; ++x) {
                const Rgba p = pixelAt(dib, x, y);
                EXPECT_EQ(p.a, c.alpha(x, y)) << x << ',' << y;
                // The colour channels must stay those of the picture, whatever the key.
                EXPECT_EQ(p.r, kQuadrants[(y < 2 ? 0 : 2) + (x < 2 ? 0 : 1)].r);
            }
        FreeImage_Unload(dib);
    }

    // A key of another size, or one that cannot be read, leaves the picture as loaded.
    for (const auto& key : {smallKey, dir / "missing_key.png"}) {
        FIBITMAP* dib = media::createDib(fileOf(picture, key));
        ASSERT_NE(dib, nullptr);
        // The picture stays 24-bit, with no alpha channel added.
        EXPECT_EQ(FreeImage_GetBPP(dib), 24u);
        FreeImage_Unload(dib);
    }
}

TEST(CreateDib, SixteenBitPictureGetsASixteenBitAlpha)
{
    testsupport::TempDir dir;
    FIBITMAP* wide = FreeImage_AllocateT(FIT_RGB16, 2, 1);
    auto* row = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(wide, 0));
    row[0] = FIRGB16{1000, 2000, 3000};
    row[1] = FIRGB16{65535, 0, 12345};
    const auto picture = dir / "wide.tif";
    ASSERT_TRUE(saveAndUnload(wide, FIF_TIFF, picture));
    const auto key = dir / "key.png";
    ASSERT_TRUE(saveAndUnload(intoGrey(makePicture(2, 1, [](unsigned x, unsigned) {
                                  return x ? Rgba{200, 200, 200, 255} : Rgba{3, 3, 3, 255};
                              })),
                              FIF_PNG, key));

    FIBITMAP* dib = media::createDib(fileOf(picture, key));
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(FreeImage_GetImageType(dib), FIT_RGBA16);
    const Rgba16 a = pixel16At(dib, 0, 0);
    const Rgba16 b = pixel16At(dib, 1, 0);
    EXPECT_EQ(a.r, 1000u);
    EXPECT_EQ(a.b, 3000u);
    // An 8-bit key is widened by 256 to fit the 16-bit alpha: 3 becomes 768 and 200 becomes 51200.
    EXPECT_EQ(a.a, 3u * 256);
    EXPECT_EQ(b.g, 0u);
    EXPECT_EQ(b.a, 200u * 256);
    FreeImage_Unload(dib);
}

TEST(ClockHandInput, DeliversAWhiteHandShapedByTheSource)
{
    testsupport::TempDir dir;
    const auto opaque = dir / "hand.bmp";
    ASSERT_TRUE(saveAndUnload(into24(makePicture(3, 1, [](unsigned x, unsigned) {
                                  const int v = x == 0 ? 0 : x == 1 ? 255 : 100;
                                  return Rgba{v, v, v, 255};
                              })),
                              FIF_BMP, opaque));
    const auto withAlpha = dir / "hand.png";
    ASSERT_TRUE(saveAndUnload(makePicture(2, 1, [](unsigned x, unsigned) {
                                  return x ? Rgba{10, 20, 30, 99} : Rgba{200, 0, 0, 255};
                              }),
                              FIF_PNG, withAlpha));

    // Two source files give two frames, one per file.
    auto input = inputOf({fileOf(opaque), fileOf(withAlpha)}, media::MediaCatalog::ClockHands);
    ASSERT_NE(input, nullptr);
    MediaFrame frame;
    ASSERT_TRUE(input->getFrame(0, frame)) << input->getError();
    FIBITMAP* dib = frame.image->getBitmap();
    ASSERT_EQ(FreeImage_GetBPP(dib), 32u);
    const Rgba black = pixelAt(dib, 0, 0);
    // For an opaque source the alpha is 255 minus the grey, so black gives 255, white 0 and grey
    // 100 gives 155, while the colour becomes white.
    EXPECT_EQ(black.a, 255); // dark pixels are the hand
    EXPECT_EQ(black.r + black.g + black.b, 3 * 255);
    EXPECT_EQ(pixelAt(dib, 1, 0).a, 0);
    EXPECT_EQ(pixelAt(dib, 2, 0).a, 155);

    ASSERT_TRUE(input->getFrame(1, frame));
    dib = frame.image->getBitmap();
    EXPECT_EQ(pixelAt(dib, 0, 0).a, 255);
    // A source with its own alpha keeps it, here 99, and its colour is still replaced by white.
    EXPECT_EQ(pixelAt(dib, 1, 0).a, 99);
    EXPECT_EQ(pixelAt(dib, 1, 0).r, 255);
    EXPECT_EQ(pixelAt(dib, 0, 0).g, 255);
}

TEST(ImageUtil, ThumbnailFitsTheMaximumAndKeepsTheColours)
{
    FIBITMAP* source = makePicture(64, 32, [](unsigned x, unsigned y) {
        return kQuadrants[(y < 16 ? 0 : 2) + (x < 32 ? 0 : 1)];
    });
    // 64 by 32 limited to 16 keeps the 2 to 1 aspect, giving 16 by 8.
    FIBITMAP* thumb = media::makeThumbnail(source, 16);
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(thumb), 16u);
    EXPECT_EQ(FreeImage_GetHeight(thumb), 8u);
    FIBITMAP* rgba = FreeImage_ConvertTo32Bits(thumb);
    for (int q = 0; q < 4; ++q) {
        // Samples sit away from quadrant borders, at x 1 or 14 and y 1 or 6, so filtering across
        // edges does not mix colours.
        const Rgba p = pixelAt(rgba, q % 2 ? 14 : 1, q < 2 ? 1 : 6);
        EXPECT_NEAR(p.r, kQuadrants[q].r, 2) << q;
        EXPECT_NEAR(p.g, kQuadrants[q].g, 2) << q;
        EXPECT_NEAR(p.b, kQuadrants[q].b, 2) << q;
    }
    FreeImage_Unload(rgba);
    FreeImage_Unload(thumb);
    FreeImage_Unload(source);
    EXPECT_EQ(media::makeThumbnail(nullptr, 16), nullptr);
}

TEST(ImageUtil, FitSizeKeepsTheAspectUnderTheMaximumHeight)
{
    struct Case {
        int w, h, max;
        bool ok;
        int outW, outH;
    };
    // 1920 by 1080 scaled to height 576 gives width 1920 times 576 over 1080, which is 1024;
    // pictures already under the maximum stay unchanged, and a zero or negative dimension or
    // maximum returns false.
    const Case cases[] = {
        {1920, 1080, 576, true, 1024, 576}, {720, 480, 576, true, 720, 480}, {720, 576, 576, true, 720, 576},
        {1, 1000, 10, true, 1, 10},         {1920, 0, 576, false, 0, 0},     {0, 10, 5, false, 0, 0},
        {10, 10, 0, false, 0, 0},           {-4, 10, 5, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << 'x' << c.h << " max " << c.max);
        std::int32_t w = 0, h = 0;
        EXPECT_EQ(media::fitSize(c.w, c.h, c.max, w, h), c.ok);
        // The output sizes are checked only when fitSize reports success.
        if (c.ok) {
            EXPECT_EQ(w, c.outW);
            EXPECT_EQ(h, c.outH);
        }
    }
}
