/*
 * Checks that WavWriter writes a 44-byte RIFF/WAVE header followed by the raw sample bytes, with
 * size fields that match the data written. Python's wave module and, when present, sox read the
 * file independently. The fmt chunk is always 16 bytes, and a writer dropped without close, or one
 * that could not open its file, leaves the existing file as it was.
 */
#include "support/TempDir.h"

#include "media/WavWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using media::MediaSample;
using media::WavWriter;
using media::WaveFormat;

namespace {

WaveFormat pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    WaveFormat f;
    f.formatTag = 1;
    f.channels = channels;
    f.samplesPerSec = rate;
    // For 2 channels of 16 bits a frame is 2 × 16 / 8 = 4 bytes, so at 48000 Hz one second is
    // 48000 × 4 = 192000 bytes.
    f.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    f.bitsPerSample = bits;
    return f;
}

std::unique_ptr<MediaSample> block(std::int32_t size, std::uint8_t seed)
{
    auto sample = std::make_unique<MediaSample>(size);
    for (std::int32_t i = 0; i < size; ++i)
        sample->getData()[i] = static_cast<std::uint8_t>(seed + i * 7);
    return sample;
}

// Assembles the four bytes from the highest address down, so bytes[at] ends up as the least
// significant byte, as in the little-endian WAV header.
std::uint32_t le32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return v;
}

// Runs a shell command and returns what it printed, with trailing newlines and spaces removed so
// the result compares equal to a plain expected string; it returns an empty string if the command
// cannot be started.
std::string run(const std::string& command)
{
    std::string out;
    std::FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    std::array<char, 256> buffer;
    while (std::fgets(buffer.data(), buffer.size(), p))
        out += buffer.data();
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

ax::String wide(const std::filesystem::path& p)
{
    return ax::fromUtf8(p.string());
}

} // namespace

TEST(WavWriter, IndependentReadersSeeTheFormatAndLength)
{
    testsupport::TempDir dir;
    const auto file = dir / "sound.wav";
    WavWriter writer;
    writer.setFormat(pcm(2, 48000, 16));
    ASSERT_TRUE(writer.open(wide(file)));
    auto first = block(192000, 1);
    auto second = block(96000, 9);
    EXPECT_TRUE(writer.write(first.get()));
    // A null sample is accepted and adds no bytes, as the total length below shows.
    EXPECT_TRUE(writer.write(nullptr));
    EXPECT_TRUE(writer.write(second.get()));
    ASSERT_TRUE(writer.close()) << writer.getError();

    const std::string bytes = testsupport::TempDir::read(file);
    ASSERT_EQ(bytes.size(), 44u + 288000u);
    EXPECT_EQ(bytes.compare(0, 4, "RIFF"), 0);
    // The RIFF size counts everything after its own 8 bytes: 44 + 288000 − 8 = 288036.
    EXPECT_EQ(le32(bytes, 4), 288036u);
    // The data chunk size at offset 40 equals the sample bytes alone: 192000 + 96000.
    EXPECT_EQ(le32(bytes, 40), 288000u);
    EXPECT_EQ(std::memcmp(bytes.data() + 44, first->getData(), 192000), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 44 + 192000, second->getData(), 96000), 0);

    // 288000 bytes of 2 x 16-bit frames are 72000 frames, 1.5 s at 48 kHz.
    const std::string python = run("/usr/bin/python3 -c \"import wave,sys; w=wave.open(sys.argv[1]); print(w.getnchannels(), "
                                   "w.getsampwidth(), w.getframerate(), w.getnframes())\" '" +
                                   file.string() + "' 2>&1");
    EXPECT_EQ(python, "2 2 48000 72000");
    // Sox is checked only if the shell can find it, so the test still passes where sox is not
    // installed.
    if (std::system("command -v sox >/dev/null 2>&1") == 0) {
        EXPECT_EQ(run("sox --i -c '" + file.string() + "'"), "2");
        EXPECT_EQ(run("sox --i -r '" + file.string() + "'"), "48000");
        EXPECT_EQ(run("sox --i -b '" + file.string() + "'"), "16");
        EXPECT_EQ(run("sox --i -s '" + file.string() + "'"), "72000");
    }
}

TEST(WavWriter, HeaderHoldsOnlyTheSixteenFormatBytes)
{
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        bool setFormat;
        std::uint16_t extraSize;
    };
    const Case cases[] = {{"no samples, no format", false, 0}, {"extra size is not written", true, 22}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / (std::string(c.name) + ".wav");
        WavWriter writer;
        WaveFormat format = pcm(1, 22050, 8);
        format.extraSize = c.extraSize;
        if (c.setFormat)
            writer.setFormat(format);
        ASSERT_TRUE(writer.open(wide(file)));
        ASSERT_TRUE(writer.close());
        const std::string bytes = testsupport::TempDir::read(file);
        ASSERT_EQ(bytes.size(), 44u);
        // With no samples the RIFF size is 44 − 8 = 36.
        EXPECT_EQ(le32(bytes, 4), 36u);
        EXPECT_EQ(le32(bytes, 16), 16u);
        EXPECT_EQ(bytes.compare(36, 4, "data"), 0);
        EXPECT_EQ(le32(bytes, 40), 0u);
        // The sample rate sits at offset 24 and the format tag's low byte at offset 20; a writer
        // never given a format writes zeros there.
        EXPECT_EQ(le32(bytes, 24), c.setFormat ? 22050u : 0u);
        EXPECT_EQ(bytes[20], c.setFormat ? 1 : 0);
    }
}

TEST(WavWriter, AFailedOrAbandonedWriteLeavesTheOldFile)
{
    testsupport::TempDir dir;
    const auto file = dir.write("keep.wav", "the good old sound");
    {
        WavWriter writer;
        writer.setFormat(pcm(1, 8000, 8));
        ASSERT_TRUE(writer.open(wide(file)));
        auto sample = block(100, 3);
        // The writer is destroyed right after this write, without close.
        writer.write(sample.get());
        // dropped without close, as when an export is cancelled by an error
    }
    EXPECT_EQ(testsupport::TempDir::read(file), "the good old sound");
    // Only the original file remains, so no partly written file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);

    WavWriter nowhere;
    EXPECT_FALSE(nowhere.open(wide(dir / "no such folder" / "x.wav")));
    EXPECT_FALSE(nowhere.getError().empty());
    auto sample = block(10, 0);
    // Once open has failed, write and close fail too.
    EXPECT_FALSE(nowhere.write(sample.get()));
    EXPECT_FALSE(nowhere.close());
}
