/*
 * Builds the input that reads a catalogue kind and the catalogue that lists its frames.
 * createInput maps each kind to an input class; clips and sounds use only the first entry of the
 * file list. createCatalog then asks the input for its frame count and makes one owned item per
 * frame, or a single sound item for the sound kinds.
 */
#include "media/DirectShowInput.h"
#include "media/ImageInput.h"
#include "media/LogoInput.h"
#include "media/MediaCatalog.h"
#include "media/MediaInput.h"
#include "media/QuicktimeInput.h"

namespace media {

MediaInput* createInput(const MediaFileList& files, int kind, bool native)
{
    switch (kind) {
    case MediaCatalog::StillImage:
    case MediaCatalog::ImageSequence:
        return new ImageInput(files);
    case MediaCatalog::ClockHands:
        return new ClockHandInput(files);
    case MediaCatalog::VlgLogo:
        return new LogoInput(files);
    case MediaCatalog::VlgClockHand:
        return new ClockHandLogoInput(files);
    case MediaCatalog::DirectShowVideo:
    case MediaCatalog::QuicktimeVideo:
    case MediaCatalog::DirectShowSound:
    case MediaCatalog::QuicktimeSound:
        // Clip and sound kinds go on to the second switch; any kind not listed gives null.
        break;
    default:
        return nullptr;
    }
    // Clips and sounds are one file.
    if (files.empty())
        return nullptr;
    const ax::String& file = files.front().source;
    switch (kind) {
    case MediaCatalog::DirectShowVideo: {
        std::uint32_t subtype = 0;
        // The video subtype is looked up only for native reading; otherwise 0 is passed.
        if (native)
            getVideoSubtype(file, subtype);
        return new DirectShowInput(file, subtype, 0);
    }
    case MediaCatalog::DirectShowSound: {
        auto* input = new DirectShowInput(file, 0, 1);
        input->setMode(MediaInput::Audio);
        return input;
    }
    case MediaCatalog::QuicktimeVideo:
        return new QuicktimeInput(file);
    // Only QuicktimeSound reaches this default, because every other kind has already returned.
    default: {
        auto* input = new QuicktimeInput(file);
        input->setMode(MediaInput::Audio);
        return input;
    }
    }
}

MediaCatalog* createCatalog(const MediaFileList& files, int kind, MediaInput* input)
{
    // The catalogue owns the items added here and deletes them when it is cleared.
    auto* catalog = new MediaCatalog(kind, true);
    if (kind == MediaCatalog::DirectShowSound || kind == MediaCatalog::QuicktimeSound) {
        auto* sound = new MediaSound(files.empty() ? MediaFileName() : files.front());
        sound->setFrameNumber(0);
        catalog->addItem(sound);
        return catalog;
    }
    // Without an input, no images are listed.
    const std::int32_t count = input ? input->getFrameCount() : 0;
    const bool oneFile = files.size() == 1;
    for (std::int32_t i = 0; i < count; ++i) {
        // A list shorter than the frames gives the frames past its end no files.
        const std::size_t j = oneFile ? 0 : static_cast<std::size_t>(i);
        auto* image = new MediaImage(j < files.size() ? files[j] : MediaFileName());
        image->setFrameNumber(i);
        catalog->addItem(image);
    }
    return catalog;
}

} // namespace media
