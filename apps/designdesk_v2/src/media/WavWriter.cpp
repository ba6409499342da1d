/*
 * Builds a RIFF wave file through ReplacingFile. open reserves 44 zero bytes; write appends sample
 * bytes and adds them to m_dataSize; close seeks back, fills in the header from the stored format
 * and that count, and commits. A failed write sets m_failed, so close abandons the file instead of
 * committing. The destructor abandons any file that was not committed.
 */
#include "media/WavWriter.h"

#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

#include <cstring>

namespace media {

namespace {

rlog::RLogChannel* wavLog = RLOG_CHANNEL("debug/media/wav");

// Little-endian, as RIFF fields are: put16(p, 0x0102) stores 0x02 and then 0x01.
void put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

WavWriter::~WavWriter()
{
    m_file.abandon();
}

void WavWriter::setFormat(const MediaSoundFormat& format)
{
    m_format = format.getFormat() ? *format.getFormat() : WaveFormat();
}

bool WavWriter::open(const ax::String& fileName)
{
    m_dataSize = 0;
    m_failed = false;
    m_error.clear();
    if (!m_file.open(ax::toUtf8(fileName))) {
        m_error = m_file.error();
        rLog(wavLog, "%s", m_error.c_str());
        return false;
    }
    // A placeholder for the header, whose size fields are only known at close.
    const std::uint8_t zeros[44] = {};
    if (std::fwrite(zeros, 1, sizeof zeros, m_file.file()) != sizeof zeros) {
        m_error = "cannot write '" + m_file.target() + "'";
        m_file.abandon();
        return false;
    }
    return true;
}

bool WavWriter::write(const MediaSample* sample)
{
    if (!sample)
        return true;
    if (!m_file.isOpen())
        return false;
    const std::int32_t size = sample->getSize();
    if (size <= 0 || !sample->getData())
        return true;
    // The sum is computed in 64 bits so it cannot wrap. For example, with 4294967000 bytes already
    // written, a 300-byte block exceeds kMaxDataSize (4294967259) and is refused. m_failed is not
    // set, so close still writes a valid file.
    if (static_cast<std::uint64_t>(m_dataSize) + static_cast<std::uint32_t>(size) > kMaxDataSize) {
        m_error = "sound too long for a wave file; block of " + std::to_string(size) + " bytes left out";
        rLog(wavLog, "%s", m_error.c_str());
        return false;
    }
    if (std::fwrite(sample->getData(), 1, static_cast<std::size_t>(size), m_file.file()) != static_cast<std::size_t>(size)) {
        // A short write marks the file as broken, so close abandons it rather than commit a
        // truncated data chunk.
        m_failed = true;
        m_error = "cannot write '" + m_file.target() + "'";
        rLog(wavLog, "%s", m_error.c_str());
        return false;
    }
    m_dataSize += static_cast<std::uint32_t>(size);
    return true;
}

bool WavWriter::close()
{
    if (!m_file.isOpen())
        return false;
    std::uint8_t header[44];
    std::memcpy(header, "RIFF", 4);
    // The RIFF size covers everything after its own 8 bytes: 36 header bytes plus the data. For
    // example, 192000 data bytes give 192036.
    put32(header + 4, m_dataSize + 36);
    std::memcpy(header + 8, "WAVE", 4);
    std::memcpy(header + 12, "fmt ", 4);
    put32(header + 16, 16);
    // Only the 16 bytes up to the bits per sample: the extra size is not part of a PCM
    // "fmt " chunk of size 16.
    put16(header + 20, m_format.formatTag);
    put16(header + 22, m_format.channels);
    put32(header + 24, m_format.samplesPerSec);
    put32(header + 28, m_format.avgBytesPerSec);
    put16(header + 32, m_format.blockAlign);
    put16(header + 34, m_format.bitsPerSample);
    std::memcpy(header + 36, "data", 4);
    put32(header + 40, m_dataSize);

    std::FILE* f = m_file.file();
    // After a failed write, seek or header write, the temporary file is abandoned. An error
    // message already set by write is kept.
    if (m_failed || std::fseek(f, 0, SEEK_SET) != 0 || std::fwrite(header, 1, sizeof header, f) != sizeof header) {
        if (m_error.empty())
            m_error = "cannot write the header of '" + m_file.target() + "'";
        rLog(wavLog, "%s", m_error.c_str());
        m_file.abandon();
        return false;
    }
    if (!m_file.commit()) {
        m_error = m_file.error();
        rLog(wavLog, "%s", m_error.c_str());
        return false;
    }
    return true;
}

} // namespace media
