#pragma once
// Writes PCM sound into a ".wav" file: a 44-byte header reserved at open, the sample
// blocks appended as they come, the real header written at close once the data size is
// known. The file is written under a temporary name and appears only when close
// succeeds; a writer dropped before close leaves any older file of that name as it was.

#include "media/MediaObject.h"
#include "media/ReplacingFile.h"

#include <cstdint>
#include <string>

namespace media {

class WavWriter {
public:
    // The data size field is 32 bits and the RIFF size adds 36 to it.
    static constexpr std::uint32_t kMaxDataSize = 0xFFFFFFFFu - 36;

    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void setFormat(const WaveFormat& format) { m_format = format; }
    // A format without a block leaves the format zero.
    void setFormat(const MediaSoundFormat& format);
    bool open(const ax::String& fileName);
    // Appends the sample's bytes (a null sample is ignored). False when nothing is open,
    // the file cannot take them, or the data would outgrow the header's 32-bit size
    // (the block is then left out and the file stays valid).
    bool write(const MediaSample* sample);
    // Writes the header and puts the file in place; false (no file, getError says why)
    // when the header or the data could not be written.
    bool close();

    std::uint32_t getDataSize() const { return m_dataSize; }
    const WaveFormat& getFormat() const { return m_format; }
    const std::string& getError() const { return m_error; }

private:
    std::uint32_t m_dataSize = 0;
    ReplacingFile m_file;
    WaveFormat m_format;
    bool m_failed = false;
    std::string m_error;
};

} // namespace media
