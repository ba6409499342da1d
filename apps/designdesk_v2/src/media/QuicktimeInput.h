#pragma once
// Movies decoded track by track: the first video track delivers 32-bit frames by sample
// number (a seek decodes from the sync sample before the target), the first sound track
// is extracted as 48 kHz 16-bit stereo PCM in blocks of one second.

#include "media/MediaInput.h"

#include "platform/av/AvFile.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace media {

class QuicktimeInput;

class QuicktimeTrack {
public:
    explicit QuicktimeTrack(std::int32_t trackNumber)
        : m_trackNumber(trackNumber)
    {
    }
    virtual ~QuicktimeTrack() = default;
    virtual bool open() { return true; }

    std::int32_t getTrackNumber() const { return m_trackNumber; }
    std::int32_t getRateNumerator() const { return m_rateNumerator; }
    std::int32_t getRateDenominator() const { return m_rateDenominator; }

protected:
    std::int32_t m_trackNumber;
    std::int32_t m_rateNumerator = 1;
    std::int32_t m_rateDenominator = 25;
    double m_time = -1.0;
};

class QuicktimeVideoTrack : public QuicktimeTrack {
public:
    QuicktimeVideoTrack(QuicktimeInput* input, const std::string& path);
    bool open() override;

    std::int32_t getWidth() const { return m_width; }
    std::int32_t getHeight() const { return m_height; }
    std::int32_t getSampleCount() const { return static_cast<std::int32_t>(m_sampleTimes.size()); }
    // Display time of each sample in 100 ns units.
    const std::vector<std::int64_t>& getSampleTimes() const { return m_sampleTimes; }
    std::int64_t getFrameDuration() const { return m_frameDuration; }
    void seek(std::int64_t n);
    // The frame at the position (owned by the caller); the position then advances. Null
    // past the last sample or when the sample cannot be decoded.
    MediaImage* readFrame();
    const std::string& error() const { return m_file.error(); }

private:
    QuicktimeInput* m_input;
    std::string m_path;
    av::AvFile m_file;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::vector<std::int64_t> m_sampleTimes;
    std::int64_t m_frameDuration = 0;
    std::int64_t m_position = 0;
    std::int64_t m_requested = 0;
    bool m_needsSeek = false;
};

class QuicktimeAudioTrack : public QuicktimeTrack {
public:
    QuicktimeAudioTrack(const std::string& path, std::vector<std::int64_t> videoTimes);
    bool open() override;

    std::int32_t getChannels() const { return 2; }
    std::int32_t getBitsPerChannel() const { return 16; }
    double getSampleRate() const { return 48000.0; }
    std::int32_t getBytesPerFrame() const { return 4; }
    // The next block of at most one second; null after the last one.
    MediaSound* readAudio();
    std::int64_t getBlockCount() const { return m_blocks; }
    const std::string& error() const { return m_file.error(); }

private:
    std::string m_path;
    av::AvFile m_file;
    std::vector<std::uint8_t> m_pending;
    std::int64_t m_blocks = 0;
    bool m_ended = false;
    std::vector<std::int64_t> m_videoTimes;
};

class QuicktimeInput : public MediaInput {
public:
    explicit QuicktimeInput(const ax::String& path);
    ~QuicktimeInput() override;

    bool getAudioFormat(MediaSoundFormat& out) override;
    bool getImageFiles(std::int32_t, MediaFileName&) override { return false; }
    bool hasAudio() override { return m_audioTrack != -1 && !m_audioTracks.empty(); }
    bool hasVideo() override { return m_videoTrack != -1 && !m_videoTracks.empty(); }
    void setHeight(std::int32_t) override {}
    void setWidth(std::int32_t) override {}
    MediaSound* readAudio(bool restart) override;
    std::int32_t getSampleCount() override { return 0; }
    MediaImage* readFrame() override;
    std::int32_t _getFrameCount() override;
    std::int32_t _getHeight() override;
    std::int32_t _getWidth() override;
    std::int32_t seek(std::int32_t n) override;

    QuicktimeVideoTrack* videoTrack() { return hasVideo() ? m_videoTracks.front().get() : nullptr; }
    QuicktimeAudioTrack* audioTrack() { return hasAudio() ? m_audioTracks.front().get() : nullptr; }
    // Applies the input's rescale settings to a frame a track decoded.
    void rescaleFrame(FIBITMAP*& bitmap) { applyRescale(bitmap); }

private:
    std::int32_t m_audioTrack = -1;
    std::int32_t m_videoTrack = -1;
    std::vector<std::unique_ptr<QuicktimeAudioTrack>> m_audioTracks;
    std::vector<std::unique_ptr<QuicktimeVideoTrack>> m_videoTracks;
    bool m_tracksScanned = false;
    std::int64_t m_duration = 0;
};

// True when movies can be decoded on this machine.
bool quicktimeAvailable();

} // namespace media
