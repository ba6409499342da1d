/*
 * Pulls decoded video frames or audio blocks out of a media file one at a time by running a filter
 * graph whose grabber callbacks pass each sample across threads. On the streaming thread a grabber
 * copies the sample into a MediaImage or MediaSound, hands it to onVideoSample or onAudioSample,
 * signals sampleReady and then blocks on continueEvent until the reader asks for more or a stop is
 * underway. On the reader's side, readFrame and readAudio either reposition through gotoTime
 * (stop, set positions, reset events, run) or release the blocked callback through waitForSample,
 * then take whatever m_lastImage or m_lastSound holds. Reads do nothing useful unless the
 * constructor reached m_open.
 */
#include "media/DirectShowInput.h"

#include <FreeImage.h>
#include <rlog/RLogChannel.h>
#include <rlog/rlog.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace media {

namespace {

rlog::RLogChannel* dsLog = RLOG_CHANNEL("debug/media/directshow");

} // namespace

// Answers for the base and the callback interface alike with the same SampleGrabberCallback
// pointer; each success adds a reference the caller must release, and any other id clears *out.
av::Result DirectShowGrabber::QueryInterface(av::InterfaceId id, void** out)
{
    if (!out)
        return av::kPointer;
    if (id == av::InterfaceId::Unknown || id == av::InterfaceId::SampleGrabberCallback) {
        *out = static_cast<av::SampleGrabberCallback*>(this);
        AddRef();
        return av::kOk;
    }
    *out = nullptr;
    return av::kNoInterface;
}

// The new count is kept in a local so it can still be returned after delete this.
std::uint32_t DirectShowGrabber::Release()
{
    const std::uint32_t count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

// Runs on the graph's streaming thread. Preroll samples are declined with kFalse without waking
// the reader; a compressed format yields no image, but the reader is still woken and the thread
// still waits.
av::Result DirectShowVideoGrabber::SampleCB(double, av::MediaSample* sample)
{
    if (!sample)
        return av::kInvalidArg;
    if (sample->isPreroll())
        return av::kFalse;
    const av::VideoFormat& format = m_input->videoFormat();
    if (format.uncompressed) {
        auto* image = new MediaImage;
        FIBITMAP* bitmap = image->allocate(format.width, format.height);
        // Example: 640x480 needs 640*4*480 = 1,228,800 bytes; a shorter sample or a bitmap whose
        // rows are padded drops the frame.
        const std::size_t bytes = static_cast<std::size_t>(format.width) * 4 * format.height;
        // Both sides hold bottom-up rows of 32-bit pixels without padding.
        if (bitmap && FreeImage_GetPitch(bitmap) == static_cast<unsigned>(format.width) * 4 &&
            static_cast<std::size_t>(sample->length()) >= bytes) {
            std::memcpy(FreeImage_GetBits(bitmap), sample->data(), bytes);
            // The sample's position becomes the frame number, cut to 32 bits.
            image->setFrameNumber(static_cast<std::int32_t>(sample->position()));
            // Ownership passes to the input, which keeps it as m_lastImage until a read takes it.
            m_input->onVideoSample(image);
        } else {
            // The reader then finds no image for this sample and reports it as a missing frame.
            delete image;
        }
    }
    // Wakes the reader, then holds the streaming thread in 100 ms slices until the reader signals
    // continue or the input is stopping; this hold is what keeps delivery to one frame per read.
    m_input->sampleReady().signal();
    while (!m_input->continueEvent().wait(100) && !m_input->isStopping()) {
    }
    return av::kOk;
}

// Copies the whole buffer, whatever its length, into a new MediaSound and hands it over; the wait
// that follows holds the streaming thread just as the video grabber does, in 60 ms slices.
av::Result DirectShowAudioGrabber::SampleCB(double, av::MediaSample* sample)
{
    if (!sample)
        return av::kInvalidArg;
    if (sample->isPreroll())
        return av::kFalse;
    auto* sound = new MediaSound;
    auto* data = new MediaSample(sample->length());
    // A zero-length sample or a failed allocation leaves the block uncopied but it is still
    // delivered.
    if (sample->length() > 0 && data->getData())
        std::memcpy(data->getData(), sample->data(), static_cast<std::size_t>(sample->length()));
    sound->setSample(data);
    sound->setPosition(static_cast<std::int32_t>(sample->position()));
    m_input->onAudioSample(sound);
    m_input->sampleReady().signal();
    while (!m_input->continueEvent().wait(60) && !m_input->isStopping()) {
    }
    return av::kOk;
}

DirectShowInput::DirectShowInput(const ax::String& fileName, std::uint32_t videoSubtype, int audioMode)
    : m_fileName(fileName)
    , m_audioMode(audioMode)
    , m_audioGrabber(new DirectShowAudioGrabber(this))
    , m_videoGrabber(new DirectShowVideoGrabber(this))
{
    // Each grabber starts at a reference count of zero, so these calls give the input the
    // references it drops in the destructor.
    m_audioGrabber->AddRef();
    m_videoGrabber->AddRef();
    // A completed graph wakes the reader, which then finds no sample.
    m_graph.setCompleteNotify([this] { m_sampleReady.signal(); });

    // On any failure the object stays not open; an error already set by createGraph is kept
    // because it is more precise.
    if (createGraph(videoSubtype, audioMode) != av::kOk) {
        if (getError().empty())
            setError("cannot play " + ax::toUtf8(fileName));
        return;
    }
    m_graph.getDuration(&m_duration);
    if (audioMode == 0) {
        if (!m_hasVideoType) {
            setError("no video stream in " + ax::toUtf8(fileName));
            return;
        }
        // Frame positions are preferred; if the graph refuses that format, positions stay in media
        // time and the count is estimated, e.g. a duration of 100,000,000 with 400,000 per frame
        // gives 250 frames.
        if (m_graph.setTimeFormat(av::FilterGraph::Frame) == av::kOk) {
            m_graph.getDuration(&m_frameCount);
        } else {
            m_mediaTimePositions = true;
            m_frameCount = m_videoFormat.timePerFrame > 0 ? m_duration / m_videoFormat.timePerFrame : 0;
        }
    } else {
        if (!m_hasAudioType || m_waveFormat.samplesPerSec == 0) {
            setError("no audio stream in " + ax::toUtf8(fileName));
            return;
        }
        if (m_graph.setTimeFormat(av::FilterGraph::Sample) == av::kOk) {
            m_graph.getDuration(&m_sampleCount);
        } else {
            m_mediaTimePositions = true;
            // Example: a duration of 50,000,000 at 48,000 samples per second gives 50,000,000 *
            // 48,000 / 10,000,000 = 240,000 samples.
            m_sampleCount = m_duration * m_waveFormat.samplesPerSec / 10000000;
        }
    }
    // Attaches the grabber that matches the mode MediaInput currently holds.
    setMode(m_mode);
    m_open = true;
}

DirectShowInput::~DirectShowInput()
{
    av::FilterGraph::State state;
    // Setting m_stopping and signalling continue lets a callback blocked in SampleCB leave its
    // wait so the graph can reach Stopped.
    if (m_graph.getState(200, &state) == av::kOk) {
        m_stopping = true;
        m_continue.signal();
        m_graph.stop();
        waitForState(av::FilterGraph::Stopped, 4000);
    }
    // Callbacks are detached before the grabbers lose the input's references.
    m_graph.setVideoCallback(nullptr);
    m_graph.setAudioCallback(nullptr);
    m_videoGrabber->Release();
    m_audioGrabber->Release();
    // Any sample the streaming thread delivered but no read took is freed here.
    delete m_lastImage;
    delete m_lastSound;
}

// Renders the file, then reroutes its streams: in video mode the video goes to the grabber and any
// audio to a null renderer; in audio mode the reverse.
av::Result DirectShowInput::createGraph(std::uint32_t, int audioMode)
{
    av::Result r = m_graph.renderFile(ax::toUtf8(m_fileName));
    if (r != av::kOk) {
        setError("cannot open " + ax::toUtf8(m_fileName) + ": " + m_graph.error());
        return r;
    }
    // A sound file has no video end; only a clip opened for its pictures needs one.
    if (!m_graph.hasVideoRenderer() && audioMode == 0) {
        setError("no video stream in " + ax::toUtf8(m_fileName));
        return av::kFail;
    }
    if (m_graph.hasVideoRenderer()) {
        if (audioMode) {
            r = m_graph.connectVideoNull();
            if (r != av::kOk) {
                rLog(dsLog, "Unable to connect SampleGrabber to NullRenderer.");
                return r;
            }
        } else {
            r = m_graph.connectVideoGrabber(m_videoFormat);
            if (r != av::kOk) {
                rLog(dsLog, "Unable to connect decoder to SampleGrabber.");
                setError("cannot decode the video of " + ax::toUtf8(m_fileName) + ": " + m_graph.error());
                return r;
            }
            m_hasVideoType = true;
        }
    }
    if (!m_graph.hasAudioRenderer())
        return av::kOk;
    m_hasAudioType = true;
    // The format is reset with tag 1; the other fields are filled only once the audio grabber
    // connects.
    m_waveFormat = WaveFormat();
    m_waveFormat.formatTag = 1;
    // In video mode a failure to silence the audio is returned and fails construction.
    if (!audioMode) {
        r = m_graph.connectAudioNull();
        if (r != av::kOk)
            rLog(dsLog, "Unable to connect SampleGrabber to NullRenderer.");
        return r;
    }
    av::AudioFormat format;
    // The first connection, with rate argument 0, reports the decoder's format; stereo at any
    // other rate, e.g. 44100, is connected again at 48000 and the format read back from that
    // connection is the one recorded.
    r = m_graph.connectAudioGrabber(0, format);
    if (r != av::kOk) {
        rLog(dsLog, "Unable to connect decoder to SampleGrabber.");
        setError("cannot decode the audio of " + ax::toUtf8(m_fileName) + ": " + m_graph.error());
        return r;
    }
    if (format.channels == 2 && format.samplesPerSec != 48000) {
        // Stereo is delivered at the house rate; mono keeps its own.
        r = m_graph.connectAudioGrabber(48000, format);
        if (r != av::kOk) {
            rLog(dsLog, "Unable to re-connect decoder to SampleGrabber.");
            return r;
        }
    }
    m_waveFormat.channels = static_cast<std::uint16_t>(format.channels);
    m_waveFormat.samplesPerSec = static_cast<std::uint32_t>(format.samplesPerSec);
    m_waveFormat.bitsPerSample = static_cast<std::uint16_t>(format.bitsPerSample);
    m_waveFormat.blockAlign = static_cast<std::uint16_t>(format.blockAlign);
    m_waveFormat.avgBytesPerSec = static_cast<std::uint32_t>(format.avgBytesPerSec);
    return av::kOk;
}

bool DirectShowInput::getAudioFormat(MediaSoundFormat& out)
{
    // False unless the input is open and an audio stream was found.
    if (!m_open || !hasAudio())
        return false;
    out.setFormat(&m_waveFormat, false);
    return true;
}

// Only one grabber is attached at a time, so samples arrive only for the stream being read; a mode
// that is neither Audio nor Video leaves the callbacks as they were.
void DirectShowInput::setMode(std::int32_t mode)
{
    MediaInput::setMode(mode);
    if (mode == Audio) {
        m_graph.setAudioCallback(m_audioGrabber);
        m_graph.setVideoCallback(nullptr);
    } else if (mode == Video) {
        m_graph.setVideoCallback(m_videoGrabber);
        m_graph.setAudioCallback(nullptr);
    }
}

// Only records the target; a reposition is needed unless n is -1 or directly follows the current
// position, so sequential reads don't stop the graph. Example: at 9, seek(10) reads on while
// seek(12) marks a jump; from the start value -2, seek(-1) is not a jump.
std::int32_t DirectShowInput::seek(std::int32_t n)
{
    m_needsSeek = n != -1 && n != m_position + 1;
    m_position = n;
    return n;
}

// Polls about once a millisecond; a timeout of 0 waits without limit, otherwise false once more
// than timeoutMs has passed without the wanted state.
bool DirectShowInput::waitForState(av::FilterGraph::State wanted, int timeoutMs)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        av::FilterGraph::State state;
        if (m_graph.getState(200, &state) == av::kOk && state == wanted)
            return true;
        if (timeoutMs != 0 &&
            std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The completion notify also signals sampleReady, so true does not prove that a new sample came;
// callers check m_lastImage or m_lastSound.
bool DirectShowInput::waitReady()
{
    for (;;) {
        if (m_sampleReady.wait(100))
            return true;
        if (m_graph.isComplete())
            return m_sampleReady.wait(0);
    }
}

bool DirectShowInput::gotoTime(std::int64_t position)
{
    if (!m_open)
        return false;
    // Audio accepts positions up to and including the sample count; video accepts positions below
    // the frame count, or below the duration when positions are media time.
    if (m_audioMode ? position > m_sampleCount : position >= (m_mediaTimePositions ? m_duration : m_frameCount))
        return false;
    av::FilterGraph::State state;
    if (m_graph.getState(200, &state) != av::kOk)
        return false;
    m_stopping = true;
    m_continue.signal();
    m_graph.stop();
    if (!waitForState(av::FilterGraph::Stopped, 4000))
        return false;
    // A sample the stopped run delivered while it was being stopped is not the one asked for.
    delete m_lastImage;
    m_lastImage = nullptr;
    delete m_lastSound;
    m_lastSound = nullptr;
    rLog(dsLog, "Frame Time Start: %d", static_cast<int>(position));
    std::int64_t stopPosition;
    if (m_audioMode)
        stopPosition = m_mediaTimePositions ? m_duration : m_sampleCount;
    else
        stopPosition = m_mediaTimePositions ? m_duration : m_frameCount - 1;
    if (m_graph.setPositions(position, stopPosition) != av::kOk)
        return false;
    // Signals left from the run just stopped belong to it.
    m_sampleReady.reset();
    m_continue.reset();
    m_stopping = false;
    // Counted once the positions are set, even if the run below then fails.
    ++m_seekCount;
    if (m_graph.run() != av::kOk || !waitForState(av::FilterGraph::Running, 4000))
        return false;
    return waitReady();
}

bool DirectShowInput::waitForSample()
{
    av::FilterGraph::State state = av::FilterGraph::Stopped;
    m_graph.getState(0, &state);
    // A failed state query leaves state at Stopped, so an unreadable graph is treated as not
    // started.
    if (state != av::FilterGraph::Running) {
        // Nothing was positioned yet: the read starts where the input stands.
        return gotoTime(m_audioMode ? 0 : std::max<std::int64_t>(m_position, 0));
    }
    if (m_graph.isComplete())
        return false;
    // Releases the callback held after the previous sample and waits for the next one.
    m_continue.signal();
    return waitReady();
}

MediaImage* DirectShowInput::readFrame()
{
    // A frame left over from an earlier run is freed; the one returned is then owned by the
    // caller, and clearing m_lastImage keeps the next read from deleting it.
    delete m_lastImage;
    m_lastImage = nullptr;
    if (!m_open) {
        setError(getError().empty() ? "the clip is not open" : getError());
        return nullptr;
    }
    if (m_needsSeek) {
        m_needsSeek = false;
        // In media-time mode the frame index is scaled to time, e.g. frame 50 of 250 with a
        // duration of 100,000,000 gives 20,000,000.
        const std::int64_t target = m_mediaTimePositions && m_frameCount > 0
                                        ? std::int64_t(m_position) * m_duration / m_frameCount
                                        : m_position;
        // The result is not checked; a failed seek shows up as a missing image below.
        gotoTime(target);
    } else {
        waitForSample();
    }
    MediaImage* image = m_lastImage;
    m_lastImage = nullptr;
    if (!image)
        setError("no frame at " + std::to_string(m_position) + " of " + ax::toUtf8(m_fileName));
    return image;
}

MediaSound* DirectShowInput::readAudio(bool restart)
{
    delete m_lastSound;
    m_lastSound = nullptr;
    // Returns null outside audio mode; restart repositions to the start, otherwise the next block
    // is pulled.
    if (!m_open || m_mode != Audio)
        return nullptr;
    if (restart)
        gotoTime(0);
    else
        waitForSample();
    MediaSound* sound = m_lastSound;
    m_lastSound = nullptr;
    return sound;
}

void DirectShowInput::onVideoSample(MediaImage* image)
{
    // When m_rescaleFilter is not -1, the bitmap is taken out of the image, passed to applyRescale
    // and put back.
    if (m_rescaleFilter != -1) {
        FIBITMAP* bitmap = image->release();
        applyRescale(bitmap);
        image->setBitmap(bitmap);
    }
    // Replaces any frame that was delivered but not yet read.
    delete m_lastImage;
    m_lastImage = image;
}

void DirectShowInput::onAudioSample(MediaSound* sound)
{
    delete m_lastSound;
    m_lastSound = sound;
}

bool getVideoSubtype(const ax::String& fileName, std::uint32_t& subtype)
{
    return av::videoSubtype(ax::toUtf8(fileName), subtype);
}

std::uint32_t getVideoFourCC(const ax::String& fileName)
{
    std::uint32_t subtype = 0;
    // 0 stands for "no subtype found".
    return getVideoSubtype(fileName, subtype) ? subtype : 0;
}

} // namespace media
