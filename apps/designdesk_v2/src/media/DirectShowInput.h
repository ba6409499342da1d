#pragma once
// Video and audio clips decoded through a playback graph whose renderers are replaced by
// sample grabbers and null renderers. The graph's streaming thread hands each decoded
// sample to a grabber callback and then waits until the reader asks for the next one, so
// frames are pulled one at a time.

#include "media/Event.h"
#include "media/MediaInput.h"

#include "platform/av/FilterGraph.h"

#include <atomic>
#include <cstdint>

namespace media {

class DirectShowInput;

class DirectShowGrabber : public av::SampleGrabberCallback {
public:
    explicit DirectShowGrabber(DirectShowInput* input)
        : m_input(input)
    {
    }
    av::Result QueryInterface(av::InterfaceId id, void** out) override;
    std::uint32_t AddRef() override { return ++m_refCount; }
    std::uint32_t Release() override;
    av::Result BufferCB(double, std::uint8_t*, std::int32_t) override { return av::kFail; }

protected:
    ~DirectShowGrabber() override = default;

    std::uint32_t m_refCount = 0;
    DirectShowInput* m_input;
};

class DirectShowVideoGrabber : public DirectShowGrabber {
public:
    using DirectShowGrabber::DirectShowGrabber;
    av::Result SampleCB(double time, av::MediaSample* sample) override;
};

class DirectShowAudioGrabber : public DirectShowGrabber {
public:
    using DirectShowGrabber::DirectShowGrabber;
    av::Result SampleCB(double time, av::MediaSample* sample) override;
};

class DirectShowInput : public MediaInput {
public:
    // audioMode: 0 video, 1 audio. isOpen tells whether the clip could be played.
    DirectShowInput(const ax::String& fileName, std::uint32_t videoSubtype = 0, int audioMode = 0);
    ~DirectShowInput() override;

    bool getAudioFormat(MediaSoundFormat& out) override;
    bool getImageFiles(std::int32_t, MediaFileName&) override { return false; }
    bool hasAudio() override { return m_hasAudioType; }
    bool hasVideo() override { return m_hasVideoType; }
    void setMode(std::int32_t mode) override;
    MediaSound* readAudio(bool restart) override;
    std::int32_t getSampleCount() override { return static_cast<std::int32_t>(m_sampleCount); }
    MediaImage* readFrame() override;
    std::int32_t _getFrameCount() override { return static_cast<std::int32_t>(m_frameCount); }
    std::int32_t _getHeight() override { return m_videoFormat.height; }
    std::int32_t _getWidth() override { return m_videoFormat.width; }
    std::int32_t seek(std::int32_t n) override;

    av::Result createGraph(std::uint32_t videoSubtype, int audioMode);
    bool gotoTime(std::int64_t position);
    bool waitForSample();
    bool waitForState(av::FilterGraph::State state, int timeoutMs);

    // Called by the grabbers on the streaming thread.
    void onVideoSample(MediaImage* image);
    void onAudioSample(MediaSound* sound);
    bool isStopping() const { return m_stopping.load(); }
    Event& sampleReady() { return m_sampleReady; }
    Event& continueEvent() { return m_continue; }
    const av::VideoFormat& videoFormat() const { return m_videoFormat; }
    // How many times the graph was repositioned (each gotoTime that ran it).
    int seekCount() const { return m_seekCount; }

private:
    // Waits for sample-ready in 100 ms slices; false when the graph completed first.
    bool waitReady();

    std::atomic<bool> m_stopping{false};
    bool m_needsSeek = false;
    bool m_mediaTimePositions = false;
    std::int32_t m_position = -2;
    ax::String m_fileName;
    av::FilterGraph m_graph;
    int m_audioMode;
    DirectShowAudioGrabber* m_audioGrabber;
    DirectShowVideoGrabber* m_videoGrabber;
    Event m_sampleReady;
    Event m_continue;
    bool m_hasAudioType = false;
    bool m_hasVideoType = false;
    WaveFormat m_waveFormat;
    av::VideoFormat m_videoFormat;
    std::int64_t m_sampleCount = 0;
    std::int64_t m_duration = 0;
    std::int64_t m_frameCount = 0;
    MediaImage* m_lastImage = nullptr;
    MediaSound* m_lastSound = nullptr;
    int m_seekCount = 0;
};

// The four-character code of the file's first video stream's subtype; false when the file
// cannot be read or has no video.
bool getVideoSubtype(const ax::String& fileName, std::uint32_t& subtype);
std::uint32_t getVideoFourCC(const ax::String& fileName);

} // namespace media
