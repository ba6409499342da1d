#pragma once
// A playback graph for one file, in the shape the clip input drives it: the file is
// rendered, its video and audio ends are connected either to a sample grabber (whose
// callback receives each decoded sample on the graph's streaming thread) or to a null
// renderer (the stream is discarded), and the graph is positioned, run and stopped.
// Video samples are 32-bit BGRA with bottom-up rows; audio samples are 16-bit
// interleaved PCM. Results are 0 for success, 1 for a harmless no, negative for errors.

#include "platform/av/AvFile.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace av {

using Result = std::int32_t;
constexpr Result kOk = 0;
constexpr Result kFalse = 1;
constexpr Result kFail = -1;
constexpr Result kPointer = -2;
constexpr Result kNoInterface = -3;
constexpr Result kInvalidArg = -4;
constexpr Result kNotConnected = -5;

enum class InterfaceId { Unknown, SampleGrabberCallback };

// Reference-counted object in the shape the graph hands callbacks around.
class Unknown {
public:
    virtual Result QueryInterface(InterfaceId id, void** out) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    virtual ~Unknown() = default;
};

// One delivered sample: its data stays valid until the callback returns.
class MediaSample {
public:
    MediaSample(const std::uint8_t* data, std::int32_t length, bool preroll, std::int64_t position)
        : m_data(data)
        , m_length(length)
        , m_preroll(preroll)
        , m_position(position)
    {
    }
    const std::uint8_t* data() const { return m_data; }
    std::int32_t length() const { return m_length; }
    bool isPreroll() const { return m_preroll; }
    // Frame number (video) or first sample number (audio).
    std::int64_t position() const { return m_position; }

private:
    const std::uint8_t* m_data;
    std::int32_t m_length;
    bool m_preroll;
    std::int64_t m_position;
};

class SampleGrabberCallback : public Unknown {
public:
    // Called on the streaming thread; the graph delivers the next sample only after it returns.
    virtual Result SampleCB(double time, MediaSample* sample) = 0;
    virtual Result BufferCB(double time, std::uint8_t* buffer, std::int32_t length) = 0;
};

struct VideoFormat {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t timePerFrame = 0; // 100 ns units
    std::int32_t bitCount = 0;
    bool uncompressed = false;
};

struct AudioFormat {
    std::int32_t channels = 0;
    std::int32_t samplesPerSec = 0;
    std::int32_t bitsPerSample = 0;
    std::int32_t blockAlign = 0;
    std::int32_t avgBytesPerSec = 0;
};

class FilterGraph {
public:
    enum State { Stopped = 0, Paused = 1, Running = 2 };
    enum TimeFormat { MediaTime = 0, Frame = 1, Sample = 2 };

    FilterGraph() = default;
    ~FilterGraph();
    FilterGraph(const FilterGraph&) = delete;
    FilterGraph& operator=(const FilterGraph&) = delete;

    // Builds the default playback of the file: which of a video and an audio end exist.
    Result renderFile(const std::string& path);
    bool hasVideoRenderer() const { return m_hasVideo; }
    bool hasAudioRenderer() const { return m_hasAudio; }
    const std::string& error() const { return m_error; }

    // Video end: through a grabber (decoded, delivered) or to a null renderer (discarded).
    Result connectVideoGrabber(VideoFormat& negotiated);
    Result connectVideoNull();
    // Audio end: through a grabber at the requested rate (0 keeps the stream's), with the
    // stream's channel count, 16-bit.
    Result connectAudioGrabber(std::int32_t rate, AudioFormat& negotiated);
    Result connectAudioNull();
    // The grabber's callback; null stops the calls (samples are then discarded).
    void setVideoCallback(SampleGrabberCallback* callback);
    void setAudioCallback(SampleGrabberCallback* callback);

    // Frame units need a video grabber, sample units an audio grabber.
    Result setTimeFormat(TimeFormat format);
    // In the current time format.
    Result getDuration(std::int64_t* duration) const;
    Result setPositions(std::int64_t current, std::int64_t stop);
    Result getPositions(std::int64_t* current, std::int64_t* stop) const;

    Result run();
    // Stops the streaming thread; a callback still inside SampleCB must return first.
    Result stop();
    Result getState(std::int32_t waitMs, State* state) const;
    // True once the streaming thread delivered its last sample (end of stream or the stop
    // position) since the last run.
    bool isComplete() const { return m_complete.load(); }
    // Called on the streaming thread when it completes.
    void setCompleteNotify(std::function<void()> notify) { m_completeNotify = std::move(notify); }

private:
    void stream();
    void streamVideo(std::int64_t from, std::int64_t to);
    void streamAudio(std::int64_t from, std::int64_t to);
    SampleGrabberCallback* callback(bool video);

    std::string m_path;
    std::string m_error;
    bool m_hasVideo = false;
    bool m_hasAudio = false;
    std::int64_t m_duration = 0;
    AvFile m_video;
    AvFile m_audio;
    bool m_videoGrabbed = false;
    bool m_audioGrabbed = false;
    VideoFormat m_videoFormat;
    AudioFormat m_audioFormat;
    TimeFormat m_timeFormat = MediaTime;

    mutable std::mutex m_mutex;
    SampleGrabberCallback* m_videoCallback = nullptr;
    SampleGrabberCallback* m_audioCallback = nullptr;
    std::int64_t m_current = 0;
    std::int64_t m_stop = 0;
    State m_state = Stopped;
    std::thread m_thread;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_complete{false};
    std::function<void()> m_completeNotify;
};

// The four-character code of the file's first video stream (0 when its container gives
// none); false when the file cannot be read or has no video stream.
bool videoSubtype(const std::string& path, std::uint32_t& fourCC);

} // namespace av
