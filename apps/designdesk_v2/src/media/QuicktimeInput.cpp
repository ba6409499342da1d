/*
 * Opens a movie through the platform's AvFile decoder as at most one video track and one sound
 * track, and serves the MediaInput calls from the first of each. The constructor opens both tracks
 * on the same path and counts the input as open when either one opens. seek only records the
 * wanted frame in the video track, and the next readFrame positions the decoder there before
 * decoding into a newly allocated bitmap. Sound is pulled from the decoder into a byte buffer and
 * handed out in blocks of kBlockFrames frames, each placed at its block number times that size.
 */
#include "media/QuicktimeInput.h"

#include <FreeImage.h>
#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace media {

namespace {

rlog::RLogChannel* qtLog = RLOG_CHANNEL("debug/media/quicktime");

// Frames per sound block. At 48000 frames per second this is one second, which is 192000 bytes at
// 4 bytes per frame.
constexpr std::int32_t kBlockFrames = 48000;

} // namespace

bool quicktimeAvailable()
{
    return av::AvFile::available();
}

QuicktimeVideoTrack::QuicktimeVideoTrack(QuicktimeInput* input, const std::string& path)
    : QuicktimeTrack(1)
    , m_input(input)
    , m_path(path)
{
}

// Reads the size, the sample display times and the frame duration once. The sample count later
// reported is the number of these times.
bool QuicktimeVideoTrack::open()
{
    if (!m_file.open(m_path, av::AvFile::Video))
        return false;
    m_width = m_file.width();
    m_height = m_file.height();
    m_sampleTimes = m_file.frameTimes();
    m_frameDuration = m_file.timePerFrame();
    // The rate as a fraction of whole frames per second where it is one (25, 30, 50);
    // otherwise per 1001 (29.97 and its kin).
    const double fps = m_frameDuration > 0 ? 1e7 / double(m_frameDuration) : 25.0;
    // Example: a duration of 400000 gives exactly 25.0, so the rate is 25/1. A duration of 417083
    // gives about 23.976, which is not whole, so round(23.976 * 1001) gives 24000 over 1001. A
    // zero duration falls back to 25.
    if (std::fabs(fps - std::round(fps)) < 0.001) {
        m_rateNumerator = static_cast<std::int32_t>(std::round(fps));
        m_rateDenominator = 1;
    } else {
        m_rateNumerator = static_cast<std::int32_t>(std::round(fps * 1001));
        m_rateDenominator = 1001;
    }
    return true;
}

void QuicktimeVideoTrack::seek(std::int64_t n)
{
    // When n is the current position the flag stays false, and readFrame then reads from
    // m_position, which is the same frame.
    m_needsSeek = n != m_position;
    m_requested = n;
}

MediaImage* QuicktimeVideoTrack::readFrame()
{
    // A pending seek takes priority over the running position. The flag is cleared either way, so
    // the following read continues after whichever frame this one decodes.
    const std::int64_t target = m_needsSeek ? m_requested : m_position;
    m_needsSeek = false;
    // A negative target, or one at or past the sample count, gives null before the decoder is
    // asked to seek. Any target in range is passed to seekFrame on every call.
    if (target < 0 || target >= getSampleCount() || !m_file.seekFrame(target))
        return nullptr;
    auto* image = new MediaImage;
    FIBITMAP* bitmap = image->allocate(m_width, m_height);
    if (!bitmap) {
        delete image;
        return nullptr;
    }
    // The image is stored bottom-up: the decoded top row goes to its last scan line.
    const int pitch = static_cast<int>(FreeImage_GetPitch(bitmap));
    std::uint8_t* top = FreeImage_GetScanLine(bitmap, m_height - 1);
    // The decoder returns the sample number it actually decoded. That number becomes the frame
    // number and sets the next position. A negative result is a failure, and the allocated image
    // is freed.
    const std::int64_t index = m_file.nextFrame(top, -pitch);
    if (index < 0) {
        delete image;
        return nullptr;
    }
    // A filter of -1 means no rescale. Otherwise the bitmap is taken out of the image and passed
    // by reference, so the input may replace it. The result is then put back into the image.
    if (m_input->getRescaleFilter() != -1) {
        FIBITMAP* owned = image->release();
        m_input->rescaleFrame(owned);
        image->setBitmap(owned);
    }
    image->setFrameNumber(static_cast<std::int32_t>(index));
    // Decoding sample 10 makes the position 11, so the next read without a seek gets sample 11.
    m_position = index + 1;
    return image;
}

QuicktimeAudioTrack::QuicktimeAudioTrack(const std::string& path, std::vector<std::int64_t> videoTimes)
    : QuicktimeTrack(2)
    , m_path(path)
    , m_videoTimes(std::move(videoTimes))
{
}

// Clears the block count, the buffered bytes and the end flag, so a reopened track starts again
// from its first block. The decoder output is set to 48000 Hz stereo, matching getSampleRate and
// getChannels.
bool QuicktimeAudioTrack::open()
{
    m_blocks = 0;
    m_pending.clear();
    m_ended = false;
    return m_file.open(m_path, av::AvFile::Audio) && m_file.setOutput(48000, 2);
}

MediaSound* QuicktimeAudioTrack::readAudio()
{
    const std::size_t blockBytes = static_cast<std::size_t>(kBlockFrames) * getBytesPerFrame();
    // Pulls decoder output until a full block is buffered or the decoder gives nothing more. A
    // count of 0 or less marks the end, and no further decoder reads are made.
    while (!m_ended && m_pending.size() < blockBytes) {
        const int got = m_file.nextAudio(m_pending);
        if (got <= 0)
            m_ended = true;
    }
    if (m_pending.empty())
        return nullptr;
    // The last block may be short. For example, if 100000 bytes are left, one block of 100000
    // bytes (25000 frames) is returned, and the next call returns null.
    const std::size_t take = std::min(blockBytes, m_pending.size());
    auto* sample = new MediaSample(static_cast<std::int32_t>(take));
    if (!sample->getData()) {
        delete sample;
        return nullptr;
    }
    std::memcpy(sample->getData(), m_pending.data(), take);
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(take));
    auto* sound = new MediaSound;
    sound->setSample(sample);
    // The position is counted in frames from the start: block 3 starts at frame 144000.
    sound->setPosition(static_cast<std::int32_t>(m_blocks * kBlockFrames));
    ++m_blocks;
    return sound;
}

QuicktimeInput::QuicktimeInput(const ax::String& path)
{
    if (!quicktimeAvailable()) {
        setError("movies cannot be decoded on this machine");
        return;
    }
    std::string name = ax::toUtf8(path);
    // Project files written on Windows name movies with backslashes.
    if (!std::filesystem::exists(name) && name.find('\\') != std::string::npos)
        std::replace(name.begin(), name.end(), '\\', '/');

    // The video track keeps this input so it can apply the input's rescale settings to each frame
    // it decodes.
    auto video = std::make_unique<QuicktimeVideoTrack>(this, name);
    std::string videoError;
    if (video->open()) {
        m_videoTracks.push_back(std::move(video));
        m_videoTrack = 0;
    } else {
        videoError = video->error();
    }
    // The sound track receives the video's sample times, or an empty list when the video did not
    // open.
    auto audio = std::make_unique<QuicktimeAudioTrack>(
        name, m_videoTracks.empty() ? std::vector<std::int64_t>() : m_videoTracks.front()->getSampleTimes());
    // A sound track that fails to open alongside a working video is dropped without an error.
    if (audio->open()) {
        m_audioTracks.push_back(std::move(audio));
        m_audioTrack = 0;
    } else if (m_videoTracks.empty()) {
        // Neither track: the movie itself could not be read. The video track's reason is
        // the telling one unless the file has no video at all.
        const std::string audioError = audio->error();
        setError(videoError.find("has no video") != std::string::npos ? audioError : videoError);
        rLog(qtLog, "cannot open %s: %s", name.c_str(), getError().c_str());
        return;
    }
    m_tracksScanned = true;
    m_open = true;
}

QuicktimeInput::~QuicktimeInput() = default;

bool QuicktimeInput::getAudioFormat(MediaSoundFormat& out)
{
    if (!m_open || !hasAudio())
        return false;
    auto* format = static_cast<WaveFormat*>(std::calloc(1, sizeof(WaveFormat)));
    if (!format)
        return false;
    const QuicktimeAudioTrack* track = m_audioTracks.front().get();
    format->formatTag = 1;
    format->channels = static_cast<std::uint16_t>(track->getChannels());
    format->bitsPerSample = static_cast<std::uint16_t>(track->getBitsPerChannel());
    format->samplesPerSec = static_cast<std::uint32_t>(track->getSampleRate());
    // Integer PCM (tag 1): with 2 channels of 16 bits, blockAlign is 4 and avgBytesPerSec is 48000
    // * 4 = 192000.
    format->blockAlign = static_cast<std::uint16_t>(format->channels * format->bitsPerSample / 8);
    format->avgBytesPerSec = format->samplesPerSec * format->blockAlign;
    format->extraSize = 0;
    out.setFormat(format, true);
    return true;
}

MediaSound* QuicktimeInput::readAudio(bool restart)
{
    if (!hasAudio())
        return nullptr;
    // A caller asking for the first block gets the first block, not the next one.
    if (restart && m_audioTracks.front()->getBlockCount() > 0 && !m_audioTracks.front()->open()) {
        setError("cannot read the sound again: " + m_audioTracks.front()->error());
        return nullptr;
    }
    // The track is reopened only when a block was already handed out. Without restart, each call
    // gets the block after the last one.
    return m_audioTracks.front()->readAudio();
}

MediaImage* QuicktimeInput::readFrame()
{
    if (!m_open || !hasVideo()) {
        setError("the movie has no video to read");
        return nullptr;
    }
    MediaImage* image = m_videoTracks.front()->readFrame();
    // A null frame leaves the decoder's reason as the input's error.
    if (!image)
        setError("cannot read the frame: " + m_videoTracks.front()->error());
    return image;
}

std::int32_t QuicktimeInput::_getFrameCount()
{
    return hasVideo() ? m_videoTracks.front()->getSampleCount() : 0;
}

std::int32_t QuicktimeInput::_getHeight()
{
    return hasVideo() ? m_videoTracks.front()->getHeight() : 0;
}

std::int32_t QuicktimeInput::_getWidth()
{
    return hasVideo() ? m_videoTracks.front()->getWidth() : 0;
}

std::int32_t QuicktimeInput::seek(std::int32_t n)
{
    if (hasVideo())
        m_videoTracks.front()->seek(n);
    // Returns n as given, even without video. The decoder only moves on the next readFrame.
    return n;
}

} // namespace media
