/*
 * Logo inputs open the first listed file once, in the constructor, and keep the stream open so the
 * Vlg reader can fetch frames from it on demand. A failed open leaves the input closed with its
 * error set, and every later read returns null. The clock-hand input reads one hand image, chosen
 * by index, instead of a frame chosen by position. It learns its size from the image it reads.
 */
#include "media/LogoInput.h"

#include <FreeImage.h>

namespace media {

namespace {

// Opens the first file and reads it as a logo; the reason is left in error on failure.
bool openLogo(const MediaFileList& files, std::ifstream& stream, vlg::Vlg& reader, std::string& error)
{
    if (files.empty()) {
        error = "no logo file given";
        return false;
    }
    const std::string name = ax::toUtf8(files.front().source);
    stream.open(name, std::ios::binary | std::ios::in);
    if (!stream.is_open()) {
        error = "cannot open logo '" + name + "'";
        return false;
    }
    if (!reader.read(stream)) {
        error = "cannot read logo '" + name + "': " + reader.error();
        return false;
    }
    return true;
}

} // namespace

LogoInput::LogoInput(const MediaFileList& files)
    : m_vlg(vlg::Vlg::DefaultCrawlEntries)
    , m_files(files)
{
    std::string error;
    // The stream stays open for the input's lifetime because readFrame reads from it.
    m_open = openLogo(files, m_stream, m_vlg, error);
    if (!m_open)
        setError(error);
}

LogoInput::~LogoInput()
{
    clear();
}

std::int32_t LogoInput::_getFrameCount()
{
    const std::uint32_t count = m_vlg.getFrameCount();
    // The logo's unsigned count is clamped to the signed range. Example: 0x80000000 frames are
    // reported as 0x7FFFFFFF.
    return count > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int32_t>(count);
}

std::int32_t LogoInput::seek(std::int32_t n)
{
    m_position = n;
    return n;
}

MediaImage* LogoInput::readFrame()
{
    if (!m_open)
        return nullptr; // the error says why it could not be opened
    // A negative position would become a huge unsigned frame number in the cast below, so it is
    // refused here; the upper bound is left to the Vlg reader.
    if (m_position < 0) {
        setError("no logo frame at " + std::to_string(m_position));
        return nullptr;
    }
    FIBITMAP* bitmap = nullptr;
    if (!m_vlg.readFrame(m_stream, bitmap, static_cast<std::uint32_t>(m_position), m_converter)) {
        // The reader may have allocated a bitmap before failing, so it is freed here.
        if (bitmap)
            FreeImage_Unload(bitmap);
        setError("logo frame " + std::to_string(m_position) + ": " + m_vlg.error());
        return nullptr;
    }
    applyRescale(bitmap);
    auto* image = new MediaImage;
    image->setBitmap(bitmap);
    image->setFrameNumber(m_position);
    return image;
}

ClockHandLogoInput::ClockHandLogoInput(const MediaFileList& files)
    : m_files(files)
{
    std::string error;
    m_open = openLogo(files, m_stream, m_vlg, error);
    if (!m_open)
        setError(error);
}

ClockHandLogoInput::~ClockHandLogoInput()
{
    clear();
}

std::int32_t ClockHandLogoInput::seek(std::int32_t n)
{
    m_position = n;
    return n;
}

MediaImage* ClockHandLogoInput::readFrame()
{
    if (!m_open)
        return nullptr; // the error says why it could not be opened
    FIBITMAP* bitmap = nullptr;
    // The hand index, not the position, picks the image; the position only numbers the frame.
    if (!m_vlg.readHandImage(m_stream, bitmap, m_handIndex)) {
        if (bitmap)
            FreeImage_Unload(bitmap);
        setError("clock hand: " + m_vlg.error());
        return nullptr;
    }
    applyRescale(bitmap);
    // Width and height come from the last hand image read, so they report 0 until a frame has been
    // read.
    m_width = static_cast<std::int32_t>(FreeImage_GetWidth(bitmap));
    m_height = static_cast<std::int32_t>(FreeImage_GetHeight(bitmap));
    auto* image = new MediaImage;
    image->setBitmap(bitmap);
    image->setFrameNumber(m_position);
    return image;
}

} // namespace media
