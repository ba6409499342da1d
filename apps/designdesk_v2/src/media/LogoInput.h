#pragma once
// Frames of compiled Vlg logos, and the clock-hand image a compiled analogue-clock logo
// carries.

#include "media/MediaInput.h"

#include "vlg/ColourConv.h"
#include "vlg/Vlg.h"

#include <fstream>

namespace media {

class LogoInput : public MediaInput {
public:
    // Opens the first file of the list; the input is open when the file reads as a logo.
    explicit LogoInput(const MediaFileList& files);
    ~LogoInput() override;

    bool getAudioFormat(MediaSoundFormat&) override { return false; }
    bool getImageFiles(std::int32_t, MediaFileName&) override { return false; }
    bool hasAudio() override { return false; }
    bool hasVideo() override { return true; }
    MediaSound* readAudio(bool) override { return nullptr; }
    std::int32_t getSampleCount() override { return 0; }
    // The frame at the position, through the BT.601 matrix for YCbCr logos.
    MediaImage* readFrame() override;
    std::int32_t _getFrameCount() override;
    std::int32_t _getHeight() override { return m_vlg.getHeight(); }
    std::int32_t _getWidth() override { return m_vlg.getWidth(); }
    std::int32_t seek(std::int32_t n) override;

private:
    std::int32_t m_position = -1;
    ax::Smpte125m m_converter;
    vlg::Vlg m_vlg;
    std::ifstream m_stream;
    MediaFileList m_files;
};

class ClockHandLogoInput : public MediaInput {
public:
    explicit ClockHandLogoInput(const MediaFileList& files);
    ~ClockHandLogoInput() override;

    bool getAudioFormat(MediaSoundFormat&) override { return false; }
    bool getImageFiles(std::int32_t, MediaFileName&) override { return false; }
    bool hasAudio() override { return false; }
    bool hasVideo() override { return true; }
    MediaSound* readAudio(bool) override { return nullptr; }
    std::int32_t getSampleCount() override { return 0; }
    // The hand image of the hand index, white with the hand as alpha.
    MediaImage* readFrame() override;
    std::int32_t _getFrameCount() override { return 1; }
    std::int32_t _getHeight() override { return m_height; }
    std::int32_t _getWidth() override { return m_width; }
    std::int32_t seek(std::int32_t n) override;

    // Which of the logo's hand images the frame shows. It starts at -1, which names no
    // image: frames then fail with an error until a caller chooses one.
    void setHandIndex(std::int32_t index) { m_handIndex = index; }
    std::int32_t getHandIndex() const { return m_handIndex; }

private:
    std::int32_t m_position = -1;
    vlg::Vlg m_vlg;
    std::ifstream m_stream;
    MediaFileList m_files;
    std::int32_t m_height = 0;
    std::int32_t m_width = 0;
    std::int32_t m_handIndex = -1;
};

} // namespace media
