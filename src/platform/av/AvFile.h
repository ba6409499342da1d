#pragma once
// One media file opened for decoding one stream: the frames of its first video stream in
// display order (as 32-bit BGRA rows), or the samples of its first audio stream as
// interleaved 16-bit PCM at a chosen rate. The video stream's packets are indexed when the
// file opens, so the frame count is exact and frame n is found by its time stamp, not
// guessed from the frame rate.

#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

namespace av {

class AvFile {
public:
    enum Stream { Video = 0, Audio = 1 };

    AvFile() = default;
    ~AvFile();
    AvFile(const AvFile&) = delete;
    AvFile& operator=(const AvFile&) = delete;

    // Opens the file for decoding the given stream. False (error() says why) when the file
    // cannot be read, is not media, has no such stream or no decoder for it.
    bool open(const std::string& path, Stream stream);
    void close();
    const std::string& error() const { return m_error; }

    // What the file holds, known after open whichever stream is decoded.
    bool fileHasVideo() const { return m_fileHasVideo; }
    bool fileHasAudio() const { return m_fileHasAudio; }
    // Duration of the file in 100 ns units.
    std::int64_t duration() const { return m_duration; }

    // Video (open with Video).
    int width() const { return m_width; }
    int height() const { return m_height; }
    std::int64_t frameCount() const { return static_cast<std::int64_t>(m_frameTimes.size()); }
    // Display time of every frame in 100 ns units from the stream's start, in display order.
    std::vector<std::int64_t> frameTimes() const;
    // 100 ns per frame, from the stream's average rate (else from duration / count).
    std::int64_t timePerFrame() const { return m_timePerFrame; }
    bool isKeyFrame(std::int64_t frame) const;
    // The four-character code the container gives the video stream, 0 when none.
    std::uint32_t codecTag() const { return m_codecTag; }
    // Makes frame n the next frame nextFrame delivers; decoding restarts at the key frame
    // before it. False past the end or when the file cannot seek.
    bool seekFrame(std::int64_t n);
    // Decodes the next frame in display order into dst (height rows of width BGRA pixels,
    // each row stride bytes after the previous; a negative stride writes bottom-up).
    // Frames before the seek target are decoded and dropped. Returns the frame's number,
    // -1 at the end or on a decoding error (error() then says which).
    std::int64_t nextFrame(std::uint8_t* dst, int stride);

    // Audio (open with Audio).
    int sourceRate() const { return m_sourceRate; }
    int sourceChannels() const { return m_sourceChannels; }
    // Samples per channel of the stream at its own rate.
    std::int64_t sourceSampleCount() const { return m_sourceSamples; }
    // Sets the delivered format (16-bit interleaved); false when the resampler refuses it.
    bool setOutput(int rate, int channels);
    int outputRate() const { return m_outRate; }
    int outputChannels() const { return m_outChannels; }
    std::int64_t outputSampleCount() const;
    // Back to the first sample.
    bool rewindAudio();
    // Appends the next decoded block to out; returns the samples per channel appended,
    // 0 at the end, -1 on an error.
    int nextAudio(std::vector<std::uint8_t>& out);

    // True when this build can decode at all (the libraries are present and answer).
    static bool available();

private:
    bool fail(const std::string& message);
    bool indexStream();
    bool rewind(std::int64_t timestamp);
    // Reads packets of the chosen stream into the decoder until it has a frame in m_frame.
    // 1 frame ready, 0 end, -1 error.
    int decodeNext();
    std::int64_t frameIndexOf(std::int64_t pts) const;

    std::string m_error;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_sws = nullptr;
    SwrContext* m_swr = nullptr;
    int m_streamIndex = -1;
    Stream m_stream = Video;
    bool m_fileHasVideo = false;
    bool m_fileHasAudio = false;
    bool m_drained = false;
    bool m_flushedResampler = false;
    std::int64_t m_duration = 0;

    int m_width = 0;
    int m_height = 0;
    std::uint32_t m_codecTag = 0;
    std::int64_t m_timePerFrame = 0;
    std::int64_t m_startPts = 0;
    // Sorted presentation stamps of the video packets (stream time base) and key flags.
    std::vector<std::int64_t> m_frameTimes;
    std::vector<bool> m_keyFrames;
    std::int64_t m_nextFrame = 0;
    std::int64_t m_seekTarget = -1;
    bool m_seekRetried = false;
    int m_swsFormat = -1;

    int m_sourceRate = 0;
    int m_sourceChannels = 0;
    std::int64_t m_sourceSamples = 0;
    int m_outRate = 0;
    int m_outChannels = 0;
};

} // namespace av
