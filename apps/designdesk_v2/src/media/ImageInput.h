#pragma once
// Still images and image sequences (one file per frame), and clock-hand images that are
// delivered as white with the hand's shape as alpha.

#include "media/MediaInput.h"

namespace media {

class ImageInput : public MediaInput {
public:
    explicit ImageInput(const MediaFileList& files);

    bool getAudioFormat(MediaSoundFormat&) override { return false; }
    bool getImageFiles(std::int32_t index, MediaFileName& out) override;
    bool hasAudio() override { return false; }
    bool hasVideo() override { return true; }
    void setHeight(std::int32_t height) override { m_height = height; }
    void setWidth(std::int32_t width) override { m_width = width; }
    MediaSound* readAudio(bool) override { return nullptr; }
    std::int32_t getSampleCount() override { return 0; }
    // The frame at the position; the position does not advance.
    MediaImage* readFrame() override;
    std::int32_t _getFrameCount() override { return static_cast<std::int32_t>(m_files.size()); }
    std::int32_t _getHeight() override { return m_height; }
    std::int32_t _getWidth() override { return m_width; }
    std::int32_t seek(std::int32_t n) override;

protected:
    // The picture of the file at the position, rescaled; null (error set) when it cannot
    // be loaded or the position holds no file.
    FIBITMAP* loadAtPosition();

    std::int32_t m_position = -1;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    MediaFileList m_files;
};

class ClockHandInput : public ImageInput {
public:
    using ImageInput::ImageInput;

    // The hand as white with alpha: a picture without transparency gives its darkness
    // as alpha, one with an alpha channel keeps it.
    MediaImage* readFrame() override;
};

} // namespace media
