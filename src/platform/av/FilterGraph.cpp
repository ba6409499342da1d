/*
 * Drives one file's playback through two AvFile decoders, one for video and one for audio, each
 * kept open only while its end is connected to a grabber. renderFile finds which streams exist,
 * the connect calls fix the delivered formats, and setTimeFormat and setPositions choose the range
 * in frames, samples or 100 ns units. run starts a thread that delivers that range to the grabber
 * callback and publishes progress in m_current under m_mutex. stop sets a flag the loops check
 * between samples and joins the thread, and positions can be changed only while stopped.
 */
#include "platform/av/FilterGraph.h"

#include <algorithm>
#include <vector>

namespace av {

FilterGraph::~FilterGraph()
{
    // Joining the streaming thread here keeps it from using the decoders or the mutex after they
    // are destroyed.
    stop();
}

Result FilterGraph::renderFile(const std::string& path)
{
    m_path = path;
    // Opening the video end tells which ends the playback has; the audio end is opened
    // when it is connected.
    const bool ok = m_video.open(path, AvFile::Video);
    m_hasVideo = m_video.fileHasVideo();
    m_hasAudio = m_video.fileHasAudio();
    // An open that fails only because the file has no video stream still succeeds: for an
    // audio-only file ok is false, m_hasVideo is false and m_hasAudio is true, so the graph
    // renders with just an audio end.
    if (!ok && (m_hasVideo || !m_hasAudio)) {
        // Not media, or a video stream that cannot be decoded: the file does not play.
        m_error = m_video.error();
        m_video.close();
        m_hasVideo = m_hasAudio = false;
        return kFail;
    }
    m_duration = m_video.duration();
    // The duration is read before this, since it is known whichever stream is decoded.
    if (!m_hasVideo)
        m_video.close();
    return kOk;
}

Result FilterGraph::connectVideoGrabber(VideoFormat& negotiated)
{
    if (!m_hasVideo)
        return kNotConnected;
    // A frame count of zero is taken to mean the video decoder was closed, for example by
    // connectVideoNull, so it is reopened from the rendered path.
    if (m_video.frameCount() == 0 && !m_video.open(m_path, AvFile::Video)) {
        m_error = m_video.error();
        return kFail;
    }
    m_videoFormat.width = m_video.width();
    m_videoFormat.height = m_video.height();
    m_videoFormat.timePerFrame = m_video.timePerFrame();
    // Frames are always 32-bit BGRA, matching the width * 4 stride streamVideo gives nextFrame.
    m_videoFormat.bitCount = 32;
    m_videoFormat.uncompressed = true;
    m_videoGrabbed = true;
    if (m_video.duration() > 0)
        m_duration = m_video.duration();
    negotiated = m_videoFormat;
    return kOk;
}

Result FilterGraph::connectVideoNull()
{
    m_videoGrabbed = false;
    m_video.close();
    return m_hasVideo ? kOk : kNotConnected;
}

Result FilterGraph::connectAudioGrabber(std::int32_t rate, AudioFormat& negotiated)
{
    if (!m_hasAudio)
        return kNotConnected;
    if (!m_audio.open(m_path, AvFile::Audio)) {
        m_error = m_audio.error();
        return kFail;
    }
    // Resampling is asked for only when a positive rate differs from the stream's; 0 or the
    // stream's own rate keeps the source format, and the channel count is always the stream's.
    if (rate > 0 && rate != m_audio.sourceRate() && !m_audio.setOutput(rate, m_audio.sourceChannels())) {
        m_error = m_audio.error();
        return kFail;
    }
    m_audioFormat.channels = m_audio.outputChannels();
    m_audioFormat.samplesPerSec = m_audio.outputRate();
    m_audioFormat.bitsPerSample = 16;
    // Two bytes per channel per sample: stereo at 48000 Hz gives blockAlign 4 and 192000 bytes per
    // second.
    m_audioFormat.blockAlign = m_audioFormat.channels * 2;
    m_audioFormat.avgBytesPerSec = m_audioFormat.blockAlign * m_audioFormat.samplesPerSec;
    m_audioGrabbed = true;
    if (m_duration <= 0 && m_audio.duration() > 0)
        m_duration = m_audio.duration();
    negotiated = m_audioFormat;
    return kOk;
}

Result FilterGraph::connectAudioNull()
{
    m_audioGrabbed = false;
    m_audio.close();
    return m_hasAudio ? kOk : kNotConnected;
}

void FilterGraph::setVideoCallback(SampleGrabberCallback* callback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_videoCallback = callback;
}

void FilterGraph::setAudioCallback(SampleGrabberCallback* callback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_audioCallback = callback;
}

SampleGrabberCallback* FilterGraph::callback(bool video)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return video ? m_videoCallback : m_audioCallback;
}

Result FilterGraph::setTimeFormat(TimeFormat format)
{
    if ((format == Frame && !m_videoGrabbed) || (format == Sample && !m_audioGrabbed))
        return kFail;
    m_timeFormat = format;
    return kOk;
}

Result FilterGraph::getDuration(std::int64_t* duration) const
{
    if (!duration)
        return kPointer;
    switch (m_timeFormat) {
    case Frame:
        *duration = m_video.frameCount();
        break;
    case Sample:
        *duration = m_audio.outputSampleCount();
        break;
    default:
        *duration = m_duration;
    }
    return kOk;
}

Result FilterGraph::setPositions(std::int64_t current, std::int64_t stop)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // stream reads the positions once when it starts, so changing them while running is refused.
    if (m_state != Stopped)
        return kFail;
    m_current = current;
    m_stop = stop;
    return kOk;
}

Result FilterGraph::getPositions(std::int64_t* current, std::int64_t* stop) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (current)
        *current = m_current;
    if (stop)
        *stop = m_stop;
    return kOk;
}

Result FilterGraph::run()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state == Running)
        return kOk;
    if (!m_videoGrabbed && !m_audioGrabbed)
        return kNotConnected;
    m_stopRequested = false;
    m_complete = false;
    m_state = Running;
    // The mutex is held here and stream locks it first, so the new thread waits until run has
    // returned.
    m_thread = std::thread([this] { stream(); });
    return kOk;
}

Result FilterGraph::stop()
{
    // The flag is set before joining so the loops stop at their next check; the mutex is not held
    // while joining because the thread locks it for every sample.
    m_stopRequested = true;
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state = Stopped;
    return kOk;
}

Result FilterGraph::getState(std::int32_t, State* state) const
{
    if (!state)
        return kPointer;
    std::lock_guard<std::mutex> lock(m_mutex);
    *state = m_state;
    return kOk;
}

void FilterGraph::stream()
{
    std::int64_t from = 0;
    std::int64_t to = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        from = m_current;
        to = m_stop;
    }
    // A run delivers one stream only: video when a video grabber is connected, otherwise audio.
    if (m_videoGrabbed) {
        if (m_timeFormat == MediaTime && m_videoFormat.timePerFrame > 0) {
            // Truncating division turns 100 ns units into frame numbers: 10000000 at 333667 per
            // frame gives frame 29. Frame and sample formats pass through unchanged.
            from /= m_videoFormat.timePerFrame;
            to /= m_videoFormat.timePerFrame;
        }
        streamVideo(from, to);
    } else {
        if (m_timeFormat == MediaTime) {
            // 5000000 in 100 ns units at 48000 Hz gives sample 24000.
            from = from * m_audioFormat.samplesPerSec / 10000000;
            to = to * m_audioFormat.samplesPerSec / 10000000;
        }
        streamAudio(from, to);
    }
    m_complete = true;
    if (m_completeNotify)
        m_completeNotify();
}

void FilterGraph::streamVideo(std::int64_t from, std::int64_t to)
{
    // The stop position is inclusive and clamped to the last frame: to 100 on a 50-frame file
    // gives last 49.
    const std::int64_t last = std::min(to, m_video.frameCount() - 1);
    if (from > last || !m_video.seekFrame(from))
        return;
    const int stride = m_videoFormat.width * 4;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(stride) * m_videoFormat.height);
    // Writing from the last row with a negative stride gives bottom-up rows: width 2 and height 3
    // give stride 8, so the top row lands at byte 16, the next at 8 and the bottom one at 0.
    std::uint8_t* topRow = buffer.data() + static_cast<std::size_t>(stride) * (m_videoFormat.height - 1);
    while (!m_stopRequested) {
        const std::int64_t index = m_video.nextFrame(topRow, -stride);
        if (index < 0 || index > last)
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_current = index;
        }
        // The callback is looked up per frame, so a setVideoCallback from another thread takes
        // effect on the next frame; with none, the frame is decoded and dropped.
        SampleGrabberCallback* cb = callback(true);
        if (!cb)
            continue;
        MediaSample sample(buffer.data(), static_cast<std::int32_t>(buffer.size()), false, index);
        cb->SampleCB(static_cast<double>(index) * m_videoFormat.timePerFrame / 1e7, &sample);
        if (index == last)
            return;
    }
}

void FilterGraph::streamAudio(std::int64_t from, std::int64_t to)
{
    // The start position is reached by decoding from the first sample and dropping samples, not by
    // seeking.
    if (!m_audio.rewindAudio())
        return;
    const std::int64_t blockAlign = m_audioFormat.blockAlign;
    std::int64_t position = 0;
    std::vector<std::uint8_t> block;
    while (!m_stopRequested && position < to) {
        block.clear();
        const int got = m_audio.nextAudio(block);
        if (got <= 0)
            return;
        std::int64_t first = position;
        std::int64_t count = got;
        position += got;
        // Samples before the start position are decoded and dropped; past the stop
        // position they are cut off.
        std::int64_t skip = 0;
        // With 1024-sample blocks and from 1500, the first block is dropped whole; in the second,
        // first is 1024 and skip is 476, so delivery starts at sample 1500 with 548 samples, skip
        // * blockAlign bytes into the block.
        if (first < from) {
            skip = std::min<std::int64_t>(from - first, count);
            first += skip;
            count -= skip;
        }
        if (first + count > to)
            count = std::max<std::int64_t>(to - first, 0);
        if (count <= 0)
            continue;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_current = first;
        }
        SampleGrabberCallback* cb = callback(false);
        if (!cb)
            continue;
        MediaSample sample(block.data() + skip * blockAlign, static_cast<std::int32_t>(count * blockAlign), false, first);
        cb->SampleCB(static_cast<double>(first) / m_audioFormat.samplesPerSec, &sample);
    }
}

bool videoSubtype(const std::string& path, std::uint32_t& fourCC)
{
    // The file is opened only to read the container's codec tag and is destroyed on return.
    AvFile file;
    if (!file.open(path, AvFile::Video))
        return false;
    fourCC = file.codecTag();
    return true;
}

} // namespace av
